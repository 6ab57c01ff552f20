#pragma once
// The front end's sprite queue: 2D sprites are not drawn when the menu code
// issues them but queued by depth and drawn in between the 3D menu models, so
// sprites and models share one depth order. Before each model the menu code
// flushes the queue up to the model's depth; at the end of the frame it
// flushes everything (w = -1).
//
//   SpriteQueueAdd(x, y, w, h, depth, holder, s0, t0, s1, t1);   // any number
//   SpriteQueueFlush(-(modelDepth + 1) / modelDepth);              // before a model
//   SpriteQueueFlush(-1.0f);                                       // the rest
//
// Every sprite is drawn with DrawScreenTexture in 640 x 480 screen units,
// opaque white. Main thread only.
//
// Public for other subsystems: everything in this header.
#include "platform/resource/PakJobs.h"

#include <cstdint>

struct SpriteQueueRecord {
    float x;
    float y;
    float width;
    float height;
    float depth;
    TextureHolder* texture;
    float s0, t0, s1, t1;  // texture rectangle
    std::uint32_t colour;  // always 0xFFFFFFFF
};

struct SpriteQueueNode {
    SpriteQueueRecord sprite;
    SpriteQueueNode* next;
};

// Queues a sprite behind every queued sprite of a smaller or equal depth.
void SpriteQueueAdd(float x, float y, float width, float height, float depth, TextureHolder* texture, float s0,
                    float t0, float s1, float t1);
// Draws and frees, in depth order, every queued sprite whose depth is below the
// limit of w (the value DrawScreenTexture derives from a depth: w = -(depth + 1)
// / depth, -1 for depth 0). The limit is -1 / (w + 1), and 10,000 for w = -1.
void SpriteQueueFlush(float w);
// The depth limit of a flush value.
float SpriteQueueLimit(float w);

// Number of queued sprites, and the first queued node (null when empty).
int SpriteQueueCount();
const SpriteQueueNode* SpriteQueueHead();
// Frees every queued sprite without drawing it (shut-down).
void SpriteQueueDiscard();

// The draw a flush uses: DrawScreenTexture unless a test installed its own
// (null restores DrawScreenTexture).
using SpriteQueueDrawFunction = void (*)(TextureHolder* holder, float x, float y, float width, float height,
                                         float depth, float s0, float t0, float s1, float t1, std::uint32_t colour);
void SpriteQueueSetDrawFunction(SpriteQueueDrawFunction function);
