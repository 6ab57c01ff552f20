#pragma once
// The renderer's frame end resets the library's vertex batch; the batch lives
// in KwBatch.h.
#include "graphics/kw/KwBatch.h"
