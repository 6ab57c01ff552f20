#pragma once
// The sample stage's level-up corner (its set file "set0002_zon", see
// tools/mksample/ZoneSetFiles.h): a level-up pedestal, a light switch zone,
// a switch and a picture block on the course lane, a link chain, a spark
// emitter, a rope reel and an invisible cube. A test hangs Start and End on
// the stage's onStart and onEnd.
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageZones.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"
#include "tools/mksample/ZoneSetFiles.h"
#include "tests/support/PlacedSetFile.h"

namespace samplestage {

struct ZoneObjects {
    static constexpr ObjectListRow rows[8] = {
        {TaskWithWork, 2, 0, 0.0f, LevelUpExec, "LEVUPDAI"},
        {TaskWithWork, 2, 0, 0.0f, LightSwitchExec, "LIGHT SW"},
        {TaskWithWork, 2, 0, 0.0f, ObjectSwitch, "SWITCH"},
        {TaskWithWork | TaskWithVelocityWork, 2, 0, 0.0f, PicInit, "PIC"},
        {TaskWithWork, 2, 0, 0.0f, LinkZoneExec, "LINKLINK"},
        {TaskWithWork, 2, 0, 0.0f, EffectEmitterExec, "EFFOBJ0"},
        {TaskWithWork, 2, 0, 0.0f, RopeReelExec, "UDREEL"},
        {TaskWithWork, 2, 0, 0.0f, ColliCubeExec, "CCUBE"},
    };
    static constexpr ObjectList list = {8, rows};
    static inline SetFile* file = nullptr;
    static inline bool started = false;
    static void Start() {
        ParticleCoreCreate();
        started = odytest::PlaceSetFile(file, "set0002_zon", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
    }
};

} // namespace samplestage
