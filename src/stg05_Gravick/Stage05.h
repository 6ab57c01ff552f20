#pragma once
// Stage 05, Gravick: a treasure hunt over a hilly night landscape with a pit.
// The module (start, end, per-frame work with the fall rescue, the night sky),
// its object list, and the stage's own objects: solid walls, ghost trains on
// their tracks with the turntable and the mist gates, swaying scenery, fire
// statues, the liftable ornament, barrels, sheds and gravestones.
#include "graphics/kw/KwObject.h"
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct CollisionShape;
struct KwGcModel;
struct KwTexList;

// ---- The module ----------------------------------------------------------------------------

extern ModuleRecord Stage05Record;
// Registers the module with the module table under "stg05".
void Stage05Register();
void Stage05Select();
void Stage05Start();
void Stage05End();
std::int32_t Stage05Exec();
void Stage05BgDisplay(Task* task);
void GravickMotionsRegister();
void GravickMotionsUnregister();
// The stage's object list (88 rows).
extern const ObjectList Stage05ObjectList;
inline constexpr int Stage05ObjectRows = 88;

// The fall rescue: one state byte per player in the manager's timer (low byte
// player 1, high byte player 2): 0 armed, 1..120 lifting, 255 spent.
extern Task* ObjSetManTask;
void ObjSetManExec(Task* task);
void ObjSetManExecFree(Task* task);
inline constexpr float RescueArmHeight = -1482.0f;
inline constexpr std::uint8_t RescueSpent = 255;
// The upward push of one lifting frame at that height.
float RescueLift(float height);
std::uint8_t RescueState(const Task* manager, int player);
void RescueStateSet(Task* manager, int player, std::uint8_t state);

// ---- Solid walls (KORWALL, KORWALL_S, KORSASI) -----------------------------------------------

void KorWallInit(Task* task);
void KorSasiInit(Task* task);
void KorWallExec(Task* task);
// The land node the wall registered (null before its set-up).
KwObject* KorWallLandNode(Task* task);

// ---- Breakable props and gravestones -----------------------------------------------------------

void DrumCanInit(Task* task);    // DRMCN: breaks on an attack, 100 points
void ShedInit(Task* task);       // GKSHED: breaks on any contact, no points
void GraveStoneInit(Task* task); // GRVSTONE: solid, its ornament swings

// ---- Swaying scenery -----------------------------------------------------------------------

void SceneryTimInit(Task* task);
void SceneryKusaInit(Task* task);
void SceneryKakasiInit(Task* task);
void SceneryFencesInit(Task* task);
void SceneryFenceInit(Task* task);
void SceneryWoodeadInit(Task* task);
void ScenerySmallInit(Task* task);  // GVK_SM
void SceneryBigInit(Task* task);    // GVK_BG
void SceneryExec(Task* task);
// What a scenery object keeps beside its TaskWork.
struct SceneryRecord {
    std::int32_t kind;
    float swaySpeed;
    float swayOffset;
};
SceneryRecord* SceneryRecordOf(Task* task);
inline constexpr std::uint8_t ScenerySwayCooldown = 30;

// ---- Fire statue and liftable ornament -----------------------------------------------------

void FireStatueInit(Task* task);  // FIRZIZ
void FireStatueExec(Task* task);
// What a stage makes its own of a fire statue: its look, the water it may
// stand in and the sound it keeps going while it burns. A statue in water
// lights again only with its head above the surface, and breathes no flame
// from a mouth under it.
struct FireStatueStyle {
    TaskFunc display;
    // The water surface under a point (far below everything where there is
    // none); null: a dry stage.
    float (*waterHeight)(const KwVector* at);
    std::int32_t fireSound;  // played while burning; negative: none
    const char* source;      // the owner name of its memory
};
struct FireStatueRecord {
    std::int32_t opening;   // 0..0x18e3
    float mouthOffset;
    std::int32_t putOut;    // frames left of the put-out hold
    const FireStatueStyle* style;
    bool drowned;           // put out with its head under water: out until the next strike
};
// The placed statue's set-up in the given style (the range check first).
void FireStatueSetUp(Task* task, const FireStatueStyle* style);
FireStatueRecord* FireStatueRecordOf(Task* task);
inline constexpr std::int32_t FireStatueOpen = 0x18e3;
// The statue's models drawn at its place: body (through the sorted queue when
// `bodySorted`), the mouth at its offset, the lid at its opening.
void FireStatueDraw(Task* task, KwTexList* textures, KwGcModel* body, KwGcModel* mouth, KwGcModel* lid,
                    bool bodySorted);
// One flame puff; null when no task can be had.
Task* JizooFireCreate(const KwVector* position, const KwVector* velocity, float size);
void JizooFireExec(Task* task);
void OrnamentInit(Task* task);    // PICKOR1
// The liftable object's set-up with a stage's own display (the range check
// first): carried, thrown and its first lift may free an animal.
void LiftableObjectSetUp(Task* task, TaskFunc display);

// ---- Ghost trains, turntable and gates -------------------------------------------------------

inline constexpr int TrainSlots = 10;
extern Task* TrainRegistry[TrainSlots];
// One track: kind 0 (a point list) is followed, any other kind stands still.
struct TrainTrack {
    std::int16_t kind;
    std::int16_t count;
    float length;
    const float (*points)[3];
};
inline constexpr int TrainTrackCount = 5;
extern const TrainTrack* TrainTracks[TrainTrackCount];
// A place on a track or line: the segment and the fraction along it.
struct TrainPlace {
    std::int32_t index;
    float fraction;
};
// Moves a place by d along a closed track; the new position and heading. True
// when the loop's end was passed. A track that cannot be followed (no points,
// zero length) leaves the place as it is.
bool TrainPathMove(const TrainTrack* track, TrainPlace* place, float d, KwVector* position, std::int32_t* heading);
// Moves a place by d along a straight line of unit length `unit`; true when an
// end was passed. A unit of 0 or less leaves the place as it is.
bool TrainLineMove(float unit, TrainPlace* place, float d, KwVector* position);
float TrainProgressPercent(const TrainTrack* track, std::int32_t index, float fraction);
Task* TrainFindById(int id);
Task* TrainFindNearest(const KwVector* point, KwVector* out);
void TrainUnregister(Task* task);
// The 16-bit heading from b toward a.
std::int32_t AngleYToward(const KwVector* a, const KwVector* b);
void TrainInit(Task* task);     // GSTRAIN
void TrainExec(Task* task);
void TerminalInit(Task* task);  // TERMINAL
void TerminalExec(Task* task);
void TrainGateInit(Task* task); // GSGATE
// The engine's smoke and the gates' mist (ARGB).
inline constexpr std::uint32_t TrainSmokeColour = 0xffc090ffu;
inline constexpr std::uint32_t TrainGateMistColours[3] = {0x908050ffu, 0x90ff5080u, 0x90ffffffu};
struct TrainRecord {
    std::int32_t carYaw, carLean;
    TrainPlace rear;
    std::int32_t pitchA, rollA, pitchB, rollB;
    float bob;
    float speed;
    std::int32_t heading;
    float centre[3];
    float fade;
    bool stuck;        // its track or line cannot be followed: it stands still
    KwObject car;      // the car's land node
};
TrainRecord* TrainRecordOf(Task* task);
struct TerminalRecord {
    std::int32_t angle;
    KwObject node;  // the table's land node
};
TerminalRecord* TerminalRecordOf(Task* task);
