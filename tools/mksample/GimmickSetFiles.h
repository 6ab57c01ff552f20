#pragma once
#include <cstdint>
#include <filesystem>

namespace mksample {

// The sample stage's gimmicks, in a set file of their own ("set0002_gim"):
// an air vent and a bubble field in the pool of the course, two dynamites of
// group 9, a balloon of ten rings and a balloon generator, a stamping
// crusher, an iron-ball spinner, a missile silo of link group 4 with a cage of
// that group beside it, an iron and a pet container, a lying and a static
// skull, and a rocket launcher.
bool BuildGimmickSetFiles(const std::filesystem::path& gd);

// The gimmicks' object-list rows, as the sample stage's gimmick list numbers them.
enum GimmickRow : int {
    GimmickVent = 0,
    GimmickField = 1,
    GimmickDynamite = 2,
    GimmickBalloon = 3,
    GimmickGenerator = 4,
    GimmickCrusher = 5,
    GimmickIronBall = 6,
    GimmickCage = 7,
    GimmickIronContainer = 8,
    GimmickPetContainer = 9,
    GimmickSkull = 10,
    GimmickStaticSkull = 11,
    GimmickSilo = 12,
    GimmickLauncher = 13,
    GimmickRowCount = 14,
};

// Where the sample places them (world units; the floor is at y 0).
inline constexpr float GimmickVentAt[3] = {500.0f, -29.0f, 250.0f};
inline constexpr float GimmickSiloAt[3] = {-100.0f, 0.0f, -150.0f};
inline constexpr float GimmickSiloTarget[3] = {0.0f, 50.0f, -150.0f};
inline constexpr float GimmickCageAt[3] = {0.0f, 0.0f, -175.0f};
inline constexpr float GimmickBalloonAt[3] = {-150.0f, 12.0f, -20.0f};
inline constexpr float GimmickDynamiteAt[2][3] = {{-120.0f, 0.0f, 100.0f}, {-95.0f, 0.0f, 100.0f}};
inline constexpr float GimmickCrusherAt[3] = {150.0f, 0.0f, -150.0f};
inline constexpr int GimmickDynamiteGroup = 9;
inline constexpr int GimmickLinkGroup = 4;

// The gimmicks' own pictures, written beside the set file (16 x 16, the colour
// framed by a darker edge).
struct GimmickTexture {
    const char* name;
    std::uint32_t argb;
};
inline constexpr GimmickTexture GimmickTextures[] = {
    {"dynamite_64", 0xFFC02020u},     {"dynamite_fuse_32", 0xFFFFE0A0u}, {"dynamite_spark_32", 0xFFFFFF80u},
    {"balloon_64", 0xFFF04080u},      {"bunchin_top_64", 0xFF707080u},   {"bunchin_lamp_32", 0xFFFFF0C0u},
    {"bunchin_body_64", 0xFF505060u}, {"ironball_64", 0xFF404040u},      {"ironball_bar_32", 0xFF808080u},
    {"ori_64", 0xFFA08040u},          {"contiron_64", 0xFF8090A0u},      {"contlumo_64", 0xFFF0C0E0u},
    {"sikake_36_32", 0xFFFFD020u},    {"sikake_40_64", 0xFFFFB000u},     {"sikake_42_32", 0xFFFFFFC0u},
    {"skull_64", 0xFFF0F0E0u},        {"sikake_01_128", 0xFFE0E0E0u},    {"sikake_15_64", 0xFFE0C020u},
    {"rocket_base_64", 0xFF506070u},  {"rocket_door_64", 0xFF708090u},   {"rocket_64", 0xFFF0F0F0u},
    {"rocket_grip_32", 0xFFD04020u},
};

} // namespace mksample
