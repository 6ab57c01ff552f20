#pragma once
// What stage 44's own files share and nobody else needs.
#include "graphics/kw/KwObject.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"

inline KwVector DvAt(const TaskVector& p) { return {p.x, p.y, p.z}; }
// A uniform value in [0, 1) from the shared generator.
inline float DvRand() { return static_cast<float>(GameRand()) / 32768.0f; }
