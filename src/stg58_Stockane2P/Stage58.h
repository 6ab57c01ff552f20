#pragma once
// Stage 58: the two-player battle in stage 11's dark facility. Stage 11's
// textures, motion, sound table and most of its objects; each player carries
// a spotlight lamp; flashes and explosions light the scene for a moment
// through stage 55's light bombs; the battle track starts at a fixed frame of
// the two-player start pose; and its own object is the sweeping laser barrier.
#include "graphics/kw/KwMatrix.h"
#include "src/StageModule/BgmStart.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

extern ModuleRecord Stage58Record;
void Stage58Register();
void Stage58Select();
void Stage58Start();
void Stage58End();
inline constexpr int Stage58ObjectRows = 93;
extern const ObjectList Stage58ObjectList;
// "btl_bo.adx" at the pose effect's state 1, frame 26; a later state leaves
// the music alone.
extern const StageMusicRule Stage58MusicRule;

// The background's lamps: renderer light 1 follows player 0, light 2 player 1.
void Stage58LampsDisplay(Task* task);
void Stage58LampsGone(Task* task);
extern Task* Stage58LampTask;

// ---- LAZER (row 92) --------------------------------------------------------------------------

// The barrier laser on stage 08's laser record and geometry: its collision
// child lives from the first update on, a touch of the beam flashes and the
// dust rises after it (stage 08's spark step), the emitters show within 300
// of the screen's camera and the beam on every other frame.
struct LazerWork;
LazerWork* BarrierLazerOf(const Task* task);
void LAZER(Task* task);
void BarrierLazerExec(Task* task);
void BarrierLazerDisplay(Task* task);
void BarrierLazerLateDisplay(Task* task);
// Lasers made since the program started (never reset): their beams alternate.
extern std::uint32_t BarrierLazerCount;
// The beam shows when the draw phase plus the frame is odd.
inline bool BarrierLazerBeamShown(std::uint8_t phase, std::uint32_t frame) { return ((phase + frame) & 1u) != 0; }
