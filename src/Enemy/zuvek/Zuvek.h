#pragma once
// ZUVEK: a placed robot in ten variants. It walks on the ground or hovers in
// a band above its placement point, carries one of four weapon fits (none,
// bullets, laser, capturing bullet) and, unarmed, dashes at the player on
// two jet flames. Variants 5..9 wait hidden and pop up when a player comes near.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

// Modes.
enum : std::uint8_t {
    ZuvekInit = 0,
    ZuvekHover = 1,
    ZuvekWalk = 2,
    ZuvekPopUp = 3,
    ZuvekDefeated = 4,
    ZuvekRemove = 5,
};
// Weapon fits.
enum : std::uint8_t { ZuvekUnarmed = 0, ZuvekBullets = 1, ZuvekLaser = 2, ZuvekCapture = 3 };
// TaskWork flags.
inline constexpr std::uint16_t ZuvekOutside = 0x1000;
inline constexpr std::uint16_t ZuvekPlayerNear = 0x2000;
inline constexpr std::uint16_t ZuvekDust = 0x4000;
// Points of a defeat (doubled for an attack action).
inline constexpr std::uint32_t ZuvekPoints = 200;

// The kind's words of the common record (kindData).
struct ZuvekData {
    float shotSpeed;
    float gun;  // gun height 0..9
};
inline ZuvekData* ZuvekDataOf(EnemyWork* e) { return EnemyKindView<ZuvekData>(e->kindData); }

// The variant of a placement's rotation X word (10..15 read as 0).
std::uint8_t ZuvekVariant(std::int32_t rotationX);
// The weapon fit of a variant.
std::uint8_t ZuvekFit(std::uint8_t variant);

void ZuvekExec(Task* task);
void ZuvekDisplay(Task* task);

// The object-list rows: one exec, three spawn distances.
inline constexpr ObjectListRow ZuvekObjectRows[3] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, ZuvekExec, "E ZUVEK"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 360000.0f, ZuvekExec, "E ZUVEK_F"},
    {TaskWithWork, 2, ObjectClipFirstPass | ObjectClipOwnDistance, 40000.0f, ZuvekExec, "E ZUVEK_N"},
};

// The texture keeper of "E_ZUVEKTEX" while loaded, else null.
extern Task* ZuvekTexKeeper;
