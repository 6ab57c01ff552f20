/*
 * Gets the size bits by handing the radius to LandSizeClass with LandSizeWide.
 */
#include "src/stg14_Skelvane/LandEntrySize.h"

#include "src/StageModule/StageModule.h"

std::uint32_t LandEntrySizeFlags(float radius) { return LandSizeClass(radius, LandSizeWide); }
