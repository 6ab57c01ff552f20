#pragma once
// Helpers the guard-robot library's files share.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

// u = r / 32768 of a fresh draw of the runtime's generator.
float WmechRandUnit();
// v turned about y by a (so (0, 0, 1) becomes (sin a, 0, cos a)).
KwVector WmechTurnY(const KwVector& v, Angle a);
// atan2(x, z) in angle units.
Angle WmechAtan2(float x, float z);
// The low 16 bits of an angle as a signed value.
std::int32_t WmechSigned16(std::int32_t a);
// A child task of the parent with a TaskWork and a zeroed owner record of
// `bytes` from the allocator in its second work slot (freed with the task);
// null for a null parent or a task that cannot be had; when the record cannot
// be had the task frees itself in its next update and null is returned.
Task* WmechChildWithRecord(Task* parent, TaskFunc exec, std::size_t bytes, const char* source, int line);
inline KwVector WmechKw(const TaskVector& v) { return {v.x, v.y, v.z}; }
inline TaskVector WmechTv(const KwVector& v) { return {v.x, v.y, v.z}; }

// Program data: the library's small box models.
struct KwModel;
KwModel* WmechCursorModel();
KwModel* WmechMissileModel();
KwModel* WmechTracerModel();
// Flash models A, B and C.
KwModel* WmechFlashModel(int which);
