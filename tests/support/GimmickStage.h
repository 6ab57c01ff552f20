#pragma once
// The sample stage's gimmicks (their own set file "set0002_gim", see
// tools/mksample/GimmickSetFiles.h) and the list that places them. The stage
// fills the skull slot of the stage hook table at its start and clears it at
// its end, when it also lets the gimmicks' texture lists go.
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjectPhysics.h"
#include "src/OBJECT/StageGimmicks.h"
#include "src/OBJECT/StageObjects.h"
#include "src/set/SetObject.h"
#include "tools/mksample/GimmickSetFiles.h"
#include "tests/support/PlacedSetFile.h"

namespace samplestage {

struct GimmickObjects {
    static constexpr ObjectListRow rows[mksample::GimmickRowCount] = {
        {TaskWithWork, 2, 0, 0.0f, ObjectBubbleVent, "BUBBLE"},
        {TaskWithWork, 2, 0, 0.0f, ObjectBubbleField, "BUBBLES"},
        {TaskWithWork, 2, 0, 0.0f, ObjectDynamite, "DYNAMITE"},
        {TaskWithWork, 2, 0, 0.0f, ObjectItemBalloon, "ITEMBOXBALLOON"},
        {TaskWithWork, 2, 0, 0.0f, ObjectBalloonGenerator, "ITEMBOXBAL GEN"},
        {TaskWithWork, 2, 0, 0.0f, ObjectCrusher, "BUNCHIN"},
        {TaskWithWork, 2, 0, 0.0f, ObjectIronBall, "IRONBALL2"},
        {TaskWithWork, 2, 0, 0.0f, ObjectCage, "ORI"},
        {TaskWithWork, 2, 0, 0.0f, ObjectIronContainer, "CONTIRON"},
        {TaskWithWork, 2, 0, 0.0f, ObjectPetContainer, "CONTLUMO"},
        {TaskWithWork | TaskWithVelocityWork, 2, 0, 0.0f, ObjectSkullLying, "SKULL"},
        {TaskWithWork, 2, 0, 0.0f, ObjectSkullStatic, "DMY SKULL"},
        {TaskWithWork | TaskWithExtraWork, 2, 0, 0.0f, RocketMissileInit, "ROCKETMISSSILE"},
        {TaskWithWork | TaskWithExtraWork, 2, 0, 0.0f, ObjectRocketLauncher, "ROCKET"},
    };
    static constexpr ObjectList list = {mksample::GimmickRowCount, rows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        EpTaskCreate(128, nullptr);
        ParticleCoreCreate();
        StageObjectHooksInstall();
        SkullHookInstall();
        return odytest::PlaceSetFile(file, "set0002_gim", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
        StageObjectHooksRemove();
        SkullHookRemove();
        GimmickTexturesRelease();
    }
};

} // namespace samplestage
