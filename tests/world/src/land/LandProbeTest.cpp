// The land sphere probe against a small stand-in land.
#include "src/land/LandProbeInternal.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"

#include <gtest/gtest.h>

#include <vector>

namespace land_probe_test {

// Runs the land sphere probe on scripted results, with no real geometry. Each test adds candidates
// with one prepared hit apiece, calls ProbeLandSphereUsing, then checks the returned bits and what
// was written to position, motion and angles. The services are lambdas without captures, so they
// reach the test's data through the fakeLand pointer, which the fixture sets before a test and
// clears after it. A candidate's root address gives its index in fakeRoots, and that index picks
// its hit, so candidates and hits must grow and be cleared together.
struct FakeLand {
    std::vector<LandCandidate> candidates;
    std::vector<LandSphereQuery> hits;  // per candidate; radius 0 = no hit
    LandSphereQuery gathered = {};
    // Starts away from zero, so the sphere test service can tell that the probe cleared it.
    KwVector origin = {9, 9, 9};
    KwVector ownerPosition = {0, 0, 0};
    KwAngles ownerAngles = {0, 0, 0};
    int sphereTests = 0;
};

FakeLand* fakeLand = nullptr;
// Only the addresses matter. Add does no bounds check, so four candidates are the limit.
KwObject fakeRoots[4];
Task* const kFakeOwner = reinterpret_cast<Task*>(&fakeRoots[3]);

LandProbeServices FakeServices() {
    return {
        [](LandSphereQuery* q) {
            fakeLand->gathered = *q;
            return 3;
        },
        [](KwObject* key, LandSphereQuery* q, std::int32_t loose) {
            EXPECT_EQ(loose, 0);
            EXPECT_EQ(fakeLand->origin.x, 0.0f);  // zeroed before every test
            ++fakeLand->sphereTests;
            const LandSphereQuery& hit = fakeLand->hits[static_cast<std::size_t>(key - fakeRoots)];
            if (hit.radius == 0.0f) return 0;
            // The radius in a scripted hit is just a marker, so the caller's radius is put back
            // after the copy.
            const float radius = q->radius;
            *q = hit;
            q->radius = radius;
            return 1;
        },
        [] { return &fakeLand->origin; },
        [] { return static_cast<const LandCandidate*>(fakeLand->candidates.data()); },
        [] { return static_cast<int>(fakeLand->candidates.size()); },
        [] { return KwVector{0, -1, 0}; },
        [](const Task* owner, KwVector* position, KwAngles* angles) {
            if (owner != kFakeOwner) return false;
            *position = fakeLand->ownerPosition;
            *angles = fakeLand->ownerAngles;
            return true;
        },
    };
}

LandSphereQuery Hit(KwVector normal, KwVector pushed, KwVector slide, Angle ax = 0, Angle az = 0) {
    LandSphereQuery q = {};
    q.radius = 1.0f;  // marks "hits"
    q.normal = normal;
    q.facingNormal = normal;
    q.pushedCentre = pushed;
    // Pushed centre and contact are the same point, so a hit is equally far whichever of them is
    // measured.
    q.contact = pushed;
    q.moveAlongSurface = slide;
    q.angleX = ax;
    q.angleZ = az;
    return q;
}

class LandProbeTest : public ::testing::Test {
protected:
    void SetUp() override { fakeLand = &land; }
    void TearDown() override { fakeLand = nullptr; }
    void Add(std::uint32_t flags, const LandSphereQuery& hit, Task* owner = nullptr) {
        const std::size_t i = land.candidates.size();
        land.candidates.push_back({flags, &fakeRoots[i], owner});
        land.hits.push_back(hit);
    }
    FakeLand land;
};

TEST_F(LandProbeTest, NearestHitPlacesTheSphereAndMarksGroundAndWall) {
    Add(0x1, Hit({1, 0, 0}, {5, 10, 0}, {0, 0, 1}));               // wall, farther
    Add(0x2, Hit({0, 1, 0}, {0, 10, 0}, {0, 0, 0}));               // water: skipped
    Add(0x1, Hit({0, 1, 0}, {0, 8, 0}, {0.5f, 0, 0}, 100, 200));   // floor, nearest
    KwVector position = {0, 10, 0};
    KwVector motion = {0.5f, -3, 0};
    KwAngles angles = {7, 8, 9};
    // 1 for ground plus 2 for the wall: the wall, 5 units from the start, still counts although
    // the floor, 2 units away, sets the position.
    EXPECT_EQ(ProbeLandSphereUsing(FakeServices(), &position, &motion, &angles, 2.5f), 3);
    EXPECT_EQ(land.sphereTests, 2);
    EXPECT_EQ(land.gathered.radius, 2.5f);
    EXPECT_EQ(land.gathered.movement.y, -3.0f);
    EXPECT_NEAR(land.gathered.up.y, 1.0f, 1e-5f);
    EXPECT_EQ(position.y, 8.0f);
    // The motion becomes the nearest hit's slide, so the fall of -3 is gone.
    EXPECT_EQ(motion.x, 0.5f);
    EXPECT_EQ(motion.y, 0.0f);
    EXPECT_EQ(angles.x, 100);  // surface angles, the object's Y kept
    EXPECT_EQ(angles.y, 8);
    EXPECT_EQ(angles.z, 200);
}

TEST_F(LandProbeTest, OwnerPlacementAndUpsideDownContacts) {
    land.ownerPosition = {100, 0, 0};
    land.ownerAngles = {1, 2, 3};
    Add(0x1, Hit({0, 1, 0}, {0, 0, 0}, {0, 0, 0}, 10, 20), kFakeOwner);
    KwVector position = {0, 1, 0};
    KwVector motion = {0, 0, 0};
    // 16384 is a quarter turn of 65536 about Z, which takes +Y to -X.
    KwAngles angles = {0, 50, 16384};
    EXPECT_EQ(ProbeLandSphereUsing(FakeServices(), &position, &motion, &angles, 1.0f), 1);
    // The up axis handed to the land is +Y turned by the object's angles.
    EXPECT_NEAR(land.gathered.up.x, -1.0f, 1e-6f);
    EXPECT_NEAR(land.gathered.up.y, 0.0f, 1e-6f);
    EXPECT_EQ(position.x, 100.0f);
    // Surface and owner angles add up: 10 + 1, 50 + 2 with the object's own Y, and 20 + 3.
    EXPECT_EQ(angles.x, 11);
    EXPECT_EQ(angles.y, 52);
    EXPECT_EQ(angles.z, 23);

    // A ceiling: the normal points down, the object turns the short way round.
    land.candidates.clear();
    land.hits.clear();
    Add(0x1, Hit({0, -1, 0}, {0, 5, 0}, {0, 0, 0}, 0x4000, 0));
    angles = {0, 0, 0};
    EXPECT_EQ(ProbeLandSphereUsing(FakeServices(), &position, &motion, &angles, 1.0f), 2);
    // The scripted 0x4000 is not used: with the normal pointing down, the angles are worked out
    // anew.
    EXPECT_EQ(angles.x, 0);
    EXPECT_EQ(angles.z, 32768);
}

TEST_F(LandProbeTest, NoRadiusOrNoHitWritesNothing) {
    Add(0x1, Hit({0, 1, 0}, {0, 8, 0}, {0, 0, 0}));
    KwVector position = {1, 2, 3};
    KwVector motion = {4, 5, 6};
    EXPECT_EQ(ProbeLandSphereUsing(FakeServices(), &position, &motion, nullptr, 0.0f), 0);
    EXPECT_EQ(land.sphereTests, 0);
    // Turns the same candidate into a miss, so this call gets past the radius check but finds
    // nothing.
    land.hits[0].radius = 0.0f;
    EXPECT_EQ(ProbeLandSphereUsing(FakeServices(), &position, &motion, nullptr, 1.0f), 0);
    EXPECT_EQ(position.x, 1.0f);
    EXPECT_EQ(motion.z, 6.0f);
}

TEST(LandProbe, SurfaceAnglesOfAnUpsideDownContactTurnTheShortWay) {
    const KwVector down = {0.0f, -1.0f, 0.0f};
    Angle ax = 0;
    Angle az = 0;
    // An object upright (0, 0) on a ceiling flips about Z; one already turned
    // half about X keeps that.
    ProbeLandFlipSurfaceAngles(down, {0, 0, 0}, &ax, &az);
    EXPECT_EQ(ax, 0);
    EXPECT_EQ(az, 32768);
    // Both outputs still hold the first call's result and must be overwritten, the zero included.
    ProbeLandFlipSurfaceAngles(down, {32768, 0, 0}, &ax, &az);
    EXPECT_EQ(ax, 32768);
    EXPECT_EQ(az, 0);
}

} // namespace land_probe_test
