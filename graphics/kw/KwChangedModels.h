#pragma once
// The set of chunk models whose vertex or polygon data changed this frame
// (ChangedModelSet). Code that rewrites a model's lists while the game runs
// (texture-coordinate animation) enters the model; the frame end empties the
// set.
//
// This library keeps no buffers built from a chunk model: every draw reads
// the model's lists as they are (KwChunkDraw.h), so a change is on screen at
// the next draw and entering a model asks for nothing more. The set tells
// code that does keep something derived from a model what changed this frame.
// A full set drops further entries silently. Main thread only.
#include <cstddef>

inline constexpr std::size_t kKwChangedModelCapacity = 256;

// Enters a model (once; null does nothing).
void kwEnterChangedModel(const void* model);
bool kwIsChangedModel(const void* model);
std::size_t kwChangedModelCount();
// Empties the set (kwEndFrame).
void kwClearChangedModels();
