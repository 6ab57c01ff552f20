// Objects lying in a tree's crown draw shaded: only a touch on their own shape 1
// by a crown's shape counts.
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

namespace lumotest {
namespace crownshade {

// Gives two bare tasks small sphere shapes, writes a touch between them by hand and reads which
// draw bits ALO_CrownShadeBits returns. Code 131 stands on the object's shape 1 and code 150 on
// the tree's shape 1, so the other cases change one side of the pair at a time.
constexpr CollisionShape Shape(std::uint8_t code) {
    return {code, ColliFormSphere, 0x70, 0x00, 0x0u, {0.0f, 0.0f, 0.0f}, 2.0f, 0.0f, 0.0f, 0, 0, 0, 0};
}
constexpr CollisionShape ObjectShapes[2] = {Shape(0), Shape(131)};
constexpr CollisionShape CrownShapes[2] = {Shape(0), Shape(150)};

using CrownShade = Garden;

TEST_F(CrownShade, OnlyACrownOnShapeOneShades) {
    struct Case {
        const char* what;
        std::int8_t myShape, otherShape;
        std::uint32_t bits;
    };
    const Case cases[] = {
        {"shape 1 in the crown", 1, 1, 0x2400u},
        {"shape 0 in the crown", 0, 1, 0u},
        {"shape 1 against the tree's other shape", 1, 0, 0u},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Task* object = Thing();
        Task* tree = Thing();
        ASSERT_TRUE(object && tree);
        ColliInit(object, ObjectShapes, 2, 5);
        ColliInit(tree, CrownShapes, 2, 5);
        ASSERT_TRUE(object->work->collision && tree->work->collision);
        EXPECT_EQ(ALO_CrownShadeBits(object), 0u) << "untouched";
        CollisionRecord* rec = object->work->collision;
        // No collision pass runs, so the record is filled in whole: the hit, an entry of -1 after
        // it, the count and the touched flag. The bits must be 0 before this, as nothing has
        // touched yet.
        rec->hits[0] = {c.myShape, c.otherShape, 0, tree};
        rec->hits[1] = {-1, -1, 0, nullptr};
        rec->hitCount = 1;
        rec->flags |= ColliRecTouched;
        EXPECT_EQ(ALO_CrownShadeBits(object), c.bits);
        TaskFree(object);
        TaskFree(tree);
    }
}

} // namespace crownshade
} // namespace lumotest
