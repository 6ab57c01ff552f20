#pragma once
// Stage 46's own objects: the butterfly swarm (BUTTERFLY, BUTTERFLY_F), whose
// flight step stage 18's swarm shares, and the light shaft (LIGHTING).
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;
struct KwModel;
struct KwTexList;

// One butterfly, in the swarm task's list.
struct ButterflyRecord {
    std::int32_t variant;      // 0, 1, 2: texture list and wing models
    std::int32_t phase;        // 0 .. 65535 frames
    KwVector position;
    Angle headingX, headingY;
    float size;                // 2.0 .. 2.5
    std::int32_t radiusStep;   // 32 .. 47 angle units a frame
    std::int32_t tiltStepX;    // +-(48 .. 95)
    std::int32_t tiltStepY;
    ButterflyRecord* previous;
    ButterflyRecord* next;
    Task* owner;
};

// A swarm makes at most this many butterflies, whatever its placement asks.
inline constexpr std::int32_t ButterflyCountMost = 256;
inline constexpr int ButterflyVariants = 3;
inline constexpr int ButterflyWingFrames = 3;

// The head of the swarm's list (null when empty).
ButterflyRecord* ButterflyListHead(Task* swarm);
// A new butterfly at the head of the list, at the swarm's position with no
// heading; null (and nothing linked) without memory.
ButterflyRecord* ButterflyCreate(Task* swarm);
// One flight step (the frame counter decides where it is).
void ButterflyMove(ButterflyRecord* butterfly);
// The wing frame at a frame count.
inline int ButterflyWingFrame(std::uint32_t frame, std::int32_t phase) {
    return static_cast<int>(((frame / 2u) + static_cast<std::uint32_t>(phase)) % 3u);
}
// How many butterflies a placement's rotation z asks for, capped.
std::int32_t ButterflyCountOf(std::int32_t rotationZ);

void BUTTERFLY(Task* task);
void ButterflySwarmDisplay(Task* task);
void ButterflySwarmDestruct(Task* task);
void LIGHTING(Task* task);
void LightingDisplay(Task* task);
KwModel* ButterflyWingModel(int variant, int frame);
KwModel* LightingModel();
