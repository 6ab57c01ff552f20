// The sparkle particle, the gem pieces' looks and the gem-found sign. Every
// piece is drawn by one routine from the stage's look record: a model (the
// default gem lights one of its three facets by the view), a texture list and
// an optional flashing glint, with a common spin and bobbing. The sign shows
// up over the finder's head, turns slowly for two seconds, then spins up,
// grows and bursts into sparkles.
#include "src/OBJECT/StageHuntObjects.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwObject.h"
#include "graphics/kw/KwRenderer.h"
#include "platform/texlist/TexList.h"
#include "src/OBJECT/EffectCommon.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Stays below 1 as long as GameRand stays below 32768; the sparkle spreads below are scaled from
// that range.
float GemRandom() { return GameRand() / 32768.0f; }

// ---- Sparkle textures -------------------------------------------------------------------------------
KwTexName SparkleNames[4] = {{"kiran01", 0, nullptr}, {"kiran02", 0, nullptr}, {"kiran03", 0, nullptr},
                             {"kiran04", 0, nullptr}};
KwTexList SparkleTexList = {SparkleNames, 4};
// Set just before the load call and not cleared here, so the textures are requested once, at the
// first sparkle.
bool SparkleTexLoaded = false;

// ---- The default look: one texture for all three ----------------------------------------------------
KwTexName GemTexNames[GemLookCount][1] = {{{"sikake_09_32", 0, nullptr}},
                                          {{"sikake_09_32", 0, nullptr}},
                                          {{"sikake_09_32", 0, nullptr}}};
KwTexList GemTexLists[GemLookCount] = {{GemTexNames[0], 1}, {GemTexNames[1], 1}, {GemTexNames[2], 1}};
bool GemTexLoaded = false;

// ---- The default gem models (program data) ----------------------------------------------------------
// Chunk models with coloured vertices (kind 35: position and ARGB), so that
// a facet can be tinted through a copy of its vertex list.
CnkColourModel GemBody;
// Indexed by the facet number that GemFacetOf returns.
CnkColourModel GemFacets[3];
bool GemModelsBuilt = false;

// A six-sided double pyramid of height 6 and radius 2.5; the facets are
// three small panes on its front, from left to right as the view turns.
void GemModelsBuild() {
    // The getters and GemFacetDraw call this freely; the flag keeps the models from being built
    // twice.
    if (GemModelsBuilt) return;
    GemModelsBuilt = true;
    std::vector<KwVector> body = {{0, 3, 0}, {0, -3, 0}};
    // Ring corner i becomes vertex 2 + i, after the top (0) and the bottom (1).
    for (int i = 0; i < 6; ++i) {
        const float a = 6.2831853f * i / 6.0f;
        body.push_back({2.5f * std::cos(a), 0.0f, 2.5f * std::sin(a)});
    }
    std::vector<std::vector<std::uint16_t>> strips;
    for (std::uint16_t i = 0; i < 6; ++i) {
        // The modulo closes the ring: side 5 joins vertex 7 back to vertex 2.
        const auto a = static_cast<std::uint16_t>(2 + i), b = static_cast<std::uint16_t>(2 + (i + 1) % 6);
        // The ring corners swap places between the upper and the lower triangle, so that both wind
        // the same way seen from outside.
        strips.push_back({0, b, a});
        strips.push_back({1, a, b});
    }
    GemBody.Build(body, 0xFF30C0F0u, strips, 3.2f);
    for (int f = 0; f < 3; ++f) {
        // Pane centres lie at x -1.6, 0 and 1.6. Their z of 2.6 is just beyond the body's radius
        // of 2.5, which keeps the body from cutting through them.
        const float x = -1.6f + 1.6f * f;
        GemFacets[f].Build({{x - 0.5f, 1.0f, 2.6f}, {x - 0.5f, -1.0f, 2.6f}, {x + 0.5f, 1.0f, 2.6f}, {x + 0.5f, -1.0f, 2.6f}},
                      0xFFFFFFFFu, {{0, 1, 2, 3}}, 3.2f);
    }
}

// Fog off and the gems' light, as every glowing part draws.
void GemLightsOn() {
    EffFogSwitch(false);
    LightSelect(4);
}
void GemLightsOff() {
    // Selects LightObject and not whatever was active before, so a caller that draws under another
    // light has to select it again.
    LightSelect(LightObject);
    EffFogSwitch(true);
}

// The first call loads the default lists in GemTexLists. The list returned is the one in GemStyle,
// so a list put there from elsewhere must be loaded by whoever sets it.
KwTexList* GemLookTexList(int look) {
    if (look < 0 || look >= GemLookCount) look = 0;
    if (!GemTexLoaded) {
        GemTexLoaded = true;
        for (KwTexList& l : GemTexLists) TexListLoadByNames(&l);
    }
    return GemStyle.texLists[look];
}

// The look's model under the current matrix (the default one with its facets).
void GemLookModelDraw(int look) {
    // Indexes without a check: callers pass the look through GemLookClamp first.
    KwModel* model = GemStyle.models[look];
    if (!model) return;
    if (model == GemDefaultModel())
        GemFacetDraw();
    else
        kwDrawChunkModel(model);
}

// An unknown look becomes 0, not the nearest valid one.
int GemLookClamp(int look) { return look >= 0 && look < GemLookCount ? look : 0; }

// Initialises the global GemStyle at start-up. The models and texture lists it points to are
// defined above GemStyle in this file, so they are constructed first; moving them below it would
// break that.
GemStyleRecord GemStyleMake() {
    GemModelsBuild();
    GemStyleRecord r{};
    r.flags = 1;
    for (int t = 0; t < GemLookCount; ++t) {
        r.models[t] = &GemBody.model;
        r.glint[t] = 0;
        r.texLists[t] = &GemTexLists[t];
    }
    // A full turn is 65536, so a step of 768 takes about 85 passes per turn.
    r.spinStep = 768;
    r.bobAmplitude = 0.0f;
    r.bobSpeed = 0;
    return r;
}

} // namespace

// ---- Sparkles ----------------------------------------------------------------------------------------

ParticleKind SparkleKind = {ParticleModeAdditive, nullptr, 0, 4, 0.07f, 0.98f, -0.01f, 0.005f, RingPtclUpdate, 40000.0f,
                            nullptr, 0, nullptr, nullptr};

// A null position or velocity leaves the value that ParticleSpawn gave. Returns null when no
// particle could be had.
Particle* SparklePtclCreate(const KwVector* position, const KwVector* velocity, float size) {
    if (!SparkleTexLoaded) {
        SparkleTexLoaded = true;
        TexListLoadByNames(&SparkleTexList);
    }
    SparkleKind.texList = &SparkleTexList;
    Particle* p = ParticleSpawn(&SparkleKind);
    if (!p) return nullptr;
    if (position) p->position = *position;
    if (velocity) p->velocity = *velocity;
    p->size = size;
    // A starting tilt of up to 10 degrees either way, about 1820 angle units.
    p->angle = static_cast<Angle>((20.0f * GemRandom() - 10.0f) * 65536.0f / 360.0f);
    // Half a degree at most either way, about 91 units.
    p->rollSpeed = static_cast<Angle>((GemRandom() - 0.5f) * 65536.0f / 360.0f);
    p->offset = 0.0f;
    p->frame = static_cast<float>(SparkleKind.initialFrame);
    return p;
}

// ---- Looks ---------------------------------------------------------------------------------------------

GemStyleRecord GemStyle = GemStyleMake();

// Built at the first call and kept apart from GemStyle, so changes made to the live record don't
// reach the copy that GemStyleReset restores.
const GemStyleRecord& GemStyleDefault() {
    static const GemStyleRecord def = GemStyleMake();
    return def;
}

void GemStyleReset() { GemStyle = GemStyleDefault(); }

// The pointer doubles as an identity test: GemLookModelDraw and GemGlint compare against it to
// decide whether the facets apply.
KwModel* GemDefaultModel() {
    GemModelsBuild();
    return &GemBody.model;
}

KwModel* GemFacetModel(int facet) {
    GemModelsBuild();
    return facet >= 0 && facet < 3 ? &GemFacets[facet].model : nullptr;
}

float GemBobOffset() {
    if (GemStyle.bobSpeed == 0) return 0.0f;
    // The phase comes from the global frame count, so all gems bob in step. Wrapping of the
    // unsigned product does no harm, since a full turn of 65536 divides 2^32.
    return kwGetSine(static_cast<Angle>(GameFrameCount * static_cast<std::uint32_t>(GemStyle.bobSpeed))) * GemStyle.bobAmplitude;
}

// Maps the axis's horizontal direction to a facet and a brightness. The normalised x, from -1 to
// 1, becomes s from 0 to 3; the whole part picks the facet and the rest gives the strength. An
// axis of (0, 0, 1) gives s = 1.5, so facet 1 with strength 0.5 / 0.7, about 0.71.
int GemFacetOf(const KwVector& axis, float* strength) {
    KwVector v = {axis.x, 0.0f, axis.z};
    // A vertical axis has no horizontal part; this avoids dividing by zero below and picks the
    // middle facet.
    if (v.x == 0.0f && v.z == 0.0f) v.z = 1.0f;
    const float l = std::sqrt(v.x * v.x + v.z * v.z);
    v.x /= l;
    const float s = 1.5f * (v.x + 1.0f);
    // At x = 1, s is 3 and would name a fourth facet; the clamp keeps 2, and f = 1 then gives
    // strength 0.
    const int i = std::clamp(static_cast<int>(s), 0, 2);
    const float f = s - static_cast<float>(i);
    float k = 0.0f;
    // Brightness climbs quickly to 1 at f = 0.3 and fades slowly to 0 at f = 1, so a facet is dark
    // whenever the choice passes to its neighbour.
    if (f >= 0.0f && f <= 0.3f)
        k = f / 0.3f;
    else if (f > 0.3f && f <= 1.0f)
        k = (1.0f - f) / 0.7f;
    if (strength) *strength = k;
    return i;
}

// A 30-frame cycle: 0 at frame 0, 1 at frame 4, then a slow fall to 1/24 at frame 29. Frame 5
// gives 25/24, slightly above 1, so users must cap it.
float GemGlintStrength(std::uint32_t frame) {
    const std::uint32_t c = frame % 30;
    return c < 5 ? 0.25f * static_cast<float>(c) : static_cast<float>(30 - c) / 24.0f;
}

void GemFacetDraw() {
    GemModelsBuild();
    const KwMatrix* m = kwGetCurrentMatrix();
    // The model's z axis in view space: the third column of the rotation.
    const KwVector axis = {m->m[2], m->m[6], m->m[10]};
    float k = 0.0f;
    const int facet = GemFacetOf(axis, &k);
    // Both ends are white and differ in alpha alone, so the strength changes how much the pane
    // shows, not its colour.
    const std::uint32_t c = ColorLerp(0x00FFFFFFu, 0xE0FFFFFFu, k);
    kwDrawChunkModel(&GemBody.model);
    CnkModelDrawTint(c, &GemFacets[facet].model);
}

void GemGlint(int look) {
    look = GemLookClamp(look);
    if (!GemStyle.glint[look]) return;
    // The flash: the look drawn once more, added over itself in a grey of the
    // flash's strength.
    const float i = std::min(GemGlintStrength(GameFrameCount), 1.0f);
    // Without the cap above, frame 5 would give 265, which spills out of its byte into the
    // neighbouring channel of the tint.
    const auto level = static_cast<std::uint32_t>(i * 255.0f);
    const std::uint32_t tint = (level << 24) | (level << 16) | (level << 8) | level;
    // The blend override is global state; it is saved here and put back at the end so that later
    // draws keep their own blending.
    const std::uint8_t blend = kwChunkForceBlend, destination = kwChunkForceDestination;
    kwChunkForceBlend = 1;
    kwChunkForceDestination = 1;
    KwModel* model = GemStyle.models[look];
    // For the default gem the three panes flash and the body doesn't; any other model flashes
    // whole.
    if (model) CnkModelDrawTint(tint, model == GemDefaultModel() ? &GemFacets[0].model : model);
    if (model == GemDefaultModel()) {
        for (int f = 1; f < 3; ++f) CnkModelDrawTint(tint, &GemFacets[f].model);
    }
    kwChunkForceBlend = blend;
    kwChunkForceDestination = destination;
}

// The null test comes before GemLightsOn, so the light and fog switches stay paired on every way
// out.
void GemDraw(const KwVector* position, Angle ax, Angle ay, Angle az, int look) {
    if (!position) return;
    look = GemLookClamp(look);
    GemLightsOn();
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, position->x, position->y + GemBobOffset(), position->z);
        // The last rotation acts on the model first: the gem spins about its own axis, and the
        // spinning gem is then tilted by ax and az.
        if (az) kwRotateMatrixZ(m, az);
        if (ax) kwRotateMatrixX(m, ax);
        if (ay) kwRotateMatrixY(m, ay);
        kwSetTextureList(GemLookTexList(look));
        GemLookModelDraw(look);
        GemGlint(look);
        kwPopMatrixStack();
    }
    GemLightsOff();
}

void GemDrawSpin(const KwVector* position, Angle spin, int look) { GemDraw(position, 0, spin, 0, look); }

// ---- The gem-found sign ------------------------------------------------------------------------------

Task* GemGetSignSpawn(int player, int look) {
    if (player != 0 && player != 1) return nullptr;
    Task* task = TaskCreateWithWork(3, "GemGetSign", GemGetSign, TaskWithWork);
    if (!task) return nullptr;
    // A task without its work block can't hold the player number, so it is given back at once.
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    // GemGetSign reads the player from id; GemGetSignPass reads the look from userData and clamps
    // it there.
    task->work->id = static_cast<std::uint8_t>(player);
    task->userData.word = look;
    return task;
}

void GemGetSignSparkle(Task* task) {
    const float x = GemRandom(), z = GemRandom(), y = GemRandom();
    KwVector v = {(x - 0.5f) * 2.5f, (y - 0.5f) * 2.5f, (z - 0.5f) * 2.5f};
    // Downward speeds shrink to 30 percent, from -1.25 to -0.375 at most, so the sparkles mostly
    // fly up and outwards.
    if (v.y < 0.0f) v.y *= 0.3f;
    const TaskVector& at = task->work->position;
    const KwVector p = {at.x, at.y, at.z};
    SparklePtclCreate(&p, &v, 1.2f);
}

void GemGetSign(Task* task) {
    TaskWork* w = task->work;
    const int player = w->id;
    const TaskWork* pw = player < PlayerArraySize ? PlayerTaskWorks[player] : nullptr;
    if (!pw) {
        TaskMarkFree(task);
        return;
    }
    // The first pass only arms the sign. The scale starts at 0, so nothing shows before it has
    // been placed.
    if (w->mode == 0) {
        w->mode = 1;
        w->scale.x = 0.0f;
        w->timer = 0;
        task->displaySorted = GemGetSignPass;
        return;
    }
    // Used as it stands, with radius 0, when the player has no collision shape.
    KwVector centre = {pw->position.x, pw->position.y, pw->position.z};
    float radius = 0.0f;
    if (pw->collision && pw->collision->shapes && pw->collision->shapeCount) {
        ColliShapeWorldPos(pw, 0, &centre);
        radius = pw->collision->shapes[0].a;
    }
    ++w->timer;
    // The height grows with the scale, so the swelling gem keeps clear of the head. At scale 1.2
    // its centre is 6.56 above the top of the player's sphere.
    w->position = {centre.x, centre.y + radius + 3.8f * w->scale.x + 2.0f, centre.z};
    w->scale.x += 0.1f;
    // The scale reaches its cap of 1.2 after about twelve passes. The turn of 0x5B is half a
    // degree per pass, some 60 degrees over the whole phase.
    if (w->timer <= 120) {
        w->rotation[1] += 0x5B;
        w->scale.x = std::min(w->scale.x, 1.2f);
        return;
    }
    // About 28 degrees per pass. With the cap gone, the scale climbs from 1.2 past 4 in just under
    // thirty passes, shedding one sparkle in each until the final eight.
    w->rotation[1] += 0x13E9;
    if (w->scale.x > 4.0f) {
        for (int i = 0; i < 8; ++i) GemGetSignSparkle(task);
        TaskMarkFree(task);
    } else {
        GemGetSignSparkle(task);
    }
}

void GemGetSignPass(Task* task) {
    const TaskWork* w = task->work;
    const int look = GemLookClamp(static_cast<int>(task->userData.word));
    GemLightsOn();
    if (kwPushMatrixStack()) {
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, w->position.x, w->position.y + GemBobOffset(), w->position.z);
        kwRotateMatrixY(m, w->rotation[1]);
        kwSetTextureList(GemLookTexList(look));
        // Scaling comes after the translation, so it enlarges the model without moving the place
        // that GemGetSign worked out.
        kwScaleCurrentMatrix(w->scale.x, w->scale.x, w->scale.x);
        GemLookModelDraw(look);
        GemGlint(look);
        kwPopMatrixStack();
    }
    GemLightsOff();
}
