// The fog-off start of the stages that switch their fog on later (a display,
// an area or a story step turns it on).
#include "src/StageModule/StageModule.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"

namespace {

void StageFogOff() {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    if (!fog.lock) kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
}

} // namespace

void StageFogFileStartOff(const char* fogFile) {
    FogtaskManCreate(fogFile, &StageFogRecord);
    StageFogOff();
}

void StageFogVariantsStartOff(const char* const* fogFiles, FogFile* const* records, int count) {
    FogtaskManCreateEmpty();
    for (int i = 0; i < count; ++i)
        if (fogFiles[i] && records[i]) FogFileLoad(fogFiles[i], records[i]);
    StageFogOff();
}
