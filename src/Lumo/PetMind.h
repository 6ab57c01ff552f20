#pragma once
// The pet's mind: the behaviour queue and its controller, the senses, the
// decision among needs and moods, the behaviours themselves, the motion
// controller and the garden physics, and the slow ageing of the record.
// Lumo.h includes this header; PetMindBlock lives inside PetWork.
#include "graphics/kw/KwMotionCtrl.h"

#include <cstdint>

struct Task;
struct ALW_Entry;
struct KwObject;

// A behaviour: called once per frame; 0 go on, 1 finished, 2 decide, 3 idle.
using PetBehavior = int (*)(Task*);
enum : int { BehaviorGoOn = 0, BehaviorDone = 1, BehaviorDecide = 2, BehaviorAbort = 3 };
inline constexpr int BehaviorSlots = 16, BehaviorTimers = 16;

// Pet flag bits the mind reads and writes (PetWork::flags).
inline constexpr std::uint32_t PetFlagPhysics = 0x2, PetFlagColliOn = 0x8, PetFlagMind = 0x10,
                               PetFlagScripted = 0x2000, PetFlagAgeing = 0x20000;

// ---- Senses ------------------------------------------------------------------------------------

inline constexpr int SenseLists = 6, SenseEntries = 32;
enum : int { SensePlayer = 0, SensePets, SenseFruits, SenseTrees, SenseToys, SenseSpare };
struct PetSenseEntry {
    std::int16_t words[4];
    float distance;
    std::uint32_t valid;
    std::uint32_t spare[2];
    ALW_Entry* object;
};
struct PetSenseList {
    std::uint16_t count;
    std::uint32_t seen;
    std::uint32_t spare[2];
    float nearestDistance;
    std::int16_t nearestIndex;
    PetSenseEntry entries[SenseEntries];
};
struct PetPerceptionBlock {
    float range;
    std::int32_t wideAngle, halfAngle;
    float spare[2];
    PetSenseList lists[SenseLists];
};

// ---- The behaviour block -----------------------------------------------------------------------

struct PetMindBlock {
    std::uint16_t reactionFlags, step, step2;
    std::uint32_t resumed;
    std::int32_t timer, timer2, timeout;
    std::uint32_t timers[BehaviorTimers];
    std::uint32_t afterTimers[2];
    // Storage the behaviours lay out for themselves.
    std::int32_t local[8];
    float localF[4];
    std::uint32_t setWord;
    float range;
    float home[3];
    PetBehavior previous;
    std::int32_t count, index;
    PetBehavior slots[BehaviorSlots];
    std::int32_t limits[BehaviorSlots];
    PetPerceptionBlock senses;
    // The main motion controller on the pet motion table, and the motion speed.
    MotionCtrl motion;
    float motionSpeed;
    std::int32_t sleepPosition;
    // Race progress (segment plus fraction) of the race-track land mode.
    float raceProgress;
};

// ---- Controller (queue, reset, reactions) ---------------------------------------------------------

void AL_SetBehavior(Task* task, PetBehavior behavior, std::int32_t limit);
void AL_PushBehavior(Task* task, PetBehavior behavior);
int AL_BehaviorNext(Task* task);
void AL_BehaviorSwapBack(Task* task);
void AL_BehaviorReset(Task* task);
void AL_BehaviorTimersTick(Task* task);
int AL_BehaviorInterrupt(Task* task);
int AL_BehaviorStandStill(Task* task);
int AL_BehaviorStandHold(Task* task);
// The current behaviour (null none).
PetBehavior AL_CurrentBehavior(Task* task);

// ---- Senses and the decision -------------------------------------------------------------------

void AL_SenseListClear(PetSenseList* list);
void AL_PerceptionRefresh(Task* task);
void AL_SensePlayer(Task* task);
void AL_SensePets(Task* task);
void AL_SenseFruits(Task* task);
void AL_SenseTrees(Task* task);
void AL_SenseToys(Task* task);
Task* AL_SeenPlayer(Task* task);
Task* AL_NearestToy(Task* task);

void AL_DecideBehavior(Task* task);
float AL_NormNeed(std::int32_t value, std::int32_t low);
float AL_NormMood(std::int32_t value, std::int32_t low);
void AL_ScoreJitter(float* score);
// Emotion values by index: 0..7 moods, 8..18 emotion words, 19.. personality.
std::int32_t AL_GetEmotion(Task* task, int index);
void AL_SetEmotionValue(Task* task, int index, std::int32_t value);
void AL_AddEmotionValue(Task* task, int index, std::int32_t amount);
int AL_IsRested(Task* task);
// The record's parameter-update latch: 1 once per update (then latched).
int AL_EmotionPeriodClaim(Task* task);

// ---- Behaviours --------------------------------------------------------------------------------

int AL_BehaviorIdle(Task* task);
// A pet let out of the transporter: its first motion, then after 60 frames its own ways.
int AL_BehaviorArrival(Task* task);
int AL_BehaviorShowMark(Task* task);
int AL_BehaviorFaceTarget(Task* task);
int AL_BehaviorWalkToTarget(Task* task);
int AL_BehaviorFacePartner(Task* task);
int AL_BehaviorWalkToPartner(Task* task);
int AL_BehaviorTurnRandom(Task* task);
int AL_BehaviorTurnHalf(Task* task);
int AL_BehaviorTurnShort(Task* task);
int AL_BehaviorCall(Task* task);
int AL_PointNearRadio(float out[3]);

int AL_BehaviorDrowsy(Task* task);
int AL_BehaviorSleepOn(Task* task);
int AL_BehaviorGoToSleep(Task* task);
int AL_BehaviorSleep(Task* task);
int AL_BehaviorLieDown(Task* task);
void AL_SleepTick(Task* task);
void AL_ScoreDrowsy(Task* task, float* best);
void AL_ScoreSleepOn(Task* task, float* best);
void AL_ScoreSleepy(Task* task, float* best);

int AL_BehaviorRoam(Task* task);
int AL_BehaviorRoamFar(Task* task);
void AL_RoamPickGait(Task* task);
int AL_RoamStep(Task* task);
int AL_BehaviorCrawl(Task* task);
int AL_BehaviorWalk(Task* task);
int AL_BehaviorWalkFast(Task* task);
int AL_BehaviorRun(Task* task);
int AL_BehaviorHop(Task* task);
int AL_BehaviorFly(Task* task);
int AL_BehaviorClimb(Task* task);
int AL_BehaviorTrip(Task* task);
int AL_BehaviorGoToHolder(Task* task);
int AL_BehaviorBegFood(Task* task);
int AL_BehaviorHungry(Task* task);
int AL_BehaviorStarving(Task* task);
int AL_BehaviorRest(Task* task);
int AL_BehaviorCower(Task* task);
int AL_BehaviorFleePlayer(Task* task);
void AL_FleePickTarget(Task* task);
int AL_BehaviorSorrow(Task* task);
int AL_BehaviorSulk(Task* task);
int AL_BehaviorWeep(Task* task);
int AL_BehaviorCry(Task* task);
int AL_BehaviorPain(Task* task);
int AL_BehaviorMood0(Task* task);
int AL_BehaviorGreetPlayer(Task* task);
int AL_BehaviorMeetPlayer(Task* task);
int AL_BehaviorSeekPlayer(Task* task);
int AL_BehaviorStayWithPlayer(Task* task);
int AL_BehaviorAnger(Task* task);
int AL_BehaviorGrumble(Task* task);
int AL_BehaviorAttackPlayer(Task* task);
int AL_BehaviorHit0(Task* task);
int AL_BehaviorHit1(Task* task);
int AL_BehaviorHit2(Task* task);
int AL_BehaviorHit3(Task* task);
// The hunger complaints' pause (behaviour timer 14) for a HUNGER value and a draw.
std::uint32_t AL_HungerPause(std::int32_t hunger, float r);
// RUN or FLY skill points as the gaits count them (times 3 outside areas 6, 10, 11).
std::int32_t AL_SkillPointsForGait(Task* task, int skill);

// Reactions.
int AL_CheckWater(Task* task);
int AL_CheckWhistle(Task* task);
int AL_CheckBall(Task* task);
int AL_CheckHat(Task* task);
int AL_CheckSeed(Task* task);
int AL_CheckFruit(Task* task);
int AL_CheckAnimal(Task* task);
int AL_CheckObjectHit(Task* task);
int AL_CheckHeld(Task* task);
int AL_CheckStroke(Task* task);
int AL_CheckBump(Task* task);
int AL_BehaviorAnswerWhistle(Task* task);
int AL_BehaviorComeToPlayer(Task* task);
int AL_BehaviorChaseBall(Task* task);
int AL_BehaviorObjectHit(Task* task);
int AL_BehaviorStroked(Task* task);
int AL_BehaviorKnockedOver(Task* task);
int AL_BehaviorThrown(Task* task);
int AL_BehaviorFlownOut(Task* task);
// Whether the garden ball is in play (a throw or kick under way).
extern std::int32_t AL_BallInPlay;
// The water surface a pet may drown below, per garden (-10000 elsewhere).
float AL_WaterSurfaceOf(std::int32_t area);

// Being held.
int AL_BehaviorHeldStart(Task* task);
int AL_BehaviorHeldHappy(Task* task);
int AL_BehaviorHeldCalm(Task* task);
int AL_BehaviorHeldUnhappy(Task* task);
int AL_BehaviorHeldSleepy(Task* task);
void AL_HeldStep(Task* task);
// The held mood (0 happy, 1 calm, 2 unhappy, 3 sleepy) for a like of the holder and a SLPDPTH.
int AL_HeldMoodOf(int like, int sleepDepth);

// Hatching, evolution, rebirth and death.
int AL_BehaviorHatchFirst(Task* task);
int AL_BehaviorHatchSecond(Task* task);
int AL_BehaviorEvolve(Task* task);
int AL_BehaviorDeath(Task* task);
// The adult type for axes A and B, the alignment, the experience flags, the liking and SUCCEED.
int AL_EvolveTypeOf(float a, float b, float alignment, std::uint32_t experience, int liking, int succeed);
int AL_EvolveType(Task* task);
// Opens the garden of an adult's side (1 hero, 2 dark, 0 neutral: nothing); 1 when
// both sides' gardens are then open (the both-sides achievement is asked for).
int AL_EvolveOpenSide(int side);
int AL_CanReincarnate(Task* task);
void AL_Reincarnate(Task* task);
void AL_CocoonCreate(Task* task, int kind);
void AL_CocoonOpen(Task* task);
void AL_CocoonExec(Task* task);
void AL_CocoonDisplay(Task* task);
void AL_CocoonDestruct(Task* task);

// Condition shows, skill plays, songs, performances and mating.
int AL_BehaviorCondition0(Task* task);
int AL_BehaviorCondition1(Task* task);
int AL_BehaviorCondition2(Task* task);
int AL_BehaviorCondition3(Task* task);
int AL_BehaviorCondition4(Task* task);
int AL_BehaviorCondition5(Task* task);
extern const PetBehavior AL_ConditionTable[6];
// The song level from knowledge byte 2: -1 none, 0..4.
int AL_SongLevel(std::uint8_t knowledge);
// The skill plays by bit of knowledge byte 3, and the songs by song level.
extern const PetBehavior AL_SkillPlayTable[8];
extern const PetBehavior AL_SongTable[8];
// The performances by bit of knowledge byte 1.
int AL_BehaviorPerform0(Task* task);
int AL_BehaviorPerform1(Task* task);
int AL_BehaviorPerform2(Task* task);
int AL_BehaviorPerform3(Task* task);
int AL_BehaviorPerform4(Task* task);
extern const PetBehavior AL_PerformanceTable[5];
int AL_BehaviorCourtship(Task* task);
int AL_BehaviorMateCall(Task* task);
int AL_BehaviorWatchSkillPlay(Task* task);
int AL_BehaviorSongAudience(Task* task);
int AL_BehaviorSongReply(Task* task);
int AL_BehaviorAudienceA(Task* task);
int AL_BehaviorAudienceB(Task* task);
int AL_StartSkillPlay(Task* task);
int AL_StartPerformance(Task* task);
int AL_StartSong(Task* task);

// Fruit.
int AL_BehaviorTakeFruit(Task* task);
int AL_BehaviorPickUpTarget(Task* task);
int AL_BehaviorEatFruit(Task* task);
int AL_ChainFetchFruit(Task* task);
// Whether the pet dislikes a fruit kind (5 dark side, 6 hero side, 7 to 9 by taste 0).
int AL_FruitDisliked(Task* task, int kind);

// Swimming.
int AL_BehaviorSwimStart(Task* task);
int AL_BehaviorSwimPoor(Task* task);
int AL_BehaviorSwimNormal(Task* task);
int AL_BehaviorSwimFast(Task* task);
int AL_BehaviorSwimThird(Task* task);
int AL_BehaviorSwimRest(Task* task);
int AL_SwimStep(Task* task);
int AL_FloatStep(Task* task);
void AL_SwimPickDestination(Task* task);
// The style for a swimming ability, experience flag 2 and the two draws of the start.
PetBehavior AL_SwimStyleFor(float ability, bool third, float r1, float r2);

// Absorbing small animals and drive items, and hats.
int AL_BehaviorGoToAnimal(Task* task);
int AL_BehaviorAbsorb(Task* task);
int AL_BehaviorGoToHat(Task* task);
int AL_BehaviorLookAtHat(Task* task);
int AL_BehaviorWearHat(Task* task);
int AL_BehaviorDropHat(Task* task);
Task* AL_AbsorbSparkle(Task* pet);
// What absorbing kind 0..24 does to the record: flags, parts, axes, liking and skills.
void AL_AbsorbKind(Task* task, int kind);

// Seeds and watering.
int AL_BehaviorGoToSeed(Task* task);
int AL_BehaviorHoldSeed(Task* task);
int AL_BehaviorCarrySeed(Task* task);
int AL_BehaviorPlantSeed(Task* task);
int AL_BehaviorGoToPlant(Task* task);
int AL_BehaviorWaterPlant(Task* task);
int AL_BehaviorWaterDone(Task* task);

// The television, the radio, toys and learned acts.
int AL_BehaviorGoWatchTv(Task* task);
int AL_BehaviorGoListenRadio(Task* task);
int AL_BehaviorGoRideToy(Task* task);
int AL_BehaviorGoToToy(Task* task);
int AL_BehaviorWatchTv(Task* task);
int AL_BehaviorListenRadio(Task* task);
int AL_BehaviorRideToy(Task* task);
int AL_BehaviorToyJumpOff(Task* task);
int AL_BehaviorAct0(Task* task);
int AL_BehaviorAct1(Task* task);
int AL_BehaviorAct3(Task* task);
int AL_BehaviorAct4(Task* task);
int AL_BehaviorAct5(Task* task);
int AL_BehaviorAct6(Task* task);
int AL_BehaviorAct7(Task* task);
int AL_BehaviorAct8(Task* task);
int AL_BehaviorAct9(Task* task);
int AL_BehaviorAct11(Task* task);
int AL_BehaviorAct12(Task* task);
int AL_BehaviorAct13(Task* task);
int AL_BehaviorAct14(Task* task);
int AL_BehaviorAct18(Task* task);
int AL_BehaviorAct19(Task* task);
int AL_BehaviorAct20(Task* task);
// The act of each experience flag 0..20 (null: that flag has none).
extern const PetBehavior AL_LearnedActTable[21];
int AL_StartLearnedAct(Task* task);

// ---- The pet race ------------------------------------------------------------------------------

// The race's shared values: the chosen toy number (0..3), the eight numbered
// toys (null empty), four lane runners and four waiting pets, the lane points
// and the lanes reached.
struct AL_RaceValues {
    std::int32_t chosenNumber;
    Task* toys[8];
    Task* laneRunners[4];
    Task* laneWaiting[4];
    float lanePoints[4][3];
    std::int32_t laneReached[4];
};
extern AL_RaceValues AL_Race;
// Each race tree with the fruit it dropped (null until then) and whether a pet was given it.
struct AL_RaceObjectEntry {
    Task* tree;
    Task* fruit;
    std::int32_t inUse;
};
struct AL_RaceObjectTable {
    AL_RaceObjectEntry entries[8];
    std::int32_t count;
};
extern AL_RaceObjectTable AL_RaceObjects;
// The race controller's run and the behaviour of the course feature at a lane
// (null: the pet idles instead).
extern PetBehavior AL_RaceRun;
extern PetBehavior AL_RaceFeature;
void AL_RaceTreeTableClear();
// A tree no pet was given yet (null when every entry is in use or holds no tree).
Task* AL_RaceTreePick();
Task* AL_RaceTreeFruit(Task* pet);
// The frames a tree shakes for a race POWER (never below 0).
std::uint16_t AL_RaceTreeShakeFrames(std::int32_t power);
// The race rest's limit: (15000 - race ability) / 50 frames.
std::int32_t AL_RaceRestLimit(Task* task);
int AL_RaceStand(Task* task);
int AL_RaceStartled(Task* task);
int AL_RaceHesitate(Task* task);
int AL_RaceRest(Task* task);
int AL_RaceCall(Task* task);
int AL_RaceCry(Task* task);
int AL_RaceCryHop(Task* task);
int AL_RaceClimb(Task* task);
int AL_RaceWaitObject(Task* task);
int AL_RaceHoldObject(Task* task);
int AL_RaceChooseNumber(Task* task);
int AL_RaceFindToy(Task* task);
int AL_RaceGoToLane(Task* task);
int AL_RaceWaitLane(Task* task);
int AL_RaceAtLane(Task* task);

// ---- The status balloon --------------------------------------------------------------------------

struct FukidasiRow {
    std::uint8_t level, tenths;   // shown
    std::uint16_t points;         // shown
    std::int32_t effect;          // level-up effect frame, 0 none
    std::int32_t effectSide;
    std::uint16_t gained;
};
struct FukidasiWork {
    std::uint8_t state;
    std::int32_t timer, word;
    std::int32_t openStage;
    float x, y, targetX, targetY;
    float alpha;
    std::int32_t word2;
    std::int32_t wobble[2];
    std::int32_t side, sideCounter;
    Task* pet;
    std::uint8_t* record;
    std::int32_t updatePending, updateCountdown, jingleCooldown;
    FukidasiRow rows[5];
    // What it has sounded (diagnostics and tests).
    std::int32_t ticks, jingles;
};
extern Task* AL_ParamFukidasiCurrent;
FukidasiWork* AL_FukidasiWorkOf(Task* task);
Task* AL_ParamFukidasiCreate(Task* pet);
void AL_ParamFukidasiOpenHeld(Task* pet);
void AL_ParamFukidasiClose(Task* pet);
void AL_ParamFukidasiHold(Task* pet);
void AL_ParamFukidasiDestruct(Task* task);
void AL_ParamFukidasiDisplay(Task* task);
void ParamFukidasiExecutor(Task* task);
// A pet that goes leaves no balloon pointing at it or its record.
void AL_ParamFukidasiForget(Task* pet);

// ---- Motions and physics -----------------------------------------------------------------------

inline constexpr int PetMotionRows = 622;
// The pet motion table (the data library's, or the program's own when it has none).
const MotionTableRow* AL_MotionTable();
void AL_MotionRequest(Task* task, int row);
void AL_MotionRequestOver(Task* task, int row, int frames);
int AL_MotionRow(Task* task);
int AL_MotionEnded(Task* task);
int AL_MotionHeld(Task* task);
// The pet's posture: the current row when it is one of the resting rows 0..3, else 0.
int AL_Posture(Task* task);
int AL_BehaviorPostureA(Task* task);
int AL_BehaviorPostureB(Task* task);
float AL_HeightGridFloor(const std::uint16_t* grid, int samples, float x, float z);
int AL_TvViewPoint(float out[3]);
// The height grid of the race areas (null: none), for land mode 1.
extern const std::uint16_t* AL_HeightGrid;
extern std::int32_t AL_HeightGridSamples;

// ---- Fields and triggers -----------------------------------------------------------------------

void AL_FieldExecutor(Task* task);
Task* AL_FieldCreateChild(Task* owner, int kind, float radius, const float position[3], int life);
int AL_ZoneCode(std::int32_t rotationX);
void AL_TriggerZoneExec(Task* task);
void AL_TriggerBoxExec(Task* task);
void AL_TriggerLobbyExitExec(Task* task);
void AL_TriggerStadiumExitExec(Task* task);

// ---- Ageing and the record helpers ---------------------------------------------------------------

void AL_ParamScheduler();
void AL_ParamUpdate(Task* task);
void AL_ParamAddGrowth(Task* task, float amount);
void AL_ParamAddAxisA(Task* task, float amount);
void AL_ParamAddAxisB(Task* task, float amount);
void AL_ParamAddAlignment(Task* task, float amount);
void AL_ParamAddLife(Task* task, int amount);
void AL_ParamAddLike(Task* task, float amount, float alignmentStep);
void AL_SkillGain(Task* task, int kind, int table, int bonus);
void AL_SkillGainPoints(std::uint8_t* record, int skill);
void AL_SkillSnapshot(Task* task);
std::int32_t AL_SkillPointsForRace(Task* task, int skill);
int AL_PetTypeGroup(Task* task);
int AL_PetSide(Task* task);
int AL_IsHeroType(Task* task);
int AL_IsDarkType(Task* task);
int AL_RecordFlagTest(Task* task, int bit);
int AL_CurrentCharacter();
void AL_CharacterLikeAdd(Task* task, int amount);
void AL_CharacterWarinessAdd(Task* task, int amount);
void AL_CharacterMet(Task* task);
void AL_MemoryAge(Task* task);
// The current character's memory in a record: like (i8), wariness (u8), time and meetings (u16).
std::uint8_t* AL_CharacterMemory(std::uint8_t* record, int character);
