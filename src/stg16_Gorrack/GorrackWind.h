#pragma once
// What the wind currents and their debris share: the wind's own record
// (allocated at its set-up, freed by its destructor) and the debris record.
#include "src/stg16_Gorrack/Stage16Internal.h"

struct GorrackWindWork {
    FlyingRock* head;        // the debris list
    std::int32_t children;   // live pieces made by shattering or chipping
    float y1Before, y1Last;  // player 1's height before its last change, and its last height
    float y2Before, y2Last;  // the same for player 2
};
GorrackWindWork* GorrackWindWorkOf(const Task* task);
void GorrackWindExec(Task* task);

struct FlyingRock {
    std::uint32_t kind;      // 1 (big) .. 5 (small)
    float alpha;
    KwVector position, velocity, acceleration;
    std::int32_t angles[3], spin[3];
    KwVector scale;
    std::uint32_t child;
    std::uint32_t previousValid;
    KwMatrix* matrix;
    KwMatrix* previousMatrix;
    FlyingRock* previous;
    FlyingRock* next;
    Task* owner;
};
