// The explosion flash: an eight-picture explosion sprite with a spray of
// sparks for seventeen updates; and the fire sphere of the larger blasts.
#include "src/OBJECT/EffectCommon.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObject.h"

#include <cstring>
#include <vector>

KwTexList* FlashTexList = nullptr;
KwTexList* FireSphereTexList = nullptr;

namespace {

// The texture list stays null here because FlashTexList is a pointer that may be filled later.
// FlashManager copies it in just before it spawns the sprite, so a spawn from any other place
// would have to do the same first.
ParticleKind FlashKind = {ParticleModeAdditive | ParticleModeOffset, nullptr, 0, 8, 0.4f, 1.0f, 0.0f, 0.0f,
                          EffUpdatePlain, 75000.0f, nullptr, 0, nullptr, nullptr};

enum : std::uint8_t { FlashStart = 0, FlashSpraying = 1, FlashFinished = 2 };

// The spray timer, in the task's fourth work record.
struct FlashWork {
    float timer;
};
// The view is laid over auxWork, so the task must be created with TaskWithAuxWork, as
// FlashManagerCreateEx does. The timer is set in the FlashStart step before anything reads it.
FlashWork* FlashWorkOf(Task* task) { return TaskWorkView<FlashWork>(task->auxWork); }

// The fire sphere: a low ball of radius 10.601146 around the origin, one
// colour per vertex drawn flat, built once as program data.
constexpr float FireSphereRadius = 10.601146f;
// The model holds raw pointers into the two vectors, so neither vector may grow and the struct may
// not be copied or moved once the model is filled in.
struct FireSphereData {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    KwModel model{};
};

std::uint32_t FireFloatWord(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// Builds on the first call and returns the same static data afterwards; a set vertexList marks it
// as built. The grid has 7 rows of 11 points, 77 vertices, each with three position words and
// three normal words.
FireSphereData* FireSphereBuild() {
    static FireSphereData data;
    if (data.model.vertexList) return &data;
    constexpr int rings = 6, segments = 10;
    std::vector<std::uint32_t> words;
    for (int i = 0; i <= rings; ++i) {
        // With 0x10000 units to a full turn, rows run from pole to pole: i = 0 gives -0x4000, i =
        // 3 gives 0 and i = 6 gives 0x4000.
        const Angle lat = static_cast<Angle>(i * 0x8000 / rings - 0x4000);
        // The eleventh column falls on the first one again, which lets each strip close around the
        // ball without wrapping its indexes.
        for (int j = 0; j <= segments; ++j) {
            const Angle lon = static_cast<Angle>(j * 0x10000 / segments);
            const KwVector n = {kwGetCosine(lat) * kwGetSine(lon), kwGetSine(lat), kwGetCosine(lat) * kwGetCosine(lon)};
            for (float f : {n.x * FireSphereRadius, n.y * FireSphereRadius, n.z * FireSphereRadius, n.x, n.y, n.z})
                words.push_back(FireFloatWord(f));
        }
    }
    const auto count = static_cast<std::uint32_t>(words.size() / 6);
    // The upper half is the length in words of what follows before the end mark: the count word
    // plus 77 x 6 = 462 vertex words, so 463.
    data.vertices.push_back(41u | ((1u + static_cast<std::uint32_t>(words.size())) << 16));
    data.vertices.push_back(count << 16);
    data.vertices.insert(data.vertices.end(), words.begin(), words.end());
    data.vertices.push_back(0xFF);
    // One index-only strip per band of latitude.
    std::vector<std::uint16_t> strips = {64, 0, rings};
    for (int i = 0; i < rings; ++i) {
        strips.push_back(static_cast<std::uint16_t>(2 * (segments + 1)));
        for (int j = 0; j <= segments; ++j) {
            strips.push_back(static_cast<std::uint16_t>((i + 1) * (segments + 1) + j));
            strips.push_back(static_cast<std::uint16_t>(i * (segments + 1) + j));
        }
    }
    // The length slot was a placeholder until the strips were complete. Three leading entries and
    // six strips of 1 + 22 make 141, and leaving out the first two entries gives 139.
    strips[1] = static_cast<std::uint16_t>(strips.size() - 2);
    data.polygons = strips;
    data.polygons.push_back(0xFF);
    // The pointers are taken only now, after the last push_back, since growing a vector can move
    // its storage.
    data.model.vertexList = data.vertices.data();
    data.model.polygonList = data.polygons.data();
    data.model.vertexWords = static_cast<std::uint32_t>(data.vertices.size());
    data.model.polygonWords = static_cast<std::uint32_t>(data.polygons.size());
    data.model.centre = {0.0f, 0.0f, 0.0f};
    data.model.radius = FireSphereRadius;
    return &data;
}

} // namespace

void FlashManagerCreate3(float x, float y, float z, float size) { FlashManagerCreateEx(x, y, z, size, 3, 0.0f); }

void FlashManagerCreate(float x, float y, float z, float size, int sparksPerUpdate) {
    FlashManagerCreateEx(x, y, z, size, sparksPerUpdate, 0.0f);
}

// The generic work record carries the settings to FlashManager: scale.x is the size, scale.y the
// depth offset and id the sparks per update. The id is one byte, so a count of 256 would become 0.
void FlashManagerCreateEx(float x, float y, float z, float size, int sparksPerUpdate, float depthOffset) {
    const KwVector at = {x, y, z};
    // The light is requested before the task is made, so it still appears when no task can be
    // created.
    if (LightBombHook) {
        const KwVector still = {0.0f, 0.0f, 0.0f};
        LightBombHook(&at, &still, size, 0.0f);
    }
    Task* task = EffTaskNew(3, "FlashManager", FlashManager, TaskWithWork | TaskWithAuxWork);
    if (!task) return;
    TaskWork* w = task->work;
    w->position = {x, y, z};
    w->scale.x = size;
    w->scale.y = depthOffset;
    w->id = static_cast<std::uint8_t>(sparksPerUpdate);
    w->mode = FlashStart;
}

void FlashManager(Task* task) {
    TaskWork* w = task->work;
    const KwVector at = {w->position.x, w->position.y, w->position.z};
    const float size = w->scale.x;
    switch (w->mode) {
    case FlashStart: {
        FlashWorkOf(task)->timer = 0.0f;
        FlashKind.texList = FlashTexList;
        const KwVector still = {0.0f, 0.0f, 0.0f};
        if (Particle* p = EffSpawn(&FlashKind, &at, &still, size, 360.0f * EffRandom(), 0.0f, 0.0f))
            p->offset = w->scale.y;
        w->mode = FlashSpraying;
        break;
    }
    case FlashSpraying: {
        // The seventeenth update brings the timer to about 6.8 and still sprays; the eighteenth
        // reaches 7.2 and ends the task. At 3 sparks per update that makes 51 sparks.
        const float timer = FlashWorkOf(task)->timer += 0.4f;
        if (timer > 7.0f) {
            // Finished: removed on the next run.
            w->mode = FlashFinished;
            TaskMarkFree(task);
            break;
        }
        for (int i = 0; i < w->id; ++i) {
            // For random values from 0 to 1 the vertical part runs from -2 to 3.5 and the others
            // from -2.75 to 2.75, so the spray leans upward. At size 10 the factor is 0.5, giving
            // -1 to 1.75 vertically.
            const KwVector direction = {(5.5f * EffRandom() - 2.75f) * size * 0.05f,
                                        (5.5f * EffRandom() - 2.0f) * size * 0.05f,
                                        (5.5f * EffRandom() - 2.75f) * size * 0.05f};
            SpSparkCreate(&at, &direction, 0.0f, -100000.0f);
        }
        break;
    }
    default: TaskMarkFree(task); break;
    }
}

KwModel* BombFireSphereModel() { return &FireSphereBuild()->model; }

void BombFireSphereDraw(float radius, float t) {
    KwModel* model = BombFireSphereModel();
    const float r0 = FireSphereRadius;
    // The model is shared, so its radius is changed for this draw alone and put back at the end,
    // even when the matrix push fails and nothing is drawn.
    model->radius = 10.0f + radius;
    kwSetTextureList(FireSphereTexList);
    if (kwPushMatrixStack()) {
        // The mesh has a fixed size, so the wanted radius becomes a scale: a radius of 21.2 gives
        // about 2.
        const float s = radius / r0;
        kwScaleCurrentMatrix(s, s, s);
        CnkModelDrawFlatColor(ColorLerp(0xFFFFFFFFu, 0x10FFFF80u, t), model);
        kwPopMatrixStack();
    }
    model->radius = r0;
}
