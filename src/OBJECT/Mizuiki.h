#pragma once
// The breath-bubble emitter's records: the parameter blocks by character, the
// bubble nodes and the emitter's two links (in its fourth work slot).
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;

// One parameter set (17 words; the third and fourth are not read).
struct MizuikiSet {
    float characterId;
    float unused0, unused1, unused2;
    float bodyOffset;
    float mouthPush;
    float largest;
    float smallest;
    float alphaSpread;
    float damping;
    float buoyancy;
    float velocitySpread;
    float emission;      // probability per update
    float spin;          // degrees
    float growth;
    float wobbleChance;
    float wobble;
};
static_assert(sizeof(MizuikiSet) == 17 * 4);

// Set 0 while not braking, 1 braking in a burst, 2 braking outside one.
struct MizuikiBlock {
    MizuikiSet sets[3];
};
constexpr int MizuikiBlockCount = 5;
// For character ids 2, 0, 4, 8 and 5, in that order.
extern const MizuikiBlock MizuikiBlocks[MizuikiBlockCount];
// The block of a character id, or null (no bubbles).
const MizuikiBlock* MizuikiBlockFor(int characterId);

struct MizuikiBubble {
    float surface;        // the water surface it was blown under
    KwVector position;
    KwVector velocity;
    Angle angle;
    std::int16_t spin;
    float alpha;          // height factor of the sprite
    float size;
    float largest;
    MizuikiBubble* previous;
    MizuikiBubble* next;
};

struct MizuikiLinks {
    MizuikiBubble* head;  // newest first
    const MizuikiBlock* block;
};

// The emitter's update (after its set-up) and its bubbles, newest first.
void MizuikiExec(Task* task);
MizuikiBubble* MizuikiBubbles(Task* task);
