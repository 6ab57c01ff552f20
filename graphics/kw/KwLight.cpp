// The five-light table: colours, placement and the upload to the shader slots.
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwLibrarySeams.h"

namespace {

KwLightRecord kwLightRecords[kKwLightCount] = {};
KwLightTable kwLightTableCurrent = {
    {&kwLightRecords[0], &kwLightRecords[1], &kwLightRecords[2], &kwLightRecords[3], &kwLightRecords[4]},
    {1, 2, 4, 8, 16},
    0,
    100000000.0f,
    {},
};

std::uint32_t kwLightByte(float v) {
    if (!(v > 0.0f)) return 0; // NaN and negatives
    if (v >= 1.0f) return 255;
    return static_cast<std::uint32_t>(v * 255.0f);
}

bool kwLightValid(int light) { return light >= 0 && light < kKwLightCount; }

} // namespace

std::int32_t kwLightMode = 2;

KwLightTable& kwLightTable() { return kwLightTableCurrent; }

void kwLightTableUseBuiltInRecords() {
    for (int i = 0; i < kKwLightCount; ++i) kwLightTableCurrent.records[i] = &kwLightRecords[i];
}

// Alpha 255 over red, green and blue in their ARGB places, so that the colour
// constants (which read the word as ARGB) see red as red.
std::uint32_t kwColorWordFromFractions(float r, float g, float b) {
    return 0xFF000000u | (kwLightByte(r) << 16) | (kwLightByte(g) << 8) | kwLightByte(b);
}

void kwSetAmbientColor(float r, float g, float b) { kwSetColorConstant(kwColorWordFromFractions(r, g, b)); }

void kwSetLightColor(int light, float r, float g, float b) {
    if (!kwLightValid(light)) return;
    kwLibraryServices().setLightRecordColor(kwLightTableCurrent.records[light], kwColorWordFromFractions(r, g, b));
}

void kwSetLightVector(int light, float x, float y, float z) {
    if (!kwLightValid(light)) return;
    KwLightRecord* record = kwLightTableCurrent.records[light];
    if (light == 0) {
        // A directional light: placed far away against its direction.
        const float s = kwLightTableCurrent.distanceScale;
        float* p = record->f + KwLightRecord::kPosition;
        p[0] = -x * s;
        p[1] = -y * s;
        p[2] = -z * s;
        return;
    }
    float* v = record->f + KwLightRecord::kVector;
    v[0] = x;
    v[1] = y;
    v[2] = z;
}

int kwLightSlotOfKind(std::int32_t kind) {
    switch (kind) {
    case 1: return 0;
    case 2: return 1;
    case 4: return 2;
    case 8: return 3;
    default: return -1;
    }
}

void kwSetLightKindParameters(int light, const float parameters[kKwLightKindParameters]) {
    if (light != 0 || !parameters) return;
    for (int i = 0; i < kKwLightKindParameters; ++i) kwLightTableCurrent.kindParameters[i] = parameters[i];
}

void kwApplyLight(int light) {
    if (!kwLightValid(light)) return;
    const std::int32_t kind = kwLightTableCurrent.kinds[light];
    kwUploadLight(kwLightTableCurrent.records[light], kind, kwLightSlotOfKind(kind));
}
