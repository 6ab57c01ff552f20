// The pedestal-linked platform, item box and springs. The platform floats
// unseen until its link is played; after a delay that grows with its distance
// from the trigger point, sparkles gather where it will be, it fades in with
// a sound and stays as a gently bobbing solid. The item box and spring markers
// make an ordinary floating item box or spring in their place, as their own
// child, once the link is active.
#include "src/OBJECT/StageHuntObjects.h"

#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/GimmickInternal.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

// LinkedPlatformExec walks a platform through hidden, counting, fading and solid, and swaps the
// display slots as it goes. The land node is made at init, while the platform is still unseen, and
// then follows the bob. The item box and spring markers run a smaller machine of their own in
// subMode and share MarkerLinkFired and MarkerHandOver. The land and drawing models are shared by
// all platforms, so whatever differs between two of them lives in the task's work or record.
const char PlatformSourceFile[] = "o_gd_asiba";

// The order of the values counts: the exec starts the bob with a test for PlatformFading or above.
constexpr std::uint8_t PlatformHidden = 0, PlatformCounting = 1, PlatformFading = 2, PlatformSolid = 3;
constexpr float PlatformLandMargin = 5.0f;
// From 0 to full takes about 80 frames.
constexpr float PlatformFadeStep = 0.0125f;
constexpr std::uint16_t PlatformSparkleFrames = 30;

// The platform (program data): a slab 60 across, its top at y 0.
constexpr float PlatformHalf = 30.0f;
constexpr float PlatformDepth = 6.0f;
LandBoxModel PlatformLand;
GcColourModel PlatformModel;
GcColourModel PlatformFadeModel;
bool PlatformModelsBuilt = false;
constexpr std::uint32_t PlatformColour = 0x8C8C9CFFu;

void PlatformModelsBuild() {
    if (PlatformModelsBuilt) return;
    PlatformModelsBuilt = true;
    // Distance from the middle of the top to a bottom corner: the root of 900 + 900 + 36, about
    // 42.85.
    const float radius = std::sqrt(2.0f * PlatformHalf * PlatformHalf + PlatformDepth * PlatformDepth);
    PlatformLand.BuildCentred(PlatformHalf, -PlatformDepth, 0.0f, PlatformHalf, radius);
    PlatformModel.Box(-PlatformHalf, -PlatformDepth, -PlatformHalf, PlatformHalf, 0, PlatformHalf, PlatformColour);
    PlatformFadeModel.Box(-PlatformHalf, -PlatformDepth, -PlatformHalf, PlatformHalf, 0, PlatformHalf, PlatformColour);
    PlatformFadeModel.params[4].value |= 1u << 14;  // translucent
}

// Reads the shared land model, so PlatformModelsBuild must have run first; LinkedPlatformInit sees
// to that.
float PlatformReach() { return PlatformLand.model.radius + PlatformLandMargin; }

// True just when the pedestal is active and its position is known, so a caller may use source
// after a true result.
bool LinkActive(std::uint32_t id, KwVector* source) {
    return PedestalIsActive(id) == 1 && PedestalPosition(id, source);
}

void PlatformSparkle(const TaskWork* w) {
    const float r1 = GimRandom(), r2 = GimRandom();
    const float a = GimRandom() * 6.2831853f;
    // Up to 35 units out and 5 up. The even spread of r1 makes the sparkles denser toward the
    // middle.
    const float lx = r1 * 35.0f, ly = r2 * 5.0f;
    // The local point (lx, ly, 0) turned about y.
    const KwVector point = {w->position.x + lx * std::cos(a), w->position.y + ly, w->position.z - lx * std::sin(a)};
    const float vx = (GimRandom() - 0.5f) * 0.2f, vy = GimRandom() - 0.5f, vz = (GimRandom() - 0.5f) * 0.2f;
    const KwVector velocity = {vx, vy, vz};
    RingPtclCreate(&point, &velocity, 1.5f);
}

// The fade is drawn from the sorted slot because its model is translucent. Clearing display keeps
// the platform from being drawn in both slots.
void PlatformStartFade(Task* task, LinkedPlatformRecord* r) {
    task->displaySorted = LinkedPlatformFadeDisplay;
    task->display = nullptr;
    task->work->subMode = PlatformFading;
    r->alpha = 0.0f;
    SeRequest(0x100B, nullptr, 0, 0);
}

void PlatformDraw(const TaskWork* w, const LinkedPlatformRecord* r, KwGcModel* model) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The light is picked at the bobbing point, the same one the model is drawn at.
    const KwVector at = {w->position.x, w->position.y + r->bob, w->position.z};
    kwTranslateMatrix(m, at.x, at.y, at.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    const KwAngles angles = {0, static_cast<Angle>(w->rotation[1]), 0};
    PointLightPick(&at, 35.3553f);
    PointLightApply(&at, &angles);
    kwDrawGcModel(model);
    PointLightEnd();
    kwPopMatrixStack();
}

// The linked item box and springs: 0 waiting, 1 making the child, 2 done.
constexpr std::uint8_t MarkerWaiting = 0, MarkerMaking = 1, MarkerDone = 2;

// Acts just in the waiting state, so calling it each frame cannot start a second child after the
// first.
void MarkerLinkFired(Task* task, std::uint32_t id) {
    KwVector source;
    if (task->work->subMode == MarkerWaiting && LinkActive(id, &source)) {
        task->work->subMode = MarkerMaking;
        if (task->setStatus) task->setStatus->state = 1;
    }
}

void MarkerHandOver(Task* marker, Task* child) {
    TaskWork* c = child->work;
    const TaskWork* w = marker->work;
    c->position = w->position;
    for (int i = 0; i < 3; ++i) c->rotation[i] = w->rotation[i];
    c->scale = w->scale;
}

} // namespace

LinkedPlatformRecord* LinkedPlatformRecordOf(Task* task) { return StageRecordOf<LinkedPlatformRecord>(task); }

// 0.8 frames for each unit of distance, rounded down and capped: 100 units wait 80 frames, 200 or
// more wait 160, and 0 starts the fade in the same call.
std::uint16_t LinkedPlatformCountdown(float distance) {
    return static_cast<std::uint16_t>(static_cast<std::int32_t>(std::min(0.8f * distance, 160.0f)));
}

void LinkedPlatformInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LinkedPlatformRecord* r = StageRecordMake<LinkedPlatformRecord>(task, PlatformSourceFile);
    if (!r) return;
    TaskWork* w = task->work;
    if (!task->extraWork) task->extraWork = TaskAllocWork3();
    PlatformModelsBuild();
    // A random 0 to 29 used as a phase in the bob, so neighbouring platforms do not move in step.
    w->id = static_cast<std::uint8_t>(GimRandom() * 30.0f);
    task->display = nullptr;
    task->exec = LinkedPlatformExec;
    task->destructor = LinkedPlatformDestruct;
    w->subMode = PlatformHidden;
    GimLandNode node = {nullptr};
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // r->land is set just when the node was added; the code that moves or tests the node checks it
    // for null.
    if (node.Add(task, &PlatformLand, 0x8000001u | GimLandSizeClass(PlatformReach()), at,
                 static_cast<Angle>(w->rotation[1])))
        r->land = node.slot;
    KwVector source;
    if (LinkActive(static_cast<std::uint32_t>(w->rotation[0] & 7), &source)) {
        // Played before it came into range: solid from its first frame, no show.
        w->timer = 0;
        task->displaySorted = LinkedPlatformFadeDisplay;
        w->subMode = PlatformFading;
        // A full alpha makes the first LinkedPlatformExec step pass 1, so the switch to the solid
        // state and its display stays in one place.
        r->alpha = 1.0f;
    }
}

void LinkedPlatformExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    LinkedPlatformRecord* r = LinkedPlatformRecordOf(task);
    if (!r) return;
    TaskWork* w = task->work;
    KwVector source;
    if (w->subMode == PlatformHidden && LinkActive(static_cast<std::uint32_t>(w->rotation[0] & 7), &source)) {
        const float dx = source.x - w->position.x, dy = source.y - w->position.y, dz = source.z - w->position.z;
        w->timer = LinkedPlatformCountdown(std::sqrt(dx * dx + dy * dy + dz * dz));
        w->subMode = PlatformCounting;
    }
    if (w->subMode == PlatformCounting) {
        // Counts down, so the sparkles come in the last 30 frames of the wait, with a 90 percent
        // chance in each.
        if (w->timer < PlatformSparkleFrames && GimRandom() < 0.9f) PlatformSparkle(w);
        // Tested before the decrement, because the unsigned timer would wrap from 0 to its largest
        // value.
        if (w->timer == 0) PlatformStartFade(task, r);
        else --w->timer;
    } else if (w->subMode == PlatformFading) {
        r->alpha += PlatformFadeStep;
        if (r->alpha > 1.0f) {
            r->alpha = 1.0f;
            w->subMode = PlatformSolid;
            task->display = LinkedPlatformSolidDisplay;
            task->displaySorted = nullptr;
        }
    }
    if (w->subMode >= PlatformFading) {
        // A step of 0x300 a frame makes one full bob in about 85 frames, two units up and two
        // down.
        const auto angle = static_cast<std::uint16_t>((w->id + GameFrameCount) * 0x300u);
        r->bob = 2.0f * std::sin(static_cast<float>(angle) * (6.2831853f / 65536.0f));
    }
    if (r->land) {
        KwObject& node = r->land->node;
        const float y = w->position.y + r->bob;
        // The change since the last frame, so it must be taken before the node is given its new
        // height below.
        const float dy = y - node.position.y;
        // Whoever stands on the platform rides its bob.
        if (CarryRecords* carry = CarryRecordsOf(task))
            for (CarryRecord& c : carry->player) c.displacement = {0.0f, dy, 0.0f};
        node.position.y = y;
    }
    const KwVector land = r->land ? r->land->node.position : KwVector{w->position.x, w->position.y, w->position.z};
    // The flag is on while a player is within reach and the platform is past hidden; counting and
    // fading qualify too.
    if (w->subMode != PlatformHidden && PlayerInSphere(&land, PlatformReach())) w->flags |= 0x100;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void LinkedPlatformSolidDisplay(Task* task) {
    const LinkedPlatformRecord* r = LinkedPlatformRecordOf(task);
    if (r) PlatformDraw(task->work, r, &PlatformModel.model);
}

void LinkedPlatformFadeDisplay(Task* task) {
    const LinkedPlatformRecord* r = LinkedPlatformRecordOf(task);
    if (!r) return;
    // The model's alpha scaled by the fade level.
    const auto alpha = static_cast<std::uint32_t>(std::clamp(r->alpha, 0.0f, 1.0f) * 255.0f);
    PlatformFadeModel.colours[0] = (PlatformColour & 0xFFFFFF00u) | alpha;
    PlatformDraw(task->work, r, &PlatformFadeModel.model);
}

void LinkedPlatformDestruct(Task* task) {
    if (LinkedPlatformRecord* r = LinkedPlatformRecordOf(task)) {
        // The land slot is known just through the record, so the node has to go before the record
        // is freed.
        GimLandNode node = {r->land};
        node.Remove(task);
        r->land = nullptr;
    }
    StageRecordFree(task, PlatformSourceFile);
}

void LinkedItemBoxInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = LinkedItemBoxExec;
    task->displaySorted = EmptyFunc;
    task->destructor = EmptyFunc;
    // A marker whose state is already set skips the wait and makes its box at once, whether or not
    // the pedestal is active.
    task->work->subMode = ObjectSetState(task) ? MarkerMaking : MarkerWaiting;
}

void LinkedItemBoxExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    MarkerLinkFired(task, static_cast<std::uint32_t>(w->rotation[0] & 7));
    if (w->subMode != MarkerMaking) return;
    // Works over two calls: one creates the child, a later one finds it with its work and fills it
    // in. After MarkerDone no new box is made, even if the child is gone.
    if (!task->child) {
        TaskCreateChild(TaskWithWork, ItemBoxAirExec, task);
    } else if (task->child->work) {
        task->child->work->subMode = 1;  // the box belongs to this marker's placement
        MarkerHandOver(task, task->child);
        w->subMode = MarkerDone;
        w->mode = 0;
    }
}

std::uint8_t LinkedSpringLinkOf(const TaskWork* work) {
    const float z = std::trunc(work->scale.z);
    // Converting a float outside the int range is undefined, so such values and NaN, which fails
    // both comparisons, give link 0. The low three bits count: 11.7 becomes 11, link 3, and -1.5
    // becomes -1, link 7.
    const auto whole = (z > -2147483648.0f && z < 2147483648.0f) ? static_cast<std::int32_t>(z) : 0;
    return static_cast<std::uint8_t>(whole & 7);
}

void LinkedSpringInit(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->exec = LinkedSpringExec;
    task->destructor = EmptyFunc;
    // Unlike the item box, a spring marker does not look at its saved state; it waits for the link
    // each time it is set up.
    task->work->subMode = MarkerWaiting;
}

void LinkedSpringBInit(Task* task) {
    LinkedSpringInit(task);
    // Read in LinkedSpringExec, where a nonzero id picks SpringBExec.
    task->work->id = 1;
}

void LinkedSpringExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    if (w->subMode == MarkerWaiting) {
        MarkerLinkFired(task, LinkedSpringLinkOf(w));
        if (w->subMode == MarkerWaiting) TaskFreeChildren(task);
    }
    if (w->subMode != MarkerMaking) return;
    // If the child could not be made, the marker stays in MarkerMaking and tries again next frame;
    // clearing first keeps half-made children from piling up.
    TaskFreeChildren(task);
    Task* child = TaskCreateChild(TaskWithWork, w->id ? SpringBExec : SpringExec, task);
    if (child && child->work) {
        child->work->timer = 40;
        MarkerHandOver(task, child);
        w->subMode = MarkerDone;
        w->mode = 0;
    }
}
