#pragma once
// The villain on foot (character id 3, model kind 3): the simplest of the
// playable families. He runs, jumps and handles objects like every character
// and has one attack of his own, a punch when slow and a kick when running.
// One per-frame task: the common player step, the action machine, the
// movement step of the action, the motion machine, the body and attack
// shapes, the collision registration and the frame reset. The display draws
// the posed body, records the body points the next update reads (the punch
// and kick spheres, the held object) and renders the ground shade.
//
// The game reaches the loader through the player face's loader table
// (VorbexConnect fills character id 3).
#include "src/figure/vorbex/VorbexFreeMove.h"
#include "src/player/PlayerCore.h"

#include <array>
#include <cstdint>

struct TexList;

// The villain's CharacterWork: the common head, then his own fields.
struct VorbexWork : CharacterWork {
    std::int16_t poweredFrames;  // updates with status 0x0100; never reset
    std::int16_t stunCounter;    // 180 when stunned; each press takes 20
    TexList* modelTextures;
    PlayerFile* modelFile;
    PlayerFile* motionFile;
};

inline VorbexWork* VorbexWorkOf(Task* task) { return static_cast<VorbexWork*>(CharacterWorkOf(task)); }

namespace vorbex {
void VorbexLoad(int slot);
} // namespace vorbex
// Puts the villain into the player face's loader table.
void VorbexConnect();

// The link table (program data): 164 rows, every one on the body model 230.
constexpr int VorbexLinkRows = 164;
constexpr int VorbexBodyModel = 230;
constexpr int VorbexShadeModel = 527;
extern const std::array<MotionLinkRow, VorbexLinkRows> VorbexLinks;

void Vorbex(Task* task);
void VorbexDestruct(Task* task);
void VorbexPlaceBodyShapes(TaskWork* work, CharacterWork* cw);
void VorbexAttackShapes(TaskWork* work, CharacterWork* cw);

// ---- The action machine ------------------------------------------------------------------

void VorbexActions(TaskWork* work, VelocityWork* velocity, CharacterWork* cw, VorbexWork* vw);
int VorbexForcedAction(TaskWork* work, CharacterWork* cw, VorbexWork* vw);
int VorbexForcedActionHolding(TaskWork* work, CharacterWork* cw, VorbexWork* vw);
int VorbexContextAction(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);
int VorbexJumpCheck(TaskWork* work, CharacterWork* cw);
void VorbexAttackStart(TaskWork* work, VelocityWork* velocity, CharacterWork* cw);

// ---- Display ------------------------------------------------------------------------------

void VorbexDisplay(Task* task);
void VorbexShadePass(Task* task);
void VorbexNodeCallback(KwObject* node);
void VorbexPlaceHeldObject(CharacterWork* cw, TaskWork* work);
