// The second last boss's stage module "LASTBS2 ": the start that puts both
// players in their transformed forms in open space with lights, textures,
// music, guide texts, sounds and the star field; the first frame that creates
// the boss and turns the manager task into the scenery (a colony, the sky and
// a planet that reddens as the fight drags on); and the end.
#include "src/BossLast2/BossLast2Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwObjectTree.h"
#include "src/Camera/Camera.h"
#include "src/Camera/CameraArea.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/ObjLight.h"
#include "src/OBJECT/Object.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/StageModule/StageModule.h"
#include "src/Text/MsgerText.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstring>

KwObject* LB2ColonyTree();
KwModel* LB2SkyModel();
KwModel* LB2PlanetModel();

namespace {

const LightEntry E0 = {{0.0f, 0.707f, 0.707f}, 1.0f, 0.5f, 1.0f, 1.0f, 1.0f};
const LightEntry E1 = {{0.0f, 0.707f, 0.707f}, 0.3f, 0.6f, 1.0f, 1.0f, 1.0f};
const LightEntry E2 = {{0.0f, 0.707f, 0.707f}, 0.5f, 0.8f, 1.0f, 1.0f, 1.0f};
const LightEntry E3 = {{0.0f, 0.707f, 0.707f}, 0.0f, 1.0f, 1.0f, 0.5f, 0.5f};

// The fight's twenty sounds, the stage bank.
const SeDescriptor SeRows[20] = {
    {5, 0, 0, 0, 0},  {5, 1, 0, 0, 0},  {5, 2, 0, 0, 0},  {5, 3, 0, 0, 0},  {5, 4, 0, 0, 0},
    {5, 5, 0, 0, 0},  {5, 6, 0, 0, 0},  {5, 7, 0, 0, 0},  {5, 8, 0, 0, 0},  {5, 9, 0, 0, 0},
    {5, 10, 0, 0, 0}, {5, 11, 0, 0, 0}, {5, 12, 0, 0, 0}, {5, 13, 0, 0, 0}, {5, 14, 0, 0, 0},
    {5, 15, 0, 0, 0}, {5, 16, 0, 0, 0}, {5, 17, 0, 0, 0}, {5, 18, 0, 0, 0}, {5, 19, 0, 0, 0}};
const SeTable SeBank = {20, SeRows};

TexArchivePair CommonArchives[] = {{"efftex_common", &EffectCommonTexList},
                                   {"objtex_common", &ObjectCommonTexList},
                                   {nullptr, nullptr}};

std::uint8_t SavedLightMode = 0;

// The background task keeps its fade factor in its user word.
void SetFade(Task* task, float f) {
    static_assert(sizeof(std::intptr_t) >= sizeof(float));
    std::intptr_t word = 0;
    std::memcpy(&word, &f, sizeof f);
    task->userData.word = word;
}

std::int32_t ModuleExec() {
    if (SubProgramTask && SubProgramTask->exec != LastBoss2BgExec) LastBoss2ModuleFirstFrame(SubProgramTask);
    return 0;
}

// Fog off around the scenery, as it was after.
struct FogOff {
    KwFogSettings saved = kwFogSettings();
    bool on = kwFogSettings().enable > 0;
    FogOff() {
        if (on) kwSetFogEnable(0);
    }
    ~FogOff() {
        if (on) kwSetFogEnable(1);
    }
};

} // namespace

ModuleRecord BossLast2ModuleRecord = {{'L', 'A', 'S', 'T', 'B', 'S', '2', ' '},
                                      0,
                                      LastBoss2ModuleStart,
                                      LastBoss2ModuleEnd,
                                      ModuleExec};

namespace {
void Select() { ModuleRecordSet(&BossLast2ModuleRecord); }
} // namespace

void BossLast2Register() { ModuleRegister("boss_last2", &BossLast2ModuleRecord, Select); }

float LastBoss2FadeFactor(std::uint32_t frame) {
    if (frame <= 7200) return 0.0f;
    if (frame >= 18000) return 1.0f;
    return std::clamp(static_cast<float>(frame - 7200) / 10800.0f, 0.0f, 1.0f);
}

std::uint32_t LastBoss2PlanetTint(float fade) { return ColorLerp(0xFFFFFFFFu, 0xFFFF8080u, fade); }
std::uint32_t LastBoss2OverlayColour(float fade) { return ColorLerp(0xFF000000u, 0xFF400000u, fade); }

float LastBoss2BgFade(const Task* task) {
    if (!task) return 0.0f;
    float f = 0.0f;
    const std::intptr_t word = task->userData.word;
    std::memcpy(&f, &word, sizeof f);
    return f;
}

void LastBoss2ModuleStart() {
    kwSetBackgroundColor(0xFF000000u, 0xFF000000u, 0xFF000000u);
    CameraDataLoad();
    StageParticleCoreStart();
    LightSetEntry(0, &E0);
    LightSetEntry(1, &E1);
    LightSetEntry(2, &E1);
    LightSetEntry(8, &E2);
    LightSetEntry(9, &E2);
    LightSetEntry(6, &E3);
    LightPlayer[0] = LightPlayer[1] = 0;
    LightExtra[0] = LightExtra[1] = 2;
    SavedLightMode = LightMode;
    LightMode = 2;
    LightFileLoad("stg66_light.bin");
    StageHookInstall(StageHooks.scatterRings, &TobitiriCreate);
    TexArchiveListLoad(CommonArchives, ObjectTexGroups());
    StageMusicVolumeStart();
    StageMusicStart("boss_07.adx");
    StageModuleHooksFill();
    if (PlayerTasks[0]) TaskFree(PlayerTasks[0]);
    SuperTavikLoad();
    LB2PlayerToStart(0);
    if (PlayerTasks[1]) TaskFree(PlayerTasks[1]);
    SuperNoctelLoad();
    LB2PlayerToStart(1);
    LB2TexturesLoad();
    StageHintsStart(66, false);
    StageSoundBankLoad("se_ac_lb2.mlt", &SeBank);
    if (!LastBoss2StarTask) LastBoss2StarTask = BL2HosiCreate();
}

void LastBoss2ModuleEnd() {
    if (LastBoss2StarTask) TaskFree(LastBoss2StarTask);
    LastBoss2StarTask = nullptr;
    StageHookRemove(StageHooks.scatterRings, &TobitiriCreate);
    StageParticleCoreEnd();
    TexArchiveListFree(CommonArchives, ObjectTexGroups());
    StageHintsEnd();
    StageLandEnd();
    LB2TexturesRelease();
    LightMode = SavedLightMode;
    if (PlayerTasks[1]) TaskFree(PlayerTasks[1]);
    if (PlayerTasks[0]) TaskFree(PlayerTasks[0]);
}

void LastBoss2ModuleFirstFrame(Task* task) {
    // The stage start puts the players where its table says; this fight has
    // no row there, so each goes to its side of the boss.
    LB2PlayerToStart(0);
    LB2PlayerToStart(1);
    if (!LastBoss2Create()) RuntimeDiagnostic("BossLast2: the boss cannot be had; space stays empty.\n");
    if (!task) return;
    task->exec = LastBoss2BgExec;
    task->display = LastBoss2BgDisplay;
    task->displayLate = LastBoss2BgOverlayDisplay;
    SetFade(task, 0.0f);
}

void LastBoss2BgExec(Task* task) { SetFade(task, LastBoss2FadeFactor(GameFrameCount)); }

void LastBoss2BgDisplay(Task* task) {
    const float fade = LastBoss2BgFade(task);
    FogOff fog;
    if (!kwPushMatrixStack()) return;
    kwRotateMatrixZ(kwGetCurrentMatrix(), 5461);
    kwResetChunkDrawState();
    kwWalkObjectTree(LB2ColonyTree(), kwDrawChunkModel);
    kwPopMatrixStack();
    const CameraView* view = CameraViews[0];
    if (!kwPushMatrixStack()) return;
    if (view) kwTranslateMatrix(kwGetCurrentMatrix(), view->pos.x, view->pos.y, view->pos.z);
    if (kwPushMatrixStack()) {
        KwModel* sky = LB2SkyModel();
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -2509.281f, 0.0f);
        const auto turn = static_cast<Angle>((GameFrameCount * 3u) & 0xFFFFu);
        if (turn) kwRotateMatrixY(kwGetCurrentMatrix(), turn);
        kwScaleCurrentMatrix(2.0f, 2.0f, 2.0f);
        kwDrawChunkModel(sky);
        kwPopMatrixStack();
    }
    if (kwPushMatrixStack()) {
        kwScaleCurrentMatrix(1.6f, 1.0f, 1.6f);
        kwTranslateMatrix(kwGetCurrentMatrix(), 0.0f, -6207.662f, 0.0f);
        CnkModelDrawTint(LastBoss2PlanetTint(fade), LB2PlanetModel());
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void LastBoss2BgOverlayDisplay(Task* task) {
    FogOff fog;
    DrawScreenQuadAdditive(LastBoss2OverlayColour(LastBoss2BgFade(task)));
}

void DrawScreenQuadAdditive(std::uint32_t argb) {
    if ((argb >> 24) == 0) return;
    // Corners well past the 640 x 480 screen on every side, so that the quad
    // covers any window, however wide, whatever the scale of the mapping.
    const KwColorVertex corners[4] = {{-2000.0f, -2000.0f, 0.5f, argb},
                                      {2640.0f, -2000.0f, 0.5f, argb},
                                      {-2000.0f, 2480.0f, 0.5f, argb},
                                      {2640.0f, 2480.0f, 0.5f, argb}};
    // Source alpha onto one: the quad adds its colour. The material's blend
    // word is what the 2D polygon applies; it is put back after.
    const std::uint32_t saved = kwMaterialBlendWord;
    kwMaterialBlendWord = (saved & ~((7u << 29) | (7u << 26))) | (4u << 29) | (1u << 26);
    kwDrawPolygon2D(1, 4, corners);
    kwMaterialBlendWord = saved;
}
