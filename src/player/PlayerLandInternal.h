#pragma once
// Shared by the two land steps of a moving player (PlayerLandCollide.cpp and
// PlayerLandCollideSimple.cpp).
#include "src/player/PlayerInternal.h"

#include "src/land/Land.h"

// Land attribute bits as the player's movement reads them.
enum : std::uint32_t {
    LandBitSlippery = 0x4,
    LandBitVerySlippery = 0x8,
    LandBitHalfGrip = 0x10,
    LandBitHangable = 0x80,
    LandBitUpright = 0x100,
    LandBitWallKind = 0x1000,
    LandBitWater = 0x2002,
    LandBitSloped = 0x80000,
    LandBitSurfaceGravity = 0x100000,
    LandBitHighGrip = 0x200000,
    LandBitHardWall = 0x400000,
    LandBitGroundOnly = 0x1000000,
    LandBitStopsShrunken = 0x8000000,
};

// Candidates one land step looks at.
inline constexpr int PlayerLandCandidateMax = 31;

// One land step's view of the player and its query.
struct PlayerLandStep {
    TaskWork* work;
    PlayerVelocityView* view;
    CharacterWork* cw;
    LandSphereQuery* q;
    std::uint16_t status;   // the status when the step started
    bool groundBefore;      // on the ground before this move
    bool groundTwoAgo;      // on the ground the move before
    bool movingLand;        // an entry of moving land was met
    bool wedged;            // more than one distinct wall was met in a pre-pass
    KwVector body;          // B: half a height up the player's axis
    KwVector snap;          // S: the body offset less the ground snap
};

// Starts a step: moveStatus renewed, the on-ground bit cleared, the up axis
// and tilts of the query set, B and S built (in the surface frame when
// `surface`), the sphere set at the snap offset with the update's move and
// the land gathered. The candidate count, or -1 when the player has no query.
int PlayerLandBegin(PlayerLandStep* s, TaskWork* work, VelocityWork* velocity, CharacterWork* cw, bool surface);
// B and S from the current angles (the surface frame when `surface`).
void PlayerLandOffsets(PlayerLandStep* s, bool surface);
// A vector of the own frame in world terms, as the land step turns it.
KwVector PlayerLandToWorld(const PlayerLandStep* s, KwVector local, bool surface);
float PlayerGroundSnapOffset(const PlayerLandStep* s);
// Sweeps the query's sphere against one candidate's model (0 without a hit).
int PlayerLandTest(const LandCandidate& c, LandSphereQuery* q);
// The angle between two unit vectors.
int PlayerLandAngle(const KwVector& a, const KwVector& b);
// True when n points more upward than the query's up axis.
bool PlayerLandMoreUpward(const PlayerLandStep* s, const KwVector& n);
bool PlayerLandIsFloorHit(const PlayerLandStep* s, const KwVector& n);
bool PlayerLandShrunken(const CharacterWork* cw);
// No land met: the carried move, no contact bits, nothing stood on.
int PlayerLandNothing(PlayerLandStep* s, int code);
// The main pass's order (the pre-pass's hit first; the rest backwards while
// nothing is stood on; the last floor's model at the end) into `order`, its
// count returned; the query reset for the pass and nothing stood on yet.
int PlayerLandOrder(PlayerLandStep* s, const LandCandidate* local, int used, int remembered, LandCandidate* order);
int PlayerLandPrePassAir(PlayerLandStep* s, const LandCandidate& c);
void PlayerTiltToFloor(PlayerLandStep* s, Angle tiltX, Angle tiltZ, const KwVector& n);
// Tilts made continuous with the player's; returns whether the heading must turn round.
bool PlayerLandContinuousTilts(const PlayerLandStep* s, Angle* tiltX, Angle* tiltZ, const KwVector& n, bool full);
// A resolved centre projected onto the plane through the chosen hit's contact
// (the up axis as its normal), then lifted by B.
KwVector PlayerLandSettleCentre(const PlayerLandStep* s, KwVector centre);
bool PlayerRideGroundObject(PlayerLandStep* s, KwVector* centre);
// The ledge hold of a slow walker; true when it held the player back.
bool PlayerLandLedgeHold(PlayerLandStep* s, bool checkSlippery);
// The heading follows a redirected motion (turned round when it would face
// away from the target heading); the target heading becomes the heading.
void PlayerLandFollowMotion(PlayerLandStep* s, const KwVector& oldDir, const KwVector& newDir);
