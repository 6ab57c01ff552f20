// Stage 38's beam fences and poison slabs. Both fences block their passage
// until their switch is seen on; fence 1 then holds player 1 and shows the
// opening from a fixed camera for 120 updates before giving the view back,
// fence 2 shows its opening without holding him. The beams flicker at half
// brightness while closed and fade during the first 60 updates of the cut.
// The slabs lie over the poisoned water as fixed colliders.
#include "src/stg38_BastrelGrumbols/Stage38.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/stg34_BastrelTavik/Bastrel.h"
#include "src/stg34_BastrelTavik/GlowDraw.h"

#include <cmath>

// Runs each beam fence as a small state machine and sets out the two fixed poison colliders.
// Stage38FencesCreate makes the tasks; FenceExec then takes a fence from closed through its camera
// cut to open, with the state in the task's subMode and the cut's data in a FenceWork hung on
// userData. A fence blocks only by registering its collider again on every closed update, so
// leaving that state is what clears the passage. Stage38FenceDisplay reads the same state and
// timer to choose the beams' tint.
Task* Stage38Fences[2] = {nullptr, nullptr};

namespace {

constexpr const char* FenceSource = "stg38";

const CollisionShape SlabShape = {0, ColliFormBox, 0x77, 0x22, 0x2000, {0, 0, 0}, 135.0f, 5.0f, 135.0f, 0, 0, 0, 0};
// The fences' boxes: the tasks stand at the boxes' places (the offsets the
// fences have at the origin).
const CollisionShape FenceShape = {0, ColliFormBox, 0x77, 0x0c, 0x2000, {0.0f, 0.0f, 0.0f}, 25.0f, 25.0f, 2.5f, 0, 0, 0, 0};
// Fence 2 stands at fence 1's place plus (0, 70, -650). Stage38FenceDisplay shifts the beams by
// that same offset, so the two must change together.
constexpr KwVector FenceAt[2] = {{0.0f, 310.0f, -255.0f}, {0.0f, 380.0f, -905.0f}};
struct FenceCamera {
    KwVector at, look;
};
constexpr FenceCamera FenceCameras[2] = {{{50.0f, 360.0f, -155.0f}, {0.0f, 310.0f, -255.0f}},
                                         {{0.0f, 400.0f, -705.0f}, {0.0f, 360.0f, -905.0f}}};

struct FenceWork {
    KwVector savedView, savedLook;
    bool ownsLevel;   // the cut pushed the camera level it releases
    bool padHeld;     // the cut cleared player 1's input
    std::int32_t timer;
};
FenceWork* FenceOf(Task* task) { return static_cast<FenceWork*>(task->userData.pointer); }

// The beams: five upright bars across the passage, colour per point (kind 35)
// so that they can be tinted.
struct BeamBar {
    CnkColourModel m;
    explicit BeamBar(float x) {
        // The corners are already in stage coordinates around fence 1: y runs 25 either side of
        // 310 and z is centred on -255. That is why the nodes of BeamTree stay at the origin.
        const float x0 = x - 0.6f, x1 = x + 0.6f, y0 = 285.0f, y1 = 335.0f, z0 = -255.6f, z1 = -254.4f;
        m.Build({{x0, y0, z0}, {x1, y0, z0}, {x0, y1, z0}, {x1, y1, z0}, {x0, y0, z1}, {x1, y0, z1}, {x0, y1, z1}, {x1, y1, z1}},
                0xFF60C0FFu, {{0, 1, 2, 3}, {5, 4, 7, 6}, {4, 0, 6, 2}, {1, 5, 3, 7}, {2, 3, 6, 7}, {4, 5, 0, 1}}, 340.0f);
    }
};
struct BeamTree {
    BeamBar bars[5] = {BeamBar(-20.0f), BeamBar(-10.0f), BeamBar(0.0f), BeamBar(10.0f), BeamBar(20.0f)};
    KwObject nodes[5]{};
    KwObject root{};
    // The nodes point into bars and at one another, so a copied tree would still refer to the old
    // one. Beams keeps a single static instance.
    BeamTree() {
        for (int i = 0; i < 5; ++i)
            nodes[i] = KwObject{0u, &bars[i].m.model, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, nullptr, i < 4 ? &nodes[i + 1] : nullptr, 0.0f};
        root.child = &nodes[0];
        root.scale = {1, 1, 1};
    }
};
BeamTree& Beams() {
    static BeamTree tree;
    return tree;
}

// Walks siblings in the loop and children by recursion. Children are drawn before the matrix is
// popped, so they inherit this node's placement while siblings do not; node scale is not applied.
void TreeDraw(KwObject* node, std::uint32_t colour) {
    for (; node; node = node->sibling) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), node->position.x, node->position.y, node->position.z);
        kwRotateMatrixZYX(node->angles[2], node->angles[1], node->angles[0], kwGetCurrentMatrix());
        if (auto* model = static_cast<KwModel*>(kwNodeConsoleModel(node))) {
            // A model that GlowTintable turns down is drawn plainly rather than left out.
            if (colour != GlowNoTint && GlowTintable(model, colour)) DrawChunkModelWithTint(model, colour);
            else kwDrawChunkModel(model);
        }
        TreeDraw(node->child, colour);
        kwPopMatrixStack();
    }
}

// Both fences write the same entry 0, so the last one to call this decides the fixed view.
void FixedCamera(const KwVector& at, const KwVector& look) {
    CameraWork& e = CameraEasySet[0];
    e.calc = 0;
    e.pos = at;
    e.target = look;
}

bool TopIsFixed() { return CameraGetMode(0, CameraTopLevel(0)) == static_cast<std::uint32_t>(CamEasySet); }

// A task that is not in slot 1 counts as fence 1, so the slot has to be filled before the first
// update or display.
int FenceIndex(const Task* task) { return task == Stage38Fences[1] ? 1 : 0; }

// Only the level the cut pushed is given back.
void ReleaseOwnLevel(FenceWork* f) {
    // The mode test keeps this from popping a different kind of camera that was put on top during
    // the cut.
    if (f->ownsLevel && TopIsFixed()) CameraReleaseMode(0, CameraTopLevel(0));
    f->ownsLevel = false;
}

void FenceStartCut(Task* task, FenceWork* f, int index) {
    task->work->subMode = FenceCut;
    f->timer = 0;
    if (index == 0) {
        PlayerControl[0] = 0;
        f->padHeld = true;
        // The view is saved before the fixed camera is pushed and written below; afterwards it
        // would be the cut's own view.
        if (const CameraView* v = CameraViews[0]) {
            f->savedView = v->pos;
            f->savedLook = v->target;
        }
    }
    f->ownsLevel = false;
    // Levels stop at 15. With no room left nothing is pushed, and ownsLevel stays false so that
    // nothing is released later.
    if (CameraTopLevel(0) + 1 < 16) {
        CameraSetMode(0, CameraTopLevel(0) + 1, CamEasySet);
        f->ownsLevel = true;
    }
    CameraSetAdjust(0, CameraTopLevel(0), 0);
    FixedCamera(FenceCameras[index].at, FenceCameras[index].look);
}

void FenceExec(Task* task) {
    FenceWork* f = FenceOf(task);
    if (!f) return;
    const int index = FenceIndex(task);
    switch (task->work->subMode) {
    case FenceClosed:
        // The collider is already missing on the update that sees the switch, so the passage is
        // clear from the start of the cut.
        if (SwitchTable[Stage38FenceSwitch[index]] & 1) FenceStartCut(task, f, index);
        else ColliRegister(task);
        break;
    case FenceCut:
        // The timer starts at 0 and is raised first: updates 1 to 119 stop here, and the 120th
        // ends the cut.
        if (++f->timer <= Stage38CutUpdates - 1) break;
        // Fence 1 puts the saved view into the fixed camera and keeps the level for one more
        // update. FenceReleasing then gives the level back from a camera that already stands where
        // the player's view was.
        if (index == 0) FixedCamera(f->savedView, f->savedLook);
        PlayerControl[0] = 1;
        f->padHeld = false;
        if (index == 0) {
            task->work->subMode = FenceReleasing;
        } else {
            ReleaseOwnLevel(f);
            task->work->subMode = FenceOpen;
        }
        break;
    case FenceReleasing:
        ReleaseOwnLevel(f);
        task->work->subMode = FenceOpen;
        break;
    default:
        break;
    }
}

// A fence freed in its cut gives player 1 his input back.
void FenceFree(Task* task) {
    if (FenceWork* f = FenceOf(task)) {
        if (f->padHeld) PlayerControl[0] = 1;
        MemFree(f, FenceSource, 1);
    }
    task->userData.pointer = nullptr;
    // Clearing the slot keeps Stage38Fences from pointing at a freed task.
    for (Task*& fence : Stage38Fences)
        if (fence == task) fence = nullptr;
}

// Returns null if the task or its work could not be had, with nothing left behind.
Task* Collider(const char* name, TaskFunc exec, const KwVector& at, const CollisionShape* shape) {
    Task* t = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!t) return nullptr;
    if (!t->work) {
        TaskFree(t);
        return nullptr;
    }
    t->work->position = {at.x, at.y, at.z};
    ColliInit(t, shape, 1, 4);
    return t;
}

void FenceCreate(int index, const char* name) {
    Task* t = Collider(name, FenceExec, FenceAt[index], &FenceShape);
    if (!t) return;
    auto* f = static_cast<FenceWork*>(MemCalloc(1, sizeof(FenceWork), FenceSource, 1));
    if (!f) {
        // The destructor is not set yet, so FenceFree does not run for a fence that has no record.
        TaskFree(t);
        return;
    }
    t->userData.pointer = f;
    t->destructor = FenceFree;
    t->display = Stage38FenceDisplay;
    t->work->subMode = FenceClosed;
    Stage38Fences[index] = t;
}

} // namespace

void Stage38FencesCreate() {
    // The slabs are centred half a unit under the poison sheets, which Stage38Bg.cpp draws at
    // 133.5 and 455.5.
    Collider("PoisonColi", PoisonColi, {0.0f, 133.0f, -550.0f}, &SlabShape);
    Collider("PoisonColi", PoisonColi, {0.0f, 455.0f, -1400.0f}, &SlabShape);
    FenceCreate(0, "BgBeamFence1OpenExec");
    FenceCreate(1, "BgBeamFence2OpenExec");
}

// Timer 30 gives 127, so 0x7F7F7F7F. Past 60 the value turns negative and the mask wraps it: 61
// gives -4, which becomes a bright 0xFC. Callers must therefore stop before 60.
std::uint32_t Stage38FenceFade(std::int32_t timer) {
    const auto c = static_cast<std::uint32_t>(static_cast<std::int32_t>((1.0f - static_cast<float>(timer) / 60.0f) * 255.0f)) & 0xFFu;
    return c << 24 | c << 16 | c << 8 | c;
}

void DrawObjectTreeTinted(std::uint32_t colour) { TreeDraw(Beams().root.child, colour); }

void Stage38FenceDisplay(Task* task) {
    const FenceWork* f = FenceOf(task);
    if (!f) return;
    const int index = FenceIndex(task);
    const bool odd = (ClockFrameCount & 1u) != 0;
    const std::uint8_t state = task->work->subMode;
    if (state == FenceClosed) {
        // Only fence 1 depends on the visible blocks; fence 2 is drawn whenever it is closed.
        if (index == 0 && !(Stage38Mask & 0x200002u)) return;
    } else if (!(state == FenceCut && f->timer < 60 && odd)) {
        return;
    }
    kwPushMatrixStack();
    if (index == 1) kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 70.0f, -650.0f);
    // In the cut only odd frames reach this point, so the fading beams blink. While closed, odd
    // frames are plain and even ones at half colour.
    if (state == FenceCut) DrawObjectTreeTinted(Stage38FenceFade(f->timer));
    else DrawObjectTreeTinted(odd ? GlowNoTint : 0x80808080u);
    kwPopMatrixStack();
}
