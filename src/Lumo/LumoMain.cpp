// The garden module "LUMOMAIN": its select, start, per-frame and end functions,
// the switch from one area to the next (a stage restart that keeps the tasks of
// levels 0 and 1), what player 1 carries across, where player 1 is placed, the
// height limits of the gardens, the always-run list that keeps the garden's own
// tasks running in the quit state, and the texture groups.
#include "src/Lumo/Lumo.h"

#include "src/Camera/CameraArea.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/Trail.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SoundBank.h"
#include "src/texture/TexArchive.h"

#include <chrono>
#include <cstring>

// AL_ChangeStage writes the next and previous areas, and AL_AreaSwitch later makes the next one
// current, so between the two calls current and next differ. That difference is what marks an area
// change as pending.
std::int32_t GardenCurrentArea = AreaNone, GardenPreviousArea = AreaNone, GardenNextArea = AreaNone;
// Set when state 1 of LumoMainExec starts the load, and kept across area restarts so that state 0
// can skip loading. State 13 and LumoMainDestructor clear it, so a later visit loads again.
std::int32_t GardenLoaded = 0;
std::int32_t AL_PetLight = 2, AL_NormalLight = 0;
Task* LumoMainTask = nullptr;
// -1 stands for nothing carried, and the value below counts only beside a category. Pets and eggs
// do not travel here: they go through AL_CarryLumoSave and CarryPetRecord.
std::int32_t CarryObjectCategory = -1;
std::intptr_t CarryObjectValue = 0;
std::uint8_t* CarryPetRecord = nullptr;
std::int32_t CarryPetFacing = 0;
std::int32_t ItemIconSwitch = 0;
Task* ItemIconTask = nullptr;
std::int32_t AL_ButtonPromptFlag = 0;
std::int32_t AL_MessageBarFree = 1;
AlwaysRunList AL_AlwaysRunList = {};
Task* PlayerControlManager = nullptr;
// Each group fills from the front and a null list marks a free slot. AL_TexRelease stops at the
// first free slot, so a group must not have gaps.
TexGroupEntry AL_TexGroup[TexGroupCount][TexGroupSize];

namespace {

std::int32_t LumoMainRecordExec();

// The garden-wide texture lists of the program's data, one per archive.
constexpr int GardenListEntries = 64;
// The position in this array ties an archive to its list and its name table: entry 1, "AL_BODY",
// loads into GardenLists[1], whose names live in GardenListNames[1].
constexpr const char* GardenArchives[11] = {"AL_MINI_PARTS_TEX", "AL_BODY",        "AL_jewel",      "AL_ICON",
                                            "AL_EYE",            "AL_MOUTH",       "AL_COMMON_TEX", "AL_TEX_COMMON",
                                            "AL_MINIMAL_TEX",    "AL_OBJECT",      "AL_TOY"};
KwTexName GardenListNames[11][GardenListEntries];
KwTexList GardenLists[11];

// The area change a pause-menu quit or a restart finds pending: 1 while the next
// area differs from the current one (the vibration requests end then).
int GardenAreaChangePending() {
    return GardenNextArea != -1 && GardenNextArea != GardenCurrentArea ? 1 : 0;
}

// These three wrappers give garden functions the one-argument form of the hook table.
// LumoMainConstructor puts them in slots 6, 8 and 9.
std::intptr_t HookCurrentArea(std::intptr_t) { return AL_GetCurrentArea(); }
std::intptr_t HookChangeStage(std::intptr_t area) {
    AL_ChangeStage(static_cast<std::int32_t>(area));
    return 0;
}
std::intptr_t HookAlwaysRun(std::intptr_t) {
    AL_AlwaysRunExec();
    return 0;
}

void LumoMainSelect() { LumoMainProlog(); }

// The pointer is cleared only if it still names the dying task. A task that ends late therefore
// cannot wipe the pointer to a newer one; the next two destructors keep the same rule.
void ItemIconDestructor(Task* task) {
    if (ItemIconTask == task) ItemIconTask = nullptr;
}

void PlayerControlDestructor(Task* task) {
    if (PlayerControlManager == task) PlayerControlManager = nullptr;
}

void LumoMainTaskDestructor(Task* task) {
    if (LumoMainTask == task) LumoMainTask = nullptr;
}

void StopAllSound() {
    SeStopAll();
    // The stream is stopped only when the music work exists and has a player.
    if (MusicWork && MusicWork->player) StreamStop(0);
    VoiceStopAll();
}

std::int32_t LumoMainRecordExec() {
    if (SubProgramTask) LumoMainExec(SubProgramTask);
    return 0;
}

} // namespace

ModuleRecord LumoMainRecord = {{'A', 'L', 'M', 'A', 'I', 'N', ' ', ' '}, 0, LumoMainConstructor, LumoMainDestructor,
                               LumoMainRecordExec};

// Ties the module name to the record and its select and end functions, and lets the vibration code
// ask whether an area change is pending.
void LumoRegister() {
    ModuleRegister("LUMOMAIN", &LumoMainRecord, LumoMainSelect, LumoMainEpilog);
    VibGardenAreaChangePendingHook = GardenAreaChangePending;
}

// Returns what the motion load returns. Clearing AL_LinkManagerReset makes the next entrance visit
// empty the four link slots once.
std::int32_t LumoMainProlog() {
    AL_DebugPrint("LumoMain Prolog\n");
    ModuleRecordSet(&LumoMainRecord);
    // The garden ids of new gardens come from this generator: seeded from the clock
    // (not 0), two gardens made on two visits get two ids.
    const auto now = std::chrono::system_clock::now().time_since_epoch().count();
    // The clock count is wider than the 32-bit seed, so its upper half is folded into the lower by
    // exclusive or instead of being cut off.
    AL_GardenRandomSeed(static_cast<std::uint32_t>(now) ^ static_cast<std::uint32_t>(now >> 32));
    const std::int32_t motions = AL_MotionModuleLoad();
    AL_LinkManagerReset = 0;
    return motions;
}

void LumoMainEpilog() { AL_DebugPrint("LumoMain Epilog\n"); }

// ---- Areas ------------------------------------------------------------------------------------------

const char* AL_AreaModuleName(std::int32_t area) {
    // The inside and outside forms of the entrance, and those of the karate area, share one
    // module. An area not listed, AreaNone included, gets the lobby's name.
    switch (area) {
    case AreaNeut: return "LumoStgNeut";
    case AreaHero: return "LumoStgHero";
    case AreaDark: return "LumoStgDark";
    case AreaRace: return "LumoStgRace";
    case AreaEntranceInside:
    case AreaEntrance: return "LumoStgEntrance";
    case AreaKinder: return "LumoStgKinder";
    case AreaStadium: return "LumoStgStadium";
    case AreaKarateInside:
    case AreaKarate: return "LumoStgKarate";
    case AreaOdekake: return "LumoStgOdekake";
    default: return "LumoStgLobby";
    }
}

// 1 leads to the entrance, 2 to the karate area, and every other value to the lobby. The caller
// narrows the selector to a signed byte first, so 0xFF arrives as -1 and means the lobby.
std::int32_t AL_EntryArea(std::int32_t selector) {
    return selector == 1 ? AreaEntrance : selector == 2 ? AreaKarate : AreaLobby;
}

std::int32_t AL_GetCurrentArea() { return GardenCurrentArea; }

// ---- Texture groups -------------------------------------------------------------------------------

KwTexList* AL_GardenTexList(const char* archive) {
    // The match is exact, letter case included: "AL_jewel" is found, "AL_JEWEL" is not. A null or
    // unknown name gives nullptr.
    for (int i = 0; i < 11; ++i)
        if (archive && std::strcmp(GardenArchives[i], archive) == 0) return &GardenLists[i];
    return nullptr;
}

// The archive is loaded before the group is looked at, so a group number out of range still loads
// the list but leaves it unrecorded, and AL_TexRelease will not give it back. The entry keeps the
// name pointer itself, so the string must live until the release, as the literals used here do.
void AL_TexLoad(int group, KwTexList* list, const char* name) {
    AL_DebugPrint("Loading %s.gvm\n", name);
    TexArchiveLoad(name, list);
    if (group < 0 || group >= TexGroupCount) return;
    for (TexGroupEntry& entry : AL_TexGroup[group]) {
        if (!entry.list) {
            entry = {name, list};
            return;
        }
    }
}

// Every entry is emptied as it is released, so a second call on the same group finds nothing to
// do. LumoMainDestructor relies on this when it walks all groups after an area may have released
// group 1 itself.
void AL_TexRelease(int group) {
    if (group < 0 || group >= TexGroupCount) return;
    for (TexGroupEntry& entry : AL_TexGroup[group]) {
        if (!entry.list) break;
        TexListRelease(entry.list);
        AL_DebugPrint("Release TEXLIST_%s\n", entry.name);
        entry = {};
    }
}

// ---- Always-run list ----------------------------------------------------------------------------

// A fifth task is refused: the list holds four, and an entry written past them
// would land on the count.
int AL_AlwaysRunAdd(Task* task) {
    if (AL_AlwaysRunList.count >= AlwaysRunCapacity) {
        RuntimeDiagnostic("Garden: the always-run list is full; %s is not added.\n",
                          task && task->name ? task->name : "a task");
        return 0;
    }
    AL_AlwaysRunList.tasks[AL_AlwaysRunList.count++] = task;
    return 1;
}

// Kept entries slide forward in their old order and the freed places become null. With A, B, C in
// the list, removing B leaves A, C and a count of 2. A task listed twice loses both entries, and
// one not listed changes nothing.
void AL_AlwaysRunRemove(Task* task) {
    int kept = 0;
    for (int i = 0; i < AL_AlwaysRunList.count; ++i)
        if (AL_AlwaysRunList.tasks[i] != task) AL_AlwaysRunList.tasks[kept++] = AL_AlwaysRunList.tasks[i];
    for (int i = kept; i < AlwaysRunCapacity; ++i) AL_AlwaysRunList.tasks[i] = nullptr;
    AL_AlwaysRunList.count = kept;
}

// Reached through hook slot 9. LumoMainExec puts its own task in entry 0, so a pass over this list
// also moves the garden's state machine on. The count is read again at each step, so a task added
// during the pass runs in it too.
void AL_AlwaysRunExec() {
    for (int i = 0; i < AL_AlwaysRunList.count && i < AlwaysRunCapacity; ++i) {
        Task* task = AL_AlwaysRunList.tasks[i];
        if (task && task->exec) task->exec(task);
    }
}

// ---- Player placing ----------------------------------------------------------------------------

bool AL_PlayerStartPoint(std::int32_t current, std::int32_t previous, GardenStartPoint* out) {
    // The starts after a trip through AreaOdekake stand at the garden's machine and are tied to
    // its position in GardenTables. The heights differ by 1.4 in each garden: 10.0 and 11.4, 0.0
    // and 1.4, 3.5 and 4.9. Moving a machine means moving its start as well. When the result is
    // false, out is left unwritten.
    switch (current) {
    case AreaNeut:
        if (previous == 5 || previous == 8 || previous == 9 || previous == 10 || previous == 11)
            *out = {-127.7f, 4.0f, -98.0f, 0x0AEF};
        else if (previous == AreaOdekake)
            *out = {71.6f, 11.4f, 26.8f, 0x2000};
        else
            *out = {59.0f, 0.0f, -143.0f, 0x5F9F};
        return true;
    case AreaHero:
        *out = previous == AreaOdekake ? GardenStartPoint{134.0f, 1.4f, 133.1f, 0x1E94}
                                       : GardenStartPoint{-100.0f, 0.0f, 100.0f, 0xE700};
        return true;
    case AreaDark:
        *out = previous == AreaOdekake ? GardenStartPoint{-116.0f, 4.9f, -113.0f, 0xA000}
                                       : GardenStartPoint{-105.0f, 0.0f, 70.0f, 0xF000};
        return true;
    case AreaLobby:
        // The starts lie near the gate of the area just left: coming from area 1 the player stands
        // at (80, 0, 80), while AL_LobbyMaster builds that gate at (99, 0.03, 99). An area without
        // a start of its own returns false, and the player stays where he is.
        switch (previous) {
        case -1:
        case 0: *out = {0.0f, 0.0f, 0.0f, 0x2000}; return true;
        case 1: *out = {80.0f, 0.0f, 80.0f, 0xA000}; return true;
        case 2: *out = {22.0f, 51.0f, -120.0f, 0x1000}; return true;
        case 3: *out = {-33.0f, -51.0f, 115.0f, 0x9780}; return true;
        case 6: *out = {-80.0f, 0.0f, -80.0f, 0x2000}; return true;
        default: return false;
        }
    default: return false;
    }
}

// Called on every run of the control manager, so upgrade bits gained while in these two areas are
// cleared again on the next run.
void AL_PlayerUpgradesOff(std::int32_t area) {
    if (area != AreaKinder && area != AreaLobby) return;
    if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->upgradeBits = 0;
}

void AL_PlayerControlManager(Task* task) {
    AL_PlayerUpgradesOff(GardenCurrentArea);
    TaskWork* work = task->work;
    // Modes 0, 1 and 2 each place the player, so the placing is repeated over three runs and then
    // stops at mode 3. The mode also advances when there is no player or no start point, so those
    // runs are used up.
    if (!work || work->mode > 2) return;
    GardenStartPoint p;
    TaskWork* player = PlayerTaskWorks[0];
    if (player && AL_PlayerStartPoint(GardenCurrentArea, GardenPreviousArea, &p)) {
        player->position = {p.x, p.y, p.z};
        player->rotation[1] = p.heading;
    }
    ++work->mode;
}

// States 0 and 7 both call this. The second call normally finds the task alive and only rewinds
// its mode, so the three placings begin anew once AL_AreaSwitch has set the current area.
void AL_PlayerControlManagerCreate() {
    if (PlayerControlManager) {
        if (PlayerControlManager->work) PlayerControlManager->work->mode = 0;
        return;
    }
    Task* task = TaskCreateWithWork(0, "AL_PlayerControlManager", AL_PlayerControlManager, TaskWithWork);
    // A task without a work block is given back at once, because its mode could never be counted.
    if (task && !task->work) {
        TaskFree(task);
        task = nullptr;
    }
    if (task) task->destructor = PlayerControlDestructor;
    PlayerControlManager = task;
}

// Only the three gardens are limited. The lobby must stay out, since its start by the dark gate is
// at height -51. Too high a player is held at 110, but one below -10 is lifted to 0.5: -12 becomes
// 0.5, while -5 is left alone.
void AL_ClampGardenHeight() {
    if (GardenCurrentArea < AreaNeut || GardenCurrentArea > AreaDark) return;
    TaskWork* player = PlayerTaskWorks[0];
    if (!player) return;
    if (player->position.y > 110.0f) player->position.y = 110.0f;
    if (player->position.y < -10.0f) player->position.y = 0.5f;
}

// ---- Start and end -------------------------------------------------------------------------------

void LumoMainConstructor() {
    AL_DebugPrint("LumoMain Constructor\n");
    // Must come before the first AL_TexLoad, which takes the first slot with a null list.
    for (auto& group : AL_TexGroup)
        for (TexGroupEntry& entry : group) entry = {};
    for (int i = 0; i < 11; ++i) {
        // The list needs its name table and capacity before the archive is loaded into it.
        GardenLists[i] = {GardenListNames[i], GardenListEntries};
        AL_TexLoad(0, &GardenLists[i], GardenArchives[i]);
    }
    AL_PaletteLoad();
    StageParticleCoreStart();
    StageHookInstall(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageHookInstall(StageHooks.dust, &TsuchiPtclCreate);
    AL_SoundBankLoad();
    HudVisible = HudLivesShown = HudRingsShown = 0;
    OverlayVisible = 0;
    const std::int32_t first = AL_EntryArea(static_cast<std::int8_t>(GardenEntrySelector));
    // Only the next area is set; the current one follows in AL_AreaSwitch. On a first visit the
    // previous area becomes AreaNone.
    if (GardenCurrentArea != first) {
        GardenNextArea = first;
        GardenPreviousArea = GardenCurrentArea;
    }
    CameraDataLoad();
    // Cleared first, so that slots not filled below hold nothing from earlier use.
    ModuleHookTable.Clear();
    ModuleHookTable.trailAlloc = ComObjTrailAlloc;
    ModuleHookTable.trailDraw = ComObjTrailDraw;
    ModuleHookTable.trailFree = ComObjTrailFree;
    ModuleHookTable[6] = HookCurrentArea;
    ModuleHookTable[7] = AL_CardSlotHook;
    ModuleHookTable[8] = HookChangeStage;
    ModuleHookTable[9] = HookAlwaysRun;
    const int character = PlayerCharacter[0];
    // The character number indexes the flags, so anything outside 0 to 7 is skipped.
    if (character >= 0 && character < 8) SaveBlockLive.characterFlags[character] = 1;
    CarryObjectCategory = -1;
    CarryObjectValue = 0;
    AL_LinkManagerCreate();
    AL_DebugPrint("\nMemoryCard Init\n");
    std::memset(AL_CardSlots, 0, sizeof AL_CardSlots);
    // The task does its work in the display function alone; its exec is empty. An icon task that
    // is still alive is kept instead of making a second one.
    if (!ItemIconTask) {
        ItemIconTask = TaskCreate(0, EmptyFunc, "AlItemIconTaskExec");
        if (ItemIconTask) {
            ItemIconTask->display = AL_PurchaseIconsDisplay;
            ItemIconTask->destructor = ItemIconDestructor;
        }
    }
    ItemIconSwitch = 0;
    AL_PurchaseIconsResetLayout();
}

void LumoMainDestructor() {
    GardenCurrentArea = GardenPreviousArea = AreaNone;
    GardenNextArea = AreaNone;
    GardenLoaded = 0;
    AL_DebugPrint("LumoMain Destructor\n");
    // The exec is swapped so that the task's own next run ends it. The pointer is dropped at once,
    // and ItemIconDestructor then finds no match and leaves the variable alone.
    if (ItemIconTask) ItemIconTask->exec = TaskMarkFree;
    ItemIconTask = nullptr;
    ModuleHookTable.Clear();
    AL_CardExit();
    if (AL_LinkManager && AL_LinkManager->task) TaskFree(AL_LinkManager->task);
    // Covers the garden-wide lists of group 0 as well as whatever an area still holds in group 1.
    for (int group = 0; group < TexGroupCount; ++group) AL_TexRelease(group);
    AL_MinimalModelRelease();
    StageHookRemove(StageHooks.dust, &TsuchiPtclCreate);
    StageHookRemove(StageHooks.waterRipple, &ObjectWaterrippleCreate);
    StageParticleCoreEnd();
    SeBankStage();
    // All four HUD switches the start turned off, the overlays among them.
    HudVisible = HudLivesShown = HudRingsShown = OverlayVisible = 1;
    // The removal needs the pointer, so it comes before the pointer is cleared.
    AL_AlwaysRunRemove(LumoMainTask);
    LumoMainTask = nullptr;
    CarryPetRecord = nullptr;
}

// ---- Per frame --------------------------------------------------------------------------------------

namespace {

// Every state starts with its sub-mode, id and timer at zero, so nothing counted in one state
// leaks into the next.
void LumoMainSetState(TaskWork* work, int state) {
    work->mode = static_cast<std::uint8_t>(state);
    work->subMode = 0;
    work->id = 0;
    work->timer = 0;
}

// Records whose type is past the last pet type are cleared; then the pets of the
// open gardens are counted.
int GardenPetsCount() {
    int pets = 0;
    for (int i = 0; i < PetRecordCount; ++i) {
        std::uint8_t* pet = AL_PetRecord(AL_SaveActiveIndex(), i);
        // Clearing also sets the type to 0, so the test on the next line skips the record. This
        // count thus repairs the records as a side effect.
        if (pet[PetOff::Type] > PetTypeLast) std::memset(pet, 0, PetRecordSize);
        if (pet[PetOff::Type] == 0) continue;
        const int garden = pet[PetOff::Garden];
        // Gardens 2 and 3 count only with flags 0x10 and 0x40, the same flags that put their gates
        // in the lobby. A pet in a garden that is not open is not counted.
        if (garden == 1 || (garden == 2 && AL_SaveFlagTest(0x10)) || (garden == 3 && AL_SaveFlagTest(0x40))) ++pets;
    }
    return pets;
}

} // namespace

// A first start runs 0, 1, 2, 7, 8; a restart for an area change goes from 0 straight to 7.
// Leaving goes to 11, through 12 if a save or notice must finish, through 10 for the fade when a
// story sequence is set, and then 13 and 14.
void LumoMainExec(Task* task) {
    TaskWork* work = task->work;
    if (!work) return;
    switch (work->mode) {
    case 0:
        PauseForbidden = 1;
        AL_PlayerControlManagerCreate();
        PlayerSuspendTaskFuncs();
        // Rebuilt at every start, which drops tasks of the area before. This task must be in it so
        // that the states from 11 on still advance during the quit.
        AL_AlwaysRunList = {};
        AL_AlwaysRunList.tasks[0] = task;
        AL_AlwaysRunList.count = 1;
        task->destructor = LumoMainTaskDestructor;
        if (GardenLoaded) {
            GameRandSeed(0);
            GameRand();
            GameRand();
            LumoMainSetState(work, 7);
        } else {
            LumoMainSetState(work, 1);
        }
        break;
    case 1:
        PauseForbidden = 1;
        GardenLoaded = 1;
        AL_ConfirmLoadStart();
        LumoMainSetState(work, 2);
        break;
    case 2:
        PauseForbidden = 1;
        // Polled each frame: the race data, the globals and the pet count below need the finished
        // load.
        if (AL_LoadRunning) break;
        AL_RaceDataLoad();
        AL_SaveLoadGlobals();
        // Starter pets are made only when no pet lives in an open garden.
        if (GardenPetsCount() == 0) AL_SeedStarterPets();
        LumoMainSetState(work, 7);
        break;
    case 7:
        PauseForbidden = 0;
        AL_CardUnmount(AL_SaveActiveIndex());
        if (ExtraRecord* icons = ExtraRecordOfPlayer(0); icons && icons->count > 0) AL_SaveClearCategory(ALW_Minimal);
        PlayerResumeTaskFuncs();
        // AL_ExitGarden reaches the state machine through this pointer, and it is set before the
        // area begins.
        LumoMainTask = task;
        AL_AreaSwitch();
        AL_PlayerControlManagerCreate();
        ItemIconSwitch = 1;
        LumoMainSetState(work, 8);
        break;
    case 8:
        LandDrawSwitch = 1;
        AL_ClampGardenHeight();
        if (GameState == StateGardenExit) LumoMainSetState(work, 11);
        break;
    case 9:
        AL_ClampGardenHeight();
        if (GameState == StateGardenExit) LumoMainSetState(work, 11);
        break;
    case 10:
        PauseForbidden = 1;
        GameInputActive = 0;
        // Each call moves the fade one step; the state stays here until the step reports the end.
        if (FadeToColorStep(255, 255, 255, 255)) LumoMainSetState(work, 13);
        break;
    case 11:
        StopAllSound();
        BgmStop();
        PauseForbidden = 1;
        GameInputActive = 0;
        // A requested save comes before the notice about a damaged file, and only one of them is
        // started. Both then wait in state 12.
        if (AL_SaveRequest) {
            AL_ConfirmSaveStart();
            LumoMainSetState(work, 12);
        } else if (AL_GardenFileDamaged) {
            AL_ConfirmNotSavedStart();
            LumoMainSetState(work, 12);
        } else {
            LumoMainSetState(work, StorySequence != 0 ? 10 : 13);
        }
        break;
    case 12:
        if (AL_SaveRunning) break;
        LumoMainSetState(work, StorySequence != 0 ? 10 : 13);
        break;
    case 13:
        GardenCurrentArea = GardenPreviousArea = AreaNone;
        GardenLoaded = 0;
        AL_CardUnmount(AL_SaveActiveIndex());
        StageEndRequest = EndCleared;
        // State 14 has no case, so the end request above is made once and the task then idles.
        LumoMainSetState(work, 14);
        break;
    default: break;
    }
}

void AL_AreaSwitch() {
    // Must come first, since the module choice and the title below read the current area.
    GardenCurrentArea = GardenNextArea;
    AL_ButtonPromptFlag = 0;
    StageParticleCoreEnd();
    StopAllSound();
    AL_GroundMapBuild();
    if (GardenCurrentArea != GardenPreviousArea) AL_AreaModuleLoad(AL_AreaModuleName(GardenCurrentArea), 1);
    AL_AreaSoundBankLoad();
    StageParticleCoreStart();
    AL_AreaTitleShow(GardenCurrentArea, GardenPreviousArea);
}

void AL_ChangeStage(std::int32_t area) {
    CharacterWork* character = PlayerCharacterWorks[0];
    Task* held = character ? character->heldObject : nullptr;
    SeStopAll();
    if (MusicWork) MusicWork->queuedState = 3;
    VoiceStopAll();
    // Any pet record from an earlier change is dropped here, before the held object is looked at,
    // except on the way to area 13.
    if (area != 13) CarryPetRecord = nullptr;
    // Going into or out of the race or the inner entrance leaves the carried object as it was, so
    // an object brought in is still remembered on the way out. Between other areas the record is
    // made afresh from what player 1 holds.
    if (area != AreaRace && area != AreaEntranceInside && GardenCurrentArea != AreaRace &&
        GardenCurrentArea != AreaEntranceInside) {
        CarryObjectCategory = -1;
        CarryObjectValue = 0;
        if (held) {
            ALW_Entry* entry = ALW_EntryOf(held);
            // A held task without an entry gives category -1 and value 0, the same as empty hands.
            const int category = entry ? entry->category : -1;
            if (category == ALW_Pet) {
                AL_CarryLumoSave(held);
            } else if (category == ALW_Egg) {
                CarryPetRecord = AL_PetRecordOf(held);
            } else {
                CarryObjectCategory = category;
                CarryObjectValue = entry ? entry->value : 0;
            }
        }
    }
    // In a story sequence the way from a garden to the lobby ends the visit instead. The return
    // keeps the restart request below from being made.
    if (area == AreaLobby && GardenCurrentArea >= AreaNeut && GardenCurrentArea <= AreaDark && StorySequence != 0) {
        CarryPetRecord = nullptr;
        AL_ExitGarden();
        return;
    }
    AL_SaveDataFinish();
    // A restart into the same area leaves the previous area alone, so the start point stays that
    // of the way the player came in.
    if (area != GardenCurrentArea) {
        GardenPreviousArea = GardenCurrentArea;
        GardenNextArea = area;
    }
    // After this restart LumoMainExec begins at state 0, finds GardenLoaded set and goes on to the
    // switch.
    StageEndRequest = EndRestartFade;
    if (area != AreaRace) SeRequest(0x1032, nullptr, 0, 0);
    StageParticleCoreEnd();
}

void AL_ExitGarden() {
    if (GardenCurrentArea != AreaNone) {
        GardenPreviousArea = GardenCurrentArea;
        // No next area means no change is pending, so Stable in the masters stays true while the
        // garden closes.
        GardenNextArea = AreaNone;
    }
    AL_SaveDataFinish();
    SeRequest(0x8012, nullptr, 0, 0);
    // Jumps to the closing state directly, without waiting for GameState to become
    // StateGardenExit.
    if (LumoMainTask && LumoMainTask->work) LumoMainSetState(LumoMainTask->work, 11);
}
