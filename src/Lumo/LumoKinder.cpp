// The kindergarten (area 6): its master sets the area up, keeps one room alive
// at a time as its child, switches rooms behind a fade to black when a room
// asks, hands player 1 and the carried pet back when a room is done with them,
// and sends the player to the lobby when the hall says so.
#include "src/Lumo/Lumo.h"

#include "src/Lumo/Kinder.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "src/Camera/Camera.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/PadRecords.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

// Drives the area from one master task whose children are the rooms, with AlgKinder as the state
// they share. A room asks for a change through AlgKinderRequestRoom; the master fades to black,
// frees the old room, starts the new one and fades back in. Rooms may also suspend player 1, and
// the suspended flag ensures that this is undone once, by AlgKinderResumePlayer or at the area's
// end. The master's setup runs over its first frames, in a fixed order, before the carried pet is
// restored.
AlgKinderState AlgKinder = {};

namespace {

constexpr LightEntry KinderFillLight = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.0f, 0.4f, 0.6f, 0.5f};
constexpr LightEntry KinderLight = {{0.1f, -0.9f, 0.3f}, 1.0f, 0.6f, 1.0f, 1.0f, 1.0f};

// Group-1 objects of the rooms and the 2D pieces every room draws with.
constexpr int KinderTexEntries = 64;
KwTexName KinderObjectNames[KinderTexEntries], KinderAdNames[KinderTexEntries];
KwTexList KinderObjectTex = {KinderObjectNames, KinderTexEntries};
KwTexList KinderAdTex = {KinderAdNames, KinderTexEntries};

// The old room is freed before the new one is created, so two rooms do not run together. For a
// number without a room, such as 5, the switch leaves the master with no new child.
void KinderStartRoom(Task* master) {
    TaskFreeChildren(master);
    AlgKinder.currentRoom = AlgKinder.requestedRoom;
    AlgKinder.currentValue = AlgKinder.requestedValue;
    if (TaskFunc room = AlgKinderRoomExec(AlgKinder.currentRoom)) TaskCreateChild(TaskWithWork, room, master);
}

void KinderSetUp(Task* task) {
    AlgKinder.requestedRoom = AlgKinder.requestedValue = 0;
    ALCAM_CameraManagerCreate();
    AlgKinder.camera = AL_NormalCameraCreate();
    KinderStartRoom(task);
    AL_TexLoad(1, &KinderObjectTex, "AL_STG_KINDER_OBJ_TEX");
    StageLightsStart(KinderLight, KinderFillLight, nullptr);
    LightSelectForPlayer(0);
    BgmFadeIn(0);
    BgmSetName("lumo_k_m.adx");
    BgmPlay();
    AL_KinderMsgFileLoad();
    // The message file has to be loaded first, as the index set here belongs to it.
    AL_KinderSetMessageIndex(0, KinderMessageIndex, KinderMessageCount);
    AL_KinderDummyTextCreate();
    kwSetBackgroundColor(KinderBackground, KinderBackground, KinderBackground);
    ALW_ControlCreate();
    AL_MsgFontInit();
    TexArchiveLoad("al_stg_kinder_ad_tex", &KinderAdTex);
}

void AlgKinderExec(Task* task) {
    TaskWork* work = task->work;
    // One mode advances per frame: the first two runs only count up, the third sets the area up
    // and the fourth restores what the player carried.
    switch (work->mode) {
    case 0:
        AlgKinder.flags = 0;
        work->mode = 1;
        break;
    case 1: work->mode = 2; break;
    case 2:
        KinderSetUp(task);
        work->mode = 3;
        break;
    case 3:
        AlgKinder.carriedPet = AL_CarryLumoRestore();
        AL_CarryObjectRestore();
        work->mode = 4;
        break;
    default: break;
    }
    // Leaving takes precedence, so a room request pending at the same time is not carried out in
    // this frame.
    if (AlgKinder.flags & KinderLeave) {
        kwSetBackgroundColor(0xFF000000u, 0xFF000000u, 0xFF000000u);
        AL_ChangeStage(AreaLobby);
    } else if (AlgKinder.flags & KinderRequest) {
        AlgKinder.flags |= KinderFading;
        GameInputActive = 0;
        // The switch waits for full black. Clearing both flags together turns the fade around in
        // this same call, so the new room appears as the level falls; leaving KinderRequest set
        // would restart the room each time.
        if (AlgKinder.fadeLevel == 255) {
            AlgKinder.flags &= ~(KinderRequest | KinderFading);
            KinderStartRoom(task);
        }
    }
    if (AlgKinder.flags & KinderFading) {
        // The level is clamped at both ends. Reaching exactly 255 matters, since the room switch
        // tests for equality.
        AlgKinder.fadeLevel = AlgKinder.fadeLevel + KinderFadeStep > 255 ? 255 : AlgKinder.fadeLevel + KinderFadeStep;
    } else {
        AlgKinder.fadeLevel = AlgKinder.fadeLevel - KinderFadeStep < 0 ? 0 : AlgKinder.fadeLevel - KinderFadeStep;
    }
}

// Black over the whole screen with the fade level as its alpha.
void AlgKinderFadeDisplay(Task*) {
    if (AlgKinder.fadeLevel == 0) return;
    AL_DrawRectColor(static_cast<std::uint32_t>(AlgKinder.fadeLevel), 0.0f, 0.0f, 640.0f, 480.0f, -1.0f);
}

void AlgKinderEnd(Task* task) {
    // The room goes first, before the textures, messages and camera it may be using.
    TaskFreeChildren(task);
    SeStopAll();
    if (MusicWork && MusicWork->player) StreamStop(0);
    // A room can be torn down while player 1 is still suspended; without this the player would
    // stay frozen in the next area.
    if (AlgKinder.flags & KinderSuspended) {
        PlayerResumeTaskFuncs();
        AlgKinder.flags &= ~KinderSuspended;
    }
    AlgKinder.carriedPet = nullptr;
    AlgKinder.camera = nullptr;
    // Releases camera levels 15 down to 2 and leaves level 1 alone.
    for (int level = 15; level > 1; --level) CameraReleaseMode(0, level);
    TexListRelease(&KinderAdTex);
    AL_MsgFontRelease();
    AL_TexRelease(1);
    AL_KinderMsgFileFree(0);
    AL_KinderMsgFileFree(1);
    AL_KinderDummyTextFree();
    StageLandEnd();
}

} // namespace

KwTexList* AL_KinderAdTex() { return &KinderAdTex; }

// Installs the callbacks and clears the shared state. The setup itself happens in AlgKinderExec on
// later frames.
void AlgKinderMaster(Task* task) {
    task->exec = AlgKinderExec;
    task->display = EmptyFunc;
    task->displayTop = AlgKinderFadeDisplay;
    task->destructor = AlgKinderEnd;
    AlgKinder = {};
}

TaskFunc AlgKinderRoomExec(std::int32_t room) {
    switch (room) {
    case 0: return AlgKinderHoExec;
    case 1: return AlgKinderCoExec;
    case 2: return AlgKinderBlExec;
    case 3: return AlgKinderClExec;
    case 4: return AlgKinderHeExec;
    case 6: return AlgKinderPrExec;
    case 8: return AlgKinderFoExec;
    default: return nullptr;
    }
}

// The first request holds until its switch is done. Later ones are ignored, though the result is 1
// either way.
int AlgKinderRequestRoom(std::int32_t room, std::int32_t value) {
    if (!(AlgKinder.flags & KinderRequest)) {
        AlgKinder.requestedRoom = room;
        AlgKinder.requestedValue = value;
        AlgKinder.flags |= KinderRequest;
    }
    return 1;
}

void AL_SuspendPlayerOnce() {
    if (AlgKinder.flags & KinderSuspended) return;
    PlayerSuspendTaskFuncs();
    AlgKinder.flags |= KinderSuspended;
}

// Undoes AL_SuspendPlayerOnce and then puts the carried pet back into player 1's hands. Without a
// suspension nothing happens, the pet included.
void AlgKinderResumePlayer() {
    if (!(AlgKinder.flags & KinderSuspended)) return;
    PlayerResumeTaskFuncs();
    AlgKinder.flags &= ~KinderSuspended;
    Task* pet = AlgKinder.carriedPet;
    PetWork* w = pet && !TaskIsDying(pet) ? AL_PetWorkOf(pet) : nullptr;
    CharacterWork* hands = PlayerCharacterWorks[0];
    // A pet that is gone, dying or already in hand needs no handing over.
    if (!w || (hands && hands->heldObject == pet)) return;
    // The pet is moved to the player before it is received, so it is not picked up from wherever
    // it was left.
    if (TaskWork* player = PlayerTaskWorks[0]) w->head.position = player->position;
    w->flags |= 0x2000u | 0x2u | 0x10u | 0x20u | 0x1000u | 0x200u;
    w->flags &= ~(0x20000u | 0x8u);
    if (hands) PlayerReceiveObject(0, pet);
}
