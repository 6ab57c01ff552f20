#pragma once
// The guide messenger robot ("MSGER", "MSGER_F"): a small flying robot that
// stands at its placement; a player who touches it hears the stage's messenger
// text number |scale x| in the message window while it hovers and speaks, then
// it flies back home. Hit, it cries and falls on its side for a while; carried
// by a player it comments on springs, the goal ring and save points (the
// talk requests of MsgerEvent) and now and then on its own; ignored far from
// home for long it flies away. MsgerCreate's mode 2 makes one that rises and
// speaks at once and leaves when it reaches its target.
//
// StageMessengerConnect (program start) gives MsgerCreate its mode 2.
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/Trail.h"
#include "src/task/Task.h"

#include <cstdint>

void StageMessengerConnect();

// The row's init ("MSGER", "MSGER_F"; TaskWork and VelocityWork, level 2).
void ObjectMessenger(Task* task);

// What a messenger keeps (tests read it).
struct MessengerWork {
    KwVector target;
    float speed;
    float fade;             // brightness of its glow parts, 0 to 1
    std::int32_t stateTimer;
    std::int32_t talkTimer;
    Task* window;           // the window it opened, cleared by the window when it ends
    KwVector home;
    std::int32_t carrier;   // the carrying player, -1 when none
    float flash, flashGoal;
    std::int32_t idleTalk;
    std::int32_t leave;
    float bounce;
    std::int32_t quiet;     // frames without a message window, at most 600
    std::int32_t carried;   // frames carried, at most 1000
    std::int32_t a;         // MsgerCreate's argument a
    std::int32_t toucher;   // the player who touched it last
    bool made;              // made by MsgerCreate (leaves at its target)
    bool targetSet;         // mode 6 has chosen its speaking height
    bool drawn;             // the display ran since the last update
    std::uint8_t hop;
    Task* child;            // the collision child enemies hit
    ComObjTrail* trails[4];
    KwVector hover;         // where it hovers around the player it follows
    std::int32_t hoverAngle;   // where around the player the last hover point lay
    std::int32_t hoverFrames;  // frames since the last hover point was picked
    TopViewTexture shade;   // its outline seen from above, cast on the ground
};
MessengerWork* MessengerOf(Task* task);

// Where player p will be 21 frames after its position 3 frames ago, judged
// from its motion over the 15 frames before that (its position history);
// false without a history.
bool MessengerPredict(int player, KwVector* out);
// Picks the next hover point around player p: ahead of the predicted point at a
// random distance and height, each pick a little further round the player.
void MessengerHoverPick(MessengerWork* m, int player);

// The system text a carried messenger says for the goal-ring request on a
// stage, -1 when it says nothing.
int MessengerGoalRemark(int stage);
