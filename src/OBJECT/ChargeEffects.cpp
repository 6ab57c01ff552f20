// The speed family's charge and control effects: ribbons of light that spiral
// into or out of a charging character, the Vorra-control burst of rings and
// flashes, the metal double's jet puffs, and the aura ring drawn over a
// character in its combo actions.
#include "src/OBJECT/ChargeEffects.h"

#include "src/OBJECT/SpeedFx.h"
#include "src/Kwutil/KwMotion.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/c_colli/Collision.h"
#include "src/figure/tavik/Tavik.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"

#include <cstring>

namespace {

// ---- Swirls ----
// TaskWork: mode 0 inward / 1 outward, subMode the player, timer the written
// vertices, rotation X (elevation), Y (turn) and the spin, position the head,
// scale x the radius, scale y the total.

constexpr std::uint32_t SwirlWhite = 0xFFFFFFFFu;

// Only inward swirls use this shape: SwirlCreate gives it to ColliInit, and SwirlStep registers
// the task while the ribbon is still growing.
const CollisionShape SwirlShape = {0, ColliFormSphere, 0x70, 0x4D, 0x8400, {0, 0, 0}, 2.0f, 0, 0, 0, 0, 0, 0};

// Valid only for tasks made by SwirlCreate, which asks for auxWork of sizeof(SwirlBlock).
SwirlBlock* SwirlBlockOf(Task* task) { return reinterpret_cast<SwirlBlock*>(task->auxWork); }

// Unit vector from elevation and turn, so scaling it by the radius gives the exact distance from
// the centre. Elevation 0 with turn 0 gives (0, 0, 1); turn 0x4000 gives (1, 0, 0).
KwVector SwirlDirection(const TaskWork* w) {
    const auto x = static_cast<Angle>(w->rotation[0]), y = static_cast<Angle>(w->rotation[1]);
    return {kwGetCosine(x) * kwGetSine(y), kwGetSine(x), kwGetCosine(x) * kwGetCosine(y)};
}

// Midpoint of the body centre and the player position. It is worked out again at each step, so new
// vertices follow a moving player while those already written stay where they were.
KwVector SwirlCentre(int player) {
    return EffScale(EffAdd(SpeedBodyCentre(player), SpeedPlayerPosition(player)), 0.5f);
}

void SwirlVertex(SwirlBlock* b, int i, const KwVector& at, float u, float v) {
    b->vertices[i] = {at.x, at.y, at.z, u, v, SwirlWhite};
}

// The two texture coordinates of vertex i of the ribbon.
void SwirlUv(int i, float* u, float* v) {
    // The last two vertices take u = 1 to close the ribbon's end. Those between swing between u
    // 0.5625 and 0.4375, with v 0 on even and 1 on odd vertices; vertex 5 uses row 1, (0.5625, 1).
    if (i == SwirlVertexCount - 1) *u = 1.0f, *v = 1.0f;
    else if (i == SwirlVertexCount - 2) *u = 1.0f, *v = 0.0f;
    else {
        static const float table[4][2] = {{0.5625f, 0.0f}, {0.5625f, 1.0f}, {0.4375f, 0.0f}, {0.4375f, 1.0f}};
        *u = table[i % 4][0], *v = table[i % 4][1];
    }
}

void SwirlDraw(Task* task) {
    const TaskWork* w = task->work;
    const SwirlBlock* b = SwirlBlockOf(task);
    KwTexList* list = SpeedLeadOrRivalList(w->subMode);
    if (!list || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    const bool inward = w->mode == 0;
    // The sprite marks the growing head, so it goes once the ribbon is full and only the fading
    // strip is left.
    if (w->timer < SwirlVertexCount)
        SpeedSpriteDraw(list, SpeedTexCharge + 1, {w->position.x, w->position.y, w->position.z}, inward ? 0.2f : 0.05f,
                        inward ? 0.2f : 0.05f, 0, 0x30);
    // A new swirl has just two vertices, too few for a strip with any area; the first step brings
    // it to four.
    if (w->timer > 3) {
        kwSetTextureList(list);
        kwSetTextureIndex(SpeedTexCharge);
        kwSetAlphaBlend(1, 4, 5);
        kwDrawTexturedStrip(b->vertices, w->timer);
    }
    kwPopMatrixStack();
    EffFogSwitch(true);
}

// Takes 8 off the alpha of each vertex per update and leaves the colour bits alone. From 255, 31
// updates bring it to 7 and the next one ends the task. Leaving in the middle of the loop is
// enough because all vertices start with the same alpha and fade together.
void SwirlFadeExec(Task* task) {
    const TaskWork* w = task->work;
    SwirlBlock* b = SwirlBlockOf(task);
    for (int i = 0; i < w->timer; ++i) {
        std::uint32_t& c = b->vertices[i].color;
        const std::uint32_t alpha = c >> 24;
        if (alpha <= 8) {
            task->display = nullptr;
            return TaskMarkFree(task);
        }
        c = ((alpha - 8) << 24) | (c & 0x00FFFFFFu);
    }
}

// Builds the task, its random path and the first two vertices. Returns null when no task could be
// had or, for an inward swirl, when the collision could not be set up.
Task* SwirlCreate(int player, bool inward) {
    Task* task = SpeedEffTaskCreateLong(inward ? SwirlInwardExec : SwirlOutwardExec, sizeof(SwirlBlock));
    if (!task) return nullptr;
    TaskWork* w = task->work;
    SwirlBlock* b = SwirlBlockOf(task);
    w->mode = inward ? 0 : 1;
    w->subMode = static_cast<std::uint8_t>(player);
    // An inward swirl starts far out and an outward one close in: with EffRandom at 0.5 the radii
    // are 32.5 and 3.75.
    const float radius = inward ? 25.0f + 15.0f * EffRandom() : 3.0f + 1.5f * EffRandom();
    w->scale.x = radius;
    w->scale.y = static_cast<float>(SwirlVertexCount);
    // The value can be negative, so it goes through a signed integer first; converting a negative
    // float straight to an unsigned type is undefined. A random 0.5 gives 0x1000, an elevation of
    // 22.5 degrees.
    w->rotation[0] = static_cast<Angle>(static_cast<std::int32_t>(-0x800 + 12288.0f * EffRandom()));
    w->rotation[1] = static_cast<Angle>(static_cast<std::int32_t>(65536.0f * EffRandom()));
    // Turn added per update: a random 0.5 gives 0x700, just under 10 degrees.
    std::int32_t spin = static_cast<std::int32_t>(0x400 + 1536.0f * EffRandom());
    const CharacterWork* cw = SpeedCharacter(player);
    // Model kind 1 turns its outward ribbon the other way; inward ribbons keep the positive spin
    // for every kind.
    if (!inward && cw && cw->modelKind == 1) spin = -spin;
    w->rotation[2] = spin;
    const KwVector c = SwirlCentre(player);
    const KwVector d = SwirlDirection(w);
    SwirlVertex(b, 0, EffAdd(c, EffScale(d, radius)), 0.0f, 0.0f);
    SwirlVertex(b, 1, EffAdd(c, EffScale(d, radius - 1.5f)), 0.0f, 1.0f);
    // The timer doubles as the vertex count, so it must equal the number written here: SwirlStep
    // appends at this index and SwirlDraw passes it as the strip length.
    w->timer = 2;
    const KwVector head = EffAdd(c, EffScale(d, radius));
    w->position = {head.x, head.y, head.z};
    // Done before the display is set, so a failed swirl is freed without ever being drawn.
    if (inward && !ColliInit(task, &SwirlShape, 1, 1)) {
        TaskFree(task);
        return nullptr;
    }
    task->display = SwirlDraw;
    return task;
}

// One update of a swirl: turn, shrink or grow, write two more vertices.
void SwirlStep(Task* task, float radiusFactor, float inner, float sink) {
    TaskWork* w = task->work;
    SwirlBlock* b = SwirlBlockOf(task);
    // The cast wraps the turn within a full circle, which also makes a negative spin work.
    w->rotation[1] = static_cast<Angle>(w->rotation[1] + w->rotation[2]);
    // The change compounds: at 0.85 a radius of 32.5 is down to about 6.4 after ten updates.
    w->scale.x *= radiusFactor;
    KwVector c = SwirlCentre(w->subMode);
    // The centre slides along gravity in step with the vertices written: a sink of 0.2 with 20
    // vertices moves it 4 units. Later parts of the ribbon therefore hang lower than earlier ones.
    if (sink != 0.0f) {
        const KwVector g = {Gravity.direction.x, Gravity.direction.y, Gravity.direction.z};
        c = EffAdd(c, EffScale(g, sink * static_cast<float>(w->timer)));
    }
    const KwVector d = SwirlDirection(w);
    const KwVector head = EffAdd(c, EffScale(d, w->scale.x));
    w->position = {head.x, head.y, head.z};
    // Writes the outer edge first, then the edge lying `inner` closer to the centre. The bound is
    // tested for each vertex, so the block is not overrun even if one place is left.
    for (int k = 0; k < 2 && w->timer < SwirlVertexCount; ++k) {
        const int i = w->timer;
        float u, v;
        SwirlUv(i, &u, &v);
        SwirlVertex(b, i, EffAdd(c, EffScale(d, w->scale.x - (k ? inner : 0.0f))), u, v);
        ++w->timer;
    }
    // A full ribbon changes to the fade and is no longer registered for collision. Outward swirls
    // must not register, as SwirlCreate gave them no collision.
    if (w->timer >= SwirlVertexCount) task->exec = SwirlFadeExec;
    else if (w->mode == 0) ColliRegister(task);
}

void SwirlChargeEffect(int player) { SwirlCreate(player, true); }
void SwirlSpinEffect(int player) { SwirlCreate(player, false); }

// ---- Vorra control ----

// A ring: drawn while t lies in its window, scaled (s, 1, s), turned.
struct VorraRing {
    // Both ends of the window count as inside. The scale is rate * (t - offset), and the angles
    // are applied in the order z, x, y.
    float from, to, rate, offset;
    Angle z, x, y;
};

// Windows overlap, so several rings can show together: at t = 4 the first is at scale 0.08 and the
// second at 0.04. Nothing is drawn after 16.
constexpr VorraRing VorraMoveRings[] = {
    {0, 5, 0.02f, 0, 0x4000, 0, 0},
    {3, 11, 0.04f, 3, 0, 0x2000, 0},
    {8, 16, 0.07f, 8, 0, 0x2000, 0x4000},
    {11, 16, 0.03f, 11, 0x3000, 0, 0x4000},
};

// The first four rows repeat the move's rings at ten times the rate; three more carry on to 50,
// with a gap between 30 and 35 where no ring shows.
constexpr VorraRing VorraBurstRings[] = {
    {0, 5, 0.2f, 0, 0x4000, 0, 0},
    {3, 11, 0.4f, 3, 0, 0x2000, 0},
    {8, 16, 0.7f, 8, 0, 0x2000, 0x4000},
    {11, 16, 0.3f, 11, 0x3000, 0, 0x4000},
    {15, 25, 0.3f, 15, 0x3800, 0, 0},
    {20, 30, 0.2f, 20, 0xE000, 0, 0x2000},
    {35, 50, 0.5f, 35, 0x4000, 0, 0xF000},
};

template <std::size_t N>
int VorraRingsDraw(const VorraRing (&rings)[N], float t, KwObject* ring) {
    int drawn = 0;
    for (const VorraRing& r : rings) {
        // The push comes last in the test, so a ring outside its window pushes nothing and the pop
        // below always has its match.
        if (t < r.from || t > r.to || !kwPushMatrixStack()) continue;
        KwMatrix* m = kwGetCurrentMatrix();
        if (r.z) kwRotateMatrixZ(m, r.z);
        if (r.x) kwRotateMatrixX(m, r.x);
        if (r.y) kwRotateMatrixY(m, r.y);
        // In both tables the offset equals the window's start, so a ring begins at scale 0 and
        // grows. The last burst ring reaches 0.5 * (50 - 35) = 7.5.
        const float s = r.rate * (t - r.offset);
        kwScaleCurrentMatrix(s, 1.0f, s);
        SpeedDrawModel(ring);
        kwPopMatrixStack();
        ++drawn;
    }
    return drawn;
}

// True just after a whole number, as at 4.05 but not at 4.5. It keeps the full-screen flash and
// the light sprite off the in-between frames of a motion running at a fractional rate.
bool VorraWholeFrame(float t) { return t - std::floor(t) < 0.1f; }

bool VorraPlayerGone(int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    return !cw || (cw->powerFlags & PlayerPowerDead);
}

void VorraGreyScreen() {
    kwSetAlphaBlend(1, 4, 5);
    const std::uint32_t grey = 0x80808080u;
    // Corners in strip order (top left, top right, bottom left, bottom right) over a 640 x 480
    // screen.
    const KwColorVertex quad[4] = {{0, 0, 1, grey}, {640, 0, 1, grey}, {0, 480, 1, grey}, {640, 480, 1, grey}};
    kwDrawPolygon2D(1, 4, quad);
}

void VorraControlDraw(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    const CharacterWork* cw = SpeedCharacter(e->player);
    if (!cw || (cw->modelKind != 0 && cw->modelKind != 1)) return;
    // The clock is the character's own motion frame, not the task's life: frame 20 gives t = 4,
    // and nothing shows before frame 16. The life only limits how long the task stays.
    const float t = cw->motion.frame - 16.0f;
    if (t < 0.0f) return;
    e->counter = static_cast<std::int16_t>(t);
    const KwVector at = cw->characterId == 8 || cw->modelKind == 8 ? cw->bodyPoints[5]
                        : cw->modelKind == 1                       ? cw->bodyPoints[1]
                                                                   : cw->bodyPoints[0];
    VorraMoveBurstDraw(t, at, SpeedLeadOrRivalList(e->player), SpeedModel(102));
}

void VorraBurstDraw(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (!e->model) return;
    // Mode 1 keeps the position given at the start; mode 0 asks for the player's effect point at
    // each draw, so the burst follows.
    const KwVector at = e->mode ? e->position : SpeedEffectPoint(e->player);
    // Life counts down from 60, so this turns it into time counting up: the first update leaves
    // 59, which is t = 1.
    VorraSecondBurstDraw(60.0f - static_cast<float>(e->life), at, e->scale, &e->window, e->model);
}

void VorraControlEffect(int player) {
    Task* task = SpeedEffTaskCreate(VorraControlExec);
    if (!task) return;
    task->name = "TavikEffectVorraControlEffectExecutor";
    SpeedEffWork* e = SpeedEffOf(task);
    e->player = static_cast<std::uint8_t>(player);
    e->life = 60;
    task->displayLate = VorraControlDraw;
}

void VorraBurstEffect(const KwVector* position) {
    Task* task = SpeedEffTaskCreate(VorraBurstExec);
    if (!task) return;
    SpeedEffWork* e = SpeedEffOf(task);
    // The burst belongs to the second player.
    e->player = 1;
    e->mode = position ? 1 : 0;
    if (position) e->position = *position;
    e->life = 60;
    const CharacterWork* cw = SpeedCharacter(1);
    const int kind = cw ? cw->modelKind : -1;
    // A kind other than 0 or 1 gets no model; VorraBurstDraw then draws nothing while the task
    // still lives out its time.
    e->model = kind == 0 ? SpeedModel(29) : kind == 1 ? SpeedModel(102) : nullptr;
    KwTexList* list = SpeedList(kind == 0 ? SpeedListLead : SpeedListRival);
    e->window = *list;
    e->scale = 1.0f;
    task->displayLate = VorraBurstDraw;
}

// ---- Metal jet ----
// TaskWork: mode the kind, subMode the player, id the frame (0..3), timer the
// counter, rotation the offset (three floats), position, scale x alpha, y the
// fade, z the size.

KwVector JetOffset(const TaskWork* w) {
    // The rotation words hold the raw bits of three floats here, copied with memcpy to keep to the
    // aliasing rules. Never read them as angles in a jet task.
    KwVector v;
    std::memcpy(&v, w->rotation, sizeof v);
    return v;
}

void JetOffsetSet(TaskWork* w, const KwVector& v) { std::memcpy(w->rotation, &v, sizeof v); }

// The puff moves back along the body axis.
void JetOffsetStep(TaskWork* w) {
    // Only the length of the old offset is kept: it grows by 0.75 times the size and is laid along
    // the body axis of this moment, so a puff swings round with a turning body. Without a
    // character the offset becomes zero.
    const CharacterWork* cw = SpeedCharacter(w->subMode);
    const KwVector axis = cw ? cw->bodyPoints[11 + 8] : KwVector{0.0f, 0.0f, 0.0f};
    JetOffsetSet(w, EffScale(axis, EffLength(JetOffset(w)) + 0.75f * w->scale.z));
}

// The jet square: 32 x 32 facing the camera at the position.
void JetQuadDraw(const KwVector& at, float size, std::uint32_t colour) {
    if (!kwPushMatrixStack()) return;
    KwMatrix* m = kwGetCurrentMatrix();
    // Move, scale, then turn to the camera, so the square faces the viewer about its own centre. A
    // size of 0.05 makes it 1.6 units wide.
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwScaleCurrentMatrix(size, size, size);
    const KwAngles camera = EffCameraAngles();
    if (camera.z) kwRotateMatrixZ(m, camera.z);
    if (camera.y) kwRotateMatrixY(m, camera.y);
    if (camera.x) kwRotateMatrixX(m, camera.x);
    const KwTexturedVertex square[4] = {{-16, 16, 0, 0, 0, colour},
                                        {-16, -16, 0, 0, 1, colour},
                                        {16, 16, 0, 1, 0, colour},
                                        {16, -16, 0, 1, 1, colour}};
    kwDrawTexturedStrip(square, 4);
    kwPopMatrixStack();
}

void JetDraw(Task* task) {
    const TaskWork* w = task->work;
    // The player's own textures: only the speed family keeps them for its jets.
    const CharacterWork* cw = SpeedCharacter(w->subMode);
    // This test must come before the cast below: only these characters are taken to have a
    // TavikWork.
    if (!cw || (cw->characterId != 0 && cw->characterId != 1)) return;
    KwTexList* list = static_cast<const TavikWork*>(cw)->modelTextures;
    if (!list) return;
    EffFogSwitch(false);
    kwSetAlphaBlend(1, 4, 5);
    kwSetTextureList(list);
    kwSetTextureIndex(9 + w->id);
    // Clamped before the conversion so that the value fits one byte. It fills all four channels,
    // so brightness falls along with alpha: 0.5 gives 0x7F7F7F7F.
    const auto a = static_cast<std::uint32_t>(std::clamp(w->scale.x, 0.0f, 1.0f) * 255.0f);
    const KwVector at = EffAdd(SpeedEffectPoint(w->subMode), JetOffset(w));
    JetQuadDraw(at, w->scale.z, (a << 24) | (a << 16) | (a << 8) | a);
    EffFogSwitch(true);
}

void JetEffect(int kind, int player, float size) {
    // With a player task the puff becomes its child; otherwise it stands alone, and MTJetExecutor
    // then checks its range itself.
    Task* owner = PlayerTaskAt(player);
    Task* task = owner ? TaskCreateChild(TaskWithWork, MTJetExecutor, owner)
                       : EffTaskNew(3, "MTJetExecutor", MTJetExecutor);
    if (!task) return;
    if (!task->work) return TaskFree(task);
    TaskWork* w = task->work;
    w->mode = static_cast<std::uint8_t>(kind);
    w->subMode = static_cast<std::uint8_t>(player);
    w->timer = 0;
    // Sets the fade per update and the puff's size; only kind 3 uses the caller's size. Its fade
    // of 0.25 takes alpha from 1 to 0 in four updates, and the fifth frees the task.
    switch (kind) {
    case 0: w->scale.y = 0.19f, w->scale.z = 0.04f + 0.02f * EffRandom(); break;
    case 1: w->scale.y = 0.14f, w->scale.z = 0.07f + 0.024f * EffRandom(); break;
    case 3: w->scale.y = 0.25f, w->scale.z = size * (0.07f + 0.015f * EffRandom()); break;
    default: w->scale.y = 0.1f, w->scale.z = 0.05f + 0.02f * EffRandom(); break;
    }
    w->scale.x = 1.0f;
    // Only the length of this offset matters, as the step right after it turns it onto the body
    // axis. The step needs the size, so that must be set first.
    JetOffsetSet(w, {w->scale.z + 1.75f, 0.0f, 0.0f});
    JetOffsetStep(w);
    // The mask keeps the frame within 0 to 3 even if the random value reaches 1, where 4 & 3 gives
    // 0.
    w->id = static_cast<std::uint8_t>(static_cast<int>(4.0f * EffRandom()) & 3);
    task->destructor = EmptyFunc;
    task->displayLate = JetDraw;
}

// ---- Aura ----

// The aura ring: a band of 16 segments around the body, its texture sliding
// with the frame counter.
void AuraDraw(int player) {
    // Draws at once and makes no task, so it has to be called in each frame the ring should show.
    const TaskWork* w = PlayerTaskWorkAt(player);
    KwTexList* list = SpeedLeadOrRivalList(player);
    if (!w || !list || !kwPushMatrixStack()) return;
    EffFogSwitch(false);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixZ(m, static_cast<Angle>(w->rotation[2]));
    kwRotateMatrixX(m, static_cast<Angle>(w->rotation[0]));
    kwRotateMatrixY(m, static_cast<Angle>(0x8000 - w->rotation[1]));
    kwSetTextureList(list);
    kwSetTextureIndex(SpeedTexCharge);
    kwSetAlphaBlend(1, 4, 1);
    constexpr int segments = 16;
    // One pair more than there are segments: the last pair repeats the first angle with u one
    // higher, which closes the ring without squeezing the texture back.
    KwTexturedVertex band[2 * (segments + 1)];
    // Runs from 0 to 63/64 and starts again every 64 frames; frame 16 slides the texture by a
    // quarter.
    const float slide = static_cast<float>(GameFrameCount % 64) / 64.0f;
    for (int i = 0; i <= segments; ++i) {
        const auto a = static_cast<Angle>(i * 0x10000 / segments);
        const float x = 6.0f * kwGetSine(a), z = 6.0f * kwGetCosine(a), u = static_cast<float>(i) / segments + slide;
        band[2 * i] = {x, 8.0f, z, u, 0.0f, 0xFFFFFFFFu};
        band[2 * i + 1] = {x, 0.0f, z, u, 1.0f, 0xFFFFFFFFu};
    }
    kwDrawTexturedStrip(band, 2 * (segments + 1));
    // Puts back the blend that the other effects here use, since the setting outlasts this call.
    kwSetAlphaBlend(1, 4, 5);
    kwPopMatrixStack();
    EffFogSwitch(true);
}

// ---- The metal double's charge models ----
//
// Their animations are the program's: the glow (model 530) scrolls its
// texture down its six faces, the spinner (model 531) turns once about its
// axis over a 17-frame motion.

// The glow's scroll record: six groups of four coordinate pairs, one group per
// face strip of a unit-cube glow (a material of four words, a texture chunk of
// two, a strip chunk head of three, then per strip its count word and four
// vertices of index, u and v).
constexpr std::int16_t MetalGlowStripChunk = 6;
// The strip chunk starts at word 6; three head words, the count word and the first vertex index
// come before the first u, so 6 + 3 + 1 + 1 = 11.
constexpr std::int16_t MetalGlowFirstPair = 11;
// One count word and four vertices of three words each: 1 + 4 * 3.
constexpr std::int16_t MetalGlowStripWords = 13;
// Two head words, then ten per group: where the strip's first pair lies, the number of pairs, and
// four pairs. The sixth group starts at 11 + 5 * 13 = 76.
constexpr std::int16_t MetalGlowKeys[2 + 6 * 10] = {
    6, 1,
    MetalGlowFirstPair + 0 * MetalGlowStripWords, 4, 0, 0, 0, 255, 255, 0, 255, 255,
    MetalGlowFirstPair + 1 * MetalGlowStripWords, 4, 0, 0, 0, 255, 255, 0, 255, 255,
    MetalGlowFirstPair + 2 * MetalGlowStripWords, 4, 0, 0, 0, 255, 255, 0, 255, 255,
    MetalGlowFirstPair + 3 * MetalGlowStripWords, 4, 0, 0, 0, 255, 255, 0, 255, 255,
    MetalGlowFirstPair + 4 * MetalGlowStripWords, 4, 0, 0, 0, 255, 255, 0, 255, 255,
    MetalGlowFirstPair + 5 * MetalGlowStripWords, 4, 0, 0, 0, 255, 255, 0, 255, 255,
};
// Scrolled along v by 8 a frame: once down a face every 32 frames.
const UvAnim MetalGlowScroll = {2u, static_cast<std::uint32_t>(MetalGlowScrollStep) << 16, 1u, nullptr,
                                MetalGlowKeys, nullptr, nullptr};

// Whether the glow record fits the model: its textured strip chunk is where the
// record expects it, with six strips, and the list is long enough for the last pair.
bool MetalGlowFits(const KwModel* model) {
    if (!model || !model->polygonList) return false;
    // Word of the last v: 11 + 65 + 9 + 1 = 86, so the list needs at least 87 words. The length is
    // tested before the list is read.
    constexpr std::uint32_t lastWord = MetalGlowFirstPair + 5 * MetalGlowStripWords + 3 * 3 + 1;
    if (model->polygonWords <= lastWord) return false;
    const std::uint16_t* list = model->polygonList;
    return (list[MetalGlowStripChunk] & 0xFFu) == 65 && (list[MetalGlowStripChunk + 2] & 0x3FFFu) == 6;
}

// The second key is a full turn, the same pose as the first, so the motion repeats without a jump.
KwAngleKey MetalSpinKeys[2] = {{0, 0, 0, 0}, {MetalSpinFrames, 0, 0x10000, 0}};
// Laid out like the motion library's node table for one node; the assert below catches a change in
// size. The count must match the number of keys.
struct MetalSpinNode {
    void* keys;
    std::uint32_t count;
    std::uint32_t padding;
} MetalSpinNodes[1] = {{MetalSpinKeys, 2, 0}};
static_assert(sizeof(MetalSpinNode) == kwMotionNodeTableBytes(1));
const KwMotion MetalSpinMotion = {MetalSpinNodes, MetalSpinFrames, kKwMotionAngles, 1, 1};

// The metal double's charge models at the body root his display kept.
void MetalJetModels(int player) {
    const CharacterWork* cw = SpeedCharacter(player);
    // The kind is checked before the cast to TavikWork, as the textures and the jet matrix are
    // read through it.
    if (!cw || cw->modelKind != TavikKindMetal) return;
    const auto* tw = static_cast<const TavikWork*>(cw);
    EffFogSwitch(false);
    if (tw->modelTextures) kwSetTextureList(tw->modelTextures);
    // Glow and spinner are tested apart, so one still draws when the other is not loaded.
    if (KwObject* glow = SpeedModel(MetalGlowSlot); glow && kwPushMatrixStack()) {
        *kwGetCurrentMatrix() = tw->jetMatrix;
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(glow));
        // The scroll record holds fixed word positions, so a model of another layout is drawn
        // without scrolling.
        if (MetalGlowFits(model)) ModelUvAnimate(&MetalGlowScroll, model, GameFrameCount);
        SpeedDrawModel(glow);
        kwPopMatrixStack();
    }
    if (KwObject* spinner = SpeedModel(MetalSpinSlot); spinner && kwPushMatrixStack()) {
        *kwGetCurrentMatrix() = tw->jetMatrix;
        kwResetChunkDrawState();
        kwDrawShapeMotion(&MetalSpinMotion, spinner, nullptr, static_cast<float>(GameFrameCount % MetalSpinFrames),
                          kwDrawChunkModelCallback, 0);
        kwPopMatrixStack();
    }
    EffFogSwitch(true);
    kwSetAlphaBlend(1, 4, 5);
}

} // namespace

// Shrinks by 15 percent per update, with a ribbon 0.8 wide and no sinking.
void SwirlInwardExec(Task* task) { SwirlStep(task, 0.85f, 0.8f, 0.0f); }
// Grows by 1 percent per update, with a ribbon 0.4 wide that sinks along gravity.
void SwirlOutwardExec(Task* task) { SwirlStep(task, 1.01f, 0.4f, 0.2f); }

int VorraMoveBurstDraw(float t, const KwVector& at, KwTexList* list, KwObject* ring) {
    // Zero means either that nothing could be drawn or that no ring's window holds t.
    if (t < 0.0f || t > 60.0f || !list || !ring || !kwPushMatrixStack()) return 0;
    EffFogSwitch(false);
    if (VorraWholeFrame(t)) VorraGreyScreen();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    kwSetTextureList(list);
    const int drawn = VorraRingsDraw(VorraMoveRings, t, ring);
    kwPopMatrixStack();
    EffFogSwitch(true);
    return drawn;
}

int VorraSecondBurstDraw(float t, const KwVector& at, float scale, KwTexList* list, KwObject* ring) {
    if (t < 0.0f || t > 60.0f || !list || !ring || !kwPushMatrixStack()) return 0;
    EffFogSwitch(false);
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, at.x, at.y, at.z);
    // The light sprite gets its own matrix level, so its camera turn and scale do not carry over
    // to the rings drawn after it.
    if (VorraWholeFrame(t) && kwPushMatrixStack()) {
        kwSetTextureList(list);
        kwSetTextureIndex(SpeedTexGlight);
        kwSetAlphaBlend(1, 4, 1);
        // The turn comes from the scale, so each new random scale also gives a new angle. Scale 1
        // gives 1299544, many full turns; cut to 16 bits that is 0xD458.
        const auto turn = static_cast<Angle>(static_cast<std::int64_t>(scale * 1299544.0f));
        const KwAngles camera = EffCameraAngles();
        KwMatrix* q = kwGetCurrentMatrix();
        if (camera.z) kwRotateMatrixZ(q, camera.z);
        if (camera.y) kwRotateMatrixY(q, camera.y);
        if (camera.x) kwRotateMatrixX(q, camera.x);
        if (turn) kwRotateMatrixZ(q, turn);
        kwScaleCurrentMatrix(scale, scale, scale);
        const KwTexturedVertex quad[4] = {{-16, 16, 0, 0, 0, 0xFFFFFFFFu},
                                          {-16, -16, 0, 0, 1, 0xFFFFFFFFu},
                                          {16, 16, 0, 1, 0, 0xFFFFFFFFu},
                                          {16, -16, 0, 1, 1, 0xFFFFFFFFu}};
        kwDrawTexturedStrip(quad, 4);
        kwPopMatrixStack();
    }
    // Set again because the sprite branch may have been skipped, leaving another list in place.
    kwSetTextureList(list);
    const int drawn = VorraRingsDraw(VorraBurstRings, t, ring);
    kwPopMatrixStack();
    EffFogSwitch(true);
    return drawn;
}

void VorraControlExec(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    // The life is lowered before the test, so a life of 60 lasts 60 updates and the 61st ends the
    // task. Clearing the display first stops any further drawing.
    if (VorraPlayerGone(e->player) || --e->life < 0) {
        task->displayLate = nullptr;
        TaskMarkFree(task);
    }
}

void VorraBurstExec(Task* task) {
    SpeedEffWork* e = SpeedEffOf(task);
    if (VorraPlayerGone(e->player) || --e->life < 0) {
        task->displayLate = nullptr;
        return TaskMarkFree(task);
    }
    // A new scale at each update makes the light sprite flicker; a random 0.5 gives 1.0. The rings
    // do not use it.
    e->scale = 0.7f + 0.6f * EffRandom();
}

void MTJetExecutor(Task* task) {
    TaskWork* w = task->work;
    if (!w) return TaskMarkFree(task);
    if (!task->parent && ObjectRangeCheck(task, 168100.0f)) return;
    // Tested before the freeze below, so a puff whose player is frozen still goes when the stage
    // is cleared.
    if (StageCleared == 1 || w->scale.x <= 0.05f) {
        task->displayLate = nullptr;
        return TaskFree(task);
    }
    const int p = w->subMode;
    // While its player is frozen a puff neither fades nor moves. The bound keeps the shift within
    // eight player bits.
    if (p < 8 && (FrozenPlayersMask & (1u << p))) return;
    w->scale.x = std::max(0.0f, w->scale.x - w->scale.y);
    JetOffsetStep(w);
    ++w->timer;
}

// Fills seven slots and leaves the others as they were. Until it runs, the matching creators in
// CharacterEffects.cpp do nothing.
void ChargeEffectsConnect() {
    SpeedEffectHooks.chargeSwirl = SwirlChargeEffect;
    SpeedEffectHooks.spinSwirl = SwirlSpinEffect;
    SpeedEffectHooks.jet = JetEffect;
    SpeedEffectHooks.aura = AuraDraw;
    SpeedEffectHooks.metalJetModels = MetalJetModels;
    SpeedEffectHooks.vorraControl = VorraControlEffect;
    SpeedEffectHooks.vorraBurst = VorraBurstEffect;
}
