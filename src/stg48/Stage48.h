#pragma once
// Stage 48: the two-player walker arena on stage 23's data. Its own land
// (drawn to 10000), light file and background: two swinging lamps with their
// glows, a far billboard and a backdrop; stage 23's objects, motions and
// model tint; a fog that stays off for the stage.
#include "src/StageModule/BgmStart.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage48Record;
void Stage48Register();
void Stage48Select();
void Stage48Start();
void Stage48End();

// The arena's 89 rows: stage 23's, with rings where it leaves enemies out.
inline constexpr int Stage48ObjectRows = 89;
extern const ObjectList Stage48ObjectList;

struct KwModel;
// The far billboard's animation: 60 models, entry (frame / 2) mod 60.
inline constexpr int Stage48BillboardFrames = 60;
KwModel* Stage48BillboardModel(std::uint32_t frame);

inline constexpr const char* Stage48Music = "btl_cn.adx";
extern const StageMusicRule Stage48MusicRule;
inline constexpr std::uint32_t Stage48ClearColour = 0x0096A4A4u;
inline constexpr float Stage48DrawDistance = 10000.0f;

// The lamps' swing at frame F: pitch for both, yaw of the lamp at +13 and at -13.
struct Stage48Swing {
    std::int32_t pitch, yawRight, yawLeft;
};
Stage48Swing Stage48SwingAt(std::uint32_t frame);

void Stage48LampsDisplay(Task* task);
void Stage48GlowDisplay(Task* task);
void Stage48BackdropDisplay(Task* task);
