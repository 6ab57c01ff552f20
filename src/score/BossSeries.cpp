// Boss-series times and the series result screen.
#include "src/score/BossSeries.h"
#include "src/misc/Misc.h"

#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/score/ResultTally.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstring>

BossTimeListRecord BossTimeList;
// Counts down in updates and is reloaded by each state of execTotalBossScore that waits.
std::int32_t BossResultTimer = 0;
std::int32_t BossResultShown = 0;
// -1 keeps the grand total hidden; BossSeriesDisplay draws it for any value from 0 up.
std::int32_t BossResultHighlight = -1;

namespace {

// state runs from 0 to 6 in execTotalBossScore. group selects the layout and the rows shown.
struct BossSeriesWork {
    std::int8_t state;
    std::int8_t group;
};

struct BossSeriesGroupLayout {
    float first[4];
    float second[4];
    int lines;
};
// Indexed by group. The third entry has three lines because group 2 lists the three group sums
// instead of single fights.
constexpr BossSeriesGroupLayout BossSeriesLayouts[3] = {
    {{540, 100, 320, 128}, {540, 100, 390, 340}, 8},
    {{540, 100, 320, 128}, {540, 100, 390, 340}, 8},
    {{540, 100, 220, 140}, {540, 100, 290, 240}, 3},
};

TexList* BossSeriesNames = nullptr;
// The names stand at the nearest sprite depth, in front of the windows.
constexpr float BossSeriesNameDepth = -1.0f;

BossSeriesWork* BossSeriesOf(Task* task) { return task && task->work ? TaskWorkView<BossSeriesWork>(task->work) : nullptr; }

// The pointer is taken by reference and set to null, so a second release does nothing and the next
// result screen loads the list again. The contents are released before the memory that holds them.
void BossSeriesRelease(TexList*& list) {
    if (!list) return;
    TexListRelease(list);
    GAME_FREE(list);
    list = nullptr;
}

void BossSeriesDestructor(Task*) {
    // The drawing side is detached first, so it does not keep a pointer to a list that is about to
    // be freed.
    huddraw::SetBossResultList(nullptr);
    BossSeriesRelease(BossSeriesNames);
    BossSeriesRelease(ResultTexList);
    BossResultRunning = 0;
}

TexList* BossSeriesLoad(const char* name) {
    TexList* list = TexListFromArchive(name);
    // An archive without textures counts as a failed load, so callers have to deal only with null.
    if (list && list->count == 0) {
        GAME_FREE(list);
        list = nullptr;
    }
    return list;
}

void BossSeriesDisplay(Task* task) {
    const BossSeriesWork* w = BossSeriesOf(task);
    if (!w || !BossResultRunning) return;
    const int group = w->group;
    const float base = group == 2 ? 150.0f : 146.0f;
    const float drop = group == 2 ? 6.0f : 0.0f;
    // A 4:3 screen gives 1.33 and takes the nearer time column; 16:9 gives 1.78 and takes the
    // wider one.
    const bool narrow = huddraw::ScreenWidth() / huddraw::ScreenHeight() <= 1.6f;
    const float timeX = narrow ? 341.0f : 436.0f;
    const BossTime* rows = group == 0 ? &BossTimeList.records[0]
                           : group == 1 ? &BossTimeList.records[8]
                                        : BossTimeList.groups;
    const int lines = BossSeriesLayouts[group].lines;
    // BossResultShown grows one by one in state 3, which makes the rows appear in turn. The second
    // limit keeps the loop inside the rows of the group.
    for (int i = 0; i < BossResultShown && i < lines; ++i) {
        const float y = base + 20.0f * static_cast<float>(i) + drop;
        // The record id doubles as the sprite number of the name, so ids and the order of the
        // texture list must agree.
        huddraw::DrawSprite(huddraw::DrawList::BossResult, static_cast<int>(rows[i].id), 136.0f, y, 1.0f,
                            BossSeriesNameDepth, 0, true);
        TimeDraw(timeX, y + 1.0f, static_cast<int>(rows[i].minutes), static_cast<int>(rows[i].seconds),
                 static_cast<int>(rows[i].hundredths));
    }
    if (BossResultHighlight >= 0) {
        // The total stands below the last possible row: for group 0 at 146 + 140 + 50 = 336, for
        // group 2 at 150 + 40 + 46 = 236.
        const float y = base + 20.0f * static_cast<float>(lines - 1) + (group == 2 ? 46.0f : 50.0f);
        huddraw::DrawSprite(huddraw::DrawList::BossResult, 20, 136.0f, y, 1.0f, BossSeriesNameDepth, 0, true);
        TimeDraw(timeX, y + 1.0f, static_cast<int>(BossTimeList.grand.minutes),
                 static_cast<int>(BossTimeList.grand.seconds), static_cast<int>(BossTimeList.grand.hundredths));
    }
}

} // namespace

int BossFightId(int stage, int character) {
    // The character matters only for the five stages that return one of two ids; the others have a
    // fixed id.
    const bool hero = character == 0 || character == 2 || character == 4 || character == 6;
    switch (stage) {
    case 19: return hero ? 2 : 11;
    case 20: return hero ? 1 : 9;
    case 29: return hero ? 6 : 13;
    case 33: return hero ? 5 : 12;
    case 42: return hero ? 7 : 14;
    case 60: return 0;
    case 61: return 8;
    case 62: return 10;
    case 63: return 3;
    case 64: case 67: return 4;
    case 65: return 15;
    case 66: return 16;
    default: return -1;
    }
}

BossTime BossTimeSum(const BossTime* records, int n) {
    BossTime sum{0, 0, 0, 0};
    // Each field is summed without carrying, and the carry then runs upwards from the hundredths.
    // 0:59:70 plus 0:00:50 gives 59 seconds and 120 hundredths, which becomes 1:00:20. The id
    // stays 0 for the caller to set.
    for (int i = 0; i < n; ++i) {
        sum.minutes += records[i].minutes;
        sum.seconds += records[i].seconds;
        sum.hundredths += records[i].hundredths;
    }
    sum.seconds += sum.hundredths / 100;
    sum.hundredths %= 100;
    sum.minutes += sum.seconds / 60;
    sum.seconds %= 60;
    if (sum.minutes > 99) {
        sum.minutes = 99;
        sum.seconds = 59;
        sum.hundredths = 99;
    }
    return sum;
}

void BossSeriesBegin(int menuEntry) {
    std::memset(&BossTimeList, 0, sizeof BossTimeList);
    BossResultTimer = BossResultShown = BossResultHighlight = 0;
    BossResultRunning = 0;
    // Recording then starts at index 8, where the second group begins. The first eight times stay
    // zero and add nothing to the sums.
    if (menuEntry == 1) BossTimeList.count = 8;
}

void BossTimeRecord() {
    // With all 18 records filled, further times are ignored instead of running past the array.
    if (BossTimeList.count >= 18) return;
    BossTime& r = BossTimeList.records[BossTimeList.count];
    const int id = BossFightId(static_cast<std::int16_t>(StageNumber), PlayerCharacter[0]);
    // A stage that is no fight leaves the id as it was, but its time is still stored and counted.
    if (id >= 0) r.id = static_cast<std::uint32_t>(id);
    r.minutes = static_cast<std::uint32_t>(PlayTime.minutes);
    r.seconds = static_cast<std::uint32_t>(PlayTime.seconds);
    r.hundredths = static_cast<std::uint32_t>(HundredthsOfFrames(PlayTime.frames));
    ++BossTimeList.count;
}

void BossSeriesResultStart() {
    for (int g = 0; g < 3; ++g) BossTimeList.groups[g].id = static_cast<std::uint32_t>(17 + g);
    Task* task = TaskCreateWithWork(0, "execTotalBossScore", execTotalBossScore, TaskWithWork);
    BossSeriesWork* w = BossSeriesOf(task);
    // A task that got no work memory is freed at once, since execTotalBossScore could do nothing
    // with it.
    if (task && !w) TaskFree(task);
    if (w) {
        const int story = StorySequence;
        const int group = story == 13 ? 1 : story == 14 ? 2 : 0;
        *w = BossSeriesWork{0, static_cast<std::int8_t>(group)};
        // Copies the time fields only, because BossTimeSum returns id 0 and would wipe out the ids
        // 17 to 19 set above.
        auto set = [](BossTime& dst, const BossTime& src) {
            dst.minutes = src.minutes;
            dst.seconds = src.seconds;
            dst.hundredths = src.hundredths;
        };
        set(BossTimeList.groups[0], BossTimeSum(&BossTimeList.records[0], 8));
        set(BossTimeList.groups[1], BossTimeSum(&BossTimeList.records[8], 8));
        set(BossTimeList.groups[2], BossTimeSum(&BossTimeList.records[16], 2));
        // Adds the three group sums, so it must follow them. A group already at the cap keeps the
        // total at the cap too.
        BossTimeList.grand = BossTimeSum(BossTimeList.groups, 3);
        BossTimeList.grand.id = 20;
        // Group 2 is ranked by the grand total of all 18 records, the other two by their own
        // eight.
        const BossTime& best = group == 2 ? BossTimeList.grand : BossTimeList.groups[group];
        // BossRecordInsert also marks the series cleared.
        BossRecordInsert(group, static_cast<int>(best.minutes), static_cast<int>(best.seconds),
                         static_cast<int>(best.hundredths));
        SaveSubState = 0;
        // Comes after the insert, so the new time is in place before the save is built.
        SaveGameBuild();
    }
    BossResultTimer = 0;
    BossResultShown = 0;
    BossResultHighlight = -1;
}

void execTotalBossScore(Task* task) {
    BossSeriesWork* w = BossSeriesOf(task);
    if (!w) return;
    // An index outside the layout table falls back to group 0.
    const int group = w->group < 0 || w->group > 2 ? 0 : w->group;
    switch (w->state) {
    case 0:
        BgmStop();
        task->displayTop = BossSeriesDisplay;
        task->destructor = BossSeriesDestructor;
        // A list that is already loaded is kept, so it is not loaded twice.
        if (!BossSeriesNames) BossSeriesNames = BossSeriesLoad("bossResult");
        huddraw::SetBossResultList(BossSeriesNames);
        if (!ResultTexList) ResultTexList = BossSeriesLoad("RESULT");
        BossResultTimer = 120;
        w->state = 1;
        BossResultRunning = 1;
        [[fallthrough]];
    case 1:
        // State 0 falls through to here, so its own update is the first of the 120.
        if (--BossResultTimer <= 0) w->state = 2;
        break;
    case 2: {
        const BossSeriesGroupLayout& l = BossSeriesLayouts[group];
        ScoreWindowDrawDeep(ScoreWindowOpen(l.first[0], l.first[1], l.first[2], l.first[3]));
        ScoreWindowDrawDeep(ScoreWindowOpen(l.second[0], l.second[1], l.second[2], l.second[3]));
        w->state = 3;
        BossResultShown = 0;
        BossResultTimer = 60;
        break;
    }
    case 3:
        // The first row waits 60 updates and each later one 30, so eight rows take 60 + 7 * 30 =
        // 270 updates.
        if (--BossResultTimer <= 0) {
            ++BossResultShown;
            SeRequest(0x801C, task, 1, 0);
            if (BossResultShown >= BossSeriesLayouts[group].lines) {
                w->state = 4;
                BossResultTimer = 60;
            } else {
                BossResultTimer = 30;
            }
        }
        break;
    case 4:
        if (--BossResultTimer <= 0) {
            BossResultHighlight = group;
            BossResultTimer = 1800;
            w->state = 5;
            SeRequest(0x801C, task, 1, 0);
        }
        break;
    case 5:
        // The screen stays for 1800 updates unless either button bit of the mask is pressed
        // earlier.
        if (--BossResultTimer <= 0 || (MenuPressed[0] & 0x0C)) w->state = 6;
        break;
    case 6:
        // The task remains in this state and only signals the end through BossResultRunning. The
        // texture lists stay loaded until its destructor runs.
        BossResultRunning = 0;
        break;
    default:
        break;
    }
}
