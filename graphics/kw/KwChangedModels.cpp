// The set of models changed this frame.
#include "graphics/kw/KwChangedModels.h"

namespace {
// Models are held by address for comparison only and are not dereferenced here.
const void* kwChangedModels[kKwChangedModelCapacity];
std::size_t kwChangedModelsUsed = 0;
} // namespace

void kwEnterChangedModel(const void* model) {
    // The scan keeps entries distinct, so re-entering a model uses no slot; the capacity test
    // keeps the last write at index 255.
    if (!model || kwIsChangedModel(model) || kwChangedModelsUsed >= kKwChangedModelCapacity) return;
    kwChangedModels[kwChangedModelsUsed++] = model;
}

bool kwIsChangedModel(const void* model) {
    for (std::size_t i = 0; i < kwChangedModelsUsed; ++i)
        if (kwChangedModels[i] == model) return true;
    return false;
}

std::size_t kwChangedModelCount() { return kwChangedModelsUsed; }

// Old pointers stay in the array, but lookups stop at the count and cannot match them.
void kwClearChangedModels() { kwChangedModelsUsed = 0; }
