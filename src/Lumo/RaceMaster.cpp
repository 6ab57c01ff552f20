// The pet race's module and master: the course entry the entrance's choice
// means, the set-up of the course (land, placement, textures, lights, racers,
// hazards, camera), the introduction timed in beats of the race's music, and
// the race states from the line-up to the hand-over to the entrance.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwMatrix.h"
#include "src/FrontEnd.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/file_ctl/FileCtl.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/Camera/Camera.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/Lumo/LumoServices.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

#include <cmath>
#include <cstdio>
#include <cstring>

RaceChoiceRecord RaceChoice{};
std::int8_t RacePlayerCount = 0;
RaceSlot ALR_Slots[8]{};
RaceResult ALR_Result{};
// The first ALR_Result.racers entries are the occupied slot numbers, packed without gaps by
// ALR_CreateRacers.
std::uint32_t ALR_SlotOrder[8]{};
Task* ALR_MasterTask = nullptr;
std::uint32_t ALR_CurrentCourse = 0, ALR_ClockRunning = 0, ALR_EmblemEarned = 0;
std::uint8_t ALR_WinnerTime[3]{}, ALR_PlayerTime[3]{};

// The row number is the course number: 0 to 3 are the beginner courses, 4 to 9 the jewel courses.
// The name completes the set file's name, the position and angle place the line-up, the flag
// selects the wide line-up and the last string names the map picture.
const RaceCourse RaceCourseTable[RaceCourseCount] = {
    {"BegSwm", {285.0f, -20.0f, -209.0f}, 0x8000, 0, "map_swim_s"},
    {"BegFly", {277.7f, 37.0f, 210.0f}, 0xC000, 0, "map_fly_s"},
    {"BegRun", {465.0f, -35.0f, -690.0f}, 0, 1, "map_run_s"},
    {"BegPow", {495.0f, 37.0f, 210.0f}, 0x4000, 0, "map_power_s"},
    {"JwlSwm", {270.0f, -26.0f, 390.0f}, 0x8000, 1, "map_swim"},
    {"JwlFly", {0.0f, 0.0f, 0.0f}, 0, 1, "map_fly"},
    {"JwlRun", {465.0f, -35.0f, -690.0f}, 0, 1, "map_run"},
    {"JwlPow", {0.0f, 0.0f, 0.0f}, 0, 1, "map_power"},
    {"JwlIL", {465.0f, 35.0f, 390.0f}, 0x8000, 1, "map_il"},
    {"JwlLng", {0.0f, 0.0f, 0.0f}, 0, 1, "map_long"},
};

namespace {

constexpr const char* RaceSource = "Lumo\\stg_race\\al_race";

// ---- Course tables ---------------------------------------------------------------------------------

constexpr RaceCourseEntry B(int course, int level) {
    // Levels count from 0, and the last one, 2, carries a prize number where the others have -1.
    // B(3, 2) ends in 1.
    constexpr int prizes[4] = {10, 11, 0, 1};
    return {-1, 0, course, course, level == 2 ? prizes[course] : -1};
}
constexpr RaceCourseEntry BeginnerTable[12] = {B(0, 0), B(0, 1), B(0, 2), B(1, 0), B(1, 1), B(1, 2),
                                               B(2, 0), B(2, 1), B(2, 2), B(3, 0), B(3, 1), B(3, 2)};
constexpr RaceCourseEntry J(int course, int level) {
    // Jewel courses begin at 4, hence course - 4, and level 4 is the one with a prize: J(6, 4)
    // ends in 2.
    constexpr int prizes[6] = {4, 5, 2, 7, 8, 9};
    return {-1, 0, course, course, level == 4 ? prizes[course - 4] : -1};
}
constexpr RaceCourseEntry JewelTable[30] = {
    J(4, 0), J(4, 1), J(4, 2), J(4, 3), J(4, 4), J(5, 0), J(5, 1), J(5, 2), J(5, 3), J(5, 4),
    J(6, 0), J(6, 1), J(6, 2), J(6, 3), J(6, 4), J(7, 0), J(7, 1), J(7, 2), J(7, 3), J(7, 4),
    J(8, 0), J(8, 1), J(8, 2), J(8, 3), J(8, 4), J(9, 0), J(9, 1), J(9, 2), J(9, 3), J(9, 4)};
// The rows of this table and of the dark and hero tables are picked by level alone; the chosen
// course number plays no part.
constexpr RaceCourseEntry ChallengeTable[12] = {
    {0, 0, 9, 9, -1}, {1, 0, 9, 9, -1}, {2, 0, 6, 6, -1}, {3, 0, 6, 6, 3},   {5, 0, 8, 8, -1},  {4, 0, 6, 6, -1},
    {7, 2, 9, 9, -1}, {6, 2, 9, 9, 2},  {8, 2, 9, 9, -1}, {9, 0, 9, 9, -1}, {10, 0, 9, 9, -1}, {11, 1, 9, 9, 0}};
constexpr RaceCourseEntry DarkTable[4] = {{0, 2, 6, 6, -1}, {1, 2, 9, 9, 4}, {2, 2, 7, 7, -1}, {3, 2, 9, 9, 6}};
constexpr RaceCourseEntry HeroTable[4] = {{0, 1, 6, 6, -1}, {1, 1, 9, 9, 5}, {2, 1, 5, 5, -1}, {3, 1, 9, 9, 1}};

template <std::size_t N>
const RaceCourseEntry* Row(const RaceCourseEntry (&table)[N], std::int32_t row) {
    // The sign is tested before the cast, because a negative row would become a huge unsigned
    // number. Null for a row outside the table lets AL_RaceMasterInit fall back to a default
    // course.
    return row >= 0 && static_cast<std::size_t>(row) < N ? &table[row] : nullptr;
}

struct RaceMusic {
    const char* name;
    // Length of a beat in frames. It times the introduction and the ready and go banners, and it
    // has to fit the byte in RaceMasterState.
    std::int32_t beat;
};
// Indexed by race kind. Rows 1 and 5 play the same music with beats of 61 and 65, so the beat
// belongs to the kind and not to the music file.
constexpr RaceMusic Musics[6] = {{"lumo_r_b.adx", 62}, {"lumo_r_j.adx", 61}, {"lumo_r_c.adx", 59},
                                 {"lumo_r_d.adx", 60}, {"lumo_r_h.adx", 57}, {"lumo_r_j.adx", 65}};

struct RaceLand {
    const char* module;
    const char* table;
    const char* setFile;
    const char* objTex;
    const char* waterTex;
};
// Indexed by the course entry's garden kind: 0 Neut, 1 Hero, 2 Dark.
constexpr RaceLand Lands[3] = {
    {"LumoStgRaceNeut", "objLandTableRace", "LumoSetRaceLandNeut.bin", "AL_RACE_OBJ_N_TEX", "AL_RACE_WATER_TEX"},
    {"LumoStgRaceHero", "objLandTableRaceHero", "LumoSetRaceLandHero.bin", "AL_RACE_OBJ_H_TEX",
     "AL_RACE_WATER_HERO_TEX"},
    {"LumoStgRaceDark", "objLandTableRaceDark", "LumoSetRaceLandDark.bin", "AL_RACE_OBJ_D_TEX",
     "AL_RACE_WATER_DARK_TEX"},
};

// The line-ups: x of the eight places (y 0, z 5) before the start angle's turn.
constexpr float NarrowLineUp[8] = {-13.0f, -9.5f, -5.5f, -1.8f, 1.8f, 5.5f, 9.5f, 13.1f};
constexpr float WideLineUp[8] = {-25.7f, -18.3f, -10.9f, -3.5f, 3.9f, 11.3f, 18.7f, 26.1f};

// The master's own record: the race state, beside the introduction's fields.
struct RaceMasterState {
    std::uint32_t state;
    std::uint8_t introMode;
    std::uint8_t beat;
    std::uint16_t introTimer;
    // Shared by the goal wait and the ceremony; RaceCeremonySetUp reloads it between the two.
    std::int32_t timer;
};
// Null before the master's set-up and after its destructor. The state functions further down test
// it, so other tasks may ask at those times too and get RaceOpening or 0.
RaceMasterState* MasterState = nullptr;

// Race textures in group 1, one program list per archive.
constexpr int RaceListEntries = 32;
KwTexName RaceListNames[8][RaceListEntries];
KwTexList RaceLists[8];
int RaceListsUsed = 0;
int AdvList = -1;
// Takes the next free list; a ninth archive is ignored. The order of calls matters, because
// ALR_ObjTexList hands out list 0: the land's object archive must come first. The place of
// AL_RACE_ADV_TEX is remembered in AdvList instead.
void RaceTexLoad(const char* name) {
    if (RaceListsUsed >= 8) return;
    if (std::strcmp(name, "AL_RACE_ADV_TEX") == 0) AdvList = RaceListsUsed;
    KwTexList& list = RaceLists[RaceListsUsed];
    list = {RaceListNames[RaceListsUsed], RaceListEntries};
    ++RaceListsUsed;
    AL_TexLoad(1, &list, name);
}

SetFile* RacePlacement = nullptr;
std::int32_t LandSlotKind = -1;

// Both set files in one buffer of at least 1,024 rows, the land's rows first.
SetFile* RaceSetFilesLoad(const char* land, const char* course) {
    // Either file may be absent and is then passed on with size 0; a missing course file is also
    // reported. The caller owns the result, which the master's destructor gives to SetFileFree.
    std::size_t sizeL = 0, sizeC = 0;
    auto* dataL = static_cast<std::uint8_t*>(FileLoad(land, &sizeL));
    auto* dataC = static_cast<std::uint8_t*>(FileLoad(course, &sizeC));
    if (!dataC) RuntimeDiagnostic("Race: no course set file \"%s\"; the course has no objects.\n", course);
    SetFile* file = SetFileDecode(1024, dataL, dataL ? sizeL : 0, dataC, dataC ? sizeC : 0, land, course);
    if (dataL) FileFree(dataL);
    if (dataC) FileFree(dataC);
    return file;
}

constexpr LightEntry RaceLight = {{0.1f, -0.9f, 0.3f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry RaceFill = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.0f, 0.4f, 0.6f, 0.5f};

void RaceStopSound() {
    SeStopAll();
    if (MusicWork && MusicWork->player) StreamStop(0);
    VoiceStopAll();
}

void AL_RaceMasterExec(Task* task);
void AL_RaceMasterDestructor(Task* task);

// Player pets of a party race: the entrants in slots 2..5.
std::int8_t PartyPlayers() {
    std::int8_t n = 0;
    for (int slot = 2; slot <= 5; ++slot)
        if (RaceChoice.entrants[slot]) ++n;
    return n;
}

// Runs once as the task's first exec function and then puts AL_RaceMasterExec in its place. The
// course has to be settled first, since land, set file, camera, map and racers are all chosen from
// it.
void AL_RaceMasterInit(Task* task) {
    const RaceCourseEntry* entry = ALR_GetCourseEntry();
    const RaceCourseEntry fallback = {-1, 0, 0, 0, -1};
    if (!entry) {
        RuntimeDiagnostic("Race: no course for race kind %d course %d level %d; the first beginner course runs.\n",
                          RaceChoice.kind, RaceChoice.course, RaceChoice.level);
        // The fallback lives in this call's own storage, so its values are taken out here and the
        // pointer must not be kept.
        entry = &fallback;
    }
    ALR_CurrentCourse = static_cast<std::uint32_t>(entry->course);
    const RaceCourse& course = RaceCourseTable[ALR_CurrentCourse % RaceCourseCount];
    // A garden kind outside 0 to 2 gets land 0.
    const int kind = entry->gardenKind >= 0 && entry->gardenKind <= 2 ? entry->gardenKind : 0;
    const RaceLand& land = Lands[kind];
    AL_AreaModuleLoad(land.module, 2);
    LandSlotKind = kind;
    if (LandTable* table = DataDllLookupLandTable(land.table)) {
        LandManagerInit(table);
    } else {
        RuntimeDiagnostic("Race: the data library holds no \"%s\"; the course has no land.\n", land.table);
    }
    // The whole course is gathered for the pets' land tests, not just the
    // land near the camera.
    LandGatherRange = 10000.0f;
    char setName[48];
    std::snprintf(setName, sizeof setName, "LumoSetRace%s.bin", course.name);
    RacePlacement = RaceSetFilesLoad(land.setFile, setName);
    // When the set files could not be decoded the race goes on without placed objects.
    if (RacePlacement) SetObjectInit(&ALR_ObjectList, RacePlacement);
    ALR_CameraManagerCreate(entry->cameraSet);
    RaceTexLoad(land.objTex);
    // The three kinds' water pictures all go into the one water list.
    AL_TexLoad(1, ALR_WaterTexList(), land.waterTex);
    RaceTexLoad("AL_RACE_ADV_TEX");
    RaceTexLoad("AL_RACE_OBJ_C_TEX");
    ALR_ADV_MapTextureLoad();
    BgmFadeIn(0);
    kwSetBackgroundColor(0xFF000000u, 0xFF000000u, 0xFF000000u);
    ALW_ControlCreate();
    ALR_WaterStart();
    StageLightsStart(RaceLight, RaceFill, nullptr);
    LightSelectForPlayer(0);
    task->exec = AL_RaceMasterExec;
    task->display = EmptyFunc;
    task->destructor = AL_RaceMasterDestructor;
    ALR_MasterTask = task;
    // ALR_SetRaceState does nothing until this block exists, so the skipped opening at the end
    // depends on it. The zero fill makes the introduction start in mode 0.
    MasterState = static_cast<RaceMasterState*>(MemCalloc(1, sizeof(RaceMasterState), RaceSource, 0));
    AL_CarryLumoRestore();
    RacePlayerCount = RaceChoice.kind == RaceParty ? PartyPlayers() : 0;
    AL_RaceRun = ALR_BhvRun;
    ALR_CreateRacers();
    AL_RaceTreeTableClear();
    // Every race starts with all lanes free, whatever land it runs on.
    ALR_FreeLanesReset();
    if (ALR_CurrentCourse == 8 || ALR_CurrentCourse == 9) ALO_RaceKarimonoCreateAll();
    if (kind == 0) ALO_RacePitfallCreateAll();
    std::memset(AL_RaceClock, 0, sizeof AL_RaceClock);
    // The flag keeps a later race from clearing the four ports again for as long as it stays set.
    if (AL_LinkManager && !AL_LinkManagerReset) {
        for (int port = 0; port < 4; ++port) AL_LinkManagerClearSlot(port);
        AL_LinkManagerReset = 1;
    }
    AL_JoyInputCreate();
    ALR_Result.finished = 0;
    // WriteFinishOrder fills just the places that were taken; the others have to be null so that
    // the ceremony's loop passes over them.
    for (Task*& t : ALR_Result.order) t = nullptr;
    // Paired with PlayerResumeTaskFuncs in the master's destructor.
    PlayerSuspendTaskFuncs();
    ALR_ClockRunning = 1;
    SaveBlockLive.gardenFlags[0] |= 1;
    // The second start (B held as the race is built) skips the opening: the
    // managers and the line-up come at once so the race does not wait forever.
    if (PadStates[0].pressed & 0x200u) {
        ALR_CameraSwitchToFollow();
        // Relies on the racers and the map list made above. The introduction still counts from its
        // beginning, so the start signal comes at its usual frame.
        ALR_ADV_ManagersCreate();
        ALR_SetRaceState(RaceLineUp);
    }
}

void WriteFinishOrder() {
    // order[0] is the winner. The places are those ALR_UpdatePlaces has set earlier in the same
    // step; if two pets held one place, the later slot would stand.
    for (const RaceSlot& s : ALR_Slots)
        if (s.pet && s.place >= 1 && s.place <= 8) ALR_Result.order[s.place - 1] = s.pet;
}

// Runs at the end of each master step whatever the race state. The music and the frame count begin
// together, which keeps the effects on the beat: with a beat of 62 they come at frames 366, 428
// and so on up to 800, and the long introduction's start signal at 977.
void Introduction(RaceMasterState* m) {
    switch (m->introMode) {
    case 0: {
        const RaceMusic& music = Musics[RaceChoice.kind >= 0 && RaceChoice.kind < 6 ? RaceChoice.kind : 0];
        BgmSetName(music.name);
        BgmPlay();
        m->beat = static_cast<std::uint8_t>(music.beat);
        m->introMode = 1;
        m->introTimer = 0;
        break;
    }
    case 1: {
        ++m->introTimer;
        const int beat = m->beat, t = m->introTimer;
        // An empty slot keeps its turn, so the pets after it stay on their own beats.
        for (int k = 0; k < 8; ++k)
            if (t == ALR_IntroEffectFrame(beat, k) && ALR_Slots[k].pet) AL_RacerIntroEffect(ALR_Slots[k].pet);
        if (t == ALR_StartSignalFrame(RaceChoice.kind)) {
            ALR_ADV_StartManagerCreate();
            // Leaving mode 1 also stops the counter, so the start manager is made once.
            m->introMode = 2;
        }
        break;
    }
    default: break;
    }
}

void Leave() {
    RaceStopSound();
    if (MusicWork) MusicWork->queuedState = 3;
    VoiceStopAll();
    CarryPetRecord = nullptr;
    AL_SaveDataFinish();
    // If the race already counts as the entrance area, the previous and next area are left as they
    // are.
    if (GardenCurrentArea != AreaEntranceInside) {
        GardenPreviousArea = GardenCurrentArea;
        GardenNextArea = AreaEntranceInside;
    }
    StageEndRequest = EndRestartFade;
    SeRequest(0x1032, nullptr, 0, 0);
    ParticleFreeAll();
    // Releases the freeze that the emblem award sets in RaceCeremony.
    CameraFreeze = 0;
}

// Carries out the current state and then lets the introduction count. RaceLineUp has no case here:
// the way out of it is StartExec, which sets RaceRunning when the ready banner's beat is over.
void AL_RaceMasterExec(Task* task) {
    RaceMasterState* m = MasterState;
    if (!m) return;
    (void)task;
    // Written anew each frame with a wider range than the set-up's 10000; the destructor sets 400.
    LandGatherRange = 1000000.0f;
    switch (m->state) {
    case RaceOpening: ALR_EmblemEarned = 0; break;
    case RaceRunning: {
        // Places come first, because the finish order below is read from them.
        ALR_UpdatePlaces();
        // A party race lasts until all its racers are in. In the other kinds slot 0 alone decides,
        // and the rest are ranked by their places at that moment.
        const bool over = RaceChoice.kind == RaceParty ? ALR_Result.finished >= ALR_Result.racers
                                                       : ALR_Slots[0].finished != 0;
        if (over) {
            WriteFinishOrder();
            ALR_ADV_GoalManagerCreate();
            m->state = RaceGoalState;
            m->timer = 200;
        } else if (ALR_ClockRunning) {
            // Not reached in the step that ends the race, so the clock stays at the value of the
            // step before.
            AL_RaceClockTick();
        }
        break;
    }
    case RaceGoalState:
        // The test comes before the decrement, so 200 lasts 201 steps.
        if (m->timer-- == 0) {
            m->state = RaceFadeWhite;
            // Held through the fade to white and lifted when the fade reports that it is complete.
            PauseForbidden = 1;
        }
        break;
    case RaceFadeWhite:
        if (FadeToColorStep(255, 255, 255, 255)) {
            PauseForbidden = 0;
            m->state = RaceCeremonySetUp;
            RaceStopSound();
        }
        break;
    case RaceCeremonySetUp:
        ALR_CeremonySetUp();
        BgmSetName("lumo_r_a.adx");
        BgmPlay();
        RaceStopSound();
        // Set here but counted down in RaceCeremony, so the fade-in does not shorten the ceremony.
        m->timer = 1000;
        m->state = RaceFadeIn7;
        break;
    case RaceFadeIn7:
        for (Task* pet : ALR_Result.order) {
            PetWork* w = AL_PetWorkOf(pet);
            if (!w) continue;
            AL_EmotionMarkUpdate(pet, 1);
            // Takes the pets out of the running flags, the reverse of StartRunning, and sets 0x2
            // as well.
            w->flags = (w->flags & ~0x40u) | 0x80u | 0x2u;
        }
        // The state moves on before the fall-through, so the pets are prepared once and the
        // fade-in begins in the same step.
        m->state = RaceFadeIn;
        [[fallthrough]];
    case RaceFadeIn:
        if (FadeToColorStep(0, 0, 0, 0)) m->state = RaceCeremony;
        break;
    case RaceCeremony: {
        if (m->timer > 0) --m->timer;
        // Button A counts once the timer is below 300, which is from the 701st step of the
        // ceremony on.
        const bool early = m->timer < 300 && (PadStates[0].pressed & PadA);
        if (m->timer == 0 || early) {
            if (ALR_EmblemEarned) {
                EmblemCount();
                CreateGetEmblem();
                CameraFreeze = 1;
                m->state = RaceEmblem;
            } else {
                m->state = RaceLeave;
            }
        }
        break;
    }
    case RaceEmblem:
        if (EmblemAwardBusy) {
            PauseForbidden = 1;
        } else {
            PauseForbidden = 0;
            m->state = RaceLeave;
        }
        break;
    case RaceLeave:
        Leave();
        // RaceDone has no case, so Leave() runs once; it is also the state on which the clock's
        // task frees itself.
        m->state = RaceDone;
        break;
    default: break;
    }
    Introduction(m);
}

void AL_RaceMasterDestructor(Task*) {
    SeStopAll();
    if (MusicWork && MusicWork->player) StreamStop(0);
    PlayerResumeTaskFuncs();
    // Group 1 holds the archives loaded by RaceTexLoad and the water pictures. With the counters
    // set back, the next race fills its lists from 0 again.
    AL_TexRelease(1);
    ALR_ADV_MapTextureFree();
    RaceListsUsed = 0;
    AdvList = -1;
    if (LandSlotKind >= 0) AL_DebugPrint("%s Epilog\n", Lands[LandSlotKind].module);
    LandSlotKind = -1;
    // The placed objects are ended before the placement rows are freed.
    SetObjectKill();
    if (RacePlacement) SetFileFree(RacePlacement);
    RacePlacement = nullptr;
    StageLandEnd();
    LandGatherRange = 400.0f;
    MemFree(MasterState, RaceSource, 0);
    MasterState = nullptr;
    ALR_MasterTask = nullptr;
    AL_RaceRun = nullptr;
    // The same values that ALR_CreateRacers gives an empty slot, so no pet pointer is left after
    // the race.
    for (RaceSlot& s : ALR_Slots) s = {8, 1, 8, 0, nullptr};
}

} // namespace

KwTexList* ALR_AdvTexList() { return AdvList >= 0 ? &RaceLists[AdvList] : nullptr; }
KwTexList* ALR_ObjTexList() { return RaceListsUsed > 0 ? &RaceLists[0] : nullptr; }

// With a beat of 62 slot 0 gets 62 * 6 - 6 = 366, six frames ahead of the beat, and each further
// slot follows one beat later.
std::int32_t ALR_IntroEffectFrame(std::int32_t beat, int slot) { return beat * (6 + slot) - 6; }
// Sixteen beats for beginner and jewel races and fifteen for the others, less a quarter beat in
// whole frames. A beat of 62 in the long form gives 992 - 15 = 977; a beat of 60 in the short form
// gives 900 - 15 = 885.
std::int32_t ALR_StartSignalFrame(std::int32_t kind) {
    const std::int32_t beat = ALR_Beat(kind);
    const bool shortIntro = kind != RaceBeginner && kind != RaceJewel;
    return beat * (shortIntro ? 15 : 16) - beat / 4;
}

// A kind outside 0 to 5 gets row 0, the same rule by which Introduction picks the music.
std::int32_t ALR_Beat(std::int32_t kind) { return Musics[kind >= 0 && kind < 6 ? kind : 0].beat; }

// Beginner courses take three rows each and jewel courses five, the latter counted from course 4.
// Beginner course 2 at level 1 is row 7, and jewel course 6 at level 3 is row 13. An unknown kind
// gives null, like a row outside its table.
const RaceCourseEntry* ALR_GetCourseEntry() {
    const std::int32_t course = RaceChoice.course, level = RaceChoice.level;
    switch (RaceChoice.kind) {
    case RaceBeginner: return Row(BeginnerTable, course * 3 + level);
    case RaceJewel: return Row(JewelTable, (course - 4) * 5 + level);
    case RaceChallenge: return Row(ChallengeTable, level);
    case RaceDark: return Row(DarkTable, level);
    case RaceHero: return Row(HeroTable, level);
    // The level is ignored in a party race: the row is the course's level 0, which carries no
    // prize.
    case RaceParty: return course >= 0 && course <= 3 ? Row(BeginnerTable, course * 3) : Row(JewelTable, (course - 4) * 5);
    default: return nullptr;
    }
}

std::uint32_t ALR_RaceState() { return MasterState ? MasterState->state : RaceOpening; }
void ALR_SetRaceState(std::uint32_t state) {
    if (MasterState) MasterState->state = state;
}
std::uint32_t ALR_IntroTimer() { return MasterState ? MasterState->introTimer : 0; }
std::uint32_t ALR_IntroMode() { return MasterState ? MasterState->introMode : 0; }

void ALR_StagePrologue() {
    // The area loader has printed the row's "Prolog" line.
    Task* task = TaskCreateWithWork(3, "AL_RaceMaster", AL_RaceMasterInit, TaskWithWork);
    // A master without its work block is given up at once, and no race is set up.
    if (task && !task->work) TaskFree(task);
    AL_NoctelTexCreate();
}

// The real teardown belongs to AL_RaceMasterDestructor.
void ALR_StageEpilogue() { AL_DebugPrint("LumoStgRace Epilog\n"); }

// The game's module table reaches the race under "lumo_race" through the same
// prologue and epilogue as the garden's own table.
void RaceRegister() { ModuleRegister("lumo_race", nullptr, ALR_StagePrologue, ALR_StageEpilogue); }

void ALR_CreateRacers() {
    const RaceCourse& course = RaceCourseTable[ALR_CurrentCourse % RaceCourseCount];
    const float* lineUp = course.wide ? WideLineUp : NarrowLineUp;
    ALR_Result.racers = 0;
    const float s = kwGetSine(course.angle), c = kwGetCosine(course.angle);
    for (int slot = 0; slot < 8; ++slot) {
        RaceSlot& r = ALR_Slots[slot];
        // Reset first, so that a slot without an entrant, or whose pet could not be made, reads as
        // empty.
        r = {8, 1, 8, 0, nullptr};
        std::uint8_t* record = RaceChoice.entrants[slot];
        if (!record) continue;
        const float ox = lineUp[slot], oz = 5.0f;
        // Turns the line-up about the start point by the course's angle. BegRun has angle 0 and
        // the wide line-up, so slot 0 stands at x 465 - 25.7 = 439.3 and z -690 + 5 = -685.
        const float at[3] = {course.start[0] + ox * c + oz * s, course.start[1], course.start[2] - ox * s + oz * c};
        Task* pet = CreateLumo(record, 0, nullptr, at, course.angle);
        PetWork* w = AL_PetWorkOf(pet);
        if (!w) continue;
        pet->exec = ALR_RacerExecutor;
        pet->display = ALR_RacerDisplay;
        pet->destructor = ALR_RacerDestructor;
        w->flags = (w->flags | 0x8000u) & ~(0x20u | 0x20000u);
        w->landMode = 2;
        // Spreads the racers evenly, from 0.89 for slot 0 down to 0.12 for slot 7.
        w->laneFraction = 0.89f - 0.11f * static_cast<float>(slot);
        // 1000 skill points give 25000, which the gauge shows as one full lap and 40 pixels.
        // Current and target start equal, so nothing drains before the first sprint.
        const std::int32_t stamina = 10000 + 15 * PetGet16(w->record, PetOff::SkillPoints + 8);
        w->raceWords[0] = w->raceWords[1] = static_cast<std::uint32_t>(stamina);
        if (ALR_CurrentCourse == 3 || ALR_CurrentCourse == 8 || ALR_CurrentCourse == 9) w->flags |= 0x4000u;
        r = {8, 0, 8, 0, pet};
        // Entrants in slots 2 and 3 alone give the order 2, 3 and a count of 2, which is the
        // number of finishers a party race waits for.
        ALR_SlotOrder[ALR_Result.racers++] = static_cast<std::uint32_t>(slot);
    }
}
