// The pet garden's key: dropped by a pet container, it bounces to rest and
// turns; a player who touches the resting key collects it, and a small copy
// flies through screen space to the corner while a jingle plays. The stage's
// key flag is set when it arrives (or when the flight is cut short).
#include "src/OBJECT/GimmickInternal.h"

#include "graphics/kw/KwDepthState.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

// The flight in progress, or null. It blocks a second flight and already counts as holding the key
// before LumoKeyTaken is set.
Task* LumoKeyFlight = nullptr;

namespace {

enum : std::uint8_t { KeyBouncing = 1, KeyResting = 2 };
constexpr std::intptr_t KeyLifeFrames = 3600;
const KwVector KeyCorner = {-43.0f, 30.0f, -100.0f};

const CollisionShape KeyShape = {0, ColliFormSphere, 0xB0, 0xE0, 0xF80000, {0, 5, 0}, 5.0f, 0, 0, 0, 0, 0, 0};

// A bouncing key is shown only on odd frames and so flickers; a resting one is shown on all.
bool KeyShown(const TaskWork* w) { return w->subMode == KeyResting || (GameFrameCount & 1); }

// Changes the current matrix in place, so callers push before and pop after. Model and glow both
// go through it, which keeps the glow on the bow.
void KeyModelAt(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 5.0f, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwRotateMatrixX(m, 0x1555);
}

// The glow on the key's bow (its model's child node), in the key list's third
// picture, alpha-blended.
void KeyGlowDraw(std::uint32_t flags, float depthOffset) {
    const KwVector bow = GimTreeRoot(GimTree::Key)->child->position;
    GimTexSet(GimTex::Key);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    SpriteDrawTex(2, &bow, 0, 1.0f, 1.0f, 0xFFFFFFFFu, flags, depthOffset);
}

} // namespace

Task* ObjectLumoKeyCreate(const KwVector* position, float floor, float upwardSpeed) {
    Task* task = TaskCreate(2, ObjectLumoKeyExec, "ObjectLumoKeyExec");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* w = task->work;
    w->position = {position->x, position->y, position->z};
    GimmickModelsBuild();
    task->display = ObjectLumoKeyDisplay;
    task->displaySorted = ObjectLumoKeyGlow;
    task->destructor = EmptyFunc;
    ColliInit(task, &KeyShape, 1, 6);
    w->rotation[0] = w->rotation[2] = 0;
    w->subMode = KeyBouncing;
    // The scale fields hold motion, not size: x is the floor height and y the vertical speed. The
    // user word counts the key's age in updates.
    w->scale.x = floor;
    w->scale.y = upwardSpeed;
    task->userData.word = 0;
    return task;
}

void ObjectLumoKeyExec(Task* task) {
    TaskWork* w = task->work;
    if (task->userData.word <= KeyLifeFrames && !LumoKeyTaken) {
        ++task->userData.word;
    } else {
        // Past its life the key still stays while a player is within 800 units; once LumoKeyTaken
        // is set it goes whatever the distance.
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        if (!PlayerInSphere(&at, 800.0f) || LumoKeyTaken) {
            task->exec = TaskFree;
            return;
        }
    }
    w->position.y += w->scale.y;
    // Landing reverses the speed and keeps 60 percent: a fall at 2.0 rises at 1.2, or 1.102 after
    // the drag and gravity below. A landing slower than 0.5 leaves less than 0.3 and counts as
    // rest. The clamp to the floor lets gravity go on acting on a resting key.
    if (w->position.y <= w->scale.x) {
        w->scale.y *= -0.6f;
        w->position.y = w->scale.x;
        if (std::fabs(w->scale.y) < 0.3f) w->subMode = KeyResting;
    }
    w->scale.y = w->scale.y * 0.985f - 0.08f;
    ColliHitCursorReset();
    // Hits are looked up only at rest, so a key still bouncing can't be collected although it is
    // registered for collision too.
    const CollisionHit* hit = w->subMode == KeyResting ? ColliFindPlayerHit(task) : nullptr;
    if (hit && hit->other) {
        w->scale.y = 2.5f;
        w->subMode = KeyBouncing;
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        LumoKeyTaskStart(&at);
        ObjectDeletePermanent(task);
    } else {
        ColliRegister(task);
    }
    w->rotation[1] += 0x200;
}

void ObjectLumoKeyDisplay(Task* task) {
    const TaskWork* w = task->work;
    if (!w || !KeyShown(w)) return;
    GimTexSet(GimTex::Key);
    kwPushMatrixStack();
    KeyModelAt(w);
    GimDraw(GimCnk::Key);
    kwPopMatrixStack();
    if (!MarukageModel) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // The shadow takes the floor height, not the key's, so it stays down while the key bounces.
    // The step of -1 follows the turn and therefore swings round with it.
    kwTranslateMatrix(m, w->position.x, w->scale.x + 0.1f, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(m, 0.0f, 0.0f, -1.0f);
    kwScaleCurrentMatrix(2.0f, 1.0f, 3.0f);
    MarukageDraw();
    kwPopMatrixStack();
}

void ObjectLumoKeyGlow(Task* task) {
    const TaskWork* w = task->work;
    if (!w || !KeyShown(w)) return;
    kwPushMatrixStack();
    KeyModelAt(w);
    KeyGlowDraw(0, 0.0f);
    kwPopMatrixStack();
}

std::int32_t LumoKeyHeld() { return LumoKeyTaken || LumoKeyFlight ? 1 : 0; }

Task* LumoKeyTaskStart(const KwVector* position) {
    if (LumoKeyTaken || LumoKeyFlight) return nullptr;
    Task* task = TaskCreate(3, LumoKeyTask, "LumoKeyTask");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    GimmickModelsBuild();
    TaskWork* w = task->work;
    task->display = LumoKeyTaskDisplay;
    // Installed only once the work block exists, so a start that fails above frees the task
    // without marking the key as taken.
    task->destructor = LumoKeyTaskDestruct;
    w->scale.z = 1.0f;
    LumoKeyFlight = task;
    // Without a position the key starts in the corner: its distance is 0, so the first update
    // already shrinks it and sets LumoKeyTaken.
    if (position) {
        w->mode = 1;
        w->position = {position->x, position->y, position->z};
    } else {
        w->mode = 0;
        w->position = {KeyCorner.x, KeyCorner.y, KeyCorner.z};
    }
    SeRequest(0x8006, nullptr, 0, 0);
    return task;
}

void LumoKeyTask(Task* task) {
    TaskWork* w = task->work;
    if (w->mode == 1) {
        // The collection point into view space, once.
        const KwVector world = {w->position.x, w->position.y, w->position.z};
        KwVector view;
        kwTransformPoint(kwGetCurrentMatrix(), &view, &world, 0);
        w->position = {view.x, view.y, view.z};
        w->mode = 0;
        return;
    }
    const KwVector d = {KeyCorner.x - w->position.x, KeyCorner.y - w->position.y, KeyCorner.z - w->position.z};
    const float d2 = d.x * d.x + d.y * d.y + d.z * d.z;
    // The timer drives the wobble and spin in the display, so the key turns three times as fast
    // while its squared distance is 600 or more.
    w->timer = static_cast<std::uint16_t>(w->timer + (d2 >= 600.0f ? 3 : 1));
    const bool narrow = huddraw::ScreenWidth() / huddraw::ScreenHeight() < 1.6f;
    const float shrinkBelow = narrow ? 300.0f : 200.0f, takenBelow = narrow ? 105.0f : 100.0f;
    const float drift = narrow ? 1.0f : -1.5f, endBelow = narrow ? 0.2f : 0.4f;
    // The limits are squared distances. Losing a tenth of its size each time, the key needs 9
    // shrinking updates to pass the 0.4 limit and 16 to pass 0.2.
    if (d2 < shrinkBelow) w->scale.z *= 0.9f;
    if (d2 < takenBelow) LumoKeyTaken = 1;
    w->position.x += 0.1f * d.x + drift;
    w->position.y += 0.1f * d.y;
    w->position.z += 0.1f * d.z;
    if (w->scale.z < endBelow) task->exec = TaskFree;
}

void LumoKeyTaskDisplay(Task* task) {
    const TaskWork* w = task->work;
    // In mode 1 the position is still in world space and would be drawn in the wrong place.
    if (!w || w->mode == 1) return;
    const float s = 0.1f * std::sin(GimRadians(w->timer * 0x300));
    const float size = w->scale.z;
    EffFogSwitch(false);
    GimTexSet(GimTex::Key);
    // The position is in view space: no view matrix, and never culled.
    KwModel* key = GimChunk(GimCnk::Key);
    // The key on the ground draws the same chunk, so the radius is saved and put back at the end.
    const float radius = key->radius;
    key->radius = 0.0f;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    *m = kwIdentityMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, static_cast<Angle>(w->timer * 0x120));
    // Squash and stretch: at full size, s = 0.1 gives 1.1 across and 0.72 in height, s = -0.1
    // gives 0.9 and 0.88.
    kwScaleCurrentMatrix((1.0f + s) * size, 0.8f * (1.0f - s) * size, (1.0f + s) * size);
    // Over everything on the screen: depth off, and held off through the draw.
    const std::uint8_t lock = kwDepthStateLock;
    kwSetDepthState(0, 0);
    kwDepthStateLock = 1;
    kwDrawChunkModel(key);
    kwDepthStateLock = lock;
    kwReapplyDepthState();
    KeyGlowDraw(0x800, 1.05f);
    kwPopMatrixStack();
    key->radius = radius;
    EffFogSwitch(true);
}

void LumoKeyTaskDestruct(Task* task) {
    // Set again on destruction, so a flight that ends before it comes near the corner still yields
    // the key. The pointer is cleared only if it names this task.
    LumoKeyTaken = 1;
    if (LumoKeyFlight == task) LumoKeyFlight = nullptr;
}
