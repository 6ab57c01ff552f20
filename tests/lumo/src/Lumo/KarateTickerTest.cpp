// The karate selection screens' message ticker (its queue, long chains cut
// into pieces of one line, a new message fading the old line out), the exit
// plate's pulse, the close-up cameras of the introductions and the top
// course's mark in the save block.
#include "src/Lumo/Karate.h"
#include "tests/lumo/src/Lumo/LumoTestSupport.h"

#include "graphics/kw/KwBackBuffer.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Text/MsgFont.h"
#include "src/misc/GameGlobals.h"

#include <map>
#include <string>
#include <vector>

namespace {

// A message file of 33 texts (big-endian offsets, then the texts).
struct KarateTickerMessages {
    // The table points into this storage, so the object has to outlive the time its table is
    // installed as AL_MsgCurrentTable.
    std::vector<std::uint8_t> bytes;
    AL_MsgTable table{};
    // Texts left out of the map read "Karate."; a key must lie in 0 to 32, because it indexes the
    // vector directly.
    explicit KarateTickerMessages(const std::map<int, std::string>& texts) {
        constexpr int count = 33;
        std::vector<std::string> all(count, "Karate.");
        for (const auto& [n, t] : texts) all[n] = t;
        // Offsets count from the start of the file, so the first text lies just past the 33
        // offsets at 4 * 33 = 132. A default first text takes 7 characters and its terminator,
        // which puts the second at 140.
        std::size_t at = 4 * count;
        for (int i = 0; i < count; ++i) {
            // The shifts run 24, 16, 8, 0, so the high byte goes first: 132 is stored as 0, 0, 0,
            // 132.
            for (int k = 0; k < 4; ++k) bytes.push_back(static_cast<std::uint8_t>(at >> (24 - 8 * k)));
            at += all[i].size() + 1;
        }
        // The copied range takes in the terminator of each text, matching the + 1 in the offsets;
        // an empty text is a single zero byte.
        for (const std::string& t : all) bytes.insert(bytes.end(), t.c_str(), t.c_str() + t.size() + 1);
        // The pointer is taken last, since the insertions above can move the vector's storage.
        table = {bytes.data(), bytes.size(), count};
    }
};

// Text of a known length made of one letter, so a test can tell from the letter which text a piece
// came from.
std::string KarateTickerWords(int characters, char letter) { return std::string(static_cast<std::size_t>(characters), letter); }

class KarateTicker : public lumotest::Garden {
protected:
    // The globals the ticker tests depend on are saved here and put back in TearDown. The screen
    // is set to 640 by 480 because the expected scroll start is a fixed 640.
    void SetUp() override {
        Garden::SetUp();
        language_ = TextLanguage;
        TextLanguage = 1;
        table_ = AL_MsgCurrentTable;
        width_ = ScreenWidth;
        height_ = ScreenHeight;
        ScreenWidth = 640.0f;
        ScreenHeight = 480.0f;
        flow_ = TaskCreateWithWork(2, "KarateMainExec", EmptyFunc, TaskWithWork);
        ASSERT_NE(flow_, nullptr);
        flow_->work->mode = KarateStateTopMenu;
        // The global points at a member of the fixture, so it has to be cleared before the fixture
        // goes away.
        KarateMain = &main_;
        KarateMainTask = flow_;
    }
    // The tasks are freed while KarateMain still points at main_; the pointers and saved globals
    // are reset after that, and the base fixture is torn down last.
    void TearDown() override {
        TaskFreeAll();
        KarateMain = nullptr;
        KarateMainTask = nullptr;
        AL_MsgCurrentTable = table_;
        TextLanguage = language_;
        ScreenWidth = width_;
        ScreenHeight = height_;
        // Creating a ticker sets this to 0, so it is set back by hand for tests that end with a
        // ticker alive.
        AL_MessageBarFree = 1;
        Garden::TearDown();
    }
    // Creating the ticker under flow_ also fills main_.ticker, which Step relies on.
    KarateTickerWork* Ticker() {
        Task* t = KarateTickerCreate(flow_);
        return KarateTickerWorkOf(t);
    }
    // One flow frame: the signal and busy bytes are cleared around the ticker's step.
    void Step() {
        // The signal is cleared after the ticker has run, so a signal set by a test is seen by one
        // step and no more.
        if (main_.ticker) KarateTickerExec(main_.ticker);
        main_.signal = 0;
        main_.busy = 0;
    }
    // The state is tested before each step, so a ticker already in the wanted state isn't moved.
    // The test after the loop catches a state reached by the last allowed step.
    bool StepUntil(KarateTickerWork* w, int state, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (w->state == state) return true;
            Step();
        }
        return w->state == state;
    }
    KarateMainWork main_{};
    Task* flow_ = nullptr;
    AL_MsgTable* table_ = nullptr;
    int language_ = 0;
    float width_ = 0.0f, height_ = 0.0f;
};

// The queue has four places. With nothing shown, message 12 becomes entry 0 and asks for a
// restart; 16, 21 and 27 fill the other places, and 0 finds the queue full and leaves it
// unchanged.
TEST_F(KarateTicker, AFifthQueuedMessageIsDropped) {
    KarateTickerWork* w = Ticker();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(AL_MessageBarFree, 0) << "no other message bar while the ticker lives";
    EXPECT_EQ(w->current, -1);
    KarateTickerQueueMessage(12); // nothing shown: it becomes the message
    EXPECT_EQ(w->current, 0);
    EXPECT_EQ(w->restart, 1);
    for (int id : {16, 21, 27, 0}) KarateTickerQueueMessage(id);
    EXPECT_EQ(w->queued, 4);
    const std::int16_t want[4] = {12, 16, 21, 27};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(w->queue[i], want[i]) << i;
    // Setting -1 replaces the whole queue by a single entry holding -1, so queued is 1 and not 0
    // although no message is current.
    KarateTickerSetMessage(-1);
    EXPECT_EQ(w->current, -1);
    EXPECT_EQ(w->queue[0], -1);
    EXPECT_EQ(w->queued, 1);
}

TEST_F(KarateTicker, ALongChainScrollsAsSeveralPiecesOfOneLine) {
    // Chain 21 runs through texts 24 to 29. Text 26 alone is wider than a
    // piece: its piece takes what fits and the chain goes on past it.
    struct Case {
        const char* what;
        // The first case makes a chain of 20 + 25 + 30 + 15 + 30 + 22 = 142 characters. The second
        // raises text 26 to 90, and so the sum to 202, to force a cut inside one text.
        std::map<int, std::string> texts;
    } cases[] = {
        {"texts that fit", {{24, KarateTickerWords(20, 'a')}, {25, KarateTickerWords(25, 'b')}, {26, KarateTickerWords(30, 'c')}, {27, KarateTickerWords(15, 'd')},
                            {28, KarateTickerWords(30, 'e')}, {29, KarateTickerWords(22, 'f')}}},
        {"a text wider than a piece", {{24, KarateTickerWords(20, 'a')}, {25, KarateTickerWords(25, 'b')}, {26, KarateTickerWords(90, 'c')},
                                       {27, KarateTickerWords(15, 'd')}, {28, KarateTickerWords(30, 'e')}, {29, KarateTickerWords(22, 'f')}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KarateTickerMessages file(c.texts);
        AL_MsgCurrentTable = &file.table;
        KarateTickerWork* w = Ticker();
        ASSERT_NE(w, nullptr);
        // 21 is a message number, not a text number: the chain it starts takes its words from
        // texts 24 to 29.
        KarateTickerSetMessage(21);
        ASSERT_TRUE(StepUntil(w, 4, 200));
        // Every piece made, by its place in the line.
        std::map<int, std::pair<std::string, int>> made;
        bool onScreenReplaced = false;
        // State 4 is the line scrolling by; the frame limit keeps a line that never ends from
        // hanging the test.
        for (int frame = 0; frame < 4000 && w->state == 4; ++frame) {
            for (const KarateTickerPiece& p : w->pieces) {
                if (!p.picture) continue;
                // Pieces are told apart by their start in the line, not by their slot in the
                // array. The first text seen at a start is kept, so a different text at the same
                // start later means a piece was swapped while still in use.
                auto [it, fresh] = made.try_emplace(p.start, p.picture->text, p.width);
                if (!fresh && it->second.first != p.picture->text) onScreenReplaced = true;
            }
            const float before = w->scrollX;
            Step();
            // The step may have ended the line, and scrollX is compared only while the same line
            // is still scrolling.
            if (w->state == 4) {
                EXPECT_LE(w->scrollX, before);
            }
        }
        EXPECT_FALSE(onScreenReplaced);
        EXPECT_EQ(w->state, 3) << "the line has gone by";
        ASSERT_GE(made.size(), 3u) << "several pieces";
        // The pieces follow each other, each at the width of the last less the overlap.
        std::string line;
        int expected = 0;
        // The map is ordered by start, so this walks the line from left to right. A piece at 0 of
        // width W puts the next one at W - KarateTickerOverlap(1).
        for (const auto& [start, piece] : made) {
            EXPECT_EQ(start, expected) << piece.first;
            EXPECT_LE(piece.second, KarateTickerPieceWidth);
            EXPECT_GT(piece.second, 0);
            expected = start + piece.second - KarateTickerOverlap(1);
            line += piece.first;
        }
        // The whole chain is in the line, in order; a text too wide for a
        // piece keeps its head.
        EXPECT_EQ(line.front(), 'a');
        EXPECT_EQ(line.back(), 'f');
        // Each text has a letter of its own, so finding all six shows that no text was skipped.
        // For the 90 character text this asks for its beginning, not its full length.
        for (char letter : std::string("abcdef")) EXPECT_NE(line.find(letter), std::string::npos) << letter;
        // The next case needs a fresh flow task and no ticker. main_.ticker is cleared so that it
        // can't refer to a freed task, and the message table is put back before file goes out of
        // scope with the bytes it points to.
        TaskFreeAll();
        flow_ = TaskCreateWithWork(2, "KarateMainExec", EmptyFunc, TaskWithWork);
        ASSERT_NE(flow_, nullptr);
        flow_->work->mode = KarateStateTopMenu;
        KarateMainTask = flow_;
        main_.ticker = nullptr;
        AL_MsgCurrentTable = table_;
    }
}

// Texts 27 to 29 still hold the default "Karate.", so it is the empty text 26 that ends the chain
// here and not a lack of further texts.
TEST_F(KarateTicker, AChainEndingWithoutAPictureStopsMakingPieces) {
    // The last text is empty: the chain ends there and nothing more is made.
    KarateTickerMessages file({{24, KarateTickerWords(30, 'a')}, {25, KarateTickerWords(30, 'b')}, {26, ""}});
    AL_MsgCurrentTable = &file.table;
    KarateTickerWork* w = Ticker();
    KarateTickerSetMessage(21);
    ASSERT_TRUE(StepUntil(w, 4, 200));
    for (int frame = 0; frame < 2000 && w->state == 4; ++frame) Step();
    EXPECT_EQ(w->state, 3);
    EXPECT_EQ(w->lastMessage, 22) << "texts 24 and 25";
    AL_MsgCurrentTable = table_;
}

TEST_F(KarateTicker, ANewMessageFadesTheOldLineOut) {
    KarateTickerMessages file({{7, "Choose the tournament."}, {23, "Choose the course."}});
    AL_MsgCurrentTable = &file.table;
    KarateTickerWork* w = Ticker();
    KarateTickerSetMessage(0);
    ASSERT_TRUE(StepUntil(w, 4, 200));
    // The line is moved on for 40 frames first, so that the new message interrupts one already
    // under way.
    for (int i = 0; i < 40; ++i) Step();
    ASSERT_EQ(w->state, 4);
    const float x = w->scrollX;
    KarateTickerSetMessage(16);
    // The first step after the change just enters state 5; the alpha starts to fall on the step
    // after it.
    Step();
    ASSERT_EQ(w->state, 5);
    std::vector<int> alphas;
    while (w->state == 5 && alphas.size() < 30) {
        Step();
        alphas.push_back(w->textAlpha);
    }
    ASSERT_FALSE(alphas.empty());
    EXPECT_EQ(alphas.front(), 255 - 20);
    // The values run 235, 215, 195 and so on. The thirteenth, 255 - 13 * 20 = -5, is the first
    // below zero, so the alpha is allowed to pass zero and isn't held there.
    for (std::size_t i = 1; i < alphas.size(); ++i) EXPECT_EQ(alphas[i], alphas[i - 1] - 20);
    EXPECT_LT(alphas.back(), 0);
    EXPECT_LT(w->scrollX, x) << "the old line keeps moving while it fades";
    ASSERT_TRUE(StepUntil(w, 4, 5));
    // 640 is the ScreenWidth chosen in SetUp, so the new line doesn't take over the old line's
    // position.
    EXPECT_EQ(w->scrollX, 640.0f) << "the new line starts at the right edge";
    ASSERT_NE(w->pieces[0].picture, nullptr);
    EXPECT_EQ(w->pieces[0].picture->text, "Choose the course.");
    AL_MsgCurrentTable = table_;
}

TEST_F(KarateTicker, TheCloseSignalFadesTheBandAndFreesTheTicker) {
    KarateTickerWork* w = Ticker();
    // State 2 is reached with the band at full alpha, which gives the fade below a known start of
    // 255.
    ASSERT_TRUE(StepUntil(w, 2, 200));
    EXPECT_EQ(w->bandAlpha, 255);
    main_.signal = 3;
    KarateTickerExec(main_.ticker);
    main_.signal = 0;
    EXPECT_EQ(w->state, 6);
    int frames = 0;
    // The ticker ends itself by making TaskFree its exec function. Step calls KarateTickerExec
    // directly and would not act on that, so the loop has to stop there.
    for (; frames < 60 && main_.ticker->exec != TaskFree; ++frames) {
        EXPECT_EQ(w->state, 6);
        Step();
    }
    // 255 / 8 is 31 in integers: 31 steps take off 248 and leave 7, so the fade can't be over
    // sooner.
    EXPECT_GE(frames, 255 / 8) << "the band fades 8 a frame";
    ASSERT_EQ(main_.ticker->exec, TaskFree);
    // Running the flow's children calls the pending TaskFree; that is when main_.ticker is cleared
    // and the message bar is released.
    TaskRunChildren(flow_);
    EXPECT_EQ(main_.ticker, nullptr);
    EXPECT_EQ(AL_MessageBarFree, 1);
}

TEST_F(KarateTicker, TheExitPlatePulsesOnlyWhileTheCursorIsOnTheBackItem) {
    Task* plate = KarateExitPlateCreate(flow_);
    ASSERT_NE(plate, nullptr);
    EXPECT_EQ(plate->work->id, 1);
    EXPECT_EQ(KarateExitPlateCreate(nullptr), nullptr);
    // Mode 2 is the fully shown plate, where scale.z has reached 1. The pulse cases start from
    // there so that the fade-in doesn't mix with them.
    for (int i = 0; i < 40 && plate->work->mode != 2; ++i) KarateExitPlateExec(plate);
    ASSERT_EQ(plate->work->mode, 2);
    EXPECT_EQ(plate->work->scale.z, 1.0f);
    struct Case {
        bool onBack;
        bool pulses;
        float colour;
    } cases[] = {{false, false, 0.7f}, {true, true, 1.0f}, {false, false, 0.7f}};
    for (const Case& c : cases) {
        if (c.onBack)
            flow_->work->flags |= KarateCursorOnBack;
        else
            flow_->work->flags &= ~KarateCursorOnBack;
        // Starting at 1 means the value ends above 1 only if the plate really grew in one of the
        // 40 frames.
        float widest = 1.0f;
        for (int i = 0; i < 40; ++i) {
            main_.busy = 0;
            KarateExitPlateExec(plate);
            EXPECT_EQ(main_.busy, 0) << "the shown plate keeps nobody waiting";
            widest = std::max(widest, plate->work->scale.x);
            EXPECT_LE(plate->work->scale.x, 1.04f + 1e-6f);
        }
        EXPECT_EQ((plate->work->flags & KarateExitPulsing) != 0, c.pulses);
        EXPECT_EQ(widest > 1.0f, c.pulses);
        EXPECT_FLOAT_EQ(KarateExitPlateColour(plate->work), c.colour);
        // A plate at rest must be back at rotation 0, not stopped at the angle the pulse had
        // reached.
        if (!c.pulses) {
            EXPECT_EQ(plate->work->rotation[1], 0);
        }
    }
    main_.signal = 1;
    KarateExitPlateExec(plate);
    main_.signal = 0;
    EXPECT_EQ(plate->work->mode, 3);
    main_.busy = 0;
    KarateExitPlateExec(plate);
    EXPECT_EQ(main_.busy, 1) << "fading out keeps the flow waiting";
    // With the call above this makes nine fade steps, enough to bring scale.z under 0.7. Below
    // that the resting colour can no longer be mistaken for the fading one.
    for (int i = 0; i < 8; ++i) KarateExitPlateExec(plate);
    EXPECT_LT(plate->work->scale.z, 0.7f);
    EXPECT_FLOAT_EQ(KarateExitPlateColour(plate->work), plate->work->scale.z) << "the plate fades with it";
}

TEST(KarateCamera, TheIntroductionsShowEachFighterCloseUp) {
    lumotest::ResetGarden();
    // Camera block 0 is shared by the whole program, so it is saved, emptied for the test and
    // restored at the end.
    const CameraBlock saved = CameraBlocks[0];
    CameraBlocks[0] = {};
    Task* camera = KarateCameraCreate();
    ASSERT_NE(camera, nullptr);
    KarateCameraExec(camera); // state 0 takes a level of its own
    const int own = CameraBlocks[0].top;
    // Mode and timer are set by hand to enter the introductions directly; the timer counts down
    // from 300 and the two close-ups are looked at when it reaches 194 and 97.
    camera->work->mode = 3;
    camera->work->timer = 300;
    struct Case {
        int timer;
        float eye[3], look[3];
    } cases[] = {{194, {4.0f, 11.0f, 22.5f}, {-24.0f, 7.0f, 12.0f}}, {97, {-3.8f, 11.0f, 22.2f}, {24.0f, 7.0f, 12.0f}}};
    for (const Case& c : cases) {
        while (camera->work->timer > c.timer) KarateCameraExec(camera);
        const CameraBlock& b = CameraBlocks[0];
        // The level is own + 1 for the second fighter too, so the second close-up takes the place
        // of the first and doesn't stack on it.
        EXPECT_EQ(b.top, own + 1) << "one close-up at a time";
        ASSERT_EQ(b.modes[b.top].mode, CamFix);
        ASSERT_NE(b.modes[b.top].param, nullptr);
        // The fixed camera's parameters hold the eye from index 13 and the point looked at from
        // index 19.
        const KwVector eye = b.modes[b.top].param->V(13), look = b.modes[b.top].param->V(19);
        EXPECT_FLOAT_EQ(eye.x, c.eye[0]);
        EXPECT_FLOAT_EQ(eye.y, c.eye[1]);
        EXPECT_FLOAT_EQ(eye.z, c.eye[2]);
        EXPECT_FLOAT_EQ(look.x, c.look[0]);
        EXPECT_FLOAT_EQ(look.y, c.look[1]);
        EXPECT_FLOAT_EQ(look.z, c.look[2]);
    }
    while (camera->work->mode == 3) KarateCameraExec(camera);
    EXPECT_EQ(CameraBlocks[0].top, own) << "the close-up released";
    TaskFree(camera);
    CameraBlocks[0] = saved;
    lumotest::ResetGarden();
}

TEST(KarateRecords, TheTopCourseMarkIsTheSaveBlocksByte252) {
    const SaveBlock saved = SaveBlockLive;
    // The block is zeroed first, so a 1 at byte 252 can come from the mark alone.
    SaveBlockLive = {};
    // The function returns a reference into the live save block, so this assignment is what the
    // encoder reads below.
    KarateTopCourseMark() = 1;
    std::vector<std::uint8_t> bytes(SaveBlockSize);
    SaveBlockEncode(SaveBlockLive, bytes.data());
    EXPECT_EQ(bytes[252], 1);
    SaveBlockLive = saved;
}

} // namespace
