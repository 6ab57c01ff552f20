// The front end's depth-ordered sprite queue.
#include "platform/resource/SpriteQueue.h"

#include "platform/resource/PakTexture.h"

namespace {

// The list hangs behind this head node, in ascending depth.
SpriteQueueNode SpriteQueueHeadNode = {};
SpriteQueueDrawFunction SpriteQueueDraw = DrawScreenTexture;

} // namespace

void SpriteQueueAdd(float x, float y, float width, float height, float depth, TextureHolder* texture, float s0,
                    float t0, float s1, float t1) {
    auto* node = new SpriteQueueNode{{x, y, width, height, depth, texture, s0, t0, s1, t1, 0xFFFFFFFFu}, nullptr};
    // Before the first node of a greater depth: equal depths keep their order.
    SpriteQueueNode* at = &SpriteQueueHeadNode;
    while (at->next && !(at->next->sprite.depth > depth)) at = at->next;
    node->next = at->next;
    at->next = node;
}

float SpriteQueueLimit(float w) {
    if (w == -1.0f) return 10000.0f;
    return -1.0f / (w + 1.0f);
}

void SpriteQueueFlush(float w) {
    const float limit = SpriteQueueLimit(w);
    while (SpriteQueueNode* node = SpriteQueueHeadNode.next) {
        if (!(node->sprite.depth < limit)) break;
        // Unlinked before drawing, so a draw that queues again cannot see it.
        SpriteQueueHeadNode.next = node->next;
        const SpriteQueueRecord& s = node->sprite;
        SpriteQueueDraw(s.texture, s.x, s.y, s.width, s.height, s.depth, s.s0, s.t0, s.s1, s.t1, s.colour);
        delete node;
    }
}

int SpriteQueueCount() {
    int count = 0;
    for (const SpriteQueueNode* n = SpriteQueueHeadNode.next; n; n = n->next) ++count;
    return count;
}

const SpriteQueueNode* SpriteQueueHead() { return SpriteQueueHeadNode.next; }

void SpriteQueueDiscard() {
    while (SpriteQueueNode* node = SpriteQueueHeadNode.next) {
        SpriteQueueHeadNode.next = node->next;
        delete node;
    }
}

void SpriteQueueSetDrawFunction(SpriteQueueDrawFunction function) {
    SpriteQueueDraw = function ? function : DrawScreenTexture;
}
