// Stage 13's jump ramp (solid land that players launch from) and the city's
// simple scenery: street trees whose crowns turn to the camera and flat posters
// on the walls.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/stg09_Kelmoor/RangeColliExec.h"
#include "src/stg14_Skelvane/LandEntrySize.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"

#include <cmath>

namespace {

constexpr const char* RampSourceFile = "o_lk_tjumpdai";
constexpr std::uint8_t RampObjectClass = 24;

const CollisionShape TreeShape = {0, ColliFormCapsule, 0x77, 0, 0, {0.0f, 80.0f, 0.0f}, 5.0f, 83.0f, 0.0f, 0, 0, 0, 0};

// Undoes the cast made in JumpRampSetUp. The result is null before set-up and again after the
// destructor, so callers test it.
JumpRampRecord* RampOf(const Task* task) { return reinterpret_cast<JumpRampRecord*>(task->auxWork); }

int TreeScreen() { return TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0; }

// A screen number outside the camera table falls back to camera 0, and a missing camera gives
// heading 0, so the crowns still draw.
std::int32_t CameraHeading() {
    const int screen = TreeScreen();
    const CameraView* camera = CameraViews[screen >= 0 && screen < CameraBlockCount ? screen : 0];
    return camera ? static_cast<std::int32_t>(camera->ang[1]) : 0;
}

// Draws trunk and crown under one matrix. Both variants raise the crown by 1.1 units; liftAll
// raises the trunk with it, otherwise the trunk stays at the placed height.
void TreeDraw(Task* task, bool liftAll) {
    const TaskWork* w = task->work;
    TreeModelSet& m = LorneckTreeModels();
    kwSetTextureList(LorneckObjectTexList());
    kwPushMatrixStack();
    KwMatrix* top = kwGetCurrentMatrix();
    kwTranslateMatrix(top, w->position.x, w->position.y, w->position.z);
    if (liftAll) kwTranslateMatrix(top, 0.0f, 1.1f, 0.0f);
    kwRotateMatrixY(top, static_cast<Angle>(w->rotation[1]));
    EpDrawModel(&m.trunk.look.model);
    const KwVector& c = m.crown.node.position;
    // The offset is applied in the trunk's turned frame, so a crown set off centre swings round
    // with the tree's own heading.
    kwTranslateMatrix(top, c.x, c.y, c.z);
    if (!liftAll) kwTranslateMatrix(top, 0.0f, 1.1f, 0.0f);
    // The matrix already holds the tree's heading, so that is taken off again to leave the crown
    // at the camera's heading alone. With the tree at 0x2000 and the camera at 0x6000 the extra
    // turn is 0x4000, which adds up to 0x6000.
    kwRotateMatrixY(top, static_cast<Angle>(CameraHeading() - w->rotation[1]));
    EpDrawModel(&m.crown.look.model);
    kwPopMatrixStack();
}

} // namespace

// ---- The jump ramp ----------------------------------------------------------------------------------

std::uint32_t RampEntryFlags(float radius) { return LandEntrySizeFlags(radius + 5.0f) | 1u; }

void TJUMPDAI(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    JumpRampSetUp(task, LorneckRampLand(), RampSourceFile, ObjectJumpRampDisplay);
}

// Nothing on the task is changed until the record has been allocated, so a false return leaves its
// functions and work pointer as they were.
bool JumpRampSetUp(Task* task, const KwObject* landTemplate, const char* source, TaskFunc display) {
    TaskWork* w = task->work;
    auto* ramp = static_cast<JumpRampRecord*>(MemCalloc(1, sizeof(JumpRampRecord), source, 91));
    if (!ramp) return false;
    task->auxWork = reinterpret_cast<AuxWork*>(ramp);
    task->exec = ObjectJumpRampExec;
    task->display = display;
    task->destructor = ObjectJumpRampDestructor;
    w->mode = 0;
    // Each ramp gets its own copy of the node, because position, angles and flags are written per
    // ramp. The copied model pointer still refers to the template's model.
    ramp->node = *landTemplate;
    ramp->node.flags &= ~0x3u;
    ramp->node.position = {w->position.x, w->position.y, w->position.z};
    for (int i = 0; i < 3; ++i) ramp->node.angles[i] = w->rotation[i];
    const auto* land = static_cast<const KwBasicModel*>(ramp->node.model);
    const float radius = land ? land->radius : 0.0f;
    // The land entry is given the address of the node inside the heap record, so the record must
    // not move or be freed until the destructor has removed that entry.
    DynamicLandAdd(RampEntryFlags(radius), &ramp->node, task);
    // Carries the model's centre into the world. The last rotation added acts on the point first,
    // so it turns about X, then Y, then Z, and is moved last. ObjectJumpRampDisplay builds its
    // matrix in the same order, and the two must agree.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(&m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(&m, static_cast<Angle>(w->rotation[0]));
    const KwVector centre = land ? land->centre : KwVector{0.0f, 0.0f, 0.0f};
    kwTransformPoint(&m, &ramp->centre, &centre, 0);
    w->objectClass = RampObjectClass;
    return true;
}

void ObjectJumpRampExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    JumpRampRecord* ramp = RampOf(task);
    if (ramp && ramp->node.model) {
        const auto* land = static_cast<const KwBasicModel*>(ramp->node.model);
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        if (PlayerInSphere(&at, land->radius + 5.0f)) w->flags |= 0x100;
        else w->flags &= static_cast<std::uint16_t>(~0x100);
    }
    const bool onRamp = PlayerOnObject(0, task) != 0;
    // A one-way latch: mode 0 waits for player 1, mode 1 means he is standing on the ramp, mode 2
    // that he has left it. Mode 2 has no way back here, so the placement's status is written once
    // at most.
    if (w->mode == 0 && onRamp) {
        w->mode = 1;
    } else if (w->mode == 1 && !onRamp) {
        w->mode = 2;
        // A ramp made by code rather than a placement has no status to keep.
        if (task->setStatus) task->setStatus->state = 1;
    }
}

void ObjectJumpRampDisplay(Task* task) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    // The extra draw bits are added to a shared global, so the old value is saved and must be put
    // back before returning.
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(LorneckObjectTexList());
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    EpDrawModel(&LorneckRampLook().look.model);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void ObjectJumpRampDestructor(Task* task) {
    JumpRampRecord* ramp = RampOf(task);
    if (!ramp) return;
    // The land entry goes first, while the node it was registered with still exists; freeing the
    // record before this would leave the entry with a dead address.
    DynamicLandRemove(task, &ramp->node);
    MemFree(ramp, RampSourceFile, 160);
    task->auxWork = nullptr;
}

// ---- Trees ------------------------------------------------------------------------------------------

void TREEST(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = TreeDisplay;
    task->exec = ObjectRangeColliExec;
    task->destructor = EmptyFunc;
    ColliInit(task, &TreeShape, 1, 4);
}

// The variant without collision: no shape is set up and the per-update function only checks the
// range. Its display raises the crown alone.
void TREESTNB(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = TreeNoBoundDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
}

void TreeDisplay(Task* task) { TreeDraw(task, true); }
void TreeNoBoundDisplay(Task* task) { TreeDraw(task, false); }

// ---- Posters ----------------------------------------------------------------------------------------

int PosterPicture(float scaleZ) {
    // Rounds to the nearest whole number and keeps its last digit: 12.6 becomes 13 and gives
    // picture 3. The unsigned cast keeps a negative scale from producing a negative index, so the
    // result stays within 0 to 9.
    const long n = std::lround(scaleZ);
    return static_cast<int>(static_cast<unsigned long>(n) % 10u);
}

namespace {

void PosterSetUp(Task* task, TaskFunc display, bool late) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    // For these posters scale.z is not a size but the picture number; PosterDraw later uses
    // subMode as the texture index.
    w->subMode = static_cast<std::uint8_t>(PosterPicture(w->scale.z));
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    // Picture 8 is drawn in the sorted or the late pass instead of the ordinary one. Exactly one
    // display slot is filled, so a poster isn't drawn twice.
    if (w->subMode == 8) {
        if (late) task->displayLate = display;
        else task->displaySorted = display;
    } else {
        task->display = display;
    }
}

void PosterDraw(Task* task, std::uint32_t colour, bool glass) {
    const TaskWork* w = task->work;
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(glass ? LorneckPosterGlassTexList() : LorneckPosterTexList());
    kwSetTextureIndex(glass ? 0 : w->subMode);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    // Only glass posters tilt about Z and X. For tinted ones rotation[2] holds the grey level read
    // by PosterTint, so turning by it would skew the poster.
    if (glass) {
        kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
        kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    }
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const float sx = w->scale.x, sy = w->scale.y;
    // The scales are half sizes: a scale.x of 30 gives a poster 60 units wide. The corners run in
    // strip order, so the two triangles share the middle edge.
    const KwTexturedVertex quad[4] = {{-sx, -sy, -0.5f, 1.0f, 1.0f, colour},
                                      {-sx, sy, -0.5f, 1.0f, 0.0f, colour},
                                      {sx, -sy, -0.5f, 0.0f, 1.0f, colour},
                                      {sx, sy, -0.5f, 0.0f, 0.0f, colour}};
    kwDrawTexturedStrip(quad, 4);
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

} // namespace

// The low byte of the angle becomes an opaque grey: 0x80 gives 0xFF808080, and 0x180 gives the
// same because higher bits are dropped.
std::uint32_t PosterTint(std::int32_t rotationZ) {
    const std::uint32_t c = static_cast<std::uint32_t>(rotationZ) & 0xFFu;
    return 0xFF000000u | (c << 16) | (c << 8) | c;
}

void POSTER(Task* task) { PosterSetUp(task, PosterDisplay, false); }
void POSTERM(Task* task) { PosterSetUp(task, PosterTintDisplay, true); }
// Has no picture number: glass uses texture 0 of its own list and goes to the sorted pass whatever
// its scale.z holds.
void POSTER3(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->displaySorted = PosterGlassDisplay;
}

void PosterDisplay(Task* task) { PosterDraw(task, 0xFFFFFFFFu, false); }
void PosterTintDisplay(Task* task) { PosterDraw(task, PosterTint(task->work->rotation[2]), false); }
void PosterGlassDisplay(Task* task) { PosterDraw(task, 0xFFFFFFFFu, true); }
