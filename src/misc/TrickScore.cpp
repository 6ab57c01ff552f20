/*
 * Shows bonus points as pop-ups and counts enemy defeats into chains that become such pop-ups.
 * TechniqueScoreShow creates one task per bonus; PopupExec ages it, PopupDisplay draws it and
 * PopupDestroy hands its points to ScoreAdd. ScoreAddEnemyDefeat starts or extends the single
 * chain task in EnemyChainTask, ChainExec ends it when ChainAllowed fails, and ChainDestroy turns
 * its count into a bonus. The pop-ups share PopupCount and PopupDrawIndex to find their rows.
 */
#include "src/misc/Misc.h"
#include "src/OBJECT/Object.h"

#include "graphics/kw/KwBackBuffer.h"
#include "src/main_gc/Game.h"
#include "src/texture/TexArchive.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/task/Task.h"

std::uint8_t PopupCount = 0;
std::uint8_t PopupDrawIndex = 0;
Task* EnemyChainTask = nullptr;

namespace {

struct PopupWork {
    std::uint8_t grade;
    std::uint8_t showPoints;
    std::int16_t points;
    std::int16_t age;
    std::int16_t slide;
};

struct PopupGradeRow {
    std::int32_t from;
    float left, top;   // the word's rectangle in the 256 x 256 texture "h_teckpoint_all"
    float width, height, centre;
    std::uint32_t colour;
};
constexpr PopupGradeRow PopupGrades[11] = {
    {0, 0, 0, 0, 0, 0, 0x00000000},          {100, 4, 4, 91, 18, 8, 0xFF00B4FF},
    {200, 4, 49, 77, 20, 10, 0xFF01FF62},    {300, 4, 26, 98, 19, 9, 0xFF00FFF2},
    {400, 4, 72, 143, 19, 9, 0xFFD7FF00},    {500, 4, 94, 80, 20, 10, 0xFFFFCE00},
    {600, 4, 117, 126, 20, 10, 0xFFFFA000},  {800, 4, 140, 91, 24, 14, 0xFFFF6F00},
    {1000, 4, 170, 173, 19, 9, 0xFFFF4800},  {1500, 4, 193, 148, 20, 10, 0xFFFF0093},
    {2000, 4, 217, 127, 20, 10, 0}};
// The word pictures are texture 16 of CONSOLE; texture coordinates are pixels / 255.
constexpr int PopupWordTexture = 16;
// The picture shown in place of the points of grade 10.
constexpr float PopupTopLeft = 135, PopupTopTop = 218, PopupTopRight = 222, PopupTopBottom = 238;

// The word has the first 60 updates, the points follow from the 61st, and the 122nd sets the task
// to be freed. A cleared stage cuts this short, and the points still count because PopupDestroy
// adds them.
void PopupExec(Task* task) {
    if (StageCleared) {
        task->exec = TaskFree;
        return;
    }
    auto& w = *TaskWorkView<PopupWork>(task->auxWork);
    const std::int16_t old = w.age++;
    if (old > 120) {
        task->exec = TaskFree;
        return;
    }
    if (w.age > 60) w.showPoints = 1;
}

void PopupDestroy(Task* task) {
    if (task->auxWork) {
        auto& w = *TaskWorkView<PopupWork>(task->auxWork);
        if (w.points > 0) ScoreAdd(static_cast<std::uint32_t>(w.points));
        // Zeroed so that a second call could not add the same points again.
        w.points = 0;
    }
    if (PopupCount) --PopupCount;
}

void PopupDisplay(Task* task) {
    if (!OverlayVisible) return;
    auto& w = *TaskWorkView<PopupWork>(task->auxWork);
    // Pop-ups drawn in one frame take rows 0, 1, 2 and so on from the shared index, which wraps at
    // PopupCount. An index left too high after a pop-up ended counts as row 0.
    int i = PopupDrawIndex;
    if (i >= PopupCount) i = 0;
    // From 40 the slide reaches 0 in 20 draws; it stands still while the overlay is hidden, though
    // the age runs on.
    if (w.slide > 0) w.slide = static_cast<std::int16_t>(w.slide - 2);
    const PopupGradeRow& g = PopupGrades[w.grade];
    const float k = dressdraw::AspectK();
    KwTexList* console = ModePlayTexList(0);
    if (!w.showPoints) {
        if (w.grade != 0) {
            const float left = k * 5 * w.slide + HudOffsetX + 12;
            float top = 112 - g.centre + HudOffsetY + 3;
            if (w.slide == 0) top -= 24.0f * i;
            dressdraw::Picture("trick.word", console, PopupWordTexture,
                               dressdraw::AtlasRect(g.left, g.top, g.left + g.width, g.top + g.height, 255.0f), left,
                               top, left + g.width, top + g.height, 0xFFFFFFFFu, 0.9999f, true);
        }
    } else if (w.grade < 10) {
        const NumberDesc desc{0x01, 0x80, 0, static_cast<std::uint32_t>(w.points < 0 ? 0 : w.points),
                              16.0f + 16 * w.slide, 114.0f + 24 * i, 0.75f, g.colour};
        dressdraw::Number("trick.points", desc);
    } else {
        // Scales the x position about 320: x + (k - 1)(x - 320) equals 320 + k(x - 320), so k = 1
        // moves nothing.
        const float e = (k - 1) * (16.0f * w.slide + 16 - 320);
        const float wide = ScreenHeight > 0.0f ? ScreenWidth / ScreenHeight : 4.0f / 3.0f;
        const float left = 16.0f * w.slide + 16 + e - 1 + (wide <= 1.6f ? HudOffsetX : -HudOffsetX);
        const float top = 112 - 10 + HudOffsetY + 3 + 24.0f * i;
        dressdraw::Picture("trick.top", console, PopupWordTexture,
                           dressdraw::AtlasRect(PopupTopLeft, PopupTopTop, PopupTopRight, PopupTopBottom, 255.0f), left,
                           top, left + 87, top + 20, 0xFFFFFFFFu, 0.9999f, true);
    }
    if (++PopupDrawIndex >= PopupCount) PopupDrawIndex = 0;
}

// With neither of the two low flag bits set the chain may go on; with one set, only characters 0
// and 1 in modes 60 to 69 keep it.
bool ChainAllowed() {
    Task* player = PlayerTasks[0];
    if (!player || !player->work) return false;
    const std::uint16_t flags = player->work->flags;
    if (!(flags & 3)) return true;
    const std::int32_t character = PlayerCharacter[0];
    return (character == 0 || character == 1) && player->work->mode >= 60 && player->work->mode <= 69;
}

void ChainExec(Task* task) {
    if (BlastTestHook || !ChainAllowed()) {
        task->exec = TaskFree;
        // Cleared at once, so a defeat before the task is freed starts a new chain.
        if (EnemyChainTask == task) EnemyChainTask = nullptr;
    }
}

void ChainDestroy(Task* task) {
    if (EnemyChainTask == task) EnemyChainTask = nullptr;
    std::uint32_t& count = task->auxWork->words[0];
    // Only a chain that ended by itself gives its pop-up, not one freed with the stage.
    if (task->exec == TaskFree && count > 0) TechniqueScoreShow(static_cast<std::int16_t>(ChainBonus(count)));
    count = 0;
}

} // namespace

// Searches from the top, so 750 gives grade 6 (from 600) and anything below 100, negatives
// included, gives 0.
int TechniqueGrade(std::int32_t points) {
    for (int g = 10; g >= 1; --g)
        if (points >= PopupGrades[g].from) return g;
    return 0;
}

// Entries 1 to 10 equal the thresholds in PopupGrades, so a count of 1 to 10 yields the same
// grade; longer chains stay at 2000.
std::int32_t ChainBonus(std::uint32_t count) {
    static const std::int32_t bonus[11] = {0, 100, 200, 300, 400, 500, 600, 800, 1000, 1500, 2000};
    return bonus[count > 10 ? 10 : count];
}

void TechniqueScoreShow(std::int16_t points) {
    if (TwoPlayerMode) return;
    Task* task = TaskCreateWithWork(3, "DispTechniqueScore", PopupExec, TaskWithAuxWork);
    if (!task) return;
    if (!task->auxWork) {
        // PopupDestroy is not set yet, so this free leaves PopupCount alone.
        TaskFree(task);
        return;
    }
    auto& w = *TaskWorkView<PopupWork>(task->auxWork);
    w = PopupWork{};
    w.grade = static_cast<std::uint8_t>(TechniqueGrade(points));
    w.points = points;
    w.slide = 40;
    task->destructor = PopupDestroy;
    task->displayOverFade = PopupDisplay;
    ++PopupCount;
}

void ScoreAddEnemyDefeat(std::uint32_t points) {
    ScoreAdd(points);
    if (TwoPlayerMode || BlastTestHook || PlayerCharacter[0] == 6 || PlayerCharacter[0] == 7) return;
    if (!ChainAllowed()) return;
    if (EnemyChainTask) {
        ++EnemyChainTask->auxWork->words[0];
        return;
    }
    Task* task = TaskCreateWithWork(3, "CounterOfDestructedEnemy", ChainExec, TaskWithAuxWork);
    if (!task) return;
    // The first defeat counts 0, so a lone one gives no pop-up; three in a row give count 2 and
    // 200 points.
    task->auxWork->words[0] = 0;
    task->destructor = ChainDestroy;
    EnemyChainTask = task;
}
