// Stage 28's lock puzzle, in two independent sets (ids 0 and 1): a key that
// players carry and set down on its keyhole, which then flies in and sinks;
// the keyhole's platform sinks with it and the key door rises and stands
// open. The three find each other only through the slots of their id.
#include "src/stg28_Tombrel/Stage28.h"
#include "src/stg28_Tombrel/TombrelInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwObject.h"
#include "src/BossTitanox/TitanoxDraw.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg25_Cryptel/SandglassDoor.h"
#include "src/stg28_Tombrel/SandglassSub.h"

#include <cmath>
#include <cstring>

// Runs three kinds of task that signal each other by polling state. Each run stores its own task
// in the slot for its id. A loose key in state 0 snaps to its hole, flies over it in 1, sinks in 2
// and rests in 3. The hole sees the key's 3 and lowers in its own state 1, and the door sees the
// hole's 1 and starts to rise. A state change is written to nextState and takes effect on that
// task's next run. The setup functions at the end install the exec, display and destructor
// routines, and each destructor empties its slot.
Task* KeySlots[2] = {};
Task* KeyholeSlots[2] = {};
Task* KeyDoorSlots[2] = {};

namespace {

const CollisionShape KeyLooseShapes[3] = {
    {0, ColliFormCylinder, 0x70, 0x00, 0x2400, {0.0f, 2.0f, 0.0f}, 15.0f, 4.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormCylinder, 0x27, 0x00, 0x2000, {0.0f, 2.0f, 0.0f}, 0.2f, 4.5f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0x00, 0, {0.0f, 0.0f, 0.0f}, 3.8f, 0.0f, 0.0f, 0, 0, 0, 0},
};
// Replaces the three loose shapes once the key leaves state 0. Its values match the middle loose
// shape.
const CollisionShape KeyThinShape = {0, ColliFormCylinder, 0x27, 0x00, 0x2000, {0.0f, 2.0f, 0.0f}, 0.2f, 4.5f, 0.0f, 0, 0, 0, 0};
const CollisionShape KeyPartShape = {0, ColliFormSphere, 0x70, 0xD3, 0x440400, {0.0f, 4.5f, 0.0f}, 5.0f, 0.0f, 0.0f, 0, 0, 0, 0};
// The order matters: KeyDoorPanelExec rewrites the size of entry 1, so the box has to stay second.
const CollisionShape KeyDoorPanelShapes[2] = {
    {0, ColliFormOrientedCylinder, 0xFF, 0x0C, 0x2000, {0.0f, 2.5f, 2.5f}, 2.5f, 30.0f, 0.0f, 0, 0, 0, 0x4000},
    {0, ColliFormBox, 0xFF, 0x0C, 0x2000, {0.0f, 25.0f, 2.5f}, 30.0f, 22.5f, 2.5f, 0, 0, 0, 0},
};
const CollisionShape KeyDoorBackShape = {0, ColliFormBox, 0x70, 0x0C, 0x2000, {0.0f, 50.0f, -50.0f}, 100.0f, 100.0f, 10.0f, 0, 0, 0, 0};

KwVector KeyPos(const TaskWork* w) { return {w->position.x, w->position.y, w->position.z}; }
float KeyDistance(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
// Tests the first player only, in three dimensions. With no player task the answer is false.
bool KeyPlayerWithin(const KwVector& at, float r) {
    const TaskWork* p = PlayerTaskWorks[0];
    return p && KeyDistance(KeyPos(p), at) < r;
}
void KeySound(Task* owner, int id) {
    SeRequest(id, owner, 0, 0);
    SeSetVolume(owner, -1, 125);
}

// Laid over the door's velocityWork storage. Both vectors start as the placed position and stay
// fixed: frame is where the surround is drawn, and home.y is the height that panelOffset is added
// to.
struct KeyDoorFrames {
    KwVector frame;
    KwVector home;
};
KeyDoorFrames* KeyDoorFramesOf(Task* t) {
    return t && t->velocityWork ? TaskWorkView<KeyDoorFrames>(t->velocityWork) : nullptr;
}

// Stores this frame's displacement in two places, floats 4 to 6 and 11 to 13 of the extra work.
// Idle states must write zeros too, or the last step's movement would stay there after the object
// has stopped.
void KeyMovementWrite(Task* t, const KwVector& move) {
    if (!t->extraWork) return;
    auto* words = reinterpret_cast<float*>(t->extraWork->storage);
    const float m[3] = {move.x, move.y, move.z};
    for (int i = 0; i < 3; ++i) words[4 + i] = words[11 + i] = m[i];
}

// The result can be null, so callers test it before moving the node. The keyhole and door each
// keep theirs in their work block and release it in their destructor.
MovableLandSlot* KeyLandClaim(Task* task, TombrelLandId id, std::uint32_t clearBits) {
    Angle angles[3];
    HeadingAngles(task->work, angles);
    return TombrelLandClaim(task, id, clearBits, angles, {1.0f, 1.0f, 1.0f}, KeyPos(task->work), 0x48000001u);
}

// ---- Key ------------------------------------------------------------------------------------

void KeyEnter(Task* key, KeyWork* k) {
    TaskWork* w = key->work;
    switch (k->state) {
    case 0:
        // State 0 is entered at creation and again after a trip home through state 4. The second
        // time the work block still exists, so the collision and physics work are not set up
        // twice.
        if (!ComObjWorkOf(key)) {
            ColliInit(key, KeyLooseShapes, 3, 9);
            if (key->velocityWork) ObjectSetHoldClass(w, 10);
            const KwVector at = KeyPos(w);
            key->extraWork = reinterpret_cast<ExtraWork*>(ComObjWorkAlloc(&at));
        }
        if (ComObjWork* c = ComObjWorkOf(key)) {
            c->wallBounce = 0.5f;
            c->groundBounce = 0.25f;
            c->groundFriction = 0.5f;
            // Set, not added: a key sent home meets this a second time.
            c->flags |= 0x18u;
        }
        break;
    case 1:
        ColliInit(key, &KeyThinShape, 1, 4);
        KeySound(key, 8);
        break;
    case 2:
        if (Task* hole = KeyholeSlots[KeySetId(w)]) w->rotation[1] = hole->work->rotation[1];
        // During the flight velocity.y keeps falling by 0.08 a frame even while the height is held
        // at rest; after 100 frames it is -8. Without this reset the key would drop to the bottom
        // of the hole in a single frame instead of sinking.
        k->velocity = {0.0f, 0.0f, 0.0f};
        break;
    case 3: KeySound(key, 9); break;
    case 4: w->position = {k->home.x, k->home.y, k->home.z}; break;
    default: break;
    }
}

void KeyHum(Task* key) {
    if (KeyPlayerWithin(KeyPos(key->work), 100.0f)) SeRequestOnTaskTimed(key, 6, 0xF1, 15);
}

// Does one frame of the current state. It changes state only by setting nextState, so the entry
// work for the new state happens on the following run.
void KeyFrame(Task* key, KeyWork* k) {
    TaskWork* w = key->work;
    Task* hole = KeyholeSlots[KeySetId(w)];
    switch (k->state) {
    case 0: {
        // A carried key takes its angles from whichever player holds it and returns early. The
        // keyhole and return tests below are therefore reached only once it has been put down.
        if (w->flags & ComObjCarried) {
            for (int p = 0; p < 2; ++p) {
                const CharacterWork* cw = PlayerCharacterWorks[p];
                const TaskWork* pw = PlayerTaskWorks[p];
                if (cw && pw && cw->heldObject == key) {
                    w->rotation[0] = pw->rotation[0];
                    w->rotation[1] = 0x4000 - pw->rotation[1];
                    w->rotation[2] = pw->rotation[2];
                    break;
                }
            }
            ComObjPhysMove(key);
            return;
        }
        w->rotation[0] = w->rotation[2] = 0;
        if (KeyAtKeyhole(key)) {
            k->nextState = 1;
            // The loose collision and the carry physics are dropped before state 1 begins, because
            // from there the key's position is driven directly by this function. KeyEnter then
            // gives it the thin shape on the next run.
            ColliFree(key);
            ComObjWorkFree(key);
            w->flags &= static_cast<std::uint16_t>(~0x240u);
            return;
        }
        // The way back for a key left far away: when KeyCanReturn allows it, player one coming
        // within 15 of the home spot sends the key there through state 4.
        if (KeyCanReturn(key) && KeyPlayerWithin(k->home, 15.0f)) {
            k->nextState = 4;
            return;
        }
        KeyHum(key);
        ComObjPhysMove(key);
        return;
    }
    case 1:
        if (hole) {
            const TaskWork* h = hole->work;
            w->rotation[1] += 0x180;
            KwVector d = {h->position.x - w->position.x, 0.0f, h->position.z - w->position.z};
            const float len = std::sqrt(d.x * d.x + d.z * d.z);
            // Directly above the hole the length is zero, and the zero vector avoids a division by
            // it.
            const KwVector n = len > 0.0f ? KwVector{d.x / len, 0.0f, d.z / len} : KwVector{0.0f, 0.0f, 0.0f};
            // The pull of 0.02 and the 0.9 damping settle at 0.18 a frame, since (0.18 + 0.02) *
            // 0.9 = 0.18. The key therefore glides in at a limited speed however far off it was
            // set down.
            k->velocity.x = (k->velocity.x + n.x * 0.02f) * 0.9f;
            k->velocity.z = (k->velocity.z + n.z * 0.02f) * 0.9f;
            k->velocity.y -= 0.08f;
            const float rest = h->position.y + 10.0f;
            // Arrival means the height is exactly rest and the horizontal gap is shorter than one
            // frame's travel, which stops the key from overshooting. The exact comparison works
            // because std::max below returns rest itself. After 900 frames the key is placed there
            // regardless, so the puzzle cannot hang on a key that circles.
            if ((w->position.y == rest &&
                 d.x * d.x + d.z * d.z < k->velocity.x * k->velocity.x + k->velocity.z * k->velocity.z) ||
                k->frames > 900) {
                w->position = {h->position.x, rest, h->position.z};
                k->nextState = 2;
            } else {
                w->position.x += k->velocity.x;
                w->position.z += k->velocity.z;
                w->position.y = std::max(w->position.y + k->velocity.y, rest);
            }
        }
        ColliRegister(key);
        return;
    case 2:
        if (hole) {
            // The sink covers 10 - 7.1281 = 2.8719 units from a standing start. At 0.08 more speed
            // each frame the total after 8 frames is 0.08 * 36 = 2.88, so the key reaches the
            // bottom on the eighth frame and is set to it exactly.
            const float bottom = hole->work->position.y + 7.1281f;
            k->velocity.y -= 0.08f;
            w->position.y += k->velocity.y;
            if (w->position.y <= bottom || k->frames > 180) {
                w->position.y = bottom;
                k->nextState = 3;
            }
        }
        KeyHum(key);
        ColliRegister(key);
        return;
    // The key no longer moves itself here; the keyhole lowers it. This state is also the signal
    // that the keyhole waits for.
    case 3: ColliRegister(key); return;
    case 4: k->nextState = 0; return;
    default: return;
    }
}

// A pending state is entered and gets its first frame in the same call. The counter restarts at 0
// on entry and goes up after the frame, so KeyFrame sees 0 on the first one.
void KeyStep(Task* key, KeyWork* k) {
    if (k->nextState != -1) {
        k->state = k->nextState;
        k->nextState = -1;
        k->frames = 0;
        KeyEnter(key, k);
    }
    KeyFrame(key, k);
    ++k->frames;
}

void KeyExec(Task* key) {
    KeyWork* k = KeyWorkOf(key);
    if (!k) return;
    KeySlots[KeySetId(key->work)] = key;
    KeyStep(key, k);
}

// Keeps the child's collision on the key, wherever it is carried or moved. The child does nothing
// without a parent or work.
void KeyPartExec(Task* child) {
    if (!child->parent || !child->work) return;
    child->work->position = child->parent->work->position;
    ColliRegister(child);
}

// A one-second beat at 60 frames a second, with a quick rise and a slow fall: 0.4 at count 0, full
// 1.0 at counts 14 and 15, and back to 0.4 at 59.
float KeyPulse() {
    const std::uint32_t c = GameFrameCount % 60;
    const float q = c < 15 ? static_cast<float>(c) / 14.0f : static_cast<float>(59 - c) / 44.0f;
    return 0.4f + 0.6f * q;
}

// Restores the draw flags and clears the constant colour afterwards, so the fittings and later
// models are not drawn with the pulse.
void KeyDrawPulsing() {
    const float p = KeyPulse();
    const std::uint32_t control = kwDrawControlFlags;
    SetConstantMaterialColor(1.0f, p, p, p);
    kwDrawControlFlags = (kwDrawControlFlags & ~0x220u) | 0x10u;
    kwDrawChunkModel(TombrelModel(TrKey));
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwDrawControlFlags = control;
}

void KeyDisplay(Task* key) {
    const KeyWork* k = KeyWorkOf(key);
    if (!k) return;
    const TaskWork* w = key->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    if (w->rotation[0]) kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    // A key lying loose pulses; one that is carried or already in the lock is drawn plainly.
    if (k->state != 0 || (w->flags & ComObjCarried)) kwDrawChunkModel(TombrelModel(TrKey));
    else KeyDrawPulsing();
    kwDrawChunkModel(TombrelModel(TrKeyFittings));
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), k->home.x, k->home.y, k->home.z);
    // While a return is possible, a pulsing copy of the key stands at its home to show where to
    // fetch it. The pedestal is drawn there in every state.
    if (KeyCanReturn(key)) {
        KeyDrawPulsing();
        kwDrawChunkModel(TombrelModel(TrKeyFittings));
    }
    kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, 0.2f, 0.0f);
    kwDrawChunkModel(TombrelModel(TrKeyPedestal));
    kwPopMatrixStack();
}

void KeyFree(Task* key) {
    ComObjWorkFree(key);
    KeyWork* k = KeyWorkOf(key);
    // The state has to be copied to the set status before the work block is freed.
    if (k && key->setStatus) key->setStatus->state = static_cast<std::uint8_t>(k->state);
    if (k) MemFree(k, "o_tr_key", 530);
    key->auxWork = nullptr;
    const int id = KeySetId(key->work);
    // The slot is emptied only if it still holds this task, so a key of the same id that has since
    // registered is not lost.
    if (KeySlots[id] == key) KeySlots[id] = nullptr;
}

// ---- Keyhole --------------------------------------------------------------------------------

void KeyholeMove(Task* hole, float dy) { KeyMovementWrite(hole, {0.0f, dy, 0.0f}); }

// Waits in state 0 until the key of its id rests in state 3, lowers in state 1, then stays down in
// state 2. The task's own position never changes; the descent lives in offset, which the land node
// and the display add on.
void KeyholeExec(Task* hole) {
    KeyholeWork* h = KeyholeWorkOf(hole);
    if (!h) return;
    TaskWork* w = hole->work;
    const int id = KeySetId(w);
    KeyholeSlots[id] = hole;
    if (h->nextState != -1) {
        h->state = h->nextState;
        h->nextState = -1;
        h->frames = 0;
    }
    Task* key = KeySlots[id];
    switch (h->state) {
    case 0:
        KeyholeMove(hole, 0.0f);
        if (key && KeyWorkOf(key) && KeyWorkOf(key)->state == 3) h->nextState = 1;
        if (KeyPlayerWithin(KeyPos(w), 100.0f)) SeRequestOnTaskTimed(hole, 7, 0, 15);
        break;
    case 1: {
        float step = 0.0f;
        if (KeyholeLower(h->offset, step)) h->nextState = 2;
        KeyholeMove(hole, -step);
        if (h->land) h->land->node.position.y = w->position.y + h->offset;
        // The key goes down by the same step as the platform, so it stays seated. Over the full
        // 7.5 it ends 7.1281 - 7.5 = -0.3719 from the hole's own height.
        if (key) key->work->position.y -= step;
        if (KeyPlayerWithin(KeyPos(w), 100.0f)) SeRequestOnTaskTimed(hole, 7, 0, 15);
        break;
    }
    default: KeyholeMove(hole, 0.0f); break;
    }
    ++h->frames;
    w->flags |= 0x100u;
}

// Puts the scaled level in the top byte over full white. For example q 0.5 with scale 255
// truncates to 127 and gives 0x7FFFFFFF.
std::uint32_t KeyTint(float q, float scale) { return static_cast<std::uint32_t>(q * scale) * 0x1000000u + 0xFFFFFFu; }

void KeyholeDisplay(Task* hole) {
    const KeyholeWork* h = KeyholeWorkOf(hole);
    if (!h) return;
    const TaskWork* w = hole->work;
    const std::uint32_t f = GameFrameCount;
    std::uint32_t main = 0xFFFFFFFFu, lamps[3];
    // While waiting, the platform glows over 180 frames and the three lamps follow one another 30
    // frames apart. Once the key is in, the platform is drawn at full tint and the lamps flash
    // together every 60 frames, rising in 5 and fading over the rest.
    if (h->state == 0) {
        const std::uint32_t t = f % 180;
        main = KeyTint(t < 90 ? static_cast<float>(t) / 89.0f : static_cast<float>(179 - t) / 90.0f, 192.0f);
        for (std::uint32_t i = 0; i < 3; ++i) {
            const std::uint32_t ti = (f - 30u * i) % 180u;
            lamps[i] = KeyTint(ti < 60 ? static_cast<float>(ti) / 60.0f : static_cast<float>(179 - ti) / 119.0f, 255.0f);
        }
    } else {
        const std::uint32_t c = f % 60;
        const std::uint32_t t = KeyTint(c < 5 ? static_cast<float>(c) * 0.25f : static_cast<float>(59 - c) / 54.0f, 255.0f);
        lamps[0] = lamps[1] = lamps[2] = t;
    }
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y + 0.2f, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwDrawChunkModel(TombrelModel(TrKeyholeBase));
    // The base is already drawn, so only the platform and the lamps, which share this matrix, move
    // down with offset.
    kwTranslateMatrix(m, 0.0f, h->offset, 0.0f);
    CnkModelDrawTint(main, TombrelModel(TrKeyholePlatform));
    for (int i = 0; i < 3; ++i) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), -6.0f + 6.0f * static_cast<float>(i), 0.0f, 13.0f);
        CnkModelDrawTint(lamps[i], TombrelModel(TrKeyholeLamp));
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void KeyholeFree(Task* hole) {
    KeyholeWork* h = KeyholeWorkOf(hole);
    if (h) {
        LandObjectTaskRelease(hole, h->land);
        MemFree(h, "o_tr_keyhole", 458);
    }
    hole->auxWork = nullptr;
    const int id = KeySetId(hole->work);
    if (KeyholeSlots[id] == hole) KeyholeSlots[id] = nullptr;
}

// ---- Key door -------------------------------------------------------------------------------

bool KeyDoorTouched(Task* panel) {
    CollisionRecord* r = panel ? panel->work->collision : nullptr;
    // The touch mark is cleared only when the hit belongs to a player. Each accepted touch is
    // therefore used once, and a touch by anything else leaves the mark in place.
    if (!r || !(r->flags & ColliRecTouched)) return false;
    const CollisionHit* hit = ColliFindPlayerHit(panel);
    if (!hit || !hit->other) return false;
    r->flags &= static_cast<std::uint16_t>(~ColliRecTouched);
    return true;
}

// With a positive frame count the sound goes through the timed request; zero asks for a single
// play.
void KeyDoorSound(Task* door, int id, int frames) {
    const float at[3] = {door->work->position.x, door->work->position.y, door->work->position.z};
    if (frames > 0) SeRequestAtTimed(id, at, door, 0, 100, frames);
    else SeRequestAt(id, at, door, 0, 100);
}

// States: 0 shut, 1 rising, 2 raised, 3 falling, 4 down with no way out. The states only set
// panelOffset; the shared code after the switch turns it into position, movement and land height,
// so all three agree on each frame.
void KeyDoorExec(Task* door) {
    KeyDoorWork* d = KeyDoorWorkOf(door);
    KeyDoorFrames* f = KeyDoorFramesOf(door);
    if (!d || !f) return;
    TaskWork* w = door->work;
    const int id = KeySetId(w);
    KeyDoorSlots[id] = door;
    if (d->nextState != -1) {
        d->state = d->nextState;
        d->nextState = -1;
    }
    Task* hole = KeyholeSlots[id];
    switch (d->state) {
    case 0:
        // Reads only the keyhole's state 1. The platform's descent of 7.5 at 0.02 a frame takes
        // about 375 frames, the same length as the door's rise.
        if (hole && KeyholeWorkOf(hole) && KeyholeWorkOf(hole)->state == 1) {
            d->frames = 0;
            d->nextState = 1;
        }
        break;
    case 1:
        if (!hole) break;
        ++d->frames;
        d->panelOffset = KeyDoorRise(d->frames);
        if (d->frames >= 375) {
            KeyDoorShake(door);
            d->panelOffset = 50.0f;
            d->nextState = 2;
        }
        // Tested after the end of the rise, so a touch on the last frame wins: the offset goes
        // back to 0 and state 4 replaces state 2.
        if (KeyDoorTouched(d->panel)) {
            d->panelOffset = 0.0f;
            KeyDoorSound(door, 2, 0);
            d->nextState = 4;
        }
        KeyDoorSound(door, 1, 15);
        break;
    case 2:
        if (hole && KeyDoorTouched(d->panel)) {
            d->panelOffset = 50.0f;
            d->nextState = 3;
            d->frames = 0;
        }
        break;
    case 3:
        ++d->frames;
        d->panelOffset = KeyDoorFall(d->frames);
        if (d->frames >= 30) {
            KeyDoorShake(door);
            d->panelOffset = 0.0f;
            KeyDoorSound(door, 2, 0);
            d->nextState = 4;
        }
        break;
    default: break;
    }
    const KwVector old = KeyPos(w);
    w->position.y = f->home.y + d->panelOffset;
    // The movement is the difference between the new and old positions, so it also covers the
    // sudden changes of offset as well as the smooth ones.
    KeyMovementWrite(door, {w->position.x - old.x, w->position.y - old.y, w->position.z - old.z});
    const KwVector at = KeyPos(w);
    if (d->land) d->land->node.position = at;
    if (PlayerInSphere(&at, 81.0f)) w->flags |= 0x100u;
    else w->flags &= static_cast<std::uint16_t>(~0x100u);
}

void KeyDoorPanelExec(Task* panel) {
    Task* door = panel->parent;
    const KeyDoorWork* d = KeyDoorWorkOf(door);
    if (!d || !panel->work) return;
    panel->work->position = door->work->position;
    panel->work->rotation[1] = door->work->rotation[1];
    // The box has a size of 30 when the panel is down and 22.5 while it is raised or moving.
    // ColliCalcRadius follows because the shape's size may just have changed.
    if (CollisionRecord* r = panel->work->collision; r && r->shapeCount >= 2)
        r->shapes[1].b = (d->state == 0 || d->state == 4) ? 30.0f : 22.5f;
    ColliCalcRadius(panel);
    ColliRegister(panel);
}

void KeyDoorPanelAt(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
}

void KeyDoorDisplay(Task* door) {
    KeyDoorFrames* f = KeyDoorFramesOf(door);
    if (!f || !KeyDoorWorkOf(door)) return;
    const TaskWork* w = door->work;
    const std::uint32_t control = kwDrawControlFlags;
    kwDrawControlFlags |= 0x2400u;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, f->frame.x, f->frame.y, f->frame.z);
    if (w->rotation[1]) kwRotateMatrixY(m, static_cast<Angle>(w->rotation[1]));
    kwTranslateMatrix(m, 0.0f, 0.0f, -6.0f);
    kwDrawChunkModel(TombrelModel(TrKeyDoorFrame));
    kwPopMatrixStack();
    // A see-through panel is skipped here and drawn by KeyDoorLateDisplay under the opposite test,
    // so it is not drawn in both passes. The frame uses its stored position and stays put while
    // the panel moves.
    if (!KeyDoorSeeThrough(door)) {
        kwPushMatrixStack();
        KeyDoorPanelAt(w);
        kwDrawChunkModel(TombrelModel(TrKeyDoorPanel));
        kwPopMatrixStack();
    }
    kwDrawControlFlags = control;
}

void KeyDoorLateDisplay(Task* door) {
    if (!KeyDoorWorkOf(door) || !KeyDoorSeeThrough(door)) return;
    kwPushMatrixStack();
    KeyDoorPanelAt(door->work);
    SeeThroughDraw(TombrelModel(TrKeyDoorPanel));
    kwPopMatrixStack();
}

void KeyDoorFree(Task* door) {
    KeyDoorWork* d = KeyDoorWorkOf(door);
    if (d) {
        // The land slot is read from the work block, so it must be released before the block is
        // freed.
        LandObjectTaskRelease(door, d->land);
        MemFree(d, "o_tr_keydoor", 568);
    }
    door->auxWork = nullptr;
    const int id = KeySetId(door->work);
    if (KeyDoorSlots[id] == door) KeyDoorSlots[id] = nullptr;
}

} // namespace

KeyWork* KeyWorkOf(const Task* task) { return task ? reinterpret_cast<KeyWork*>(task->auxWork) : nullptr; }
KeyholeWork* KeyholeWorkOf(const Task* task) { return task ? reinterpret_cast<KeyholeWork*>(task->auxWork) : nullptr; }
KeyDoorWork* KeyDoorWorkOf(const Task* task) { return task ? reinterpret_cast<KeyDoorWork*>(task->auxWork) : nullptr; }

// The whole part of scale.z, without its sign, picks the set by being even or odd: -3.7 becomes 3
// and gives set 1. The result is always a valid slot index for ordinary placement values.
int KeySetId(const TaskWork* w) { return static_cast<int>(std::fabs(w->scale.z)) % 2; }

// The key must be near horizontally and within 2 of the height where its flight ends. With the
// hole at y 0, a key at 8.5 passes and one at 7.9 does not.
bool KeySnaps(const KwVector& key, const KwVector& hole) {
    return DistanceXZ(&hole, &key) < 23.3556f && std::fabs(key.y - (hole.y + 10.0f)) < 2.0f;
}

int KeyAtKeyhole(Task* key) {
    const KeyWork* k = KeyWorkOf(key);
    Task* hole = KeyholeSlots[KeySetId(key->work)];
    return hole && k && k->state == 0 && KeySnaps(KeyPos(key->work), KeyPos(hole->work)) ? 1 : 0;
}

// A loose key may go home when it is at least 150 away and the move would not be seen. It counts
// as seen only if both the key and its home are on screen and within 300 of the camera. With no
// camera view the return is allowed.
int KeyCanReturn(Task* key) {
    const KeyWork* k = KeyWorkOf(key);
    if (!k || k->state != 0) return 0;
    const KwVector at = KeyPos(key->work);
    if (KeyDistance(at, k->home) < 150.0f) return 0;
    const int screen = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount ? CameraCurrentScreen : 0;
    const CameraView* view = CameraViews[screen];
    if (!view) return 1;
    KwVector home = k->home, key3 = at;
    const bool seen = PointOnScreen(&key3) && PointOnScreen(&home) && KeyDistance(at, view->pos) < 300.0f &&
                      KeyDistance(k->home, view->pos) < 300.0f;
    return seen ? 0 : 1;
}

// Moves down 0.02 a call and trims the last step so that the sum is exactly 7.5. From -7.49 the
// next value would be -7.51, so step becomes 0.01, offset becomes -7.5 and the result is true.
bool KeyholeLower(float& offset, float& step) {
    const float next = offset - 0.02f;
    if (next > -7.5f) {
        offset = next;
        step = 0.02f;
        return false;
    }
    step = offset + 7.5f;
    offset = -7.5f;
    return true;
}

// A steady climb: frame 150 gives 20 and frame 375 the full 50.
float KeyDoorRise(std::int32_t frames) { return static_cast<float>(frames) / 375.0f * 50.0f; }

// A quarter turn of cosine, so the drop starts gently and speeds up: 50 at frame 0, about 35.4 at
// frame 15 and 0 at frame 30.
float KeyDoorFall(std::int32_t frames) {
    return kwGetCosine(static_cast<Angle>(static_cast<std::int32_t>(static_cast<float>(frames) / 30.0f * 16384.0f))) * 50.0f;
}

void KEY(Task* key) {
    Task* part = TaskCreateChild(TaskWithWork, KeyPartExec, key);
    if (!part) return;
    part->work->position = key->work->position;
    ColliInit(part, &KeyPartShape, 1, 9);
    part->work->objectClass = 6;
    auto* k = static_cast<KeyWork*>(MemAlloc(sizeof(KeyWork), "o_tr_key", 479));
    if (!k) {
        // If the work block cannot be had, the child frees itself on its next run, and the key is
        // left without exec or display.
        part->exec = TaskFree;
        return;
    }
    std::memset(k, 0, sizeof *k);
    k->home = KeyPos(key->work);
    k->state = 0;
    // Zero is a real state, so after the clearing "no change pending" must be set to -1. State 0
    // is entered directly below, and the first KeyStep does not enter it again.
    k->nextState = -1;
    key->auxWork = reinterpret_cast<AuxWork*>(k);
    KeyEnter(key, k);
    KeySlots[KeySetId(key->work)] = key;
    key->exec = KeyExec;
    key->display = KeyDisplay;
    key->destructor = KeyFree;
}

void KEYHOLE(Task* hole) {
    if (ObjectRangeCheckDefault(hole)) return;
    auto* h = static_cast<KeyholeWork*>(MemAlloc(sizeof(KeyholeWork), "o_tr_keyhole", 432));
    if (!h) return;
    std::memset(h, 0, sizeof *h);
    h->nextState = -1;
    hole->auxWork = reinterpret_cast<AuxWork*>(h);
    KeyholeSlots[KeySetId(hole->work)] = hole;
    hole->exec = KeyholeExec;
    hole->display = KeyholeDisplay;
    hole->destructor = KeyholeFree;
    h->land = KeyLandClaim(hole, TrLandKeyhole, 7u);
}

void KEYDOOR(Task* door) {
    if (ObjectRangeCheckDefault(door)) return;
    Task* back = TaskCreateChild(TaskWithWork, DoorChildExec, door);
    // Each creation is tried only if the one before it succeeded, so d alone tells whether
    // everything exists. On failure the children made so far are freed and the door gets no
    // routines.
    Task* panel = back ? TaskCreateChild(TaskWithWork, KeyDoorPanelExec, door) : nullptr;
    auto* d = panel ? static_cast<KeyDoorWork*>(MemAlloc(sizeof(KeyDoorWork), "o_tr_keydoor", 549)) : nullptr;
    if (!d) {
        if (panel) TaskFree(panel);
        if (back) TaskFree(back);
        return;
    }
    std::memset(d, 0, sizeof *d);
    d->nextState = -1;
    d->panel = panel;
    d->back = back;
    door->auxWork = reinterpret_cast<AuxWork*>(d);
    TaskWork* w = door->work;
    KeyDoorSlots[KeySetId(w)] = door;
    door->exec = KeyDoorExec;
    door->display = KeyDoorDisplay;
    door->displayLate = KeyDoorLateDisplay;
    door->destructor = KeyDoorFree;
    d->land = KeyLandClaim(door, TrLandKeyDoor, 3u);
    if (KeyDoorFrames* f = KeyDoorFramesOf(door)) f->frame = f->home = KeyPos(w);
    ColliInit(panel, KeyDoorPanelShapes, 2, 4);
    ColliInit(back, &KeyDoorBackShape, 1, 4);
    for (Task* c : {panel, back}) {
        c->work->position = w->position;
        c->work->rotation[0] = c->work->rotation[2] = 0;
        c->work->rotation[1] = w->rotation[1];
    }
}
