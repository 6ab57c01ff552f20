#pragma once
// The tombs' wall torches: a model tree whose direct children mark the
// torches. Each torch flashes for 10 frames in every 300, its neighbour 11
// frames later, and throws up a flame while it flashes; a torch's fire hurts
// through a collision task of its own. Stage 28's tree is shared with stage
// 54, which draws it beside a tree of its own.
#include <cstdint>

struct KwObject;
struct KwTexList;

// The phase of torch i of a tree at frame `frame`: (11 i + frame) mod 300.
inline int TombrelTorchPhase(std::uint32_t frame, int i) {
    return static_cast<int>((11u * static_cast<std::uint32_t>(i) + frame) % 300u);
}
// The glow list a torch wears at phase f: 1, 2, 3, 4, 5, 4, 3, 2, 1, 0 for
// f below 10, else 0.
int TombrelTorchGlowStep(int phase);

// Stage 28's torch tree (program data).
const KwObject* TombrelTorchTree();

// The six torch-glow lists, entry 0 the dark one (unloaded entries are null).
extern KwTexList* TombrelTorchGlowLists[6];

// Each torch of the tree drawn scaled by 3 in its glow, when its view depth
// is below 100.
void TombrelTorchFlashDraw(const KwObject* tree, std::uint32_t frame);
// The flame over each flashing torch: 330 above it, faced to the view, the
// flame model scaled by 3 with the fog off, in the flame frame of the phase.
void TombrelTorchFlameDraw(const KwObject* tree, std::uint32_t frame);
// One collision task per torch of the tree, its fire shape scaled up by 3
// (radius) and 3.3 (height); returns how many were made.
int TombrelTorchFireColli(const KwObject* tree);
