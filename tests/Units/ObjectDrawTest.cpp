// Drawing objects: pictures, children by the parent's frame, flames of a fire.
#include "Base/BankSprite.h"
#include "Mission/BaseMission.h"
#include "Shell/Shell.h"
#include "Units/Object/Object.h"
#include "Units/Object/ObjectType.h"
#include "World/TypeFixture.h"
#include "World/WorldFixture.h"
#include "support/GraphicsSupport.h"
#include "writers/ObjectTypeWriter.h"

namespace {

class ObjectDrawTest : public TypeGraphicsFixture {
protected:
    void TearDown() override {
        scope.world.Clear(true);
        TypeGraphicsFixture::TearDown();
    }
    // Pixels of the frame near a colour (0xRRGGBB, each channel within 40).
    static int PixelsNear(uint32_t rgb) {
        int count = 0;
        for (int y = 150; y < 350; ++y)
            for (int x = 200; x < 400; ++x) {
                uint32_t p = kv2test::PixelAt(x, y);
                bool near = true;
                for (int s = 0; s < 24; s += 8)
                    near =
                        near && std::abs(static_cast<int>((p >> s) & 0xFF) - static_cast<int>((rgb >> s) & 0xFF)) < 40;
                count += near;
            }
        return count;
    }
    int Drawn(CObject& object, uint32_t rgb) {
        EXPECT_TRUE(kv2test::BeginTestFrame(0xFF000000u));
        object.Draw(0, 0, 1.0f, 0, false);
        return PixelsNear(rgb);
    }
    kv2test::WorldScope scope;
};

TEST_F(ObjectDrawTest, AShortVisibilityTableShowsTheChildPastItsEnd) {
    boxes.boxes.clear(); // the world made before the device has no light map
    kv2w::ObjectTypeFile lamp;
    lamp.name = "Lampe";
    lamp.category = "Lights";
    lamp.footprint = kv2w::RectPolygon(-2, -2, 2, 2);
    lamp.pictures[kPicNormal] = kv2w::BoxGraphic(8, 8, 0xFF00); // red
    ASSERT_TRUE(kv2w::WriteObjectType(Game(), lamp));
    kv2w::ObjectTypeFile mast;
    mast.name = "Mast";
    mast.category = "Misc";
    mast.footprint = kv2w::RectPolygon(-4, -4, 4, 4);
    mast.pictures[kPicNormal] = kv2w::BoxGraphic(10, 40, 0xF00F, 3); // blue, three frames
    kv2w::ObjectChild child;
    child.id = 1;
    child.category = "Lights";
    child.name = "Lampe";
    child.offset = {0, -40};
    child.visibility = {1, 0}; // shown at frame 0, hidden at 1, nothing said for 2
    mast.children = {child};
    ASSERT_TRUE(kv2w::WriteObjectType(Game(), mast));
    CObjectType* type = types.LoadObjectType("Mast", "Misc", kOnDemand);
    ASSERT_NE(type, nullptr);
    ASSERT_EQ(type->m_Children.size(), 1u);
    ASSERT_NE(type->m_Children[0].m_pType, nullptr);
    CBaseObject** handle = scope.world.CreateObject(type, 300, 300);
    ASSERT_NE(handle, nullptr);
    auto* object = static_cast<CObject*>(*handle);
    ASSERT_EQ(object->m_Children.size(), 1u);

    EXPECT_GT(Drawn(*object, 0x0000FF), 300); // the mast itself
    struct Case {
        int32_t frame;
        bool shown;
    };
    for (Case c : {Case{0, true}, Case{1, false}, Case{2, true}}) {
        SCOPED_TRACE(c.frame);
        object->m_iFrame = c.frame;
        EXPECT_EQ(Drawn(*object, 0xFF0000) > 40, c.shown);
    }
    // An object with an opacity of 0 percent leaves no trace.
    object->m_abFlags[7] = 0;
    EXPECT_EQ(Drawn(*object, 0x0000FF), 0);
    for (const auto& b : boxes.boxes)
        ADD_FAILURE() << b.text;
}

} // namespace
