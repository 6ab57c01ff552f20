#pragma once
// The burning furniture of the tombs (stages 25, 26 and 28) shares one flame:
// a counter 0..15 from a random start picks the frame, the flame quad is
// drawn in the late pass at an offset from the object, faced to the camera
// either fully or by a turn about Y, and a crackle plays while player 0 is
// near. The objects keep the counter in their TaskWork timer.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;
struct TaskWork;
struct KwModel;
struct KwTexList;

// The flame quad with the word of its texture number, and the list of its
// sixteen frames.
struct FlameLook {
    KwModel* model;
    std::uint16_t* textureWord;
    KwTexList* frames;
};

// Starts and steps the counter kept in the work's timer.
void FlameCounterStart(TaskWork* work);
void FlameCounterStep(TaskWork* work);

// Whether player 0 stands strictly nearer than `range` to the point.
bool FlamePlayer0Within(const KwVector& at, float range);
// Sound `id` at the point for 15 frames at `volume`, owned by `owner`, while
// player 0 is strictly nearer than `range` (refreshed by calling each frame).
void FlameCrackle(const void* owner, int id, const KwVector& at, float range, int volume);

// The turn that faces a flame of an object of heading `heading` to the
// camera of the screen being drawn: the view's yaw less the heading.
Angle FlameCameraTurn(Angle heading);

// One flame of frame `frame` at `offset` from the object (its position and
// heading): turned about Y by `turn` (none when 0), faced fully to the
// camera when `face`, scaled (null: not). The matrix is left as it was.
void FlameDrawAt(const TaskWork* work, const FlameLook& look, std::int32_t frame, const KwVector& offset, bool face,
                 const KwVector* scale, Angle turn);
