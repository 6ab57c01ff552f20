#pragma once
// Stage 52, Streevo: a two-player race through the streets of stage 13 on a
// land, block map, fog, sky and hint texts of its own, with stage 13's
// objects, lights, motions and sounds.
#include "src/StageModule/StageModule.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"

#include <cstdint>

extern ModuleRecord Stage52Record;
void Stage52Register();
void Stage52Select();
void Stage52Start();
void Stage52End();
// The stage has no per-frame work of its own.
std::int32_t Stage52Exec();

// The music waits for the start poses: phase 1, frame 35.
inline constexpr const char* Stage52Music = "btl_lk.adx";
extern const StageMusicRule Stage52MusicRule;

// Stage 13's object list with its two changed rows: SLIDER spawns at its own
// 800 and the cat keeps only its clip flag 0x4.
inline constexpr int Stage52SliderRow = 79, Stage52CatRow = 85;
const ObjectList& Stage52ObjectList();

// The block map: one ten-row colour table for both modes.
inline constexpr int Stage52BlockRows = 10;
inline constexpr LandColourRow Stage52BlockColours[Stage52BlockRows] = {
    {0xFF000000u, 0xFFFFFFFFu}, {0xFFFFFF00u, 0x2u},  {0xFFFF0000u, 0x6u},  {0xFFFF00FFu, 0x4u},
    {0xFF00FFFFu, 0xCu},        {0xFFFF7D00u, 0x8u},  {0xFF0000FFu, 0x18u}, {0xFF007D00u, 0x10u},
    {0xFF7D007Du, 0x30u},       {0xFF7D0000u, 0x20u}};
inline constexpr KwVector Stage52BlockOrigin = {-3274.0f, 0.0f, 9984.693f};
inline constexpr KwVector Stage52BlockCell = {21.09375f, 0.0f, 30.09901f};

void Stage52BgDisplay(Task* task);
