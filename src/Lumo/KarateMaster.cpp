// The karate hall's area (areas 10 and 11 load the same one): its start and end,
// and the master that loads the hall (land, textures, lights, messages, the
// opponents' names), parks the player beside the ring, starts the flow on its
// second frame and checks the other garden's copy while the hall is open; a
// versus bout's counts in that copy are written back when the hall is left.
#include "src/Lumo/Karate.h"
#include "src/Lumo/KarateScreens.h"
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwDrawState.h"
#include "src/StageModule/StageModule.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/Diagnostic.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"

namespace {

// The karate object list (props, judge, drummers) and the screen list.
KwTexName KarateObjectNames[32];
KwTexName KarateScreenNames[64];
KwTexList KarateObjectList = {KarateObjectNames, 32};
KwTexList KarateScreenList = {KarateScreenNames, 64};

constexpr LightEntry KarateLightA = {{0.1f, -0.9f, -0.3f}, 0.9f, 0.45f, 1.0f, 1.0f, 1.0f};
constexpr LightEntry KarateLightB = {{0.3f, 0.1f, 1.0f}, 0.5f, 0.0f, 0.4f, 0.6f, 0.5f};
constexpr LightEntry KarateLightC = {{0.0f, 0.5f, -0.7f}, 0.7f, 0.5f, 1.0f, 1.0f, 1.0f};

void KarateStopChannel1() {
    if (MusicWork) StreamStop(1);
}

void AL_KarateMasterIdle(Task* task);
void AL_KarateMasterStart(Task* task);
void AL_KarateMasterDestructor(Task* task);

} // namespace

KwTexList* KarateScreenTexList() { return &KarateScreenList; }

std::uint8_t& KarateVisitedByte() { return SaveBlockLive.gardenFlags[1]; }
std::uint8_t& KarateEmblemByte(int course) { return SaveBlockLive.moreEmblems[course & 3]; }
// The save block's byte 252 (the first grade of stage record 1): the save code
// grants the top-course achievement again from it.
std::uint8_t& KarateTopCourseMark() { return SaveBlockLive.stages[1].grade[0]; }

void LumoStgKarate_Prolog() {
    AL_DebugPrint("LumoStgKarate Prolog\n");
    Task* task = TaskCreateWithWork(3, "AL_KarateMaster", AL_KarateMaster, TaskWithWork);
    if (task && !task->work) TaskFree(task);
    AL_NoctelTexCreate();
}

void LumoStgKarate_Epilog() { AL_DebugPrint("LumoStgKarate Epilog\n"); }

void AL_KarateMaster(Task* task) {
    KarateStopChannel1();
    LandTable* land = DataDllLookupLandTable("objLandTableLumoKarate");
    if (!land) RuntimeDiagnostic("Karate: the data library holds no \"objLandTableLumoKarate\"; the hall has no land.\n");
    LandPointLighting = 1;
    LandManagerInit(land);
    AL_TexLoad(1, &KarateObjectList, "al_karate_obj_tex");
    if (TextLanguage == 0) {
        AL_TexLoad(1, &KarateScreenList, "al_karate_adv_tex_j");
        KarateNameFileLoad("MsgLumoKarateName_j.bin");
    } else if (TextLanguage >= 1 && TextLanguage <= 5) {
        AL_TexLoad(1, &KarateScreenList, "al_karate_adv_tex_e");
        KarateNameFileLoad("MsgLumoKarateName_e.bin");
    }
    SceneVector = {0.0f, 1.0f, 0.0f};
    LightSetEntry(0, &KarateLightA);
    LightSetEntry(1, &KarateLightB);
    LightSetEntry(2, &KarateLightA);
    LightSetEntry(3, &KarateLightA);
    LightSetEntry(4, &KarateLightC);
    LightPlayer[0] = LightPlayer[1] = 0;
    LightExtra[0] = 0;
    LightMode = 2;
    LightSelectForPlayer(0);
    kwSetBackgroundColor(0x00BBBBFFu, 0xFF3333FFu, 0x003333FFu);
    ALW_ControlCreate();
    task->exec = AL_KarateMasterStart;
    task->display = EmptyFunc;
    task->destructor = AL_KarateMasterDestructor;
    task->work->id = 16;
    if (TaskWork* player = PlayerTaskWorks[0]) {
        player->flags |= 0x1000;
        PlayerSuspendTaskFuncs();
        PlayerSetPosition(0, 150.0f, 0.0f, 0.0f);
        player->rotation[1] = -0x4000;
    }
    AL_MsgLoad("msgLumoKarate");
    AL_MsgFontInit();
    if (AL_LinkManager && !AL_LinkManagerReset) {
        for (int port = 0; port < 4; ++port) AL_LinkManagerClearSlot(port);
        AL_LinkManagerReset = 1;
    }
    OtherGardenPresent = 0;
    OtherGardenLoaded = AL_SaveCardReadSlot(AL_SaveGetOther());
    KarateVisitedByte() = 1;
}

namespace {

void AL_KarateMasterStart(Task* task) {
    KarateMainCreate();
    task->exec = AL_KarateMasterIdle;
}

void AL_KarateMasterIdle(Task* task) {
    if (task->work->mode == 0) {
        task->work->mode = 1;
    } else if (TaskWork* player = PlayerTaskWorks[0]) {
        player->rotation[0] = 0;
        player->rotation[1] = -0x4000;
        player->rotation[2] = 0;
    }
    if (OtherGardenLoaded) AL_OtherGardenCheck();
}

void AL_KarateMasterDestructor(Task*) {
    AL_OtherGardenSave();
    KarateStopChannel1();
    VoiceStopAll();
    SeStopAll();
    AL_MsgRelease();
    AL_MsgFontRelease();
    AL_TexRelease(1);
    KarateNameTableFree(KarateNames);
    KarateNames = nullptr;
    if (AL_LinkManager) AL_LinkManagerReset = 0;
}

} // namespace
