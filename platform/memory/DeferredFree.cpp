#include "platform/memory/DeferredFree.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// Newest node first, so framesLeft never grows along the list.
DeferredFreeNode* gDeferredFreeHead = nullptr;
// The list is used by the main thread and by a loading job while the main
// thread waits; the lock keeps a stray overlap harmless.
std::mutex gDeferredFreeMutex;

void DeferredFreeDefaultRelease(void* block) { std::free(block); }

void DeferredFreeReleaseChain(DeferredFreeNode* node) {
    while (node != nullptr) {
        DeferredFreeNode* next = node->next;
        node->release(node->block);
        delete node;
        node = next;
    }
}

} // namespace

void DeferredFreeWith(void* block, void (*release)(void*)) {
    if (release == nullptr) release = DeferredFreeDefaultRelease;
    auto* node = new (std::nothrow) DeferredFreeNode{block, kDeferredFreeFrames, nullptr, release};
    if (node == nullptr) {
        // No memory for the node: the block cannot wait, so free it now.
        release(block);
        return;
    }
    std::lock_guard lock(gDeferredFreeMutex);
    node->next = gDeferredFreeHead;
    gDeferredFreeHead = node;
}

void DeferredFree(void* block) { DeferredFreeWith(block, DeferredFreeDefaultRelease); }

void DeferredFreeUpdate(int releaseAll) {
    DeferredFreeNode* expired = nullptr;
    {
        std::lock_guard lock(gDeferredFreeMutex);
        if (releaseAll != 0) {
            expired = gDeferredFreeHead;
            gDeferredFreeHead = nullptr;
        } else {
            DeferredFreeNode* previous = nullptr;
            for (DeferredFreeNode* node = gDeferredFreeHead; node != nullptr; node = node->next) {
                if (--node->framesLeft <= 0) {
                    // Every older node has run out as well: cut the list here.
                    if (previous != nullptr)
                        previous->next = nullptr;
                    else
                        gDeferredFreeHead = nullptr;
                    expired = node;
                    break;
                }
                previous = node;
            }
        }
    }
    // Freed outside the lock, so a release function may queue again.
    DeferredFreeReleaseChain(expired);
}

int DeferredFreeCount() {
    std::lock_guard lock(gDeferredFreeMutex);
    int count = 0;
    for (DeferredFreeNode* node = gDeferredFreeHead; node != nullptr; node = node->next) ++count;
    return count;
}
