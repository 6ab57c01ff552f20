// The tomb objects' models, data of the program: coloured boxes standing for
// the stage's own models until the stage data holds them.
#include "src/stg25_Cryptel/TombModels.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwObject.h"
#include "src/land/LandBox.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// The two corners are relative to the point where the object is placed, so a box with y0 = 0
// stands on that point. Land boxes leave the colour at 0 because they are not drawn from it.
struct TombBox {
    float x0, y0, z0, x1, y1, z1;
    std::uint32_t colour;  // ARGB for chunk models, RGBA for console models
};

// Rows follow the order of TombCnk. Too few rows would still compile and leave empty boxes at the
// end, and a swapped row gives an object another one's shape. The fragments, bat flaps and tiles
// must stay in consecutive runs, because code reaches them by adding to the first id.
constexpr TombBox CnkBoxes[TombCnkCount] = {
    {-7, 52, -7, 7, 60, 7, 0xFF806048u},         // torch bowl
    {-2, 0, -2, 2, 55, 2, 0xFF5A4030u},          // torch pole
    {-12, 0, -12, 12, 0.2f, 12, 0xFF101010u},    // dark spot
    {-12, -12, -1, 12, 12, 1, 0xFF8890A0u},      // fan
    {-20, 0, -15, 20, 40, 15, 0xFF707888u},      // machines
    {-15, 0, -20, 15, 30, 20, 0xFF687080u},
    {-10, 0, -10, 10, 6, 10, 0xFFA09070u},       // gear
    {-3, 0, -3, 3, 60, 3, 0xFF908878u},          // shaft
    {-1, 0, -1, 1, 50, 1, 0xFF9098A8u},          // propeller posts
    {-2.5f, -2.5f, -2.5f, 2.5f, 2.5f, 2.5f, 0xFF9098A8u},
    {-1, 0, -1, 1, 0.1f, 1, 0xFFFFFFFFu},        // arrow glow
    {-4, 0, -4, 4, 7, 4, 0xFFD0A040u},           // lion head
    {-3.5f, 0, -3.5f, 3.5f, 8, 3.5f, 0xFFB08060u},  // pot
    {-20, 0, -20, 20, 0.3f, 20, 0xFF181818u},    // floor decals
    {-10, 0, -10, 10, 0.3f, 10, 0xFF181818u},
    {-10, -10, -0.5f, 10, 10, 0.5f, 0xFF60A0E0u},  // warp panel
    {-3, 0, -3, 3, 6, 3, 0xFFE0E0D0u},           // skull
    {-3, -3, -0.2f, 3, 3, 0.2f, 0xFFC0E0A0u},    // spark
    {-3, -2, -3, 3, 2, 3, 0xFF907050u},          // fragments
    {-4, -1, -2, 4, 1, 2, 0xFF805040u},
    {-2, -2, -2, 2, 2, 2, 0xFFA08060u},
    {-1, -4, -1, 1, 0, 1, 0xFF302028u},          // hanging bat
    {-5, -0.5f, -1.5f, 5, 0.5f, 1.5f, 0xFF302028u},  // bat wings, five flaps
    {-4.5f, -0.5f, -1.5f, 4.5f, 2, 1.5f, 0xFF302028u},
    {-4, -0.5f, -1.5f, 4, 3, 1.5f, 0xFF302028u},
    {-3, -0.5f, -1.5f, 3, 4, 1.5f, 0xFF302028u},
    {-2, -0.5f, -1.5f, 2, 5, 1.5f, 0xFF302028u},
    {-60, -10, -60, 60, 10, 60, 0xFFB09870u},    // chamber: roof ring, altar, floor
    {-30, 0, -30, 30, 20, 30, 0xFFC8A860u},
    {-90, -3, -90, 90, 0, 90, 0xFF8A7A60u},
    {-40, 25, -4, 40, 31, 4, 0xFFE0C070u},       // turning beam
    {-8, 40, -8, 8, 56, 8, 0xFFF0D080u},         // beating heart
    {-60, 0, -60, 60, 80, -55, 0xFF9A8A70u},     // side room wall
    {-200, 0, 85, 200, 140, 95, 0xFF8A7A66u},    // far wall, at the hall's north end
    {-60, 0, -5, 60, 120, 5, 0xFF94846Au},       // second side
    {-60, 0, -5, 60, 100, 5, 0xFF8E7E64u},       // galleries
    {-60, 0, -5, 60, 100, 5, 0xFF8E7E64u},
    {-15, 0, -27, 15, 0.5f, 27, 0xFFFFFFFFu},    // floor tiles (tinted by the glow)
    {-15, 0, -27, 15, 0.5f, 27, 0xFFFFFFFFu},
    {-15, 0, -27, 15, 0.5f, 27, 0xFFFFFFFFu},
};

// Rows follow the order of TombGc. Alpha is the lowest byte here, so 0x705C48FF is red 0x70, green
// 0x5C, blue 0x48 and opaque.
constexpr TombBox GcBoxes[TombGcCount] = {
    {-12, -16, -2, 12, 10, 14, 0x705C48FFu},     // mouth
    {-15, 0, -15, 15, 22, 15, 0x8A5A3AFFu},      // fire pot
    {-10, 0, -10, 10, 5, 10, 0x705040FFu},       // small torch
    {-70, 0, -70, 70, 95, 70, 0x5A7050FFu},      // snake brazier
    {-10.8f, 0, -10.8f, 10.8f, 25, 10.8f, 0xC09040FFu},  // shrine
    {-10.8f, 0, -10.8f, 10.8f, 25, 10.8f, 0xB07830FFu},  // chest
    {-15, 0, -17.5f, 15, 32, 17.5f, 0x6A4A30FFu},        // coffin
    {-20, 0, -20, 20, 40, 20, 0x8A7050FFu},      // store box
    {-30, 0, -1, 30, 40, 1, 0xB07050FFu},        // paintings
    {-30, 0, -1, 30, 40, 1, 0x70B050FFu},
    {-30, 0, -1, 30, 40, 1, 0x5070B0FFu},
    {-25, 0, -1, 25, 40, 1, 0xA03030FFu},        // curtain
    {-8, 0, -15, 8, 1, 15, 0x606060FFu},         // arrow
    {-10, -10, 0, 10, 10, 3, 0x80A060FFu},       // insect
    {-15, -15, 0, 15, 15, 2, 0xA08050FFu},       // scorpion relief
};

// Rows follow TombLand, whose order differs from TombGc. The first five repeat the extents of the
// matching console boxes and have to change with them, or players would stand beside what they
// see. The lid starts at 95, exactly where the snake brazier's box ends.
constexpr TombBox LandBoxes[TombLandCount] = {
    {-12, -16, -2, 12, 10, 14, 0},   // mouth
    {-10.8f, 0, -10.8f, 10.8f, 25, 10.8f, 0},
    {-15, 0, -17.5f, 15, 32, 17.5f, 0},
    {-20, 0, -20, 20, 40, 20, 0},
    {-70, 0, -70, 70, 95, 70, 0},
    {-60, 95, -60, 60, 100, 60, 0},
};

// The bits of the corner number choose the side: bit 0 for x, bit 1 for y and bit 2 for z. Corner
// 5 is therefore (x1, y0, z1). The face lists in Models depend on this numbering.
std::vector<KwVector> BoxPoints(const TombBox& b) {
    std::vector<KwVector> p;
    for (int i = 0; i < 8; ++i) p.push_back({(i & 1) ? b.x1 : b.x0, (i & 2) ? b.y1 : b.y0, (i & 4) ? b.z1 : b.z0});
    return p;
}

// The radius is measured from the model's origin and not from the middle of the box, since the
// origin is where the model is placed. The fan's corner (12, 12, 1) gives sqrt(289) = 17.
float BoxRadius(const TombBox& b) {
    float r = 0.0f;
    for (const KwVector& p : BoxPoints(b)) r = std::max(r, std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z));
    return r;
}


// The getters hand out addresses inside this set, and the fragment lists point at its chunk
// models, so it must stay in one place once built.
struct TombModelSet {
    CnkColourModel cnk[TombCnkCount];
    GcColourModel gc[TombGcCount];
    LandBoxModel land[TombLandCount];
    CnkTexQuadModel water[3];
    CnkTexQuadModel flame;
    EfCrash3DPart coffin[9] = {}, treasure[8] = {}, mikoshi[12] = {};
};

// Spreads the fragments over a 3 by 3 grid with spacing 7, climbing towards the given height. For
// the coffin, piece 4 of 9 uses fragment model 1 and lies at x = 0, z = 0 and y = 32 * 4 / 9,
// about 14.2, turned by 0x7000. Pieces from 9 on reuse the first grid places higher up. The
// pointer must lead to three models in a row.
void Parts(EfCrash3DPart* parts, int count, float height, CnkColourModel* fragments) {
    for (int i = 0; i < count; ++i)
        parts[i] = {nullptr, &fragments[i % 3].model,
                    {static_cast<float>(i % 3) * 7.0f - 7.0f, height * static_cast<float>(i) / static_cast<float>(count),
                     static_cast<float>((i / 3) % 3) * 7.0f - 7.0f},
                    {0, static_cast<Angle>(i * 0x1C00), 0}};
}

// Builds the set on the first call and returns the same static storage afterwards. Callers share
// these models and must not free them.
TombModelSet& Models() {
    static TombModelSet* built = nullptr;
    if (built) return *built;
    static TombModelSet storage;
    built = &storage;
    // Corner numbers come from BoxPoints, listed in zigzag order as a triangle strip needs. The
    // pairs of faces are the z, y and x sides in that order.
    const std::vector<std::vector<std::uint16_t>> faces = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5},
                                                            {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    std::vector<std::vector<std::uint16_t>> strips;
    for (const auto& f : faces) {
        strips.push_back(f);
        // Swapping the corners within each pair reverses the winding, so {0, 1, 2, 3} also goes in
        // as {1, 0, 3, 2}. The box then shows its faces from either side, whichever way the first
        // strip was wound.
        strips.push_back({f[1], f[0], f[3], f[2]});
    }
    for (int i = 0; i < TombCnkCount; ++i)
        storage.cnk[i].Build(BoxPoints(CnkBoxes[i]), CnkBoxes[i].colour, strips, BoxRadius(CnkBoxes[i]));
    for (int i = 0; i < TombGcCount; ++i) {
        const TombBox& b = GcBoxes[i];
        storage.gc[i].Box(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, b.colour);
    }
    for (int i = 0; i < TombLandCount; ++i) {
        const auto& b = LandBoxes[i];
        storage.land[i].Build(b.x0, b.y0, b.z0, b.x1, b.y1, b.z1, BoxRadius(b));
    }
    // The water sheets lie at their levels round the points the background
    // draws them at: the wide pool at -10, the two small ones at -40 and -95
    // (box 2) and 10 (box 4).
    storage.water[0].Build({{{-490.0f, -10.0f, -810.0f}, {1010.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 1330.0f}, 8, 0}},
                           {20.0f, -10.0f, -145.0f}, 850.0f);
    // CryptelBgDisplay draws this model at (-770, -770), so the larger sheet covers x -1010 to
    // -690 and z -1010 to -570, the very rectangle where CryptelWaterLevelAt gives -95. The small
    // one likewise matches the -45 rectangle. Moving a sheet means changing that function too.
    storage.water[1].Build({{{-240.0f, -95.0f, -240.0f}, {320.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 440.0f}, 3, 0},
                            {{-50.0f, -45.0f, -50.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}, 1, 0}},
                           {-80.0f, -70.0f, 0.0f}, 300.0f);
    // Drawn at (800, -800), the upper sheet covers x 750 to 850 and z -850 to -750 at level 10.
    // The lower sheet lies at -40 and begins where the upper one ends, at z = -850.
    storage.water[2].Build({{{-50.0f, 10.0f, -50.0f}, {100.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 100.0f}, 1, 0},
                            {{-50.0f, -40.0f, -120.0f}, {170.0f, 0.0f, 0.0f}, {0.0f, 0.0f, 70.0f}, 1, 0}},
                           {0.0f, -15.0f, -40.0f}, 160.0f);
    // The flame stands on its foot, 10 wide and 20 high, facing +z.
    storage.flame.Build({{{-5.0f, 0.0f, 0.0f}, {10.0f, 0.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, 1, 0}}, {0.0f, 10.0f, 0.0f},
                        12.0f);
    // The heights 32, 25 and 25 equal those of the coffin, chest and shrine boxes, so the pieces
    // start out filling the object they replace. The piece counts must agree with the array sizes
    // and with TombBreakParts.
    Parts(storage.coffin, 9, 32.0f, &storage.cnk[TombCnkFragment0]);
    Parts(storage.treasure, 8, 25.0f, &storage.cnk[TombCnkFragment0]);
    Parts(storage.mikoshi, 12, 25.0f, &storage.cnk[TombCnkFragment0]);
    return storage;
}

} // namespace

// The range check runs before Models, so an invalid id returns null without building the set.
KwModel* TombCnkModel(TombCnk id) { return id >= 0 && id < TombCnkCount ? &Models().cnk[id].model : nullptr; }
KwGcModel* TombGcModel(TombGc id) { return id >= 0 && id < TombGcCount ? &Models().gc[id].model : nullptr; }
const KwObject* TombLandNode(TombLand id) { return id >= 0 && id < TombLandCount ? &Models().land[id].node : nullptr; }

// An id out of range gives null and a count of 0, so a loop over the count does nothing. The count
// pointer itself may be null.
const EfCrash3DPart* TombBreakParts(TombBreak id, int* count) {
    TombModelSet& m = Models();
    static constexpr int counts[TombBreakCount] = {9, 8, 12};
    const EfCrash3DPart* lists[TombBreakCount] = {m.coffin, m.treasure, m.mikoshi};
    if (id < 0 || id >= TombBreakCount) {
        if (count) *count = 0;
        return nullptr;
    }
    if (count) *count = counts[id];
    return lists[id];
}

// An index outside 0 to 2 falls back to the wide pool, so the result is not null. The returned
// word lies in the shared model's own polygon data: writing it changes later draws of that sheet
// too.
KwModel* TombWaterModel(int k, std::uint16_t** textureWord) {
    CnkTexQuadModel& w = Models().water[k < 0 || k > 2 ? 0 : k];
    if (textureWord) *textureWord = &w.polygons[w.textureWord];
    return &w.model;
}

// The flame model is shared as well, so a flame that wants its own picture has to write the word
// before its draw.
KwModel* TombFlameModel(std::uint16_t** textureWord) {
    CnkTexQuadModel& f = Models().flame;
    if (textureWord) *textureWord = &f.polygons[f.textureWord];
    return &f.model;
}

#include "src/BossTitanox/TitanoxDraw.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/player/PlayerCore.h"
#include "src/task/Task.h"

MovableLandSlot* TombLandClaim(Task* task, TombLand id, std::uint32_t clearBits, const Angle angles[3],
                               const KwVector& scale, std::uint32_t entryFlags) {
    // Cleared before anything can fail, because TombLandPosition takes a null pointer to mean that
    // the object has no land.
    task->userData.pointer = nullptr;
    const KwObject* node = TombLandNode(id);
    MovableLandSlot* slot = node ? LandObjectAlloc() : nullptr;
    if (!slot) {
        // One flag per land id holds the message back after the first time, however many objects
        // of that kind go without a slot.
        static bool told[TombLandCount] = {};
        if (id >= 0 && id < TombLandCount && !told[id]) {
            told[id] = true;
            RuntimeDiagnostic("Tomb object %s: no movable land slot is free; it stands without land.\n",
                              task->name ? task->name : "?");
        }
        return nullptr;
    }
    task->userData.pointer = slot;
    KwObject& n = slot->node;
    // The whole template is copied first and then adjusted; copying later would wipe out the
    // flags, scale, angles and position. The shared template itself stays unchanged.
    n = *node;
    n.flags &= ~clearBits;
    n.scale = scale;
    for (int i = 0; i < 3; ++i) n.angles[i] = angles[i];
    const TaskWork* w = task->work;
    n.position = {w->position.x, w->position.y, w->position.z};
    // Registered last, when the node is complete. The land entry is given the address of the node
    // inside the slot, so the slot must be held until TombLandRelease.
    DynamicLandAdd(entryFlags, &n, task);
    return slot;
}

void TombLandRelease(Task* task) {
    auto* slot = static_cast<MovableLandSlot*>(task->userData.pointer);
    LandObjectTaskRelease(task, slot);
    // With the pointer cleared, TombLandPosition goes back to the task's own position and does not
    // read the returned slot.
    task->userData.pointer = nullptr;
}

KwVector TombLandPosition(const Task* task) {
    if (const auto* s = static_cast<const MovableLandSlot*>(task->userData.pointer)) return s->node.position;
    const TaskWork* w = task->work;
    return {w->position.x, w->position.y, w->position.z};
}

// The flag is cleared as well as set, so it shows the state at the latest call and has to be
// refreshed regularly. Other flag bits are left alone.
void TombNearFlag(TaskWork* work, const KwVector& at, float radius) {
    if (PlayerInSphere(&at, radius)) work->flags |= 0x100u;
    else work->flags &= ~0x100u;
}
