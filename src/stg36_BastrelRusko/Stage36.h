#pragma once
// Stage 36 (Bastrel, the walker's part of the final base). Player 1's place
// picks one of eleven areas each update (BgClip keeps the visible-block mask
// and the previous one); the areas gate the background's dressing, two guide
// texts shown once each, the ambience, a floor light under player 1 and a
// solid piece that stands only in the last area.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage36Record;
void Stage36Register();
void Stage36Select();
void Stage36Start();
void Stage36End();
std::int32_t Stage36Exec();
extern const ObjectList Stage36ObjectList;

// ---- Areas ---------------------------------------------------------------------------------------

extern std::uint32_t Stage36Mask;
extern std::uint32_t Stage36PreviousMask;
// The area bit of a point: the first of the eleven rules that matches.
std::uint32_t Stage36AreaBits(float x, float y, float z);
void Stage36BgClip(Task* task);

// ---- Module work ---------------------------------------------------------------------------------

// The guide texts shown this stage start (bit 0: text 21, bit 1: text 22).
extern std::uint8_t Stage36GuideShown;
// Which guide text a change of areas shows (21 or 22), 0 for none; `shown` as above.
int Stage36GuideFor(std::uint32_t previous, std::uint32_t current, std::uint8_t shown);
// The start sound's remaining updates are counted here (0..150).
extern std::int32_t Stage36StartSound;
// The solid piece of the last area while it exists ("BgColiExec").
extern Task* Stage36Piece;
inline constexpr float Stage36PieceAt[3] = {-1991.0f, -1229.0f, -2500.0f};
// Whether the piece is solid: in area 0x200 while the world is not frozen.
inline bool Stage36PieceSolid(std::uint32_t mask, std::uint8_t freeze) { return freeze == 0 && (mask & 0x200u); }
// The background task while it exists (its user pointer holds the floor light).
extern Task* Stage36Bg;

// ---- Drawing -------------------------------------------------------------------------------------

void Stage36BgDisplay(Task* task);
// The wall panels' texture frame: a triangle wave 0..4..1 stepping every 2 frames.
std::uint32_t Stage36PanelFrame(std::uint32_t frame);
// The panels' area masks, in table order.
extern const std::uint32_t Stage36PanelMasks[46];
// How many panels an area mask draws.
int Stage36PanelsShown(std::uint32_t mask);
// The colour of a light fan's blade: the colour table's entry for the angle
// (degrees, one entry per 4, entry 0 after 89) toward the next by the
// fraction, scaled by the intensity; alpha 255 x intensity.
std::uint32_t LightFanColour(float intensity, float degrees);
// Orb slot s of the 120-frame cycle is lit at frame f.
bool Stage36OrbLit(std::uint32_t frame, int slot);
