#pragma once
// The models of the tomb's objects, which stages 25 and 26 both place: data
// of the program, built once as coloured boxes (chunk models with a colour per
// vertex, so they can be tinted, and console-format models), one textured
// flame quad whose texture number the flames animate, box land nodes for the
// standable objects and the fragment lists of the breakables.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct KwModel;
struct KwGcModel;
struct KwObject;
struct EfCrash3DPart;

enum TombCnk : int {
    TombCnkTorch, TombCnkTorchPole, TombCnkDarkSpot, TombCnkFan, TombCnkMecha0, TombCnkMecha1, TombCnkSpinner,
    TombCnkShaft, TombCnkPropeller, TombCnkPropeller2, TombCnkArrowGlow, TombCnkLionhead, TombCnkVase,
    TombCnkDecalLarge, TombCnkDecalSmall, TombCnkWarp, TombCnkSkull, TombCnkSpark, TombCnkFragment0,
    TombCnkFragment1, TombCnkFragment2, TombCnkBatRest, TombCnkBat0, TombCnkBat1, TombCnkBat2, TombCnkBat3,
    TombCnkBat4, TombCnkChamber0, TombCnkChamber1, TombCnkChamber2, TombCnkChamberTurn, TombCnkChamberAnim,
    TombCnkSideRoom, TombCnkFarWall, TombCnkSecondSide, TombCnkGallery0, TombCnkGallery1, TombCnkTile0,
    TombCnkTile1, TombCnkTile2, TombCnkCount
};
enum TombGc : int {
    TombGcMouth, TombGcFirepot, TombGcTorch2, TombGcSnakePot, TombGcMikoshi, TombGcTreasure, TombGcCoffin,
    TombGcStore, TombGcPainting0, TombGcPainting1, TombGcPainting2, TombGcNoren, TombGcArrow, TombGcBug,
    TombGcScorpion, TombGcCount
};
enum TombLand : int { TombLandMouth, TombLandTreasure, TombLandCoffin, TombLandStore, TombLandSnakePot,
                      TombLandSnakeLid, TombLandCount };
enum TombBreak : int { TombBreakCoffin, TombBreakTreasure, TombBreakMikoshi, TombBreakCount };

KwModel* TombCnkModel(TombCnk id);
KwGcModel* TombGcModel(TombGc id);
// The land template of a standable object (a box node, flags 0x17).
const KwObject* TombLandNode(TombLand id);
// The fragment list of a breakable and its length (9, 8 and 12 pieces).
const EfCrash3DPart* TombBreakParts(TombBreak id, int* count);
// The three water surfaces (textured sheets) and the flame quad; each with the
// word of its first texture number.
KwModel* TombWaterModel(int k, std::uint16_t** textureWord);
KwModel* TombFlameModel(std::uint16_t** textureWord);

// ---- Standable objects -----------------------------------------------------------------------

struct Task;
struct TaskWork;
struct MovableLandSlot;

// A movable land slot filled from the template (its flag word less
// `clearBits`), turned by the angles, scaled, at the task's position and
// registered as dynamic land with `entryFlags`; kept in the task's user word.
// When all slots are taken the object stands without land (drawn only) and
// one diagnostic names it.
MovableLandSlot* TombLandClaim(Task* task, TombLand id, std::uint32_t clearBits, const Angle angles[3],
                               const KwVector& scale, std::uint32_t entryFlags);
// The destructor of the standable objects: the land entry removed and the
// slot given back.
void TombLandRelease(Task* task);
// The slot's position, or the task's own without a slot.
KwVector TombLandPosition(const Task* task);
// TaskWork flag 0x100 while a player is within the radius of the point.
void TombNearFlag(TaskWork* work, const KwVector& at, float radius);
