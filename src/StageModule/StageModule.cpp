/*
 * Carries out the common start and end steps of the stage modules: land, textures, placement,
 * background, lights, music, motions, fog and hints. Starts that need a matching end leave their
 * records in CurrentStageState, chiefly the placement file, the background task and the motion
 * slots filled. The ends read those records, so they release what the stage itself took and leave
 * other owners' entries in place. When land or placement data is lacking, the step reports it once
 * and returns 0, and the stage goes on without that part.
 */
#include "src/StageModule/StageModule.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Trail.h"
#include "src/Text/MsgFile.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/sound/SoundBank.h"
#include "src/task/Task.h"

#include <cstdio>

StageModuleState CurrentStageState = {};

// The plain form: a factor of 1 keeps the distance equal in both modes, and the capacity of 128
// counts only when queue is set.
int StageLandStart(int stage, float drawDistance, bool queue) {
    return StageLandStartAs(stage, {drawDistance, 1.0f, queue, 128});
}

int StageLandStartAs(int stage, const StageLandForm& form) {
    LandTable* table = LandTableLookup(stage);
    if (!table) {
        RuntimeDiagnostic("Stage %d: the data library holds no land table; the stage runs without land.\n", stage);
        return 0;
    }
    // Handing the table over copies its header: the distance has to be in it before.
    table->drawDistance = TwoPlayerMode ? form.drawDistance * form.twoPlayerFactor : form.drawDistance;
    // The capacity is read only in the queue branch, and LandPointLighting is written only in the
    // manager branch.
    if (form.queue) {
        EpLandTableSet(form.capacity, table);
        // The hand-over clears the band switch: queued land picks its point lights
        // by height from now on.
        EpBandLight = 1;
    } else {
        LandPointLighting = 1;
        LandManagerInit(table);
    }
    return 1;
}

int StageLandStartUnlit(int stage, std::int32_t queueCapacity) {
    LandPointLighting = 0;
    LandTable* table = LandTableLookup(stage);
    if (table) LandManagerInit(table);
    else RuntimeDiagnostic("Stage %d: the data library holds no land table; the stage runs without land.\n", stage);
    // The objects' depth-sorted queue is wanted with or without land.
    if (queueCapacity > 0) EpTaskCreate(queueCapacity, nullptr);
    // The result speaks for the land only: the queue may have been made even when this is 0.
    return table ? 1 : 0;
}

void StageTexturesLoad(const TexArchivePair* objects, TexList* const* const* objectGroups,
                       const TexArchivePair* background, TexList* const* const* backgroundGroups) {
    // A null archive list skips its half, so a stage may have object textures without background
    // ones, or the reverse.
    if (objects) TexArchiveListLoad(objects, objectGroups);
    if (background) TexArchiveListLoad(background, backgroundGroups);
}

void StageTexturesRelease(const TexArchivePair* objects, TexList* const* const* objectGroups,
                          const TexArchivePair* background, TexList* const* const* backgroundGroups) {
    if (objects) TexArchiveListFree(objects, objectGroups);
    if (background) TexArchiveListFree(background, backgroundGroups);
}

int StagePlacementStart(const ObjectList* list, const char* nameS, const char* nameU, std::uint32_t capacity) {
    // A stage started again without its end (a restart that re-enters the
    // module) still holds the last placement: let it go before reading anew.
    if (CurrentStageState.placement) StagePlacementEnd();
    // nameS alone decides: when it is null, nameU is ignored and the default files are read.
    SetFile* file = nameS ? SetFileRead(capacity, nameS, nameU) : SetFileLoad(nullptr, capacity);
    // Stored before the check, so a failed read leaves null here and StagePlacementEnd has no file
    // to free.
    CurrentStageState.placement = file;
    if (!file) {
        RuntimeDiagnostic("Stage %u: no placement files; the stage runs without placed objects.\n",
                          static_cast<unsigned>(StageNumber));
        return 0;
    }
    SetObjectInit(list, file);
    return 1;
}

void StagePlacementEnd() {
    // The placement task works on the file handed to SetObjectInit, so it has to go before the
    // file is freed.
    SetObjectKill();
    if (CurrentStageState.placement) SetFileFree(CurrentStageState.placement);
    CurrentStageState.placement = nullptr;
}

void StageParticleCoreStart() {
    if (!ParticleTask) ParticleCoreCreate();
}

void StageParticleCoreEnd() {
    if (ParticleTask) ParticleCoreDelete();
}

namespace {
// Runs when the task is freed, so readers of the record find null and not a freed task.
void StageBackgroundGone(Task*) { CurrentStageState.background = nullptr; }
} // namespace

Task* StageBackgroundCreate(TaskFunc display) {
    Task* task = TaskCreate(1, EmptyFunc, "BgExec");
    if (!task) return nullptr;
    task->work = TaskAllocData1();
    // Without its work the task is given back before display, destructor and record are set, so
    // the record stays as it was.
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = display;
    task->destructor = StageBackgroundGone;
    CurrentStageState.background = task;
    return task;
}

void StageTexGroupClose(TexList** group, std::size_t entries) {
    if (!group) return;
    std::size_t kept = 0;
    // Writing in place is safe for unread entries because kept does not pass i. With four entries
    // {A, null, B, null}, A stays at 0, B moves to 1, and the loop below empties 2 and 3.
    for (std::size_t i = 0; i < entries; ++i)
        if (group[i]) group[kept++] = group[i];
    while (kept < entries) group[kept++] = nullptr;
}

TexList* StageLandTexList(int stage, const char* name) {
    auto* list = static_cast<TexList*>(DataDllLookupTexList(name));
    // A missing list is reported but still returned as null. Once stored in a group it leaves a
    // gap, which StageTexGroupClose can close.
    if (!list) RuntimeDiagnostic("Stage %d: the data library holds no \"%s\".\n", stage, name);
    return list;
}

void StageLightsStart(const LightEntry& a, const LightEntry& b, const char* lightFile) {
    LightSetEntry(0, &a);
    LightSetEntry(1, &b);
    LightSetEntry(2, &a);
    LightSetEntry(3, &a);
    LightScreen = 0;
    LightPlayer[0] = LightPlayer[1] = 0;
    LightObject = 2;
    if (lightFile) LightFileLoad(lightFile);
}

// The tail of StageLightsStart alone, for stages whose light entries must keep what they hold.
void StageLightsSelectorStart(const char* lightFile) {
    LightScreen = 0;
    LightPlayer[0] = LightPlayer[1] = 0;
    LightObject = 2;
    if (lightFile) LightFileLoad(lightFile);
}

void StageMusicVolumeStart() {
    BgmWork* music = MusicWork;
    if (!music) return;
    if (music->player) BgmSetVolume(-999);
    music->queuedState = 2;
    music->targetVolume = MonoSound == 1 ? -55 : 0;
    // In state 0 or 1 the target replaces the drop to -999 at once. In other states the volume
    // stays dropped here and only targetVolume carries the new level.
    if ((music->state == 0 || music->state == 1) && music->player) BgmSetVolume(music->targetVolume);
}

void StageMusicStart(const char* name) { BgmPlayOrDefer(name); }

namespace {
// Holds the demo name after StageMusicChoose returns; the next demo choice overwrites it.
char StageDemoMusicName[16];
} // namespace

const char* StageMusicChoose(const char* onePlayer, const char* twoPlayer, const char* demoShortForm) {
    if (DemoMode && demoShortForm) {
        // Demo playback comes before the player mode. The precision cuts the short form to five
        // letters, so "abcdefg" gives "t9_abcde.adx", 12 characters and the terminator within the
        // 16.
        std::snprintf(StageDemoMusicName, sizeof StageDemoMusicName, "t9_%.5s.adx", demoShortForm);
        return StageDemoMusicName;
    }
    return TwoPlayerMode ? twoPlayer : onePlayer;
}

void StageMusicFadeInStart(const char* onePlayer, const char* twoPlayer, const char* demoShortForm) {
    const char* name = StageMusicChoose(onePlayer, twoPlayer, demoShortForm);
    // The fade is set up before the play request, and also when no name was chosen.
    BgmFadeIn(0);
    if (name) BgmPlayOrDefer(name);
}

void StageFallDeathStart(const KillZoneRow* zones) { CreateKillPlayerFallingDownStageP(zones); }

int StageFallOutCheck(float height) {
    // Tested once before the loop, so both players can miss in the same call even if the first
    // miss gives the watcher a child.
    if (!KillZoneWatcherTask || KillZoneWatcherTask->child) return 0;
    int missed = 0;
    for (int p = 0; p < 2; ++p) {
        const TaskWork* work = PlayerTaskWorks[p];
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (!work || !cw || (cw->powerFlags & PlayerPowerDead)) continue;
        // The bound itself is still in play: with a height of -100, a player at -100 stays and one
        // at -120 misses.
        if (work->position.y < height) {
            PlayerFallOutMiss(p);
            ++missed;
        }
    }
    return missed;
}

void StageMotionsRegister(const StageMotionRow* rows) {
    for (const StageMotionRow* row = rows; row && row->slot != -1; ++row) {
        if (row->slot < 0 || row->slot >= PlayerMotionSlots) {
            RuntimeDiagnostic("Stage motion slot %d is outside the motion table.\n", row->slot);
            continue;
        }
        PlayerMotionSlot& slot = PlayerMotionTable[row->slot];
        // A slot that already has a motion keeps it and is not marked as filled, so
        // StageMotionsRelease will not empty it.
        if (slot.motion) continue;
        slot = {static_cast<std::uint16_t>(row->slot), row->nodeCount, row->motion};
        CurrentStageState.filledMotionSlots[row->slot] = 1;
    }
}

void StageMotionsRelease(const StageMotionRow* rows) {
    // No player may go on playing (or blending from) a motion that leaves the table.
    for (int p = 0; p < PlayerArraySize; ++p) {
        CharacterWork* cw = PlayerCharacterWorks[p];
        if (!cw) continue;
        PlayerMotionEndBlend(&cw->motion);
        cw->motion.motionFlags |= PlayerMotionNoBlend;
        // Bit p of the mask stands for player p: a mask of 2 holds player 1 in the pose while
        // player 0 is made to stand. The test of p comes first and limits the shift to the two
        // players.
        const bool victoryPose = p < 2 && (VictoryPoseMask & (1u << p));
        if (!victoryPose && PlayerTaskWorks[p] && PlayerVelocityWorks[p])
            PlayerStand(PlayerTaskWorks[p], PlayerVelocityWorks[p], cw);
    }
    for (const StageMotionRow* row = rows; row && row->slot != -1; ++row) {
        // The range test must come before the mark is read, since the slot number indexes the
        // array. Clearing the mark below makes a second release skip the slot.
        if (row->slot < 0 || row->slot >= PlayerMotionSlots || !CurrentStageState.filledMotionSlots[row->slot]) continue;
        PlayerMotionTable[row->slot] = {static_cast<std::uint16_t>(row->slot), 0, nullptr};
        CurrentStageState.filledMotionSlots[row->slot] = 0;
    }
}

void StageFogFileStart(const char* fogFile) {
    FogtaskManCreate(fogFile, &StageFogRecord);
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 1;
    // The manager above was given StageFogRecord to read the file into, so the record is applied
    // only after that call. The enable flag is set even while fog is locked.
    if (!fog.lock) FogSet(&StageFogRecord);
}

void StageFogEnd() { FogtaskManFree(); }

void StageHintsStart(int stage, bool hintBox) {
    char name[16];
    // Stage 10 gives "mh0010"; a number above 9999 keeps its last four digits. HintTextsLoad below
    // gets the stage number unreduced.
    std::snprintf(name, sizeof name, "mh%04d", stage < 0 ? 0 : stage % 10000);
    MsgerTextLoad(name);
    if (hintBox) HintTextsLoad(stage);
}

void StageHintsEnd() {
    // Called whether or not the start asked for the hint-box texts, and in the reverse order of
    // the loads.
    HintTextsFree();
    MsgerTextFree();
}

void StageModuleHooksFill() {
    // Clearing first drops whatever hooks an earlier stage left, so the ones not set below stay
    // empty.
    ModuleHookTable.Clear();
    ModuleHookTable.msgWindow = EfMsgWndHook;
    ModuleHookTable.trailAlloc = ComObjTrailAlloc;
    ModuleHookTable.trailDraw = ComObjTrailDraw;
    ModuleHookTable.trailFree = ComObjTrailFree;
}

void StageSoundBankLoad(const char* bankFile, const SeTable* table) { SeBankLoad(bankFile, table); }

// The bounds must fall from none to medium, because the first one exceeded decides. The tests are
// strict, so a radius equal to a bound takes the next class: with LandSizeWide, 250 gives 0, 150
// gives 0x20000000, 100 gives 0x40000000 and 30 gives 0x60000000.
std::uint32_t LandSizeClass(float radius, const LandSizeBounds& bounds) {
    if (radius > bounds.none) return 0;
    if (radius > bounds.large) return 0x20000000u;
    if (radius > bounds.medium) return 0x40000000u;
    return 0x60000000u;
}

void StageLandEnd() {
    // The check matters after a start that found no land table, since that start made no manager.
    if (LandManagerTask) LandManagerKill();
}
