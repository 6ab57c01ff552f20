// Stage 13's road-side objects and sound emitters: the static models along the
// streets (SBLG, PALM, SLIDER, BAR, the fences with their collision), the
// lamps, the guidance boxes that steer board riders toward a point, the music
// switch that moves the stage from its first to its second piece and chooses
// the piece of a restart, the police siren that rises and falls as the camera
// passes, and the gusts of wind around player 1.
#include "src/stg13_Lorneck/Stage13.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/stg17_Dorvick/RangeCheckOnly.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"

#include <algorithm>
#include <cmath>

namespace {

// Sets up the stage's roadside scenery and runs its invisible triggers. Scenery tasks are given
// shared models and common handlers, so they keep little state of their own. The triggers do their
// work in exec: the guidance box tests each player and turns or speeds them, the music switch
// steps through a small set of modes and settles the next piece when it is destroyed, and the
// sound emitters place their effects from the camera or the first player. Placement fields are
// reused freely, so rotation and scale often hold sizes, offsets or running values.
const CollisionShape FenceShortShapes[2] = {
    {0, ColliFormBox, 0x77, 0, 0x2000u, {0.0f, 15.0f, 0.0f}, 20.0f, 15.0f, 5.0f, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0x77, 0, 0x2000u, {0.0f, 32.0f, 0.0f}, 6.0f, 20.0f, 0.0f, 0, 0, 0, 0x4000}};
const CollisionShape FenceLongShapes[2] = {
    {0, ColliFormBox, 0x77, 0, 0x2000u, {0.0f, 15.0f, 0.0f}, 50.0f, 15.0f, 5.0f, 0, 0, 0, 0},
    {0, ColliFormOrientedCylinder, 0x77, 0, 0x2000u, {0.0f, 32.0f, 0.0f}, 6.0f, 50.0f, 0.0f, 0, 0, 0, 0x4000}};

// A static model object: the model and texture list in the second and third
// work slots, where the common model exec and display find them.
void StaticModelSetUp(Task* task, LorneckPiece& piece) {
    // Leaving here sets none of the handlers, and FenceSetUp relies on that to see whether the
    // set-up took place.
    if (ObjectRangeCheckDefault(task)) return;
    task->work->mode = 4;
    task->display = ComObjColliChildDisplayGcY;
    task->exec = ComObjColliChildExec;
    task->destructor = ObjStaticWorkDestruct;
    // These two slots hold pointers to shared stage data, not the work types their casts claim, so
    // they must not be used as velocity or extra work.
    task->velocityWork = reinterpret_cast<VelocityWork*>(&piece.look.model);
    task->extraWork = reinterpret_cast<ExtraWork*>(LorneckObjectTexList());
}

void FenceSetUp(Task* task, LorneckPiece& piece, const CollisionShape* shapes) {
    StaticModelSetUp(task, piece);
    // The set-up returns nothing, so the exec it would have installed shows whether the object
    // stayed; collision is added only then.
    if (task->exec == ComObjColliChildExec) ColliInit(task, shapes, 2, 4);
}

// Wraps an angle difference into half a turn either way: 0x9000 becomes -0x7000.
std::int32_t Signed16Of(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v)); }

} // namespace

void SBLG(Task* task) { StaticModelSetUp(task, LorneckRoadsideModels().sblg); }
void PALM(Task* task) { StaticModelSetUp(task, LorneckRoadsideModels().palm); }
void SLIDER(Task* task) { StaticModelSetUp(task, LorneckRoadsideModels().slider); }
void BAR(Task* task) { StaticModelSetUp(task, LorneckRoadsideModels().bar); }
void FENCES(Task* task) { FenceSetUp(task, LorneckRoadsideModels().fenceShort, FenceShortShapes); }
void FENCEL(Task* task) { FenceSetUp(task, LorneckRoadsideModels().fenceLong, FenceLongShapes); }

void GREEN_B(Task* task) {
    ComObjLandObjSetup(task, LorneckObjectTexList(), &LorneckRoadsideModels().hedge.look.model, nullptr, 0,
                       LorneckHedgeLand(), 4);
}

void LAMP(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = LampDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

void LampDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwSetTextureList(LorneckObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    EpDrawModel(&LorneckRoadsideModels().lamp.look.model);
    kwPopMatrixStack();
}

void SIGNBOARD(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = SignboardDisplay;
    task->exec = RangeCheckOnlyObject;
    task->destructor = EmptyFunc;
    task->work->mode = 0;
}

// Only the low byte counts, and it wraps over five faces: 0x107 gives 7 % 5 = 2, which the display
// turns into texture 7.
int SignboardFace(std::int32_t rotationX) { return static_cast<int>((static_cast<std::uint32_t>(rotationX) & 0xFFu) % 5u); }

void SignboardDisplay(Task* task) {
    const TaskWork* w = task->work;
    KwModel* sign = LorneckSignboardModel();
    kwSetTextureList(LorneckObjectTexList());
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    if (w->rotation[1]) kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    // All signs draw one shared model, so the face has to be set just before each draw, or a sign
    // would show the last one's picture.
    ChunkModelSetTexture(sign, SignboardFace(w->rotation[0]) + 5);
    kwDrawChunkModel(sign);
    kwPopMatrixStack();
}

// ---- Guidance ------------------------------------------------------------------------------------

void GUIDANCE(Task* task) {
    // There is no range check at set-up; the exec makes it on every frame.
    task->exec = GuidanceExec;
    task->display = EmptyFunc;
}

// The low byte of each rotation word is half the half-size, so 25 reaches 50 units each way. The
// whole second word is also the yaw, which means that changing the height turns the box slightly
// as well. Points on a face count as inside.
bool GuidanceContains(const TaskWork* box, const KwVector& point) {
    const float hx = 2.0f * static_cast<float>(box->rotation[0] & 0xFF);
    const float hy = 2.0f * static_cast<float>(box->rotation[1] & 0xFF);
    const float hz = 2.0f * static_cast<float>(box->rotation[2] & 0xFF);
    KwMatrix m = kwIdentityMatrix();
    if (box->rotation[1]) kwRotateMatrixY(&m, static_cast<Angle>(-box->rotation[1]));
    kwTranslateMatrix(&m, -box->position.x, -box->position.y, -box->position.z);
    KwVector l;
    kwTransformPoint(&m, &l, &point, 0);
    return std::fabs(l.x) <= hx && std::fabs(l.y) <= hy && std::fabs(l.z) <= hz;
}

// Within 33.75 degrees of the target heading, a forward speed below 1.2 gains 0.1 per call. A
// speed of 1.15 goes to 1.25 and then stays, so the gain can't carry anyone to 1.3.
float GuidanceSpeedBonus(std::int32_t heading, std::int32_t target, float forward) {
    const std::int32_t d = Signed16Of(heading - target);
    if (d > -0x1800 && d < 0x1800 && forward < 1.2f) return forward + 0.1f;
    return forward;
}

void GuidanceExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    for (int p = 0; p < 2; ++p) {
        TaskWork* pw = PlayerTaskWorks[p];
        CharacterWork* cw = PlayerCharacterWorks[p];
        if (!pw) continue;
        const KwVector at = {pw->position.x, pw->position.y, pw->position.z};
        const int action = static_cast<std::int8_t>(pw->mode);
        if (!GuidanceContains(w, at) || action < 76 || action > 82) continue;
        // Scale is an offset from the box here, so the point to steer toward moves with the
        // placement.
        const float tx = w->position.x + w->scale.x, tz = w->position.z + w->scale.z;
        const std::int32_t target =
            static_cast<std::int32_t>(std::atan2(tz - pw->position.z, tx - pw->position.x) * 10430.378f);
        Angle stickAngle = 0;
        float stickMagnitude = 0.0f;
        const bool steering = cw && PlayerGetStickInput(pw, cw, &stickAngle, &stickMagnitude) != 0;
        float* forward = cw ? &cw->localVelocity.x : nullptr;
        // Action 82 is turned whatever the stick does. The other actions are turned only with the
        // stick at rest and a forward speed under 2, so the box doesn't fight a player who is
        // steering or already fast.
        if (action == 82 || (!steering && forward && std::fabs(*forward) < 2.0f)) {
            // The turn is limited to 0xC00, about 17 degrees a frame, and the velocity work is
            // given the same heading so the two agree.
            pw->rotation[1] = StepAngleToward(static_cast<Angle>(target), 0xC00, static_cast<Angle>(pw->rotation[1]));
            if (VelocityWork* vw = PlayerVelocityWorks[p]) PlayerVelocityOf(vw)->angles[1] = pw->rotation[1];
        }
        // The gain is weighed after any turn and also applies to a player who steers toward the
        // point unaided.
        if (forward) *forward = GuidanceSpeedBonus(pw->rotation[1], target, *forward);
    }
}

// ---- The music switch ----------------------------------------------------------------------------

void ADXCHG(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    // In the two-player city the music stays the race's own.
    if (StageNumber == 52) return;
    task->display = EmptyFunc;
    task->exec = AdxChgExec;
    task->destructor = AdxChgDestructor;
}

// Triggered is final in this step: the two game states below change other modes only. State 9
// disarms the switch, since entering the sphere does nothing in the life lost mode, and state 16
// arms it again through the playing mode. Entry is handled first, so a player who enters in the
// same frame as either state still gets the second piece.
void AdxChgStep(TaskWork* w, bool entered, int gameState) {
    if (entered && (w->mode == AdxChgSpawned || w->mode == AdxChgPlaying)) {
        w->mode = AdxChgTriggered;
        // The old piece is stopped before the name changes, and the new one starts only once its
        // name is set.
        BgmStop();
        BgmSetName(Stage13SecondPiece);
        BgmPlay();
    }
    if (gameState == 9) {
        if (w->mode != AdxChgTriggered) w->mode = AdxChgLifeLost;
    } else if (gameState == 16) {
        if (w->mode != AdxChgTriggered) {
            // Only the name is set here; this step doesn't start the piece.
            BgmSetName(Stage13ThirdPiece);
            w->mode = AdxChgPlaying;
        }
    }
}

void AdxChgExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    AdxChgStep(w, PlayerInSphere(&at, w->scale.x) != 0, GameState);
}

// Picks the piece for whatever follows. A switch still in its spawned mode leaves the name alone
// unless the game state is 7, which puts back the stage's first music.
void AdxChgLeave(const TaskWork* w, int gameState) {
    if (gameState == 7) {
        BgmSetName(Stage13Music);
        return;
    }
    if (w->mode != AdxChgTriggered && w->mode != AdxChgLifeLost && w->mode != AdxChgPlaying) return;
    // A record kept from another stage is reset before its checkpoint is read, so that stage's
    // progress doesn't decide the music here.
    if (RestartRecords[0].stage != StageNumber) RestartRecordReset(0);
    BgmSetName(RestartRecords[0].checkpoint == 0 ? Stage13ThirdPiece : Stage13Music);
}

void AdxChgDestructor(Task* task) { AdxChgLeave(task->work, GameState); }

// ---- Sound emitters ------------------------------------------------------------------------------

void SE_PATCAR(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->exec = ObjectSirenExec;
    task->work->mode = 0;
}

void SE_KAZE(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    task->display = EmptyFunc;
    task->destructor = EmptyFunc;
    task->exec = ObjectWindExec;
    task->work->mode = 0;
}

// Getting closer raises the pitch and moving away lowers it, with the full change at 6.5 units a
// frame. Coming 3.25 units closer gives 8192; at 6.5 the result of 16384 is held to 16383.
int SirenPitch(float previous, float now) {
    const float delta = std::clamp(now - previous, -6.5f, 6.5f);
    return std::clamp(static_cast<int>(-(delta / 6.5f) * 16384.0f), -16383, 16383);
}

void ObjectSirenExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    SirenStep(task->work, 12);
}

// Scale is running state here: x holds the latest distance to the camera and y the one before.
// With no camera the distance stays as it was, so the pitch comes out at 0.
void SirenStep(TaskWork* w, int effect) {
    SeRequestAtTimed(effect, &w->position.x, w, 1, 0, 10);
    const float previous = w->scale.x;
    if (const CameraView* camera = CameraViews[0]) {
        const float dx = camera->pos.x - w->position.x, dy = camera->pos.y - w->position.y,
                    dz = camera->pos.z - w->position.z;
        w->scale.x = std::sqrt(dx * dx + dy * dy + dz * dz);
    }
    w->scale.y = previous;
    SeSetPitch(w, -1, SirenPitch(previous, w->scale.x));
}

// Scale gives the half-sizes, and the faces themselves are outside, so a size of zero holds
// nothing.
bool WindBoxContains(const TaskWork* box, const KwVector& point) {
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(-box->rotation[1]));
    kwTranslateMatrix(&m, -box->position.x, -box->position.y, -box->position.z);
    KwVector l;
    kwTransformPoint(&m, &l, &point, 0);
    return std::fabs(l.x) < box->scale.x && std::fabs(l.z) < box->scale.z && std::fabs(l.y) < box->scale.y;
}

void ObjectWindExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* p = PlayerTaskWorks[0];
    if (!p) return;
    // About 3 frames in 100 go on. The draw comes before the box test, so it uses up a random
    // number even while the player is outside the box.
    if (static_cast<float>(GameRand()) / 32768.0f >= 0.03f) return;
    const KwVector at = {p->position.x, p->position.y, p->position.z};
    if (!WindBoxContains(task->work, at)) return;
    float gust[3];
    // Each axis takes its own draw, which puts the gust within 265 units of the player either way.
    gust[0] = at.x + (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 530.0f;
    gust[1] = at.y + (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 530.0f;
    gust[2] = at.z + (static_cast<float>(GameRand()) / 32768.0f - 0.5f) * 530.0f;
    SeRequestAt(16, gust, nullptr, 0, 0);
}
