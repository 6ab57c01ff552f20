// Paper scraps: the spawn's draws, the bounce and the stop, the fade, and the
// one manager that goes with the last scrap.
#include "src/stg17_Dorvick/PaperScrap.h"

#include "graphics/kw/KwObject.h"
#include "src/misc/GameRand.h"
#include "tests/stgshared/src/StageSharedTestSupport.h"

namespace {

using stagesharedtest::SharedWorld;

// A spawn adds a scrap to PaperScrapList and makes sure PaperScrapManager exists; the manager's
// exec then moves, bounces and fades the scraps. The tests call that exec directly and rewrite a
// scrap's fields between calls to reach landing and removal without waiting out its life.
KwModel ScrapModel() {
    KwModel m{};
    m.centre = {0.0f, 0.0f, 0.0f};
    m.radius = 2.0f;
    return m;
}

TEST_F(SharedWorld, AScrapBouncesAtPointSixThenStopsSlidesAndFades) {
    KwModel model = ScrapModel();
    const KwVector at = {0.0f, 0.5f, 0.0f}, v = {0.0f, -0.5f, 0.0f};
    const std::int32_t angles[3] = {0, 0, 0}, spin[3] = {10, 0, 0};
    // Falling 0.5 from a height of 0.5 brings the scrap to the ground in its first update.
    EfDvPaper3DCreate(&at, angles, 0.0f, &v, spin, &model, nullptr);
    ASSERT_NE(PaperScrapManager, nullptr);
    PaperScrap* s = PaperScrapList;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->flags, PaperDust | PaperTinted | PaperFlutter);
    EXPECT_GE(s->life, 80);
    EXPECT_LE(s->life, 84);
    EfDvPaper3DExec(PaperScrapManager);
    EXPECT_EQ(s->position.y, 0.0f) << "set onto the ground";
    EXPECT_FLOAT_EQ(s->velocity.y, 0.3f) << "0.6 of 0.5, upward";
    EXPECT_FLOAT_EQ(s->spin[0], 10.0f * 0.6f * 0.99f);
    // Slow landings stop the scrap: no bounce, 0.6 of its slide, fading.
    s->flags = 0;
    s->position = {0.0f, 0.05f, 0.0f};
    // At 0.09 the fall still crosses the ground from 0.05 but is too slow to bounce.
    s->velocity = {1.0f, -0.09f, 0.0f};
    const float alpha = s->alpha;
    EfDvPaper3DExec(PaperScrapManager);
    EXPECT_EQ(s->velocity.y, 0.0f);
    EXPECT_FLOAT_EQ(s->velocity.x, 0.99f * 0.6f);
    EXPECT_FLOAT_EQ(s->alpha, alpha - 1.0f / 15.0f);
}

TEST_F(SharedWorld, RandomSpinsFollowTheLifeDrawAndTheManagerEndsWithTheLastScrap) {
    KwModel model = ScrapModel();
    const KwVector at = {0.0f, 50.0f, 0.0f}, v = {0.0f, 0.0f, 0.0f};
    const std::int32_t angles[3] = {0, 0, 0};
    // The same seed is used twice: first to take the draws the spawn will make, life and then spin
    // x, and again so that the spawn repeats them.
    GameRandSeed(7);
    const float life = static_cast<float>(GameRand()) / 32768.0f;
    const float sx = static_cast<float>(GameRand()) / 32768.0f;
    GameRandSeed(7);
    EfDvPaper3DCreate(&at, angles, 0.0f, &v, nullptr, &model, nullptr);
    PaperScrap* s = PaperScrapList;
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->life, 80 + static_cast<int>(life * 5.0f));
    // The inner cast cuts toward zero, so a random spin is a whole number from -9 to 9.
    EXPECT_EQ(s->spin[0], static_cast<float>(static_cast<int>((sx - 0.5f) * 18.204444f)));
    Task* manager = PaperScrapManager;
    // With no life left and less alpha than one fade step of 1/15, a single update removes the
    // scrap.
    s->alpha = 0.01f;
    s->life = 0;
    s->flags = PaperNoGround;
    EfDvPaper3DExec(manager);
    EXPECT_EQ(PaperScrapList, nullptr);
    EXPECT_EQ(PaperScrapManager, nullptr) << "the manager leaves with the last scrap";
    EfDvPaper3DCreate(&at, angles, 0.0f, &v, nullptr, &model, nullptr);
    EXPECT_NE(PaperScrapManager, nullptr) << "a later spawn makes a new one";
    EXPECT_NE(PaperScrapList, nullptr);
}

} // namespace
