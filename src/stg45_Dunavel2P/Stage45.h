#pragma once
// Stage 45: a desert arena for two under the stars, with stage 21's pillars,
// scaffolds, fences and torches and a turning platform (stage 21's KAITEN)
// that carries whoever stands on it. The two-player music starts two frames
// into the start pose; the arena's sand flows under a starry sky and a moon
// that always faces the screen.
#include "src/StageModule/BgmStart.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage45Record;
void Stage45Register();
void Stage45Select();
void Stage45Start();
void Stage45End();
inline constexpr int Stage45ObjectRows = 45;
extern const ObjectList Stage45ObjectList;
// "btl_dn.adx" at pose phase 0, frame 2, in every mode.
extern const StageMusicRule Stage45MusicRule;

// The stage's two motions (slots 138 and 189, 33 nodes).
void StageMotionsRegister45();
void StageMotionsRelease45();

// The background: the flowing sand (32 frames, one every 2 frames), the sky
// and the moon at (-3500, 4500, -11000) turned to face the screen.
void Dunavel2PBgDisplay(Task* task);
// The sand's texture number at a frame: (frame >> 1) & 31.
int Dunavel2PSandTexture(std::uint32_t frame);
// The sand model's texture word after the frame's step: the number in the low
// bits, the word's top two bits kept.
std::uint16_t Dunavel2PSandTextureWord(std::uint16_t word, std::uint32_t frame);
