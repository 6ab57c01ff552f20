// Stage 32's two gates: the meteor gate, which only the big meteor's strike
// opens (for good), and the big shutter, whose panel pairs slide apart while
// its switch is on. Both stand in the land as dynamic land.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

const CollisionShape MeteoShutShape = {0, ColliFormBox, 0x70, 0x00, 0, {0, 40, 0}, 30.0f, 40.0f, 5.0f, 0, 0, 0, 0};

// Returns a reference to the user data pointer itself, so assigning to it stores the node and
// Stage32LandNodeRemove can work on the stored pointer. The panels keep theirs in PanelWork
// instead.
KwObject*& LandNodeOf(Task* task) { return *reinterpret_cast<KwObject**>(&task->userData.pointer); }

bool PlayerNear(const TaskWork* w, float radius) {
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    return PlayerInSphere(&at, radius) != 0;
}

// Worked out afresh on each call, so the flag drops again once the players have left the radius.
void NearFlag(TaskWork* w, float radius) {
    if (PlayerNear(w, radius)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

// subMode 0 is shut and 1 is open, and nothing here leads back from 1. The open state lives in
// that field alone, and ObjectMeteoShut starts it at 0.
void MeteoShutExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    KwObject* node = LandNodeOf(task);
    if (w->subMode == 0) {
        if (node) node->model = &Stage32Models().shutLand.model;
        // 0x13 is the code in the big meteor's shape. The test below runs after this one, so the
        // land changes in the same frame as the strike.
        if (const CollisionHit* hit = ColliFindHitByCode(task, 0x13); hit && hit->other) w->subMode = 1;
    }
    if (w->subMode == 1 && node) {
        // Open: the gate's land is the lintel left above the way through.
        node->model = &Stage32Models().shutOpenLand.model;
    }
    NearFlag(w, 120.0f);
    ColliRegister(task);
}

void MeteoShutDisplay(Task* task) {
    const TaskWork* w = task->work;
    Stage32ModelSet& m = Stage32Models();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    if (w->subMode == 0) {
        EpDrawModel(&m.shutFrame.model);
        EpDrawModel(&m.shutClosed.model);
        // The two lamps use different blink settings, so they don't pulse together.
        const std::uint32_t c1 = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(38, 6, 20));
        const std::uint32_t c2 = ColorLerp(0xFF101010u, 0xFFFFFFFFu, BlinkFadeRatio(30, 5, 15));
        // Each lamp has its own push and pop, so both offsets count from the gate's origin and
        // don't add up.
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -34.0f, 70.0f, 7.0f);
        EpDrawModelColor(&m.shutLamp.model, c1);
        kwPopMatrixStack();
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), 34.0f, 70.0f, 7.0f);
        EpDrawModelColor(&m.shutLamp.model, c2);
        kwPopMatrixStack();
    } else {
        EpDrawModel(&m.shutFrame.model);
        EpDrawModel(&m.shutOpen.model);
    }
    kwPopMatrixStack();
}

void MeteoShutDestruct(Task* task) { Stage32LandNodeRemove(task, &LandNodeOf(task)); }

// ---- The big shutter ----

struct ShutterWork {
    // How far the inner panels have slid, 0 to 65; they move first.
    float inner;  // A
    // How far the outer panels have slid, 0 to 65.5; it starts to grow once the inner slide has
    // reached 65.
    float outer;  // B
};

// The shutter's panel nodes: outer panels 97.5 from the axis on four sides,
// each inner panel 65 further in towards the axis.
constexpr KwVector ShutterOuter[4] = {{97.5f, -7.5f, 0.0f}, {0.0f, -7.5f, 97.5f}, {0.0f, -7.5f, -97.5f},
                                      {-97.5f, -7.5f, 0.0f}};

// Gives the horizontal direction of n at length by, with y dropped: (0, -7.5, 97.5) and 10 give
// (0, 0, 10). For a vector that points at the axis the result points there too.
KwVector Outward(const KwVector& n, float by) {
    const float len = std::sqrt(n.x * n.x + n.z * n.z);
    // A node on the axis has no outward direction: it stays.
    if (len <= 0.0f) return {0, 0, 0};
    return {n.x * by / len, 0.0f, n.z * by / len};
}

// Position of a panel in the shutter's own space. On side 0, shut, the outer panel stands at x =
// 97.5 and the inner at 97.5 - 65 = 32.5; an outer slide of 20 carries both along, to 117.5 and
// 52.5.
KwVector PanelLocal(int node, bool inner, const ShutterWork& s) {
    const KwVector& n = ShutterOuter[node & 3];
    const KwVector o = Outward(n, s.outer);
    KwVector p = {n.x + o.x, n.y, n.z + o.z};
    if (inner) {
        const KwVector c = {-n.x * 65.0f / 97.5f, 0.0f, -n.z * 65.0f / 97.5f};
        const KwVector a = Outward(c, s.inner);
        p = {p.x + c.x + a.x, p.y, p.z + c.z + a.z};
    }
    return p;
}

ShutterWork* ShutterOf(Task* task) { return static_cast<ShutterWork*>(task->userData.pointer); }

struct PanelWork {
    KwObject* node;
    KwVector last;
};

PanelWork* PanelOf(Task* task) { return static_cast<PanelWork*>(task->userData.pointer); }

// Places a panel from its parent's state: id is the side, and subMode 0 means inner, 1 outer. It
// does nothing if the parent, the panel's work or the shutter's work is missing.
void PanelPlace(Task* panel) {
    Task* shutter = panel->parent;
    PanelWork* p = PanelOf(panel);
    if (!shutter || !p || !ShutterOf(shutter)) return;
    const TaskWork* sw = shutter->work;
    const KwVector local = PanelLocal(panel->work->id, panel->work->subMode == 0, *ShutterOf(shutter));
    // The local point is turned by the shutter's y rotation first and then moved to its position.
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, sw->position.x, sw->position.y, sw->position.z);
    kwRotateMatrixY(&m, static_cast<Angle>(sw->rotation[1]));
    KwVector world;
    kwTransformPoint(&m, &world, &local, 0);
    panel->work->position = {world.x, world.y, world.z};
    // The land node has its own position, so it must be moved along with the task or the solid
    // panel would stay behind.
    if (p->node) p->node->position = world;
}

void PanelExec(Task* panel) {
    PanelWork* p = PanelOf(panel);
    if (!p) return;
    PanelPlace(panel);
    const TaskWork* w = panel->work;
    p->last = {w->position.x, w->position.y, w->position.z};
    // Comes after PanelPlace, so nearness is measured from where the panel stands in this frame.
    NearFlag(panel->work, Stage32Models().shutterLand[0].model.radius + 130.0f);
}

void PanelDestruct(Task* panel) {
    if (PanelWork* p = PanelOf(panel)) {
        // The node pointer lives inside the work, so the land node has to go before the work is
        // freed.
        Stage32LandNodeRemove(panel, &p->node);
        MemFree(p, "o_sl_bigshutter", 442);
    }
    panel->userData.pointer = nullptr;
}

// Runs as the panel's first exec, after BigShutterExec has filled in id and subMode. If the
// allocation fails, exec is unchanged and the start is tried again.
void PanelStart(Task* panel) {
    auto* p = static_cast<PanelWork*>(MemCalloc(1, sizeof(PanelWork), "o_sl_bigshutter", 377));
    if (!p) return;
    panel->userData.pointer = p;
    panel->exec = PanelExec;
    panel->destructor = PanelDestruct;
    if (panel->parent && panel->parent->work) {
        panel->work->rotation[1] = panel->parent->work->rotation[1];
        panel->work->position = panel->parent->work->position;
    }
    // The land models are indexed the other way round from subMode: outer (1) takes entry 0, inner
    // (0) takes entry 1.
    p->node = Stage32LandNodeAdd(panel, Stage32Models().shutterLand[panel->work->subMode ? 0 : 1], 0x08000001u, false);
    // Moves the new node to its panel position at once, instead of leaving it until the first
    // PanelExec.
    PanelPlace(panel);
}

// The work is used without a null test because ObjectBigShutter installs this function only after
// its allocation succeeds.
void BigShutterExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    ShutterWork* s = ShutterOf(task);
    const int sw = Stage32ShutterSwitch(w->rotation[0]);
    // With the switch off, or its number out of range, the shutter is shut at once: the slides
    // drop to 0 and don't run backwards.
    if (sw < 0 || !(SwitchTable[sw] & 1u)) {
        w->subMode = 0;
        s->inner = s->outer = 0.0f;
    } else {
        // At half a unit a frame the inner slide takes 130 frames to reach 65. The outer slide
        // starts in that same frame, so an opening without interruption ends on frame 195.
        s->inner += 0.5f;
        if (s->inner >= 65.0f) {
            s->inner = 65.0f;
            s->outer += 1.0f;
            if (s->outer >= 65.5f) {
                s->outer = 65.5f;
                w->subMode = 2;
                // Fully open, the shutter is removed altogether. The return skips the panel
                // handling below; the destructor frees the children.
                if (task->setStatus) ObjectDeletePermanent(task);
                else task->exec = TaskFree;
                return;
            }
        }
        // Marks the start of an opening, so the sound and vibration come once. Switching off
        // resets subMode, and the next opening plays them again.
        if (w->subMode == 0) {
            SeRequestAt(9, &w->position.x, nullptr, 0, 100);
            w->subMode = 1;
            for (int p = 0; p < 2; ++p) {
                const TaskWork* pw = PlayerTaskWorks[p];
                if (!pw) continue;
                const float dx = pw->position.x - w->position.x, dy = pw->position.y - w->position.y,
                            dz = pw->position.z - w->position.z;
                if (dx * dx + dy * dy + dz * dz < 200.0f * 200.0f) VibRequestByTime(p, 5, 20, 7);
            }
        }
    }
    // The panels exist only while a player is near, so the dynamic land stays small.
    bool level = false;
    for (int p = 0; p < 2; ++p)
        if (const TaskWork* pw = PlayerTaskWorks[p]; pw && std::fabs(pw->position.y - w->position.y) < 50.0f) level = true;
    if (w->subMode != 2 && level && PlayerNear(w, 200.0f)) {
        // Eight panels are made, an outer and an inner for each side, and only when there is no
        // child yet, so staying near doesn't add more.
        if (!task->child)
            for (int n = 0; n < 4; ++n)
                for (int outer = 1; outer >= 0; --outer)
                    if (Task* panel = TaskCreateChild(6, PanelStart, task)) {
                        panel->work->subMode = static_cast<std::uint8_t>(outer);
                        panel->work->id = static_cast<std::uint8_t>(n);
                    }
    } else if (task->child) {
        TaskFreeChildren(task);
    }
}

// Draws from the slides in ShutterWork, not from the panel tasks, so the shutter is still seen
// when no panels exist.
void BigShutterDisplay(Task* task) {
    const TaskWork* w = task->work;
    const ShutterWork* s = ShutterOf(task);
    if (!s) return;
    Stage32ModelSet& m = Stage32Models();
    // Raised for these draws and cleared at the end; the null test above returns before it is
    // touched.
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixYOrCurrent(static_cast<Angle>(w->rotation[1]), nullptr);
    for (int n = 0; n < 4; ++n) {
        // Drawn, the inner panel slides under its outer one (minus A).
        const KwVector& node = ShutterOuter[n];
        const KwVector o = Outward(node, s->outer);
        const KwVector c = {-node.x * 65.0f / 97.5f, 0.0f, -node.z * 65.0f / 97.5f};
        const KwVector a = Outward(c, s->inner);
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), node.x + o.x, node.y + 3.5f, node.z + o.z);
        EpDrawModel(&m.shutterPanel[0].model);
        // Relative to the outer panel just drawn, as the matrix isn't popped in between. On side 0
        // the x offset goes from -65 when shut to -65 + 65 = 0 when the inner slide is full.
        kwTranslateMatrix(kwGetCurrentMatrix(), c.x - a.x, 1.0f, c.z - a.z);
        EpDrawModel(&m.shutterPanel[1].model);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
    kwDrawControlFlags &= ~0x2400u;
}

void BigShutterDestruct(Task* task) {
    // The panels read this task's ShutterWork through their parent, so they are freed before it.
    TaskFreeChildren(task);
    if (task->userData.pointer) MemFree(task->userData.pointer, "o_sl_bigshutter", 150);
    task->userData.pointer = nullptr;
}

} // namespace

int Stage32ShutterSwitch(std::int32_t rotationX) {
    // The placement's byte reaches 255; the switch table holds 32.
    const int n = rotationX & 0xFF;
    return n < SwitchTableSize ? n : -1;
}

void ObjectMeteoShut(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    KwObject* node = Stage32LandNodeAdd(task, Stage32Models().shutLand, 0x08000001u, false);
    // Nothing has been installed at this point, so a failed node leaves nothing to undo and exec
    // still leads back here.
    if (!node) return;
    LandNodeOf(task) = node;
    task->exec = MeteoShutExec;
    task->display = MeteoShutDisplay;
    task->destructor = MeteoShutDestruct;
    task->work->subMode = 0;
    ColliInit(task, &MeteoShutShape, 1, 4);
}

void ObjectBigShutter(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // Zeroed memory puts both slides at 0, the shut position, to match the subMode of 0 set below.
    auto* s = static_cast<ShutterWork*>(MemCalloc(1, sizeof(ShutterWork), "o_sl_bigshutter", 126));
    if (!s) return;
    task->userData.pointer = s;
    task->exec = BigShutterExec;
    task->display = BigShutterDisplay;
    task->destructor = BigShutterDestruct;
    task->work->subMode = 0;
}
