#pragma once
// The sliding door's behaviour every stage that places one shares: its modes
// (shut, unlocking, bolt, opening, open, closing, settling), the panels'
// recoil, the opening condition of its kind and the see-through test. Each
// stage draws its own models, plays its own sounds and keeps its own barrier.
#include "src/task/Task.h"

#include <cstdint>

enum : std::uint8_t {
    ShutterShut,
    ShutterUnlocking,
    ShutterBolt,
    ShutterOpening,
    ShutterOpen,
    ShutterClosing,
    ShutterSettling,
};

// Where a proximity door (kind 3) looks for a player: the doorway box along the
// door's own z axis. The stages face their doors differently.
struct SlideDoorFront {
    float nearZ, farZ;
};
inline constexpr SlideDoorFront SlideDoorFrontDriftel = {-80.0f, 150.0f};
inline constexpr SlideDoorFront SlideDoorFrontBastrel = {-150.0f, 80.0f};

struct SlideDoorWork {
    float lampA, lampB;
    float open, bolt;
    float recoil[3];
    float recoilVelocity[3];
    bool whirlix;  // stage 22's door
    bool turbane;  // stage 24's door
    SlideDoorFront front;
};
SlideDoorWork* SlideDoorWorkOf(const Task* task);

// The opening condition of the door's kind (angle Z & 3) and id (angle X & 0xFF).
// A switch id past the switch table names no switch: the door stays shut.
bool SlideDoorCondition(const Task* task);
// One update of the door's modes after the condition (the step table), the
// barrier and the sounds of stages 27, 24 and 22.
void SlideDoorModeStep(Task* task, SlideDoorWork* s, bool condition);

// The sounds a step asks for; each stage plays them its own way.
enum : std::uint8_t {
    SlideDoorSoundUnlock = 1,  // the unlocking starts
    SlideDoorSoundOpen = 2,    // fully open
    SlideDoorSoundClose = 4,   // a proximity door fully closed
};
struct SlideDoorStepResult {
    std::uint8_t sounds;
    std::uint8_t ran;  // the mode whose step ran (the barrier goes in modes 3 and 4)
};
// A door nearer the camera than the player of the screen drawn (view-space z
// greater: the view looks down -z) shows only its panels, see-through, except
// in a demo: proximity doors (kind 3), and stage 22's of every kind.
bool SlideDoorSeeThrough(int kind, bool everyKind, bool demo, float doorViewZ, float playerViewZ);
inline constexpr std::uint32_t SlideDoorGlassTint = 0x70FFFFFFu;
// The mode step alone: mode and timer are the TaskWork's, kind 0..3.
SlideDoorStepResult SlideDoorStep(std::uint8_t& mode, std::uint16_t& timer, SlideDoorWork& s, int kind, bool condition);
// One recoil update (mode 4; mirrored for mode 6).
void SlideDoorRecoil(SlideDoorWork* s, bool mirrored);
