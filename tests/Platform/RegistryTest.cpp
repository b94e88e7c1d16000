/*
 * Checks that registry keys live in files: a key's path becomes folders and a .cfg file under the
 * config home, and its values survive being flushed, closed and opened through a second object. An
 * override file takes the place of the keys' own files until it is set back to an empty name.
 */
#include "Platform/Registry.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using Platform::RegistryKey;

TEST(Registry, KeysLiveUnderTheConfigHomeAndKeepTypedValues) {
    kv2test::TempDir dir;
    setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    RegistryKey key;
    // Open does not create: a key without a file fails until Create has made it.
    EXPECT_FALSE(key.Open("Software\\Test\\Game"));
    ASSERT_TRUE(key.Create("Software\\Test\\Game"));
    EXPECT_EQ(key.FilePath(), dir.File("korvandel2/Software/Test/Game.cfg"));
    key.SetDword("Width", 1024);
    // Backslashes, quotes, a newline and a byte above 127 must all come back unchanged. The
    // literal is split because the c after \xFC would be read as another hex digit.
    key.SetString("Path", "C:\\Spiele\\Zur\xFC"
                          "ck \"x\"\n");
    ASSERT_TRUE(key.Flush());
    key.Close();

    RegistryKey again;
    ASSERT_TRUE(again.Open("Software\\Test\\Game"));
    uint32_t width = 0;
    EXPECT_TRUE(again.QueryValue("Width", &width, 4));
    EXPECT_EQ(width, 1024u);
    char text[64] = {};
    RegistryKey::Type type;
    uint32_t size = 0;
    EXPECT_TRUE(again.QueryValue("Path", text, sizeof text, &type, &size));
    EXPECT_EQ(type, RegistryKey::Type::String);
    EXPECT_EQ(std::string(text), "C:\\Spiele\\Zur\xFC"
                                 "ck \"x\"\n");
    // The reported size counts the closing zero.
    EXPECT_EQ(size, std::string(text).size() + 1);
    // A value larger than the buffer is not delivered.
    EXPECT_FALSE(again.QueryValue("Path", text, 4));
    EXPECT_FALSE(again.QueryValue("Missing", text, sizeof text));
}

TEST(Registry, OverrideFileServesEveryKey) {
    kv2test::TempDir dir;
    RegistryKey::SetOverrideFile(dir.File("my.cfg"));
    RegistryKey key;
    ASSERT_TRUE(key.Create("Software\\Any"));
    key.SetDword("A", 1);
    key.Close();
    EXPECT_TRUE(kv2test::FileExistsNative(dir.File("my.cfg")));
    // The override is shared by all keys, so each test that sets it clears it again for the tests
    // after it.
    RegistryKey::SetOverrideFile("");
}

TEST(Registry, UncreatableKeyFails) {
    // Nothing can be created under /proc, so this path fails for any user.
    RegistryKey::SetOverrideFile("/proc/kv2-cannot/exist.cfg");
    RegistryKey key;
    EXPECT_FALSE(key.Create("Software\\Any"));
    RegistryKey::SetOverrideFile("");
}
