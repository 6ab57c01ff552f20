// The sample stages' light and fog files: "stg02_light.bin" (12 scene rows),
// "stg02_light_gc.bin" (two override rows), "stg02_fog.bin" (a whole fog
// record) for the test stage's row, the same for stage 03 and a 100-byte "short_fog.bin" that is too short to be one (named for
// no stage, so the real stage 04 keeps its own file name); stage 04's forest
// reads the same scene rows and fog ("stg04_light.bin", "stg04_fog.bin").
#include "tools/common/ToolFiles.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace mksample {

namespace {

void LightFogPut(std::string& out, std::uint32_t word) {
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<char>(word >> (24 - 8 * b)));
}

void LightFogPutFloat(std::string& out, float f) {
    std::uint32_t w;
    std::memcpy(&w, &f, sizeof w);
    LightFogPut(out, w);
}

bool LightFogWrite(const std::filesystem::path& path, const std::string& bytes) {
    std::string error;
    if (toolfiles::WriteWhole(path, bytes.data(), bytes.size(), &error)) return true;
    std::fprintf(stderr, "mksample: %s\n", error.c_str());
    return false;
}

} // namespace

bool BuildLightFogFiles(const std::filesystem::path& gd) {
    std::string light;
    for (int n = 0; n < 12; ++n) {
        for (float f : {0.0f, -1.0f, 0.0f, 0.8f, 0.3f, 1.0f, 0.95f, 0.9f}) LightFogPutFloat(light, f);
    }
    std::string companion;
    for (int n = 0; n < 2; ++n) {
        for (float f : {0.0f, -1.0f, 0.0f, 0.7f, 0.7f, 0.6f, 0.3f, 0.3f, 0.35f}) LightFogPutFloat(companion, f);
        LightFogPut(companion, n == 1 ? 1u : 0u);
        LightFogPut(companion, 0);
        LightFogPut(companion, 0);
    }
    // Linear fog from 200 to 1234.75 of the colour red 0x40, green 0x60, blue 0x80.
    std::string fog;
    LightFogPut(fog, 0x00030002u);
    fog += std::string("\x40\x60\x80\x00", 4);
    LightFogPutFloat(fog, 1234.75f);
    LightFogPutFloat(fog, 200.0f);
    for (int i = 0; i < 128; ++i) LightFogPut(fog, static_cast<std::uint32_t>(i));
    for (const char* stage : {"stg02", "stg03"}) {
        const std::string name(stage);
        if (!LightFogWrite(gd / (name + "_light.bin"), light) || !LightFogWrite(gd / (name + "_light_gc.bin"), companion) ||
            !LightFogWrite(gd / (name + "_fog.bin"), fog))
            return false;
    }
    return LightFogWrite(gd / "short_fog.bin", fog.substr(0, 100)) &&
           LightFogWrite(gd / "stg04_light.bin", light) && LightFogWrite(gd / "stg04_fog.bin", fog);
}

} // namespace mksample
