// Stage 13's boards: the invisible spheres that put a player on a board or take
// the player off it (BOARDCOL), and the board itself (BOARD), which sits under
// the served player's feet while the player rides and is thrown off after.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg10_Fenquay/ObjectBoard.h"

#include <cmath>

namespace {

// Runs two kinds of task that meet through the player's action rather than by calling each other.
// A trigger task tests both players against a sphere each frame and forces an action on whoever
// enters it. A board task belongs to one player, picks its model by that player's character, and
// draws itself once in colour and once into its own top-view texture for the shadow. That texture
// hangs on the task's user data from set-up until the destructor frees it.
constexpr const char* BoardSourceFile = "o_lk_board";
constexpr std::uint32_t BoardShadeSize = 64;

TopViewTexture* BoardShadeOf(const Task* task) { return static_cast<TopViewTexture*>(task->userData.pointer); }

// Both ends count: 76 and 82 are riding, 75 and 83 are not.
bool BoardRidingAction(int action) { return action >= 76 && action <= 82; }

// Changes the current matrix in place, so callers push the stack first and pop it after. Both draw
// passes use it, which keeps the shadow in the board's pose.
void BoardFrame(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

} // namespace

void BOARDCOL(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = ObjectBoardTriggerExec;
    task->destructor = EmptyFunc;
}

void ObjectBoardTriggerExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // Bit 0 of the X rotation is a setting here, not an angle: odd puts players on a board, even
    // takes them off.
    const bool start = (w->rotation[0] & 1) != 0;
    const float radius = w->scale.x + 10.0f;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const float dx = pw->position.x - w->position.x, dy = pw->position.y - w->position.y,
                    dz = pw->position.z - w->position.z;
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << p);
        // Compares squares to spare a root: scale.x 20 gives radius 30, so a squared distance
        // below 900 hits and exactly 900 does not. The player's bit in mode stops the action being
        // forced again on every frame spent inside.
        if (dx * dx + dy * dy + dz * dz < radius * radius && !(w->mode & bit)) {
            w->mode |= bit;
            PlayerForceAction(p, start ? 34 : 15, 0);
        }
    }
    // With two players a trigger re-arms for a player whose riding state it
    // no longer needs to change; alone, each fires once while it lives.
    if (!TwoPlayerMode) return;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* pw = PlayerTaskWorks[p];
        if (!pw) continue;
        const bool riding = BoardRidingAction(static_cast<std::int8_t>(pw->mode));
        if (riding == start) w->mode &= static_cast<std::uint8_t>(~(1u << p));
    }
}

// Alone, the look is always 0. With two players, kinds 1, 8 and 12 give looks 1, 2 and 3, and any
// other kind or an absent character gives 4.
BoardLook BoardLooks(int player) {
    BoardModelSet& m = LorneckBoardModels();
    int look = 0;
    if (TwoPlayerMode) {
        const CharacterWork* cw = player >= 0 && player < 2 ? PlayerCharacterWorks[player] : nullptr;
        const int kind = cw ? cw->modelKind : -1;
        look = kind == 1 ? 1 : kind == 8 ? 2 : kind == 12 ? 3 : 4;
    }
    return {LorneckObjectTexList(), &m.riding[look].node, &m.lying[look].node};
}

void BOARD(Task* task) {
    TaskWork* w = task->work;
    // The player number is saved before the drawing code reads rotation[0] as a tilt angle.
    w->subMode = static_cast<std::uint8_t>(w->rotation[0] & 1);
    auto* shade = static_cast<TopViewTexture*>(MemCalloc(1, sizeof(TopViewTexture), BoardSourceFile, 157));
    if (!shade) return;  // tried again next frame
    TopViewTexCreate(shade, BoardShadeSize);
    task->userData.pointer = shade;
    task->exec = ObjectBoardExec;
    task->destructor = ObjectBoardDestructor;
    task->display = ObjectBoardDisplay;
    task->displayShade = ObjectBoardDisplayTopView;
}

void ObjectBoardDisplay(Task* task) {
    const TaskWork* w = task->work;
    const int p = w->subMode & 1;
    if (!PlayerTaskWorks[p]) return;
    const BoardLook look = BoardLooks(p);
    kwSetTextureList(look.texList);
    kwPushMatrixStack();
    BoardFrame(w);
    // Only mode 1 draws the riding model; every other mode shows the lying one.
    KwObject* tree = w->mode == 1 ? look.riding : look.lying;
    if (auto* model = tree ? static_cast<KwGcModel*>(kwNodeConsoleModel(tree)) : nullptr) EpDrawModel(model);
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

void ObjectBoardDisplayTopView(Task* task) {
    TopViewTexture* shade = BoardShadeOf(task);
    const TaskWork* w = task->work;
    if (!shade || !shade->target || !PlayerTaskWorks[w->subMode & 1]) return;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    TopViewTexRenderBegin(shade, 1.8f, 1.0f, 0.0f, &at);
    kwPushMatrixStack();
    BoardFrame(w);
    // Look 0 serves for all, since the lying boxes differ only in colour and so cast the same
    // outline.
    GcModelDrawColorMul(&LorneckBoardModels().lying[0].look.model, 0xFF000000u);
    kwPopMatrixStack();
    TopViewTexRenderEnd();
    PointLightAdd(&at, 2, 90.0f, &shade->light, 0, &shade->projection);
}

void ObjectBoardDestructor(Task* task) {
    if (TopViewTexture* shade = BoardShadeOf(task)) {
        // The release needs the struct's contents, so it must come before the memory is freed.
        TopViewTexRelease(shade);
        MemFree(shade, BoardSourceFile, 408);
    }
    task->userData.pointer = nullptr;
}
