/*
 * Loads a stage's fog record and keeps it applied to the graphics library while the stage runs. A
 * start call decodes the file into the caller's record, points FogCurrent at it and makes a
 * manager task. The manager creates a worker whenever none is alive, and the worker sets or blends
 * the fog from FogCurrent on its runs. FogCurrent holds pointers, not copies, so the records must
 * outlive the manager. The start calls do nothing while a manager exists, so FogtaskManFree has to
 * come before the next start.
 */
#include "src/OBJECT/FogTask.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "platform/runix/base/ByteOrder.h"
#include "src/file_ctl/FileCtl.h"
#include "src/misc/Diagnostic.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

FogState FogCurrent = {};
Task* FogManagerTask = nullptr;
Task* FogWorkerTask = nullptr;
FogFile StageFogRecord = {};

namespace {

// Set while the worker applies fog and while the manager is being torn down; a worker run that
// finds it set does nothing.
bool FogBusy = false;

// Library fog mode codes of the file's mode indexes 0 to 5; other indexes use
// the plain mode 5.
std::int32_t FogModeCode(std::uint32_t flags) {
    static const std::int32_t codes[6] = {0, 2, 4, 5, 6, 7};
    // Flags of 0x00030002 give index 3 and so code 5, with bit 1 set as well.
    const std::uint32_t index = (flags >> 16) & 15;
    return index < 6 ? codes[index] : 5;
}

float FogBeFloat(const std::uint8_t* p) {
    const std::uint32_t w = ReadBe32(p);
    float f;
    std::memcpy(&f, &w, sizeof f);
    return f;
}

void FogOffRecord(FogFile* record) {
    std::memset(record, 0, sizeof *record);
    record->farZ = FogOffDistance;
}

// The record's colour in the settings' colour, alpha kept.
void FogColourSet(KwFogSettings& fog, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    fog.colour = (fog.colour & 0xFF000000u) | std::uint32_t(r) << 16 | std::uint32_t(g) << 8 | b;
}

// Changes the settings only. The caller still has to pass them to the library, by kwRefreshFog or
// kwSetFog.
void FogSwitchOff() {
    KwFogSettings& fog = kwFogSettings();
    fog.mode = 0;
    fog.nearZ = -10.0f;
    fog.farZ = -100000.0f;
    FogColourSet(fog, 255, 255, 255);
    fog.enable = 0;
}

void FogTaskExec(Task* task) {
    if (task != FogWorkerTask || FogBusy) return;
    FogBusy = true;
    if (FogCurrent.a) {
        if (FogCurrent.b) FogBlend(FogCurrent.a, FogCurrent.b, FogCurrent.blend);
        else FogSet(FogCurrent.a);
    }
    FogBusy = false;
}

// Clearing the pointer is what makes the manager create a new worker on its next run.
void FogTaskDestruct(Task* task) {
    if (FogWorkerTask == task) FogWorkerTask = nullptr;
}

void FogtaskManExec(Task*) {
    if (FogWorkerTask) return;
    FogWorkerTask = TaskCreate(1, FogTaskExec, "FogTaskExec");
    if (FogWorkerTask) FogWorkerTask->destructor = FogTaskDestruct;
}

// The worker goes first, and its destructor clears FogWorkerTask. Fog and state are reset only
// when the task is the registered manager.
void FogtaskManDestruct(Task* task) {
    FogBusy = true;
    if (FogWorkerTask) TaskFree(FogWorkerTask);
    if (FogManagerTask == task) {
        FogSwitchOff();
        kwRefreshFog();
        FogCurrent = {};
        FogManagerTask = nullptr;
    }
    FogBusy = false;
}

void FogManagerMake() {
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    FogManagerTask = TaskCreate(1, FogtaskManExec, "FogtaskManExec");
    if (FogManagerTask) FogManagerTask->destructor = FogtaskManDestruct;
}

} // namespace

int FogFileDecode(const std::uint8_t* data, std::size_t size, FogFile* record) {
    if (!record) return 0;
    if (!data || size < sizeof(FogFile)) {
        FogOffRecord(record);
        return 0;
    }
    record->flags = ReadBe32(data);
    // The colour is read in the file's byte order: red, green, blue, then a byte
    // nothing reads.
    record->red = data[4];
    record->green = data[5];
    record->blue = data[6];
    record->unused = data[7];
    record->farZ = FogBeFloat(data + 8);
    record->nearZ = FogBeFloat(data + 12);
    for (int i = 0; i < 128; ++i) record->words[i] = ReadBe32(data + 16 + 4 * i);
    return 1;
}

// When reading fails, decoding null data still fills the record with the no-fog values, so callers
// may use it whatever the result. Decoding copies everything out of the shared staging area.
int FogFileLoad(const char* name, FogFile* record) {
    std::size_t size = 0;
    if (!name || FileRead(name, FileStagingArea, FileStagingSize, &size) != 0) {
        FogFileDecode(nullptr, 0, record);
        return 0;
    }
    if (size < sizeof(FogFile))
        RuntimeDiagnostic("%s: %zu bytes, a fog file holds %zu; no fog", name, size, sizeof(FogFile));
    return FogFileDecode(FileStagingArea, size, record);
}

void FogSet(const FogFile* record) {
    if (!record) return;
    KwFogSettings& fog = kwFogSettings();
    FogColourSet(fog, record->red, record->green, record->blue);
    fog.farZ = record->farZ;
    if (record->farZ >= FogOffDistance) {
        // Stored, not handed to the library.
        fog.nearZ = -10.0f;
        fog.mode = 0;
        fog.enable = 0;
        return;
    }
    fog.enable = 1;
    if (record->flags & 2) {
        fog.nearZ = record->nearZ;
        fog.mode = FogModeCode(record->flags);
    } else {
        fog.nearZ = -10.0f;
        fog.mode = 5;
    }
    kwRefreshFog();
}

void FogBlend(const FogFile* a, const FogFile* b, float t) {
    if (!a || !b) return;
    KwFogSettings& fog = kwFogSettings();
    // Fog is off only if both records are off. With one off, its distance takes part in the blend:
    // far 2000 and 100000 at t = 0.5 give 51000.
    if (a->farZ >= FogOffDistance && b->farZ >= FogOffDistance) {
        FogColourSet(fog, a->red, a->green, a->blue);
        fog.farZ = a->farZ;
        fog.nearZ = -10.0f;
        fog.mode = 0;
        fog.enable = 0;
        return;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    const auto lerp = [t](std::uint8_t x, std::uint8_t y) {
        // The difference is an int, so falling channels work too: 200 to 100 at t = 0.25 gives
        // 175.
        return static_cast<std::uint8_t>(x + static_cast<int>((y - x) * t));
    };
    FogColourSet(fog, lerp(a->red, b->red), lerp(a->green, b->green), lerp(a->blue, b->blue));
    fog.farZ = std::trunc(a->farZ + t * (b->farZ - a->farZ));
    // Record A alone decides the mode and whether a near distance is used; B only adds its value
    // to the blend.
    if (a->flags & 2) {
        fog.mode = FogModeCode(a->flags);
        fog.nearZ = a->nearZ + t * (b->nearZ - a->nearZ);
    } else {
        fog.mode = 5;
        fog.nearZ = -50.0f;
    }
    fog.enable = 1;
    kwRefreshFog();
}

void FogtaskManCreate(const char* name, FogFile* record) {
    if (FogManagerTask) return;
    FogCurrent = {record, nullptr, 0.0f};
    FogFileLoad(name, record);
    FogManagerMake();
}

void FogtaskManCreateEmpty() {
    if (FogManagerTask) return;
    FogCurrent = {};
    FogManagerMake();
}

void FogtaskManFree() {
    if (FogManagerTask) TaskFree(FogManagerTask);
    FogCurrent = {};
    FogSwitchOff();
    KwFogSettings& fog = kwFogSettings();
    // The settings are handed over directly here, even when no manager existed, unless the
    // settings are locked.
    if (!fog.lock) kwSetFog(fog.mode, fog.nearZ, fog.farZ, fog.colour);
}

void StageFogStart(int stage) {
    char name[24];
    // The number is kept to two digits: stage 112 reads stg12_fog.bin, and a negative stage reads
    // stg00_fog.bin.
    std::snprintf(name, sizeof name, "stg%02d_fog.bin", stage < 0 ? 0 : stage % 100);
    FogtaskManCreate(name, &StageFogRecord);
}
