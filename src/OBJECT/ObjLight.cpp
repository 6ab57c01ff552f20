/*
 * Decodes a stage's two big-endian light files into LightTable and LightTableEx, and blends
 * short-lived lights near a player into spare rows of those tables. LightFileLoad reads the pair
 * and hands the bytes to LightFileDecode, which fills the base rows, derives the override rows
 * from them and then lets the companion replace those. EfObjLightCreate has to run before
 * EfObjLightAdd can store anything. Added lights gather in the shared ObjLights list until the
 * manager task mixes them with the player's scene row, selects the result through LightPlayer and
 * empties the list.
 */
#include "src/OBJECT/ObjLight.h"

#include "platform/runix/base/ByteOrder.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameRand.h"
#include "src/player/Player.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>
#include <vector>

std::uint32_t ObjectLightFlag = 0;

namespace {

constexpr std::size_t LightRowBytes = 32, LightRowExBytes = 48;

float LightBeFloat(const std::uint8_t* p) {
    const std::uint32_t w = ReadBe32(p);
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

KwVector LightBeVector(const std::uint8_t* p) { return {LightBeFloat(p), LightBeFloat(p + 4), LightBeFloat(p + 8)}; }

struct ObjLightList {
    std::uint16_t count[2];
    LightEntry lights[2][ObjLightMax];
};
ObjLightList* ObjLights = nullptr;
Task* ObjLightTask = nullptr;

float LightAbsSum(float r, float g, float b) { return std::fabs(r) + std::fabs(g) + std::fabs(b); }

KwVector LightNormalised(KwVector v) {
    const float l = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return l > 0.0f ? KwVector{v.x / l, v.y / l, v.z / l} : v;
}

// Blends the player's lights into a scene row (and the direction weights).
struct LightSums {
    KwVector colour{}, direction{}, ambientColour{};
    // diffuse, ambient and ambientColour add up values already multiplied by each light's weight,
    // so they are usable only after division by weight; direction is weighted too but gets
    // normalised instead.
    float diffuse = 0, ambient = 0, weight = 0;
};

// What both row kinds share: the blend weights f (object lights) and g (scene
// light), the blended direction and the summed colour scaled back into 0..1.
struct LightMix {
    float f, g;
    KwVector direction, colour;
};

LightMix LightMixOf(const LightSums& s, float a, const KwVector& sceneDirection, const KwVector& sceneColour) {
    LightMix m{};
    const float sceneSum = LightAbsSum(sceneColour.x, sceneColour.y, sceneColour.z);
    // Shares by brightness: with a = 1 and a scene colour of (1, 1, 1), f is 1 / 4 and g is 3 / 4.
    // When both are black f is 0, so the scene direction stands.
    m.f = a + sceneSum > 0.0f ? a / (a + sceneSum) : 0.0f;
    m.g = 1.0f - m.f;
    const KwVector d = LightNormalised(s.direction);
    m.direction = LightNormalised({m.f * d.x + m.g * sceneDirection.x, m.f * d.y + m.g * sceneDirection.y,
                                   m.f * d.z + m.g * sceneDirection.z});
    float c[3] = {sceneColour.x + s.colour.x, sceneColour.y + s.colour.y, sceneColour.z + s.colour.z};
    const float top = std::max({c[0], c[1], c[2]});
    // Dividing by the largest component keeps the hue where a plain clamp would shift it: (2, 1,
    // 0.5) becomes (1, 0.5, 0.25). The clamp then matters for negative components.
    for (float& v : c) v = std::clamp(top > 1.0f ? v / top : v, 0.0f, 1.0f);
    m.colour = {c[0], c[1], c[2]};
    return m;
}

// f x (sum / weight) + g x scene, within 0..1.
float LightMixValue(const LightMix& m, float sum, float weight, float scene) {
    // A weight of 0 means the sum is 0 as well, so dividing by 1 instead gives 0 and not NaN.
    return std::clamp(m.f * (sum / (weight > 0.0f ? weight : 1.0f)) + m.g * scene, 0.0f, 1.0f);
}

void LightBlendEntry(int player, const LightSums& s, float a) {
    const LightEntry& scene = LightTable[player];
    const LightMix m = LightMixOf(s, a, scene.direction, {scene.red, scene.green, scene.blue});
    // Starts from a copy and writes to row 6 + player, so the scene row stays as it was and the
    // next update blends from the same base.
    LightEntry out = scene;
    out.direction = m.direction;
    out.red = m.colour.x, out.green = m.colour.y, out.blue = m.colour.z;
    out.intensity = LightMixValue(m, s.diffuse, s.weight, scene.intensity);
    out.ambient = LightMixValue(m, s.ambient, s.weight, scene.ambient);
    LightTable[6 + player] = out;
}

void LightBlendEx(int player, const LightSums& s, float a) {
    const LightEntryEx& scene = LightTableEx[player];
    const LightMix m = LightMixOf(s, a, scene.direction, scene.colour);
    LightEntryEx out = scene;
    out.direction = m.direction;
    out.colour = m.colour;
    out.ambient = {LightMixValue(m, s.ambientColour.x, s.weight, scene.ambient.x),
                   LightMixValue(m, s.ambientColour.y, s.weight, scene.ambient.y),
                   LightMixValue(m, s.ambientColour.z, s.weight, scene.ambient.z)};
    LightTableEx[6 + player] = out;
}

void EfObjLightBlend(int player) {
    const int n = ObjLights->count[player];
    const bool ex = (LightTableEx[player].flags & 1) != 0;
    LightSums s;
    for (int i = 0; i < n; ++i) {
        const LightEntry& l = ObjLights->lights[player][i];
        // An override row has no separate intensity, so the light's intensity is multiplied into
        // its colour here, as LightFileDecode does when it derives such rows.
        const float scale = ex ? l.intensity : 1.0f;
        s.colour.x += l.red * scale, s.colour.y += l.green * scale, s.colour.z += l.blue * scale;
        // The weight comes from the running colour sum, this light included, so order counts: at
        // scale 1, two lights of colour (1, 0, 0) weigh 1 and 2, and s.weight ends at 3.
        const float w = LightAbsSum(s.colour.x, s.colour.y, s.colour.z);
        s.direction.x += l.direction.x * w, s.direction.y += l.direction.y * w, s.direction.z += l.direction.z * w;
        s.diffuse += l.intensity * w;
        s.ambient += l.ambient * w;
        s.ambientColour.x += l.ambient * w, s.ambientColour.y += l.ambient * w, s.ambientColour.z += l.ambient * w;
        s.weight += w;
    }
    const float a = LightAbsSum(s.colour.x, s.colour.y, s.colour.z);
    if (ex) LightBlendEx(player, s, a);
    else LightBlendEntry(player, s, a);
}

void EfObjLightExec(Task*) {
    if (!ObjLights) return;
    for (int player = 0; player < 2; ++player) {
        // Ends the loop rather than skipping: without player 0, player 1 is not looked at either.
        if (!PlayerTaskWorks[player]) break;
        if (ObjLights->count[player] == 0) {
            // Goes back to the scene row only when the selector still names this player's blended
            // row; a value set elsewhere is left alone.
            if (LightPlayer[player] == 6 + player) LightPlayer[player] = static_cast<std::uint8_t>(player);
        } else {
            EfObjLightBlend(player);
            LightPlayer[player] = static_cast<std::uint8_t>(6 + player);
        }
        // Lights last for one update; a lamp has to be added again before the next one or the
        // player falls back to the scene row.
        ObjLights->count[player] = 0;
    }
}

void EfObjLightDestruct(Task* task) {
    delete ObjLights;
    ObjLights = nullptr;
    if (ObjLightTask == task) ObjLightTask = nullptr;
}

} // namespace

// stg01_light.bin gives stg01_light_gc.bin. A name with no '.' is kept whole, a null one gives
// just _gc.bin, and a result too long for size is cut.
void LightCompanionName(const char* baseName, char* out, std::size_t size) {
    std::string name = baseName ? baseName : "";
    name = name.substr(0, name.find('.')) + "_gc.bin";
    std::snprintf(out, size, "%s", name.c_str());
}

void LightFileDecode(const std::uint8_t* base, std::size_t baseSize, const std::uint8_t* companion,
                     std::size_t companionSize, int* baseRows, int* companionRows) {
    // Row 0 is cleared only for a file that is there: without one, the
    // characters (who draw with row 0) would be lit by nothing and show black,
    // so the stage start's own colours stay.
    if (base) LightTable[0] = {};
    // Whole rows only: a short or long file never writes past the table, and the
    // rows it does not hold keep the stage start's values.
    const int rows = base ? static_cast<int>(std::min<std::size_t>(baseSize / LightRowBytes, LightEntryCount)) : 0;
    for (int n = 0; n < rows; ++n) {
        const std::uint8_t* p = base + n * LightRowBytes;
        LightEntry& e = LightTable[n];
        e.direction = LightBeVector(p);
        e.intensity = LightBeFloat(p + 12);
        e.ambient = LightBeFloat(p + 16);
        e.red = LightBeFloat(p + 20), e.green = LightBeFloat(p + 24), e.blue = LightBeFloat(p + 28);
    }
    LightTableEx[0] = {};
    // Runs over the whole table, not just the rows read, so rows kept from the stage start get
    // matching override values too. It must come before the companion loop, whose values it would
    // otherwise overwrite.
    for (int n = 0; n < LightEntryCount; ++n) {
        const LightEntry& e = LightTable[n];
        LightEntryEx& x = LightTableEx[n];
        x.direction = e.direction;
        x.colour = {e.red * e.intensity, e.green * e.intensity, e.blue * e.intensity};
        x.ambient = {e.ambient, e.ambient, e.ambient};
    }
    const int exRows =
        companion ? static_cast<int>(std::min<std::size_t>(companionSize / LightRowExBytes, LightEntryCount)) : 0;
    for (int n = 0; n < exRows; ++n) {
        const std::uint8_t* p = companion + n * LightRowExBytes;
        LightEntryEx& x = LightTableEx[n];
        x.direction = LightBeVector(p);
        x.colour = LightBeVector(p + 12);
        x.ambient = LightBeVector(p + 24);
        x.flags = ReadBe32(p + 36);
        x.spare[0] = ReadBe32(p + 40);
        x.spare[1] = ReadBe32(p + 44);
    }
    if (baseRows) *baseRows = rows;
    if (companionRows) *companionRows = exRows;
}

int LightFileLoad(const char* baseName) {
    char companionName[64];
    LightCompanionName(baseName, companionName, sizeof companionName);
    std::size_t size = 0;
    std::vector<std::uint8_t> base;
    // Both reads go through FileStagingArea, so the first file has to be copied out before the
    // second read replaces it; the companion can be decoded in place.
    if (baseName && FileRead(baseName, FileStagingArea, FileStagingSize, &size) == 0)
        base.assign(FileStagingArea, FileStagingArea + size);
    else if (baseName)
        RuntimeDiagnostic("light file %s could not be read; the stage's own lights stay", baseName);
    std::size_t companionSize = 0;
    const bool companion = FileRead(companionName, FileStagingArea, FileStagingSize, &companionSize) == 0;
    // A cut file still lights with its whole rows; say which file lost the rest.
    if (!base.empty() && base.size() % LightRowBytes != 0)
        RuntimeDiagnostic("light file %s: %zu bytes are not whole rows of %d; the part row is ignored", baseName,
                          base.size(), static_cast<int>(LightRowBytes));
    if (companion && companionSize % LightRowExBytes != 0)
        RuntimeDiagnostic("light file %s: %zu bytes are not whole rows of %d; the part row is ignored", companionName,
                          companionSize, static_cast<int>(LightRowExBytes));
    LightFileDecode(base.empty() ? nullptr : base.data(), base.size(), companion ? FileStagingArea : nullptr,
                    companionSize, nullptr, nullptr);
    return companion ? 1 : 0;
}

Task* EfObjLightCreate() {
    if (ObjLightTask) TaskFree(ObjLightTask);
    ObjLightTask = TaskCreate(1, EfObjLightExec, "EfObjLightExec");
    if (!ObjLightTask) return nullptr;
    ObjLights = new (std::nothrow) ObjLightList{};
    if (!ObjLights) {
        TaskFree(ObjLightTask);
        return nullptr;
    }
    ObjLightTask->destructor = EfObjLightDestruct;
    return ObjLightTask;
}

void EfObjLightFree() {
    if (ObjLightTask) TaskFree(ObjLightTask);
}

LightEntry* EfObjLightAdd(int player, const KwVector* position, const LightEntry* light, float range) {
    if (!ObjLights || player < 0 || player > 1 || !PlayerTaskWorks[player] || !position || !light) return nullptr;
    if (ObjLights->count[player] >= ObjLightMax) return nullptr;
    const TaskVector& p = PlayerTaskWorks[player]->position;
    const KwVector d{p.x - position->x, p.y - position->y, p.z - position->z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Written as a negation so that a NaN distance is refused too. The zero test guards the
    // divisions below, and distance < range keeps k above 0.
    if (!(distance < range) || distance <= 0.0f) return nullptr;
    LightEntry& out = ObjLights->lights[player][ObjLights->count[player]++];
    out = *light;
    out.direction = {d.x / distance, d.y / distance, d.z / distance};
    // Linear falloff: at distance 25 of range 100 the colour is scaled by 0.75. Intensity and
    // ambient keep their full values.
    const float k = (range - distance) / range;
    out.red *= k, out.green *= k, out.blue *= k;
    // The pointer leads into the shared list, so the caller can still change the light, for
    // instance with EfObjLightFlicker, until the manager's next update uses it.
    return &out;
}

void EfObjLightFlicker(LightEntry* light) {
    if (!light) return;
    // A roll of 0 gives -30 degrees and 16384 gives 0, returned in radians.
    const auto angle = [] { return (GameRand() / 32768.0f * 60.0f - 30.0f) * 3.14159265f / 180.0f; };
    KwVector v = light->direction;
    const float ay = angle();
    // Turns about y first and then x, each by its own angle. Rotation keeps the length, so a unit
    // direction from EfObjLightAdd stays one.
    v = {v.x * std::cos(ay) + v.z * std::sin(ay), v.y, -v.x * std::sin(ay) + v.z * std::cos(ay)};
    const float ax = angle();
    v = {v.x, v.y * std::cos(ax) - v.z * std::sin(ax), v.y * std::sin(ax) + v.z * std::cos(ax)};
    light->direction = v;
    const float k = 0.5f + GameRand() / 32768.0f * 0.5f;
    light->red *= k, light->green *= k, light->blue *= k;
}

int EfObjLightCount(int player) { return ObjLights && player >= 0 && player < 2 ? ObjLights->count[player] : 0; }
