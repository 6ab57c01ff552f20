#pragma once
// BATABATA: a flapping flyer that waits unseen until a player comes near its
// patrol centre, then swoops along a fixed line, dipping in a parabola to its
// placed point and rising at the far end; it waits 180 frames there before
// the next swoop.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

enum : std::uint8_t {
    BatabataInit = 0,
    BatabataWait = 1,
    BatabataSwoopIn = 2,
    BatabataSwoopOut = 3,
    BatabataDefeated = 4,
    BatabataRemove = 5,
};
inline constexpr std::uint16_t BatabataPlayerNear = 0x1000;
// Frames waited at the far end before the next swoop.
inline constexpr std::int16_t BatabataRest = 180;

// Swoop heading and body pitch (scratch words 5 and 6), progress (kindData word 4).
inline Angle& BatabataHeading(EnemyWork* e) { return *EnemyKindView<Angle>(reinterpret_cast<std::uint32_t(&)[1]>(e->scratch[4])); }
inline Angle& BatabataPitch(EnemyWork* e) { return *EnemyKindView<Angle>(reinterpret_cast<std::uint32_t(&)[1]>(e->scratch[5])); }
inline float& BatabataProgress(EnemyWork* e) { return *EnemyKindView<float>(reinterpret_cast<std::uint32_t(&)[1]>(e->kindData[3])); }

// One swoop step: progress + 2, the body on the parabola through home.
void BatabataSwoopStep(TaskWork* work, EnemyWork* e);

void BatabataExec(Task* task);
void BatabataDisplay(Task* task);

inline constexpr ObjectListRow BatabataObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, BatabataExec, "E BATABATA"},
};

extern Task* BatabataTexKeeper;
// The "E_BATATEX" list (four textures).
extern KwTexList BatabataTexList;
