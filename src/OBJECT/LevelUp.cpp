// The level-up pedestal: one character upgrade floating over a pedestal. The
// player who touches it gets the upgrade's bits, the upgrade is recorded for
// good and saved, and a short ceremony follows: the item jingle, player 1 on
// the pedestal in a pose, the camera circling, a window naming the upgrade.
// When the window closes, control, camera and stage music come back. A
// pedestal whose upgrade was obtained shows empty.
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/OBJECT/StageZones.h"

#include "src/Camera/Camera.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

namespace {

const char LevelUpSourceFile[] = "LevelUp";

const LevelUpRow LevelUpRows[LevelUpRowCount] = {
    {0, "[TAVIK]RUBBERUNIT", 0x10, 4, LevelUpLook::ModelBobHalf},
    {0, "[TAVIK]SHOES", 0x1, 0, LevelUpLook::ModelBobOne},
    {0, "[TAVIK]FLAMERING", 0x8, 3, LevelUpLook::ModelGlow},
    {1, "[NOCTEL]SHOES", 0x10000, 16, LevelUpLook::ModelBobOne},
    {1, "[NOCTEL]FLAMERING", 0x40000, 18, LevelUpLook::ModelGlow},
    {6, "[RWALKER]BOOSTER", 0x40, 6, LevelUpLook::ModelGlow},
    {6, "[RWALKER]HYPERCANNON", 0x80, 7, LevelUpLook::ModelGlow},
    {6, "[RWALKER]LAZERBALSTER", 0x100, 8, LevelUpLook::ModelGlow},
    {7, "[VWALKER]JETENGINE", 0x100000, 20, LevelUpLook::ModelGlow},
    {7, "[VWALKER]EXTRASHIELD", 0x800000, 23, LevelUpLook::ModelGlow},
    {7, "[VWALKER]BAZOOKA", 0x200000, 21, LevelUpLook::ModelGlow},
    {7, "[VWALKER]POWERGUN", 0x400000, 22, LevelUpLook::ModelGlow},
    {4, "[GRUMBOLS]CLAWS", 0x400, 10, LevelUpLook::ModelGlow},
    {4, "[GRUMBOLS]GROVES", 0x1000, 12, LevelUpLook::ModelGlow},
    {4, "[GRUMBOLS]AIR", 0x2000, 13, LevelUpLook::ModelGlow},
    {5, "[ZIRRA]SCOPE", 0x4000000, 26, LevelUpLook::ModelGlow},
    {5, "[ZIRRA]NAILS", 0x2000000, 25, LevelUpLook::ModelGlow},
    {5, "[ZIRRA]BOOTS", 0x8000000, 27, LevelUpLook::ModelGlow},
    {0, "[TAVIK]MELODY", 0x20, 5, LevelUpLook::Melody},
    {1, "[NOCTEL]MELODY", 0x80000, 19, LevelUpLook::Melody},
    {6, "[RWALKER]MELODY", 0x200, 9, LevelUpLook::Melody},
    {7, "[VWALKER]MELODY", 0x1000000, 24, LevelUpLook::Melody},
    {4, "[GRUMBOLS]MELODY", 0x4000, 14, LevelUpLook::Melody},
    {5, "[ZIRRA]MELODY", 0x10000000, 28, LevelUpLook::Melody},
    {0, "[TAVIK]SPARKLE", 0x2, 1, LevelUpLook::Sparkle},
    {0, "[TAVIK]MAGICWRIST", 0x4, 2, LevelUpLook::ModelGlow},
    {4, "[GRUMBOLS]SUNGLASS", 0x800, 11, LevelUpLook::ModelGlow},
    {1, "[NOCTEL]SPARKLE", 0x20000, 17, LevelUpLook::Sparkle},
};

// Collision list kind 4: one cylinder over the pedestal.
const CollisionShape LevelUpShape = {0, ColliFormCylinder, 0x70, 0, 0x682004, {0, 15, 0}, 15, 15, 0, 0, 0, 0, 0};

struct LevelUpRecord {
    const LevelUpRow* row;
    std::uint8_t itemShown;  // a player plays the row's character
    Task* window;            // the ceremony's message window (cleared when it ends)
};

bool LevelUpItemShown(const LevelUpRow& row) {
    for (int p = 0; p < 2; ++p) {
        const CharacterWork* cw = PlayerCharacterWorks[p];
        if (PlayerTasks[p] && cw && cw->characterId == static_cast<std::int8_t>(row.character)) return true;
    }
    return false;
}

void LevelUpDestruct(Task* task) {
    if (auto* r = StageRecordOf<LevelUpRecord>(task); r && r->window) TaskFree(r->window);
    StageRecordFree(task, LevelUpSourceFile);
}

void LevelUpCamera(Task* task) {
    const TaskWork* pw = PlayerTaskWorkAt(0);
    const CharacterWork* cw = PlayerCharacterWorks[0];
    if (!pw) return;
    if (!CameraPushMode(0, CamEasySet)) return;
    CameraSetAdjust(0, CameraTopLevel(0), 0);
    CameraWork& e = CameraEasySet[0];
    e.calc = 3;
    e.collide = 0;
    e.manualAllowed = 0;
    e.ang[0] = 0xF800;
    e.ang[1] = static_cast<std::uint32_t>(0x4000 - pw->rotation[1]);
    e.target = {pw->position.x, pw->position.y + (cw ? cw->physics.eyeHeight : 0.0f), pw->position.z};
    e.dist = task->work->scale.y + 20.0f;
}

void LevelUpCeremonyStart(Task* task, LevelUpRecord* r, int p) {
    TaskWork* w = task->work;
    const LevelUpRow& row = *r->row;
    UpgradeFlags[row.number] = 1;
    if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->upgradeBits |= row.bits;
    w->mode = 1;
    w->timer = 0;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x1015, at, w, 1, static_cast<std::int8_t>(0xF6), 30);
    if (r->window) TaskFree(r->window);
    r->window = nullptr;
    if (MsgerSystemCount() >= LevelUpTextsNeeded) {
        const char* text = MsgerSystemText(LevelUpFirstText + w->subMode);
        EfMsgWnd0CreateEx(1, text ? text : MsgerMissingText, -1 - p, text ? TextLanguage : 0, &r->window, 1);
    }
    const KwVector dust = {w->position.x, w->position.y + 10.0f, w->position.z};
    const KwVector rise = {0.0f, 0.5f, 0.0f};
    DustPtclCreate(&dust, &rise, 10.0f);
    if (CharacterWork* cw = PlayerCharacterWorks[0]; cw && !(cw->powerFlags & PlayerPowerInvincible)) {
        cw->powerFlags |= PlayerPowerInvincible;
        w->id = 1;
    }
    if (PlayerTaskWorkAt(0)) {
        PlayerForceAction(0, LevelUpPoseRequest, LevelUpPoseMotion);
        PlayerSetPosition(0, w->position.x, w->position.y, w->position.z);
        PlayerSetRotation(0, w->rotation[0], w->rotation[1], w->rotation[2]);
    }
    BgmChange(LevelUpJingle);
    LevelUpCamera(task);
    PauseForbidden = 1;
    ControllerDisable(0);
    ClockStopped = 1;
    SaveGameAtPoint();
}

void LevelUpCeremonyEnd(Task* task) {
    TaskWork* w = task->work;
    w->mode = 2;
    if (w->id == 1) {
        if (CharacterWork* cw = PlayerCharacterWorks[0]) cw->powerFlags &= static_cast<std::uint16_t>(~PlayerPowerInvincible);
        w->id = 0;
    }
    if (PlayerTaskWorkAt(0)) {
        PlayerForceAction(0, LevelUpStandRequest, 0);
        CameraReleaseMode(0, CameraTopLevel(0));
    }
    BgmPlay();
    PauseForbidden = 0;
    ControllerEnable(0);
    ClockStopped = 0;
}

void LevelUpRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* r = StageRecordOf<LevelUpRecord>(task);
    if (!r) return;
    switch (w->mode) {
    case 0:
        if (const CollisionHit* hit = ColliFindPlayerHit(task); hit && hit->other)
            LevelUpCeremonyStart(task, r, hit->other == PlayerTasks[0] ? 0 : 1);
        break;
    case 1:
        if (!r->window) LevelUpCeremonyEnd(task);
        else CameraEasySet[0].ang[1] += 0x80;  // the camera circles
        break;
    default:
        if (w->timer < LevelUpEmptyFrames) ++w->timer;
        break;
    }
    ColliRegister(task);
    if (!r->itemShown) r->itemShown = LevelUpItemShown(*r->row) ? 1 : 0;
}

// The pedestal's own models: base, top, the item block and the glow column.
enum { LevelUpBase, LevelUpTop, LevelUpItem, LevelUpGlow, LevelUpModelCount };
GcColourModel LevelUpModels[LevelUpModelCount];
bool LevelUpModelsBuilt = false;

void LevelUpModelDraw(int which) {
    if (!LevelUpModelsBuilt) {
        LevelUpModelsBuilt = true;
        LevelUpModels[LevelUpBase].Box(-12, 0, -12, 12, 6, 12, 0x707080FFu);
        LevelUpModels[LevelUpTop].Box(-10, 6, -10, 10, 8, 10, 0xE0C040FFu);
        LevelUpModels[LevelUpItem].Box(-2, 18, -2, 2, 22, 2, 0x40E0FFFFu);
        LevelUpModels[LevelUpGlow].Box(-9, 0, -9, 9, 24, 9, 0xC0E0FF60u);
        // The column is translucent.
        LevelUpModels[LevelUpGlow].params[4].value |= 1u << 14;
    }
    kwDrawGcModel(&LevelUpModels[which].model);
}

float LevelUpSin(std::uint32_t angle) {
    return std::sin(static_cast<float>(angle & 0xFFFF) * (6.2831853f / 65536.0f));
}

void LevelUpTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
}

void LevelUpItemDraw(Task* task) {
    if (!LevelUpItemVisible(task)) return;
    const auto* r = StageRecordOf<LevelUpRecord>(task);
    const std::uint32_t f = GameFrameCount;
    const float bob = r->row->look == LevelUpLook::ModelBobOne ? 1.0f : 0.5f;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, 0.0f, (LevelUpSin(f * 0x1D0) + 1.0f) * bob, 0.0f);
    kwRotateMatrixY(m, static_cast<Angle>((f * 0x180) & 0xFFFF));
    LevelUpModelDraw(LevelUpItem);
    kwPopMatrixStack();
}

} // namespace

void LevelUpDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    LevelUpTransform(w);
    LevelUpModelDraw(LevelUpBase);
    if (w->mode < 2) LevelUpModelDraw(LevelUpTop);
    if (w->mode == 0) LevelUpItemDraw(task);
    kwPopMatrixStack();
}

void LevelUpDisplaySorted(Task* task) {
    const TaskWork* w = task->work;
    // After the ceremony the column sinks away in 30 frames.
    const float left = w->mode == 0 ? 1.0f : w->timer < 35 ? std::max(0.0f, (30.0f - w->timer) / 30.0f) : 0.0f;
    if (left <= 0.0f) return;
    const std::uint32_t f = GameFrameCount;
    kwPushMatrixStack();
    LevelUpTransform(w);
    kwPushMatrixStack();
    kwScaleCurrentMatrix(1.0f, (w->mode == 0 ? 1.0f : (1.7f + 0.2f * LevelUpSin(f * 0x180)) * left), 1.0f);
    LevelUpModelDraw(LevelUpGlow);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>((f * 128) & 0xFFFF));
    kwScaleCurrentMatrix(0.7f, 0.61f * (1.7f + 0.2f * LevelUpSin(f * 0x180)), 0.72f);
    LevelUpModelDraw(LevelUpGlow);
    kwPopMatrixStack();
    kwPopMatrixStack();
}

int LevelUpRowIndex(float scaleX) {
    const double whole = std::trunc(static_cast<double>(scaleX));
    const auto value = (whole > -2147483648.0 && whole < 2147483648.0) ? static_cast<std::int32_t>(whole) : 0;
    return (value & 0xFF) % LevelUpRowCount;
}

const LevelUpRow& LevelUpRowAt(int index) { return LevelUpRows[index >= 0 && index < LevelUpRowCount ? index : 0]; }

bool LevelUpItemVisible(Task* task) {
    const auto* r = StageRecordOf<LevelUpRecord>(task);
    return r && r->itemShown;
}

void LevelUpExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    auto* r = StageRecordMake<LevelUpRecord>(task, LevelUpSourceFile);
    if (!r) return;  // tried again next frame
    TaskWork* w = task->work;
    if (!w->collision && !ColliInit(task, &LevelUpShape, 1, 4)) return;
    task->destructor = LevelUpDestruct;
    task->display = LevelUpDisplay;
    task->displaySorted = LevelUpDisplaySorted;
    task->exec = LevelUpRun;
    w->mode = 0;
    w->subMode = static_cast<std::uint8_t>(LevelUpRowIndex(w->scale.x));
    r->row = &LevelUpRows[w->subMode];
    r->itemShown = LevelUpItemShown(*r->row) ? 1 : 0;
    if (UpgradeFlags[r->row->number]) {
        w->mode = 2;
        w->timer = LevelUpEmptyFrames;
    }
}
