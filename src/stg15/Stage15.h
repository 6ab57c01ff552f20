#pragma once
// Stage 15: the two-player walker arena on stage 12's yard. Its own land,
// light, fog and placement files; stage 12's objects, background exec and
// ripple list, stage 51's music start; its own sky, and a sea drawn as a
// wave grid that stage 12's ripples raise.
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwModel;
struct SeaRipple;

extern ModuleRecord Stage15Record;
void Stage15Register();
void Stage15Select();
void Stage15Start();
void Stage15End();

// The arena's own 83-row list: the common rows, the walkers' enemies and
// stage 12's objects.
inline constexpr int Stage15ObjectRows = 83;
extern const ObjectList Stage15ObjectList;

// One vertex of the wave grid at distance-free point (x, z): the height the
// ripples give it (the last live ripple's, at most 800) and the sum of their
// waves before strength. No live ripple leaves height 0 and sum 0.
struct Stage15Wave {
    float height;
    float sum;
    bool touched;
};
Stage15Wave Stage15WaveAt(float x, float z, const SeaRipple* ripples, int count);

// The sea model: an n x n grid of coloured vertices (two colour sets, blended
// by the frame) with one textured strip set; its texture frame is
// (frame / 2) mod 20.
KwModel* Stage15SeaModel();
// The grid side of a model's vertex count (0 when the model has no vertices).
int Stage15GridSide(const KwModel* model);
// Draws the sea at the current matrix from a scratch copy sized from the model.
void Stage15SeaDraw(std::uint32_t frame, float worldX, float worldZ);

void Stage15SkyDisplay(Task* task);
void Stage15SeaDisplay(Task* task);
