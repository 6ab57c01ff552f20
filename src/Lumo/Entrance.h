#pragma once
// The race entrance (garden areas 5 and 8): the menu manager that leads from
// the counter through the race kind, the pet and the course to the race, its
// message bar, backdrop, information window and menu pieces, the race
// opponents, the elevator that brings the entrants up, the lamps, the race
// gate and the intro camera.
#include "src/Lumo/Lumo.h"

#include <cstdint>

struct CameraBlock;
struct CameraEntry;

// ---- Menu manager ----------------------------------------------------------------------------------

// The manager's work is `EntranceMenuWork` (LumoServices.h, shared with the
// title plates), reached through `EntranceMenu`.
void AL_EntranceMenuManagerCreate();
void AL_EntranceMenuManagerExecutor(Task* task);
void AL_EntranceMenuManagerDestructor(Task* task);
// The unlock rule on the race progress (courses 0..3 all won unlock kinds 1
// and 2; with one of garden flags 0x30 and one of 0xC0 also 3 and 4).
void AL_EntranceUnlock();
// The race kinds shown for a garden entry kind (0 a visit, 1 a two-player race).
std::int32_t AL_EntranceKindCount(std::int32_t entryKind);
// Race progress bytes of the working copy.
std::int8_t AL_RaceKindState(int kind);
std::int8_t AL_RaceLevelWon(int course);
std::int8_t AL_RaceLevelEntered(int course);
// The level grid's size for a race kind (8 or 12 levels for kind 2, 4 else).
int AL_EntranceGridLevels(std::int32_t kind);
// The grid's back row: 3 once course 10 is won at level 7, 2 before; 1 for kinds 3 and 4.
int AL_EntranceGridBackRow(std::int32_t kind);
// A level's mark in the lists (0 won, 1 next tried, 2 next never tried, 3 locked).
int AL_EntranceLevelMark(int level, int won, int entered);
// One manager input step of the course-list states (exposed for their rules):
// the one-column list, the level grid and the two-player list.
void AL_EntranceColumnListInput(EntranceMenuWork* w, std::uint32_t menu);
void AL_EntranceGridInput(EntranceMenuWork* w, std::uint32_t menu);
void AL_EntrancePartyListInput(EntranceMenuWork* w, std::uint32_t menu);
// The frames the manager has to wait in its last state before A starts the race.
inline constexpr int EntranceStartLock = 30;

// ---- Message bar, backdrop and information window --------------------------------------------------

void EntranceMessageBarCreate(Task* parent);
void EntranceMessageBarSet(int message);
void EntranceMessageBarAdd(int message);
// Shows the two-line message (53 and 54) or, with -1, empties the bar.
void EntranceMessageBarSetPair(int message);
void EntranceBackdropCreate(Task* parent);
void InfoWindowCreate(Task* parent);
// A race time {minutes, seconds, frames} in name-font codes (8 codes and a 0 end).
void EntranceTimeCodes(const std::uint8_t time[3], std::uint8_t out[9]);
// The menu pieces of the race kinds and the courses.
void RaceSelectMenuCreate(Task* parent);
void CourseListCreate(Task* parent, std::int32_t kind);
// A race-kind panel's spring: the panel's start x for a screen ratio.
float RaceSelectStartX(float ratio);
// The slide-out wait of a panel from its delay (compared signed: it may be negative).
bool RaceSelectLeaveWaitOver(int frames, int delay);
// The messages of the grid levels.
int EntranceLevelMessage(std::int32_t kind, int level);

// ---- Race opponents --------------------------------------------------------------------------------

struct OpponentLineup {
    std::int32_t keepOrder;    // 0 shuffle the seven slots, 1 keep them
    std::int32_t featured;     // 0..6
    std::int32_t templates[7]; // 0 empty
};
static_assert(sizeof(OpponentLineup) == 36);
struct OpponentTemplate {
    std::uint8_t name, kindCode, lookA, lookB, headBall, unused5;
    std::uint8_t parts[4];     // record 0xD5..0xD8
    std::uint8_t jewel, monotone, itemRule, unused13[3];
    float pairs[4][2];         // {base, spread}
    std::int32_t skillMode, skillTotal;
    std::int16_t skillPairs[7][2];
};
static_assert(sizeof(OpponentTemplate) == 84);
inline constexpr int OpponentTemplateCount = 115, OpponentLineupRows = 62, OpponentSlots = 7;
// Template n of the table (null outside it).
const OpponentTemplate* RaceOpponentTemplate(int n);
// The lineup row of a race kind and row (null outside the tables).
const OpponentLineup* RaceOpponentLineup(std::int32_t kind, int row);
// The lineup row of the current choice (null for kind 5 and unknown rows).
const OpponentLineup* RaceOpponentLineupOfChoice();
// Seven opponent records and the featured opponent's preview record.
extern std::uint8_t RaceOpponentRecords[OpponentSlots][PetRecordSize];
extern std::uint8_t RaceOpponentPreview[PetRecordSize];
void RaceOpponentsLoad();
void RaceOpponentsBuild(const OpponentLineup* row);
// Fills a record from template number n (numbers outside the table build the empty template).
void OpponentRecordBuild(int n, std::uint8_t* record);
void OpponentRecordBuildFrom(const OpponentTemplate& t, std::uint8_t* record);
// The names of the opponents (0 Japanese, 1 the others): entry 0 empty.
extern const std::uint8_t RaceOpponentNames[2][7][8];

// ---- Elevator, lamps, gate and intro camera --------------------------------------------------------

extern Task* EntranceElevatorTask;
extern Task* EntranceElevatorPets[8];
Task* ALO_EntranceElevatorCreate();
void EntranceElevatorLoadPets();
void EntranceElevatorStart();
void EntranceElevatorPetsArrive();
int EntranceElevatorPetStand(Task* pet);
// The elevator's platform offset and door opening (for the lift's pictures).
struct EntranceElevatorView {
    float door, platform;
};
EntranceElevatorView EntranceElevatorViewOf(Task* task);

extern Task* EntranceLampManagerTask;
extern Task* EntranceGateTask;
Task* ALO_EntranceLampCreate(float x, float y, float z);
void ALO_EntranceLampManager(Task* task);
// The lamps' current light texture (16..31).
int ALO_EntranceLampTexture();
Task* ALO_EntranceGateCreate();

struct EntranceCameraStatics {
    std::int32_t state;
    float vertical, depth;
    std::int32_t frames;
    float depthFactor, heightFactor;
    float eye[3];
    std::int32_t angle[3];
};
extern EntranceCameraStatics EntranceCameraState;
void AL_EntranceCameraFunc(CameraBlock* block, CameraEntry* entry);
// One step of the intro camera (confirm: the active pad's confirm press this frame).
void AL_EntranceCameraStep(bool confirm);
// The entrance's pieces the area master makes: lamps, gate and elevator.
void AL_EntrancePiecesCreate();
// The intro camera one level above player 1's top camera level (the level, -1
// when the camera refused it), and its release when the entrance ends.
extern std::int32_t EntranceCameraLevel;
int AL_EntranceCameraInstall();
void AL_EntranceCameraRelease();
