#pragma once
// Stage fog: a 528-byte fog file per stage ("stg12_fog.bin") loaded into a fog
// record, applied to the graphics library's fog settings, and kept applied
// during play by a manager task and the worker it re-creates. Stages that fade
// between two records set B and the blend factor themselves.
#include <cstddef>
#include <cstdint>

struct Task;

// A fog record (the file's layout after conversion).
struct FogFile {
    std::uint32_t flags;     // bit 1: use near and the mode index (bits 16-19)
    std::uint8_t red, green, blue, unused;  // file bytes 4 to 7
    float farZ;              // 100000 or more: no fog
    float nearZ;
    std::uint32_t words[128];
};
static_assert(sizeof(FogFile) == 528);

constexpr float FogOffDistance = 100000.0f;

// Decodes a fog file of `size` bytes: 1 when it holds a whole record; a shorter
// one gives 0 and the no-fog record (far 100000), as a missing file does.
int FogFileDecode(const std::uint8_t* data, std::size_t size, FogFile* record);
// Reads and decodes a fog file (one diagnostic for a short one).
int FogFileLoad(const char* name, FogFile* record);
// Applies one record / the blend of two (t clamped to 0..1).
void FogSet(const FogFile* record);
void FogBlend(const FogFile* a, const FogFile* b, float t);

// The manager's state: records A and B and the blend factor.
struct FogState {
    FogFile* a;
    FogFile* b;
    float blend;
};
extern FogState FogCurrent;
extern Task* FogManagerTask;
extern Task* FogWorkerTask;

// The stage start's manager with the file loaded into the record (nothing when
// a manager exists); without a file.
void FogtaskManCreate(const char* name, FogFile* record);
void FogtaskManCreateEmpty();
// The stage end's: the manager goes and fog is switched off.
void FogtaskManFree();

// The running stage's fog: "stgNN_fog.bin" into the stage's own record.
void StageFogStart(int stage);
extern FogFile StageFogRecord;
