#pragma once
// The lagoon's areas: the stage loads no block map; a screen's camera position
// picks one of seven area bits, which is at once the screen's visible land
// blocks, the water height that camera sees and the water sheets it is shown.
// The two-player lagoon calls the same functions for both screens.
#include <cstdint>

inline constexpr std::uint32_t SaltmereAreaOutlet = 0x2;        // the sea basin by the start
inline constexpr std::uint32_t SaltmereAreaTerrace = 0x400;     // the terraces round the upper basins
inline constexpr std::uint32_t SaltmereAreaWest = 0x800;
inline constexpr std::uint32_t SaltmereAreaEast = 0x1000;
inline constexpr std::uint32_t SaltmereAreaSpare = 0x2000;      // known to every consumer, made by no camera
inline constexpr std::uint32_t SaltmereAreaReef = 0x100000;
inline constexpr std::uint32_t SaltmereAreaDeep = 0x200000;     // the deep basin under the upper water
inline constexpr std::uint32_t SaltmereAreaInner = 0x400000;

// The area bit of a camera at (x, y, z): the first of eleven ordered tests.
std::uint32_t SaltmereAreaAt(float x, float y, float z);
// The area of screen n's camera (screens 0 and 1; another screen, or a screen
// without a camera, reads screen 0's; no camera at all gives the sea basin).
std::uint32_t SaltmereCameraArea(int screen);
// The area of screen 0 or 1 into that screen's visible-block mask; any other
// screen is ignored.
void SaltmereSetBlockMask(int screen);
// The water height of an area: 0 for the sea basin and the reef, 180 for the
// terraces, the deep and inner basins (and the spare bit), 245 otherwise.
float SaltmereAreaWaterLevel(std::uint32_t area);
float SaltmereWaterLevel(int screen);
