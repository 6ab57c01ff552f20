#pragma once
// The pet race (garden area 4): the race the entrance chose, the course entry it
// means, the race master's state, the racer slots with their places, the race
// camera, the screen managers and the ceremony's rewards. Lumo.h includes this
// header.
#include <cstddef>
#include <cstdint>

struct Task;

// The entrance's race choice: the kind (0 beginner, 1 jewel, 2 challenge,
// 3 dark, 4 hero, 5 party), the course of the progress table (0..12), the
// 0-based level and the entrants' records per starting slot (null empty).
struct RaceChoiceRecord {
    std::int32_t kind, course, level;
    std::uint8_t* entrants[8];
};
extern RaceChoiceRecord RaceChoice;
// Player pets of a party race (slots 2..5 that hold an entrant); written at the
// race's set-up.
extern std::int8_t RacePlayerCount;

enum : std::int32_t { RaceBeginner = 0, RaceJewel, RaceChallenge, RaceDark, RaceHero, RaceParty };

struct RaceCourseEntry {
    std::int32_t lineup, gardenKind, course, cameraSet, prize;
};
// The entry of the current race choice (null for an unknown kind or row).
const RaceCourseEntry* ALR_GetCourseEntry();

struct RaceCourse {
    const char* name;
    float start[3];
    std::int32_t angle;
    std::int32_t wide;
    const char* map;
};
inline constexpr int RaceCourseCount = 10;
extern const RaceCourse RaceCourseTable[RaceCourseCount];
// The introduction's beat (frames) of a race kind.
std::int32_t ALR_Beat(std::int32_t kind);
// The introduction's frames: a slot's pop-in and the start signal of a race kind.
std::int32_t ALR_IntroEffectFrame(std::int32_t beat, int slot);
std::int32_t ALR_StartSignalFrame(std::int32_t kind);

void ALR_StagePrologue();
void ALR_StageEpilogue();

// Race states of the master.
enum : std::uint32_t {
    RaceOpening = 0, RaceLineUp = 2, RaceRunning = 3, RaceGoalState = 4, RaceFadeWhite = 5, RaceCeremonySetUp = 6,
    RaceFadeIn7 = 7, RaceFadeIn = 8, RaceCeremony = 9, RaceEmblem = 10, RaceLeave = 11, RaceDone = 12,
};

struct RaceSlot {
    std::uint32_t place, finished, shownPlace, holdTimer;
    Task* pet;
};
struct RaceResult {
    std::uint32_t racers, finished;
    Task* order[8];
};
extern RaceSlot ALR_Slots[8];
extern RaceResult ALR_Result;
extern std::uint32_t ALR_SlotOrder[8];
extern Task* ALR_MasterTask;
extern std::uint32_t ALR_CurrentCourse, ALR_ClockRunning, ALR_EmblemEarned;
// The winner's and the player's pet's times {minutes, seconds, frames}.
extern std::uint8_t ALR_WinnerTime[3], ALR_PlayerTime[3];
std::uint32_t ALR_RaceState();
void ALR_SetRaceState(std::uint32_t state);
// The introduction's frame timer and mode (0 music, 1 running, 2 done).
std::uint32_t ALR_IntroTimer();
std::uint32_t ALR_IntroMode();

void ALR_CreateRacers();
void ALR_RacerGoal(Task* pet);
void ALR_UpdatePlaces();
// The ceremony set-up of state 6: rewards, records, podium, ceremony camera.
void ALR_CeremonySetUp();
Task* ToyPresenterCreate(std::int32_t toy, std::int32_t gardenToy);

// ---- Racers ---------------------------------------------------------------------------------------

void ALR_RacerExecutor(Task* task);
void ALR_RacerDisplay(Task* task);
void ALR_RacerDestructor(Task* task);
int ALR_RacerWaterCheck(Task* task);
// The water level at a course progress of a course (-100000 outside its zones).
float ALR_WaterLevel(std::uint32_t course, float progress);
void ALR_PickFreeLane(Task* task);
std::int32_t ALR_TakeFreeLane();
void ALR_FreeLanesReset();
// Speeds of the movement steps for a skill value s, stamina and sprint.
float ALR_RunSpeed(std::int32_t s, std::int32_t stamina, bool sprint);
float ALR_FlySpeed(std::int32_t s, std::int32_t stamina, bool sprint);
float ALR_SwimSpeed(std::int32_t s, std::int32_t stamina, bool sprint);
float ALR_ClimbSpeed(std::int32_t s, std::int32_t stamina, bool sprint);
// The chance that a running pet of run value s trips at a 50th frame (0 at s <= 150).
float ALR_TripChance(std::int32_t s, bool fed);
// The swim motion row for a swim value s.
int ALR_SwimMotion(std::int32_t s);
// The eating sequence's limited step for a skill value (never below 1).
std::int32_t ALR_EatLimit(std::int32_t skill);
int ALR_BhvStartIdle(Task* task);
int ALR_BhvRun(Task* task);
int ALR_BhvRunFed(Task* task);
int ALR_BhvTrip(Task* task);
int ALR_BhvSwim(Task* task);
int ALR_BhvFly(Task* task);
int ALR_BhvJump(Task* task);
int ALR_BhvClimb(Task* task);
int ALR_BhvGoalRun(Task* task);
int ALR_BhvToPodium(Task* task);
int ALR_BhvPodiumCheer(Task* task);
int ALR_BhvPodiumStand(Task* task);
// The race ground test: course progress and the steering point along the lane;
// 1 when the pet lies within a track segment.
int AL_RaceTrackStep(Task* task);
int AL_RaceTrackNearest(const float point[3]);
// Racer words of PetWork: current and target stamina.
std::int32_t ALR_Stamina(Task* task);
std::int32_t ALR_StaminaTarget(Task* task);

// ---- Screen managers --------------------------------------------------------------------------------

void ALR_ADV_StartManagerCreate();
void ALR_ADV_GoalManagerCreate();
void ALR_ADV_CongraManagerCreate();
void ALR_ADV_TryAgainManagerCreate();
void ALR_ADV_MapManagerCreate();
// The course map's texture list (the course's picture and "map_all"): built at
// the set-up, released by the master's destructor; the map is not shown without it.
void ALR_ADV_MapTextureLoad();
void ALR_ADV_MapTextureFree();
struct KwTexList;
KwTexList* ALR_ADV_MapTexList();
void ALR_ADV_RankManagerCreate(int slot);
void ALR_ADV_StaminaManagerCreate(int slot);
void ALR_ADV_TimeManagerCreate();
// The opening's end: the time, map, rank and stamina managers.
void ALR_ADV_ManagersCreate();
// A sprint press of a slot's pet: the gauge's cooldown, target and drain.
struct SprintGauge {
    std::int32_t cooldown;
    std::int32_t pressed;
};
// One update of a slot's stamina: a press (when the cooldown allows) lowers the
// target by 2,000; the current stamina drains toward it by
// (current - target) / 1,000 + 18 a frame; returns 1 while sprinting.
int ALR_StaminaStep(Task* pet, SprintGauge* gauge, bool press);
// The frames of the 69-frame race picture sheet {width, height, ox, oy, l, t, r, b, texture, attributes}.
struct RaceSpriteFrame {
    std::int16_t width, height, ox, oy, left, top, right, bottom;
    std::uint16_t texture, attributes;
};
extern const RaceSpriteFrame ALR_ADV_Frames[69];

// ---- Race camera --------------------------------------------------------------------------------------

struct RaceCameraCell {
    std::uint8_t used, targetMode, eyeMode;
    float target[3], eye[3], eyeStep[3];
    std::uint32_t eyeFrames;
    float progress;
};
inline constexpr int RaceCameraCellMax = 160, RaceCameraCellBytes = 96;
// Decodes a camera file into cells: stops at the first unused cell, at 160 cells
// or at the file's end (a partial cell is not taken); returns the cells taken.
int ALR_CameraCellsDecode(const std::uint8_t* data, std::size_t size, RaceCameraCell* cells, int capacity);
struct RaceCameraRecord {
    std::uint32_t mode;
    float eye[3], target[3];
    void (*function)(int record);
    std::uint8_t slot;
    std::int16_t nextCell;
    float time;
    std::uint16_t phase;
    std::uint16_t targetMode, eyeMode, eyeFrames;
    float eyeStep[3], eyeOffset[3];
};
extern RaceCameraRecord ALR_CameraRecords[8];
extern RaceCameraCell ALR_CameraCells[RaceCameraCellMax];
extern std::int32_t ALR_CameraCellCount;
extern std::uint16_t ALR_CameraShown[4];
extern std::int32_t ALR_CameraRequest;
void ALR_CameraManagerCreate(std::int32_t cameraSet);
void ALR_CameraDataLoad(std::int32_t cameraSet);
void ALR_OpeningCamera(int record);
void ALR_FollowCamera(int record);
// The garden core's name for a race camera's per-frame key follower (camera 0..7).
void AL_RaceCameraKeyStep(int camera);
void ALR_CeremonyCamera(int record);
void ALR_CameraSwitchToFollow();
void ALR_PartyCameraTarget();
extern Task* ALR_CameraManagerTask;

// ---- Course objects and hazards -------------------------------------------------------------------

struct ObjectList;
// The race's object list of twelve rows (decorations, cube, box, tree, log,
// crab, guide robot and the four invisible volumes).
extern const ObjectList ALR_ObjectList;
void ALO_RacePitfallCreateAll();
void ALO_RaceKarimonoCreateAll();
// A racer's introduction: a child of the pet that pops it in over 150 frames.
Task* AL_RacerIntroEffect(Task* pet);
// The holder's fields of a course record from the holder's pet record.
void AL_RaceRecordHolderCopy(std::uint8_t* record, const std::uint8_t* pet);
// The race picture sheet's texture list ("AL_RACE_ADV_TEX"; null before the set-up).
struct KwTexList;
KwTexList* ALR_AdvTexList();
// The garden kind's race object textures (its lamp glows are frames 0 and 1).
KwTexList* ALR_ObjTexList();
// The race water's 23-entry texture list that every race land shares: the race
// loads its garden kind's water pictures into it.
KwTexList* ALR_WaterTexList();
// The race course's water sheets: one chunk water task each, drawn with the
// shared water list; the number of tasks made.
int ALR_WaterStart();

void ALO_RaceTreeInit(Task* task);
// A race tree's own fields beside its work: the three hanging fruits' sizes
// (the second drops as the race fruit), the branches' sway A and the hanging
// fruits' sway B (angle and amplitude in degrees), the branch counter of a
// draw, the rustle latch, the sway level (0..1) and the shake angle.
struct ALO_RaceTreeWork {
    float fruitSize[3];
    std::int32_t angleA;
    float amplitudeA;
    std::int32_t nodeCounter;
    std::int32_t angleB;
    float amplitudeB;
    std::int32_t rustleArmed;
    float sway;
    std::int32_t shakeAngle;
};
ALO_RaceTreeWork* ALO_RaceTreeWorkOf(Task* task);
// Standing until a pet's call (field code 0xAF) knocks it, shaking for the
// caller's POWER time, then dropping its fruit; the sway settles by itself.
void ALO_RaceTreeExec(Task* task);
void ALO_RaceTreeDisp(Task* task);
void ALO_RaceTreeDrawModel(Task* task);
void ALO_RaceFruitDisp(Task* task);
// The guide robot's role from its first placed angle (0..5; 5 the starter) and
// the role's first motion row.
int ALO_RaceKibRole(std::int32_t angle);
int ALO_RaceKibFirstRow(int role);
// The props a role's robot holds in the hand of node 6 and of node 8 (null: none).
struct ALO_RaceKibProps {
    const char* hand6;
    const char* hand8;
};
extern const ALO_RaceKibProps ALO_RaceKibPropTable[6];
// Node n of a robot's own model copy (depth-first), null when it has none.
struct KwObject;
const KwObject* ALO_RaceKibNode(Task* task, int node);
void ALO_RaceKibInit(Task* task);
void ALO_RaceBoxInit(Task* task);
// A race fruit at a position with a start velocity (null: at rest).
Task* ALO_RaceFruitCreate(const float* velocity, const float* position);
void ALO_RacePitfallExecutor(Task* task);
// The borrowing puzzle: the answer 0..3, the four answer panels and the borrow toys.
struct ALO_RacePanel {
    Task* task;
    Task* pet;
    Task* waiting;
    std::int32_t delivered;
    std::int32_t picture;   // 0 normal, 1 right, 2 wrong
    std::int32_t verdicts;
};
extern std::int32_t ALO_RaceKarimonoAnswer;
extern ALO_RacePanel ALO_RacePanels[4];
extern Task* ALO_RaceKariToys[4];
void ALO_RaceKarimonoAnswerPanelExecutor(Task* task);
// A place at a panel for a pet carrying a toy: 1 at the panel, 0 waiting, 4 none.
int ALO_RaceKarimonoAssignPanel(Task* pet);
Task* ALO_RaceKariToyCreate(std::uint8_t slot, const float* position, std::int32_t heading, const float* velocity);
// A new borrow toy at a slot's place (after the slot's toy was carried and let go).
Task* ALO_RaceKariToyRespawn(int slot);
Task* FallObjectCreate(const float* position);
void FallObjectExecutor(Task* task);
