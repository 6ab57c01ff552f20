#pragma once
// The treasure hunts' stage objects: the sparkle particle, the gem pieces'
// looks (GemStyle) and the gem-found sign, the gem pieces that stand for the
// hunt's targets, and the pieces that travel along the stage's closed paths.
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

// ---- Stage start and end ---------------------------------------------------------------------------
void GemHooksInstall();
void GemHooksRemove();
