#pragma once
// The deferred free list: blocks the game gives back are released ten frames
// later, so that anything still drawing from them this frame stays valid.
#include <cstdint>

struct DeferredFreeNode {
    void* block;
    DeferredFreeNode* next;
    void (*release)(void*); // how the block is freed (std::free unless given)
};

// Frames a queued block waits before it is freed.
constexpr std::int32_t kDeferredFreeFrames = 10;

// Queues a block allocated with std::malloc (null is queued and "freed" too).
// When no node can be allocated, the block is freed at once.
void DeferredFree(void* block);
// Queues a block that `release` frees (for blocks of another allocator).
void DeferredFreeWith(void* block, void (*release)(void*));
// releaseAll 0: one frame step, freeing the blocks whose ten frames have run
// out. Nonzero: frees every queued block now (used at exit).
void DeferredFreeUpdate(int releaseAll);
// The number of queued blocks.
int DeferredFreeCount();
