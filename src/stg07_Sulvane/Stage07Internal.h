#pragma once
// What the stage-07 files share: the models of the stage (data of the program,
// built once), the land object that the solid objects register, and small helpers.
#include "src/stg07_Sulvane/Stage07.h"

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct KwTexList;
struct TexList;

// A solid model of the stage: the drawn box and the land box beside it.
struct SulvaneSolid {
    KwGcModel* drawn;
    KwObject* land;  // the land template: its model is the collision model
};

// The stage's own models.
enum SulvaneModelId : int {
    SvTimberFrame,
    SvTimberLift,
    SvTimberBar,
    SvTimberWood,
    SvTimberWoody,
    SvToolFrame,
    SvToolWheel,
    SvTruck,
    SvKiln,
    SvKilnDoor,
    SvFan,
    SvFanRotor,
    SvBoard,
    SvBoardPanel,
    SvScaffold,
    SvLamp,
    SvBarrel,
    SvDoor,
    SvSign,
    SvTruckPiece,
    SvGrass,
    SvLattice,
    SvRail,
    SvRing,
    SvFence,
    SvWeed,
    SvSkull,
    SvStatueBody,
    SvStatueMouth,
    SvStatueLid,
    SvPic,
    SvModelCount
};
SulvaneSolid SulvaneModel(SulvaneModelId id);
// The texture list of the stage's own textures ("objtex_stg07") and of the
// surface animation ("stg07_suimenanim").
KwTexList* SulvaneObjectTexList();
KwTexList* SulvaneSurfaceTexList();

// A land object: a copy of a land template placed by an object, its world
// centre, and whether the land list took it.
struct SulvaneLand {
    KwObject node;
    KwVector centre;
    bool registered;
};
// Copies the template (its two lowest flag bits cleared), turns it by the
// angles and places it: its local position moved by the placement (translate,
// then Z, Y, X), the model centre likewise. The land entry is registered with
// the size class of the model's radius.
void SulvaneLandPlace(SulvaneLand* land, const KwObject* tmpl, const TaskWork* w, const std::int32_t angles[3],
                      Task* owner, std::uint32_t extraFlags = 0);
// Tries again to enter a land object the full list refused (one diagnostic per object).
void SulvaneLandRetry(SulvaneLand* land, Task* owner, std::uint32_t extraFlags = 0);
void SulvaneLandRemove(SulvaneLand* land, Task* owner);
// Flag 0x100 of the task's work while a player is within the land model's radius + 15.
void SulvaneLandNearFlag(Task* task, const SulvaneLand* land);
float SulvaneLandRadius(const KwObject* node);
// The model's bounding centre, or zero when the node has no basic model.
KwVector SulvaneLandModelCentre(const KwObject* node);

// Placement transform of a local point: translate to the position, then turn Z, Y, X.
KwVector SulvanePlace(const TaskWork* w, const std::int32_t angles[3], const KwVector& local);
// rand() / 32768 of the shared generator.
float SulvaneRandom();
// The range check of a placed stage-07 object: true when the task has ended.
bool SulvaneOutOfRange(Task* task);
// Push, translate and turn Z, Y, X by the angles (each zero skipped).
void SulvaneMatrixPlace(const TaskVector& p, const std::int32_t angles[3]);
// Draws through the depth-sorted queue, with the option bits 0x2400 when `bits`.
void SulvaneDrawModel(KwGcModel* model, bool bits);
// Whether the screen being drawn is excluded.
bool SulvaneScreenExcluded();
// The dust, bounce, score of a broken cart or barrel.
void SulvaneBreakBurst(Task* task);

// The record of a solid stage object (in its fourth work slot, freed by its
// destructor): its land object and the values its kind keeps.
struct SulvaneObjectWork {
    SulvaneLand land;
    SulvaneModelId model;
    bool bits;             // timbers drawn with the option bits 0x2400
    float speed;           // machine wheel: degrees a frame
    float reserve;         // machine wheel: push still to feed in
    std::int32_t rotor;    // fan: angle units a frame
    UkiasibaState raft;    // scaffold
    const KwVector* link;  // barrel: the word its link owner writes (null: intact)
};
SulvaneObjectWork* SulvaneWorkOf(const Task* task);
// Allocates the record, registers the model's land placed by the task's work
// with the angles; null (nothing registered) when no memory.
SulvaneObjectWork* SulvaneWorkCreate(Task* task, SulvaneModelId model, const std::int32_t angles[3],
                                     std::uint32_t landFlags = 0);
// The destructor of every such object: land removed, record freed.
void SulvaneWorkDestroy(Task* task);

void ObjectSvDrmcnBreakStep(Task* task);
bool ObjectSvAttacked(Task* task);
