#pragma once
#include <filesystem>

namespace mksample {

// The sample stage's level-up corner ("set0002_zon"): a level-up pedestal of
// the lead's flame ring on the course lane x = 40, a light switch zone the
// runner passes before it, a switch behind the runner's start and a picture
// block beside it to carry onto it, a link chain across the lane, a spark
// emitter beside the pedestal, a rope reel and an invisible cube off the lane;
// the short silent "ITEM_GET.ADX" jingle and the lens
// flare's textures.
bool BuildZoneSetFiles(const std::filesystem::path& gd);

// The rows of the sample stage's zone object list.
enum ZoneRow : int {
    ZoneLevelUp = 0,
    ZoneLightSwitch = 1,
    ZoneSwitch = 2,
    ZonePicture = 3,
    ZoneLinkZone = 4,
    ZoneEmitter = 5,
    ZoneReel = 6,
    ZoneInvisibleCube = 7,
};

// Where the pedestal stands and which upgrade it holds (scale x 30.9: row 2).
inline constexpr float ZoneLevelUpAt[3] = {40.0f, 0.0f, -90.0f};
inline constexpr float ZoneLevelUpScaleX = 30.9f;
// The light switch zone: a box of half size 10 round (40, 5, -120), light 3, mode 0.
inline constexpr float ZoneLightAt[3] = {40.0f, 5.0f, -120.0f};
inline constexpr int ZoneLight = 3;
// A switch of id 7 at (40, 0, -175), on only while pressed. The picture block
// (its collision cylinder 10 round) stands on the ground 30 to the switch's
// -x side and 13 to its +z side: a runner who carries it along +x holds it at
// his right side, where setting it down puts it a cylinder's and a body's
// width away, on the switch's line.
inline constexpr float ZoneSwitchAt[3] = {40.0f, 0.0f, -175.0f};
inline constexpr int ZoneSwitchId = 7;
inline constexpr float ZonePictureAt[3] = {10.0f, 0.0f, -162.0f};
inline constexpr float ZonePictureRadius = 10.0f;
// A link chain of three box zones across the lane x = 40 on the way to the
// pedestal, numbers 0 to 2, each with a limit of 60 frames to reach the next;
// the last pays reward 5 (500 points) when its limit runs out.
inline constexpr int ZoneLinkCount = 3;
inline constexpr float ZoneLinkZ[ZoneLinkCount] = {-140.0f, -125.0f, -110.0f};
inline constexpr int ZoneLinkLimit = 60;
inline constexpr int ZoneLinkReward = 5;
inline constexpr int ZoneLinkPoints = 500;
// A particle emitter beside the pedestal giving off line sparks (kind 9)
// every frame, up and out to the lane's +x side.
inline constexpr float ZoneEmitterAt[3] = {60.0f, 10.0f, -90.0f};
inline constexpr int ZoneEmitterKind = 9;
// A rope reel 100 up at (-60, 100, -120) resting at the bottom of its travel
// (ropes of 20 and 80): its handle hangs at a standing runner's height and
// winds him up to 28 below the reel; letting go throws him off at 2.0
// (scale z 0.9 + 1.1).
inline constexpr float ZoneReelAt[3] = {-60.0f, 100.0f, -120.0f};
inline constexpr float ZoneReelLaunchSpeed = 2.0f;
// An invisible cube standing on the ground at (-60, 10, -40), scale (0, 0, 10):
// half sizes 10, 10 and 20, so its -x face is at x = -70.
inline constexpr float ZoneCubeAt[3] = {-60.0f, 10.0f, -40.0f};
inline constexpr float ZoneCubeNearX = -70.0f;

} // namespace mksample
