#pragma once
// What the stage-25 files share: the stage's texture lists, its sound ids and
// small helpers.
#include "src/stg25_Cryptel/Stage25.h"

#include <cstdint>

struct KwTexList;
struct GemStyleRecord;

inline constexpr const char* Stage25Music = "c_ryptel.adx";

// The stage's own sounds (bank 5 of "se_ac_ct").
inline constexpr int CryptelSeDoor = 2, CryptelSeCrackle = 5, CryptelSeBeat = 6, CryptelSeCircle = 7,
                     CryptelSeSqueak = 8, CryptelSeBasin = 10;

KwTexList* CryptelObjectTexList();
KwTexList* CryptelWaterTexList();
// The flame textures of a colour (0 blue, 1 green, 2 red).
KwTexList* CryptelFireTexList(int colour);
KwTexList* CryptelBgTexList();
// The hunt pieces' look of one-player play: the map piece, spin 192, bob 3.0 at 384.
const GemStyleRecord& CryptelHuntLook();
// rand / 32768 of the game's generator.
float CryptelRandom();
// The screen being drawn (0 or 1).
int CryptelScreen();
