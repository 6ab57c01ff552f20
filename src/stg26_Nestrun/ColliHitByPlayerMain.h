#pragma once
// The test the hiding volumes use (and objects of other stages with them):
// whether this frame's hits of a collision record hold one made by a given
// player's first shape.
struct CollisionRecord;

// 1 when one of the record's hit entries (at most 16, up to the first free
// one) names a player's record (list kind 0) through its shape 0 and that
// player's number is `player`; otherwise 0 (also for no record).
int ColliHitByPlayerMain(const CollisionRecord* record, int player);
