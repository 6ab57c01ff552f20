#pragma once
// SHUTTER, the locked sliding door: it opens when its switch is on, its enemy
// group is wiped out, its dynamite group is blown, or (a proximity door) a
// player stands in front of it. Unlocking, the bolt drawn, the panels sliding
// apart with a damped recoil; a proximity door closes again once left, the
// others snap shut when their condition fails. Solid panels, and a barrier
// across the doorway while shut.
#include "src/stg27_Driftel/SlideDoor.h"
#include "src/task/Task.h"

#include <cstdint>

void ObjectDfShutter(Task* task);
// Stage 22's door: box shapes turned with the door and a sill, no barrier,
// an enemy door that also waits for a player within scale x + 100, its own
// opening sound, and see-through panels for every kind.
void ObjectWxShutter(Task* task);
// Stage 24's door: stage 27's with stage 22's opening sound.
void ObjectTbShutter(Task* task);
// The doors of stages 34, 35, 37 and 47 run the same modes with their own
// models, sounds and doorway box (src/stg34_BastrelTavik).
