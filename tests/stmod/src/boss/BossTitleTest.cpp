// The boss title card: its letters' timing, the blank, the lifetime, the
// closing that grows the name around its centre, the sub-line's slow fade, the
// single card, and its picture on a GL device with the sample's letters.
#include "src/boss/RivalBattle.h"

#include "graphics/kw/KwBackBuffer.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwMisc.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/stmod/src/boss/BossPictureTest.h"
#include "tests/support/GlTestContext.h"
#include "tests/support/KwLibraryScope.h"
#include "tests/support/ScreenSpritePixels.h"
#include "tests/support/TestSupport.h"

#include <cmath>
#include <optional>
#include <vector>

namespace {

TexListEntry NoEntries[1] = {};
TexList NoTextures = {{NoEntries, 1}};

// Nine letters 20 wide and 30 high, the fourth a blank; ids from 0x100 on.
constexpr BossTitleGlyph NineLetters[9] = {
    {0x100, 20, 30, 0, 32, 32, 0}, {1, 20, 30, 0, 32, 32, 0}, {1, 20, 30, 0, 32, 32, 0},
    {0, 20, 30, 0, 32, 32, 0},     {0x104, 20, 30, 0, 32, 32, 0}, {1, 20, 30, 0, 32, 32, 0},
    {2, 20, 30, 0, 32, 32, 0},     {1, 20, 30, 0, 32, 32, 0}, {1, 20, 30, 0, 32, 32, 0}};
constexpr BossTitleGlyph SubLetters[4] = {{0x200, 16, 16, 0, 16, 16, 0}, {1, 16, 16, 0, 16, 16, 0},
                                          {1, 16, 16, 0, 16, 16, 0}, {1, 16, 16, 0, 16, 16, 0}};

BossTitleDesc NineLetterCard(std::uint8_t flags = BossTitleUseLifetime | BossTitleUseScale) {
    return {NineLetters, 9, 12, 20, nullptr, 0, flags, 360, &NoTextures, 320.0f, 240.0f, 1.5f, 0xFFFFFF};
}

struct TitleSteps : ::testing::Test {
    void TearDown() override {
        TaskFreeAll();
        GameFreeze = 0;
        MiniEventRunning = 0;
        StageNumber = 0;
    }
    // Runs the card's exec and its children's as the task system would, for
    // `frames` frames or until the card ends.
    static void Run(Task* card, int frames) {
        for (int i = 0; i < frames && card->exec != TaskFree; ++i) Step(card);
    }
    static void Step(Task* card) {
        card->exec(card);
        Task* head = card->child;
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) t->exec(t);
    }
    static std::vector<Task*> Letters(const Task* card) {
        std::vector<Task*> out;
        Task* head = card->child;
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->exec == BossTitleLetterExec) out.push_back(t);
        return out;
    }
    static Task* Sub(const Task* card) {
        Task* head = card->child;
        return head && head->exec == BossTitleSubExec ? head : nullptr;
    }
};

// Letters from frame 40 on, 20 frames apart: the ninth on frame 200; the blank
// fourth shows nothing but keeps its place; the lifetime ends the card on 360.
TEST_F(TitleSteps, LettersComeTwentyFramesApartAndTheLifetimeEndsTheCard) {
    const BossTitleDesc desc = NineLetterCard();
    Task* card = CreateBossTitle(nullptr, &desc);
    ASSERT_NE(card, nullptr);
    EXPECT_STREQ(card->name, "BossTitleExec");
    EXPECT_EQ(BossTitleTask, card);
    EXPECT_EQ(BossTitleTexList, &NoTextures);
    std::vector<int> shownOn;
    int endedOn = 0;
    for (int frame = 1; frame <= 400 && card->exec != TaskFree; ++frame) {
        const std::size_t before = Letters(card).size();
        Step(card);
        if (Letters(card).size() > before) shownOn.push_back(frame);
        endedOn = frame;
    }
    EXPECT_EQ(card->exec, TaskFree);
    EXPECT_EQ(endedOn, 360) << "the card ends by its lifetime";
    EXPECT_EQ(shownOn, (std::vector<int>{40, 60, 80, 120, 140, 160, 180, 200})) << "no letter for the blank";

    // Row width (20 + 12) x 1.5 x 9 = 432: the name starts at 104, 45 above the line.
    const std::vector<Task*> letters = Letters(card);
    ASSERT_EQ(letters.size(), 8u);
    const float step = 32.0f * 1.5f;
    for (const Task* l : letters) {
        EXPECT_FLOAT_EQ(l->work->position.x, 104.0f + step * l->work->id) << int(l->work->id);
        EXPECT_FLOAT_EQ(l->work->position.y, 195.0f);
    }
    // The table's 1 and 2 ids resolved around the blank.
    const std::uint32_t ids[8] = {0x100, 0x101, 0x102, 0x104, 0x105, 0x105, 0x106, 0x107};
    for (std::size_t i = 0; i < letters.size(); ++i)
        EXPECT_EQ(static_cast<const BossTitleGlyph*>(letters[i]->userData.pointer)->texture, ids[i]) << i;
}

TEST_F(TitleSteps, OneCardAtATimeAndNoneWithoutTextures) {
    BossTitleDesc desc = NineLetterCard();
    Task* parent = TaskCreateWithWork(3, "Boss", EmptyFunc, TaskWithWork);
    ASSERT_NE(parent, nullptr);
    Task* card = CreateBossTitle(parent, &desc);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(parent->child, card);
    const std::uint8_t countdown = card->work->subMode;
    EXPECT_EQ(countdown, 40);
    EXPECT_EQ(CreateBossTitle(nullptr, &desc), nullptr) << "a card already shows";
    EXPECT_EQ(BossTitleTask, card);
    EXPECT_EQ(card->work->subMode, countdown);

    // Freeing the owner ends the card and frees the slot.
    TaskFree(parent);
    EXPECT_EQ(BossTitleTask, nullptr);
    EXPECT_EQ(BossTitleTexList, nullptr);
    desc.texList = nullptr;
    EXPECT_EQ(CreateBossTitle(nullptr, &desc), nullptr);
    EXPECT_EQ(CreateBossTitle(nullptr, nullptr), nullptr);
    EXPECT_EQ(BossTitleTask, nullptr);
}

TEST_F(TitleSteps, FrozenInAMiniEventOrHeldItWaits) {
    const BossTitleDesc desc = NineLetterCard();
    Task* card = CreateBossTitle(nullptr, &desc);
    ASSERT_NE(card, nullptr);
    for (int which = 0; which < 3; ++which) {
        if (which == 0) GameFreeze = 1;
        if (which == 1) MiniEventRunning = 1;
        if (which == 2) card->work->flags |= BossTitleHoldBit;
        Run(card, 100);
        EXPECT_EQ(card->work->subMode, 40) << which;
        EXPECT_EQ(card->work->timer, 360) << which;
        GameFreeze = MiniEventRunning = 0;
        card->work->flags &= static_cast<std::uint16_t>(~BossTitleHoldBit);
    }
}

// Rival battles (stages below 60) take the rival's letter sound; a card
// without the lifetime flag lives on; without the scale flag the scale is 1.
TEST_F(TitleSteps, TheStageChoosesTheSoundAndTheFlagsTheLifetimeAndScale) {
    struct Case {
        std::uint16_t stage;
        std::uint8_t flags;
        std::int32_t sound;
        std::uint16_t lifetime;
        float left;
    };
    for (const Case c : {Case{19, BossTitleUseLifetime | BossTitleUseScale, 0x801E, 360, 104.0f},
                         Case{60, 0, 2, 0, 176.0f}}) {
        StageNumber = c.stage;
        const BossTitleDesc desc = NineLetterCard(c.flags);
        Task* card = CreateBossTitle(nullptr, &desc);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->work->rotation[0], c.sound) << c.stage;
        EXPECT_EQ(card->work->timer, c.lifetime) << c.stage;
        EXPECT_FLOAT_EQ(card->work->position.x, c.left) << c.stage;
        if (!c.lifetime) {
            Run(card, 1000);
            EXPECT_NE(card->exec, TaskFree) << "no lifetime: the card waits for its owner";
        }
        TaskFree(card);
    }
}

// Closing with 0.05 ends the card in 20 frames; the letters grow by 1.08 each
// frame (about 4.66 times) and stay centred on the card, fading with it.
TEST_F(TitleSteps, ClosingGrowsTheNameAroundItsCentreAndFadesItOut) {
    const BossTitleDesc desc = NineLetterCard(BossTitleUseScale);
    Task* card = CreateBossTitle(nullptr, &desc);
    ASSERT_NE(card, nullptr);
    Run(card, 200);
    ASSERT_EQ(Letters(card).size(), 8u);
    EXPECT_EQ(BossTitleIsClosing(), 0);
    BossTitleStartClosing(card, 0.05f);
    EXPECT_EQ(BossTitleIsClosing(), 1);
    Run(card, 10);
    const float scale = 1.5f * std::pow(1.08f, 10.0f);
    const std::vector<Task*> letters = Letters(card);
    const Task* last = letters.back();
    EXPECT_NEAR(last->work->scale.x, scale, 1e-3f);
    // The row (20 + 12) x 9 x scale, the last letter eighth of nine; centred on 320.
    const float row = 32.0f * 9.0f * scale;
    EXPECT_NEAR(letters.front()->work->position.x, 320.0f - row / 2.0f, 1e-2f);
    EXPECT_NEAR(last->work->position.x, 320.0f - row / 2.0f + 32.0f * 8.0f * scale, 1e-2f);
    EXPECT_NEAR(last->work->position.y, 240.0f - 30.0f * scale, 1e-2f);
    EXPECT_EQ(static_cast<std::uint32_t>(last->work->rotation[0]) >> 24, 127u) << "alpha 0.5";
    EXPECT_EQ(static_cast<std::uint32_t>(last->work->rotation[0]) & 0xFFFFFFu, 0xFFFFFFu);

    int frames = 10;
    while (card->exec != TaskFree && frames < 40) {
        Step(card);
        ++frames;
    }
    EXPECT_EQ(frames, 20);
    EXPECT_NEAR(last->work->scale.x / 1.5f, 4.66f, 0.01f);
    TaskFree(card);
    EXPECT_EQ(BossTitleTask, nullptr);
}

// The sub-line, centred under the line, stays invisible 60 frames and needs 334
// more to reach full alpha; closing takes the card's scale and alpha.
TEST_F(TitleSteps, TheSubLineFadesInSlowlyUnderTheName) {
    BossTitleDesc desc = NineLetterCard(0);
    desc.sub = SubLetters;
    desc.subCount = 4;
    Task* card = CreateBossTitle(nullptr, &desc);
    ASSERT_NE(card, nullptr);
    Task* sub = Sub(card);
    ASSERT_NE(sub, nullptr);
    EXPECT_FLOAT_EQ(sub->work->position.x, 320.0f - 32.0f);
    EXPECT_FLOAT_EQ(sub->work->position.y, 240.0f);
    Run(card, 60);
    EXPECT_EQ(sub->work->scale.y, 0.0f);
    Run(card, 333);
    EXPECT_LT(sub->work->scale.y, 1.0f);
    Run(card, 1);
    EXPECT_FLOAT_EQ(sub->work->scale.y, 1.0f);
    BossTitleStartClosing(card, 0.05f);
    Run(card, 1);
    EXPECT_FLOAT_EQ(sub->work->scale.x, 1.08f);
    EXPECT_FLOAT_EQ(sub->work->scale.y, 0.95f);
    EXPECT_FLOAT_EQ(sub->work->position.x, 320.0f - 32.0f * 1.08f);
}

// A card of a sub-line alone reads no name letter: it stands on the line and
// shows only the sub-line until its lifetime ends.
TEST_F(TitleSteps, ACardWithoutNameLettersShowsItsSubLine) {
    BossTitleDesc desc = NineLetterCard();
    desc.name = nullptr;
    desc.nameCount = 0;
    desc.sub = SubLetters;
    desc.subCount = 4;
    Task* card = CreateBossTitle(nullptr, &desc);
    ASSERT_NE(card, nullptr);
    EXPECT_FLOAT_EQ(card->work->position.y, 240.0f);
    ASSERT_NE(Sub(card), nullptr);
    Run(card, 400);
    EXPECT_EQ(card->exec, TaskFree);
    EXPECT_TRUE(Letters(card).empty());
}

TEST(TitleTables, RowWidthAndGlyphCopy) {
    // The spacing follows the last glyph too.
    EXPECT_FLOAT_EQ(BossTitleRowWidth(3, NineLetters, 12.0f, 2.0f), 192.0f);
    EXPECT_FLOAT_EQ(BossTitleRowWidth(0, NineLetters, 12.0f, 2.0f), 0.0f);
    struct Case {
        int override;
        std::uint16_t delay;
    };
    const BossTitleGlyph source[4] = {{7, 1, 1, 5, 1, 1, 0}, {1, 1, 1, 6, 1, 1, 0}, {2, 1, 1, 7, 1, 1, 0},
                                      {1, 1, 1, 8, 1, 1, 0}};
    for (const Case c : {Case{0, 0}, Case{20, 20}}) {
        BossTitleGlyph copy[4] = {};
        BossTitleGlyphCopy(copy, source, 4, c.override);
        const std::uint32_t ids[4] = {7, 8, 8, 9};
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(copy[i].texture, ids[i]) << i;
            EXPECT_EQ(copy[i].delay, c.override ? c.delay : source[i].delay) << i;
        }
    }
}

// On a 320 x 240 device (half of 640 x 480): the lead's five blue letters of
// the sample archive, 48 pixels wide each with 24 between, from x 140 on (the
// row's 360 include the spacing after the last letter), y 176 to 240.
class TitlePixels : public odytest::BossPictureTest {
protected:
    TitlePixels() : BossPictureTest("TITLETEX_TAVIK", &list_) {}
    void TearDown() override {
        OverlayVisible = 1;
        BossPictureTest::TearDown();
    }
    static void Draw(Task* card) {
        Task* head = card->child;
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next) t->displayLate(t);
    }
    static bool IsBlue(const odytest::Rgba& p) { return p[0] < 60 && p[1] < 90 && p[2] > 200; }

    TexListEntry entries_[5] = {};
    TexList list_ = {{entries_, 5}};
};

TEST_F(TitlePixels, TheNameStandsInTheMiddleLetterByLetter) {
    constexpr BossTitleGlyph letter = {1, 24, 32, 20, 32, 32, 0};
    const BossTitleGlyph name[5] = {{0x7F40, 24, 32, 20, 32, 32, 0}, letter, letter, letter, letter};
    const BossTitleDesc desc = {name, 5, 12, 20, nullptr, 0, BossTitleUseLifetime | BossTitleUseScale, 360, &list_,
                                320.0f, 240.0f, 2.0f, 0xFFFFFF};
    Task* card = CreateBossTitle(nullptr, &desc);
    ASSERT_NE(card, nullptr);
    for (int i = 0; i < 60; ++i) card->exec(card);  // two letters so far
    Draw(card);
    for (float x : {146.0f, 182.0f, 218.0f, 254.0f})
        EXPECT_TRUE(IsBlue(At(x, 200.0f))) << x << ": " << odytest::PixelText(At(x, 200.0f));
    EXPECT_TRUE(odytest::IsDark(At(200.0f, 200.0f))) << "the gap between letters";
    EXPECT_TRUE(odytest::IsDark(At(300.0f, 200.0f))) << "the third letter is not out yet";
    EXPECT_TRUE(odytest::IsDark(At(150.0f, 170.0f))) << "above the letters";
    EXPECT_TRUE(odytest::IsDark(At(130.0f, 200.0f))) << "left of the name";

    for (int i = 0; i < 60; ++i) card->exec(card);
    ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    Draw(card);
    EXPECT_TRUE(IsBlue(At(470.0f, 236.0f))) << odytest::PixelText(At(470.0f, 236.0f));
    EXPECT_TRUE(odytest::IsDark(At(486.0f, 236.0f))) << "the last letter ends at 476";

    OverlayVisible = 0;
    ctx_.device()->Clear(Runix::RenderCore::kClearTarget | Runix::RenderCore::kClearDepth, 0xFF000000u, 1.0f, 0);
    Draw(card);
    EXPECT_TRUE(odytest::IsDark(At(146.0f, 200.0f))) << "overlays off: nothing drawn";
}

} // namespace
