#pragma once
// Stage 10's board: the board a player rides, which other stages place too.

struct Task;

// The board's VelocityWork: the physics view's velocity at its front (see
// ObjectPhysicsView), then the motion and frame it remembers while ridden.
struct BoardMotionView {
    float velocity[3];
    float acceleration[3];
    float spare[2];
    short savedMotion;
    short pad;
    float savedFrame;
};

// The board motions of the player motion table.
inline constexpr int BoardMotionFirst = 121, BoardMotionLast = 144;

// The exec of a player's board (the served player in the TaskWork sub-mode
// byte): while that player's motion is a board motion the board takes the
// player's place, turn and velocity (mode 1) and remembers the motion and
// frame; afterwards a ridden board (mode 1) comes loose (mode 2) and falls and
// slides under gravity until the range check ends it.
void ObjectBoardExec(Task* task);
// The served player's current motion number, or -1 without the player.
int BoardPlayerMotion(int player);
