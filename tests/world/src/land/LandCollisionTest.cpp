#include "src/land/Land.h"
#include "src/land/LandBox.h"
#include "tests/support/LandTestModels.h"

#include <gtest/gtest.h>

namespace {

using landtest::LandFixture;
using landtest::Model;

class LandCollision : public LandFixture {
protected:
    // A square floor of two triangles at y = h over x, z in [-10, 10].
    KwObject* Floor(float h = 0.0f) {
        Model& m = NewModel();
        m.Quad({-10, h, -10}, {0, 0, 20}, {20, 0, 0});
        return m.Finish({0, h, 0}, 15.0f);
    }
    // One triangle over x + z <= 0 of the square, facing up, at y = h.
    KwObject* Triangle(float h, std::uint32_t attributes = 0) {
        Model& m = NewModel();
        m.Strip({{-10, h, -10}, {-10, h, 10}, {10, h, -10}}, attributes);
        return m.Finish({-3, h, -3}, 15.0f);
    }
    LandSphereQuery Sphere(KwVector centre, KwVector movement, float radius) {
        LandSphereQuery q = {};
        q.radius = radius;
        q.centre = centre;
        q.movement = movement;
        return q;
    }
    int SphereHit(KwObject* key, LandSphereQuery* q, int loose = 0) {
        LandPolygonsGather(q);
        *LandSphereTestOrigin() = {0, 0, 0};
        return LandModelSphereHit(key, q, loose);
    }
};

TEST_F(LandCollision, DownwardRayFindsTheFloorBelowOrAbove) {
    KwObject* floor = Floor();
    AddEntry(floor);
    UseEntries();
    Build(0, 5, 0);
    ASSERT_NE(LandCacheFind(floor), nullptr);

    LandRayDownQuery q = {};
    q.point = {2, 5, 3};
    EXPECT_EQ(LandModelRayDown(floor, &q), 1);
    EXPECT_EQ(q.below.hit, 1u);
    EXPECT_FLOAT_EQ(q.below.coordinate, 0.0f);
    EXPECT_EQ(q.below.flags, LandFlagDrawn | LandFlagSolid);
    EXPECT_NEAR(q.below.normal.y, 1.0f, 1e-6);
    EXPECT_EQ(q.below.angleX, 0);
    EXPECT_EQ(q.below.angleZ, 0);
    EXPECT_EQ(q.above.hit, 0u);

    q = {};
    q.point = {2, -5, 3};
    EXPECT_EQ(LandModelRayDown(floor, &q), 1);
    EXPECT_EQ(q.below.hit, 0u);
    EXPECT_EQ(q.above.hit, 1u);
    EXPECT_FLOAT_EQ(q.above.coordinate, 0.0f);

    // Outside the square nothing is found; an uncached key gives nothing.
    q = {};
    q.point = {12, 5, 0};
    EXPECT_EQ(LandModelRayDown(floor, &q), 0);
    Model& loose = NewModel();
    KwObject* other = loose.Finish({0, 0, 0}, 1.0f);
    EXPECT_EQ(LandModelRayDown(other, &q), 0);
}

// A box's faces are quads read as strips: every point of its top must stand,
// including the quarter a face listed round its edge would leave open.
TEST_F(LandCollision, EveryPointOfABoxTopStands) {
    LandBoxModel box;
    box.Build(-20.0f, 0.0f, -10.0f, 20.0f, 8.0f, 10.0f);
    AddEntry(&box.node);
    UseEntries();
    Build(0, 10, 0);
    for (float x : {-19.0f, -10.0f, 0.0f, 10.0f, 19.0f})
        for (float z : {-9.0f, 0.0f, 9.0f}) {
            LandRayDownQuery q = {};
            q.point = {x, 20.0f, z};
            ASSERT_EQ(LandModelRayDown(&box.node, &q), 1) << x << ", " << z;
            EXPECT_EQ(q.below.hit, 1u) << x << ", " << z;
            EXPECT_FLOAT_EQ(q.below.coordinate, 8.0f) << x << ", " << z;
        }
}

TEST_F(LandCollision, WallIsSeenByHorizontalRaysOnly) {
    KwObject* floor = Floor();
    Model& w = NewModel();
    w.Quad({5, 0, -10}, {0, 0, 20}, {0, 10, 0}); // x = 5, facing -x
    KwObject* wall = w.Finish({5, 5, 0}, 12.0f);
    AddEntry(floor);
    AddEntry(wall);
    UseEntries();
    Build(0, 5, 0);

    LandRayDownQuery down = {};
    down.point = {4.5f, 5, 0};
    EXPECT_EQ(LandModelRayDown(wall, &down), 0);

    GroundQuery q = {};
    q.point = {0, 5, 0};
    EXPECT_EQ(LandRaySixDir(&q), 1);
    EXPECT_EQ(q.side[GroundPlusX].hit, 1u);
    EXPECT_FLOAT_EQ(q.side[GroundPlusX].coordinate, 5.0f);
    EXPECT_NEAR(q.side[GroundPlusX].normal.x, -1.0f, 1e-6);
    EXPECT_EQ(q.side[GroundMinusY].hit, 1u);
    EXPECT_FLOAT_EQ(q.side[GroundMinusY].coordinate, 0.0f);
    EXPECT_EQ(q.side[GroundMinusX].hit, 0u);
    EXPECT_FLOAT_EQ(q.side[GroundMinusX].coordinate, LandNoGround);
    EXPECT_EQ(q.side[GroundPlusY].hit, 0u);

    // The ray cast meets the wall's front face, not its back.
    LandRayCastQuery ray = {};
    ray.length = 100.0f;
    ray.origin = {0, 5, 0};
    ray.direction = {1, 0, 0};
    ASSERT_EQ(LandRayCast(&ray), 1);
    EXPECT_FLOAT_EQ(ray.bestDistance, 5.0f);
    EXPECT_FLOAT_EQ(ray.hitPoint.x, 5.0f);
    EXPECT_NEAR(ray.normal.x, -1.0f, 1e-6);
    ray = {};
    ray.length = 100.0f;
    ray.origin = {8, 5, 0};
    ray.direction = {-1, 0, 0};
    EXPECT_EQ(LandRayCast(&ray), 0);
    // Straight down onto the floor; a length of 0 means 400.
    ray = {};
    ray.origin = {-3, 50, -4};
    ray.direction = {0, -1, 0};
    ASSERT_EQ(LandRayCast(&ray), 1);
    EXPECT_FLOAT_EQ(ray.length, 400.0f);
    EXPECT_FLOAT_EQ(ray.bestDistance, 50.0f);
}

TEST_F(LandCollision, MovingSphereStepsAndRecordsOneHitPerPolygon) {
    KwObject* tri = Triangle(0.0f);
    AddEntry(tri);
    UseEntries();
    Build(0, 5, 0);

    // Falling 30 units with radius 4: tested every 2 units, contact found on the way.
    // (The land is gathered around the start with the sphere's radius only.)
    LandSphereQuery q = Sphere({-5, 10, -5}, {0, -30, 0}, 4.0f);
    ASSERT_EQ(SphereHit(tri, &q), 1);
    EXPECT_EQ(q.hitCount, 1);
    EXPECT_EQ(q.chosenHit, 0);
    const LandSphereHit& hit = LandSphereHitList()[0];
    EXPECT_FLOAT_EQ(hit.startHeight, 10.0f);
    EXPECT_FLOAT_EQ(hit.endHeight, -20.0f);
    EXPECT_NEAR(q.contact.x, -5.0f, 1e-4);
    EXPECT_NEAR(q.contact.y, 0.0f, 1e-4);
    EXPECT_NEAR(q.pushedCentre.y, 4.0f, 1e-4);
    EXPECT_NEAR(q.moveAlongNormal.y, -30.0f, 1e-4);
    EXPECT_NEAR(q.moveAlongSurface.y, 0.0f, 1e-4);
    EXPECT_NEAR(LandSphereTriangleList()[0].c.x, 10.0f, 1e-6);

    // Touching at the start, moving along: still one hit for the polygon.
    q = Sphere({-6, 3, -6}, {0, 0, -2}, 4.0f);
    ASSERT_EQ(SphereHit(tri, &q), 1);
    EXPECT_EQ(q.hitCount, 1);
    EXPECT_NEAR(q.moveAlongSurface.z, -2.0f, 1e-4);

    // Passing beside the triangle or high above it: nothing.
    q = Sphere({5, 3, 5}, {0, 0, 0}, 4.0f);
    EXPECT_EQ(SphereHit(tri, &q), 0);
    q = Sphere({-5, 10, -5}, {3, 0, 0}, 4.0f);
    EXPECT_EQ(SphereHit(tri, &q), 0);
}

TEST_F(LandCollision, TwoTouchedTrianglesChooseTheLowerEndAndAverageTheContacts) {
    Model& m = NewModel();
    m.Strip({{-10, 0, -10}, {-10, 0, 10}, {10, 0, -10}});
    m.Strip({{-10, 1, -10}, {-10, 1, 10}, {10, 1, -10}});
    KwObject* step = m.Finish({-3, 0.5f, -3}, 15.0f);
    AddEntry(step);
    UseEntries();
    Build(0, 5, 0);

    LandSphereQuery q = Sphere({-5, 3, -5}, {0, 0, 0}, 4.0f);
    ASSERT_EQ(SphereHit(step, &q), 1);
    ASSERT_EQ(q.hitCount, 2);
    EXPECT_FLOAT_EQ(LandSphereHitList()[q.chosenHit].endHeight, 2.0f);
    EXPECT_NEAR(q.contact.y, 0.5f, 1e-4);
    EXPECT_NEAR(q.pushedCentre.y, 4.5f, 1e-4);
}

TEST_F(LandCollision, DoubleSidednessComesFromTheMaterialAndDecidesTheBackFace) {
    // One upward-facing triangle at y = 10 over x + z <= 0; a sphere of
    // radius 4 at rest 3 below it (y = 7), and a ray from y = 0 straight up.
    // The material attribute 0x00800000 makes it double-sided: the sphere
    // below is pushed out downwards and the ray meets its back. Single-sided,
    // the sphere is pushed out through it to the front (10 + 4) and the ray
    // passes.
    struct Case {
        std::uint32_t attributes;
        float facingY;
        float pushedY;
        int rayHits;
    };
    for (const Case c : {Case{LandDoubleSided, -1.0f, 6.0f, 1}, Case{0u, 1.0f, 14.0f, 0},
                         Case{0x00400000u | 0x1u, 1.0f, 14.0f, 0}}) {
        SCOPED_TRACE(c.attributes);
        entries_.clear();
        KwObject* tri = Triangle(10.0f, c.attributes);
        AddEntry(tri);
        UseEntries();
        Build(0, 10, 0);
        ASSERT_NE(LandCacheFind(tri), nullptr);

        LandSphereQuery q = Sphere({-5, 7, -5}, {0, 0, 0}, 4.0f);
        ASSERT_EQ(SphereHit(tri, &q), 1);
        EXPECT_NEAR(q.normal.y, 1.0f, 1e-6);
        EXPECT_NEAR(q.facingNormal.y, c.facingY, 1e-6);
        EXPECT_NEAR(q.pushedCentre.y, c.pushedY, 1e-4);
        EXPECT_NEAR(q.contact.y, 10.0f, 1e-4);
        EXPECT_FLOAT_EQ(LandSphereHitList()[0].startHeight, -3.0f);

        LandRayCastQuery ray = {};
        ray.length = 50.0f;
        ray.origin = {-5, 0, -5};
        ray.direction = {0, 1, 0};
        EXPECT_EQ(LandRayCast(&ray), c.rayHits);
        if (c.rayHits) {
            EXPECT_FLOAT_EQ(ray.bestDistance, 10.0f);
        }
    }
}

TEST_F(LandCollision, GatherStopsAt192Polygons) {
    Model& m = NewModel();
    // Two hundred stacked triangles under the same point.
    for (int i = 0; i < 200; ++i) m.Strip({{0, i * 0.01f, 0}, {0, i * 0.01f, 20}, {20, i * 0.01f, 0}});
    KwObject* many = m.Finish({10, 0, 0}, 20.0f);
    AddEntry(many);
    UseEntries();
    Build(5, 1, 5);

    LandSphereQuery q = Sphere({5, 1, 5}, {0, 0, 0}, 4.0f);
    EXPECT_EQ(LandPolygonsGather(&q), 192);
    EXPECT_EQ(LandGatheredCount(), 192);
    *LandSphereTestOrigin() = {0, 0, 0};
    ASSERT_EQ(LandModelSphereHit(many, &q, 0), 1);
    EXPECT_EQ(q.hitCount, 128);
}

TEST_F(LandCollision, FullCollectionKeepsStaleNodesAndAFullCacheConvertsNothingMore) {
    // Ten static models near x = 0; near x = 2000 a hundred static and a hundred
    // dynamic ones (the near lists hold 128 of each kind). One small triangle each.
    auto tiny = [&](float x) {
        Model& m = NewModel();
        m.Strip({{x, 0, 0}, {x, 0, 0.4f}, {x + 0.4f, 0, 0}});
        return m.Finish({x, 0, 0}, 1.0f);
    };
    for (int i = 0; i < 110; ++i) AddEntry(tiny(i < 10 ? i * 2.0f : 2000.0f + (i - 10) * 0.5f));
    UseEntries();
    Task* owner = TaskCreateWithWork(2, "owner", EmptyFunc, TaskWithWork);
    ASSERT_NE(owner, nullptr);
    std::vector<KwObject*> dynamic;
    for (int i = 0; i < 100; ++i) {
        dynamic.push_back(tiny(2000.0f + i * 0.5f));
        DynamicLandAdd(LandFlagSolid, dynamic.back(), owner);
    }
    Build(0, 0, 0);
    EXPECT_EQ(LandCacheModelCount(), 10);

    // 200 candidates: the first 192 are collected, so no stale node is dropped, and
    // only the 181 free nodes are filled; the rest wait.
    Build(2000, 0, 0);
    EXPECT_EQ(LandCandidateCount(), 200);
    EXPECT_EQ(LandCacheModelCount(), 191);
    EXPECT_NE(LandCacheFind(entries_[0].object), nullptr);

    // Fewer to convert: the stale nodes go and their room is used.
    Build(2000, 0, 0);
    EXPECT_EQ(LandCacheModelCount(), 191);
    EXPECT_EQ(LandCacheFind(entries_[0].object), nullptr);
    std::vector<KwObject*> far(dynamic);
    for (int i = 10; i < 110; ++i) far.push_back(entries_[i].object);
    int cachedFar = 0;
    KwObject* uncached = nullptr;
    for (KwObject* key : far) {
        if (LandCacheFind(key)) ++cachedFar;
        else uncached = key;
    }
    EXPECT_EQ(cachedFar, 191);
    // A model without a node simply gives no hits.
    ASSERT_NE(uncached, nullptr);
    LandRayDownQuery q = {};
    q.point = {LandModelCentre(uncached).x + 0.1f, 1.0f, 0.1f};
    EXPECT_EQ(LandModelRayDown(uncached, &q), 0);
}

TEST_F(LandCollision, MovingDynamicLandIsConvertedAgainEachBuildAndDroppedWhenRemoved) {
    KwObject* floor = Floor(-5.0f);
    AddEntry(floor);
    UseEntries();
    Model& m = NewModel();
    m.Quad({-5, 0, -5}, {0, 0, 10}, {10, 0, 0});
    KwObject* platform = m.Finish({0, 0, 0}, 8.0f);
    platform->position = {0, 5, 0};

    Task* owner = TaskCreateWithWork(2, "platform", EmptyFunc, TaskWithWork);
    ASSERT_NE(owner, nullptr);
    DynamicLandAdd(LandFlagMoving | LandFlagSolid, platform, owner);
    EXPECT_TRUE(owner->work->flags & 0x100u);
    Build(0, 10, 0);
    std::int32_t angles[3] = {1, 7, 1};
    EXPECT_FLOAT_EQ(LandGroundHeight(1, 10, 1, angles), 5.0f);
    EXPECT_EQ(angles[0], 0);
    EXPECT_EQ(angles[1], 7);

    platform->position.y = 8.0f;
    Build(0, 10, 0);
    EXPECT_FLOAT_EQ(LandGroundHeight(1, 10, 1, angles), 8.0f);

    DynamicLandRemove(owner, platform);
    EXPECT_EQ(LandCacheFind(platform), nullptr);
    Build(0, 10, 0);
    EXPECT_FLOAT_EQ(LandGroundHeight(1, 10, 1, angles), -5.0f);
}

} // namespace
