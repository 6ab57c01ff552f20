// The parked mine cart that an attack smashes (dust, a bounce, 20 points, flying
// pieces, gone for good) and the hanging lamp that lights a near player.
#include "src/stg07_Sulvane/Stage07Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/c_colli/Collision.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

namespace {

// The box is given by its centre and half sizes, and matches the drawn cart: y 4 plus or minus 4
// covers 0 to 8.
const CollisionShape SvCartShapes[1] = {{0, ColliFormBox, 0x70, 0xE0, 0, {0, 4, 0}, 15, 4, 10, 0, 0, 0, 0}};
const CollisionShape SvLampShapes[1] = {{0, ColliFormSphere, 0x77, 0x00, 0, {0, 0, 0}, 9, 0, 0, 0, 0, 0, 0}};

// Whether a player attack touched the task's collision this frame.
bool SvAttacked(Task* task) {
    const TaskWork* w = task->work;
    // The touched flag is the cheap test that ends most calls before any hit is looked up.
    if (!w->collision || !(w->collision->flags & ColliRecTouched)) return false;
    // The attack test walks the record's hits itself: ask it about the first player's.
    ColliHitCursorReset();
    // PlayerAttackHit moves through the same hits, so calling it inside a loop over
    // ColliFindPlayerHit would disturb the loop. Only the first hit is therefore taken.
    const CollisionHit* hit = ColliFindPlayerHit(task);
    return hit && hit->other && PlayerAttackHit(task, hit->other);
}

// The break of a cart or barrel: its piece tree thrown apart at state 2,
// gone for good after state 4.
void SvBreakStep(Task* task, int parts, float rise) {
    // `id` is the break state: 0 intact, 1 set by SulvaneBreakBurst, then one more each call. The
    // calls see 1, 2 (pieces fly), 3, 4 and 5, and the fifth deletes the object.
    TaskWork* w = task->work;
    if (w->id == 2) {
        // One array shared by all breaking objects and refilled before each throw. Its size is the
        // upper limit for `parts`.
        static EfCrash3DPart pieces[7];
        const SulvaneSolid piece = SulvaneModel(SvTruckPiece);
        // Sets the pieces in rows of three, x at -6, 0 and 6, each row 4 higher. Piece 6 of a cart
        // starts alone at (-6, 8).
        for (int i = 0; i < parts; ++i)
            pieces[i] = {SulvaneObjectTexList(), piece.drawn, {static_cast<float>(i % 3) * 6.0f - 6.0f,
                                                               static_cast<float>(i / 3) * 4.0f, 0.0f}, {0, 0, 0}};
        const KwVector at = {w->position.x, w->position.y, w->position.z};
        const KwVector up = {0.0f, rise, 0.0f};
        EfCrash3DObject(w->rotation[1], &at, pieces, parts, 0.9f, 0.5f, w->position.y - 10000.0f, &up, EfCrashGcModel);
    }
    if (w->id > 4) {
        // The task must not be touched after this, hence the return before the count.
        ObjectDeletePermanent(task);
        return;
    }
    ++w->id;
}

void SvCartExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    SulvaneObjectWork* work = SulvaneWorkOf(task);
    if (!work) return;
    SulvaneLandRetry(&work->land, task);
    if (w->id == 0) {
        // The hits read here come from an earlier registration, so the test goes before
        // ColliRegister enters the shape again.
        if (SvAttacked(task)) {
            SulvaneBreakBurst(task);
            SeRequest(5, task, 0, 0);
        } else {
            // Only an intact cart is registered, so a broken one takes no further hits and cannot
            // score twice.
            ColliRegister(task);
        }
    } else {
        SvBreakStep(task, 7, 0.4f);
    }
    // The land stays in the list while the cart breaks; the destructor set by SulvaneWorkCreate
    // removes it.
    SulvaneLandNearFlag(task, &work->land);
}

void SvCartDisplay(Task* task) {
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(task->work->position, task->work->rotation);
    EpDrawModel(SulvaneModel(SvTruck).drawn);
    kwPopMatrixStack();
}

const LightEntry SvLampLight = {{0.0f, -1.0f, 0.0f}, 1.0f, 0.6f, 1.0f, 0.8f, 0.5f};

void SvLampExec(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    // Each player is asked about separately, and only a light that was really granted is made to
    // flicker.
    for (int player = 0; player < 2; ++player)
        if (LightEntry* light = EfObjLightAdd(player, &at, &SvLampLight, 30.0f)) EfObjLightFlicker(light);
    ColliRegister(task);
    ++w->timer;
}

void SvLampDisplay(Task* task) {
    kwSetTextureList(SulvaneObjectTexList());
    SulvaneMatrixPlace(task->work->position, task->work->rotation);
    EpDrawModel(SulvaneModel(SvLamp).drawn);
    kwPopMatrixStack();
}

void SvFlameDisplay(Task* task) {
    SulvaneMatrixPlace(task->work->position, task->work->rotation);
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    // A locked fog is left as it is: the same test guards the restoring call below, and the two
    // must stay a pair.
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x84000000u;
    const KwVector flame = {0.0f, -0.001f, 0.0f};
    if (FlameTexList) {
        kwSetTextureList(FlameTexList);
        // The picture index stays below 10: the low four bits of the clock run 0 to 15, so
        // pictures 0 to 9 are followed by 0 to 5 again. Clock 12 shows picture 2.
        SpriteDrawTex(static_cast<std::int32_t>(ClockFrameCount & 15u) % 10, &flame, 0, 6.5f, 6.5f, 0xFFFFFFFFu, 1, 0.0f);
    }
    // These restoring steps lie outside the texture test, so they run even when no flame was
    // drawn.
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    fog.enable = 1;
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
    kwPopMatrixStack();
}

} // namespace

// Called once, by an object still in state 0. It only starts the break; the pieces and the
// deletion come from the break step on later frames.
void SulvaneBreakBurst(Task* task) {
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y + 10.0f, w->position.z};
    for (int i = 0; i < 17; ++i) {
        // The three values are drawn in the order c, b, a. The generator is shared, so another
        // order would give other bursts from the same seed.
        const float c = 3.0f + 4.0f * SulvaneRandom();
        const float b = 1.0f + 0.7f * SulvaneRandom();
        const float a = 6.0f + 3.0f * SulvaneRandom();
        DustPtclBurst(&at, a, b, c);
    }
    // Leaving state 0 is what makes SvCartExec go to SvBreakStep from the next frame on.
    w->id = 1;
    EnemyBouncePlayer(0);
    ScoreAdd(20);
}

void ObjectSvMitruck(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    // When there is no memory for the record no callback is set, so SvCartExec and SvCartDisplay
    // do not run on a half-made cart.
    if (!SulvaneWorkCreate(task, SvTruck, task->work->rotation)) return;
    task->display = SvCartDisplay;
    task->exec = SvCartExec;
    task->work->subMode = 0;
    task->work->id = 0;
    ColliInit(task, SvCartShapes, 1, 4);
}

// The lamp takes no stage record and so registers no land: it has only its collision sphere. The
// flame has a display callback of its own, apart from the lamp body.
void ObjectSvMilump(Task* task) {
    if (SulvaneOutOfRange(task)) return;
    task->display = SvLampDisplay;
    task->displaySorted = SvFlameDisplay;
    task->exec = SvLampExec;
    ColliInit(task, SvLampShapes, 1, 4);
}

// Lends the cart's break to other objects, with six pieces and a stronger rise of 0.5 against the
// cart's 0.4. It must be called each frame until the object is deleted.
void ObjectSvDrmcnBreakStep(Task* task) { SvBreakStep(task, 6, 0.5f); }
bool ObjectSvAttacked(Task* task) { return SvAttacked(task); }
