// The emblem results (screen 15) and its view, menu module emblemResult: page
// by page the opened stages with their mission emblems and the summary rows,
// the emblem total and the play time; a row can start the stage and mission
// that still lacks its emblem, continue a story, or open the kart, boss-attack
// and garden games.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "platform/config/ConfigPaths.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>

// Builds four pages of rows from constant tables and the live save, then draws, scrolls and acts
// on them. EmblemResultCreate prepares frames and rows and starts a task: emblemResultExec moves
// the layer fades, EmblemResultDraw paints from them. EmblemResultScreen runs the input as steps
// of MenuSubState and shares EmblemResultState with the task: it sets shown, page and cursor, and
// waits on head.busy, which the task writes. Accept turns the cursor row into an action code from
// 0 to 6, which picks the step that leaves the screen once the fade is over.
EmblemResultBlock EmblemResultState = {};
float EmblemResultFade[EmblemResultLayerCount] = {};
EmblemResultPage EmblemResultPages[EmblemResultPageCount] = {};
KwTexAnim EmblemResultFrames[EmblemResultFrameCount] = {};

namespace {

using Row = EmblemResultRow;
// A stage row has kind 0 and a count of 5, one emblem slot per mission. In the tables below the
// other-language label is the Japanese one plus 33, as in 189 and 222.
constexpr Row StageRow(int stage, int character, int japanese, int other) {
    return {stage, character, japanese, other, 0, 5, {}};
}
constexpr Row SummaryRow(int kind, int character, int count, int stage = 0, int japanese = 161, int other = 166) {
    return {stage, character, japanese, other, kind, count, {}};
}
// Kind -1 ends a page table; EmblemResultBuild has no other stop, so a table without this row
// would be read past its end.
constexpr Row EndRow{0, -1, 0, 0, -1, 0, {}};

const Row EmblemPage0[] = {
    StageRow(13, 0, 189, 222), StageRow(10, 0, 192, 225), StageRow(3, 0, 193, 226), StageRow(28, 0, 199, 232),
    StageRow(22, 0, 203, 236), StageRow(30, 0, 204, 237), SummaryRow(1, 0, 1),        StageRow(9, 6, 191, 224),
    StageRow(17, 6, 195, 228), StageRow(70, 6, 197, 230), StageRow(23, 6, 198, 231), StageRow(24, 6, 201, 234),
    SummaryRow(3, 6, 1),       StageRow(16, 4, 190, 223), StageRow(5, 4, 194, 227),  StageRow(7, 4, 196, 229),
    StageRow(25, 4, 200, 233), StageRow(32, 4, 202, 235), SummaryRow(2, 4, 1),        SummaryRow(7, -1, 1, 0, 162, 167),
    EndRow};
const Row EmblemPage1[] = {
    StageRow(14, 1, 208, 241), StageRow(4, 1, 213, 246),  StageRow(6, 1, 215, 248),  StageRow(40, 1, 218, 251),
    SummaryRow(4, 1, 1),       StageRow(11, 7, 205, 238), StageRow(21, 7, 207, 240), StageRow(27, 7, 210, 243),
    StageRow(12, 7, 211, 244), StageRow(43, 7, 217, 250), SummaryRow(6, 7, 1),       StageRow(18, 5, 206, 239),
    StageRow(26, 5, 209, 242), StageRow(8, 5, 212, 245),  StageRow(70, 5, 214, 247), StageRow(44, 5, 216, 249),
    SummaryRow(5, 5, 1),       SummaryRow(8, -1, 1, 0, 162, 167), EndRow};
const Row EmblemPage2[] = {StageRow(34, 0, 219, 252), SummaryRow(14, -1, 1), SummaryRow(9, -1, 1, 0, 162, 167), EndRow};
const Row EmblemPage3[] = {SummaryRow(10, -1, 5, 90, 163, 168), SummaryRow(11, -1, 4, 90, 172, 173),
                           SummaryRow(12, -1, 3, 71, 164, 169), SummaryRow(13, -1, 3, 60, 165, 170), EndRow};
// Indexed by page. The position matters beyond the listing: the story rows, kinds 7, 8 and 9, sit
// on pages 0, 1 and 2, and the story step of EmblemResultScreen takes the story from the page
// number, not from the row.
const Row* const EmblemPageRows[EmblemResultPageCount] = {EmblemPage0, EmblemPage1, EmblemPage2, EmblemPage3};

// The summary kinds 1..6: their character and the award flag of its all-at-rank-A emblem.
struct SummaryCharacter {
    int character;
    int awardFlag;
};
// Indexed by kind, so entry 0 is only a filler, kind 0 being a stage row. The kinds follow neither
// the character nor the flag order: kind 3 is character 6 with award flag 2, kind 6 is character 7
// with flag 3.
constexpr SummaryCharacter EmblemSummaryCharacters[7] = {{-1, -1}, {0, 0}, {4, 4}, {6, 2}, {1, 1}, {5, 5}, {7, 3}};
// These lists repeat the stages of the page tables for one character each and end at -1. A stage
// added to a page has to be added here too, or the character's summary row will not look at it.
const int EmblemStageList0[] = {13, 10, 3, 28, 22, 30, -1};
const int EmblemStageList4[] = {16, 5, 7, 25, 32, -1};
const int EmblemStageList6[] = {9, 17, 70, 23, 24, -1};
const int EmblemStageList1[] = {14, 4, 6, 40, -1};
const int EmblemStageList5[] = {18, 26, 8, 70, 44, -1};
const int EmblemStageList7[] = {11, 21, 27, 12, 43, -1};

const int* EmblemStageList(int character) {
    switch (character) {
    case 0: return EmblemStageList0;
    case 4: return EmblemStageList4;
    case 6: return EmblemStageList6;
    case 1: return EmblemStageList1;
    case 5: return EmblemStageList5;
    case 7: return EmblemStageList7;
    default: return nullptr;
    }
}

// Frame numbers by character. Characters 2 and 6 share frame 179, and 3 and 7 share 175.
// EmblemResultDraw checks the range 0 to 7 before it indexes.
const std::int16_t EmblemCharacterIcons[8] = {178, 174, 179, 175, 180, 176, 179, 175};

// The texture number in a frame is a position in this list: the labels use 3, the character icons
// 2. Reordering the names means renumbering the frames in EmblemResultFramesBuild.
KwTexName EmblemResultNames[6] = {
    {"emblem_title", 0, nullptr}, {"emblem_sheet", 0, nullptr}, {"emb_charawindow_all", 0, nullptr},
    {"stg_stagename", 0, nullptr}, {"wr_windows", 0, nullptr},  {"wr_moji0", 0, nullptr},
};
KwTexList EmblemResultTexList = {EmblemResultNames, 6};

void EmblemResultFramesBuild() {
    auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture) {
        EmblemResultFrames[index] = {w, h, 0, 0, 0, 0, 16, 16, texture, 0};
    };
    // Gives all frames a valid 16 by 16 default first; the calls below then overwrite the ones
    // with a size or picture of their own. Run after them, this loop would wipe them out.
    for (int i = 0; i < EmblemResultFrameCount; ++i) frame(i, 16, 16, 1);
    frame(76, 60, 18, 5);
    frame(81, 16, 20, 5);
    frame(83, 60, 18, 5);
    frame(136, 20, 20, 0);
    frame(140, 130, 34, 4);
    frame(141, 130, 34, 4);
    frame(142, 220, 36, 0);
    for (int i = 148; i <= 151; ++i) frame(i, 100, 36, 0);
    frame(152, 30, 30, 1);
    // The labels are rows three 256ths high down their picture, in frame
    // order: the page titles, the summary labels, then the stage names.
    auto label = [](int index, int row, std::int16_t w) {
        // The horizontal extent equals the width in pixels, while the vertical one is three units
        // per row. Frame 189 is row 21 and spans 63 to 66; frame 252, the last, is row 84 and
        // spans 252 to 255, so the picture has no room for a further row within 256.
        EmblemResultFrames[index] = {w, 24, 0, 0, 0, static_cast<std::int16_t>(3 * row), w,
                                     static_cast<std::int16_t>(3 * row + 3), 3, 0};
    };
    for (int i = 153; i <= 160; ++i) label(i, i - 153, 160);
    for (int i = 161; i <= 173; ++i) label(i, i - 153, 200);
    for (int i = 174; i <= 180; ++i) frame(i, 34, 34, 2);
    frame(188, 250, 60, 4);
    for (int i = 189; i <= 252; ++i) label(i, i - 168, 200);
    // Comes last, when the sizes of all frames are final.
    MenuFramesCentre(EmblemResultFrames, 0, EmblemResultFrameCount - 1);
}

MenuFrameSet EmblemResultFrameSet() { return {&EmblemResultTexList, EmblemResultFrames, EmblemResultFrameCount}; }

const StageRecord* EmblemStageRecord(int stage, int character) {
    // Stage 70 is listed for two characters, and each has a record of its own: 61 for character 5,
    // 60 for character 6. Going by the stage number alone would mix up their grades.
    if (stage == 70) return &SaveBlockLive.stages[character == 5 ? 61 : 60];
    return MenuStageRecord(stage);
}

bool EmblemGardenRaceOpen() { return SaveBlockLive.gardenFlags[0] != 0; }
bool EmblemGardenKarateOpen() { return SaveBlockLive.gardenFlags[1] != 0; }
bool EmblemKartPlayed() { return SaveBlockLive.stages[60].grade[0] != 0 || SaveBlockLive.stages[61].grade[0] != 0; }
bool EmblemBossOpen() { return MenuStoryCleared(0) || MenuStoryCleared(1); }

// The emblem flags of a summary row.
void EmblemSummaryFlags(Row& row) {
    const SaveBlock& b = SaveBlockLive;
    switch (row.kind) {
    case 1: case 2: case 3: case 4: case 5: case 6:
        row.flags[0] = b.awardFlags[EmblemSummaryCharacters[row.kind].awardFlag] != 0;
        break;
    // Kinds 7, 8 and 9 map to stories 0, 1 and 2.
    case 7: case 8: case 9: row.flags[0] = MenuStoryCleared(row.kind - 7) ? 1 : 0; break;
    case 10:
        for (int i = 0; i < 5; ++i) row.flags[i] = b.gardenEmblems[i] != 0;
        break;
    case 11:
        for (int i = 0; i < 4; ++i) row.flags[i] = b.moreEmblems[i] != 0;
        break;
    case 12:
        for (int i = 0; i < 3; ++i) row.flags[i] = b.kartCourses[i].emblem != 0;
        break;
    case 13:
        for (int i = 0; i < 3; ++i) row.flags[i] = b.awardFlags[9 + i] != 0;
        break;
    case 14: row.flags[0] = b.awardFlags[12] != 0; break;
    default: break;
    }
}

// Decides only whether the label is replaced by the locked one. EmblemResultHelpText and
// EmblemResultRowAction test the conditions for themselves, so a changed condition belongs in the
// small predicates above, and the kart row's action tests play counts instead.
bool EmblemSummaryLocked(int kind) {
    switch (kind) {
    case 10: return !EmblemGardenRaceOpen();
    case 11: return !EmblemGardenKarateOpen();
    case 12: return !EmblemKartPlayed();
    case 13: return !EmblemBossOpen();
    default: return false;
    }
}

const EmblemResultRow* EmblemCursorRow() {
    const EmblemResultBlock& s = EmblemResultState;
    const int page = std::clamp<int>(s.page, 0, EmblemResultPageCount - 1);
    const EmblemResultPage& p = EmblemResultPages[page];
    // An empty page has count 0, so even cursor 0 gives null here; callers take that as no help
    // text and a refused accept.
    if (s.cursor < 0 || s.cursor >= p.count) return nullptr;
    return &p.rows[s.cursor];
}

// A stage start from a row: mission, next mode, the selection bytes cleared.
std::int32_t EmblemStartStage(int stage, int character, int mission) {
    // Writes the globals at once, before any fade, and returns action code 0. Asking for the
    // action of a row can therefore already change the mission, stage and character; it is not a
    // mere query.
    MissionNumber = static_cast<std::int8_t>(std::clamp(mission, 0, 4));
    NextMode = ModeEnterStage;
    DemoMode = 0;
    TwoPlayerMode = TwoPlayerKind = 0;
    SplitScreen = 0;
    SetStageNumber(static_cast<std::uint16_t>(stage));
    SetPlayer1Character(character);
    return 0;
}

std::int32_t EmblemStageRowAction(const EmblemResultRow& row) {
    const StageRecord* record = EmblemStageRecord(row.stage, row.character);
    if (!record) return 6;
    for (int m = 0; m < 5; ++m) {
        // Looks for the first mission without a grade: grades 5, 3, 0, 0, 1 start mission 2. With
        // all five graded the row has nothing left to start and gives 6, the refusal.
        if (record->grade[m] != 0) continue;
        // The row reads the record of stage 34 but starts stage 36, with character 6 in place of
        // the row's own. Kind 14 in EmblemResultRowAction does the same.
        if (row.stage == 34) return EmblemStartStage(36, 6, m);
        return EmblemStartStage(row.stage, row.character, m);
    }
    return 6;
}

std::int32_t EmblemSummaryStageAction(int character) {
    const int* list = EmblemStageList(character);
    if (!list) return 6;
    // Missions are the outer loop, so one mission is brought to grade 5 on all the character's
    // played stages before the next is offered. For character 1, a grade of 3 in mission 0 of
    // stage 6 is chosen ahead of an open mission 1 of stage 14, though 14 comes first in the list.
    for (int m = 0; m < 5; ++m) {
        for (const int* stage = list; *stage >= 0; ++stage) {
            const StageRecord* record = EmblemStageRecord(*stage, character);
            // Stages with a zero first play count are passed over, so the row cannot open a stage
            // the player has not yet reached.
            if (record && record->playCount[0] != 0 && record->grade[m] != 5)
                return EmblemStartStage(*stage, character, m);
        }
    }
    return 6;
}

bool EmblemGardenFileExists() { return ConfigPathExists("./resource/gd_PC/SAVEDATA/TAVIK2B__ALF"); }

void EmblemDraw(int frame, float x, float y, float depth, float scale = 1.0f, std::uint32_t flags = 0x22u,
                Angle angle = 0) {
    const float at[3] = {x, y, depth};
    MenuFrameDraw(EmblemResultFrameSet(), frame, at, scale, scale, angle, flags);
}

void EmblemStripDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    EmblemSpriteDraw(frame, scale, position, flags);
}

} // namespace

void EmblemSpriteDraw(int frame, float scale, const float* position, std::uint32_t flags) {
    MenuFrameDraw(EmblemResultFrameSet(), frame, position, scale, scale, 0, flags);
}

std::int32_t* EmblemResultLayerWord(int layer) {
    EmblemResultBlock& s = EmblemResultState;
    // emblemResultExec uses the result as the start of three words and writes word 2, so on must
    // stay the first of at least three consecutive 32-bit members in each layer. It also does not
    // test for null: a larger EmblemResultLayerCount needs a new case here.
    switch (layer) {
    case 0: return &s.layer0.on;
    case 1: return &s.layer1.on;
    case 2: return &s.layer2.on;
    case 3: return &s.layer3.on;
    case 4: return &s.layer4.on;
    case 5: return &s.layer5.on;
    case 6: return &s.layer6.on;
    case 7: return &s.layer7.on;
    default: return nullptr;
    }
}

void EmblemResultBuild() {
    bool overflow = false;
    for (int page = 0; page < EmblemResultPageCount; ++page) {
        EmblemResultPage& out = EmblemResultPages[page];
        out.count = 0;
        for (const Row* in = EmblemPageRows[page]; in->kind != -1; ++in) {
            // Works on a copy, as the tables are constant. The rows are a snapshot of the save at
            // this moment; help texts and actions read the save again when they are asked for.
            Row row = *in;
            if (row.kind == 0) {
                const StageRecord* record = EmblemStageRecord(row.stage, row.character);
                // A stage stays off the page until its first mission has a grade. Every listed
                // stage row thus has its first flag set, and the page's row count depends on the
                // save.
                if (!record || record->grade[0] == 0) continue;
                for (int m = 0; m < 5; ++m) row.flags[m] = record->grade[m] != 0;
            } else {
                EmblemSummaryFlags(row);
                // Both labels are replaced, since EmblemResultDraw recognises a locked row by
                // labelOther alone.
                if (EmblemSummaryLocked(row.kind)) row.labelJapanese = row.labelOther = EmblemLockedLabel;
            }
            // The label arrays hold 32 rows a page: a longer page stops there.
            if (out.count >= EmblemResultPageRows) {
                overflow = true;
                // Leaves only this page; the next one is still built. The diagnostic waits until
                // after the loops so that it appears once.
                break;
            }
            out.rows[out.count++] = row;
        }
    }
    if (overflow) RuntimeDiagnostic("Emblem results: a page has more than %d rows; the rest is not listed.\n",
                                    EmblemResultPageRows);
}

void EmblemResultHelpText() {
    EmblemResultBlock& s = EmblemResultState;
    // -1 means no message. It is set first so that an empty page or a kind without a text cannot
    // keep the message of the row before.
    s.helpText = -1;
    const EmblemResultRow* row = EmblemCursorRow();
    if (!row) return;
    if (row->kind == 0) {
        if (row->stage == 34) {
            s.helpText = 653;
            return;
        }
        static const struct {
            int character, text;
        } byCharacter[6] = {{0, 640}, {6, 641}, {4, 642}, {1, 643}, {7, 644}, {5, 645}};
        for (const auto& c : byCharacter)
            if (c.character == row->character) s.helpText = c.text;
        return;
    }
    switch (row->kind) {
    case 1: s.helpText = 646; break;
    case 2: s.helpText = 648; break;
    case 3: s.helpText = 647; break;
    case 4: s.helpText = 649; break;
    case 5: s.helpText = 651; break;
    case 6: s.helpText = 650; break;
    case 7: case 8: case 9: s.helpText = 652; break;
    case 10: s.helpText = EmblemGardenRaceOpen() ? 654 : -1; break;
    case 11: s.helpText = EmblemGardenKarateOpen() ? 659 : -1; break;
    case 12: s.helpText = EmblemKartPlayed() ? 655 : -1; break;
    case 13: s.helpText = EmblemBossOpen() ? 656 : -1; break;
    case 14: s.helpText = 657; break;
    default: break;
    }
}

// Gives the action code that EmblemAccept handles: 0 a stage already set up by EmblemStartStage, 1
// a story, 2 and 3 the garden, 4 the kart game, 5 boss attack, 6 nothing to do. Locked rows and
// those with no emblem left to win end in 6.
std::int32_t EmblemResultRowAction() {
    const EmblemResultRow* row = EmblemCursorRow();
    if (!row) return 6;
    const SaveBlock& b = SaveBlockLive;
    switch (row->kind) {
    case 0: return EmblemStageRowAction(*row);
    case 1: case 2: case 3: case 4: case 5: case 6:
        return EmblemSummaryStageAction(EmblemSummaryCharacters[row->kind].character);
    case 7: return !MenuStoryCleared(0) || !MenuStoryCleared(1) || !MenuStoryCleared(2) ? 1 : 6;
    case 8: return !MenuStoryCleared(1) || !MenuStoryCleared(2) ? 1 : 6;
    case 9: return !MenuStoryCleared(2) ? 1 : 6;
    case 10: {
        const bool missing = std::any_of(std::begin(b.gardenEmblems), std::end(b.gardenEmblems),
                                         [](std::uint8_t f) { return f == 0; });
        return EmblemGardenRaceOpen() && missing && EmblemGardenFileExists() ? 2 : 6;
    }
    case 11: {
        const bool missing = std::any_of(std::begin(b.moreEmblems), std::end(b.moreEmblems),
                                         [](std::uint8_t f) { return f == 0; });
        return EmblemGardenKarateOpen() && missing && EmblemGardenFileExists() ? 3 : 6;
    }
    case 12: {
        const bool played = b.stages[60].playCount[0] != 0 || b.stages[61].playCount[0] != 0;
        return played && (!b.kartCourses[0].emblem || !b.kartCourses[1].emblem) ? 4 : 6;
    }
    case 13:
        return EmblemBossOpen() && (!b.awardFlags[9] || !b.awardFlags[10] || !b.awardFlags[11]) ? 5 : 6;
    case 14: {
        const StageRecord* record = MenuStageRecord(34);
        if (!record) return 6;
        for (int m = 0; m < 5; ++m)
            if (record->grade[m] != 5) return EmblemStartStage(36, 6, m);
        return 6;
    }
    default: return 6;
    }
}

// Hours, minutes and seconds of the play time; above 999 hours 999:59:59.
void EmblemPlayTime(std::uint32_t frames, std::int32_t* out) {
    // Counts 60 frames to the second, so 216000 to the hour. 1000000 frames give 4 hours, 277 % 60
    // = 37 minutes and 16666 % 60 = 46 seconds.
    const std::uint32_t hours = frames / 216000u;
    if (hours > 999u) {
        out[0] = 999;
        out[1] = out[2] = 59;
        return;
    }
    out[0] = static_cast<std::int32_t>(hours);
    out[1] = static_cast<std::int32_t>((frames / 3600u) % 60u);
    out[2] = static_cast<std::int32_t>((frames / 60u) % 60u);
}

void EmblemResultCreate() {
    MenuBlockClear(EmblemResultState);
    // A cleared helpText would be 0, which EmblemResultDraw takes as a message number, so it has
    // to become -1 before the task exists. Frames and rows are likewise built before the task that
    // draws them.
    EmblemResultState.helpText = -1;
    EmblemResultFramesBuild();
    EmblemResultBuild();
    MenuTaskCreate("emblemResultExec", emblemResultExec, EmblemResultDraw, [](Task*) { EmblemResultUnload(); });
}

void EmblemResultLoad() {
    // The loaded flag pairs each load with one release: a second load or unload does nothing, so
    // the task's end callback can call EmblemResultUnload even if the textures are already gone.
    if (EmblemResultState.head.loaded) return;
    TexArchiveLoad("emblemResult", &EmblemResultTexList);
    EmblemResultState.head.loaded = 1;
}

void EmblemResultUnload() {
    if (!EmblemResultState.head.loaded) return;
    kwReleaseTextureList(&EmblemResultTexList);
    EmblemResultState.head.loaded = 0;
}

void emblemResultExec(Task*) {
    EmblemResultBlock& s = EmblemResultState;
    std::int32_t busy = 0;
    for (int layer = 0; layer < EmblemResultLayerCount; ++layer) {
        std::int32_t* on = EmblemResultLayerWord(layer);
        on[2] = 0;
        // Hiding the screen only clears shown; the layers are switched off here, which turns their
        // fade target to 0 below.
        if (!s.head.shown) on[0] = 0;
    }
    if (!s.head.shown) {
        s.dialog[0] = 0;
        // The help message has no fade of its own, so it disappears as soon as the screen is
        // hidden.
        s.helpText = -1;
    }
    for (int layer = 0; layer < EmblemResultLayerCount; ++layer) {
        std::int32_t* on = EmblemResultLayerWord(layer);
        const bool target = on[0] && (layer != 0 || s.head.shown);
        // Steps of 1/30 between 0 and 1 make a full fade thirty steps long. The result is kept for
        // the layer and gathered into head.busy, which holds EmblemResultScreen in its waiting
        // steps.
        on[2] = ApproachValue(&EmblemResultFade[layer], target ? 1.0f : 0.0f, 1.0f / 30.0f);
        busy |= on[2];
    }
    if (s.layer4.on) s.rowCount = static_cast<std::uint8_t>(EmblemResultPages[std::clamp<int>(s.page, 0, 3)].count);
    s.head.busy = busy;
}

void EmblemResultDraw(Task*) {
    EmblemResultBlock& s = EmblemResultState;
    if (!s.head.loaded) return;
    // Has to live until the function returns, as the Set calls below change the material for one
    // layer after another.
    const MenuMaterialScope saved;
    const int page = std::clamp<int>(s.page, 0, EmblemResultPageCount - 1);
    const bool japanese = TextLanguage == 0;
    if (const float a = EmblemResultFade[0]; a != 0.0f) {
        MenuMaterialScope::Set(a);
        const float at[3] = {100.0f, 66.0f, -100.0f};
        const MenuStrip strip = {EmblemResultFrames, 148, 4, at, EmblemStripDraw};
        DrawSpriteStrip(&strip);
    }
    if (const float a = EmblemResultFade[1]; a != 0.0f) {
        MenuMaterialScope::Set(a);
        EmblemDraw(142, 180.0f, 105.0f, -500.0f);
        // Four titles per language: page 2 is frame 155 in Japanese and 159 otherwise.
        EmblemDraw((japanese ? 153 : 157) + page, 180.0f, 105.0f, -499.0f);
        // One arrow picture serves both sides, turned by opposite angles.
        EmblemDraw(136, 300.0f, 105.0f, -499.0f, 1.0f, 0x23u, 16384);
        EmblemDraw(136, 62.0f, 105.0f, -499.0f, 1.0f, 0x23u, -16384);
    }
    if (const float a = EmblemResultFade[3]; a != 0.0f) {
        MenuMaterialScope::Set(a);
        EmblemDraw(188, 444.0f, 121.0f, -500.0f);
        EmblemDraw(76, 364.0f, 111.0f, -499.0f);
        EmblemDraw(83, 356.0f, 136.0f, -499.0f);
        const float count[3] = {466.0f, 114.0f, -499.0f};
        ShareNumberDrawRight(count, SaveBlockLive.emblemCount, 3, 1.2f);
        EmblemDraw(81, 496.0f, 117.0f, -499.0f);
        const float all[3] = {551.0f, 117.0f, -499.0f};
        // The fixed total matches the page tables: 31 stage rows of 5 make 155, and the summary
        // rows add 6 + 3 + 5 + 4 + 3 + 3 + 1 = 25. New rows or slots change this number.
        ShareNumberDrawRight(all, 180, 3, 0.8f);
        std::int32_t time[3];
        EmblemPlayTime(SaveBlockLive.totalPlayTime, time);
        const float at[3] = {439.0f, 139.0f, -499.0f};
        // Below 100 hours all three values fit the signed bytes of the short form; 200 hours would
        // not, so longer times go through the 32-bit form.
        if (time[0] < 100) {
            const std::int8_t shortTime[3] = {static_cast<std::int8_t>(time[0]), static_cast<std::int8_t>(time[1]),
                                              static_cast<std::int8_t>(time[2])};
            ShareTimeDraw(at, shortTime, 0.7f);
        } else {
            ShareTimeDrawLong(at, time, 0.7f);
        }
    }
    const EmblemResultPage& rows = EmblemResultPages[page];
    std::int32_t top = s.listTop;
    std::int32_t windowRow = s.listRow;
    // Six rows are visible. The window works on local copies of the list position, which are
    // written back only while the label layer is visible, so a hidden list keeps its place.
    MenuListWindow window = {&top, &windowRow, s.cursor, 6};
    if (EmblemResultFade[4] != 0.0f) {
        MenuListFollow(&window);
        s.listTop = top;
        s.listRow = windowRow;
    }
    // Stops at the end of a short page. The row centres run from 176 to 376 in steps of 40.
    for (int i = 0; i < 6 && top + i < rows.count; ++i) {
        const EmblemResultRow& row = rows.rows[top + i];
        const float y = 176.0f + 40.0f * static_cast<float>(i);
        const bool cursor = top + i == s.cursor;
        if (const float a = EmblemResultFade[4]; a != 0.0f) {
            MenuMaterialScope::Set(a);
            EmblemDraw(japanese ? row.labelJapanese : row.labelOther, 245.0f, y, -500.0f);
            // The depths keep overlapping parts in order: window -501, label -500, icon and emblem
            // slot -499, emblem mark -498.
            const float at[3] = {180.0f, y, -501.0f};
            const MenuStrip strip = {EmblemResultFrames, 140, 2, at, EmblemStripDraw};
            DrawSpriteStrip(&strip);
            const bool locked = row.labelOther == EmblemLockedLabel;
            // Rows without a character carry -1, which must not reach the icon table.
            if (cursor && !locked && row.character >= 0 && row.character < 8)
                EmblemDraw(EmblemCharacterIcons[row.character], 85.0f, y, -499.0f);
        }
        if (const float a = EmblemResultFade[5]; a != 0.0f) {
            MenuMaterialScope::Set(a);
            // The slot is drawn for each emblem the row can have, the mark only over those already
            // won. A row of 3 fills x 395, 433 and 471.
            for (int e = 0; e < std::min(row.count, 5); ++e) {
                const float x = 395.0f + 38.0f * static_cast<float>(e);
                EmblemDraw(152, x, y, -499.0f);
                if (row.flags[e]) {
                    const float at[3] = {x, y, -498.0f};
                    ShareGlyphDraw(at, 13, 0.7f);
                }
            }
        }
    }
    if (s.helpText >= 0) {
        const float at[3] = {0.0f, 400.0f, -12.0f};
        MenuMessageDraw(s.helpText, at, 1.0f);
    }
}

// ---- the screen ------------------------------------------------------------------------------

namespace {

void EmblemResultHide() {
    EmblemResultBlock& s = EmblemResultState;
    s.head.shown = 0;
    s.head.inputOn = 0;
    ButtonPromptsOn = 0;
}

// Page 2 takes part only when stories 0 and 1 are both cleared.
bool EmblemPageShown(int page) { return page != 2 || (MenuStoryCleared(0) && MenuStoryCleared(1)); }

void EmblemPageStep(int step) {
    EmblemResultBlock& s = EmblemResultState;
    // The pages differ in length, so an old cursor could lie past the end of the new page; the
    // list window is reset with it.
    s.cursor = 0;
    int page = s.page;
    do {
        // Adding the page count keeps the sum from going negative: from page 0 a step of -1 gives
        // (0 - 1 + 4) % 4 = 3. With page 2 hidden, a step right from page 1 goes on to page 3. The
        // loop ends because the other pages are always shown.
        page = (page + step + EmblemResultPageCount) % EmblemResultPageCount;
    } while (!EmblemPageShown(page));
    s.page = static_cast<std::int8_t>(page);
    s.listTop = s.listRow = 0;
    MenuSound(MenuSeMove);
}

void EmblemAccept() {
    const std::int32_t action = EmblemResultRowAction();
    switch (action) {
    case 0:
    case 2:
    case 3:
        MenuSound(MenuSeAccept);
        // These three actions leave the menu altogether, so its state is saved first, while the
        // screen still counts as shown.
        MenuStateSave();
        MenuReturnReason = 6;
        EmblemResultHide();
        ScreenEffectState.head.shown = 0;
        MenuSubState = action == 0 ? 5 : action == 2 ? 9 : 10;
        break;
    case 1:
        MenuSound(MenuSeAccept);
        EmblemResultHide();
        // Tells the story side that it was entered from here; the kart and boss-attack cases set a
        // returnByte likewise.
        StoryMainState.returnToEmblems = 1;
        MenuSubState = 8;
        break;
    case 4:
        // A second condition on top of the row action, tested before anything is hidden, so a
        // refusal leaves the screen as it was.
        if (!ProgressFlagByte(ProgressKartA) && !ProgressFlagByte(ProgressKartB)) {
            MenuSound(MenuSeRefused);
            break;
        }
        MenuSound(MenuSeAccept);
        EmblemResultHide();
        KartRaceState.returnByte = 1;
        KartRaceState.twoPlayer = 0;
        MenuSubState = 6;
        break;
    case 5:
        MenuSound(MenuSeAccept);
        EmblemResultHide();
        BossAttackState.returnByte = 1;
        MenuSubState = 7;
        break;
    default: MenuSound(MenuSeRefused); break;
    }
}

// Unlike a stage start, the garden's globals are set only after the fade. Both garden steps, 9 and
// 10, end here with the same stage and lobby.
std::int32_t EmblemLeaveForGarden() {
    SetStageNumber(90);
    SetPlayer1Character(0);
    SplitScreen = 0;
    TwoPlayerMode = 0;
    DemoMode = 0;
    GardenContest = 0; // the garden's entry: the lobby
    NextMode = ModeEnterStage;
    StoryReset();
    return 1;
}

} // namespace

// Called repeatedly, one step of MenuSubState at a time. It returns 1 only where NextMode has been
// set and the menu is to be left; going to another menu screen changes MenuScreenId and returns 0.
std::int32_t EmblemResultScreen() {
    EmblemResultBlock& s = EmblemResultState;
    const std::uint32_t pressed = MenuPressed[0];
    switch (MenuSubState) {
    case 0:
        s.head.shown = 1;
        s.layer0.on = s.layer1.on = s.layer3.on = s.layer4.on = 1;
        s.layer5.on = 1;
        s.layer2.on = 0;
        s.selectedRow = -1;
        s.page = 0;
        s.cursor = 0;
        s.listTop = s.listRow = 0;
        MenuSubState = 1;
        break;
    case 1:
        // Only emblemResultExec updates busy, so it has to run between the call that changes shown
        // and this test; otherwise the step would pass before the fade has begun.
        if (s.head.busy) break;
        MenuVoicePlay(19);
        MenuSubState = 2;
        break;
    case 2: {
        EmblemResultHelpText();
        const int rows = EmblemResultPages[std::clamp<int>(s.page, 0, 3)].count;
        // One button is handled per call, B before the others. The help text was set above from
        // the old cursor, so a move shows its new text on the next call.
        if (pressed & PadB) {
            MenuSound(MenuSeBack);
            EmblemResultHide();
            MenuSubState = 3;
            s.selectedRow = -1;
            ScreenEffectState.head.shown = 0;
        } else if (pressed & PadRight) {
            EmblemPageStep(1);
        } else if (pressed & PadLeft) {
            EmblemPageStep(-1);
        } else if (pressed & PadDown) {
            // The cursor stops at both ends instead of wrapping. With no rows the limit is -1 and
            // it stays at 0.
            if (s.cursor < rows - 1) {
                ++s.cursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & PadUp) {
            if (s.cursor > 0) {
                --s.cursor;
                MenuSound(MenuSeMove);
            }
        } else if (pressed & MenuPressAccept) {
            EmblemAccept();
        }
        break;
    }
    case 3:
        if (s.head.busy) break;
        MainMenuModulesActivate();
        NewMenuSetReturnState(2);
        MenuScreenId = 1;
        break;
    case 5:
        if (s.head.busy) break;
        StoryReset();
        return 1;
    case 6:
        if (s.head.busy) break;
        KartModulesActivate();
        MenuScreenId = 10;
        break;
    case 7:
        if (s.head.busy) break;
        BossAttackModulesActivate();
        MenuScreenId = 12;
        break;
    case 8:
        if (s.head.busy) break;
        // The page stands for the story: page 1 asks for the kept step of story 1 and passes 2 as
        // the second argument.
        SetStorySequenceStep(MenuStoryKeptStep(std::clamp<int>(s.page, 0, 2)), std::clamp<int>(s.page, 0, 2) + 1);
        MissionNumber = 0;
        NextMode = ModeStory;
        return 1;
    case 9:
    case 10:
        if (s.head.busy) break;
        return EmblemLeaveForGarden();
    default: break;
    }
    return 0;
}
