#include "platform/memory/DeferredFree.h"

#include <cstdlib>
#include <mutex>
#include <new>

namespace {

// One list per frame of the wait, newest node first in each. A frame step moves to
// the oldest list and frees it whole, so a step costs what it frees, however many
// blocks are still waiting.
DeferredFreeNode* gDeferredFreeLists[kDeferredFreeFrames] = {};
int gDeferredFreeCurrent = 0; // the list new blocks join
// Spent nodes kept for the next blocks, so a queued free allocates nothing.
DeferredFreeNode* gDeferredFreeSpare = nullptr;
int gDeferredFreeSpareCount = 0;
constexpr int kDeferredFreeSpareMost = 4096;
// The lists are used by the main thread and by a loading job while the main
// thread waits; the lock keeps a stray overlap harmless.
std::mutex gDeferredFreeMutex;

void DeferredFreeDefaultRelease(void* block) { std::free(block); }

// Frees the blocks of a chain; returns its last node (null for an empty chain) and
// counts its nodes.
DeferredFreeNode* DeferredFreeReleaseChain(DeferredFreeNode* node, int& count) {
    DeferredFreeNode* last = nullptr;
    count = 0;
    for (; node != nullptr; node = node->next) {
        node->release(node->block);
        last = node;
        ++count;
    }
    return last;
}

// Keeps the spent nodes of a chain for reuse, deleting what is past the spare limit.
void DeferredFreeKeepNodes(DeferredFreeNode* first, DeferredFreeNode* last, int count) {
    if (first == nullptr) return;
    {
        std::lock_guard lock(gDeferredFreeMutex);
        if (gDeferredFreeSpareCount + count <= kDeferredFreeSpareMost) {
            last->next = gDeferredFreeSpare;
            gDeferredFreeSpare = first;
            gDeferredFreeSpareCount += count;
            return;
        }
    }
    while (first != nullptr) {
        DeferredFreeNode* next = first->next;
        delete first;
        first = next;
    }
}

} // namespace

void DeferredFreeWith(void* block, void (*release)(void*)) {
    if (release == nullptr) release = DeferredFreeDefaultRelease;
    std::lock_guard lock(gDeferredFreeMutex);
    DeferredFreeNode* node = gDeferredFreeSpare;
    if (node != nullptr) {
        gDeferredFreeSpare = node->next;
        --gDeferredFreeSpareCount;
        *node = DeferredFreeNode{block, nullptr, release};
    } else {
        node = new (std::nothrow) DeferredFreeNode{block, nullptr, release};
        if (node == nullptr) {
            // No memory for the node: the block cannot wait, so free it now.
            release(block);
            return;
        }
    }
    node->next = gDeferredFreeLists[gDeferredFreeCurrent];
    gDeferredFreeLists[gDeferredFreeCurrent] = node;
}

void DeferredFree(void* block) { DeferredFreeWith(block, DeferredFreeDefaultRelease); }

void DeferredFreeUpdate(int releaseAll) {
    if (releaseAll != 0) {
        // Newest first: the current list, then back through the older ones.
        DeferredFreeNode* chains[kDeferredFreeFrames];
        DeferredFreeNode* spare;
        {
            std::lock_guard lock(gDeferredFreeMutex);
            for (int i = 0; i < kDeferredFreeFrames; ++i) {
                const int at = (gDeferredFreeCurrent - i + kDeferredFreeFrames) % kDeferredFreeFrames;
                chains[i] = gDeferredFreeLists[at];
                gDeferredFreeLists[at] = nullptr;
            }
            spare = gDeferredFreeSpare;
            gDeferredFreeSpare = nullptr;
            gDeferredFreeSpareCount = 0;
        }
        // Freed outside the lock, so a release function may queue again. At exit
        // the spare nodes go too.
        for (DeferredFreeNode* chain : chains) {
            int count = 0;
            DeferredFreeReleaseChain(chain, count);
            while (chain != nullptr) {
                DeferredFreeNode* next = chain->next;
                delete chain;
                chain = next;
            }
        }
        while (spare != nullptr) {
            DeferredFreeNode* next = spare->next;
            delete spare;
            spare = next;
        }
        return;
    }
    DeferredFreeNode* expired;
    {
        std::lock_guard lock(gDeferredFreeMutex);
        // The list after the current one was filled kDeferredFreeFrames steps ago.
        gDeferredFreeCurrent = (gDeferredFreeCurrent + 1) % kDeferredFreeFrames;
        expired = gDeferredFreeLists[gDeferredFreeCurrent];
        gDeferredFreeLists[gDeferredFreeCurrent] = nullptr;
    }
    if (expired == nullptr) return;
    // Freed outside the lock, so a release function may queue again (into the list
    // just emptied, which waits the full count of steps).
    int count = 0;
    DeferredFreeNode* last = DeferredFreeReleaseChain(expired, count);
    DeferredFreeKeepNodes(expired, last, count);
}

int DeferredFreeCount() {
    std::lock_guard lock(gDeferredFreeMutex);
    int count = 0;
    for (DeferredFreeNode* list : gDeferredFreeLists)
        for (DeferredFreeNode* node = list; node != nullptr; node = node->next) ++count;
    return count;
}
