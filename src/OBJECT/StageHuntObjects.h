#pragma once
// The treasure hunts' stage objects: the sparkle particle, the gem pieces'
// looks (GemStyle) and the gem-found sign, the gem pieces that stand for the
// hunt's targets, and the pieces that travel along the stage's closed paths;
// the search boxes; the flute pedestals and the objects on their links (warp
// hole, door, ring groups, platform, item box, springs); and the item box and
// springs seen only through the sunglasses.
//
// The pieces reach the hunt only through its interface (src/figure/grumbols/
// Hunt.h), which the hunters' library fills. A stage start installs GemSpawn
// in slot 3 and GemGetSignSpawn in slot 4 of the stage hook table
// (GemHooksInstall); its end removes them and puts the default look back.
// Main thread only.
#include "graphics/kw/KwMatrix.h"
#include "src/OBJECT/ObjectFramework.h"

#include <cstdint>

struct Task;
struct TaskWork;
struct KwModel;
struct KwTexList;
struct Particle;
struct ParticleKind;
struct MovableLandSlot;

// ---- Sparkle particles ---------------------------------------------------------------------------
// A small, slowly falling twinkle of four frames ("kiran01".."kiran04").
extern ParticleKind SparkleKind;
// Null when the particle core has none to give.
Particle* SparklePtclCreate(const KwVector* position, const KwVector* velocity, float size);

// ---- Gem looks -------------------------------------------------------------------------------------
inline constexpr int GemLookCount = 3;
struct GemStyleRecord {
    std::uint32_t flags;                 // the stage's own; the gem code does not read it
    KwModel* models[GemLookCount];       // the default gem model unless a stage sets its own
    std::uint32_t glint[GemLookCount];   // non-zero: the look flashes
    KwTexList* texLists[GemLookCount];
    std::int32_t spinStep;               // added to a target piece's spin every frame
    float bobAmplitude;
    std::int32_t bobSpeed;               // 0: no bobbing
};
static_assert(sizeof(std::uint32_t) * 13 <= sizeof(GemStyleRecord));
extern GemStyleRecord GemStyle;
// The record as every stage starts with it (the stage end copies it back).
const GemStyleRecord& GemStyleDefault();
void GemStyleReset();
// The default gem and its three facet models (program data, built once).
KwModel* GemDefaultModel();
KwModel* GemFacetModel(int facet);
// The bobbing height at this frame: 0 while the bob speed is 0.
float GemBobOffset();
// The facet a view axis lights, 0..2, and its sparkle strength 0..1 (the
// colour blend GemFacetDraw tints that facet with).
int GemFacetOf(const KwVector& axis, float* strength);
// Strength of the glint flash at a frame count: rises in 5 frames, fades over 25.
float GemGlintStrength(std::uint32_t frame);
void GemDraw(const KwVector* position, Angle ax, Angle ay, Angle az, int look);
void GemDrawSpin(const KwVector* position, Angle spin, int look);
void GemFacetDraw();
void GemGlint(int look);

// ---- The gem-found sign ---------------------------------------------------------------------------
// Stage hook slot 4: rises over player 0 or 1 (null for any other player or
// without a task).
Task* GemGetSignSpawn(int player, int look);
void GemGetSign(Task* task);
void GemGetSignPass(Task* task);
void GemGetSignSparkle(Task* task);

// ---- Gem pieces ------------------------------------------------------------------------------------
inline constexpr int GemKindCount = 11;
enum GemMode : std::uint8_t { GemPlaced = 0, GemHooked = 3, GemCarried = 4, GemInactive = 5 };
enum GemSubMode : std::uint8_t { GemNew = 0, GemWaiting = 1, GemTarget = 2, GemDormant = 3 };
struct GemKindRow {
    std::int32_t kind;
    const char* name;
    void (*setUp)(Task*);
    void (*exec)(Task*);
    void (*pass)(Task*);
    void (*destructor)(Task*);
    std::int32_t look;
};
extern const GemKindRow GemKinds[GemKindCount];
// The kind row of a piece's rotation x (bits 8-15 mod 11) and its id (bits 0-7).
int GemKindOf(const TaskWork* work);
std::uint8_t GemIdOf(const TaskWork* work);

// "GEM" / "GEM_F": placement init, and the exec of hook-made pieces.
void ObjectGem(Task* task);
// Stage hook slot 3: a piece made at run time (mode 3). Null without a task.
Task* GemSpawn(const KwVector* position, int kind, int id);
void GemSpawnHook(const KwVector* position, int kind, int id);
// A kind-7 piece carried as a child of a moving object (mode 4).
Task* HuntPieceCreateChild(Task* carrier, const KwVector* position, std::uint8_t id);
// What every piece kind shares: sub-modes 0 and 1 wait for the hunt's choice
// (then target or dormant for good); a target hit in the last pass is taken
// (true: the piece ended). The touch test is the common kinds' only.
void GemPieceAwaitChoice(Task* task, int kind, std::uint8_t id);
bool GemPieceTake(Task* task, int kind, std::uint8_t id, const KwVector& at, bool touchTest);
void GemCommonInit(Task* task);
void GemCommonExec(Task* task);
void GemCommonPass(Task* task);
void GemQueuedDraw(Task* task);
void GemFinalPass(Task* task);
void Gem2PInit(Task* task);
void Gem2PExec(Task* task);
void Gem2PPass(Task* task);
void GemInEnemyInit(Task* task);
void GemInEnemyExec(Task* task);
void GemInEnemyPass(Task* task);
// 1 when a hit of the piece's last pass came from a player's body, or when
// the stage takes the kind without one.
int GemTouchTest(Task* task, int kind, int id);
// 1 when player p may take a piece of the kind: the underground kinds 4 to 6
// only by digging (actions 62, 66) outside the stages that hand them out
// freely. A hitter with no player number (p outside 0..7) never takes them.
int GemMayTake(int kind, int player);
std::uint8_t GemRandomByte();
// The two-player underground piece's spot in its area for the saved byte v.
KwVector GemRandomPlace(const TaskWork* work, std::uint8_t v);
// The destructor of objects that keep plain numbers in their spare work slots.
void ObjWorkSlotsClear(Task* task);

// ---- Path-moving pieces ---------------------------------------------------------------------------
struct StagePath {
    std::uint16_t flags;    // 0: the path can be travelled
    std::int16_t count;     // points of the closed path
    float length;
    const float (*points)[3];
};
struct StagePathTableRecord {
    std::int32_t count;     // -1: no paths (outside the hunting stages)
    const StagePath* const* paths;
};
extern StagePathTableRecord StagePathTable;
struct GemPathWork {
    KwVector world;   // where the piece is now
    KwVector centre;  // centre of the bounding box of the path's points
};
// The path a piece's scale x picks, or null without a usable one.
const StagePath* GemPathOf(const TaskWork* work);
// Moves along the piece's path by `distance` (backward when negative); 1
// when the move passed the path's start point. A path with flags, without
// points or of no length anywhere leaves everything as it is (0).
int PathMoveAdvance(const TaskWork* work, std::int32_t* segment, float* fraction, float distance,
                    KwVector* position, Angle* heading);
void PathBoxCentre(const TaskWork* work, KwVector* centre);
void GemPathInit(Task* task);
void GemPathExec(Task* task);
void GemPathPass(Task* task);
void GemPathQueuedDraw(Task* task);
void GemPathDestruct(Task* task);
GemPathWork* GemPathWorkOf(Task* task);

// ---- Search boxes and the pause hint ---------------------------------------------------------------
// "SCHBOX" / "searchbox" and the sunglasses box "SGSCHBOX" / "SG_SEARCHBOX":
// a reader gets the next hint about the hunt's current target in the message
// window; then the box rises, spinning, and is gone. For 301 frames after a
// reading (and for good once the third hint was read) every other box is
// dimmed and cannot be read. The hints read stay for the pause screen.
inline constexpr int SearchBoxReadCode = 50;
inline constexpr int PauseHintPageFrames = 180;
struct SearchBoxRecord {
    float fade;       // 0.4 busy .. 1.0
    float open;       // lid light 0..1
    Angle facing;
    KwVector ground;  // where the ground shade is drawn
    Angle spin;
    Angle bobPhase;
    float bob;
    Task* window;     // the message window this box opened
    bool groundFound;
};
extern Task* SearchBoxManager;
extern std::int32_t LastHintRead;
extern const char* PauseHintTexts[3];
extern Task* PauseHintTask;
void SearchBoxManStart();
void SearchBoxManExec(Task* task);
std::int32_t SearchBoxBusy();
void PauseHintStart();
void PauseHintExec(Task* task);
void PauseHintDisplay(Task* task);
void PauseHintDestruct(Task* task);
void SearchBoxInit(Task* task);
void SgSearchBoxInit(Task* task);
void SearchBoxExec(Task* task);
void SearchBoxDisplay(Task* task);
void SearchBoxLateDisplay(Task* task);
void SearchBoxDestruct(Task* task);
SearchBoxRecord* SearchBoxRecordOf(Task* task);
// The pause hint's timer after one frame with the owner's pad (16 bits, as the
// pages count it): button 0x10000 pages on, 0x20000 back, neither held counts on.
std::uint16_t PauseHintPageStep(std::uint16_t timer, std::uint32_t held, std::uint32_t pressed);

// ---- Flute pedestals and their links ----------------------------------------------------------------
// "GRBDAI": a stone stand where a character who knows the melody plays the
// flute. Playing switches on the pedestal's link id (rotation x & 7) in the
// low byte of StageOnceFlags, and every linked object of that id (warp hole,
// door, ring group, platform, item box, springs) appears or opens. The bit
// outlives the pedestal; only the stage resets clear it.
inline constexpr int PedestalLinkCount = 8;
inline constexpr int PedestalPlayCode = 45;      // offered at an inactive pedestal
inline constexpr int PedestalReplayCode = 46;    // offered at an active one
inline constexpr int PedestalNoMelodyCode = 48;  // the gesture of a character without the melody
inline constexpr int PedestalFirstText = 28;     // 28 + 2c cannot play, 29 + 2c only once
inline constexpr int PedestalTextsNeeded = 114;
struct PedestalRecord {
    MovableLandSlot* land;  // the stand's node in the dynamic land (null: not entered)
    Task* window;        // the message window this pedestal opened
    std::int16_t seenRow;  // the player's motion row the last frame (the 82 -> 83 change)
};
extern Task* PedestalRegistry[PedestalLinkCount];
void PedestalInit(Task* task);
void PedestalExec(Task* task);
void PedestalDisplay(Task* task);
void PedestalDestruct(Task* task);
PedestalRecord* PedestalRecordOf(Task* task);
std::uint8_t PedestalLinkOf(const TaskWork* work);
// 1 when the link id is active (0 for an id above 7).
std::int32_t PedestalIsActive(std::uint32_t id);
// The trigger point of a link: (0, 0, 0) once its bit is set, else the
// registered pedestal's position; 0 (out untouched) without either.
std::int32_t PedestalPosition(std::uint32_t id, KwVector* out);
// The texts a pedestal shows the character (-1: none): the system texts when
// the table has at least 114, else null (the caller shows the fall-backs).
const char* PedestalText(int characterId, bool onlyOnce);
extern const char* const PedestalCannotPlayText;
extern const char* const PedestalOnlyOnceText;

// ---- Wave sums ----------------------------------------------------------------------------------------
// The sum of three sine terms for a 16-bit time: amplitude x sine(speed x t).
struct WaveTerm {
    std::int32_t speed;
    float amplitude;
};
float WaveSum3(std::uint32_t t, const WaveTerm table[3]);

// ---- Linked door ---------------------------------------------------------------------------------------
// "GDDOOR" / "DOORT": a stone panel in an invisible solid frame that grinds
// open, shaking, over 55 x (scale y + 1) units once its link is active, and is
// gone for good after. Rotation x: bits 0-2 link, 0x100 slides sideways,
// 0x200 toward local -x. "DOORT" is the hatch lying on the floor.
inline constexpr float DoorTravelUnit = 55.0f;
inline constexpr float DoorStep = 1.0f / 12.0f;
struct DoorRecord {
    float open;          // the panel's travel so far
    std::uint8_t lying;  // 1 for "DOORT"
};
extern const WaveTerm DoorShakeX[3], DoorShakeY[3], DoorShakeZ[3];
void DoorInit(Task* task);
void DoorLyingInit(Task* task);
void DoorExec(Task* task);
void DoorDisplay(Task* task);
void DoorDestruct(Task* task);
DoorRecord* DoorRecordOf(Task* task);
bool DoorLying(Task* task);

// ---- Triggered ring groups --------------------------------------------------------------------------
// "GDDRNGL"/"GDDRNGC" wait for a pedestal link, "SWDRNGL"/"SWDRNGC" for a
// switch; then their rings appear one after another in a wave running away
// from the trigger point. Collected rings are remembered across despawns.
enum class TriggeredRingKind : std::uint8_t { PedestalLine, PedestalCircle, SwitchLine, SwitchCircle };
struct TriggeredRingWork {
    RingGroupSlot slots[8];
    KwVector points[8];
    KwVector source;          // the trigger point the delays are measured from
    TriggeredRingKind kind;
};
void GdRingLineInit(Task* task);
void GdRingCircleInit(Task* task);
void SwRingLineInit(Task* task);
void SwRingCircleInit(Task* task);
void TriggeredRingExec(Task* task);
void TriggeredRingDisplay(Task* task);
void TriggeredRingDestruct(Task* task);
TriggeredRingWork* TriggeredRingWorkOf(Task* task);
// The frames a ring at distance d from the trigger point waits.
std::uint16_t TriggeredRingDelay(TriggeredRingKind kind, float distance);

// ---- Linked platform, item box and springs ------------------------------------------------------------
// "GDASIBA": a floating platform, hidden until its link is played, then after
// up to 160 frames sparkles gather, it fades in over 80 frames and stays as a
// bobbing solid. "GDITEMBOX", "GDSPRING", "GDSPRINGB": markers that make a
// floating item box or a spring in their place once the link is active.
struct LinkedPlatformRecord {
    MovableLandSlot* land;  // the platform's node in the dynamic land
    float alpha;            // fade-in 0..1
    float bob;              // vertical offset
};
void LinkedPlatformInit(Task* task);
void LinkedPlatformExec(Task* task);
void LinkedPlatformSolidDisplay(Task* task);
void LinkedPlatformFadeDisplay(Task* task);
void LinkedPlatformDestruct(Task* task);
LinkedPlatformRecord* LinkedPlatformRecordOf(Task* task);
// The countdown from the trigger point to the platform: min(0.8 d, 160).
std::uint16_t LinkedPlatformCountdown(float distance);
void LinkedItemBoxInit(Task* task);
void LinkedItemBoxExec(Task* task);
void LinkedSpringInit(Task* task);
void LinkedSpringBInit(Task* task);
void LinkedSpringExec(Task* task);
std::uint8_t LinkedSpringLinkOf(const TaskWork* work);

// ---- Sunglasses item box and springs -----------------------------------------------------------------
// "SGITEMBOX"/"SG_ITEMBOX", "SGSPRING"/"SG_SPRA", "SGSPRINGB"/"SG_SPRB": an item
// box and two springs drawn only on the screen of a player wearing the
// sunglasses, and touched only by such players (by distance, no collision).
inline constexpr float SgItemBoxReach = 15.0f;
inline constexpr float SgSpringReach = 14.0f;
void SgItemBoxExec(Task* task);
void SgItemBoxDisplay(Task* task);
void SgItemBoxSortedDisplay(Task* task);
void SgItemBoxDestruct(Task* task);
// The item index of a box's scale x: truncated, 11 or more as 10.
std::int32_t SgItemIndexOfScale(float scaleX);
std::int32_t SgItemBoxIndex(Task* task);
void SgSpringExec(Task* task);
void SgSpringBExec(Task* task);
void SgSpringDisplay(Task* task);
void SgSpringLaunch(Task* task, int variant);
// The grow-in step the item boxes share: scale z to 1 by 0.11 a frame (at
// once while time stands still), then mode 2; spin (scale y) + 5.
void ItemBoxGrow(Task* task, TaskWork* work);

// ---- Linked warp hole ----------------------------------------------------------------------------------
// "GDWARPHOLE": two swirling holes (position = end A, scale = end B) that open
// over 80 frames once the link (rotation x & 7) is active and then carry a
// player who steps into one end to the other. Open for the rest of the stage.
inline constexpr float WarpHoleCapture = 15.0f;
inline constexpr std::uint8_t WarpHoleCooldown = 60;
struct WarpHoleRecord {
    float size;      // opening progress 0..1
    float radius;    // 0..10
    Task* swirlA;
    Task* swirlB;
    std::int16_t travellerA;  // player carried from A to B, -1 none
    std::int16_t travellerB;
};
void LinkedWarpHoleInit(Task* task);
void LinkedWarpHoleExec(Task* task);
void LinkedWarpHoleDestruct(Task* task);
WarpHoleRecord* WarpHoleRecordOf(Task* task);

// ---- Stage start and end ---------------------------------------------------------------------------
void GemHooksInstall();
void GemHooksRemove();
