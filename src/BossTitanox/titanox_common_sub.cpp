// The Titanox folder's small routines: the limited turn, the quake, the
// scaled draws, the random-direction dust, the six arena lifts, the shock
// wave with its ring, the explosion of the defeat and the title card.
#include "src/BossTitanox/TitanoxInternal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Camera/Camera.h"
#include "src/Enemy/Enemy.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/StageZones.h"
#include "src/boss/RivalBattle.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/set/SetStatus.h"
#include "src/player/Player.h"

#include <algorithm>
#include <cmath>

// Filled by TitanoxLiftsCreateAt; an entry is null where its task could not be created, so check
// before use.
Task* TitanoxLifts[TitanoxLiftCount] = {};

namespace {

constexpr const char* CommonSubSource = "titanox_common_sub";

// A draw of 0 to 32767 becomes a fraction from 0 up to just under 1.
float SubFraction() { return static_cast<float>(GameRand()) / 32768.0f; }

} // namespace

// Turns the short way by at most 256 units a call, about 1.4 degrees, and lands exactly on the
// target once within reach, so it cannot swing back and forth around it. From 0xFF00 to 0x0200 the
// gap is 768: two steps, then the landing on the third call.
void TurnAngleLimited(std::int32_t* angle, std::int32_t target) {
    if (!angle) return;
    const std::int32_t d = TitanoxSigned16(target - *angle);
    if (std::abs(d) <= 256) *angle = target;
    else *angle += d > 0 ? 256 : -256;
}

// Strength falls with distance beyond 1 unit and duration beyond 10. At 45 units the strength is
// one 45th and the quake lasts 4 frames; past 180 units the frame count truncates to 0.
void TitanoxQuakeFor(float d, float strength, float* outStrength, std::int32_t* outFrames) {
    *outStrength = d > 1.0f ? strength / d : strength;
    *outFrames = d > 10.0f ? static_cast<std::int32_t>(18.0f / (d / 10.0f)) : 18;
}

// Distance is taken from player 1 in all three axes. The result overwrites any shake already
// running on camera 0, even a stronger one.
void TitanoxQuakeAt(const KwVector* point, float strength) {
    const TaskWork* p = PlayerTaskWorks[0];
    if (!point || !p) return;
    const float dx = p->position.x - point->x, dy = p->position.y - point->y, dz = p->position.z - point->z;
    float s = 0.0f;
    std::int32_t frames = 0;
    TitanoxQuakeFor(std::sqrt(dx * dx + dy * dy + dz * dz), strength, &s, &frames);
    CameraBlocks[0].shakeMode = 1;
    CameraBlocks[0].shakeTimer = frames;
    CameraBlocks[0].shakeAmplitude = s;
    VibRequest(0, frames, 0, 20);
}

void TitanoxDrawModelScaled(KwModel* model, const KwVector* scale) {
    if (!model || !scale) return;
    // The largest axis is used so that the bounding sphere still encloses a model stretched
    // unevenly: radius 10 at scale (2, 1, 2) becomes 20.
    const float m = std::max({scale->x, scale->y, scale->z});
    const float radius = model->radius;
    model->radius = radius * m;
    kwPushMatrixStack();
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    kwDrawChunkModel(model);
    kwPopMatrixStack();
    // The model is shared by every draw that looks it up, so its own radius must be put back or it
    // would grow with each call.
    model->radius = radius;
}

// The object's counterpart of TitanoxDrawModelScaled. Only the root model's radius is widened, and
// the root may have no model, hence the checks. Without a motion the object is drawn as it stands.
void TitanoxDrawMotionScaled(KwObject* object, const KwVector* scale, KwMotion* motion, float frame) {
    if (!object || !scale) return;
    auto* root = static_cast<KwModel*>(object->model);
    const float m = std::max({scale->x, scale->y, scale->z});
    const float radius = root ? root->radius : 0.0f;
    if (root) root->radius = radius * m;
    kwPushMatrixStack();
    kwScaleCurrentMatrix(scale->x, scale->y, scale->z);
    if (motion) kwDrawShapeMotion(motion, object, nullptr, frame, kwDrawChunkModelCallback, 0);
    else kwDrawChunkObject(object);
    kwPopMatrixStack();
    if (root) root->radius = radius;
}

namespace {

// Only the starting point is random; the velocity is passed on unchanged. The point lies radius
// units from position, in a direction drawn relative to the current matrix.
void SpawnAround(const KwVector* position, const KwVector* velocity, float radius, float size, bool alt) {
    if (!position || !velocity) return;
    // Works on a copy, so the caller's current matrix is not turned.
    KwMatrix m = kwGetCurrentMatrix() ? *kwGetCurrentMatrix() : kwIdentityMatrix();
    // Between 120 and 240 degrees around Y, then 0 to 60 around X below; 182.044 is the number of
    // angle units in a degree.
    kwRotateMatrixY(&m, static_cast<Angle>((SubFraction() * 120.0f + 120.0f) * 182.044f));
    kwRotateMatrixX(&m, static_cast<Angle>(SubFraction() * 60.0f * 182.044f));
    Angle ax = 0, ay = 0, az = 0;
    // Reducing the matrix to angles leaves its translation behind, so that position alone decides
    // the centre.
    MatrixToAnglesZYX(&m, &ax, &ay, &az);
    KwMatrix place = kwIdentityMatrix();
    kwTranslateMatrix(&place, position->x, position->y, position->z);
    // Note the order: the angles come out as x, y, z but are passed here as z, y, x. Translation
    // is applied first so that the offset turns around position and not around the origin.
    kwRotateMatrixZYX(az, ay, ax, &place);
    const KwVector out = {0.0f, 0.0f, radius};
    KwVector at;
    kwTransformPoint(&place, &at, &out, 0);
    // The second dust kind is the brown one.
    if (alt) DustPtclCreateBrown(&at, velocity, size);
    else DustPtclCreate(&at, velocity, size);
}

} // namespace

void SpawnRandomDirParticle(const KwVector* position, const KwVector* velocity, float radius, float size) {
    SpawnAround(position, velocity, radius, size, false);
}

void SpawnRandomDirParticleAlt(const KwVector* position, const KwVector* velocity, float radius, float size) {
    SpawnAround(position, velocity, radius, size, true);
}

namespace {
// The arena's lifts belong to no placement row: a status of their own keeps
// the reel's range check from ever despawning them.
SetStatus TitanoxLiftStatus[TitanoxLiftCount] = {};
} // namespace

void TitanoxLiftsCreate() { TitanoxLiftsCreateAt(237.5f, 9.0f); }

// Sets the lifts on a ring of radius 250 around the origin. Calling it again overwrites the array
// and the statuses without freeing earlier lifts, so those must be gone by then.
void TitanoxLiftsCreateAt(float height, float scaleY) {
    for (int i = 0; i < TitanoxLiftCount; ++i) {
        // Steps of 60 degrees from a start of 30: lift 0 is at 5461, lift 1 at 16384, which is 90
        // degrees.
        const auto a = static_cast<std::int32_t>(static_cast<float>(i) * 10922.67f + 5461.33f);
        Task* t = TaskCreateWithWork(2, "ObjectTitanoxUdreel", RopeReelExec, TaskWithWork);
        TitanoxLifts[i] = t;
        // A failed lift leaves its null entry and the others are still made.
        if (!t) continue;
        // The statuses are static and outlive the tasks, so what an earlier lift left is wiped
        // before the flag and task are set.
        TitanoxLiftStatus[i] = {};
        TitanoxLiftStatus[i].flags = SetStatusKeepAlive;
        TitanoxLiftStatus[i].task = t;
        t->setStatus = &TitanoxLiftStatus[i];
        TaskWork* w = t->work;
        w->rotation[0] = 1;
        w->rotation[2] = 0x2000;
        w->scale = {0.0f, scaleY, 1.0f};
        w->position = {kwGetSine(static_cast<Angle>(a)) * 250.0f, height, kwGetCosine(static_cast<Angle>(a)) * 250.0f};
        // Three quarters of a turn added to the ring angle keeps each lift at the same yaw
        // relative to the centre.
        w->rotation[1] = a + 0xC000;
    }
}

// ---- Shock wave ----------------------------------------------------------------------------

namespace {

// The starting shape; TitanoxShockWaveExec widens it as the ring spreads.
const CollisionShape TitanoxWaveShape = {0x00, ColliFormCylinder, 0x70, 0x22, 0x400, {0, 0, 0}, 15.0f, 10.0f, 0, 0, 0, 0, 0};

TitanoxShockWaveWork* WaveOf(Task* t) { return t ? static_cast<TitanoxShockWaveWork*>(t->userData.pointer) : nullptr; }

} // namespace

// Each state lowers the wave by 15. Any value other than 0 or 1, negatives included, gives 170.
float TitanoxShockWaveHeight(std::int32_t s) { return s == 0 ? 200.0f : (s == 1 ? 185.0f : 170.0f); }

namespace {

// The wave's and ring's data-library names of each fight.
struct TitanoxWaveNames {
    const char *waveList, *waveModel, *ringList, *ringObject, *ringMotion;
};
// Entry 0 serves TitanoxShockWaveDisplay and entry 1 TitanoxEShockWaveDisplay. The names are
// looked up at each draw, so they must match the data library exactly.
constexpr TitanoxWaveNames TitanoxWaveNamesOf[2] = {
    {"texlist_wave01_boss_titanox", "model_wave01_wave01_titanox", "texlist_magic_ring03_boss_titanox",
     "object_magic_ring03_magic_ring03_boss_titanox", "motion_magic_ring03_boss_titanox"},
    {"texlist_wave01_boss_titanoxE", "model_wave01_wave01_titanox_E", "texlist_magic_ring03_boss_titanoxE",
     "object_magic_ring03_magic_ring03_boss_titanoxE", "motion_magic_ring03_boss_titanoxE"}};

void WaveDisplay(Task* t, const TitanoxWaveNames& names);

} // namespace

Task* TitanoxShockWaveCreate(Task* parent, std::int32_t platformState) {
    return TitanoxShockWaveCreateWith(parent, platformState, TitanoxShockWaveDisplay);
}

// Differs from TitanoxShockWaveCreate in the display alone; growth, timing and collision are
// shared.
Task* TitanoxEShockWaveCreate(Task* parent, std::int32_t platformState) {
    return TitanoxShockWaveCreateWith(parent, platformState, TitanoxEShockWaveDisplay);
}

void TitanoxShockWaveDisplay(Task* t) { WaveDisplay(t, TitanoxWaveNamesOf[0]); }
void TitanoxEShockWaveDisplay(Task* t) { WaveDisplay(t, TitanoxWaveNamesOf[1]); }

// Returns null if the parent has no Titanox work or an allocation fails. The platform is the one
// in the boss's targetIndex at this moment; a later change of target does not move the wave.
Task* TitanoxShockWaveCreateWith(Task* parent, std::int32_t platformState, TaskFunc display) {
    const TitanoxWork* w = TitanoxWorkOf(parent);
    if (!w) return nullptr;
    Task* t = TaskCreateChild(TaskWithWork, TitanoxShockWaveExec, parent);
    if (!t) return nullptr;
    auto* r = static_cast<TitanoxShockWaveWork*>(MemCalloc(1, sizeof(TitanoxShockWaveWork), CommonSubSource, 1));
    if (!r) {
        // The destructor is not set yet at this point, and there is no record for it to release.
        TaskMarkFree(t);
        return nullptr;
    }
    t->userData.pointer = r;
    t->displayLate = display;
    t->destructor = TitanoxShockWaveDestroy;
    *r = {2.1f, 2.0f, 1.0f, 1.0f, {0.6f, 0.6f, 0.6f}, {1.0f, 1.0f, 1.0f}, 0, 512, 0};
    // One angle table for the platforms and the wave: the wave stands on its platform.
    const std::int32_t a = TitanoxPlatformAngle(w->targetIndex);
    t->work->rotation[1] = a;
    t->work->position = {kwGetSine(static_cast<Angle>(a)) * TitanoxPlatformRing, TitanoxShockWaveHeight(platformState),
                         kwGetCosine(static_cast<Angle>(a)) * TitanoxPlatformRing};
    ColliInit(t, &TitanoxWaveShape, 1, 4);
    return t;
}

// Runs the wave from the first frame and the ring from the tenth count on. Every rate loses 5
// percent a frame, so growth is quick at first and levels off.
void TitanoxShockWaveExec(Task* t) {
    TitanoxShockWaveWork* r = WaveOf(t);
    if (!r) {
        TaskMarkFree(t);
        return;
    }
    const std::int32_t n = r->count;
    // The decaying rate sums to at most 20 times its starting value, so the width gains no more
    // than 0.4 of that rate and the height 0.1.
    r->waveScale.x += r->waveRate / 50.0f;
    r->waveScale.z = r->waveScale.x;
    r->waveScale.y += r->waveRate / 200.0f;
    r->waveRate *= 0.95f;
    r->waveAlpha = kwGetCosine(static_cast<Angle>(n * 16384 / 40));
    if (n >= 10) {
        r->ringScale.x += r->ringRate / 42.0f;
        r->ringScale.z = r->ringScale.x;
        r->ringScale.y += r->ringRate / 200.0f;
        r->ringAngle += r->ringSpin;
        // Truncated to a whole number each frame: 512 becomes 486, then 461.
        r->ringSpin = static_cast<std::int32_t>(static_cast<float>(r->ringSpin) * 0.95f);
        r->ringAlpha = kwGetCosine(static_cast<Angle>((n - 10) * 16384 / 43));
        if (t->work && t->work->collision) {
            // The collision widens by 42 units for each 1.0 added to the ring's scale, which keeps
            // it in step with the drawn ring. The radius is recalculated straight after, as it
            // depends on the shape.
            t->work->collision->shapes[0].a += r->ringRate;
            ColliCalcRadius(t);
        }
        // Decayed last, so that scale and collision have used the same rate this frame.
        r->ringRate *= 0.95f;
    }
    // The call that brings the count to 54 frees the task and returns before registering, so a
    // dying wave takes no part in that frame's collision.
    if (++r->count > 53) {
        TaskMarkFree(t);
        return;
    }
    ColliRegister(t);
}

namespace {

// Wave and ring share the task's position but have their own spans: the wave shows at counts below
// 40, the ring above 10, so both are drawn from 11 to 39.
void WaveDisplay(Task* t, const TitanoxWaveNames& names) {
    TitanoxShockWaveWork* r = WaveOf(t);
    if (!r || !t->work) return;
    const std::int32_t c = r->count;
    kwPushMatrixStack();
    const KwVector at = {t->work->position.x, t->work->position.y, t->work->position.z};
    kwTranslateCurrentMatrixByVector(&at);
    if (c < 40) {
        if (KwTexList* list = DataDllLookupTexList(names.waveList)) kwSetTextureList(list);
        TitanoxDrawModelScaled(DataDllLookupModel(names.waveModel), &r->waveScale);
    }
    if (c > 10) {
        // A nested push keeps the ring's lift of 20 units and its turn apart from the wave's
        // placement.
        kwPushMatrixStack();
        const KwVector up = {0.0f, 20.0f, 0.0f};
        kwTranslateCurrentMatrixByVector(&up);
        if (r->ringAngle) kwRotateMatrixYOrCurrent(static_cast<Angle>(r->ringAngle), nullptr);
        if (KwTexList* list = DataDllLookupTexList(names.ringList)) kwSetTextureList(list);
        KwObject* ring = DataDllLookupObject(names.ringObject);
        KwMotion* motion = DataDllLookupMotion(names.ringMotion, 1);
        // Loops through 7 motion frames every 60 game frames; at 30 it stands at 3.5. The global
        // frame count drives it, so rings on screen together animate alike.
        TitanoxDrawMotionScaled(ring, &r->ringScale, motion, static_cast<float>(GameFrameCount % 60) * 7.0f / 60.0f);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

} // namespace

// Clearing the pointer makes a second call harmless and lets WaveOf report the record as gone.
void TitanoxShockWaveDestroy(Task* t) {
    if (!t || !t->userData.pointer) return;
    MemFree(t->userData.pointer, CommonSubSource, 3);
    t->userData.pointer = nullptr;
}

// ---- Explosion ---------------------------------------------------------------------------

namespace {
TitanoxExplosionWork* BlastOf(Task* t) { return t ? static_cast<TitanoxExplosionWork*>(t->userData.pointer) : nullptr; }
} // namespace

// Here a is the starting size, b the size the growth is worked out for and c the life in frames.
// The small sphere gets 0.95 of the large one's size and growth.
Task* TitanoxExplosionCreate(const KwVector* position, float a, float b, float c) {
    if (!position) return nullptr;
    Task* t = TaskCreateWithWork(1, "EffectTitanoxExplosionExec", EffectTitanoxExplosionExec, TaskWithWork);
    if (!t) return nullptr;
    auto* r = static_cast<TitanoxExplosionWork*>(MemCalloc(1, sizeof(TitanoxExplosionWork), CommonSubSource, 2));
    if (!r) {
        TaskFree(t);
        return nullptr;
    }
    t->userData.pointer = r;
    t->destructor = TitanoxExplosionDestroy;
    t->displayLate = TitanoxExplosionDisplay;
    t->work->position = {position->x, position->y, position->z};
    // A life of 0 frames would divide the growths by zero: the effect lasts one frame.
    const float life = c > 0.0f ? c : 1.0f;
    *r = {0, a, a * 0.95f, (b - a) / life, (b - a) * 0.95f / life, life};
    return t;
}

void EffectTitanoxExplosionExec(Task* t) {
    TitanoxExplosionWork* r = BlastOf(t);
    if (!r || !t->work) {
        TaskMarkFree(t);
        return;
    }
    const std::int32_t n = r->count;
    // Growth starts at (b - a) / life and loses 5 percent a frame, so the sphere stops short of b:
    // from 1 towards 11 over 20 frames it ends near 7.4.
    r->large += r->largeGrowth;
    r->small += r->smallGrowth;
    r->largeGrowth *= 0.95f;
    r->smallGrowth *= 0.95f;
    ModelUvAnimate(ExplosionSphereUv(), ExplosionSphereModel(), static_cast<std::uint32_t>(n / 2));
    // Dust is thrown at an eighth and at half of the life: frames 10 and 40 for a life of 80. When
    // both truncate to the same frame, one ring is made.
    if (n == static_cast<std::int32_t>(r->life * 0.125f) || n == static_cast<std::int32_t>(r->life * 0.5f)) {
        const KwVector at = {t->work->position.x, t->work->position.y, t->work->position.z};
        const KwVector up = {0.0f, 0.15f, 0.0f};
        // The growth already holds next frame's step here, so the ring is sized for the sphere as
        // it will be one frame on.
        DustPtclPuffRing(&at, &up, (r->large + r->largeGrowth) * 5.0f, 15.0f, 4);
    }
    // A fractional life is rounded up in effect: 2.5 ends the effect at count 3.
    if (static_cast<float>(++r->count) >= r->life) TaskMarkFree(t);
}

void TitanoxExplosionDisplay(Task* t) {
    TitanoxExplosionWork* r = BlastOf(t);
    if (!r || !t->work) return;
    const float f = r->life > 0.0f ? TitanoxExplosionFade(r->count, r->life) : 0.0f;
    kwPushMatrixStack();
    const KwVector at = {t->work->position.x, t->work->position.y, t->work->position.z};
    kwTranslateCurrentMatrixByVector(&at);
    // Both spheres face the camera alike.
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(TitanoxViewYaw()));
    if (KwTexList* fire = ExplosionTextures()) kwSetTextureList(fire);
    // Bright and blended over what lies behind: the small sphere first, dim
    // and solid, then the large one, bright and see-through, both fading out,
    // the fire scrolling over each at its own pace.
    const KwGlowSaved saved = kwGlowStateEnter(0xD00u);
    // With the fade at 0.5 the small sphere has alpha 0.5 and colour 0.25, the large one alpha
    // 0.25 and colour 0.5.
    const struct {
        float size, alpha, colour;
        std::uint32_t uvTime;
    } passes[2] = {{r->small, f, 0.5f * f, static_cast<std::uint32_t>(r->count / 4)},
                   {r->large, 0.5f * f, f, static_cast<std::uint32_t>(r->count / 2)}};
    for (const auto& pass : passes) {
        SetConstantMaterialColor(pass.alpha, pass.colour, pass.colour, pass.colour);
        // Each pass needs its own push, because TitanoxDrawExplosionSphere scales the current
        // matrix and leaves it scaled.
        kwPushMatrixStack();
        // Both passes draw the same model, so its texture coordinates must be set again right
        // before each draw.
        ModelUvAnimate(ExplosionSphereUv(), ExplosionSphereModel(), pass.uvTime);
        TitanoxDrawExplosionSphere(pass.size);
        kwPopMatrixStack();
    }
    // The constant colour is cleared and the saved glow state restored before returning, so that
    // later draws do not inherit either.
    SetConstantMaterialColor(0.0f, 0.0f, 0.0f, 0.0f);
    kwGlowStateLeave(saved);
    kwPopMatrixStack();
}

// The yaw of the screen being drawn, as 0 to 0xFFFF. A screen index out of range or a missing view
// gives 0.
std::int32_t TitanoxViewYaw() {
    const int screen = CameraCurrentScreen;
    const CameraView* view = screen >= 0 && screen < CameraBlockCount ? CameraViews[screen] : nullptr;
    return view ? static_cast<std::int32_t>(view->ang[1] & 0xFFFFu) : 0;
}

// The caller must push the matrix first. The sphere model must exist: it is used without a check.
void TitanoxDrawExplosionSphere(float factor) {
    KwModel* sphere = ExplosionSphereModel();
    kwScaleCurrentMatrix(factor, factor, factor);
    // The draw culls by the radius the sphere has at this size.
    const float radius = sphere->radius;
    sphere->radius = radius * factor;
    kwDrawChunkModel(sphere);
    sphere->radius = radius;
}

// Falls in a straight line from 1 to 0: count 10 of 40 gives 0.75. The clamp holds it at 0 past
// the end, and a life of 0 gives 0 without dividing.
float TitanoxExplosionFade(std::int32_t count, float life) {
    return life > 0.0f ? std::clamp((life - static_cast<float>(count)) / life, 0.0f, 1.0f) : 0.0f;
}

void TitanoxExplosionDestroy(Task* t) {
    if (!t || !t->userData.pointer) return;
    MemFree(t->userData.pointer, CommonSubSource, 3);
    t->userData.pointer = nullptr;
}

// ---- Title card --------------------------------------------------------------------------

namespace {
// Nine letters, the fourth a blank: the boss's name in the card's glyphs.
const BossTitleGlyph TitanoxTitleGlyphs[9] = {
    {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0},
    {0, 24, 40, 6, 0, 0, 0},   {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0},
    {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}, {1, 32, 40, 6, 64, 64, 0}};
// The count of 9 must match the glyph array, blank included. The description is not const because
// TitanoxTitleCreate fills in its texture list.
BossTitleDesc TitanoxTitle = {TitanoxTitleGlyphs, 9, 2, 6, nullptr, 0, BossTitleUseLifetime, 240, nullptr,
                              320.0f,             240.0f, 1.0f, 0xFFFFFF};
} // namespace

// The list is looked up on each call, not kept from an earlier one. If it is not found there is no
// card and the caller gets null.
Task* TitanoxTitleCreate(Task* boss) {
    TitanoxTitle.texList = DataDllLookupTexList("texlist_titletex_titanox");
    if (!TitanoxTitle.texList) return nullptr;
    return CreateBossTitle(boss, &TitanoxTitle);
}
