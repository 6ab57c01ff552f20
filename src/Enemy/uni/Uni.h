#pragma once
// UNI and GHORA: round walkers that wander about home, turn to and chase a
// player they see, circled by four satellites that hurt: the UNI's spiked
// balls on tilted orbits, the GHORA's fireballs on a flat orbit that widens
// while it chases and that vanish in a puff when touched.
#include "src/Enemy/Enemy.h"
#include "src/set/SetObject.h"

#include <cstdint>

enum : std::uint8_t { UniInit = 0, UniWalk = 1, UniTurn = 2, UniChase = 3, UniDefeated = 4 };
enum : std::uint8_t { UniKindUni = 0, UniKindGhora = 1 };
// TaskWork flag of a defeated body: its satellites burst.
inline constexpr std::uint16_t UniBurst = 0x1000;
// Satellite modes.
enum : std::uint8_t { UniSatOrbit = 0, UniSatDone = 1 };

// The kind of a placement's scale X (anything but 1 is a UNI).
std::uint8_t UniKindOf(float scaleX);

void UniExec(Task* task);
void UniDisplay(Task* task);
void UniSpikeBallExec(Task* task);
void UniSpikeBallDisplay(Task* task);
void UniFireballExec(Task* task);
void UniFireballDisplay(Task* task);
// The four satellites of the body's kind, as its children.
void UniSatellitesCreate(Task* body, std::uint8_t kind);
// The spiked ball's animation frame after one step from `frame`, wrapped by
// remainder into the motion's frames (0 for a motion of one frame).
float UniSpikeFrameStep(float frame, std::uint32_t motionFrames);

inline constexpr ObjectListRow UniObjectRows[1] = {
    {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, UniExec, "E UNI"},
};

extern Task* UniTexKeeper;
extern Task* GhoraTexKeeper;
// The "E_UNITEX" list (three textures) and the "E_GHORATEX" list (twelve:
// body, eye, fireball and the eight frames of the fireball puff).
extern KwTexList UniTexList;
extern KwTexList GhoraTexList;
