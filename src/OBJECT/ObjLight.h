#pragma once
// The stage light file pair and the object lights.
//
// "stgNN_light.bin" holds up to 12 scene light rows (32 bytes, big-endian) and
// its companion "stgNN_light_gc.bin" up to 12 override rows (48 bytes). Only
// whole rows are read; rows the file does not hold stay as the stage start set
// them.
//
// Object lights: lamps and fires add small lights for a player each frame; the
// manager task blends them with the player's scene light into the player's
// object-light slot (rows 6 and 7) and points the player's light selector there.
#include "src/land/Land.h"

#include <cstddef>
#include <cstdint>

// Decodes whole rows of the two files (either may be null); returns the rows
// decoded of each through the pointers.
void LightFileDecode(const std::uint8_t* base, std::size_t baseSize, const std::uint8_t* companion,
                     std::size_t companionSize, int* baseRows, int* companionRows);
// Loads the pair; 1 when the companion was read.
int LightFileLoad(const char* baseName);
// The companion's name: the base name up to its first '.' and "_gc.bin".
void LightCompanionName(const char* baseName, char* out, std::size_t size);

constexpr int ObjLightMax = 16;
Task* EfObjLightCreate();
// The manager freed when it exists (a stage end's).
void EfObjLightFree();
// A copy of the light for the player when within range: direction from the
// light to the player, colour scaled by (range - d) / range. Null when nothing
// was added.
LightEntry* EfObjLightAdd(int player, const KwVector* position, const LightEntry* light, float range);
void EfObjLightFlicker(LightEntry* light);
// Lights added for a player this frame.
int EfObjLightCount(int player);

// Set by the dark stages while they run (1), read by the common objects that
// light themselves there; 0 otherwise.
extern std::uint32_t ObjectLightFlag;
