#pragma once
// The placed gravity cylinder (G CYL): while player 1 is within its field,
// gravity points from the player to the cylinder's axis; while he touches the
// solid cylinder he is also carried round the axis and pressed against it.
// Overlapping fields share player 1's manager with stage 40's cylinders: the
// lowest priority that claimed him in the last update sets gravity.
#include "graphics/kw/KwMatrix.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwObject;
struct TaskWork;

void GCylInit(Task* task);
void GCylExec(Task* task);
void GCylDisplay(Task* task);
// Player 1's manager (made when none exists).
void GCylManagerCreate();
// The unit cylinder (radius 1, y from -0.5 to 0.5) the display scales.
extern KwObject* UnitCylinderObject;
KwObject* UnitCylinder();

// Player 1's point `p` in a cylinder's frame is within the field of half
// height `halfHeight` and radius `fieldRadius`.
bool GCylInField(const KwVector& p, float halfHeight, float fieldRadius);
// Whether a field of that priority wins against the previous update's lowest
// claim (the manager's stored word; none is 256), with or without a manager.
bool GCylWins(std::uint8_t priority, std::uint32_t previousMinimum, bool managerExists);
// Gravity angles X and Z of a direction, in angle units.
void GCylGravityAngles(const KwVector& g, std::int32_t* angleX, std::int32_t* angleZ);
