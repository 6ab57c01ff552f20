// Stage 03's lifts. The node a lift stands players on is a movable-land slot
// kept in the second work slot; its height offset rides in the task's own
// word (the fourth slot's place), so other stages' moving solids that keep
// theirs the same way share the destructor.
#include "src/stg03_Tolvery/Olvranu.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "src/land/LandBox.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Moves platforms up and down on a sine curve and carries the players standing on them. LiftStart
// claims a movable-land slot, copies a shared box node into it, registers that node as dynamic
// land and takes the start phase from the global frame counter. From then on OlvranuExec steps the
// cycle, stores the height offset and moves the node, while OlvranuDisplay draws a separate model
// at the same offset. In the work, mode tells which half of the cycle runs, timer counts travel
// updates and id counts the updates left to wait. OlvranuFree undoes the registration and the
// claim.
struct OlvranuModels {
    GcColourModel drawn[3];
    LandBoxModel land[3];
    bool built = false;
    void Build() {
        if (built) return;
        built = true;
        // Radii near the stage's lifts' (29.15, 33.54, 54.08).
        drawn[0].Box(-20, -6, -20, 20, 0, 20, 0x806040FFu);
        drawn[1].Box(-23, -6, -23, 23, 0, 23, 0x806040FFu);
        drawn[2].Box(-38, -8, -38, 38, 0, 38, 0x705030FFu);
        land[0].BuildFlagged(-20, -6, -20, 20, 0, 20, 0x16u);
        land[1].BuildFlagged(-23, -6, -23, 23, 0, 23, 0x16u);
        land[2].BuildFlagged(-38, -8, -38, 38, 0, 38, 0x16u);
    }
};
// Shared by all lifts. The nodes copied into land slots go on using these models, so the object
// has to outlive every lift.
OlvranuModels LiftModels;

TexListEntry LiftTexEntries[4] = {
    {"tolvery128_13", 0, nullptr}, {"tolvery128_5", 0, nullptr}, {"tolvery256_6", 0, nullptr}, {"miu64_green007", 0, nullptr}};
// Both lists use one entry array: this one counts the first three entries, the box lift's list
// counts the fourth as well.
TexList LiftTexList = {{LiftTexEntries, 3}};
TexList BoxLiftTexList = {{LiftTexEntries, 4}};

// The velocityWork pointer really holds a MovableLandSlot here. It gives null before a slot is
// claimed and after OlvranuFree.
KwObject* OlvranuNode(const Task* task) {
    auto* slot = reinterpret_cast<MovableLandSlot*>(task->velocityWork);
    return slot ? &slot->node : nullptr;
}

// Stores the float's bits, not its value as an integer. Clearing the word first leaves no old bits
// behind if it is wider than a float.
void OlvranuSetOffset(Task* task, float f) {
    task->userData.word = 0;
    std::memcpy(&task->userData.word, &f, sizeof f);
}

// The variant indexes the model arrays and must be 0 to 2. The range check comes before the claim,
// so a lift dropped there holds no slot.
void LiftStart(Task* task, int variant) {
    if (ObjectRangeCheckDefault(task)) return;
    LiftModels.Build();
    TaskWork* w = task->work;
    // Without a free land slot a lift cannot carry anybody: it stays out.
    MovableLandSlot* slot = LandObjectAlloc();
    if (!slot) {
        task->exec = TaskFree;
        return;
    }
    w->subMode = static_cast<std::uint8_t>(variant);
    // The phase comes from the global counter, not from the time of creation, so a lift that is
    // placed again rejoins its cycle where it would have been.
    OlvranuPhase(w, GameFrameCount);
    OlvranuSetOffset(task, 0.0f);
    task->velocityWork = reinterpret_cast<VelocityWork*>(slot);
    KwObject& node = slot->node;
    // Copies the node but not its model: position, angle, scale and flags below belong to this
    // lift alone.
    node = LiftModels.land[variant].node;
    node.flags &= ~0x7u;
    // Placement scales are kept as the difference from 1, so 0 means normal size. Only the height
    // is stretched; the top face lies at y 0 and stays there.
    node.scale = {1.0f, w->scale.y + 1.0f, 1.0f};
    node.angles[1] = static_cast<Angle>(w->rotation[1]);
    node.position = {w->position.x, w->position.y, w->position.z};
    std::uint32_t flags = 1u;
    // In a lift scale.z is the height of travel, so this flag marks the lifts that really move.
    if (std::abs(w->scale.z) >= 0.001f) flags |= 0x08000000u;
    const float r = LandNodeRadius(node);
    // The size flags are for small nodes. The smallest box here has a radius of about 28 and gets
    // none.
    if (r <= 3.0f) flags |= 0x60000000u;
    else if (r <= 10.0f) flags |= 0x40000000u;
    else if (r <= 20.0f) flags |= 0x20000000u;
    DynamicLandAdd(flags, &node, task);
    task->display = OlvranuDisplay;
    task->exec = OlvranuExec;
    // Set once there is a slot and a land entry to give back.
    task->destructor = OlvranuFree;
}

} // namespace

// How many updates half a turn takes: a step of 0x100 gives 0x8000 / 0x100 = 128. Only the low 16
// bits of the step count, and a zero step is answered before the division.
std::int32_t OlvranuTravel(const TaskWork* w) {
    const std::uint32_t step = static_cast<std::uint32_t>(w->rotation[2]) & 0xFFFFu;
    return step == 0 ? 0x8000 : static_cast<std::int32_t>(0x8000u / step);
}

// Works out the state directly from the frame number. With step 0x100 and scale.x 60, travel is
// 128, a half is 188 and the cycle is 376 frames. Frame 150 lies in the first wait: mode 1, timer
// 0, id 38. Frame 300 is 112 into the second half: mode 1, timer 112.
void OlvranuPhase(TaskWork* w, std::uint32_t frame) {
    const std::int32_t f = OlvranuTravel(w);
    // Kept to 8 bits because id, which counts the wait down, is a byte: 255 updates at most.
    const std::int32_t wait = static_cast<std::int32_t>(w->scale.x) & 0xFF;
    const std::int32_t h = wait + f;
    // A half of length 0 is possible when the step is above 0x8000 and there is no wait; the test
    // avoids a remainder by zero.
    const std::uint32_t t = h == 0 ? 0u : frame % static_cast<std::uint32_t>(2 * h);
    const auto ti = static_cast<std::int32_t>(t);
    w->id = 0;
    if (ti < h) {
        w->timer = static_cast<std::uint16_t>(ti);
        w->mode = 0;
        // During a wait the mode is already that of the coming travel, just as OlvranuStep leaves
        // it when it turns round.
        if (ti > f) {
            w->mode = 1;
            w->timer = 0;
            w->id = static_cast<std::uint8_t>((h - ti) & 0xFF);
        }
    } else {
        const std::int32_t t2 = ti - h;
        w->timer = static_cast<std::uint16_t>(t2);
        w->mode = 1;
        if (t2 > f) {
            w->mode = 0;
            w->timer = 0;
            w->id = static_cast<std::uint8_t>((h - t2) & 0xFF);
        }
    }
}

float OlvranuStep(TaskWork* w) {
    std::uint32_t u = (static_cast<std::uint32_t>(w->timer) * static_cast<std::uint32_t>(w->rotation[2])) & 0xFFFFu;
    // With step 0x100, timer 128 gives exactly 0x8000 and is still travel; timer 129 goes past it
    // and turns the lift round.
    if (u > 0x8000u) {
        w->mode = w->mode ? 0 : 1;
        w->timer = 0;
        u = 0;
        w->id = static_cast<std::uint8_t>(static_cast<std::int32_t>(w->scale.x) & 0xFF);
    }
    // Adding half a turn in mode 1 makes the new travel begin at the height where the old one
    // ended, so there is no jump. With rotation[0] at 0, mode 0 runs from scale.z to 0 and mode 1
    // from 0 back to scale.z.
    const std::uint32_t a = (w->mode ? 0x8000u : 0u) + static_cast<std::uint32_t>(w->rotation[0]) + u + 0x4000u;
    const float offset = (0.5f + 0.5f * kwGetSine(static_cast<Angle>(a & 0xFFFFu))) * w->scale.z;
    // While id counts down the timer stands still, which holds the lift at its end.
    if (w->id == 0) ++w->timer;
    else --w->id;
    return offset;
}

float OlvranuOffset(const Task* task) {
    float f;
    std::memcpy(&f, &task->userData.word, sizeof f);
    return f;
}

void OLVRANU(Task* task) { LiftStart(task, 0); }
void OLVRANUK(Task* task) { LiftStart(task, 1); }
void BOXOLVRANU(Task* task) { LiftStart(task, 2); }

void OlvranuExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    float offset = OlvranuOffset(task);
    // While players are frozen the stored offset is used again, so the lift stands still and the
    // displacement below comes to 0.
    if (!FrozenPlayersMask) {
        offset = OlvranuStep(w);
        OlvranuSetOffset(task, offset);
    }
    KwObject* node = OlvranuNode(task);
    if (!node) return;
    const float y = w->position.y + offset;
    // Must run before the node is moved, since the displacement is the new height minus the node's
    // old one: from 100 to 102 the players are carried up by 2.
    if (CarryRecords* carry = CarryRecordsOf(task))
        for (CarryRecord& r : carry->player) r.displacement = {0.0f, y - node->position.y, 0.0f};
    node->position.y = y;
    const float r = LandNodeRadius(*node);
    const KwVector at = node->position;
    // Flag 0x100 tells whether a player is near. The reach grows with a stretched lift but never
    // falls below the plain radius plus 32: a scale.y of 2 triples the radius, while -0.5 leaves
    // it as it is.
    if (PlayerInSphere(&at, std::max(r, r * (w->scale.y + 1.0f)) + 32.0f)) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100);
}

void OlvranuDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Keeps the index inside the three drawn models whatever subMode holds.
    const int variant = std::min<int>(w->subMode, 2);
    const std::uint32_t saved = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwSetTextureList(variant == 2 ? &BoxLiftTexList : &LiftTexList);
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Uses the same height sum as OlvranuExec, so the drawn box and the land under the players
    // stay together.
    kwTranslateMatrix(m, w->position.x, w->position.y + OlvranuOffset(task), w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwScaleCurrentMatrix(1.0f, w->scale.y + 1.0f, 1.0f);
    EpDrawModel(&LiftModels.drawn[variant].model);
    // Puts back the control flags saved above, so the two added bits do not reach later draws.
    kwDrawControlFlags = saved;
    kwPopMatrixStack();
}

void OlvranuFree(Task* task) {
    if (!task) return;
    if (KwObject* node = OlvranuNode(task)) {
        // The land entry refers to the node inside the slot, so it has to go before the slot is
        // given back.
        DynamicLandRemove(task, node);
        LandObjectFree(reinterpret_cast<MovableLandSlot*>(task->velocityWork));
    }
    // With the pointer cleared, a second call finds no node and releases nothing twice.
    task->velocityWork = nullptr;
    task->userData.word = 0;
}
