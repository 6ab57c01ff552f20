// Scene lights and point lights, fed to the library's light table and the
// renderer's point-light stages.
#include "src/land/Land.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"

#include <cmath>
#include <cstring>

// Lights the model about to be drawn with one directional light and up to five point lights, all
// held in global state. LightSelect turns a table row into the library's light 0, and the setters
// and display mode decide which row a player gets. Point lights wait in a list until a pick copies
// those within reach, an apply call builds their matrices, and a renderer callback uploads these
// during the draw. PointLightEnd then takes the renderer state back, so one model's sequence must
// finish before the next one starts.
LightEntry LightTable[LightEntryCount] = {};
KwVector SceneVector = {};
LightEntryEx LightTableEx[LightEntryCount] = {};
std::uint8_t LightScreen = 0;
std::uint8_t LightObject = 2;
std::uint8_t LightPlayer[2] = {0, 0};
std::uint8_t LightExtra[2] = {0, 0};
// Where LightSelectForDisplay puts the screen light in place of the player's: 1 on screen 0, 2 on
// screen 1, 3 on any screen, other values nowhere.
std::uint8_t LightMode = 0;
PointLight PointLightList[PointLightMax] = {};
std::int16_t PointLightCount = 0;
PointLight PointLightPicked[PointLightPickMax] = {};
std::int16_t PointLightPickedCount = 0;
// Texture binding and matrix upload both go through this table, which keeps each light's pair
// together: the third pick uses slot 7 in both.
const int PointLightSlots[PointLightPickMax] = {5, 6, 7, 3, 4};
KwMatrix44 PointLightSlotMatrices[PointLightPickMax] = {};

namespace {
// The library's light-enable bits: lights 0 to 4.
constexpr std::uint32_t LightEnableAll = 0x1Fu;
} // namespace

void LightReset() {
    LightScreen = 0;
    LightObject = 2;
    LightPlayer[0] = LightPlayer[1] = 0;
    LightExtra[0] = LightExtra[1] = 0;
    LightMode = 0;
    // Clears the bits of lights 1 to 4 (0x1E) and leaves light 0, the one LightSelect sets up, as
    // it was.
    kwLightTable().mask &= ~(LightEnableAll & ~1u);
}

void LightSetEntry(std::int32_t n, const LightEntry* src) {
    if (n < 0 || n >= LightEntryCount || !src) return;
    LightTable[n] = *src;
}

// Has no visible effect while the row's LightTableEx flag is set, since LightSelect then takes the
// ambient colour from there.
void LightSetAmbientIntensity(std::int32_t n, float v) {
    if (n < 0 || n >= LightEntryCount) return;
    LightTable[n].ambient = v;
}

void LightSetScreenLight(std::uint8_t n) { LightScreen = n; }
void LightSetObjectLight(std::uint8_t n) { LightObject = n; }
// The mask keeps any player number inside the two-element array: 2 maps to 0 and -1 to 1. The
// light number is stored unchecked; LightSelect ignores one out of range.
void LightSetPlayerLight(std::int32_t player, std::uint8_t n) { LightPlayer[player & 1] = n; }

void LightSelect(std::int32_t n) {
    // A bad number leaves the previously selected light in force.
    if (n < 0 || n >= LightEntryCount) return;
    KwVector direction;
    const LightEntryEx& ex = LightTableEx[n];
    if (ex.flags & 1u) {
        direction = ex.direction;
        kwSetAmbientColor(ex.ambient.x, ex.ambient.y, ex.ambient.z);
        kwSetLightColor(0, ex.colour.x, ex.colour.y, ex.colour.z);
    } else {
        const LightEntry& e = LightTable[n];
        direction = e.direction;
        // One colour serves both terms, scaled separately: red 0.5 with ambient 0.4 and intensity
        // 1.0 gives 0.2 ambient and 0.5 direct.
        kwSetAmbientColor(e.red * e.ambient, e.green * e.ambient, e.blue * e.ambient);
        kwSetLightColor(0, e.red * e.intensity, e.green * e.intensity, e.blue * e.intensity);
    }
    static const float kinds[kKwLightKindParameters] = {0.0f, 0.0f, 1.0f, 90.0f, 4.0f, 0.0f, -3.0f};
    kwSetLightKindParameters(0, kinds);
    kwSetMaterialColor(1, 0xFFFFFFFFu); // specular: white
    kwLightTable().mask |= 1u;
    // A light far away on the side the light comes from.
    const KwVector far = {direction.x * -100000.0f, direction.y * -100000.0f, direction.z * -100000.0f};
    KwVector position;
    kwApplyCurrentMatrixToPoint(&far, &position);
    float* at = kwLightTable().records[0]->f + KwLightRecord::kPosition;
    at[0] = position.x;
    at[1] = position.y;
    at[2] = position.z;
    // Comes last, once the colours, kind and position of light 0 are written.
    kwApplyLight(0);
}

void LightSelectForPlayer(std::int32_t player) { LightSelect(LightPlayer[player & 1]); }

void LightSelectForDisplay(std::int32_t player, std::int32_t screen) {
    // The override is written into LightPlayer, so it outlasts this call and later
    // LightSelectForPlayer calls use it too.
    if ((LightMode == 1 && screen == 0) || (LightMode == 2 && screen == 1) || LightMode == 3)
        LightPlayer[player & 1] = LightScreen;
    LightSelectForPlayer(player);
}

// ---- Point lights -----------------------------------------------------------

void PointLightAdd(const KwVector* position, std::uint32_t kind, float range, const void* texture,
                   std::uint32_t value, const KwMatrix* matrix) {
    // When the list is full the new light is dropped without notice.
    if (PointLightCount >= PointLightMax || !position) return;
    PointLight& light = PointLightList[PointLightCount++];
    light.kind = kind;
    light.position = *position;
    light.range = range;
    light.texture = texture;
    light.value = value;
    // The matrix is kept as a pointer, in the picked copy as well, so it must stay valid until the
    // last apply call that reads it.
    light.matrix = matrix;
}

void PointLightListClear() { PointLightCount = 0; }

namespace {

// Called by the renderer as it draws the model: each picked light's matrix becomes
// the texture matrix of the stage its texture was bound to. The renderer's programs
// read a stage's texture through that stage's own matrix, so a light's matrix goes
// to its slot's place among the lights' stages from `firstStage`, not to stage
// firstStage + i.
void LightPointMatrices(std::int32_t firstStage) {
    // The picked count is read during the draw, so PointLightEnd must not run before the model is
    // drawn.
    for (int i = 0; i < PointLightPickedCount; ++i)
        kwUploadTextureMatrix(&PointLightSlotMatrices[i], firstStage + PointLightSlots[i] - kKwPointLightFirstStage, 0);
}

void LightPickWhere(const KwVector* centre, float radius, bool inHeight, float top, float bottom) {
    if (PointLightCount == 0 || !centre) return;
    PointLightPickedCount = 0;
    for (int i = 0; i < PointLightCount; ++i) {
        const PointLight& light = PointLightList[i];
        if ((light.kind & 0xFFu) == 0) continue;
        // The height band is widened by 1 unit at both ends: bottom 0 and top 10 accept -1 to 11.
        if (inHeight && !(light.position.y >= bottom - 1.0f && light.position.y <= top + 1.0f)) continue;
        const float dx = light.position.x - centre->x;
        const float dy = light.position.y - centre->y;
        const float dz = light.position.z - centre->z;
        const float sq = dx * dx + dy * dy + dz * dz;
        const float distance = sq < 0.025f ? 0.0f : std::sqrt(sq);
        // The light's reach and the model's sphere must meet: range 30 and radius 5 accept
        // distances up to and including 35.
        if (distance > light.range + radius) continue;
        // Lights are taken in list order, not by nearness, so when more than five reach the model
        // those added first win.
        if (PointLightPickedCount >= PointLightPickMax) break;
        PointLightPicked[PointLightPickedCount++] = light;
    }
    // With nothing picked the renderer is left alone, and PointLightEnd returns early on the same
    // condition.
    if (PointLightPickedCount == 0) return;
    SetDrawControlFlags(kKwDrawGcHooks);
    for (int i = 0; i < PointLightPickedCount; ++i)
        kwBindTextureSampler(static_cast<const KwTexDesc*>(PointLightPicked[i].texture),
                             static_cast<std::uint32_t>(PointLightSlots[i]));
    const auto picked = static_cast<std::uint8_t>(PointLightPickedCount);
    kwSetPointLightCounts(picked, picked);
    // Only the first callback: every stage samples its own texture through its own
    // matrix, so the stages after the lights' need nothing from them.
    kwSetPointLightCallbacks(LightPointMatrices, nullptr);
    kwSetShaderFeatureBits(kKwFeaturePointLights, true);
}

void LightApplyWith(const KwVector* position, const KwAngles* angles, const KwMatrix* whole) {
    for (int i = 0; i < PointLightPickedCount; ++i) {
        // A light without a matrix of its own starts from identity.
        KwMatrix m = PointLightPicked[i].matrix ? *PointLightPicked[i].matrix : kwIdentityMatrix();
        if (whole) {
            kwMultiplyMatrix(&m, &m, whole);
        } else {
            // Translation goes in before rotation; the two do not commute, so swapping them would
            // move the projected texture.
            if (position) kwTranslateMatrix(&m, position->x, position->y, position->z);
            if (angles) kwRotateMatrixZYX(angles->z, angles->y, angles->x, &m);
        }
        // The callback uploads from this array, so an apply call belongs after the pick and before
        // the draw.
        kwConvertMatrixTo4x4(&PointLightSlotMatrices[i], &m);
    }
}

} // namespace

void PointLightPick(const KwVector* centre, float radius) { LightPickWhere(centre, radius, false, 0.0f, 0.0f); }

void PointLightPickInHeight(const KwVector* centre, float radius, float top, float bottom) {
    LightPickWhere(centre, radius, true, top, bottom);
}

void PointLightApply(const KwVector* position, const KwAngles* angles) { LightApplyWith(position, angles, nullptr); }

void PointLightApplyMatrix(const KwMatrix* m) {
    // Null means no model transform: each light's own matrix is converted as it stands.
    if (m) LightApplyWith(nullptr, nullptr, m);
    else LightApplyWith(nullptr, nullptr, nullptr);
}

void PointLightEnd() {
    if (PointLightPickedCount == 0) return;
    ClearDrawControlFlags(kKwDrawGcHooks);
    kwSetPointLightCounts(0, 0);
    kwSetPointLightCallbacks(nullptr, nullptr);
    // A zero count also makes a second PointLightEnd do nothing.
    PointLightPickedCount = 0;
    kwSetShaderFeatureBits(kKwFeaturePointLights, false);
}
