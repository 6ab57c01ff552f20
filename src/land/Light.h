#pragma once
// Scene lights and point lights.
//
// Every drawn model is lit by one directional scene light chosen from the stage's
// table of twelve LightEntry records (the land uses light 2). Up to five point
// lights of the per-frame list of 64 can light one model: a drawer calls
// PointLightPick -> PointLightApply (or PointLightApplyMatrix) -> draw -> PointLightEnd.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct LightEntry {
    KwVector direction; // the light shines along it
    float intensity;
    float ambient;
    float red, green, blue;
};
static_assert(sizeof(LightEntry) == 32);

// Override row of the light file (filled by the stage's light loader).
struct LightEntryEx {
    KwVector direction;
    KwVector colour;
    KwVector ambient;
    std::uint32_t flags; // bit 0: use this row instead of the LightEntry
    std::uint32_t spare[6];
};

struct PointLight {
    std::uint32_t kind;     // lowest byte nonzero: active
    KwVector position;
    float range;
    const void* texture;    // the projected light texture's description
    std::uint32_t value;
    const KwMatrix* matrix;
};

inline constexpr int LightEntryCount = 12;
inline constexpr int PointLightMax = 64;
inline constexpr int PointLightPickMax = 5;

extern LightEntry LightTable[LightEntryCount];
extern LightEntryEx LightTableEx[LightEntryCount];
extern std::uint8_t LightScreen;
extern std::uint8_t LightObject;
extern std::uint8_t LightPlayer[2];
extern std::uint8_t LightExtra[2];
extern PointLight PointLightList[PointLightMax];
extern std::int16_t PointLightCount;
extern PointLight PointLightPicked[PointLightPickMax];
extern std::int16_t PointLightPickedCount;
// Renderer slots of the five picked lights, in pick order.
extern const int PointLightSlots[PointLightPickMax];
// Each picked light's matrix in the model's frame, in the renderer's 4x4 form
// (PointLightApply); the renderer's per-draw callback uploads them.
extern KwMatrix44 PointLightSlotMatrices[PointLightPickMax];

void LightReset();
void LightSetEntry(std::int32_t n, const LightEntry* src);
void LightSetAmbientIntensity(std::int32_t n, float v);
void LightSetScreenLight(std::uint8_t n);
void LightSetObjectLight(std::uint8_t n);
void LightSetPlayerLight(std::int32_t player, std::uint8_t n);
void LightSelect(std::int32_t n);
void LightSelectForPlayer(std::int32_t player);

void PointLightAdd(const KwVector* position, std::uint32_t kind, float range, const void* texture,
                   std::uint32_t value, const KwMatrix* matrix);
// Empties the per-frame list (the task system's frame start).
void PointLightListClear();
void PointLightPick(const KwVector* centre, float radius);
void PointLightPickInHeight(const KwVector* centre, float radius, float top, float bottom);
void PointLightApply(const KwVector* position, const KwAngles* angles);
void PointLightApplyMatrix(const KwMatrix* m);
void PointLightEnd();
