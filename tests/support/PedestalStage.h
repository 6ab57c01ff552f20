/*
 * Places the corner's objects when the stage starts and removes them when it ends, through two
 * functions without arguments that fit the stage's hooks. They share one static file pointer, so
 * only one such corner can be loaded at a time.
 */
#pragma once
// The sample stage's flute pedestal corner: its own set file ("set0002_ped",
// see tools/mksample/PedestalSetFiles.h) placed through the stage's pedestal
// object list. A test hangs Start and End on the stage's onStart and onEnd.
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"
#include "tools/mksample/PedestalSetFiles.h"
#include "tests/support/PlacedSetFile.h"

namespace samplestage {

struct PedestalObjects {
    static constexpr std::uint8_t WithExtra = TaskWithWork | TaskWithExtraWork;
    // The position of a row is the number by which a set file picks its object, so reordering rows
    // changes what gets placed. Rows with the own-distance flag carry their range in the next
    // field; the others leave it at 0.
    static constexpr ObjectListRow rows[mksample::PedRowCount] = {
        {WithExtra, 2, ObjectClipOwnDistance, 1000000.0f, PedestalInit, "GRBDAI"},
        {WithExtra, 2, 0, 0.0f, DoorInit, "GDDOOR"},
        {WithExtra, 2, 0, 0.0f, DoorLyingInit, "DOORT"},
        {TaskWithWork, 2, 0, 0.0f, GdRingLineInit, "GDDRNGL"},
        {TaskWithWork, 2, 0, 0.0f, GdRingCircleInit, "GDDRNGC"},
        {TaskWithWork, 2, 0, 0.0f, SwRingLineInit, "SWDRNGL"},
        {TaskWithWork, 2, 0, 0.0f, SwRingCircleInit, "SWDRNGC"},
        {WithExtra, 2, ObjectClipOwnDistance, 1000000.0f, LinkedPlatformInit, "GDASIBA"},
        {TaskWithWork, 2, 0, 0.0f, LinkedItemBoxInit, "GDITEMBOX"},
        {TaskWithWork, 2, 0, 0.0f, LinkedSpringInit, "GDSPRING"},
        {TaskWithWork, 2, 0, 0.0f, LinkedSpringBInit, "GDSPRINGB"},
        {TaskWithWork, 2, 0, 0.0f, LinkedWarpHoleInit, "GDWARPHOLE"},
        {TaskWithWork, 2, ObjectClipOwnDistance, 90000.0f, SgItemBoxExec, "SGITEMBOX"},
        {TaskWithWork, 2, ObjectClipOwnDistance, 90000.0f, SgSpringExec, "SGSPRING"},
        {TaskWithWork, 2, ObjectClipOwnDistance, 90000.0f, SgSpringBExec, "SGSPRINGB"},
    };
    static constexpr ObjectList list = {mksample::PedRowCount, rows};
    static inline SetFile* file = nullptr;
    // The start hook returns nothing, so a test reads the outcome here; the end leaves it
    // unchanged.
    static inline bool started = false;
    // A second start without an end first removes the objects and file of the earlier one.
    static void Start() {
        ParticleCoreCreate();
        started = odytest::PlaceSetFile(file, "set0002_ped", list);
    }
    // Needed even after a failed placement, since a file that did load is still held.
    static void End() {
        odytest::RemoveSetFile(file);
    }
};

} // namespace samplestage
