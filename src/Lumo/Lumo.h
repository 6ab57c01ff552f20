#pragma once
// The garden: the module "LUMOMAIN" (record "ALMAIN  ", stage 90) that holds the
// garden's areas together, the areas' modules and masters, the world registry of
// everything a pet can notice, and the GardenBuffer the garden keeps between
// visits (with its file), and the later garden services the areas call.
#include "src/Lumo/GardenChecksum.h"
#include "src/Lumo/GardenItem.h"
#include "graphics/kw/KwMatrix.h"
#include "src/Lumo/PetBody.h"
#include "src/Lumo/LumoServices.h"
#include "src/Lumo/PetMind.h"
#include "src/Lumo/Race.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <array>
#include <cstddef>
#include <cstdint>

struct KwTexList;

// ---- The module ----------------------------------------------------------------------------------

extern ModuleRecord LumoMainRecord;
// Registers "LUMOMAIN" with the module table (from the built-in module list).
void LumoRegister();
// The race module's row "lumo_race" of the game's module table.
void RaceRegister();
std::int32_t LumoMainProlog();
void LumoMainEpilog();
void LumoMainConstructor();
void LumoMainDestructor();
void LumoMainExec(Task* task);

// Area numbers (`GardenArea`): -1 none.
enum : std::int32_t {
    AreaNone = -1,
    AreaNeut = 1,
    AreaHero = 2,
    AreaDark = 3,
    AreaRace = 4,
    AreaEntranceInside = 5,
    AreaKinder = 6,
    AreaLobby = 7,
    AreaEntrance = 8,
    AreaStadium = 9,
    AreaKarateInside = 10,
    AreaKarate = 11,
    AreaOdekake = 12,
};
extern std::int32_t GardenCurrentArea, GardenPreviousArea, GardenNextArea;
// The scene light entries the pets draw with and the one the garden's other
// models go back to afterwards (entry 2 holds the area's main light, as entry 0 does).
extern std::int32_t AL_PetLight, AL_NormalLight;
extern std::int32_t GardenLoaded;
extern Task* LumoMainTask;
// The non-pet object player 1 carried out of an area: category (-1 none) and the
// registry value (the object's ObjectRecord for the saved categories).
extern std::int32_t CarryObjectCategory;
extern std::intptr_t CarryObjectValue;
// The carried pet's record (null none) and whether it faced the player.
extern std::uint8_t* CarryPetRecord;
extern std::int32_t CarryPetFacing;
// The front end's garden entry selector (0 lobby, 1 entrance, 2 karate ring): the
// garden-entry byte the front end writes before it sends play to stage 90 (its
// two-player contests enter at the entrance for the race and at the ring).
inline std::uint8_t& GardenEntrySelector = GardenContest;
// The item-icon switch and task.
extern std::int32_t ItemIconSwitch;
extern Task* ItemIconTask;
// The button-prompt flag of the entrance menus, cleared by every area switch.
extern std::int32_t AL_ButtonPromptFlag;
// 1 while no message bar runs at the bottom of the screen (the karate ticker clears it
// while it lives).
extern std::int32_t AL_MessageBarFree;

// The area module name of an area (the lobby for 0, 13 and any other number).
const char* AL_AreaModuleName(std::int32_t area);
// The first area the entry selector gives.
std::int32_t AL_EntryArea(std::int32_t selector);
void AL_AreaSwitch();
void AL_ChangeStage(std::int32_t area);
void AL_ExitGarden();
std::int32_t AL_GetCurrentArea();

// The always-run list: tasks whose exec runs while the game sits in its quit state.
inline constexpr int AlwaysRunCapacity = 4;
struct AlwaysRunList {
    Task* tasks[AlwaysRunCapacity];
    std::int32_t count;
};
extern AlwaysRunList AL_AlwaysRunList;
// Appends a task; 0 (and one diagnostic) when the list already holds four.
int AL_AlwaysRunAdd(Task* task);
void AL_AlwaysRunRemove(Task* task);
void AL_AlwaysRunExec();

extern Task* PlayerControlManager;
void AL_PlayerControlManagerCreate();
void AL_PlayerControlManager(Task* task);
// Where the player-placing task puts player 1 for this area change: false when
// the pair of areas leaves the player where it is.
struct GardenStartPoint {
    float x, y, z;
    std::int32_t heading;
};
bool AL_PlayerStartPoint(std::int32_t current, std::int32_t previous, GardenStartPoint* out);
void AL_ClampGardenHeight();

// Texture groups 0 to 3 of 256 {name, list} entries.
inline constexpr int TexGroupCount = 4, TexGroupSize = 256;
struct TexGroupEntry {
    const char* name;
    KwTexList* list;
};
extern TexGroupEntry AL_TexGroup[TexGroupCount][TexGroupSize];
void AL_TexLoad(int group, KwTexList* list, const char* name);
void AL_TexRelease(int group);

// ---- World registry ------------------------------------------------------------------------------

inline constexpr int ALW_CategoryCount = 11;
inline constexpr int ALW_SlotStorage = 64;
inline constexpr int ALW_Limit[ALW_CategoryCount] = {32, 16, 10, 48, 10, 16, 32, 16, 16, 32, 0};
enum : int {
    ALW_Pet = 0,
    ALW_Egg = 1,
    ALW_Minimal = 2,
    ALW_Fruit = 3,
    ALW_TreeSpare = 4,
    ALW_Tree = 5,
    ALW_Toy = 6,
    ALW_Seed = 7,
    ALW_Hat = 9,
};
struct ALW_Entry {
    std::uint16_t category, slot, kind, flags;
    std::intptr_t value;           // an ObjectRecord or PetRecord address for saved objects
    std::int32_t linkId;           // -1 none
    std::uint32_t state;
    std::uint32_t raceWords[3];
    float size[2];                 // radius and height offset of a held object
    float cameraDistance;
    float holdPoint[3];            // where the holding pet puts it this update
    std::int32_t holdAngle;
    std::uint16_t message;
    std::int16_t word0;            // -1 when empty
    std::uint16_t word1;
    Task* task;
    ALW_Entry* partner;
    ALW_Entry* target;
};
inline constexpr std::uint16_t ALW_AttachedFlag = 2;
extern ALW_Entry ALW_Entries[ALW_CategoryCount][ALW_SlotStorage];
extern std::int32_t ALW_Counts[ALW_CategoryCount];
extern std::uint16_t ALW_LinkCounter;
extern Task* ALW_ControlTask;
// The entry a task registered (null none); kept in the task's ExtraWork.
ALW_Entry* ALW_EntryOf(Task* task);

int ALW_Register(Task* task, int category, std::uint16_t kind, std::intptr_t value);
int ALW_Unregister(Task* task);
void ALW_EntryReset(ALW_Entry* entry);
void ALW_Clear();
Task* ALW_GetTask(int category, int n);
ALW_Entry* ALW_GetEntry(int category, int n);
int ALW_Link(Task* a, Task* b);
int ALW_LinkOneWay(Task* a, Task* b);
int ALW_Unlink(Task* task);
ALW_Entry* ALW_GetPartner(Task* task);
ALW_Entry* ALW_GetPartnerOfCategory(Task* task, int category);
int ALW_IsLinkedElsewhere(Task* a, Task* b);
int ALW_IsAttached(Task* task);
int ALW_SendMessage(Task* task, std::uint16_t message);
std::uint16_t ALW_TakeMessage(Task* task);
int ALW_SetTarget(Task* a, Task* b);
std::int32_t ALW_TurnToLinked(Task* task, std::int32_t step);
float ALW_DistanceToTarget(Task* task);
int ALW_ControlCreate();
void ALW_Control(Task* task);
// Light 0 placed at the sun, far above the garden, in the current view.
void ALW_SunLight();
void ALW_ControlDisp(Task* task);
void ALW_ControlDest(Task* task);
// The hat a dig strikes: the chance for `hatsInWorld` registered hats.
float ALW_DigChance(int hatsInWorld);
// The dig check of one frame: true when a hat was asked for.
bool ALW_DigCheck(int previousAction, int action);
// The pets' periodic update counters, the frame parity and the tree counters.
extern std::int32_t ALW_PetUpdateFrame, ALW_PetUpdateSlot, ALW_Parity;
extern std::int32_t GrowTreeCounters[2];
extern std::int32_t PetRunSwitch;
extern float GardenViewMatrix[12], GardenViewInverse[12];

// ---- GardenBuffer --------------------------------------------------------------------------------

// The block's layout (a file format: offsets and sizes are fixed, values little-endian).
namespace GardenOff {
inline constexpr std::size_t Reserved0 = 0, GardenId = 4, Flags = 12, EventBits = 16, Reserved20 = 20,
                             PetSerial = 28, Trees = 32, Fruits = 200, Seeds = 1000, Hats = 1240, Minimals = 1720,
                             Race = 1920, Reserved2512 = 2512, Classroom = 2544, ShopWord = 2572,
                             StockCount = 2576, DeliveryCount = 2580, StockList = 2584, DeliveryList = 2648,
                             Reserved2658 = 2658, Pets = 2660, Checksum = GardenChecksumField;
}
// The layout's rows (offset, size) in order, for checking that they tile the block.
struct GardenLayoutRow {
    std::size_t offset, size;
    const char* name;
};
inline constexpr int GardenLayoutRows = 22;
extern const GardenLayoutRow GardenLayout[GardenLayoutRows];

inline constexpr int ObjectRecordSize = 20, TreeRecordSize = 8, PetRecordSize = 2048, PetRecordCount = 24;
inline constexpr int TreesPerGarden = 7, RaceBlockSize = 592, RaceCourses = 13, RaceRecords = 10;
inline constexpr int StockCapacity = 32, DeliveryCapacity = 5;
// The race block's rows.
inline constexpr std::size_t RaceLevelA = 6, RaceLevelB = 19, RaceRecordsAt = 32, RaceRecordSize = 56;

struct GardenBlock {
    std::uint8_t bytes[GardenBlockSize];
};
extern GardenBlock GardenBuffers[2];

// Little-endian reads and writes inside a block.
std::uint16_t GardenGet16(const std::uint8_t* at);
std::uint32_t GardenGet32(const std::uint8_t* at);
float GardenGetF(const std::uint8_t* at);
void GardenPut16(std::uint8_t* at, std::uint16_t v);
void GardenPut32(std::uint8_t* at, std::uint32_t v);
void GardenPutF(std::uint8_t* at, float v);

struct ObjectRecord {
    std::int16_t kind;     // -1 free
    std::int16_t garden;   // 1..3, -1 free
    std::uint16_t value;   // a fruit's state value
    std::uint16_t age;     // a fruit's stores without being held
    float position[3];
};
ObjectRecord ObjectRecordRead(const std::uint8_t* at);
void ObjectRecordWrite(std::uint8_t* at, const ObjectRecord& record);

struct TreeRecord {
    std::uint8_t kind, state, growth, value3;
    std::uint8_t fruit[3];
    std::uint8_t headingAndValue; // top four bits of the heading (high nibble), a value (low)
};
TreeRecord TreeRecordRead(const std::uint8_t* at);
void TreeRecordWrite(std::uint8_t* at, const TreeRecord& record);

// Pet record fields the garden core reads here.
namespace PetOff {
inline constexpr std::size_t Type = 128, Garden = 129, Presence = 132, SleepDepth = 310, Alignment = 1194,
                             Alleles = 1196;
}
inline constexpr int PetTypeLast = 25;

std::uint8_t* AL_SaveGetActive();
std::uint8_t* AL_SaveGetOther();
int AL_SaveActiveIndex();
std::uint8_t* AL_SaveGetGardenId();
std::uint8_t* AL_PetRecord(int copy, int index);
int AL_SaveFlagTest(std::uint32_t mask);
void AL_SaveFlagSet(std::uint32_t mask);
int AL_SaveEventFlagTest(int bit);
void AL_SaveNewGarden();
void AL_SaveDataFinish();
void AL_SaveStampChecksum(std::uint8_t* copy);
int AL_SaveCheckChecksum(std::uint8_t* copy);
void AL_SaveStoreGlobals();
void AL_SaveLoadGlobals();
std::uint8_t* AL_SaveFindFreeSlot(int category);
int AL_SaveCountObjects(int category);
int AL_SaveObjectCapacity(int category);
void AL_SaveClearRecord(std::uint8_t* record);
void AL_SaveClearCategory(int category);
void AL_SaveStoreTrees();
void AL_SaveStoreObjects(int category);
void AL_SaveRestoreGarden();
void AL_SaveRestoreObjects(int category);
Task* AL_CarryObjectRestore();
void AL_CarryObjectDrop();
void AL_RaceDataLoad();
void AL_RaceSetLevelA(int course, int level);
void AL_RaceSetLevelB(int course, int level);
void AL_RaceGetRecord(int n, std::uint8_t* destination);
void AL_RaceClockTick();
std::uint32_t AL_GardenRandom();
// Seeds the garden's own generator (the module's select seeds it per visit).
void AL_GardenRandomSeed(std::uint32_t seed);
// The records of a stored category: first record and count (0 for other categories).
std::uint8_t* AL_SaveCategoryRecords(int category, int* count);
// A fallback spot of a garden's table (row 0..15), and the draw of one (rows 0..14).
void AL_GardenSpot(std::int32_t garden, int row, float out[3]);
int AL_FallbackRow();
// Tree spots of the three gardens.
void AL_TreeSpot(std::int32_t garden, int tree, float out[3]);
// The values the block holds that others use as indices or counts, clamped into
// their ranges (and non-finite positions cleared) with one diagnostic naming
// the file; 0 when everything was in range.
int AL_SaveSanitize(std::uint8_t* copy, const char* source);

// The race working copy (its first 592 bytes are the race block) and the race clock.
inline constexpr std::size_t RaceWorkingSize = 16984;
extern std::uint8_t AL_RaceWorking[RaceWorkingSize];
extern std::uint8_t AL_RaceClock[3];

// ---- The garden file ------------------------------------------------------------------------------

inline constexpr const char* GardenFileName = "./resource/gd_PC/SAVEDATA/TAVIK2B__ALF";
// Another player's garden (the second card of the game's two slots): read into
// the inactive copy for a visit, written back only when a visit changed it.
inline constexpr const char* GardenAnotherFileName = "./resource/gd_PC/SAVEDATA/TAVIK2B__ALF_ANOTHER";
// The file of a copy: the player's own garden file for the active copy,
// another player's for the inactive one.
const char* AL_GardenFileOf(int copy);
inline constexpr std::size_t GardenFileSize = 65536, GardenFileBlockAt = 12352, GardenFileReadSize = 64512;
// The load and save tasks' running flags, the garden-loaded flag (the garden is
// saved at leaving only when it is set) and whether the load found the file damaged.
extern std::int32_t AL_LoadRunning, AL_SaveRunning, AL_SaveRequest, AL_GardenFileDamaged;
inline std::int32_t& AL_NewFileFlag = GardenNewFileFlag;
// The file image of a copy: title fields, icon block, the copy at byte 12,352.
void AL_CardMakeImage(std::uint8_t* image, const std::uint8_t* copy);
void AL_ConfirmLoadStart();
void AL_ConfirmSaveStart();
// At leaving after a damaged file: the warning that the garden was not saved.
void AL_ConfirmNotSavedStart();
// The save window's clock (milliseconds; null: the frame timer's clock).
using AL_SaveClockFunction = std::uint32_t (*)();
void AL_SaveClockSet(AL_SaveClockFunction clock);
int AL_SaveCardWriteSlot(int slot);
int AL_SaveCardReadSlot(std::uint8_t* copy);
std::intptr_t AL_CardSlotHook(std::intptr_t);
struct GardenCardSlot {
    std::int32_t busy, result, blockSize, mounted, dataSize;
};
extern GardenCardSlot AL_CardSlots[2];
void AL_CardUnmount(int slot);
void AL_CardExit();

// ---- Areas, sound banks and pets -------------------------------------------------------------

struct AreaModuleRow {
    const char* name;
    void (*prolog)();
    void (*epilog)();
};
inline constexpr int AreaModuleRows = 19;
extern AreaModuleRow AL_AreaModuleTable[AreaModuleRows];
void AL_AreaModuleLoad(const char* name, int slot);
std::int32_t AL_MotionModuleLoad();
// The garden's common effect table (effect ids 0x1000 to 0x1032, the last the
// area change's), installed as table 1 by AL_SoundBankLoad.
inline constexpr int AL_CommonSeCount = 0x33;
// The garden's own table 4 (ids 0x4000 up: the garden's objects and places) and
// its pets' voices, table 6 (ids 0x6000 up), installed with it. Ids 0x7xxx and
// 0x8xxx name the stage's common table 7 and the system table 0, which only a
// stage, menu or event bank load installs: in the garden they stay silent.
inline constexpr int AL_GardenSeCount = 0x20;
inline constexpr int AL_VoiceSeCount = 0xA0;
struct SeTable;
extern const SeTable AL_CommonSeTable;
extern const SeTable AL_GardenSeTable;
extern const SeTable AL_VoiceSeTable;
void AL_SoundBankLoad();
void AL_AreaSoundBankLoad();
const char* AL_CharacterBankName(int characterId);
// The area bank of an area and its sound count.
const char* AL_AreaBankName(std::int32_t area, int* sounds);
void AL_SeedStarterPets();
void AL_GardenPopulate();
void AL_CarryLumoSave(Task* held);
Task* AL_CarryLumoRestore();
extern std::uint8_t* AL_PetList[48];
void AL_PetListBuild(int mode);
int AL_CountPetsInGarden(int garden);
int AL_CountPetSlotsUsed();
std::uint8_t* AL_NewPetRecord();
// The 16 start points of a garden.
void AL_PetStartPoint(std::int32_t garden, int index, float out[3]);

// ---- Area masters ------------------------------------------------------------------------------

void AL_NeutGardenMaster(Task* task);
void AL_HeroGardenMaster(Task* task);
void AL_DarkGardenMaster(Task* task);
void AL_LobbyMaster(Task* task);
void AL_OdekakeStage(Task* task);
void AL_EntranceMaster(Task* task);
void AL_StadiumMaster(Task* task);
// The lobby's variant (0..4) from the garden flags.
int AL_LobbyVariant();
// The other-garden check of the transporter and the entrance.
extern std::int32_t OtherGardenLoaded, OtherGardenPresent;
void AL_OtherGardenCheck();
// A record changed in the other garden's copy marks that copy for its save;
// the save writes a present, changed copy to its own file (1 when written).
void AL_OtherGardenTouched(const std::uint8_t* record);
extern std::int32_t OtherGardenChanged;
int AL_OtherGardenSave();

// ---- Pets: the task, the record and the genes ----------------------------------------------

// Pet record fields (offsets in the 2,048-byte slot; 1,244 bytes used; little-endian).
namespace PetOff {
inline constexpr std::size_t InvalidMark = 0x000, HandheldJewel = 0x001, Name = 0x012, HandheldColour = 0x01A,
                             SkillProgress = 0x020, SkillGrade = 0x028, SkillLevel = 0x030, SkillPoints = 0x038,
                             Liking = 0x082, Age = 0x086, AdultAge = 0x088, LifeMax = 0x08A, Life = 0x08C,
                             Succeed = 0x08E, Identity = 0x090, AfterIdentity = 0x098, Serial = 0x0A0,
                             AgeingCounter = 0x0A4, AxisA = 0x0A8, AxisB = 0x0AC, AlignmentValue = 0x0B0,
                             AfterAlignment = 0x0B4, RebirthAlignment = 0x0BC, Growth = 0x0C0, DefaultEye = 0x0D1,
                             DefaultMouth = 0x0D2, HeadBall = 0x0D3, Hat = 0x0D5, Ghost = 0x0D6, Accessory = 0x0D7,
                             Colour = 0x0D8, Monotone = 0x0D9, JewelTexture = 0x0DA, Shiny = 0x0DB, EggCode = 0x0DC,
                             BodyKind = 0x0DD, MinimalIndex = 0x0DE, Experience = 0x118, Parts = 0x11C,
                             Emotions = 0x134, Personality = 0x14A, Tastes = 0x157, Genes = 0x438;
}
inline constexpr int PetRecordUsed = 1244, PetGenesSize = 164, PetSkills = 8, PetTraits = 13, PetTastes = 3,
                     PetPartSlots = 8;
// Gene block fields (offsets from the block's start); most are allele pairs.
namespace GeneOff {
inline constexpr std::size_t Applied = 0x00, EggCode = 0x01, Grades = 0x5C, Life = 0x6C, AxisA = 0x6E, AxisB = 0x70,
                             Alignment = 0x72, Personality = 0x74, Tastes = 0x8E, Colour = 0x94, Monotone = 0x96,
                             Jewel = 0x98, Shiny = 0x9A, PairsEnd = 0x9C;
}
// The eleven emotion words.
enum : int {
    EmoSleepy = 0, EmoSleepDepth, EmoHunger, EmoBreed, EmoTedious, EmoLonely, EmoTire, EmoStress, EmoNourish,
    EmoCondition, EmoThirsty
};
enum : std::uint8_t { PetTypeNone = 0, PetTypeEgg = 1, PetTypeChild = 2 };

// Typed reads and writes of a record's fields.
float PetGetF(const std::uint8_t* record, std::size_t offset);
void PetPutF(std::uint8_t* record, std::size_t offset, float v);
std::uint16_t PetGet16(const std::uint8_t* record, std::size_t offset);
void PetPut16(std::uint8_t* record, std::size_t offset, std::uint16_t v);
std::int8_t PetTrait(const std::uint8_t* record, int trait);
std::uint16_t PetEmotion(const std::uint8_t* record, int word);

// A compact description of a pet (the race and menus show pets by it).
struct PetLook {
    std::uint8_t type;
    std::uint8_t eye, mouth, headBall;
    std::uint8_t hat, ghost, accessory, colour, monotone, jewel, shiny;
    std::uint8_t parts[PetPartSlots];
    std::int16_t axisA, axisB, alignment, growth; // times 10,000
    std::uint8_t name[8];
    std::uint16_t points[7];
};
void AL_LookMake(const std::uint8_t* record, PetLook* look);
void AL_LookApply(const PetLook* look, std::uint8_t* record);

// Genes, birth and rebirth.
void AL_ParamInitNew(std::uint8_t* genes);
void AL_GeneMix(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* child);
void AL_GeneBreed(Task* a, Task* b, std::uint8_t* child);
void AL_GeneApply(std::uint8_t* record, std::uint8_t* genes);
void AL_RecordRebirth(std::uint8_t* record, std::uint8_t* genes);
void AL_EmotionInit(std::uint8_t* record);
void AL_GradeRaiseOne(std::uint8_t* record, std::uint8_t* genes, int skill);
void AL_GradeRaiseByType(std::uint8_t* record, std::uint8_t* genes);
void AL_GeneFromRecord(std::uint8_t* record, std::uint8_t* genes);
void AL_GeneFromRecordRandom(std::uint8_t* record, std::uint8_t* genes);

// The pet task's main work: its first member is the TaskWork the task system and
// the registry see (the task's work pointer points at it); the egg's work shares
// that header (EggWork).
struct PetBehaviorBlock {
    std::int32_t sleepAtStart; // the population starts a pet with sleep depth asleep
    std::int32_t steps, timer;
};
struct PetWork {
    TaskWork head;
    std::uint32_t frame;
    std::intptr_t scratch[9];
    std::uint32_t ownsRecord;
    std::uint8_t* record;
    std::uint8_t skillProgress[8], skillLevel[8];
    std::uint16_t skillPoints[8];
    std::uint32_t raceWords[2];
    std::uint32_t flags;
    std::uint16_t landMode;
    float landValue;
    PetBehaviorBlock behavior;
    float footPoints[2][3];
    std::uint32_t shapeRefresh;
    float laneFraction;
    float trackContact[6];
    // The pet on screen: body shape, body points, face and head mark.
    PetShapeBlock shape;
    PetBodyPoints points;
    PetFaceBlock face;
    PetMarkBlock mark;
    // The pet's mind: behaviours, senses and the motion controller.
    PetMindBlock mind;
    // The cocoon task of an evolution or a death (null none).
    Task* cocoon;
    // Set every frame by a behaviour that keeps the kindergarten's ring of
    // decorations around the pet; the ring takes it back each frame.
    std::uint32_t kinderRing;
};
// The egg's work: the TaskWork header (mode the state 0..9, sub-mode 0 on a
// state's first frame, id the shakes left, flags 0x8000 held and 0x240
// holdable), then the egg's own fields.
struct EggWork {
    TaskWork head;
    std::uint16_t counter;  // first-frame countdown at rest, still frames while rolling
    std::uint32_t ownsRecord;
    std::uint8_t* record;
    std::uint32_t petFlags; // only 0x2: the move step runs
    std::int32_t kind;      // 0 ordinary, 1 grows in, 2 reborn, 3 short collision delay
    std::int32_t moving;    // 1 while the carried egg is moved
    std::int32_t shakesNeeded;
    std::int32_t word;
    float animFrame;        // frame of the shaking or hatching motion
    std::int32_t hatchCountdown;
    float appear, wobble, wobbleSpeed;
    std::int32_t collisionDelay;
    float previous[3];
    std::int32_t headingSum; // player 1's heading + the egg's, while carried
    std::uint32_t shown;     // on screen at the last draw
};
// The five collision shapes of a pet (list kind 9).
struct CollisionShape;
extern const CollisionShape AL_PetShapes[5];
inline constexpr int PetCollisionKind = 9;
inline constexpr float PetGravity = -0.055f, PetBounce = 0.7f, PetFriction = 0.6f;

Task* CreateLumo(std::uint8_t* record, int copy, const PetLook* look, const float position[3],
                 std::int32_t heading);
void LUMO(Task* task);
void AL_LumoDisplay(Task* task);
void AL_LumoDisplayMark(Task* task);
void AL_LumoDestructor(Task* task);
void AL_LumoErase(Task* task);
// The pet work of a pet task (null for any other task) and the record of a pet or an egg.
PetWork* AL_PetWorkOf(Task* task);
EggWork* AL_EggWorkOf(Task* task);
std::uint8_t* AL_PetRecordOf(Task* task);
// The egg: a task "EGG" on a record (null: a new one; copied: a private copy it
// owns until the pet hatches), new genes copied in when given.
Task* AL_CreateEgg(const std::uint8_t* genes, std::uint8_t* record, int copy, const float position[3], int kind);
void AL_EggExec(Task* task);
void AL_EggDisplay(Task* task);
void AL_EggDestruct(Task* task);
void AL_EggCountMoves(Task* task);
// The carry tilt of a held object of a size (angle units) by player 1's character.
float AL_GetHoldAngle(float size);
// The tasks' level by area: 4 in the entrance, karate and transporter areas.
int AL_PetTaskLevel();
extern std::int32_t LumoPetLimit;

// ---- Garden texts, the garden font and its glyph cache --------------------------------------------

// A message file expanded: 32-bit big-endian offsets from the file's start, one per
// message (the warning file's run ends with all bits set), each text ended by 0.
struct AL_MsgTable {
    std::uint8_t* data;
    std::size_t size;
    std::int32_t count;
};
// "Message/" (pad prompts) or "MessageK/" + name + "_" + the language letter of
// "jefsgi" + ".prs": null when missing or broken (one diagnostic for broken).
AL_MsgTable* AL_MsgFileLoad(int language, const char* name);
void AL_MsgFileFree(AL_MsgTable* table);
// Entries of an expanded file's offset run: up to the end word, the first text or
// the file's end.
std::int32_t AL_MsgRunCount(const std::uint8_t* data, std::size_t size);
// Message n of a table, or null (no table, n outside it, a text without its end).
const char* AL_MsgTableText(const AL_MsgTable* table, int n);
// The current area's message table.
extern AL_MsgTable* AL_MsgCurrentTable;
int AL_MsgLoad(const char* name);
const char* AL_MsgGetStr(int n);
void AL_MsgRelease();

// Texts as 16-bit codes (0 ends): bytes 14/15 switch double-byte mode, 10 breaks a
// line, 32 is a space, 0xFF10..0xFF1F pick colours 0..15. Each returns the codes
// written (at most capacity - 1 and the end).
int AL_MsgStrToCode(const char* text, int doubleByte, std::uint16_t* codes, int capacity);
int AL_MsgCodeToStr(const std::uint16_t* codes, int doubleByte, char* text, int capacity);
int AL_MsgNameToCode(const std::uint8_t* name, std::uint16_t* codes, int capacity);
extern std::uint32_t AL_MsgColorTable[16];

struct AL_MsgGlyph {
    std::int16_t entry; // cache entry, -1 none (an empty glyph)
    std::int16_t x, y;
    std::uint8_t flags; // 1 a space before it, 2 a line break before it
    std::uint32_t colour;
};
struct AL_MsgString {
    std::int16_t count, width, height;
    AL_MsgGlyph* glyphs;
};
inline constexpr int GlyphCacheEntries = 256, GlyphCacheWidth = 768, GlyphCacheHeight = 192, GlyphSide = 24;
inline constexpr int FontLetterSpacing = 2, FontLineSpacing = 4, FontSpaceWidth = 8;
struct AL_MsgGlyphEntry {
    std::uint16_t code;
    std::int8_t width;
    std::uint8_t uses;
};
struct AL_MsgFontState {
    std::int32_t uses;
    std::uint8_t* files[3];
    std::size_t sizes[3];
    void* texture;
    std::uint8_t* image; // GlyphCacheWidth x GlyphCacheHeight x 4 bytes
    AL_MsgGlyphEntry entries[GlyphCacheEntries];
    std::int32_t letterSpacing, lineSpacing, spaceWidth;
};
extern AL_MsgFontState AL_MsgFont;
void AL_MsgFontInit();
void AL_MsgFontRelease();
// The glyph width of a code from the program's tables; -1 when the code has none.
int AL_MsgGlyphWidth(std::uint16_t code);
// The cache entry of a code (taking one, freeing unused ones when full); -1 none.
int AL_MsgGlyphLookup(std::uint16_t code);
int AL_MsgFontMakeStr(AL_MsgString* string, const char* text, int doubleByte, int wrapWidth);
int AL_MsgFontMakeCodes(const std::uint16_t* codes, AL_MsgString* string, int wrapWidth);
void AL_MsgFontFree(AL_MsgString* string);
void AL_MsgFontDraw(const AL_MsgString* string, float x, float y, float depth);
void AL_MsgFontDrawScaled(const AL_MsgString* string, float x, float y, float depth, float sx, float sy);
void AL_MsgFontDrawClipped(const AL_MsgString* string, int limit, float x, float y, float depth, float clipHeight,
                           float yOffset, float sx, float sy);

// ---- Garden message windows and the warning window ------------------------------------------------

inline constexpr int MsgWinLines = 8, MsgWinCommands = 32;
enum : std::int32_t { MsgCmdNone = 0, MsgCmdShow, MsgCmdHide, MsgCmdClear, MsgCmdWait, MsgCmdWaitEnd, MsgCmdText };
struct AL_MsgWinLine {
    AL_MsgString* string;
    float x, y, sx, sy;
    std::uint32_t flags;
    float height;
};
struct AL_MsgWinCmd {
    std::int32_t kind;
    AL_MsgString* string;         // text
    std::uint32_t pressed, held;  // waits
    float x, y, sx, sy;
    std::uint32_t flags;
};
struct AL_MsgWin {
    AL_MsgWinLine* lines;
    AL_MsgWinCmd* queue;
    std::int16_t lineCount, queueCount;
    float depth, x, y, width, height, scroll, nextLineY;
    std::int16_t counter;
    std::uint8_t visible;
    std::uint32_t cursorColour;
};
void AL_MsgWinInit(AL_MsgWin* window);
void AL_MsgWinFree(AL_MsgWin* window);
void AL_MsgWinShow(AL_MsgWin* window);
void AL_MsgWinHide(AL_MsgWin* window);
void AL_MsgWinWait(AL_MsgWin* window);
void AL_MsgWinWaitEnd(AL_MsgWin* window);
// A page wait that goes on on a newly pressed button of `pressed` or while one of `held` is held.
void AL_MsgWinWaitFor(AL_MsgWin* window, std::uint32_t pressed, std::uint32_t held);
void AL_MsgWinClear(AL_MsgWin* window);
void AL_MsgWinAddStr(AL_MsgWin* window, const char* text, int doubleByte);
void AL_MsgWinAddStrEx(AL_MsgWin* window, std::uint32_t flags, const char* text, int doubleByte, float x, float y,
                       float sx, float sy);
int AL_MsgWinExec(AL_MsgWin* window);
void AL_MsgWinDraw(AL_MsgWin* window);

struct AL_MsgWarnSlot {
    std::uint8_t open, shown;
    float x, y, width, height;
    AL_MsgWin* window;
};
extern AL_MsgWarnSlot AL_MsgWarnSlots[4];
extern std::int32_t AL_MsgWarnUses;
extern Task* AL_MsgWarnTask;
extern AL_MsgTable* AL_MsgWarnFile;
void AL_MsgWarnInit();
void AL_MsgWarnRelease();
void AL_MsgWarnOpen(float x, float y, float width, float height);
void AL_MsgWarnClose();
void AL_MsgWarnShow();
void AL_MsgWarnClear();
void AL_MsgWarnWait();
void AL_MsgWarnWaitEnd();
void AL_MsgWarnPut(int message);
void AL_MsgWarnPutStr(const char* text);
void AL_MsgWarnExec(Task* task);
void AL_MsgWarnDisp(Task* task);
// The commands still queued in warning slot 0 (0 when closed).
int AL_MsgWarnPending();

// ---- Garden sprites, rectangles and small 2D pieces ---------------------------------------------

struct AL_Sprite {
    std::int32_t unitMode; // 0: texture coordinates in 1/256 units
    float width, height;
    float left, top, right, bottom;
    KwTexList* texList;
    std::int32_t texture;
};
extern std::uint32_t AL_SpriteColor;
// The view depth of a depth value: -1 - 0.00999999 / (z + 1) for z >= 0, z - 1.01 below.
float AL_SpriteDepth(float z);
// A screen point at a view depth d mapped into view space (no camera offsets).
void AL_ScreenToView(float x, float y, float d, float out[3]);
void AL_SetSpriteColor(float a, float b, float g, float r);
void AL_DrawSprite(const AL_Sprite* sprite, float x, float y, float z, float sx, float sy, std::int16_t alignX,
                   std::int16_t alignY);
void AL_DrawSpriteUnscaled(const AL_Sprite* sprite, float x, float y, float z, std::int16_t alignX,
                           std::int16_t alignY);
void AL_DrawSpriteRect(const AL_Sprite* sprite, float x0, float y0, float x1, float y1, float z);
void AL_DrawRectColor(std::uint32_t rgba, float x0, float y0, float x1, float y1, float z);
void AL_DrawScreenMask(float d);
void AL_ScreenPosTo3D(const float screen[3], float out[3]);
// Gauge colours by thousands (0..10) and the colours a gauge value draws with (clamped to 0..9999).
extern const std::uint32_t AL_GaugeColors[11];
void AL_GaugeColorsOf(int value, std::uint32_t* back, std::uint32_t* front);
void AL_DrawNameStr(int alignment, const std::uint8_t* name, float x, float y, float size, std::uint32_t colour,
                    int whole);
void AL_DrawName(int alignment, const std::uint8_t* name, float x, float y, float size, std::uint32_t colour);
// The characters a name draws: 7 at most unless whole.
int AL_NameLength(const std::uint8_t* name, int whole);
void AL_DrawGauge(int value, float x, float y, float width, float height, std::uint8_t opacity);
// One digit sprite (0-9, others wrapped), `width` wide and 20 high.
void AL_DrawDigit(int digit, float x, float y, float width, std::uint8_t opacity);
void AL_DrawNumber4(int value, float x, float y, std::uint8_t opacity);
// A pet skill's gauge and its points as four digits in the parameter windows, at
// a window's alpha (0..1). Points are 16-bit: above 9,999 they show full, 9999.
void AL_DrawParamGauge(int value, float x, float y, float width, float height, float alpha);
void AL_DrawParamValue(int value, float x, float y, float alpha);
void AL_DrawLevelBar(int before, int now, std::uint8_t opacity);
std::uint32_t AL_LevelBarColor(int segment, int before, int now, std::uint8_t opacity);
void AL_NamePlateExec(Task* task);

// ---- Garden places: object helpers, camera, lobby, stadium, boxes and scenery ------------------

struct CollisionShape;
struct KwObject;
struct SetFile;
struct ObjectList;
// Collision shapes 1's flag byte bits 0x70 on or off: the shape, or null without a record.
CollisionShape* ALO_ActivateSecondShape(Task* task);
CollisionShape* ALO_DeactivateSecondShape(Task* task);
// Holdable marks 0x240 on (shapes 0 and 2 enabled) or off (disabled).
void AL_SetHoldable(Task* task);
void AL_ClearHoldable(Task* task);
// from + t x (to - from) per axis, the short way round (degrees, truncated).
void AL_InterpolateAngles(const std::int32_t from[3], const std::int32_t to[3], std::int32_t out[3], float t);
void AL_InterpolateAngles16(const std::uint16_t from[3], const std::uint16_t to[3], std::int32_t out[3], float t);
// {pitch, yaw} that turn the Z axis onto the direction (through the current matrix).
void AL_VectorToAngles(const float direction[3], std::int32_t out[2]);
std::int32_t AL_GetAngleToTask(const Task* from, const Task* to);
void AL_MoveForward(Task* task, float distance);
// D = A x (1 - t) + B x t over trees of basic models; the tree to draw: D, or A
// (with one diagnostic) when the three differ in nodes or point counts.
KwObject* AL_MorphObject(const KwObject* a, const KwObject* b, KwObject* d, float t);
// 1 when the object counts as seen from the current camera (its distance kept in
// its world entry); the screen test of a projected point on a 640 x 480 screen
// widened by the display's aspect ratio.
int ALO_IsOnScreen(Task* task, float radius, float height, float offset);
int ALO_ScreenBoundsVisible(float distance, float sx, float sy, float radius, float height, float ratio);
int ALO_IsStillOnGround(Task* task);
Task* ALO_GetHitTask(Task* task, int shape, int code);
// The draw bits an object lying in a tree's crown draws with (its shape 1
// touched by a crown, code 150): 0x2400 then, else 0.
std::uint32_t ALO_CrownShadeBits(Task* task);
// Buoyancy, push-following (from the position of the previous frame) and drag
// below the move work's water level.
void ALO_WaterFloat(Task* task, float h, const float previous[3]);
void AL_DrawRect2D(std::uint32_t colour, float x1, float y1, float x2, float y2, float depth);
// The pet's run motion row (115, 100, 101, 102) for a record value in an area.
int AL_RunMotionRow(std::uint16_t value, std::int32_t area);
// Requests that row on the pet's motion controller (its default blend) and returns it.
int AL_ChooseRunMotion(Task* pet);
// The area's placement pair of the name's base (up to a "."), room for 512 rows.
SetFile* AL_LoadSetFile(const char* name);
// One land step of a garden object; in the three gardens the water level of the garden.
void AL_MoveLandCollide(Task* task);

// The garden camera. The normal camera's work (its TaskWork first).
struct NormalCameraWork {
    TaskWork head;
    std::uint16_t viewKind;
    KwVector target, lookAt;
    float distance, lookAtHeight, raisedLookAtHeight, eyeHeight, approachRate;
    std::uint32_t resting;
};
extern Task* AL_NormalCameraTask;
extern Task* ALCAM_FocusTask;
extern std::uint32_t ALCAM_FocusOn;
extern NormalCameraWork ALCAM_FixedCameraWork;
Task* ALCAM_CameraManagerCreate();
Task* AL_NormalCameraCreate();
void AL_NormalCameraExecutor(Task* task);
void AL_NormalCameraDestructor(Task* task);
NormalCameraWork* AL_NormalCameraWorkOf(Task* task);

// The yes/no box (task "FExec", not the pad snapshot's): box 0 serves every caller.
struct YesNoBox {
    std::uint8_t active, visible, listening;
    std::int8_t cursor;
    float x, y, width;
};
extern YesNoBox YesNoBoxes[4];
extern const AL_MsgTable* FExecMessages;
extern std::int32_t FExecUseCount;
extern Task* FExecTask;
Task* FExecCreate();
// An area's end: one use given back; the task goes with the last.
void FExecRelease();
void FExecOpen(float x, float y, float width);
void FExecYesNo(Task* task);
void FExecDisplayer(Task* task);
// The lobby's menu task: the yes/no box of the exit.
Task* AL_LobbyMenuCreate();

// The ring counter.
struct RingCounterState {
    float x, y;
    std::uint32_t state;
    std::int32_t target, shown;
    std::int8_t targetDigits[7], currentDigits[7], nextDigits[7];
    std::int8_t phase, step;
};
extern RingCounterState RingCounter;
extern Task* RingCounterTask;
Task* FTaskCreate(float x, float y);
void FTaskDelete();
void FTaskExec(Task* task);
void AL_SetRingTotal(std::int32_t value);
// Seven digits of a value, units first, blanks (-1) above its highest digit.
void AL_RingDigits(std::int32_t value, std::int8_t digits[7]);
std::int32_t AL_RingDigitsValue(const std::int8_t digits[7]);

// The lobby's gates and exit.
Task* ALO_LobbyGateNeutCreate(const float position[3]);
Task* ALO_LobbyGateHeroCreate(const float position[3]);
Task* ALO_LobbyGateDarkCreate(const float position[3]);
Task* ALO_LobbyGateKinderCreate(const float position[3]);
Task* ALO_LobbyExitCreate(const float position[3]);
inline constexpr std::uint16_t LobbyExitAskedFlag = 0x100;

// The stadium lobby.
struct CaveMenuWork {
    std::int32_t words[7];
    std::int32_t cursor;
    Task* master;
};
extern CaveMenuWork* CaveMenuWorkPtr;
Task* AL_CaveMenuMasterCreate();
void AL_CaveMenuMaster(Task* task);
Task* CaveKibbitoCreate(float x, float y, float z);

// The gardens' object lists (scenery, collision volumes, area links) and their objects.
extern const ObjectList AL_NeutObjectList, AL_HeroObjectList, AL_DarkObjectList;
extern Task* ALO_BoxTask;
Task* ALO_BoxCreate(const float position[3]);
Task* ALO_HorseCreate(const float position[3]);
void ALO_EntranceLampDisplayer(Task* task);
// An interaction field pets sense: a sphere of code `kind`; a life of 1 or
// more counts down, below 1 it lasts until removed.
Task* AL_FieldCreate(int kind, const float position[3], float radius, int life);

Task* ALO_FruitCreate(int kind, const float position[3], std::int32_t heading, const float velocity[3],
                      std::uint8_t* record);
Task* ALO_SeedCreate(int kind, const float position[3], const float velocity[3], std::uint8_t* record);
// The seed model of a kind (0..6): a chunk-model tree of the data library for
// the garden's own draw, the first kind's when the kind has none.
KwObject* ALO_SeedModel(int kind);
// The fruit model of a kind (0..23): a chunk-model tree of the data library
// under the garden objects' pictures, the first kind's when the kind has none.
KwObject* ALO_FruitModel(int kind);
Task* ALO_ObakeHeadCreate(int kind, const float position[3], std::int32_t heading, const float velocity[3],
                          std::uint8_t* record);

// ---- Drive items and small animals ----------------------------------------------------------------

// A drive item's work (kinds 21 to 24): mode 0 resting, 1 floating, 2 carried
// by the player, 3 held by a pet, 4 vanishing; sub-mode 0 on a state's first
// frame; flags 0x8000 while the player carries it, 1 ground contact; scale x
// its displayed size. Its creator allocates it as the task's work.
struct VorraDriveWork {
    TaskWork head;
    std::uint16_t counter;
    std::int32_t bob;        // bobbing angle, 0x180 more each frame
    std::int32_t settled;    // 1 while lying still: no ground or wall response
    std::int32_t slowFrames;
    float stepped[3];        // the position after this frame's integration step
    std::uint8_t kind;       // 0..3
    ComObjTrail* trail;      // its eight-point glow, freed by the destructor
};
VorraDriveWork* ALO_VorraDriveWorkOf(Task* task);
void ALO_VorraDriveRest(Task* task);
void ALO_VorraDriveFloat(Task* task);
void ALO_VorraDriveCarried(Task* task);
void ALO_VorraDriveAbsorb(Task* task);
void ALO_VorraDriveVanish(Task* task);
void ALO_VorraDriveExecutor(Task* task);
// A drive item of a kind (0..3; the record's kind becomes kind + 21), hovering
// at the position; the record may be null.
Task* ALO_VorraDriveCreate(int kind, const float position[3], const float velocity[3], std::uint8_t* record);
// The trail colour (RGB) of a drive item's kind (0..3).
std::uint32_t ALO_VorraDriveColour(int kind);

// A small animal's work (kinds 0 to 20, the id byte): mode 1 when held; the
// 16-bit timer is its countdown; flags 0x8000 while held.
struct MinimalAnimalWork {
    TaskWork head;
    std::uint8_t state;      // free-mode state 0..9
    std::uint32_t frame;
    float speed;             // walk speed
    std::int32_t keepShape0Off;
    std::int32_t motionRow;  // 0 standing, 1 walking
    float previous[3];
    // The animal's motion controller on its four rows, the heading it is held
    // at, the frames it stays counted as seen, and whether a pet let it go.
    MotionCtrl motion;
    MotionTableRow motionTable[4];
    std::int32_t holdHeading;
    std::uint16_t visibleTimer;
    std::uint8_t releasedByPet;
    std::int32_t shownRow;
};
MinimalAnimalWork* AL_MinimalWorkOf(Task* task);
void AL_MinimalFreeMove(Task* task);

// A fruit's, seed's or hat's work (the carried objects): mode 0 settling,
// 1 resting, 2 moving, 3 held by the player, 4 held by a pet; sub-mode 0 on a
// mode's first frame; flags 0x8000 while the player holds it, 1 ground
// contact; the 16-bit timer counts the mode's frames. A fruit keeps its kind in
// rotation X and its bites left in rotation Z.
struct GardenCarriedWork {
    TaskWork head;
    float previous[3];        // the position at the end of the last frame
    std::int32_t holdHeading; // the player's heading plus the object's while held
    std::uint8_t* record;     // its save record, or null
    std::uint8_t finished;    // eaten: the task frees itself at its next exec
};
GardenCarriedWork* ALO_FruitWorkOf(Task* task);
void ALO_FruitExecutor(Task* task);
// What a pet's bite of a fruit of this kind does to it (the last bite adds the
// ability remainders and the kind's extra).
void ALO_FruitBite(Task* pet, int kind, bool last);
float ALO_FruitScale(int kind, int bites);
void ALO_SeedExecutor(Task* task);
void ALO_ObakeHeadExecutor(Task* task);
// How a hat of a kind is drawn, and the egg colour of a shell hat.
enum : int { HatDrawGarden, HatDrawLibrary, HatDrawShell };
int ALO_HatDrawKind(int kind);
int ALO_HatShellColour(int kind);

// A race fruit's work: mode 0 dropping, 1 lying, 2 rolling, 3 held by a pet;
// the 16-bit timer is its counter; four bites at creation.
struct ALO_RaceFruitWork {
    TaskWork head;
    std::int32_t bites;
};
ALO_RaceFruitWork* ALO_RaceFruitWorkOf(Task* task);
void ALO_RaceFruitExec(Task* task);
void ALO_RaceFruitDrop(Task* task);
void ALO_RaceFruitRest(Task* task);
void ALO_RaceFruitRoll(Task* task);
void ALO_RaceFruitEaten(Task* task);

// ---- Growing trees --------------------------------------------------------------------------------

// One fruit place of a grown tree: size below 0 while nothing hangs there.
struct GrowTreeFruit {
    float size, target;
    std::int32_t shakesLeft;
    float world[3];           // where it hangs, while ripe
};
// A tree spot's work: mode 0 empty, 1 seed planted, 2 sprouting, 3 popping up,
// 4 young, 5 watered, 6 growth spurt, 7 grown, 8 dying, 9 dead, 10 fading; the
// heading in rotation Y.
struct GrowTreeWork {
    TaskWork head;
    std::uint16_t counter;     // frames in this mode (the sprout keeps the seed's count)
    std::uint8_t kind;         // 0 none, 1..7 planted, 8 the garden's own tree
    std::uint8_t stage;        // the record's: 0 empty, 1 seed, 2 young, 3 grown, 5 the garden's own
    float growth;              // young to grown (and grown to dead while dying), 0..1
    std::int32_t life, water;
    GrowTreeFruit fruit[3];
    float springScale, springSpeed;
    std::int32_t thirsty, watered;
    std::int32_t phaseA, phaseB;
    float swayA, swayB;
    float shake;
    std::int32_t shakeTilt, shakeDirection;
    std::int32_t strongShake, shakeEvent;
    std::int32_t garden;
    std::uint8_t* record;
    KwObject* model;           // a private copy the morph writes into
};
GrowTreeWork* ALO_GrowTreeWorkOf(Task* tree);
void ALO_GrowTreeExecutor(Task* tree);
// A tree at a spot from its 8-byte record (kept; rewritten every frame).
Task* ALO_GrowTreeCreate(const float position[3], std::uint8_t* treeRecord);
void ALO_GrowTreeSave(Task* tree);

// ---- The transporter machine ----------------------------------------------------------------------

// The machine's own record (the task's fourth work): the floor panel and the hatch.
struct OdekakeMachineWork {
    std::uint32_t pressed;     // 1 once the panel has sunk fully, 0 once it has risen fully
    std::uint32_t hatchState;  // 0 closing, 1 closed, 2 opening, 3 open
    float hatchOpening;        // 0 closed .. 1 open
    float panelDepth;          // -0.49 down .. 0 up
    std::int32_t ringAmount;
};
// The pet that went into the transporter with the player (null record: none).
struct OdekakeTransportPet {
    std::int32_t inTransporter;
    std::uint8_t* record;
};
extern OdekakeTransportPet OdekakePet;
// What the machine asks the link manager's mailboxes on an arrival; an empty
// call means nothing waits there.
struct OdekakeLinkCalls {
    int (*hasPet)();
    int (*takePet)(std::uint8_t* freeRecord); // fills the record, 1 when a pet came
    std::int32_t (*takeEgg)();                // -1 none
    std::int32_t (*takeItem)();               // 0xF0 none
    std::int32_t (*takeRings)();
};
extern OdekakeLinkCalls OdekakeLink;
// Set by the transporter area's start: the next garden's machine puts the player back at it.
extern std::uint32_t OdekakeReturnFlag;
// 0 while the machine holds the player (no control).
extern std::int32_t OdekakeControlEnabled;
Task* ALO_OdekakeMachineCreate(const float position[3], std::int32_t heading);
void ALO_OdekakeMachine(Task* task);
void ALO_OdekakeMachineExecutor(Task* task);
OdekakeMachineWork* ALO_OdekakeMachineWorkOf(Task* task);

// The transporter area's menu master: menu 0 the main menu, 1 the goodbye menu.
struct OdekakeMenuWork {
    std::int32_t previousMenu, currentMenu, nextMenu;
    std::int32_t mode, timer, secondTimer;
    std::int32_t busy;         // set by every window still moving this frame
    std::int32_t closeRequest; // asks every window to close
    std::int32_t cursor;       // 0 or 1
    Task* master;
};
extern OdekakeMenuWork* OdekakeMenuWorkPtr;
// The current area's n-th texture list (the order its master loads them), null when absent.
KwTexList* AL_AreaTexList(int n);
// The area's two camera view angles (the field of view and the angle it eases
// to) written into the first screen's camera block: the gardens and the lobby
// take 0x24FA and 0x4000, the entrance 0x2AAA and 0x4000. The camera's own
// update sets its mode's target again after the first frame.
inline constexpr std::uint32_t AreaViewAngleWide = 0x24FA, AreaViewAngleEntrance = 0x2AAA, AreaViewAngleTarget = 0x4000;
void AL_AreaViewAngles(std::uint32_t angle, std::uint32_t target);
// The transporter menu's sprite table: {texture, width, height, left, top,
// right, bottom (texels of a 256-unit texture, or fractions for rows 30-34), two spare}.
struct OdekakeSpriteRow {
    std::uint32_t texture;
    float width, height, left, top, right, bottom, spare[2];
};
inline constexpr int OdekakeSpriteRows = 85;
extern const std::array<OdekakeSpriteRow, OdekakeSpriteRows> OdekakeSpriteTable;
extern std::int32_t OdekakeItemEnabled[2];
extern Task* SayounaraWindowTask;
extern Task* LumoParamWindowTask;
Task* AL_OdekakeMenuMasterCreate();
// The menu screen's drifting tiles (made with the master; each goes when the master has gone).
void AL_OdekakeBGCreate();
void AL_OdekakeMenuMaster(Task* task);
void AL_OdekakeMainMenu(OdekakeMenuWork* menu);
void AL_OdekakeSayounaraMenu(OdekakeMenuWork* menu);
std::int32_t AL_OdekakeMenuGetMode();
void AL_OdekakeMenuSetMode(std::int32_t mode);
void AL_OdekakeMenuRequestClose();
std::int32_t AL_OdekakeMenuGetBusy();
void AL_OdekakeMenuNext();
Task* LargeTitleBarCreate(std::uint8_t kind, float x, float y);
Task* MainMenuBarCreate(std::uint8_t index, float x, float y, std::uint16_t delay, const std::int32_t* enabled);
Task* SayounaraWindowCreate(float x, float y);
Task* LumoParamWindowCreate(float x, float y);

// Player 1's upgrades are turned off while it stands in the kindergarten and the
// lobby: the player keeps them as one live word per player (set up from the
// saved progress at each start, which stays as it is).
void AL_PlayerUpgradesOff(std::int32_t area);

// The garden's own debug prints (the game's debug print, which prints nothing);
// refusals of bad data go to the runtime's diagnostics instead.
inline void AL_DebugPrint(const char*, ...) __attribute__((format(printf, 1, 2)));
inline void AL_DebugPrint(const char*, ...) {}
