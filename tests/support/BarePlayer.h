#pragma once
// The bare player (BarePlayer.cpp): a test character on the player core alone,
// for the tests of the core's own moves and of code that only needs a player.
#include "src/player/PlayerCore.h"

// Loads the character `characterId` as a bare player in the slot. Its
// familyWord holds the contact code of its last move.
void BarePlayerLoad(int characterId, int slot);
// Its motion-link rows (stand, three running rows, jump, fall, landing, brake,
// the scale motion).
enum : int {
    BareRowStand = 0,
    BareRowWalk = 1,
    BareRowJog = 2,
    BareRowRun = 3,
    BareRowJump = 4,
    BareRowFall = 5,
    BareRowLanding = 6,
    BareRowBrake = 7,
    BareRowScale = 8,
    BareRowCount = 9,
};
// The rows the shared helpers ask for (fall 15, hurt 21, hold stand 35,
// pick-up 43, death 59, edge 61, hang 62, climb 63 and 64, ...) follow the
// bare rows, each on one of its motions: BareLinkRowCount rows in all.
constexpr int BareLinkRowCount = 85;
extern const MotionLinkRow* const BarePlayerLinkRows;

namespace odytest {
// The player core's hooks (PlayerConnect) with every character id of the
// loader table played by the bare player, whatever an earlier test of the
// process registered.
void BarePlayerConnect();
}
