// Stage 10's slider (FQSLIDER), a fixed standable structure with a blinking
// lamp, and the board (BOARD) a player rides: posed by the rider's own board
// motion while ridden, blended when the rider changes between two of them.
#include "src/stg10_Fenquay/Stage10.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Kwutil/KwGcMotion.h"
#include "src/Kwutil/KwMotion.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg10_Fenquay/ObjectBoard.h"

namespace {

// The board's pose is chosen anew at each draw from its own mode and from the motion its rider is
// playing, while the slider leaves its drawing to the shared fixed-land code. ObjectBoardInit
// stores the rider's number in subMode, and BoardDisp uses it to find that player's work and
// motion. TableMotion turns motion numbers into motions or null, and FqBoardPoseOf picks the pose
// from those results, so the drawing branches can rely on the pointers it has vouched for.
void SliderDisp(Task* task) { FqFixedLandDraw(task, FqSliderBody, FqSliderLamp, {-0.8f, 0.0f, 0.0f}); }

bool BoardMotion(int number) { return number >= BoardMotionFirst && number <= BoardMotionLast; }

// The table's motion of a number, or null for a number outside the table.
KwMotion* TableMotion(int number) {
    return number >= 0 && number < PlayerMotionSlots ? PlayerMotionTable[number].motion : nullptr;
}

void BoardFrame(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    // The board model is drawn a quarter turn from its heading: rotation[1] of 0 still turns it by
    // 0x4000, and only -0x4000 needs no turn.
    if (w->rotation[1] + 0x4000) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1] + 0x4000));
}

void BoardDisp(Task* task) {
    const TaskWork* w = task->work;
    const int p = w->subMode & 1;
    if (!PlayerTaskWorks[p]) return;
    KwObject* tree = FenquayBoardTree();
    kwSetTextureList(FenquayObjTexList());
    kwPushMatrixStack();
    const CharacterWork* cw = PlayerCharacterWorks[p];
    KwMotion* motion = TableMotion(BoardPlayerMotion(p));
    const auto* v = TaskWorkView<BoardMotionView>(task->velocityWork);
    // Without a saved view this stays null, which rules out Blend and makes v usable in that
    // branch.
    KwMotion* saved = v ? TableMotion(v->savedMotion) : nullptr;
    const FqBoardPose pose = FqBoardPoseOf(w->mode, motion && cw, cw ? cw->motion.playState : 0,
                                           v ? v->savedMotion : 0, saved != nullptr);
    if (pose != FqBoardPose::None) BoardFrame(w);
    if (pose == FqBoardPose::Motion) {
        kwDrawGcMotion(motion, tree, cw->motion.frame);
    } else if (pose == FqBoardPose::Blend) {
        KwMotionPair pair = {motion, saved, 0.0f, v->savedFrame};
        kwDrawBlendedGcMotion(&pair, tree, cw->motion.frame);
    } else if (pose == FqBoardPose::Own) {
        EpDrawModel(static_cast<KwGcModel*>(tree->model));
    }
    kwDrawControlFlags &= ~0x2400u;
    kwPopMatrixStack();
}

} // namespace

FqBoardPose FqBoardPoseOf(std::uint8_t mode, bool motionFound, int playState, int savedMotion, bool savedFound) {
    // The order matters: outside mode 1 the rider's motion is ignored, and a missing motion hides
    // the board before playState is looked at. In playState 2, a saved motion outside the board
    // range gives the plain model.
    if (mode != 1) return FqBoardPose::Own;
    if (!motionFound) return FqBoardPose::None;
    if (playState != 2) return FqBoardPose::Motion;
    return BoardMotion(savedMotion) && savedFound ? FqBoardPose::Blend : FqBoardPose::Own;
}

void ObjectFqSlider(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    FqFixedLandInit(task, FqLandSlider, 0x40000001u, SliderDisp);
}

void ObjectBoardInit(Task* task) {
    TaskWork* w = task->work;
    // The player number is taken out now because BoardFrame reads rotation[0] as a tilt angle; a
    // placed value of 3 means player 1.
    w->subMode = static_cast<std::uint8_t>(w->rotation[0] & 1);
    task->exec = ObjectBoardExec;
    task->destructor = EmptyFunc;
    task->display = BoardDisp;
}
