#pragma once
#include <filesystem>

namespace mksample {

// The sample stage's level-up corner ("set0003_zon"): a level-up pedestal of
// the lead's flame ring on the course lane x = 40, a light switch zone the
// runner passes before it, and the short silent "ITEM_GET.ADX" jingle.
bool BuildZoneSetFiles(const std::filesystem::path& gd);

// The rows of the sample stage's zone object list.
enum ZoneRow : int {
    ZoneLevelUp = 0,
    ZoneLightSwitch = 1,
};

// Where the pedestal stands and which upgrade it holds (scale x 30.9: row 2).
inline constexpr float ZoneLevelUpAt[3] = {40.0f, 0.0f, -90.0f};
inline constexpr float ZoneLevelUpScaleX = 30.9f;
// The light switch zone: a box of half size 10 round (40, 5, -120), light 3, mode 0.
inline constexpr float ZoneLightAt[3] = {40.0f, 5.0f, -120.0f};
inline constexpr int ZoneLight = 3;

} // namespace mksample
