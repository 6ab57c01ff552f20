// The transformed characters of the fight: the lead (character 9) and the
// rival (character 10), player tasks that fly freely in space. The stick
// steers the flight, "jump" and "action" rise and sink or, near the boss's
// weak point, dash at it; the body and the weapons knock them back.
#include "src/BossLast2/BossLast2Internal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/a_window/ActionWindow.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/figure/tavik/OnFoot.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/Kwutil/KwDeformer.h"
#include "src/OBJECT/ObjectFramework.h"
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGlowState.h"
#include "src/player/Player.h"
#include "src/player/BodyPoints.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

Task* SuperTavikEffectTexManager = nullptr;

namespace {

constexpr const char* SuperSource = "BossLast2\\ef_stavik";
// The body's slot in the model table: the transformed forms bring their own.
constexpr int SuperBodyModel[2] = {400, 401};
// The nodes the display records, by slot of the model table: the chest, the
// right and left hand and the two feet of the lead, then of the rival.
enum SuperNode { NodeChest, NodeRightHand, NodeLeftHand, NodeFoot1, NodeFoot2, NodeCount };
constexpr int SuperNodeSlot[2][NodeCount] = {{402, 403, 404, 405, 406}, {407, 408, 409, 410, 411}};
// The rival's four attachments (right hand, left hand, foot 1, foot 2), two
// models each, shown by turns: slot 412 + 2 x attachment + turn.
constexpr int RivalAttachmentSlot = 412;
// Where the recorded points go among the body points.
constexpr int SuperPoint[NodeCount] = {6, 0, 1, 2, 3};
constexpr int LinkRows = 121;

struct SuperWork : CharacterWork {
    TexList* textures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
    VertexDeformerWork* aura; // the aura's wobbling copy
    std::uint32_t auraRandom;
    std::uint16_t status;   // bit 15: invulnerable
    std::uint16_t hurtTimer;
    std::int16_t homingTimer;
    std::int16_t lostFrames;
    std::uint8_t cycle;
    float push;
    KwVector lastPosition;
    KwMatrix limbs[4];  // the hands and feet as last drawn (view included)
    bool drawn;         // the body points are the last draw's
};

SuperWork* Work(Task* task) { return task ? static_cast<SuperWork*>(CharacterWorkOf(task)) : nullptr; }

constexpr MotionLinkRow RowOf(int row, int model) {
    switch (row) {
    case 87: case 88: case 89: case 99: return {static_cast<std::int16_t>(row), static_cast<std::int16_t>(model), 3,
                                                static_cast<std::uint8_t>(row), 0, 0.25f, 0.5f};
    case 100: case 107: case 104: return {static_cast<std::int16_t>(row), static_cast<std::int16_t>(model), 4, 87, 0,
                                          0.25f, 0.5f};
    default: return OnFootLinkRow(row, model);
    }
}

template <int Model>
constexpr std::array<MotionLinkRow, LinkRows> BuildLinks() {
    std::array<MotionLinkRow, LinkRows> rows{};
    for (int r = 0; r < LinkRows; ++r) rows[r] = RowOf(r, Model);
    return rows;
}
const std::array<MotionLinkRow, LinkRows> LeadLinks = BuildLinks<400>();
const std::array<MotionLinkRow, LinkRows> RivalLinks = BuildLinks<401>();

// The body, and a second shape the character's attacks use.
const CollisionShape SuperShapes[2] = {
    {0, ColliFormSphere, 0x07, 0xE0, 0x420, {0.0f, 5.0f, 0.0f}, 6.0f, 0.0f, 0.0f, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE9, 0x430, {0.0f, 5.0f, 0.0f}, 3.0f, 0.0f, 0.0f, 0, 0, 0, 0},
};

float P(const PlayerPhysics& row, int n) {
    // Word n, counting from 1; word 1 is the hold count, the rest floats.
    if (n <= 1 || n > 33) return 0.0f;
    float f = 0.0f;
    std::memcpy(&f, reinterpret_cast<const unsigned char*>(&row) + 4 * (n - 1), sizeof f);
    return f;
}

Angle HeadingOf(const TaskWork* work, const KwVector& dir) {
    // The heading whose forward axis points along dir's horizontal part.
    TaskWork probe = *work;
    probe.rotation[0] = probe.rotation[2] = 0;
    const Angle candidates[2] = {static_cast<Angle>(std::atan2(-dir.z, dir.x) * 10430.38f),
                                 static_cast<Angle>(std::atan2(dir.z, dir.x) * 10430.38f)};
    Angle best = candidates[0];
    float bestDot = -2.0f;
    for (Angle h : candidates) {
        probe.rotation[1] = h & 0xFFFF;
        KwVector f = {1.0f, 0.0f, 0.0f};
        CalcVectorLocalToWorld(&probe, &f);
        const float dot = f.x * dir.x + f.z * dir.z;
        if (dot > bestDot) {
            bestDot = dot;
            best = h;
        }
    }
    return best & 0xFFFF;
}

void Go(TaskWork* work, SuperWork* sw, int action, int motion) {
    work->mode = static_cast<std::uint8_t>(action);
    if (motion >= 0) sw->motion.requestedRow = static_cast<std::uint16_t>(motion);
}

bool Steering(const TaskWork* work, const SuperWork* sw) {
    const int p = sw->playerNumber & 1;
    return !(work->flags & PlayerStatusNoControl) && StickStrength[p] != 0.0f &&
           ((work->flags & PlayerStatusPath) || sw->controlLockTimer == 0) && PlayerControl[p];
}

int StopWhenIdle(TaskWork* work, SuperWork* sw) {
    if (Steering(work, sw) || sw->localVelocity.x != 0.0f) return 0;
    Go(work, sw, 59, 87);
    return 1;
}

// The stick and the drag: the acceleration in the character's own frame.
void FlightSteer(TaskWork* work, SuperWork* sw, bool coast) {
    const PlayerPhysics& ph = sw->physics;
    const KwVector v = sw->localVelocity;
    KwVector a = {0.0f, 0.0f, 0.0f};
    Angle h = 0;
    float s = 0.0f;
    const bool input = !coast && Steering(work, sw) && PlayerGetStickInput(work, sw, &h, &s) != 0 && s > 0.0f;
    if (input && v.x > P(ph, 5)) a.x += (v.x - P(ph, 5)) * P(ph, 22) * 1.7f;
    else if (!input && v.x > P(ph, 11)) a.x += P(ph, 22) * v.x;
    else if (v.x > P(ph, 5)) a.x += (v.x - P(ph, 5)) * P(ph, 22);
    else if (v.x < 0.0f) a.x += P(ph, 22) * v.x;
    a.y += P(ph, 23) * v.y;
    a.z += P(ph, 24) * v.z;
    float forward = v.x > 0.0f ? P(ph, 18) : v.x < 0.0f ? -P(ph, 18) : 0.0f;
    float push = 0.0f;
    if (input) {
        const float p16 = P(ph, 16);
        if (v.x >= P(ph, 5)) push = p16 * s * 0.4f;
        else if (v.x >= P(ph, 12)) push = p16 * s;
        else if (v.x >= P(ph, 11)) push = s <= 0.9f ? p16 * s * 0.3f : p16 * s;
        else if (v.x >= P(ph, 10)) push = p16 * s;
        else if (s > 0.6f) push = p16 * s;
        else if (v.x < 0.4f * P(ph, 10)) push = p16 * std::max(s, 0.5f);
        const int delta = std::abs(static_cast<std::int16_t>(h - work->rotation[1]));
        PlayerVelocityView* view = PlayerVelocityOf(OnFootVelocity(sw));
        if (view) view->angles[1] = h;
        if (v.x == 0.0f && delta > 0x1000) {
            push = 0.0f;
            PlayerTurnHeadingQuick(work, sw, h);
        } else if (v.x >= (P(ph, 10) + P(ph, 11)) / 2.0f && delta > 0x1000) {
            push = P(ph, 18);
            PlayerTurnHeading(work, sw, h);
        } else if (v.x >= P(ph, 10) && delta < 0x1000) {
            PlayerTurnHeadingAtSpeed(h, work, sw);
        } else {
            if (v.x >= P(ph, 10) && v.x <= P(ph, 12) && delta > 0x2000) push *= 0.8f;
            PlayerTurnHeading(work, sw, h);
        }
        forward = push;
    }
    sw->push = push;
    sw->localAccel = {a.x + forward, a.y, a.z};
}

void RiseStart(TaskWork* work, SuperWork* sw, int action, int motion, float up) {
    Go(work, sw, action, motion);
    work->flags |= 0x400;
    sw->localVelocity.y = up > 0.0f ? std::max(sw->localVelocity.y, up) : std::min(sw->localVelocity.y, up);
    const float at[3] = {work->position.x, work->position.y, work->position.z};
    SeRequestAt(76, at, work, 0, 0);
}

void ForcedAction(TaskWork* work, SuperWork* sw) {
    if (!(work->flags & PlayerStatusForced)) return;
    work->flags &= static_cast<std::uint16_t>(~PlayerStatusForced);
    switch (work->subMode) {
    case 9: Go(work, sw, 18, -1); break;
    case 15: Go(work, sw, 59, -1); break;
    case 33: Go(work, sw, 53, -1); break;
    case 36:
        sw->status &= static_cast<std::uint16_t>(~0x3Fu);
        Go(work, sw, 59, -1);
        break;
    case 37:
        Go(work, sw, 57, -1);
        VoicePlay(sw->characterId == 9 ? 1567 : 1564);
        break;
    default: Go(work, sw, 59, 87); break;
    }
}

void Control(TaskWork* work, SuperWork* sw) {
    const int p = sw->playerNumber & 1;
    if (sw->status & 0x8000) {
        work->flags |= 0x8000;
        sw->hurtTimer = 0;
    } else if (sw->hurtTimer > 0) {
        --sw->hurtTimer;
        work->flags &= static_cast<std::uint16_t>(~PlayerStatusHurt);
    } else {
        work->flags &= static_cast<std::uint16_t>(~0x8000);
        // A beam's mark lasts as long as the repel pause it started.
        if (LastBoss2GetRepelPause() != 1) work->flags &= static_cast<std::uint16_t>(~PlayerStatusHurt);
    }
    ForcedAction(work, sw);
    const bool jump = PlayerControl[p] && JumpHeld[p], action = PlayerControl[p] && ActionHeld[p];
    const bool pressed = PlayerControl[p] && (JumpPressed[p] || ActionPressed[p]);
    switch (work->mode) {
    case 15:
        if (sw->hurtTimer == 0 || StopWhenIdle(work, sw)) Go(work, sw, 59, 99);
        break;
    case 53:
    case 66:
        if (sw->motion.motionFlags & PlayerMotionEnded) Go(work, sw, 59, 87);
        break;
    case 59:
        if (Steering(work, sw)) Go(work, sw, 60, 88);
        else if (jump) RiseStart(work, sw, 61, 90, 2.7f);
        else if (action) RiseStart(work, sw, 62, 92, -2.7f);
        break;
    case 60: {
        if (StopWhenIdle(work, sw)) break;
        KwVector v{};
        if (pressed && SuperTavikHomingDash(work, &v)) {
            const float at[3] = {work->position.x, work->position.y, work->position.z};
            SeRequestAt(76, at, work, 0, 0);
            VibRequest(p, 7, 0, 3);
            sw->homingTimer = 0;
            break;
        }
        if (jump) RiseStart(work, sw, 63, 94, 2.7f);
        else if (action) RiseStart(work, sw, 64, 96, -2.7f);
        break;
    }
    case 61:
    case 62:
        if (Steering(work, sw)) Go(work, sw, work->mode == 61 ? 63 : 64, work->mode == 61 ? 94 : 96);
        else if (!(work->mode == 61 ? jump : action)) {
            Go(work, sw, 59, 87);
            work->flags &= static_cast<std::uint16_t>(~0x400);
        }
        break;
    case 63:
    case 64:
        if (StopWhenIdle(work, sw)) work->flags &= static_cast<std::uint16_t>(~0x400);
        else if (!(work->mode == 63 ? jump : action)) {
            Go(work, sw, 60, -1);
            work->flags &= static_cast<std::uint16_t>(~0x400);
        }
        break;
    case 67: {
        KwVector v{};
        if ((jump || action) && SuperTavikHomingDash(work, &v) && ++sw->homingTimer <= 120) break;
        Go(work, sw, 60, -1);
        work->flags &= static_cast<std::uint16_t>(~0x400);
        sw->homingTimer = 0;
        break;
    }
    default: break;
    }
}

void Levels(TaskWork* work, SuperWork* sw) {
    CollisionRecord* r = work->collision;
    if (!r || r->shapeCount < 1) return;
    CollisionShape& s = r->shapes[0];
    int attack = 0, defence = 0;
    if (sw->status & 0x8000) attack = defence = 3;
    else if (work->flags & 0x400) {
        attack = 1;
        defence = 2;
        s.flags |= 0x4000;
    }
    s.attack = static_cast<std::uint8_t>((s.attack & 0xF0) | (attack << 2) | defence);
    const int m = work->mode;
    if (m == 61 || m == 62 || m == 63 || m == 64 || m == 67) s.flags &= ~0x10u;
    else s.flags |= 0x10u;
    s.centre = {work->position.x, work->position.y + 5.0f, work->position.z};
}

void Move(TaskWork* work, VelocityWork* velocity, SuperWork* sw) {
    PlayerApplyAccel(work, sw, velocity);
    PlayerMoveCollide(work, velocity, sw);
    PlayerUpdateLocalVelocity(work, velocity, sw);
}

void Shape(TaskWork* work, CharacterWork* cw) { Levels(work, static_cast<SuperWork*>(cw)); }

void Place(const TaskWork* work, const CharacterWork*) {
    OnFootPlace(work);
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
}

void ManTexDestroy(Task* task) {
    if (auto* list = static_cast<TexList*>(task->userData.pointer)) {
        TexListRelease(list);
        MemFree(list, SuperSource, 300);
    }
    task->userData.pointer = nullptr;
    if (SuperTavikEffectTexManager == task) SuperTavikEffectTexManager = nullptr;
}

// The aura: a shell of 49 coloured points (seven rings of seven) round the
// body, and the boost flame: a short cone trailing behind it. Both are
// program models; the aura's colours are rewritten as the clock runs.
struct EffectModels {
    CnkColourModel aura, flame;
    KwObject auraObject{};
    EffectModels() {
        std::vector<KwVector> points;
        for (int ring = 0; ring < 7; ++ring) {
            const float e = -1.3f + 2.6f * static_cast<float>(ring) / 6.0f;
            for (int k = 0; k < 7; ++k) {
                const float h = 6.2831853f * static_cast<float>(k) / 6.0f;
                points.push_back({8.0f * std::cos(e) * std::cos(h), 10.0f * std::sin(e), 8.0f * std::cos(e) * std::sin(h)});
            }
        }
        std::vector<std::vector<std::uint16_t>> strips;
        for (int ring = 0; ring + 1 < 7; ++ring) {
            std::vector<std::uint16_t> strip;
            for (int k = 0; k < 7; ++k) {
                strip.push_back(static_cast<std::uint16_t>(ring * 7 + k));
                strip.push_back(static_cast<std::uint16_t>((ring + 1) * 7 + k));
            }
            strips.push_back(strip);
        }
        aura.Build(points, 0xFFFFFFFFu, strips, 10.0f);
        flame.Build({{0.0f, 0.0f, -16.0f}, {-3.0f, 3.0f, 0.0f}, {3.0f, 3.0f, 0.0f}, {3.0f, -3.0f, 0.0f},
                     {-3.0f, -3.0f, 0.0f}, {-3.0f, 3.0f, 0.0f}},
                    0xFFFFA040u, {{0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 4, 5}}, 16.0f);
        auraObject.model = &aura.model;
        auraObject.scale = {1.0f, 1.0f, 1.0f};
    }
};

EffectModels& Effects() {
    static EffectModels models;
    return models;
}

// The aura's vertex colours to grey v (the four bytes), every point of the
// model (the program model's points are all opaque): in the character's
// wobbling copy, or in the shared model when the copy could not be made.
KwModel* AuraColour(const SuperWork* sw, int v) {
    KwModel* model = sw->aura && sw->aura->copy ? static_cast<KwModel*>(sw->aura->copy->model) : &Effects().aura.model;
    std::uint32_t points = 0;
    const std::uint32_t words = MeasureChunkVertexList(model->vertexList, &points);
    const std::uint32_t b = static_cast<std::uint32_t>(v) & 0xFFu;
    const std::uint32_t grey = b << 24 | b << 16 | b << 8 | b;
    for (std::uint32_t i = 2 + 3; i + 1 < words; i += 4) model->vertexList[i] = grey;
    return model;
}

// The aura's wobble: a deformer on a private copy, its kind by the character.
VertexDeformerWork* AuraDeformer(int slot) {
    VertexDeformerWork* d = CreateVertexDeformer(&Effects().auraObject);
    if (!d) return nullptr;
    d->kind = slot == 0 ? 18 : 19;
    d->amplitude = 0.4f;
    d->frequency = 0;
    d->phase = 0;
    d->phaseStep = 0x400;
    return d;
}

// The distance moved since the last frame shakes the aura: the amplitude
// follows the larger of that and its own; a strong shake steps the phase on
// at random, a calm aura rests at a quarter turn.
void AuraWobble(const TaskWork* work, SuperWork* sw) {
    VertexDeformerWork* d = sw->aura;
    if (!d) return;
    const bool lead = (sw->playerNumber & 1) == 0;
    const float dx = work->position.x - sw->lastPosition.x, dy = work->position.y - sw->lastPosition.y,
                dz = work->position.z - sw->lastPosition.z;
    const float moved = std::sqrt(dx * dx + dy * dy + dz * dz) * (lead ? 0.25f : 0.2f);
    d->amplitude = std::fmax(moved, d->amplitude);
    // A shake of its own: the aura draws from a private sequence, so that how
    // the aura shakes never moves the fight's random picks.
    sw->auraRandom = sw->auraRandom * 1103515245u + 12345u;
    const float r = static_cast<float>((sw->auraRandom >> 16) & 0x7FFFu) / 32768.0f;
    if (d->amplitude >= (lead ? 0.8f : 0.64f))
        d->phase += lead ? static_cast<std::int32_t>(8192.0f + 8192.0f * r) : static_cast<std::int32_t>(6144.0f + 4096.0f * r);
    else if (d->amplitude < 0.4f)
        d->phase = 16384;
    UpdateVertexDeformer(d);
}

// The body draw records the chest, hands and feet in the world and keeps the
// matrices of the hands and feet for the attachments of the extra pass.
struct SuperDrawState {
    SuperWork* sw;
    BodyPointFrame frame;
};
SuperDrawState SuperDrawing = {};

void SuperNodeCallback(KwObject* node) {
    SuperWork* sw = SuperDrawing.sw;
    if (!sw || !node) return;
    const int* slots = SuperNodeSlot[sw->playerNumber & 1];
    for (int n = 0; n < NodeCount; ++n) {
        if (PlayerSlotModel(slots[n]) != node) continue;
        sw->bodyPoints[SuperPoint[n]] = SuperDrawing.frame.Point();
        if (n != NodeChest) kwCopyCurrentMatrix(&sw->limbs[n - 1]);
        sw->drawn = true;
        return;
    }
}

// The anchor of the aura and the flame: the chest as last drawn, or a little
// above the feet before the first draw.
KwVector SuperChest(const TaskWork* work, const SuperWork* sw) {
    if (sw->drawn) return sw->bodyPoints[SuperPoint[NodeChest]];
    return {work->position.x, work->position.y + 5.0f, work->position.z};
}

// The rival's hand and foot attachments, while it runs its motions 8 to 10:
// each of a pair by the frame's parity, at the hand's or foot's matrix.
void RivalAttachments(const SuperWork* sw) {
    const int row = sw->motion.currentRow;
    if ((sw->playerNumber & 1) != 1 || row < 8 || row > 10 || !sw->drawn || !kwPushMatrixStack()) return;
    if (sw->textures) kwSetTextureList(sw->textures);
    const int turn = (GameFrameCount & 1) ? 0 : 1;
    for (int limb = 0; limb < 4; ++limb) {
        KwObject* model = PlayerSlotModel(RivalAttachmentSlot + 2 * limb + turn);
        if (!model) continue;
        *kwGetCurrentMatrix() = sw->limbs[limb];
        kwDrawChunkObject(model);
    }
    kwPopMatrixStack();
}

// The flame's turn about Z by the current motion of the dash.
Angle FlameTurn(int row) {
    switch (row) {
    case 90: case 91: return static_cast<Angle>(0xC000);
    case 92: case 93: return static_cast<Angle>(0x4000);
    case 94: case 95: return static_cast<Angle>(0xF4A0);
    case 96: case 97: return static_cast<Angle>(0x105B);
    default: return 0;
    }
}

void Load(int slot) {
    Task* task = TaskCreateWithWork(1, "SuperTavik", SuperTavik, TaskWithWork | TaskWithExtraWork | TaskWithVelocityWork);
    if (!task) return;
    auto* sw = static_cast<SuperWork*>(MemCalloc(1, sizeof(SuperWork), SuperSource, 320));
    if (!sw) {
        TaskFree(task);
        return;
    }
    const int id = slot == 0 ? 9 : 10;
    const PlayerFamilyLoad load{slot, id, id, SuperTavikDestructor,
                                (slot == 0 ? LeadLinks : RivalLinks).data(), LinkRows, SuperShapes, 2, 0};
    if (const char* missing = PlayerLoadFamilyRecord(task, sw, load)) {
        RuntimeDiagnostic("BossLast2: the transformed character cannot be made: %s\n", missing);
        TaskFree(task);
        return;
    }
    task->work->mode = 59;
    sw->aura = AuraDeformer(slot);
    OnFootLoadFiles(sw, id, &sw->textures, &sw->modelFile, &sw->motionFile, slot == 0 ? "STAVIKTEX" : "SNOCTELTEX",
                    slot == 0 ? "STAVIKMDL.PRS" : "SNOCTELMDL.PRS", slot == 0 ? "STAVIKMTN.PRS" : "SNOCTELMTN.PRS");
    sw->motion.requestedRow = 87;
    CreateActionWindow(slot);
    task->display = SuperTavikDisplay;
    task->displayLate = SuperTavikDisplayEffects;
    sw->upgradeBits |= 0x8000;
    LastBoss2PlayersCreate();
    if (!SuperTavikEffectTexManager) {
        Task* man = TaskCreate(0, EmptyFunc, "ManTex");
        if (man) {
            man->userData.pointer = TexListFromArchive("STAVEFFTEX");
            man->destructor = ManTexDestroy;
            SuperTavikEffectTexManager = man;
        }
    }
}

// The hand-over cameras (program data of the two characters), in the
// character's own frame (x ahead, y up) and turned with its facing: first a
// close look from ahead and to one side while the fade lifts, then a swing
// round and up to behind it, looking past it at the boss, where the fight's
// own camera takes over. The rival's look from the other side.
struct HandOverNode {
    void* keys[2];
    std::uint32_t counts[2];
};
static_assert(sizeof(HandOverNode) == kwMotionNodeTableBytes(2), "one camera node table");

const KwVectorKey LookEye[2][3] = {{{0, 34.0f, 12.0f, 22.0f}, {30, 26.0f, 9.0f, 16.0f}, {59, 22.0f, 8.0f, 12.0f}},
                                   {{0, 34.0f, 12.0f, -22.0f}, {30, 26.0f, 9.0f, -16.0f}, {59, 22.0f, 8.0f, -12.0f}}};
const KwVectorKey LookTarget[] = {{0, 0.0f, 6.0f, 0.0f}, {59, 0.0f, 7.0f, 0.0f}};
const KwVectorKey SwingEye[2][3] = {{{0, 22.0f, 8.0f, 12.0f}, {40, -10.0f, 20.0f, 40.0f}, {89, -70.0f, 30.0f, 0.0f}},
                                    {{0, 22.0f, 8.0f, -12.0f}, {40, -10.0f, 20.0f, -40.0f}, {89, -70.0f, 30.0f, 0.0f}}};
const KwVectorKey SwingTarget[] = {{0, 0.0f, 7.0f, 0.0f}, {89, 150.0f, 10.0f, 0.0f}};

HandOverNode HandOverNodes[2][2] = {
    {{{const_cast<KwVectorKey*>(LookEye[0]), const_cast<KwVectorKey*>(LookTarget)}, {3, 2}},
     {{const_cast<KwVectorKey*>(SwingEye[0]), const_cast<KwVectorKey*>(SwingTarget)}, {3, 2}}},
    {{{const_cast<KwVectorKey*>(LookEye[1]), const_cast<KwVectorKey*>(LookTarget)}, {3, 2}},
     {{const_cast<KwVectorKey*>(SwingEye[1]), const_cast<KwVectorKey*>(SwingTarget)}, {3, 2}}}};
KwMotion HandOverMotions[2][2] = {
    {{&HandOverNodes[0][0], 60, kKwMotionPosition | kKwMotionTarget, 2, 1},
     {&HandOverNodes[0][1], 90, kKwMotionPosition | kKwMotionTarget, 2, 1}},
    {{&HandOverNodes[1][0], 60, kKwMotionPosition | kKwMotionTarget, 2, 1},
     {&HandOverNodes[1][1], 90, kKwMotionPosition | kKwMotionTarget, 2, 1}}};

} // namespace

const KwMotion* SuperTavikHandOverCamera(int player, int which) {
    if (player < 0 || player > 1 || which < 0 || which > 1) return nullptr;
    return &HandOverMotions[player][which];
}

int SuperTavikHomingDash(TaskWork* work, KwVector* velocity) {
    const LastBoss2Work* e = LastBoss2WorkOf(LastBoss2BossTask);
    Task* weak = e ? e->weakPoint : nullptr;
    if (!work || !weak || !weak->work || (weak->work->flags & LB2WeakStruck) || weak->work->mode == 0 ||
        weak->work->mode == 4)
        return 0;
    const KwVector at = LastBoss2WeakPosition(weak);
    KwVector d = {at.x - work->position.x, at.y - work->position.y, at.z - work->position.z};
    const float l = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    if (l > 200.0f || l <= 0.0f) return 0;
    d = {d.x / l * 10.0f, d.y / l * 10.0f, d.z / l * 10.0f};
    if (velocity) *velocity = d;
    work->rotation[1] = HeadingOf(work, d);
    work->mode = 67;
    work->flags |= 0x400;
    for (int i = 0; i < 2; ++i) {
        if (PlayerTaskWorks[i] != work) continue;
        PlayerSetVelocity(i, d.x, d.y, d.z);
        if (CharacterWork* cw = PlayerCharacterWorks[i]) {
            KwVector local = d;
            CalcVectorWorldToLocal(work, &local);
            cw->localVelocity = local;
            cw->localAccel = {0.0f, 0.0f, 0.0f};
            cw->motion.requestedRow = 89;
        }
    }
    return 1;
}

int SuperTavikAuraGrey(std::uint32_t frame) {
    const std::int64_t c = (static_cast<std::int64_t>(frame) - 14400) * 255 / 18000;
    if (c <= 0) return 0;
    return static_cast<int>(std::min<std::int64_t>(c + 128, 255));
}

void SuperTavikDisplayEffects(Task* task) {
    const TaskWork* work = task ? task->work : nullptr;
    const SuperWork* sw = Work(task);
    if (!work || !sw) return;
    if (!StageCleared && LastBoss2ActivePlayer() != (sw->playerNumber & 1)) return;
    RivalAttachments(sw);
    const bool attacking = (work->flags & 0x400) != 0;
    if (!attacking) {
        const int v = SuperTavikAuraGrey(GameFrameCount);
        bool missed = false;
        for (int p = 0; p < 2; ++p)
            missed = missed || (PlayerCharacterWorks[p] && (PlayerCharacterWorks[p]->powerFlags & PlayerPowerDead));
        if (v <= 0 || missed || !kwPushMatrixStack()) return;
        KwModel* aura = AuraColour(sw, v);
        KwMatrix* m = kwGetCurrentMatrix();
        const KwVector at = SuperChest(work, sw);
        kwTranslateMatrix(m, at.x, at.y, at.z);
        kwRotateMatrixZ(m, static_cast<Angle>(0xD800));
        kwTranslateMatrix(m, 0.0f, -14.0f, 0.0f);
        kwScaleCurrentMatrix(1.2f, 1.3f, 1.2f);
        kwTranslateMatrix(m, 0.0f, 5.0f, 0.0f);
        kwResetChunkDrawState();
        // A glow: added to what is behind, unlit, so the body shows through.
        const KwGlowSaved saved = kwGlowStateEnter(0xb00);
        kwDrawChunkModelLists(aura);
        kwGlowStateLeave(saved);
        kwPopMatrixStack();
        return;
    }
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    const KwVector at = SuperChest(work, sw);
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwRotateMatrixZ(m, work->rotation[2]);
    kwRotateMatrixX(m, work->rotation[0]);
    kwRotateMatrixY(m, static_cast<Angle>(0x8000 - work->rotation[1]));
    kwScaleCurrentMatrix(work->scale.x, work->scale.y, work->scale.z);
    if (const Angle turn = FlameTurn(sw->motion.currentRow)) kwRotateMatrixZ(m, turn);
    kwResetChunkDrawState();
    const KwGlowSaved saved = kwGlowStateEnter(0xb00);
    kwDrawChunkModelLists(&Effects().flame.model);
    kwGlowStateLeave(saved);
    kwPopMatrixStack();
}

void SuperTavikLoad() { Load(0); }
void SuperNoctelLoad() { Load(1); }

void SuperTavik(Task* task) {
    TaskWork* work = task->work;
    VelocityWork* velocity = task->velocityWork;
    SuperWork* sw = Work(task);
    if (!work || !velocity || !sw) return;
    if (!GameFreeze) Control(work, sw);
    Levels(work, sw);
    if (!GameFreeze) sw->cycle = static_cast<std::uint8_t>((sw->cycle + 1) % 6);
    switch (work->mode) {
    case 0:
        work->mode = 59;
        [[fallthrough]];
    case 59:
        FlightSteer(work, sw, sw->motion.currentRow == 99);
        Move(work, velocity, sw);
        break;
    case 60:
        FlightSteer(work, sw, false);
        Move(work, velocity, sw);
        break;
    case 61:
    case 62:
    case 63:
    case 64: {
        const bool hover = work->mode <= 62;
        const float goal = (work->mode == 61 || work->mode == 63) ? (hover ? 4.0f : 2.0f) : (hover ? -4.0f : -2.0f);
        sw->localVelocity.y = StepFloatToward(sw->localVelocity.y, goal, hover ? 0.1f : 0.4f);
        FlightSteer(work, sw, false);
        Move(work, velocity, sw);
        break;
    }
    case 53:
        FlightSteer(work, sw, true);
        Move(work, velocity, sw);
        break;
    case 57:
        // Lost: after 41 frames, once, the lost motion and a burst of rings.
        if (!GameFreeze && sw->lostFrames >= 0 && ++sw->lostFrames > 41) {
            sw->lostFrames = -1;
            sw->motion.requestedRow = 104;
            const KwVector at = {work->position.x, work->position.y, work->position.z};
            for (int i = 0; i < 15; ++i) {
                const float speed = 5.5f + 4.0f * static_cast<float>(GameRand()) / 32768.0f;
                const float h = 6.2831853f * static_cast<float>(GameRand()) / 32768.0f;
                const float e = 3.1415927f * (static_cast<float>(GameRand()) / 32768.0f - 0.5f);
                const KwVector v = {speed * std::cos(e) * std::cos(h), speed * std::sin(e), speed * std::cos(e) * std::sin(h)};
                RingPtclCreate(&at, &v, 2.0f + static_cast<float>(GameRand()) / 32768.0f);
            }
        }
        FlightSteer(work, sw, true);
        Move(work, velocity, sw);
        break;
    case 15:
    case 67:
        sw->localAccel = {0.0f, 0.0f, 0.0f};
        Move(work, velocity, sw);
        break;
    default: break;
    }
    if (work->mode != 57) sw->lostFrames = 0;
    if (!GameFreeze) AuraWobble(work, sw);
    PlayerMotionUpdate(&sw->motion);
    sw->lastPosition = {work->position.x, work->position.y, work->position.z};
    OnFootRegister(task, work, sw, Shape);
    PlayerBeginFrame(work, velocity, sw);
}

void SuperTavikDisplay(Task* task) {
    TaskWork* work = task->work;
    SuperWork* sw = Work(task);
    if (!work || !sw) return;
    OnFootDisplayScope scope(sw->playerNumber, SuperNodeCallback);
    SuperDrawing.sw = sw;
    SuperDrawing.frame.Begin();
    OnFootDrawBody(work, sw, sw->textures, OnFootRowModel(sw, SuperBodyModel[sw->playerNumber & 1]), Place);
    SuperDrawing = {};
}

void SuperTavikDestructor(Task* task) {
    SuperWork* sw = Work(task);
    if (!sw) return;
    if (sw->aura) FreeVertexDeformer(sw->aura);
    sw->aura = nullptr;
    OnFootRelease(task, sw, &sw->textures, &sw->modelFile, &sw->motionFile, SuperSource);
}
