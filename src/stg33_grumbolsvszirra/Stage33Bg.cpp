// Stage 33's background: the arena panels' scrolling and pulsing from the
// library's scroll table, the blinking warning sign, and the space behind
// (stars, the two wrecks, a meteor) with the arena's own land drawn; and the
// rising sprites of the updraft.
#include "src/stg33_grumbolsvszirra/Stage33.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/stg29_vwvsrw2/Stage29.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/stg32_Stellith/LandTableDraw.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstring>
#include <vector>

// Draws a stage's backdrop and runs the sprites that rise through it. Stg33BgExec steps the
// library's scroll rows and writes the next texture id into the one shared sign model, which
// Stg33BgDisplay draws; that polygon word is the link between the two. The display hangs stars,
// debris and meteor on the camera's eye, while the land and the sign keep their own places. The
// sprites run apart from this: EffectSpriteGvsZMan makes at most one per call under a manager task
// kept in this pointer, and GvsZSpriteExec and SpriteDisplay then work from the sprite's own
// record until its life ends.
Task* EffectSpriteGvsZManTask = nullptr;

namespace {

// Copies the bit pattern, not the value, because the chunk vertex list keeps floats inside 32-bit
// words: 1.0f becomes 0x3F800000.
std::uint32_t FloatBits(float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    return w;
}

// The warning sign: one textured quad of white vertices (a chunk model, so
// that its texture word can be rewritten as the frames turn).
struct SignModel {
    std::vector<std::uint32_t> vertices;
    std::vector<std::uint16_t> polygons;
    // The model points into the two vectors and the node points at the model, so the struct must
    // stay where it was built. A copy would still point into the first one, and growing a vector
    // after the constructor could leave these pointers stale.
    KwModel model{};
    KwObject node{};
    SignModel() {
        const float p[4][3] = {{-30, 0, 0}, {30, 0, 0}, {-30, 30, 0}, {30, 30, 0}};
        // The high half counts the words that follow in the chunk: one more header word and four
        // vertices of x, y, z and colour, 4 * 4 + 1 = 17.
        vertices = {35u | ((4 * 4 + 1) << 16), 4u << 16};
        for (const auto& q : p) vertices.insert(vertices.end(), {FloatBits(q[0]), FloatBits(q[1]), FloatBits(q[2]), 0xFFFFFFFFu});
        vertices.push_back(0xFF);
        polygons = {8, 0, 65, 0, 1, 4, 0, 0, 255, 1, 255, 255, 2, 0, 0, 3, 255, 0};
        // The strip chunk's size counts the words after this one: 18 so far less the first four
        // gives 14, that is a strip count, a length and four index, u, v triples. Set it before
        // the end mark 0xFF is added, or the mark would be counted too.
        polygons[3] = static_cast<std::uint16_t>(polygons.size() - 4);
        polygons.push_back(0xFF);
        model.vertexList = vertices.data();
        model.polygonList = polygons.data();
        model.vertexWords = static_cast<std::uint32_t>(vertices.size());
        model.polygonWords = static_cast<std::uint32_t>(polygons.size());
        model.radius = 45.0f;
        node.flags = 0x16u;
        node.model = &model;
        node.position = {0.0f, -300.0f, -150.0f};
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// One instance, built on first use, serves both the exec that rewrites its texture word and the
// display that draws it.
SignModel& Sign() {
    static SignModel sign;
    return sign;
}

// The star field: small white squares on a wide shell; the meteor: a rock.
struct StarField {
    GcColourModel stars;
    KwObject node{};
    StarField() {
        std::vector<std::vector<std::uint8_t>> strips;
        for (int i = 0; i < 60; ++i) {
            // Since 37 and 60 share no factor, b takes 60 different values and no two stars share
            // a height. The ring narrows as b grows: star 1 has b = 37/60, so its radius is 920
            // and its y about 33.
            const float a = 6.2831853f * static_cast<float>(i) / 60.0f, b = static_cast<float>((i * 37) % 60) / 60.0f;
            const float x = 2400.0f * std::cos(a) * (1.0f - b), z = 2400.0f * std::sin(a) * (1.0f - b),
                        y = -1200.0f + 2000.0f * b;
            // Taken before the four corners are added, so it is the index of the first of them.
            // Indices are bytes: 60 stars use 0 to 239, and more than 64 stars would overflow.
            const auto base = static_cast<std::uint8_t>(stars.positions.size() / 3);
            stars.positions.insert(stars.positions.end(), {x - 8, y, z, x + 8, y, z, x - 8, y + 16, z, x + 8, y + 16, z});
            strips.push_back({base, static_cast<std::uint8_t>(base + 1), static_cast<std::uint8_t>(base + 2),
                              static_cast<std::uint8_t>(base + 3)});
            // The same square wound the other way, so that it has a front on both sides.
            strips.push_back({static_cast<std::uint8_t>(base + 1), base, static_cast<std::uint8_t>(base + 3),
                              static_cast<std::uint8_t>(base + 2)});
        }
        stars.colours = {0xFFFFFFFFu};
        stars.Finish(false, 3500.0f, strips);
        node.flags = 0x17u;
        node.model = &stars.model;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

struct Meteor {
    GcColourModel rock;
    KwObject node{};
    Meteor() {
        rock.Box(-120, -90, -100, 120, 90, 100, 0xFF305080u);
        node.flags = 0x17u;
        node.model = &rock.model;
        node.position = {900.0f, -900.0f, -1400.0f};
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

// The sprite: a small blended square.
struct SpriteLook {
    GcColourModel quad;
    SpriteLook() {
        quad.positions = {-16, -16, 0, 16, -16, 0, -16, 16, 0, 16, 16, 0};
        quad.colours = {0x80FFFFFFu};
        quad.Finish(true, 23.0f, {{0, 1, 2, 3}, {1, 0, 3, 2}});
    }
};

// The sign's thirteen frames first (its texture id is the frame), then the
// space pictures, the meteor's and the sprite's.
TexListEntry BgEntries[16] = {
    {"tx_danger001", 0, nullptr}, {"tx_danger002", 0, nullptr}, {"tx_danger003", 0, nullptr},
    {"tx_danger004", 0, nullptr}, {"tx_danger005", 0, nullptr}, {"tx_danger006", 0, nullptr},
    {"tx_danger007", 0, nullptr}, {"tx_danger008", 0, nullptr}, {"tx_danger009", 0, nullptr},
    {"tx_danger010", 0, nullptr}, {"tx_danger011", 0, nullptr}, {"tx_danger012", 0, nullptr},
    {"tx_danger013", 0, nullptr}, {"spacenbg128", 0, nullptr},  {"meteo128_3", 0, nullptr},
    {"GvsZ001", 0, nullptr}};
TexList BgList = {{BgEntries, 16}};

// A view outside the camera blocks falls back to camera 0, and a missing camera gives the origin,
// so the caller gets a usable point in either case.
KwVector CameraEye() {
    const int view = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    const CameraView* camera = CameraViews[view >= 0 && view < CameraBlockCount ? view : 0];
    return camera ? camera->pos : KwVector{0.0f, 0.0f, 0.0f};
}

} // namespace

KwTexList* Stg33BgTexList() { return &BgList; }

// A frame already past the end also goes to 0, so a stray counter recovers within one step.
int Stg33SignNext(int frame) { return frame + 1 >= Stg33SignFrames ? 0 : frame + 1; }

// Keeps the top two bits of the texture word and replaces the 14 id bits: 0xC005 with id 6 becomes
// 0xC006.
std::uint32_t Stg33SignWord(std::uint32_t word, int id) {
    return (word & 0xC000u) | (static_cast<std::uint32_t>(id) & 0x3FFFu);
}

void Stg33BgExec(Task* task) {
    // The scroll table: a stored count is bounded, entries without an object skipped.
    const std::int32_t* stored = DataDllLookupInt32("uvcCount_stg33");
    const std::int32_t count = stored ? std::clamp(*stored, 0, Stage30ScrollMax) : 0;
    if (count > 0)
        if (DataUvScroll* rows = DataDllLookupUvScrolls("uvcinfo_stg33", static_cast<std::uint32_t>(count)))
            Stage30ScrollTableStep(rows, count, GameFrameCount);
    TaskWork* w = task->work;
    w->timer = static_cast<std::uint16_t>(Stg33SignNext(w->timer));
    SignModel& sign = Sign();
    // Only the texture word of the live polygon list changes. The model already points at this
    // storage, so the next draw picks up the new frame without a rebuild.
    sign.polygons[1] = static_cast<std::uint16_t>(Stg33SignWord(sign.polygons[1], w->timer));
}

void Stg33BgDisplay(Task*) {
    const int view = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    // Leaves before the first matrix push, so the stack stays balanced when the backdrop is
    // hidden.
    if (WalkerBattleBackdropHidden(view)) return;
    static StarField stars;
    static Meteor meteor;
    const KwVector eye = CameraEye();
    kwPushMatrixStack();
    // Moving the stars with the eye keeps their distance constant, so they seem endlessly far. The
    // 3000 raises the field, whose own heights start at -1200, to 1800 and more above the camera.
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y + 3000.0f, eye.z);
    kwSetTextureList(&BgList);
    kwDrawGcObject(&stars.node);
    kwPopMatrixStack();
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), eye.x, eye.y, eye.z);
    Stg29DebrisDraw(0, GameFrameCount);
    Stg29DebrisDraw(1, GameFrameCount);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), meteor.node.position.x, meteor.node.position.y, meteor.node.position.z);
    // Angles have 65536 units to the turn, so two units a frame make one turn in 32768 frames.
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>((2u * GameFrameCount) & 0xFFFFu));
    kwTranslateMatrix(kwGetCurrentMatrix(), -meteor.node.position.x, -meteor.node.position.y, -meteor.node.position.z);
    kwDrawGcObject(&meteor.node);
    kwPopMatrixStack();
    kwPopMatrixStack();
    if (const LandTable* arena = DataDllLookupChunkLandTable("objLandTable0033_uv")) LandTableDraw(arena);
    kwPushMatrixStack();
    // Selected again right before the sign, because its texture word is an index into this list
    // and the draws in between may have selected another.
    kwSetTextureList(&BgList);
    kwDrawChunkObject(&Sign().node);
    kwPopMatrixStack();
}

// ---- The rising sprites ------------------------------------------------------------------------

GvsZSprite* GvsZSpriteOf(Task* task) { return task ? reinterpret_cast<GvsZSprite*>(task->auxWork) : nullptr; }

void GvsZSpriteExec(Task* task) {
    GvsZSprite* s = GvsZSpriteOf(task);
    if (!s) return;
    if (++s->age >= GvsZSpriteLife) {
        // The age is held at its last value inside the life before the task is freed. The return
        // below matters as well: the destructor gives back the record, so it must not be touched
        // afterwards.
        s->age = GvsZSpriteLife - 1;
        TaskFree(task);
        return;
    }
    s->position.y += GvsZSpriteRise;
}

namespace {

void SpriteDisplay(Task* task) {
    static SpriteLook look;
    const GvsZSprite* s = GvsZSpriteOf(task);
    if (!s) return;
    kwSetFogEnable(0);
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), s->position.x, s->position.y, s->position.z);
    // The scale is the same on all three axes, so it may stand before the rotations without
    // skewing the square.
    kwScaleCurrentMatrix(s->scale, s->scale, s->scale);
    // Turned to face the view (its angles z, then y, then x), then rolled.
    const int view = TaskHooks.currentScreen ? TaskHooks.currentScreen() : 0;
    if (const CameraView* camera = CameraViews[view >= 0 && view < CameraBlockCount ? view : 0])
        kwRotateMatrixZYX(static_cast<Angle>(camera->ang[2]), static_cast<Angle>(camera->ang[1]),
                          static_cast<Angle>(camera->ang[0]), kwGetCurrentMatrix());
    // The roll comes last in the matrix chain and so acts first on the corners: the square spins
    // in its own plane and is then turned to the view.
    kwRotateMatrixZ(kwGetCurrentMatrix(), s->roll);
    kwDrawGcModel(&look.quad.model);
    kwPopMatrixStack();
    kwSetFogEnable(1);
}

} // namespace

void EffectSpriteGvsZMan() {
    if (!EffectSpriteGvsZManTask) {
        Task* man = TaskCreate(2, EmptyFunc, "EffectSpriteGvsZMan");
        if (!man) return;
        man->destructor = [](Task* t) {
            // Cleared only if the pointer still names this task, so a manager that dies late
            // cannot wipe out its successor. The next call then makes a new one.
            if (EffectSpriteGvsZManTask == t) EffectSpriteGvsZManTask = nullptr;
        };
        EffectSpriteGvsZManTask = man;
    }
    Task* sprite = TaskCreateChild(TaskWithWork, GvsZSpriteExec, EffectSpriteGvsZManTask);
    if (!sprite) return;
    auto* s = static_cast<GvsZSprite*>(MemCalloc(1, sizeof(GvsZSprite), "effect_gvsz", 1));
    // The destructor is not set yet here, so freeing the task does not try to release a record
    // that was never made.
    if (!s) {
        TaskFree(sprite);
        return;
    }
    sprite->auxWork = reinterpret_cast<AuxWork*>(s);
    sprite->destructor = [](Task* t) {
        MemFree(t->auxWork, "effect_gvsz", 2);
        t->auxWork = nullptr;
    };
    // Scales a draw to a fraction: 16384 gives 0.5, which would put a sprite at x 0, y -375, scale
    // 0.45 and roll 32768, half a turn. Each use draws anew, so the values are independent.
    const auto r = [] { return static_cast<float>(GameRand()) / 32768.0f; };
    s->position.x = -130.0f + r() * 260.0f;
    s->position.y = -460.0f + r() * 170.0f;
    s->position.z = -130.0f + r() * 260.0f;
    s->scale = 0.4f + r() * 0.1f;
    s->roll = static_cast<std::int32_t>(r() * 65536.0f);
    sprite->display = SpriteDisplay;
    // Tied to the frame counter and not to the number of sprites: a call on frame 128 asks for the
    // vibration, one on frame 130 does not.
    if (GameFrameCount % 64 == 0) VibRequest(0, 0, 15, 4);
}
