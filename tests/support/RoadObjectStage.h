#pragma once
// The sample stage's road-object corner (its set file "set0002_rob", see
// tools/mksample/RoadObjectSetFiles.h): signboards, the ten road-side parts
// and two overlapping gravity cylinders. A test hangs Start and End on the
// stage's onStart and onEnd.
#include "src/OBJECT/ObjectFramework.h"
#include "src/set/SetObject.h"
#include "src/stg17_Dorvick/RoadSigns.h"
#include "src/stg40_Pursane/GravityCylinder.h"
#include "tools/mksample/RoadObjectSetFiles.h"
#include "tests/support/PlacedSetFile.h"

namespace samplestage {

struct RoadObjects {
    static constexpr ObjectListRow rows[mksample::RoadRowCount] = {
        {TaskWithWork, 2, ObjectClipOwnDistance, 640000.0f, SbSInit, "SB_S"},
        {TaskWithWork, 2, ObjectClipOwnDistance, 1440000.0f, SignboardsInit, "SIGNBOARDS"},
        {TaskWithWork, 2, ObjectClipOwnDistance, 640000.0f, RobjInit, "ROBJ"},
        {TaskWithWork, 2, ObjectClipOwnDistance, 9000000.0f, GCylInit, "G CYL"},
    };
    static constexpr ObjectList list = {mksample::RoadRowCount, rows};
    static inline SetFile* file = nullptr;
    static inline bool started = false;
    static void Start() {
        ParticleCoreCreate();
        started = odytest::PlaceSetFile(file, "set0002_rob", list);
    }
    static void End() { odytest::RemoveSetFile(file); }
};

} // namespace samplestage
