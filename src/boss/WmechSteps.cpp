// The guard robots' shared steps: the flying steering, the dust and smoke
// rings, the body shapes' levels and the result pose; and the texture sets
// the library draws with.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/WmechInternal.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/misc/GameRand.h"

#include <cmath>
#include <cstring>

// ---- Texture lists ----

namespace {

// Supplies texture loading, per-frame steering, particle rings and shape levels as free functions
// that the robot code calls with its own tasks and records. Steering keeps its rates between calls
// in a state laid over the owner words of the MoveWork, and writes the resulting yaw, roll and
// pitch into the task's rotation. The level functions rewrite bits in the collision shapes, which
// is how the weak point turns harmless and back. Angles are 16-bit turns, 65536 to the circle.
KwTexName WmechEffNames[WmechEffTextures] = {{"jet1", 0, nullptr}, {"msl_smoke", 0, nullptr}, {"gun_flash", 0, nullptr}};
KwTexName WmechEff2Names[WmechEff2Textures] = {{"lockon01", 0, nullptr},   {"lockon02", 0, nullptr},
                                               {"lockon03", 0, nullptr},   {"shot_eff01", 0, nullptr},
                                               {"shot_eff02", 0, nullptr}, {"shot_eff03", 0, nullptr}};
KwTexName WmechMojiNames[WmechMojiTextures] = {};
KwTexName WmechModelNames[WmechModelTextures] = {};
KwTexName WmechTitleNames[3][WmechTitleTextures] = {};
const char* const WmechTitleArchives[3] = {"stompor_title_tex", "scorchel_title_tex", "mrvk_title_tex"};

} // namespace

KwTexList WmechEffTexList = {WmechEffNames, WmechEffTextures};
KwTexList WmechEff2TexList = {WmechEff2Names, WmechEff2Textures};
KwTexList WmechMojiTexList = {WmechMojiNames, WmechMojiTextures};
KwTexList WmechModelTexList = {WmechModelNames, WmechModelTextures};
KwTexList WmechTitleTexLists[3] = {{WmechTitleNames[0], WmechTitleTextures},
                                   {WmechTitleNames[1], WmechTitleTextures},
                                   {WmechTitleNames[2], WmechTitleTextures}};

void WmechTexLoad(int kind) {
    TexArchiveLoad("wmech_tex", &WmechModelTexList);
    TexArchiveLoad("wmech_eff_tex", &WmechEffTexList);
    TexArchiveLoad("wmech_title_mojitex", &WmechMojiTexList);
    // A kind outside 0 to 2 has no title archive; the shared sets still load.
    if (kind >= 0 && kind <= 2) TexArchiveLoad(WmechTitleArchives[kind], &WmechTitleTexLists[kind]);
    TexArchiveLoad("boss_pwguage_tex", &BossPowerGuageTexList);
    TexArchiveLoad("wmech_eff2_tex", &WmechEff2TexList);
}

// Takes the same kind as the load, since the title list to release is picked by it.
void WmechTexRelease(int kind) {
    TexListRelease(&WmechModelTexList);
    TexListRelease(&WmechEffTexList);
    TexListRelease(&WmechMojiTexList);
    if (kind >= 0 && kind <= 2) TexListRelease(&WmechTitleTexLists[kind]);
    TexListRelease(&BossPowerGuageTexList);
    TexListRelease(&WmechEff2TexList);
}

// ---- Shared helpers ----

float WmechRandUnit() { return static_cast<float>(GameRand()) / 32768.0f; }

// Turns +z toward +x: with a = 0x4000, (0, 0, 1) becomes (1, 0, 0).
KwVector WmechTurnY(const KwVector& v, Angle a) {
    const float s = kwGetSine(a), c = kwGetCosine(a);
    return {v.x * c + v.z * s, v.y, -v.x * s + v.z * c};
}

// x comes first, so 0 points along +z and a quarter turn along +x. The factor is 65536 / 2π.
Angle WmechAtan2(float x, float z) { return static_cast<Angle>(std::atan2(x, z) * 10430.38f); }

// Wraps an angle to -32768..32767, the shortest way round: 0xC000 becomes -16384.
std::int32_t WmechSigned16(std::int32_t a) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(a & 0xFFFF)); }

// ---- Steering ----

WmechSteerState* WmechSteerStateOf(MoveWork* move) {
    // The state lies directly over owner5, so a larger WmechSteerState would overwrite the fields
    // behind it; this stops the build instead.
    static_assert(sizeof(WmechSteerState) <= sizeof(MoveWork::owner5), "the steering state fits the owner words");
    return move ? reinterpret_cast<WmechSteerState*>(move->owner5) : nullptr;
}

// Call it once per step: the rates are degrees per call, and 182.0444 (65536 / 360) converts them
// to angle units. Yaw chases the target, roll follows the yaw rate, and pitch follows the change
// in speed.
void WmechSteer(Task* task, float g) {
    MoveWork* move = MoveWorkOf(task);
    TaskWork* w = task ? task->work : nullptr;
    WmechSteerState* s = WmechSteerStateOf(move);
    if (!w || !s) return;
    s->wobble[0] += 0x210;
    s->wobble[1] += 0x250;
    s->wobble[2] += 0x300;
    const Angle wanted = WmechAtan2(move->target.x - w->position.x, move->target.z - w->position.z);
    // Doubling the error makes the turn saturate at 45 degrees. An error of 4096 (22.5 degrees)
    // gives d = 8192 and a sine of about 0.71; from 8192 on, the turn is a full 1.
    const std::int32_t d = 2 * WmechSigned16(wanted - w->rotation[1]);
    const float turn = d >= 16384 ? 1.0f : d <= -16384 ? -1.0f : kwGetSine(d);
    // The 6 % damping bounds the rate: at full turn it settles at g / 0.06, so g = 0.06 leads to 1
    // degree per call.
    s->headingRate = s->headingRate + turn * g - 0.06f * s->headingRate;
    w->rotation[1] += static_cast<std::int32_t>(s->headingRate * 182.0444f);
    const float rollDegrees = static_cast<float>(WmechSigned16(w->rotation[2])) * 360.0f / 65536.0f;
    // A damped spring toward a bank of -16 degrees per degree of yaw rate; it uses the rate just
    // updated above.
    s->rollRate = s->rollRate + 0.0026f * (-16.0f * s->headingRate - rollDegrees) - 0.045f * s->rollRate;
    w->rotation[2] += static_cast<std::int32_t>(s->rollRate * 182.0444f);
    const float q = move->velocity.x * move->velocity.x + move->velocity.z * move->velocity.z;
    const float pitchDegrees = static_cast<float>(WmechSigned16(w->rotation[0])) * 360.0f / 65536.0f;
    // The spring's rest angle is 70 times the change in squared horizontal speed since the last
    // call, so at constant speed the body levels out. lastSpeedSq must be replaced after this
    // line, or the change would be 0.
    s->pitchRate = s->pitchRate + 0.0035f * (70.0f * (q - s->lastSpeedSq) - pitchDegrees) - 0.08f * s->pitchRate;
    s->lastSpeedSq = q;
    w->rotation[0] += static_cast<std::int32_t>(s->pitchRate * 182.0444f);
}

// ---- Rings ----

int WmechDustRing(const WmechDustRingRecord* record, const KwVector* position) {
    if (!record || !position) return 0;
    Angle step = 0;
    switch (record->count) {
    case 4: step = 0x4000; break;
    // A sixth of 65536 rounded down; six steps come to 65532, four units short of a full circle.
    case 6: step = 0x2AAA; break;
    case 8: step = 0x2000; break;
    case 16: step = 0x1000; break;
    default:
        // Other counts have no angular step.
        RuntimeDiagnostic("guard robot: a dust ring of %d puffs is refused (4, 6, 8 or 16)\n", record->count);
        return 0;
    }
    // A random share of one step turns the whole ring, so successive rings do not line up.
    const Angle start = static_cast<Angle>(WmechRandUnit() * static_cast<float>(step));
    // Velocity grows with the puff size; it is set for angle 0 and turned outward with each puff
    // below.
    const KwVector base = {record->factor[0] * record->size, record->factor[1] * record->size,
                           record->factor[2] * record->size};
    for (int i = 0; i < record->count; ++i) {
        const Angle a = start + i * step;
        const KwVector at = {position->x + record->radius * kwGetSine(a), position->y,
                             position->z + record->radius * kwGetCosine(a)};
        const KwVector v = WmechTurnY(base, a);
        DustPtclCreate(&at, &v, record->size);
    }
    return record->count;
}

// offsets must hold at least record->count points.
void WmechSmokeRing(const WmechSmokeRingRecord* record, const KwVector* offsets) {
    if (!record || !offsets) return;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, record->angles[1]);
    kwRotateMatrixZ(&m, record->angles[2]);
    kwRotateMatrixX(&m, record->angles[0]);
    const KwVector up = {0.0f, 1.0f, 0.0f};
    for (int i = 0; i < record->count; ++i) {
        // Lowered by 1 before the rotation, so the shift follows the record's tilt and not the
        // world's vertical.
        const KwVector local = {offsets[i].x, offsets[i].y - 1.0f, offsets[i].z};
        KwVector turned;
        kwTransformPoint(&m, &turned, &local, 1);
        const KwVector at = EffAdd(record->point, turned);
        DustPtclPuff(&at, &up, 5.0f);
    }
}

// ---- Shapes ----

void WmechShapesHarmless(Task* task) {
    CollisionRecord* c = task && task->work ? task->work->collision : nullptr;
    if (!c) return;
    for (int i = 0; i < c->shapeCount; ++i)
        c->shapes[i].attack = static_cast<std::uint8_t>((c->shapes[i].attack & ~0x0Fu) | (3u << 2));
}

// pairs is indexed by shape, so it needs one entry for each shape in the record. The pair {1, 0}
// turns 0xAC back into 0xA1.
void WmechShapesSetLevels(Task* task, const WmechLevelPair* pairs) {
    CollisionRecord* c = task && task->work ? task->work->collision : nullptr;
    if (!c || !pairs) return;
    for (int i = 0; i < c->shapeCount; ++i)
        c->shapes[i].attack = static_cast<std::uint8_t>((c->shapes[i].attack & ~0x0Fu) | (pairs[i].attack & 3u) |
                                                        ((pairs[i].defence & 3u) << 2));
}

// Returns 1 when the pose was applied, and 0 without touching the task when ResultRunning is not 1
// or an argument is missing.
int WmechResultPose(Task* task, const KwVector* point) {
    if (ResultRunning != 1 || !task || !task->work || !point) return 0;
    task->work->position = {point->x, point->y, point->z};
    MoveTurnYawToTarget(task);
    return 1;
}
