#pragma once
// SHUTTER, the locked sliding door: it opens when its switch is on, its enemy
// group is wiped out, its dynamite group is blown, or (a proximity door) a
// player stands in front of it. Unlocking, the bolt drawn, the panels sliding
// apart with a damped recoil; a proximity door closes again once left, the
// others snap shut when their condition fails. Solid panels, and a barrier
// across the doorway while shut.
#include "src/task/Task.h"

#include <cstdint>

void ObjectDfShutter(Task* task);
// Stage 22's door: box shapes turned with the door and a sill, no barrier,
// an enemy door that also waits for a player within scale x + 100, its own
// opening sound, and see-through panels for every kind.
void ObjectWxShutter(Task* task);
// Stage 24's door: stage 27's with stage 22's opening sound.
void ObjectTbShutter(Task* task);

enum : std::uint8_t {
    ShutterShut,
    ShutterUnlocking,
    ShutterBolt,
    ShutterOpening,
    ShutterOpen,
    ShutterClosing,
    ShutterSettling,
};

struct SlideDoorWork {
    float lampA, lampB;
    float open, bolt;
    float recoil[3];
    float recoilVelocity[3];
    bool whirlix;  // stage 22's door
    bool turbane;  // stage 24's door
};
SlideDoorWork* SlideDoorWorkOf(const Task* task);

// The opening condition of the door's kind (angle Z & 3) and id (angle X & 0xFF).
bool SlideDoorCondition(const Task* task);
// One update of the door's modes after the condition (the step table).
void SlideDoorModeStep(Task* task, SlideDoorWork* s, bool condition);
// One recoil update (mode 4; mirrored for mode 6).
void SlideDoorRecoil(SlideDoorWork* s, bool mirrored);
