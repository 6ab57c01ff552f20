// The stage result tallies.
#include "src/score/ResultTally.h"
#include "src/misc/Misc.h"

#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"
#include "graphics/kw/KwMatrix.h"

// Runs the end-of-stage results, from the victory pose to the request to end the stage.
// ResultStart picks one task for the stage and mission; its update function walks a numbered
// state, and a display function reads that state to decide which lines are visible. Ranks are
// worked out once, when the second fade reaches its level, from the globals for score, time and
// rings. The steps also open separate window and ring-total tasks that animate on their own.
// Saving is started before the last state, which waits for it to finish before the stage may end.
std::uint32_t BossResultRunning = 0;
std::uint8_t PlayDisplayFlag = 0;

namespace {


// Marks are in hundreds of points, time bonus included, and must rise from left to right, because
// the rank is the count of marks reached before the first one missed.
struct TallyScoreRow {
    std::uint8_t stage;
    std::uint16_t marks[4];
};
// Limits must fall from left to right: each further limit met is one rank higher, and counting
// stops at the first limit exceeded.
struct TallyTimeRow {
    std::uint8_t stage;
    std::uint16_t limits[4]; // seconds
};
// Closes each stage table. The searches have no other bound, so every table needs this row last
// and no real row may use the number.
constexpr std::uint8_t TallyEnd = 91;
// The result is in seconds despite the suffix: minutes 2 and seconds 30 give 150.
constexpr std::uint16_t TallyMs(int m, int s) { return static_cast<std::uint16_t>(m * 60 + s); }

// Used for every mission other than 3 and 4. Rows are found by a linear search on the stage
// number, so their order is free, but a second row for the same stage would never be reached.
constexpr TallyScoreRow TallyScoreMain[] = {
    {13, {90, 110, 140, 180}}, {16, {80, 100, 140, 160}}, {9, {130, 170, 230, 260}}, {10, {140, 160, 180, 200}},
    {3, {90, 120, 130, 150}},  {5, {60, 80, 100, 120}},   {17, {130, 170, 220, 250}}, {7, {90, 100, 110, 140}},
    {23, {100, 110, 120, 140}}, {28, {100, 110, 130, 150}}, {25, {60, 80, 100, 120}}, {24, {200, 250, 300, 350}},
    {32, {80, 110, 120, 130}}, {22, {100, 120, 150, 170}}, {30, {90, 100, 110, 130}}, {11, {140, 160, 180, 200}},
    {18, {80, 100, 120, 150}}, {21, {180, 200, 230, 250}}, {14, {60, 80, 110, 140}}, {26, {60, 80, 100, 120}},
    {27, {220, 260, 300, 340}}, {12, {200, 250, 280, 300}}, {8, {60, 80, 100, 120}}, {4, {80, 100, 120, 140}},
    {6, {90, 110, 130, 140}},  {44, {80, 100, 120, 140}}, {43, {200, 400, 600, 800}}, {40, {80, 100, 110, 120}},
    {34, {200, 250, 270, 290}}, {31, {80, 100, 120, 130}}, {TallyEnd, {}},
};
constexpr TallyScoreRow TallyScoreMission3[] = {
    {13, {120, 140, 160, 180}}, {16, {80, 100, 140, 160}}, {9, {130, 170, 230, 260}}, {10, {120, 140, 160, 180}},
    {3, {70, 90, 100, 120}},    {5, {70, 90, 110, 130}},   {17, {150, 180, 200, 220}}, {7, {80, 100, 120, 140}},
    {23, {80, 100, 110, 120}},  {28, {80, 90, 110, 130}},  {25, {60, 80, 100, 120}},  {24, {200, 250, 280, 300}},
    {32, {90, 110, 120, 130}},  {22, {120, 140, 150, 160}}, {30, {80, 100, 120, 130}}, {11, {140, 160, 180, 200}},
    {18, {80, 100, 120, 140}},  {21, {180, 200, 230, 250}}, {14, {80, 100, 120, 140}}, {26, {80, 100, 120, 130}},
    {27, {220, 260, 300, 340}}, {12, {200, 250, 280, 300}}, {8, {80, 100, 120, 130}},  {4, {100, 120, 130, 140}},
    {6, {80, 100, 120, 140}},   {44, {80, 100, 120, 140}}, {43, {200, 350, 500, 750}}, {40, {80, 90, 100, 110}},
    {34, {200, 250, 270, 290}}, {31, {20, 50, 100, 150}},  {TallyEnd, {}},
};
constexpr TallyScoreRow TallyScoreMission4[] = {
    {13, {100, 120, 150, 190}}, {16, {80, 100, 150, 170}}, {9, {130, 170, 230, 260}}, {10, {120, 140, 160, 180}},
    {3, {80, 90, 100, 120}},    {5, {100, 120, 140, 160}}, {17, {180, 220, 260, 300}}, {7, {90, 100, 130, 150}},
    {23, {80, 90, 110, 130}},   {28, {90, 110, 130, 140}}, {25, {80, 100, 110, 120}}, {24, {200, 250, 300, 350}},
    {32, {70, 100, 110, 130}},  {22, {90, 110, 130, 150}}, {30, {90, 100, 120, 130}}, {11, {120, 150, 170, 190}},
    {18, {100, 120, 150, 170}}, {21, {130, 180, 200, 230}}, {14, {100, 120, 140, 160}}, {26, {80, 100, 120, 130}},
    {27, {300, 350, 400, 440}}, {12, {150, 240, 280, 300}}, {8, {100, 130, 150, 160}}, {4, {80, 100, 120, 130}},
    {6, {70, 80, 90, 100}},     {44, {60, 80, 100, 120}},  {43, {300, 500, 800, 1000}}, {40, {70, 80, 90, 100}},
    {34, {200, 250, 270, 290}}, {31, {20, 50, 100, 150}},  {TallyEnd, {}},
};

// Takes four minute and second pairs, slowest limit first, so 2, 30, 2, 0, 1, 40, 1, 20 becomes
// 150, 120, 100, 80.
#define TALLY_T(a, b, c, d, e, f, g, h) {TallyMs(a, b), TallyMs(c, d), TallyMs(e, f), TallyMs(g, h)}
// Stages 35 to 38 have a row only in this table; in the other stage tables the search runs to the
// end row and gives rank 0.
constexpr TallyTimeRow TallyTimeMission1[] = {
    {13, TALLY_T(2, 30, 2, 0, 1, 40, 1, 20)}, {16, TALLY_T(4, 30, 3, 0, 2, 0, 1, 30)},
    {9, TALLY_T(4, 0, 3, 30, 3, 0, 2, 30)},   {10, TALLY_T(1, 50, 1, 30, 1, 20, 1, 10)},
    {3, TALLY_T(4, 0, 3, 30, 3, 0, 2, 30)},   {5, TALLY_T(5, 0, 4, 0, 3, 30, 3, 0)},
    {17, TALLY_T(5, 0, 4, 30, 4, 0, 3, 30)},  {7, TALLY_T(4, 0, 3, 0, 2, 30, 1, 50)},
    {23, TALLY_T(4, 30, 4, 0, 3, 30, 3, 15)}, {28, TALLY_T(3, 0, 2, 0, 1, 45, 1, 30)},
    {25, TALLY_T(4, 30, 3, 30, 3, 0, 2, 30)}, {24, TALLY_T(6, 0, 5, 0, 4, 0, 3, 30)},
    {32, TALLY_T(5, 0, 4, 0, 3, 0, 2, 0)},    {22, TALLY_T(4, 30, 4, 0, 3, 30, 3, 0)},
    {30, TALLY_T(3, 0, 2, 30, 1, 45, 1, 30)}, {11, TALLY_T(2, 30, 2, 0, 1, 45, 1, 35)},
    {18, TALLY_T(4, 30, 3, 30, 2, 30, 2, 0)}, {21, TALLY_T(5, 0, 4, 30, 4, 0, 3, 30)},
    {14, TALLY_T(2, 30, 2, 0, 1, 40, 1, 20)}, {26, TALLY_T(4, 0, 3, 0, 2, 30, 2, 0)},
    {27, TALLY_T(4, 0, 3, 0, 2, 30, 2, 0)},   {12, TALLY_T(3, 30, 2, 45, 2, 15, 2, 0)},
    {8, TALLY_T(5, 30, 5, 0, 4, 30, 4, 0)},   {4, TALLY_T(3, 0, 2, 30, 2, 0, 1, 30)},
    {6, TALLY_T(2, 30, 2, 15, 1, 45, 1, 15)}, {44, TALLY_T(5, 0, 4, 30, 3, 0, 2, 30)},
    {43, TALLY_T(3, 0, 2, 0, 1, 45, 1, 30)},  {40, TALLY_T(2, 30, 2, 0, 1, 45, 1, 30)},
    {36, TALLY_T(5, 30, 4, 30, 4, 0, 3, 30)}, {35, TALLY_T(5, 30, 4, 30, 4, 0, 3, 30)},
    {38, TALLY_T(5, 30, 4, 30, 4, 0, 3, 30)}, {37, TALLY_T(5, 30, 4, 30, 4, 0, 3, 30)},
    {34, TALLY_T(5, 30, 4, 30, 4, 0, 3, 30)}, {31, TALLY_T(5, 0, 4, 0, 3, 0, 2, 0)},
    {TallyEnd, {}},
};
constexpr TallyTimeRow TallyTimeMission2[] = {
    {13, TALLY_T(4, 0, 3, 10, 2, 50, 2, 30)}, {16, TALLY_T(2, 30, 2, 0, 1, 0, 0, 40)},
    {9, TALLY_T(4, 0, 3, 0, 2, 30, 2, 0)},    {10, TALLY_T(1, 20, 1, 10, 1, 0, 0, 50)},
    {3, TALLY_T(3, 0, 2, 30, 2, 0, 1, 30)},   {5, TALLY_T(3, 0, 2, 30, 1, 30, 1, 0)},
    {17, TALLY_T(5, 0, 4, 0, 3, 40, 3, 20)},  {7, TALLY_T(4, 0, 2, 30, 1, 30, 1, 0)},
    {23, TALLY_T(4, 30, 4, 0, 3, 15, 2, 50)}, {28, TALLY_T(4, 30, 4, 15, 4, 0, 3, 45)},
    {25, TALLY_T(4, 0, 3, 0, 2, 30, 2, 0)},   {24, TALLY_T(4, 0, 3, 30, 3, 0, 2, 45)},
    {32, TALLY_T(5, 0, 3, 30, 2, 30, 1, 30)}, {22, TALLY_T(7, 0, 6, 0, 5, 30, 5, 0)},
    {30, TALLY_T(5, 30, 4, 45, 4, 30, 4, 15)}, {11, TALLY_T(3, 0, 2, 30, 2, 15, 2, 0)},
    {18, TALLY_T(2, 30, 1, 30, 0, 50, 0, 40)}, {21, TALLY_T(4, 30, 4, 0, 3, 30, 3, 0)},
    {14, TALLY_T(3, 30, 3, 0, 2, 45, 2, 30)}, {26, TALLY_T(3, 0, 2, 0, 1, 30, 1, 0)},
    {27, TALLY_T(3, 30, 3, 0, 2, 45, 2, 30)}, {12, TALLY_T(3, 30, 3, 0, 2, 30, 2, 15)},
    {8, TALLY_T(3, 0, 2, 0, 1, 0, 0, 30)},    {4, TALLY_T(5, 0, 4, 0, 3, 40, 3, 20)},
    {6, TALLY_T(2, 0, 1, 45, 1, 30, 1, 10)},  {44, TALLY_T(5, 0, 4, 0, 2, 0, 1, 30)},
    {43, TALLY_T(2, 30, 2, 0, 1, 45, 1, 30)}, {40, TALLY_T(6, 30, 6, 0, 5, 30, 5, 15)},
    {34, TALLY_T(9, 0, 8, 30, 8, 0, 7, 30)},  {31, TALLY_T(5, 0, 4, 0, 3, 0, 2, 0)},
    {TallyEnd, {}},
};
// Indexed directly by mission 0 to 4, with no stage column, since the kart tally serves a single
// stage. RankOfKartTime checks the index first.
constexpr std::uint16_t TallyKartOther[5][4] = {
    TALLY_T(3, 30, 3, 15, 2, 50, 2, 45), TALLY_T(3, 0, 2, 30, 2, 0, 1, 30), TALLY_T(3, 30, 3, 20, 3, 10, 3, 0),
    TALLY_T(3, 30, 3, 20, 3, 10, 3, 0), TALLY_T(3, 20, 3, 10, 3, 0, 2, 50)};
constexpr std::uint16_t TallyKartHunter[5][4] = {
    TALLY_T(3, 50, 3, 40, 3, 30, 3, 20), TALLY_T(3, 30, 3, 0, 2, 30, 2, 0), TALLY_T(4, 0, 3, 50, 3, 40, 3, 30),
    TALLY_T(4, 0, 3, 55, 3, 50, 3, 45), TALLY_T(3, 50, 3, 40, 3, 30, 3, 20)};
#undef TALLY_T

// Indexed by model kind, then rank. An entry of -1 means no voice, and TallyVoice then requests
// nothing.
constexpr int TallyRankVoices[8][5] = {
    {1603, 1601, 1599, 1597, 1595}, {1592, 1590, 1588, 1586, 1584}, {-1, -1, -1, -1, -1},
    {-1, -1, -1, -1, -1},           {1340, 1338, 1336, 1334, 1332}, {1341, 1339, 1337, 1335, 1333},
    {1713, 1711, 1709, 1707, 1705}, {1710, 1708, 1706, 1704, 1702},
};

// Limits are inclusive. With 150, 120, 100, 80 a time of 95 meets the first three and gives rank
// 3, while exactly 80 gives rank 4 and 151 gives 0.
int TallyTimeRank(const std::uint16_t limits[4], int t) {
    int rank = 0;
    while (rank < 4 && t <= limits[rank]) ++rank;
    return rank;
}

// Gives null for a null task or one without auxiliary work, so the step and display functions can
// test this one result before they touch any state.
TallyWork* TallyOf(Task* task) { return task && task->auxWork ? TaskWorkView<TallyWork>(task->auxWork) : nullptr; }

// Only the low 16 bits of the stage number are used, read as signed, so every comparison in the
// tallies sees the same value.
int TallyStage() { return static_cast<std::int16_t>(StageNumber); }

void TallyRumble() {
    if (!TwoPlayerMode) VibRequest(0, 0, 7, 3);
}

void TallyGameRingsAdd() {
    // A negative ring count adds nothing; cast unchecked it would become a huge unsigned number
    // and push the total straight to its cap.
    const std::uint32_t rings = Rings[0] > 0 ? static_cast<std::uint32_t>(Rings[0]) : 0u;
    // The total stops at 9999999, the same maximum that the ring-total display passes to the
    // number drawer.
    GameRingTotal = GameRingTotal + rings > 9999999u ? 9999999u : GameRingTotal + rings;
}

// The rank is kept in three places: the tally's own copy drives the picture and voice, LastRank
// outlives the task, and the mirror is written only when one exists. Set it through here so that
// they agree.
void TallySetRank(TallyWork& work, int rank) {
    work.rank = static_cast<std::int8_t>(rank);
    LastRank = static_cast<std::int8_t>(rank);
    if (CounterMirrorPtr) CounterMirrorPtr->rank = LastRank;
}

// The result pictures are loaded once per tally. A missing or empty archive is
// reported once and the tally goes on without its pictures: the stage must still end.
void TallyPicturesLoad() {
    // A list that is already loaded is kept, so a repeated call neither leaks the first list nor
    // reads the archive again.
    if (ResultTexList) return;
    TexList* list = TexListFromArchive("RESULT");
    // An empty list is freed here and turned into null, so the drawing code needs just one test
    // for missing pictures.
    if (list && list->count == 0) {
        GAME_FREE(list);
        list = nullptr;
    }
    if (!list) RuntimeDiagnostic("result pictures: the RESULT archive could not be loaded; results are shown without them");
    ResultTexList = list;
}

void TallyPicturesRelease() {
    // Clearing the pointer at the end makes a second release harmless and lets the next tally load
    // the pictures again.
    if (!ResultTexList) return;
    TexListRelease(ResultTexList);
    GAME_FREE(ResultTexList);
    ResultTexList = nullptr;
}

// The record is updated before the save is built. Callers move on to a state that waits for
// SaveStatus to return to 0 before ending the stage.
void TallySave(std::int32_t score) {
    StageRecordUpdate(score);
    SaveSubState = 0;
    SaveGameBuild();
}

void TallyVoice(const TallyWork& work) {
    if (TallyStage() == 70) return;
    int id = -1, kind = -1;
    // A player index above 1 falls back to player 0. When no identity is found, the voice is
    // skipped and the tally goes on.
    if (!PlayerIdentity(work.player > 1 ? 0 : work.player, id, kind)) return;
    const int voice = RankVoice(kind, work.rank);
    if (voice >= 0) VoiceRequest(2, voice);
}

// Step 0 of both tallies: fade out, load the pictures, place the players.
bool TallyOpenStep(Task* task, TallyWork& work, bool victoryOnKart) {
    // Nothing below runs until the fade reports that it is done, so loading and placing happen
    // once, on the update that also leaves state 0.
    if (!FadeToLevelStep(255)) return false;
    TallyPicturesLoad();
    work.state = 1;
    work.timer = 0;
    (void)task;
    // The time tally passes true and so places the players on stage 70 too; the score tally passes
    // false and would skip it there.
    if (victoryOnKart || TallyStage() != 70) VictorySetup(work.player);
    return true;
}

bool TallyFadeInStep(TallyWork& work) {
    // The fade is stepped on every update, while the counter alone decides when the step ends. The
    // timer enters at 0 and is raised before this call, so the 181st update is the one that goes
    // on.
    FadeToLevelStep(0);
    if (work.timer < 181) return false;
    // Undoes the BgmPause made by ResultStart before the track is changed.
    BgmResume();
    BgmChange("rndclear.adx");
    // Replaces the 0x00FFFFFF set by ResultStart, so the later fade to level 128 uses colour 0.
    FadeColor = 0;
    return true;
}

void TallyNext(TallyWork& work, int state) {
    work.state = static_cast<std::int8_t>(state);
    work.timer = -1; // the step counter starts at 0 on the next update
}

// Pictures of the result atlas: their number (the draw record's texture) and screen rectangle.
enum TallyPicture : int {
    // These values are also indexes into the atlas tables: 0 to 18 select a word and 100 to 104 a
    // rank. A new word needs its rectangle at the same position in TallyAtlasWords.
    TallyPicMissionWord = 0, // + mission 0..4
    TallyPicSecondWord = 5,
    TallyPicThirdWord = 6,
    TallyPicStage31Title = 7,
    TallyPicScoreLabel = 8,
    TallyPicTimeLabel = 9,
    TallyPicRingsLabel = 10,
    TallyPicRingsLabelPlural = 11,
    TallyPicSeparator = 12,
    TallyPicPerfect = 13,
    TallyPicBonusLabel = 14, // two words: 14, 15
    TallyPicTotalLabel = 16, // two words: 16, 17
    TallyPicRingTotalLabel = 18,
    TallyPicRank = 100,      // + rank 0..4
};

// Where each picture lies in the 256 x 256 atlas (texture 0 of the result list), in pixels.
struct TallyAtlasRect {
    // Edges must fit in 0 to 255, so a rectangle cannot reach the atlas edge at 256.
    std::uint8_t left, top, right, bottom;
};
// Rectangle sizes match the sizes drawn on screen, so changing one means changing the other. The
// score label is 99 by 17 here and is drawn from 128, 117 to 227, 134.
constexpr TallyAtlasRect TallyAtlasWords[19] = {
    {194, 19, 244, 37}, {0, 38, 63, 56},   {0, 58, 57, 76},     {60, 58, 114, 76},  {66, 38, 142, 56},
    {117, 58, 244, 76}, {0, 78, 147, 97},  {0, 78, 147, 97},    {0, 0, 99, 17},     {100, 0, 168, 17},
    {170, 0, 236, 17},  {170, 0, 255, 17}, {0, 98, 17, 117},    {149, 79, 254, 96}, {19, 100, 87, 117},
    {0, 19, 102, 36},   {102, 19, 191, 36}, {144, 38, 243, 55}, {93, 100, 182, 118},
};
constexpr TallyAtlasRect TallyAtlasRanks[5] = {
    {80, 184, 158, 247}, {0, 184, 78, 247}, {160, 119, 238, 182}, {80, 119, 158, 182}, {0, 119, 78, 182},
};

// Turns pixels into fractions of the 256-pixel atlas: a right edge at 99 becomes about 0.387. For
// a number outside both ranges it returns false and leaves uv untouched.
bool TallyAtlasOf(int picture, huddraw::QuadUv& uv) {
    const TallyAtlasRect* r = nullptr;
    if (picture >= 0 && picture < 19) r = &TallyAtlasWords[picture];
    else if (picture >= TallyPicRank && picture < TallyPicRank + 5) r = &TallyAtlasRanks[picture - TallyPicRank];
    if (!r) return false;
    uv = {r->left / 256.0f, r->top / 256.0f, r->right / 256.0f, r->bottom / 256.0f};
    return true;
}

void TallyPicture(int picture, float x0, float y0, float x1, float y1, float z = 0.9998f, bool opaque = false) {
    if (!ResultTexList) return; // no pictures: the numbers still show
    huddraw::QuadUv uv{};
    if (!TallyAtlasOf(picture, uv)) return;
    huddraw::DrawPicture(picture, uv, x0, y0, x1, y1, z, 0xFFFFFFFFu, opaque);
}

void TallyTitleDraw(bool timeTally) {
    // On stage 31 the score tally shows one ready-made title instead of the three-part line; a
    // time tally there still uses the three parts.
    if (TallyStage() == 31 && !timeTally) {
        TallyPicture(TallyPicStage31Title, 247, 69, 394, 88, 0.9998f, true);
        return;
    }
    // A mission outside 0 to 4 uses the first word, which keeps the width lookup and the atlas
    // lookup in range.
    const int m = MissionNumber < 0 || MissionNumber > 4 ? 0 : MissionNumber;
    static const float wordWidth[5] = {50, 63, 57, 54, 76};
    // The title is laid out from left to right, each part starting after the one before. For
    // mission 0 the first word spans 128 to 178, the second 194 to 321 and the third 329 to 476.
    const float end = 128 + wordWidth[m];
    TallyPicture(TallyPicMissionWord + m, 128, 69, end, 87);
    TallyPicture(TallyPicSecondWord, end + 16, 69, end + 16 + 127, 87);
    TallyPicture(TallyPicThirdWord, end + 16 + 127 + 8, 69, end + 16 + 127 + 8 + 147, 88);
}

// A line newly revealed by its step grows into place and fades in over the
// step's first six updates; the rank picture also turns into place.
constexpr float TallyAppearScale[6] = {2.0f, 1.475f, 1.175f, 0.925f, 0.8f, 0.725f};
constexpr std::uint32_t TallyAppearColour[6] = {0x10FFFFFFu, 0x30FFFFFFu, 0x60FFFFFFu,
                                                0xC0FFFFFFu, 0xE8FFFFFFu, 0xFFFFFFFFu};
constexpr float TallyRankScale[6] = {2.0f, 1.6f, 1.4f, 1.2f, 1.1f, 1.0f};
constexpr Angle TallyRankAngle[6] = {0x1800, 0xC00, 0x600, 0x200, 0x100, 0};

// The appearance index of a line revealed in `step`: the step's timer while the
// tally is in that step (its first display comes before the timer's first count),
// else the last entry.
int TallyAppearIndex(const TallyWork& work, int step) {
    // Lines from earlier steps use the last table entry, so they stay at their final size and
    // colour while newer lines animate.
    if (work.state != step) return 5;
    // Entry 0 serves both timer -1, right after TallyNext, and timer 0. Timers of 5 and above hold
    // the last entry, where the line has settled.
    return work.timer < 0 ? 0 : work.timer > 5 ? 5 : work.timer;
}

// A result number at the scale and colour of its appearance.
void TallyNumber(const TallyWork& work, int step, NumberDesc desc) {
    // Takes the description by value and overwrites its scale and colour, so the 0.725 and white
    // in the callers' initialisers have no effect on what is drawn.
    const int i = TallyAppearIndex(work, step);
    desc.scale = TallyAppearScale[i];
    desc.colour = TallyAppearColour[i];
    DispNumber(desc);
}

// The time row (minutes, separator, seconds, separator, hundredths) of the tallies.
void TallyTimeNumbers(const TallyWork& work, int step, float y) {
    const std::uint32_t values[5] = {static_cast<std::uint32_t>(PlayTime.minutes), 0,
                                     static_cast<std::uint32_t>(PlayTime.seconds), 0,
                                     static_cast<std::uint32_t>(HundredthsOfFrames(PlayTime.frames))};
    const std::uint32_t maxes[5] = {99, 0, 59, 0, 99};
    const float xs[5] = {348.0f, 380.0f, 410.0f, 444.0f, 476.0f};
    for (int i = 0; i < 5; ++i) {
        // Positions 1 and 3 are the separators; their value and maximum are placeholders of 0, and
        // only the flag byte and the x position matter for them.
        const bool sep = i == 1 || i == 3;
        TallyNumber(work, step, {static_cast<std::uint8_t>(sep ? 0xA1 : 0xC9), 0, maxes[i], values[i], xs[i], y,
                                 0.725f, 0xFFFFFFFFu});
    }
}

// The rank picture: its 78 x 63 corners scaled, turned and moved to (320, 384).
void TallyRankDraw(const TallyWork& work, int step) {
    // Without pictures or with a rank outside 0 to 4 nothing is drawn, and the tally's steps still
    // run on time.
    if (!ResultTexList || work.rank < 0 || work.rank > 4) return;
    huddraw::QuadUv uv{};
    if (!TallyAtlasOf(TallyPicRank + work.rank, uv)) return;
    const int i = TallyAppearIndex(work, step);
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, 320.0f, 384.0f, 1.0f);
    kwRotateMatrixZ(&m, TallyRankAngle[i]);
    KwMatrix scale{};
    scale.m[0] = scale.m[5] = scale.m[10] = TallyRankScale[i];
    kwMultiplyMatrix(&m, &m, &scale);
    // Corners are measured from the picture's centre so that scaling and turning happen around it.
    // The order top-left, bottom-left, top-right, bottom-right is the one DrawPictureCorners
    // expects. At scale 1 and angle 0 the picture covers 281 to 359 across and 352.5 to 415.5
    // down.
    const KwVector local[4] = {{-39.0f, -31.5f, 0.0f}, {-39.0f, 31.5f, 0.0f}, {39.0f, -31.5f, 0.0f}, {39.0f, 31.5f, 0.0f}};
    float corners[4][2];
    for (int c = 0; c < 4; ++c) {
        KwVector p{};
        kwTransformPoint(&m, &p, &local[c], 0);
        corners[c][0] = p.x;
        corners[c][1] = p.y;
    }
    huddraw::DrawPictureCorners(TallyPicRank + work.rank, uv, corners, 0.9998f, TallyAppearColour[i]);
}

// The score tally as far as its steps have revealed it.
void CalcTotalScoreDisplay(Task* task) {
    const TallyWork* work = TallyOf(task);
    if (!work) return;
    // The offsets and the fog switch are shared with the rest of the HUD, so they are saved here
    // and put back at the end. An early return added in between would leave them changed for later
    // drawing.
    const float savedX = HudOffsetX, savedY = HudOffsetY;
    HudOffsetX = 0.0f;
    HudOffsetY = 5.0f;
    const bool fog = huddraw::FogOn();
    huddraw::FogSet(false);
    const int s = work->state;
    // Tests use "at least", so a line stays visible once its step has come, up to and including
    // the final state.
    if (s >= 3) TallyTitleDraw(false);
    if (s >= 4) {
        TallyPicture(TallyPicScoreLabel, 128, 117, 227, 134);
        TallyPicture(TallyPicTimeLabel, 128, 145, 196, 162);
        if (Rings[0] > 1) TallyPicture(TallyPicRingsLabelPlural, 128, 175, 213, 192);
        else TallyPicture(TallyPicRingsLabel, 128, 175, 194, 192);
    }
    if (s >= 7) TallyPicture(TallyPicSeparator, 420, 175, 437, 194);
    if (s >= 8 && work->perfect) TallyPicture(TallyPicPerfect, 396, 167, 501, 184, 0.9999f);
    if (s >= 9) {
        TallyPicture(TallyPicBonusLabel, 128, 269, 196, 286);
        TallyPicture(TallyPicBonusLabel + 1, 206, 269, 308, 286);
        TallyPicture(TallyPicTotalLabel, 128, 305, 217, 322);
        TallyPicture(TallyPicTotalLabel + 1, 225, 305, 324, 322);
    }
    if (s >= 5) TallyNumber(*work, 5, {0x81, 0x40, 0, Score, 464.0f, 120.0f, 0.725f, 0xFFFFFFFFu});
    if (s >= 6) TallyTimeNumbers(*work, 6, 148.0f);
    if (s >= 7) {
        TallyNumber(*work, 7, {0x89, 0x40, 999, static_cast<std::uint32_t>(Rings[0] < 0 ? 0 : Rings[0]), 368.0f,
                               178.0f, 0.725f, 0xFFFFFFFFu});
        TallyNumber(*work, 7, {0x89, 0x40, 999, static_cast<std::uint32_t>(StageRingTotal < 0 ? 0 : StageRingTotal),
                               464.0f, 178.0f, 0.725f, 0xFFFFFFFFu});
    }
    if (s >= 10)
        TallyNumber(*work, 10, {0x81, 0x40, 0, static_cast<std::uint32_t>(work->bonus), 464.0f, 272.0f, 0.725f,
                                0xFFFFFFFFu});
    if (s >= 11)
        TallyNumber(*work, 11, {0x81, 0x40, 0, static_cast<std::uint32_t>(work->total), 464.0f, 308.0f, 0.725f,
                                0xFFFFFFFFu});
    if (s >= 14) TallyRankDraw(*work, 14);
    huddraw::FogSet(fog);
    HudOffsetX = savedX;
    HudOffsetY = savedY;
}

void CalcTotalTimeDisplay(Task* task) {
    const TallyWork* work = TallyOf(task);
    if (!work) return;
    if (work->state >= 3) TallyTitleDraw(true);
    if (work->state >= 4) TallyPicture(TallyPicTimeLabel, 128, 159, 196, 176);
    if (work->state >= 6) TallyRankDraw(*work, 6);
    // Returns before the offsets are changed, so there is nothing to restore on this path.
    if (work->state < 5) return;
    const float savedX = HudOffsetX, savedY = HudOffsetY;
    HudOffsetX = 0.0f;
    HudOffsetY = 5.0f;
    TallyTimeNumbers(*work, 5, 160.0f);
    HudOffsetX = savedX;
    HudOffsetY = savedY;
}

// The last step differs per tally, 16 for score and 8 for time. A task destroyed before it sets
// PlayDisplayFlag back to 1, which ResultStart had cleared.
void TallyDestructor(Task* task, int lastStep) {
    const TallyWork* work = TallyOf(task);
    if (!work) return;
    // A tally that reached its last step (or waits after it) ended normally.
    if (work->state < lastStep) PlayDisplayFlag = 1;
    // Pictures are loaded on the way out of state 0, so a tally destroyed while still in that
    // state has none of its own to release.
    if (work->state != 0) TallyPicturesRelease();
}
void CalcTotalScoreDestructor(Task* task) { TallyDestructor(task, 16); }
void CalcTotalTimeDestructor(Task* task) { TallyDestructor(task, 8); }

Task* TallyCreate(int level, const char* name, TaskFunc exec, TaskFunc destructor, std::uint8_t player) {
    // Returns either a task with cleared work and its destructor set, or null with nothing left
    // behind. Callers must test the result before they attach a display function.
    Task* task = TaskCreateWithWork(level, name, exec, TaskWithAuxWork);
    if (!task) return nullptr;
    TallyWork* work = TallyOf(task);
    if (!work) {
        TaskFree(task);
        return nullptr;
    }
    *work = TallyWork{};
    work->player = player;
    task->destructor = destructor;
    return task;
}

// ---- the result windows and the ring total ---------------------------------------------
struct ScoreWindowWork {
    // Nonzero while the window is opening; 0 means it has reached its target and the update
    // function has nothing more to do.
    std::uint8_t state;
    std::uint8_t deep; // drawn at depth 0.9 instead of 0.99985
    std::int32_t step;
    float current[4][3];
    float target[4][3];
};

ScoreWindowWork* ScoreWindowOf(Task* task) { return static_cast<ScoreWindowWork*>(task->userData.pointer); }

void ScoreWindowDestructor(Task* task) {
    // The work block belongs to the task and is freed here. Clearing the pointer makes the display
    // and update functions return early if they are still called.
    if (task->userData.pointer) GAME_FREE(task->userData.pointer);
    task->userData.pointer = nullptr;
}

void ScoreWindowDisplay(Task* task) {
    const ScoreWindowWork* w = ScoreWindowOf(task);
    if (!w) return;
    const float corners[4][2] = {{w->current[0][0], w->current[0][1]},
                                 {w->current[1][0], w->current[1][1]},
                                 {w->current[2][0], w->current[2][1]},
                                 {w->current[3][0], w->current[3][1]}};
    const bool fog = huddraw::FogOn();
    huddraw::FogSet(false);
    // With 0 as the nearest depth, 0.99985 lies just behind the result pictures at 0.9998, while
    // 0.9 lies in front of them.
    huddraw::DrawWindow(corners, w->deep ? 0.9f : 0.99985f);
    huddraw::FogSet(fog);
}

// The corners open from the centre towards the target over a few updates.
void ScoreWindowExec(Task* task) {
    ScoreWindowWork* w = ScoreWindowOf(task);
    if (!w || w->state == 0) return;
    ++w->step;
    for (int c = 0; c < 4; ++c) {
        // Each update covers half of the remaining distance. A left edge going from 312 to 100
        // passes 206, then 153, then 126.5.
        for (int a = 0; a < 2; ++a) w->current[c][a] += (w->target[c][a] - w->current[c][a]) * 0.5f;
    }
    // Halving never quite arrives: after eight updates 1/256 of the distance is left, so the
    // corners are set to the exact target and the animation stops.
    if (w->step >= 8) {
        for (int c = 0; c < 4; ++c) {
            for (int a = 0; a < 2; ++a) w->current[c][a] = w->target[c][a];
        }
        w->state = 0;
    }
}

struct TotalRingsWork {
    std::uint8_t state;
    std::int16_t slide;
    std::uint32_t before;
    std::uint32_t after;
    // Starts at -1, which keeps the number hidden until the first update stores the old total.
    std::int32_t shown;
};

void TotalRingsExec(Task* task) {
    auto* w = TaskWorkView<TotalRingsWork>(task->auxWork);
    if (w->state == 0) {
        w->shown = static_cast<std::int32_t>(w->before);
        w->state = 1;
    } else if (w->state == 1) {
        // The slide starts at 420 and loses 20 per update, so it reaches 0 on the 21st move. Only
        // then does the displayed total change from the old value to the new one.
        w->slide = static_cast<std::int16_t>(w->slide - 20);
        if (w->slide < 1) {
            w->slide = 0;
            w->shown = static_cast<std::int32_t>(w->after);
            w->state = 2;
        }
    }
}

void TotalRingsLate(Task* task) {
    const auto* w = TaskWorkView<TotalRingsWork>(task->auxWork);
    const bool fog = huddraw::FogOn();
    huddraw::FogSet(false);
    // The bar is 320 wide and moves with the same slide value as the text, from x 634 at the start
    // to 214 at rest.
    huddraw::DrawBar(214.0f + w->slide, 215.0f, 534.0f + w->slide, 237.0f, 0xC0B88030u);
    huddraw::FogSet(fog);
}

void TotalRingsOverFade(Task* task) {
    const auto* w = TaskWorkView<TotalRingsWork>(task->auxWork);
    const float slide = w->slide;
    TallyPicture(TallyPicRingTotalLabel, 232.0f + slide, 219.0f, 304.0f + slide, 234.0f);
    if (w->shown > 0) TallyPicture(TallyPicRingsLabelPlural, 308.0f + slide, 219.0f, 375.0f + slide, 234.0f);
    else TallyPicture(TallyPicRingsLabel, 308.0f + slide, 219.0f, 361.0f + slide, 234.0f);
    if (w->shown < 0) return;
    // Row and offset are chosen together: missions 1 and 2 use row 206 with a HUD offset of 20,
    // while missions 0, 3 and 4 use row 222 with an offset of 5. Change them as a pair.
    const float o = MissionNumber == 1 || MissionNumber == 2 ? -16.0f : 0.0f;
    const float savedX = HudOffsetX, savedY = HudOffsetY;
    HudOffsetX = 0.0f;
    HudOffsetY = MissionNumber == 0 || MissionNumber == 3 || MissionNumber == 4 ? 5.0f : 20.0f;
    DispNumber({0x89, 0x40, 9999999, static_cast<std::uint32_t>(w->shown), 480.0f + w->slide, 222.0f + o, 0.6f,
                0xFFFFFFFFu});
    HudOffsetX = savedX;
    HudOffsetY = savedY;
}

} // namespace

std::int32_t TimeBonusOfSeconds(int t) {
    // Times under a minute count as 60 seconds, so the bonus never exceeds 10000. It then loses 20
    // points per second: 150 seconds give 8200, and 560 or more give 0.
    if (t < 60) t = 60;
    const std::int32_t bonus = (560 - t) * 20;
    return bonus < 0 ? 0 : bonus;
}

// q is score plus bonus in hundreds, and reaching a mark exactly counts. On stage 13 in the main
// table, 122 passes 90 and 110 but not 140, giving rank 2. A stage without a row gets 0.
int RankOfScore(int mission, int stage, std::uint32_t q) {
    const TallyScoreRow* table = mission == 4 ? TallyScoreMission4 : mission == 3 ? TallyScoreMission3 : TallyScoreMain;
    for (const TallyScoreRow* row = table; row->stage != TallyEnd; ++row) {
        if (row->stage != stage) continue;
        int rank = 0;
        while (rank < 4 && q >= row->marks[rank]) ++rank;
        return rank;
    }
    return 0;
}

// Every mission other than 1 reads the second table. A stage missing from the chosen table gives
// rank 0, the same as a time slower than all limits.
int RankOfTime(int mission, int stage, int seconds) {
    const TallyTimeRow* table = mission == 1 ? TallyTimeMission1 : TallyTimeMission2;
    for (const TallyTimeRow* row = table; row->stage != TallyEnd; ++row) {
        if (row->stage == stage) return TallyTimeRank(row->limits, seconds);
    }
    return 0;
}

int RankOfKartTime(int characterId, int mission, int seconds) {
    // The mission is used directly as an array index below, so values outside 0 to 4 must leave
    // here.
    if (mission < 0 || mission > 4) return 0;
    return TallyTimeRank(characterId == 5 ? TallyKartHunter[mission] : TallyKartOther[mission], seconds);
}

int RankVoice(int modelKind, int rank) {
    // Both arguments index the table, so anything out of range gets the same -1 as an entry
    // without a voice.
    if (modelKind < 0 || modelKind > 7 || rank < 0 || rank > 4) return -1;
    return TallyRankVoices[modelKind][rank];
}

void RankByScore(TallyWork& work) {
    // The total starts as the plain score and the bonus is kept apart, so that the later count can
    // move one into the other on screen. The rank already uses their sum.
    work.total = static_cast<std::int32_t>(Score);
    work.bonus = TimeBonusOfSeconds(PlayTime.minutes * 60 + PlayTime.seconds);
    work.perfect = Rings[0] >= StageRingTotal ? 1 : 0;
    // Adds to a running total, so this function must run just once per result. The step that calls
    // it leaves its state on the same update.
    TallyGameRingsAdd();
    // Collecting at least the stage's ring total gives the top rank whatever the score; the ring
    // total has already been updated by then.
    if (work.perfect) {
        TallySetRank(work, 4);
        return;
    }
    // Whole hundreds only: a score of 4000 with a bonus of 8200 gives 122, and 12299 points would
    // still give 122.
    const std::uint32_t q = (static_cast<std::uint32_t>(work.bonus) + static_cast<std::uint32_t>(work.total)) / 100u;
    TallySetRank(work, RankOfScore(MissionNumber, TallyStage(), q));
}

void RankByTime(TallyWork& work) {
    TallyGameRingsAdd();
    // A started second counts in full: 2:30 and one frame becomes 151 and misses a limit of 150.
    // The time bonus of the score tally ignores frames instead.
    const int t = PlayTime.minutes * 60 + PlayTime.seconds + (PlayTime.frames > 0 ? 1 : 0);
    TallySetRank(work, RankOfTime(MissionNumber, TallyStage(), t));
}

void RankByKartTime(TallyWork& work) {
    TallyGameRingsAdd();
    const int t = PlayTime.minutes * 60 + PlayTime.seconds + (PlayTime.frames > 0 ? 1 : 0);
    TallySetRank(work, RankOfKartTime(PlayerCharacter[0], MissionNumber, t));
}

void CalcTotalScore(Task* task) {
    TallyWork* work = TallyOf(task);
    if (!work) return;
    ++work->timer;
    // TallyNext leaves the timer at -1, so t is 1 on the first update of a step and a test for 31
    // passes on its 31st update.
    const int t = work->timer + 1; // the update number within the step, from 1
    switch (work->state) {
    case 0:
        if (TallyOpenStep(task, *work, false)) work->timer = 0;
        break;
    case 1:
        if (TallyFadeInStep(*work)) TallyNext(*work, 2);
        break;
    case 2:
        // Leaving the state on the same update makes the ranking, the ring addition and the window
        // happen once.
        if (FadeToLevelStep(128) == 1) {
            RankByScore(*work);
            TallyNext(*work, 3);
            ScoreWindowOpen(540, 100, 208, 96);
        }
        break;
    case 3:
        if (t >= 31) TallyNext(*work, 4);
        break;
    case 4:
        TallyNext(*work, 5);
        TallyRumble();
        break;
    case 5:
    case 6:
        // On the sixth update the timer is 5, the last entry of the appearance tables, so the
        // sound falls on the moment the line settles.
        if (t == 6) SeRequest(0x801C, work, 1, 0);
        if (t >= 21) {
            TallyNext(*work, work->state + 1);
            TallyRumble();
        }
        break;
    case 7:
        if (t == 6) SeRequest(0x801C, work, 1, 0);
        if (t >= 21) {
            TallyNext(*work, 8);
            SeRequest(0x801C, work, 1, 0);
            ScoreWindowOpen(540, 100, 336, 248);
            // The old total is worked back from the new one, so this has to come after RankByScore
            // has added the rings.
            DisplayTotalRings(GameRingTotal - static_cast<std::uint32_t>(Rings[0] > 0 ? Rings[0] : 0), GameRingTotal);
        }
        break;
    case 8:
        if (t >= 11) TallyNext(*work, 9);
        break;
    case 9:
        if (t >= 31) {
            TallyNext(*work, 10);
            TallyRumble();
        }
        break;
    case 10:
    case 11:
        if (t == 6) SeRequest(0x801C, work, 1, 0);
        if (t >= 21) {
            TallyNext(*work, work->state + 1);
            // TallyNext has already changed the state, so this is true when step 10 has just ended
            // and false when step 11 has.
            if (work->state == 11) TallyRumble();
        }
        break;
    case 12:
        // From the eleventh update on, a press moves the whole bonus at once. The bonus is then 0,
        // so the finishing branch below runs in the same update.
        if ((MenuPressed[0] & 0x60E) && work->timer >= 10) {
            work->total += work->bonus;
            work->bonus = 0;
        }
        if (work->bonus != 0) {
            if (t >= 21) {
                // Moves 40 points per update and whatever is left at the end, so the bonus never
                // goes below 0. A bonus of 8220 takes 205 moves of 40 and one of 20.
                const std::int32_t move = work->bonus < 40 ? work->bonus : 40;
                work->bonus -= move;
                work->total += move;
                SeRequestIfIdle(0x8004, task, 8);
            }
        } else {
            TallyNext(*work, 13);
            SeRequestTimed(0x8004, work, 1, 0, 120);
            // The closing count sound plays at full volume.
            if (SeWorkData) {
                for (SeSlot& slot : SeWorkData->slots) {
                    // The owner compared is the work block passed to SeRequestTimed just above;
                    // the running count passed the task instead, so its slots do not match.
                    if (slot.owner == work && slot.id == 0x8004 && slot.requestedVolume != 127) {
                        slot.requestedVolume = 127;
                        slot.flags = static_cast<std::uint16_t>((slot.flags & ~SeFlagDistanceVolume) | SeFlagApplyVolumeOnce);
                    }
                }
            }
            // Saved only once the bonus has been moved completely, so the recorded score is the
            // game score plus the time bonus.
            TallySave(work->total);
        }
        break;
    case 13:
        if (t >= 121) TallyNext(*work, 14);
        break;
    case 14:
        if (t == 6) {
            SeRequest(0x801D, work, 1, 0);
            TallyRumble();
        }
        if (t >= 31) TallyNext(*work, 15);
        break;
    case 15:
        if (t == 35) TallyVoice(*work);
        if (t >= 231) TallyNext(*work, 16);
        break;
    case 16:
        if (SaveStatus == 0) {
            StageEndRequest = 1;
            // State 17 has no case, so the end request is made once and the lines stay visible
            // until the task is removed.
            work->state = 17;
        }
        break;
    default:
        break;
    }
}

void CalcTotalTime(Task* task) {
    TallyWork* work = TallyOf(task);
    if (!work) return;
    ++work->timer;
    const int t = work->timer + 1;
    switch (work->state) {
    case 0:
        if (TallyOpenStep(task, *work, true)) work->timer = 0;
        break;
    case 1:
        if (TallyFadeInStep(*work)) TallyNext(*work, 2);
        break;
    case 2:
        if (FadeToLevelStep(128) == 1) {
            // Both functions add the rings and set the rank; they differ only in the table that
            // judges the time, by character and mission for stage 70 and by stage otherwise.
            if (TallyStage() == 70) RankByKartTime(*work);
            else RankByTime(*work);
            TallyNext(*work, 3);
            ScoreWindowOpen(540, 100, 184, 136);
            DisplayTotalRings(GameRingTotal - static_cast<std::uint32_t>(Rings[0] > 0 ? Rings[0] : 0), GameRingTotal);
        }
        break;
    case 3:
        if (t >= 31) TallyNext(*work, 4);
        break;
    case 4:
        TallyNext(*work, 5);
        TallyRumble();
        break;
    case 5:
        if (t == 6) SeRequest(0x801C, work, 1, 0);
        if (t >= 21) TallyNext(*work, 6);
        break;
    case 6:
        if (t == 6) SeRequest(0x801D, work, 1, 0);
        if (t >= 31) {
            TallyNext(*work, 7);
            TallyRumble();
        }
        break;
    case 7:
        if (t == 35) TallyVoice(*work);
        if (t >= 231) {
            TallyNext(*work, 8);
            // A time result passes 0 as its score. The save starts as state 8 is entered, and that
            // state waits for it to finish.
            TallySave(0);
        }
        break;
    case 8:
        if (SaveStatus == 0) {
            StageEndRequest = 1;
            work->state = 9;
        }
        break;
    default:
        break;
    }
}

void NotCalcTotalScore(Task* task) {
    TallyWork* work = TallyOf(task);
    if (!work) return;
    ++work->timer;
    switch (work->state) {
    case 0:
        // Uses no result pictures, so the fade leads straight to the victory pose and the music
        // change. The state goes from 1 to 16, the number of the score tally's waiting step.
        if (FadeToLevelStep(255) == 1) {
            work->state = 1;
            work->timer = 0;
            VictorySetup(work->player);
            BgmResume();
            BgmChange("rndclear.adx");
            const int story = StorySequence;
            // Only story values 1 to 3 start a save here; for other values state 16 just waits for
            // SaveStatus to be 0.
            if (story >= 1 && story <= 3) {
                SaveSubState = 0;
                SaveGameBuild();
            }
        }
        break;
    case 1:
        FadeToLevelStep(0);
        // Both conditions are needed: the counter sets a minimum display time, and a running boss
        // result screen holds the stage open for longer.
        if (work->timer >= 361 && BossResultRunning == 0) {
            work->state = 16;
            FadeColor = 0;
        }
        break;
    case 16:
        if (SaveStatus == 0) {
            StageEndRequest = 1;
            TaskMarkFree(task);
        }
        break;
    default:
        break;
    }
}

void ResultStart(std::uint8_t player) {
    BgmPause();
    FadeColor = 0x00FFFFFFu;
    PlayDisplayFlag = 0;
    // Two-player games hand over to the winner screen and return, so no tally task is created and
    // no rings are added here.
    if (TwoPlayerMode) {
        DispWinnerAndContinue(player);
        return;
    }
    const int stage = TallyStage();
    Task* task = nullptr;
    // The order of these tests matters: stage 70 is left out here and caught next, before the
    // mission is looked at, so it gets the time tally in every mission.
    if ((stage >= 60 && stage != 70) || StageIsRival(stage)) {
        task = TallyCreate(0, "NotCalcTotalScore", NotCalcTotalScore, EmptyFunc, player);
    } else if (stage == 70) {
        task = TallyCreate(0, "CalcTotalTime", CalcTotalTime, CalcTotalTimeDestructor, player);
        if (task) task->displayOverFade = CalcTotalTimeDisplay;
    } else if (MissionNumber == 1 || MissionNumber == 2) {
        task = TallyCreate(1, "CalcTotalTime", CalcTotalTime, CalcTotalTimeDestructor, player);
        if (task) task->displayOverFade = CalcTotalTimeDisplay;
    } else {
        task = TallyCreate(1, "CalcTotalScore", CalcTotalScore, CalcTotalScoreDestructor, player);
        if (task) task->displayOverFade = CalcTotalScoreDisplay;
    }
    (void)task;
}

// The edges come in the order right, left, bottom, top. A call with 540, 100, 208, 96 gives a
// window 440 wide and 112 high.
Task* ScoreWindowOpen(float right, float left, float bottom, float top) {
    Task* task = TaskCreate(2, ScoreWindowExec, "ScoreWindow");
    if (!task) return nullptr;
    auto* w = static_cast<ScoreWindowWork*>(GAME_CALLOC(1, sizeof(ScoreWindowWork)));
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = w;
    task->destructor = ScoreWindowDestructor;
    const float cx = (left + right) / 2.0f, cy = (top + bottom) / 2.0f;
    // Opens from a 16 by 16 square around the centre. Both corner arrays use the order top-left,
    // bottom-left, top-right, bottom-right that DrawWindow expects.
    const float cur[4][2] = {{cx - 8, cy - 8}, {cx - 8, cy + 8}, {cx + 8, cy - 8}, {cx + 8, cy + 8}};
    const float tgt[4][2] = {{left, top}, {left, bottom}, {right, top}, {right, bottom}};
    for (int c = 0; c < 4; ++c) {
        w->current[c][0] = cur[c][0];
        w->current[c][1] = cur[c][1];
        w->target[c][0] = tgt[c][0];
        w->target[c][1] = tgt[c][1];
    }
    w->state = 4;
    task->displayLate = ScoreWindowDisplay;
    return task;
}

void ScoreWindowDrawDeep(Task* window) {
    // The pointer in the task is untyped, so the update function is compared first to make sure it
    // really holds a window's work before it is cast.
    if (window && window->exec == ScoreWindowExec && window->userData.pointer)
        static_cast<ScoreWindowWork*>(window->userData.pointer)->deep = 1;
}

Task* DisplayTotalRings(std::uint32_t before, std::uint32_t after) {
    Task* task = TaskCreateWithWork(2, "DisplayTotalRings", TotalRingsExec, TaskWithAuxWork);
    if (!task) return nullptr;
    // A task without its work block is freed at once, because the update and display functions
    // read the block without testing for null.
    if (!task->auxWork) {
        TaskFree(task);
        return nullptr;
    }
    auto* w = TaskWorkView<TotalRingsWork>(task->auxWork);
    *w = TotalRingsWork{0, 420, before, after, -1};
    // The bar and the text are drawn by two separate callbacks that share this work block, so they
    // slide together.
    task->displayLate = TotalRingsLate;
    task->displayOverFade = TotalRingsOverFade;
    return task;
}
