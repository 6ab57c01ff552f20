#pragma once
// Stage 18's butterfly services that stage 46 builds on: the swarm's exec
// (the range check, then one flight step for every butterfly of the swarm's
// list) and the scaled translucent model draw.
#include <cstdint>

struct Task;
struct KwModel;

void ButterflyExec(Task* task);
// Draws the chunk model scaled uniformly by the factor (its bounding radius
// scaled for the call); a model whose first vertex block holds per-vertex
// colour is drawn with those colours multiplied by 0xC0FFFFFF.
void DrawChunkModelScaledTinted(KwModel* model, float factor);
