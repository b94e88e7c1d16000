#pragma once
// A game directory in a temporary folder with the stuff tables, a stuff holder
// and a type holder installed as the globals; every box shown is captured.
#include "Base/BankMgr.h"
#include "Base/Config.h"
#include "Platform/Messages.h"
#include "World/StuffHolder.h"
#include "World/TypeHolder.h"
#include "support/GraphicsSupport.h"
#include "support/TestSupport.h"
#include "writers/StuffWriter.h"
#include "writers/WriterFile.h"

#include <algorithm>
#include <vector>

#include <cstring>
#include <gtest/gtest.h>
#include <string>

// The game directory and the holders, for any fixture that loads written types.
class TypeDirectory {
public:
    TypeDirectory() {
        std::memcpy(m_oldGamePath, g_Config.GamePath, sizeof m_oldGamePath);
        std::snprintf(g_Config.GamePath, sizeof g_Config.GamePath, "%s", dir.Path().c_str());
        kv2w::WriteMaterialFile(kMaterialFile, kv2w::DefaultMaterials());
        kv2w::WriteTerrainFile(kTerrainFile, kv2w::DefaultTerrains());
        stuff.LoadMaterials();
        stuff.LoadTerrains();
        g_pStuffHolder = &stuff;
        types.Init();
        g_pTypeHolder = &types;
    }
    ~TypeDirectory() {
        g_pTypeHolder = nullptr;
        g_pStuffHolder = nullptr;
        std::memcpy(g_Config.GamePath, m_oldGamePath, sizeof m_oldGamePath);
        Platform::ResetMessageQueue();
    }
    // True when a shown box holds the text.
    bool Shown(const std::string& text) const {
        for (const auto& b : boxes.boxes)
            if (b.text.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string Game() const { return dir.Path(); }

    // The bytes with the int32 before the first occurrence of marker replaced:
    // how the tests damage the length of a string.
    static std::vector<uint8_t> WithLengthBefore(std::vector<uint8_t> bytes, const std::string& marker,
                                                 int32_t length) {
        auto it = std::search(bytes.begin(), bytes.end(), marker.begin(), marker.end());
        EXPECT_NE(it, bytes.end()) << marker;
        if (it - bytes.begin() >= 4)
            std::memcpy(&*(it - 4), &length, 4);
        return bytes;
    }

    // Every cut of a good file fails with a box and keeps no type.
    template <typename Load>
    void ExpectEveryCutFails(const std::string& path, const std::vector<uint8_t>& bytes, Load load) {
        for (size_t n = 0; n < bytes.size(); ++n) {
            ASSERT_TRUE(kv2w::SaveBytes(path, std::vector<uint8_t>(bytes.begin(), bytes.begin() + n)));
            boxes.boxes.clear();
            EXPECT_FALSE(load()) << "cut at " << n << " of " << bytes.size();
            EXPECT_FALSE(boxes.boxes.empty()) << "cut at " << n;
        }
        ASSERT_TRUE(kv2w::SaveBytes(path, bytes));
        EXPECT_TRUE(load());
    }

    kv2test::TempDir dir;
    kv2test::ScopedCurrentDir cwd{dir.Path()};
    kv2test::MessageBoxCapture boxes;
    CStuffHolder stuff;
    CTypeHolder types;

private:
    char m_oldGamePath[kConfigTextSize];
};

class TypeFixture : public ::testing::Test, public TypeDirectory {};

// The same with a graphics device and texture pages, for types with pictures.
class TypeGraphicsFixture : public TypeFixture {
protected:
    void SetUp() override {
        if (!kv2test::UseDevice())
            GTEST_SKIP() << "no graphics device";
        g_pBankMgr = new CBankMgr();
    }
    void TearDown() override {
        types.Init(); // the pictures go before their pages
        delete g_pBankMgr;
        g_pBankMgr = nullptr;
    }
};
