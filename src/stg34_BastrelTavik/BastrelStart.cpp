/*
 * Brings a stage up and takes it down from one table of rows and lists. The start builds resource
 * names from the stage number and completes the caller's arrays before the textures are loaded
 * from them. The end releases textures through the same arrays, so they must stay valid for the
 * whole stage.
 */
#include "src/stg34_BastrelTavik/BastrelStart.h"

#include "src/Camera/CameraArea.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/StageModule/StageModule.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/stg34_BastrelTavik/BastrelFinal.h"

#include <cstdio>

void BastrelStageStart(const BastrelStageFiles& s) {
    char name[32];
    // Stage 34 gives "objLandTable0034".
    std::snprintf(name, sizeof name, "objLandTable%04d", s.stage);
    if (LandTable* land = DataDllLookupLandTable(name)) {
        LandManagerInitLit(land);
    } else {
        RuntimeDiagnostic("Stage %d: the data library holds no land table; the stage runs without land.\n", s.stage);
    }
    std::snprintf(name, sizeof name, "texlist_landtx%02d", s.stage);
    auto* landList = static_cast<TexList*>(DataDllLookupTexList(name));
    // Both rows must hold the land's list before StageTexturesLoad is given the arrays below.
    s.objects[s.landRow].list = landList;
    s.background[1].list = landList;
    s.groups[0] = BzTexLists();
    s.groups[1] = EffectTexGroup();
    s.groups[2] = RingTexGroup();
    StageTexturesLoad(s.objects, s.groups, s.background, nullptr);
    StagePlacementStart(s.list, nullptr, nullptr, 2048);
    CameraDataLoad();
    StageParticleCoreStart();
    std::snprintf(name, sizeof name, "stg%02d_light.bin", s.stage);
    StageLightsStart(*s.lightA, *s.lightB, name);
    StageMusicFadeInStart(s.music, nullptr, nullptr);
}

void BastrelStageEnd(const BastrelStageFiles& s) {
    StageParticleCoreEnd();
    StageTexturesRelease(s.objects, s.groups, s.background, nullptr);
    StagePlacementEnd();
    StageLandEnd();
}
