// The level-up pedestal: one character upgrade floating over a pedestal. The
// player who touches it gets the upgrade's bits, the upgrade is recorded for
// good and saved, and a short ceremony follows: the item jingle, player 1 on
// the pedestal in a pose, the camera circling, a window naming the upgrade.
// When the window closes, control, camera and stage music come back. A
// pedestal whose upgrade was obtained shows empty.
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/OBJECT/StageZones.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwGlowState.h"
#include "platform/texlist/TexList.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/misc/DressingDraw.h"
#include "src/OBJECT/GcColourModel.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/Text/MsgWindow.h"
#include "src/Text/MsgerText.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/card/Card.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

// LevelUpExec prepares the pedestal and then hands the task over to LevelUpRun. From there the
// work's mode steers update and drawing alike: 0 waits for a touch, 1 is the ceremony, and 2 is
// the emptied pedestal, where a timer sinks the glow column. The ceremony has no clock of its own:
// LevelUpCeremonyStart gives the message window the address of the record's window pointer, and
// LevelUpRun ends the ceremony once that pointer is null. Texture lists are shared between
// pedestals and counted, so what the setup takes the destructor has to give back.
const char LevelUpSourceFile[] = "LevelUp";

// Each row's bits are 1 shifted left by its number, for instance 0x10 and 4, and the two must stay
// in step: the bits go to the player, the number indexes UpgradeFlags. The row order matters too,
// because the index comes from the pedestal's scale x and also picks the message text.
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

// ---- Texture lists ------------------------------------------------------------------------------
KwTexName LevelUpMelodyNames[8] = {{"lvup_note01", 0, nullptr}, {"lvup_note02", 0, nullptr}, {"lvup_note03", 0, nullptr},
                                   {"lvup_note04", 0, nullptr}, {"lvup_note05", 0, nullptr}, {"lvup_note06", 0, nullptr},
                                   {"lvup_note07", 0, nullptr}, {"lvup_note08", 0, nullptr}};
KwTexName LevelUpSparkleNames[16] = {
    {"lvup_spark01", 0, nullptr}, {"lvup_spark02", 0, nullptr}, {"lvup_spark03", 0, nullptr}, {"lvup_spark04", 0, nullptr},
    {"lvup_spark05", 0, nullptr}, {"lvup_spark06", 0, nullptr}, {"lvup_spark07", 0, nullptr}, {"lvup_spark08", 0, nullptr},
    {"lvup_spark09", 0, nullptr}, {"lvup_spark10", 0, nullptr}, {"lvup_spark11", 0, nullptr}, {"lvup_spark12", 0, nullptr},
    {"lvup_spark13", 0, nullptr}, {"lvup_spark14", 0, nullptr}, {"lvup_spark15", 0, nullptr}, {"lvup_spark16", 0, nullptr}};
KwTexName LevelUpGlowNames[1] = {{"lvup_glow", 0, nullptr}};
// Indexed by the LevelUpList value, so this order has to match that enum.
KwTexList LevelUpLists[3] = {{LevelUpMelodyNames, 8}, {LevelUpSparkleNames, 16}, {LevelUpGlowNames, 1}};
int LevelUpListUsers[3] = {};  // pedestals standing that use each list

void LevelUpListTake(LevelUpList which) {
    if (LevelUpListUsers[static_cast<int>(which)]++ == 0) TexListLoadByNames(&LevelUpLists[static_cast<int>(which)]);
}
void LevelUpListGive(LevelUpList which) {
    int& users = LevelUpListUsers[static_cast<int>(which)];
    // The count is not taken below zero, so a surplus call cannot release a list that nobody
    // holds.
    if (users > 0 && --users == 0) kwReleaseTextureList(&LevelUpLists[static_cast<int>(which)]);
}
bool LevelUpListLoaded(LevelUpList which) {
    const KwTexList& list = LevelUpLists[static_cast<int>(which)];
    // The count alone does not show that the load worked, so the first texture's entry is checked
    // as well.
    return LevelUpListUsers[static_cast<int>(which)] > 0 && list.textures[0].memEntry;
}

float LevelUpRandom() { return static_cast<float>(GameRand()) / 32768.0f; }

// A full turn is 0x10000 and the mask drops whole turns, so callers can pass a growing frame
// product: 0x4000 and 0x14000 both give 1.
float LevelUpSin(std::uint32_t angle) {
    return std::sin(static_cast<float>(angle & 0xFFFF) * (6.2831853f / 65536.0f));
}

// A note lives on its one frame, then fades by 2 an update until it is faint
// or shrunk away.
std::int32_t LevelUpNoteUpdate(ParticleKind* kind, Particle* p) {
    ParticleMoveStep(kind, p);
    if (static_cast<std::uint32_t>(p->frame) < kind->frameCount) return 1;
    const std::uint32_t alpha = p->colour >> 24;
    // Ending below 10 also keeps the subtraction from wrapping under zero. From 255 the alpha
    // reaches 9 after 123 steps, and the next update ends the note.
    if (alpha < 10 || p->size <= 0.0f) return 0;
    p->colour = (p->colour & 0x00FFFFFFu) | ((alpha - 2) << 24);
    return 1;
}

// The message window is given the address of the window field, so the record must not be freed
// while a window is open.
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
    auto* r = StageRecordOf<LevelUpRecord>(task);
    // The window goes first, while the record that holds its pointer still exists.
    if (r && r->window) TaskFree(r->window);
    // LevelUpExec sets the row just before it takes the lists, so a null row means there is
    // nothing to give back.
    if (r && r->row) {
        LevelUpListGive(LevelUpList::Glow);
        if (r->row->look == LevelUpLook::Melody) LevelUpListGive(LevelUpList::Melody);
        if (r->row->look == LevelUpLook::Sparkle) LevelUpListGive(LevelUpList::Sparkle);
    }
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
    // Derived from the player's rotation, so the player must already have been turned to match the
    // pedestal when this runs.
    e.ang[1] = static_cast<std::uint32_t>(0x4000 - pw->rotation[1]);
    e.target = {pw->position.x, pw->position.y + (cw ? cw->physics.eyeHeight : 0.0f), pw->position.z};
    e.dist = task->work->scale.y + 20.0f;
}

void LevelUpCeremonyStart(Task* task, LevelUpRecord* r, int p) {
    TaskWork* w = task->work;
    const LevelUpRow& row = *r->row;
    // Set before the save at the end of this method; set later, the upgrade would be missing from
    // that save.
    UpgradeFlags[row.number] = 1;
    // The bits go to the player who touched the pedestal, while the pose, camera and invincibility
    // below are applied to player 0.
    if (CharacterWork* cw = PlayerCharacterWorks[p]) cw->upgradeBits |= row.bits;
    w->mode = 1;
    w->timer = 0;
    const float at[3] = {w->position.x, w->position.y, w->position.z};
    SeRequestAtTimed(0x1015, at, w, 1, static_cast<std::int8_t>(0xF6), 30);
    if (r->window) TaskFree(r->window);
    r->window = nullptr;
    // With too few system texts no window is made; the pointer stays null and LevelUpRun ends the
    // ceremony the next time it gets past its range check. With enough texts but no string for
    // this row, the placeholder is shown with language 0.
    if (MsgerSystemCount() >= LevelUpTextsNeeded) {
        const char* text = MsgerSystemText(LevelUpFirstText + w->subMode);
        EfMsgWnd0CreateEx(1, text ? text : MsgerMissingText, -1 - p, text ? TextLanguage : 0, &r->window, 1);
    }
    const KwVector dust = {w->position.x, w->position.y + 10.0f, w->position.z};
    const KwVector rise = {0.0f, 0.5f, 0.0f};
    DustPtclCreate(&dust, &rise, 10.0f);
    // The id remembers that the ceremony itself granted the invincibility. A player who already
    // had it is left alone, and LevelUpCeremonyEnd then does not take it away.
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
    // Pause, controller and clock are held from here until LevelUpCeremonyEnd releases all three;
    // any hold added here needs its counterpart there.
    PauseForbidden = 1;
    ControllerDisable(0);
    ClockStopped = 1;
    SaveGameAtPoint();
}

void LevelUpCeremonyEnd(Task* task) {
    TaskWork* w = task->work;
    // The timer is still 0 from the start of the ceremony, so the column begins to sink from its
    // full height.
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

// A note rising from a melody pedestal.
Particle* LevelUpNote(int kind, const KwVector& at, const KwVector& velocity, float size, float rollDegrees,
                      std::uint32_t colour) {
    ParticleKind& k = LevelUpNoteKinds[kind];
    k.texList = &LevelUpLists[static_cast<int>(LevelUpList::Melody)];
    Particle* p = ParticleSpawn(&k);
    if (!p) return nullptr;
    // 182.04444 is 65536 / 360, which turns degrees into angle units: 90 degrees is about 16384.
    p->angle = static_cast<Angle>(static_cast<std::int32_t>(LevelUpRandom() * 360.0f * 182.04444f));
    p->position = at;
    p->velocity = velocity;
    p->size = size;
    p->rollSpeed = static_cast<Angle>(static_cast<std::int32_t>(rollDegrees * 182.04444f));
    p->colour = colour;
    p->frame = static_cast<float>(k.initialFrame);
    return p;
}

// The melody rows' waiting effect: small notes every 15 frames, middle ones
// every 40, big coloured ones every 50.
void LevelUpNotes(const TaskWork* w) {
    if (!LevelUpListLoaded(LevelUpList::Melody)) return;
    const std::uint32_t f = GameFrameCount;
    const KwVector c = {w->position.x, w->position.y + 20.0f, w->position.z};
    // The shared frame counter is the clock, so waiting melody pedestals emit on the same frames,
    // and on a frame divisible by 600 the small, middle and big notes come together.
    if (f % 15 == 0) {
        const KwVector v = {(LevelUpRandom() - 0.5f) * 0.2f, 0.1f * LevelUpRandom() + 0.005f, (LevelUpRandom() - 0.5f) * 0.2f};
        const KwVector at = {c.x + v.x, c.y + 1.5f * LevelUpSin(f * 0x100) + v.y, c.z + v.z};
        LevelUpNote(0, at, v, 0.5f, 3.0f * LevelUpRandom() - 1.5f, 0xFFFFFFFFu);
    }
    const KwVector swing = {c.x, c.y + 3.0f * LevelUpSin(f * 0x80), c.z};
    if (f % 40 == 0) {
        const KwVector v = {(LevelUpRandom() - 0.5f) * 0.2f, (LevelUpRandom() - 0.5f) * 0.02f + 0.01f,
                            (LevelUpRandom() - 0.5f) * 0.2f};
        LevelUpNote(1, swing, v, 0.7f, 3.0f * LevelUpRandom() - 1.5f, 0xFFFFFFFFu);
    }
    if (f % 50 == 0) {
        const int kind = static_cast<int>(100.0f * LevelUpRandom()) % 2 == 0 ? 2 : 3;
        const KwVector v = {(LevelUpRandom() - 0.5f) * 0.35f, (LevelUpRandom() - 0.5f) * 0.1f + 0.015f,
                            (LevelUpRandom() - 0.5f) * 0.35f};
        // Alpha starts from 70 percent, 178 of 255, and the random part adds up to 30 percent
        // more; the three colour channels are drawn separately.
        std::uint32_t colour = static_cast<std::uint32_t>(255.0f * (0.7f + 0.3f * LevelUpRandom())) << 24;
        for (int shift : {16, 8, 0}) colour |= static_cast<std::uint32_t>(255.0f * LevelUpRandom()) << shift;
        LevelUpNote(kind, swing, v, 2.5f, 0.0f, colour);
    }
}

void LevelUpRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    TaskWork* w = task->work;
    auto* r = StageRecordOf<LevelUpRecord>(task);
    if (!r) return;
    switch (w->mode) {
    case 0:
        if (r->row->look == LevelUpLook::Melody) LevelUpNotes(w);
        if (const CollisionHit* hit = ColliFindPlayerHit(task); hit && hit->other)
            LevelUpCeremonyStart(task, r, hit->other == PlayerTasks[0] ? 0 : 1);
        break;
    case 1:
        // A null pointer is the only signal that ends the ceremony. Until then the camera angle
        // gains 0x80 an update, a full turn in 512 updates.
        if (!r->window) LevelUpCeremonyEnd(task);
        else CameraEasySet[0].ang[1] += 0x80;  // the camera circles
        break;
    default:
        if (w->timer < LevelUpEmptyFrames) ++w->timer;
        break;
    }
    ColliRegister(task);
    // Once shown, the item stays shown even if nobody plays the character any longer; until then
    // the check repeats, since a matching player may turn up later than the pedestal.
    if (!r->itemShown) r->itemShown = LevelUpItemShown(*r->row) ? 1 : 0;
}

// The pedestal's own models: base, top and the item block.
enum { LevelUpBase, LevelUpTop, LevelUpItem, LevelUpModelCount };
GcColourModel LevelUpModels[LevelUpModelCount];
bool LevelUpModelsBuilt = false;

void LevelUpModelDraw(int which) {
    if (!LevelUpModelsBuilt) {
        LevelUpModelsBuilt = true;
        LevelUpModels[LevelUpBase].Box(-12, 0, -12, 12, 6, 12, 0x707080FFu);
        LevelUpModels[LevelUpTop].Box(-10, 6, -10, 10, 8, 10, 0xE0C040FFu);
        LevelUpModels[LevelUpItem].Box(-2, 18, -2, 2, 22, 2, 0x40E0FFFFu);
    }
    kwDrawGcModel(&LevelUpModels[which].model);
}

// The glow column: an open tube of radius 9 and height 24 whose texture
// wraps once around it and once up it, in one strip. Its colour is the
// constant material colour of the draw, so its material is plain white; its
// strip is unlit and blended. The texture scrolls up it with the frame.
struct LevelUpGlowTube {
    // Two header words, six per vertex for position and normal, and one end mark. There is one
    // column more than there are segments, since the closing column repeats the first position
    // with a different texture coordinate.
    std::uint32_t vertices[2 + 6 * 2 * (LevelUpGlowSegments + 1) + 1] = {};
    // The size follows what the constructor writes: 4 words of material, 2 of texture, 4 of strip
    // header, then 3 per vertex and the end mark. A change there must be matched here, or the
    // writes run past the array.
    std::uint16_t polygons[2 + 4 + 3 + 1 + 3 * 2 * (LevelUpGlowSegments + 1) + 1] = {};
    std::int16_t keys[2 + 2 + 2 * 2 * (LevelUpGlowSegments + 1)] = {};
    UvAnim scroll = {};
    KwModel model{};

    LevelUpGlowTube() {
        constexpr int n = LevelUpGlowSegments;
        constexpr int count = 2 * (n + 1);
        std::uint32_t* v = vertices;
        *v++ = 41u | static_cast<std::uint32_t>(1 + 6 * count) << 16;  // position and normal
        *v++ = static_cast<std::uint32_t>(count) << 16;
        for (int j = 0; j <= n; ++j) {
            const Angle a = static_cast<Angle>(j * 0x10000 / n);
            const float s = kwGetSine(a), c = kwGetCosine(a);
            // The top vertex comes first, then the bottom one, so column j owns vertices 2j and 2j
            // + 1; the strip below relies on that.
            for (const float y : {24.0f, 0.0f})
                for (const float f : {9.0f * s, y, 9.0f * c, s, 0.0f, c}) *v++ = CnkColourModel::Word(f);
        }
        *v = kKwChunkEnd;
        std::uint16_t* p = polygons;
        *p++ = 17;  // material: white, opaque (the constant colour stands in for it)
        *p++ = 2;
        *p++ = 0xFFFF;
        *p++ = 0xFFFF;
        *p++ = 8;  // texture 0 of the current list, repeating
        *p++ = 0;
        *p++ = 65 | 0x09u << 8;  // textured strips, unlit and blended
        *p++ = static_cast<std::uint16_t>(2 + 3 * count);
        *p++ = 1;
        *p++ = static_cast<std::uint16_t>(count);
        // The index of the first u in the strip: ten words are written so far and the next one is
        // a vertex index, so this is 11.
        const auto uvAt = static_cast<std::int16_t>(p - polygons + 1);
        std::int16_t* k = keys;
        *k++ = 1;  // one key group, one key: the resting coordinates
        *k++ = 1;
        *k++ = uvAt;
        *k++ = static_cast<std::int16_t>(count);
        // Each column lists its bottom vertex before its top one, so column 1 gives 3, then 2. The
        // keys receive the same u and v in the same order, because they hold the resting
        // coordinates for the strip.
        for (int j = 0; j <= n; ++j)
            for (int top = 0; top < 2; ++top) {
                const auto u = static_cast<std::uint16_t>(j * 255 / n);
                const auto w = static_cast<std::uint16_t>(top ? 0 : 255);
                *p++ = static_cast<std::uint16_t>(top ? 2 * j : 2 * j + 1);
                *p++ = u;
                *p++ = w;
                *k++ = static_cast<std::int16_t>(u);
                *k++ = static_cast<std::int16_t>(w);
            }
        *p = kKwChunkEnd;
        scroll = {2u, static_cast<std::uint32_t>(static_cast<std::uint16_t>(LevelUpGlowScrollV)) << 16, 1, nullptr,
                  keys, nullptr, nullptr};
        // The model and the scroll point into this object's own arrays, so a copy of the tube
        // would still refer to the first one. Use the single static tube from LevelUpGlow instead
        // of copying it.
        model.vertexList = vertices;
        model.polygonList = polygons;
        model.vertexWords = static_cast<std::uint32_t>(std::size(vertices));
        model.polygonWords = static_cast<std::uint32_t>(std::size(polygons));
        model.centre = {0.0f, 12.0f, 0.0f};
        // The distance from the centre to either rim: 12 up or down and 9 out gives the root of
        // 144 + 81, which is 15.
        model.radius = 15.0f;
    }
};

LevelUpGlowTube& LevelUpGlow() {
    static LevelUpGlowTube tube;
    return tube;
}

void LevelUpTransform(const TaskWork* w) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    if (w->rotation[2]) kwRotateMatrixZ(m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(m, w->rotation[1]);
}

// The melody and sparkle rows' items: additive sprites with the fog off.
void LevelUpSpriteItem(const LevelUpRow& row) {
    const bool melody = row.look == LevelUpLook::Melody;
    const LevelUpList which = melody ? LevelUpList::Melody : LevelUpList::Sparkle;
    if (!LevelUpListLoaded(which)) return;
    const std::uint32_t f = GameFrameCount;
    dressdraw::FogOff fog;
    KwTextureContext* context = kwCurrentTextureContext;
    const std::uint32_t attributesWere = context ? context->attributes : 0;
    if (context) context->attributes = (attributesWere & 0x03FFFFFFu) | 0x84000000u;
    kwSetTextureList(&LevelUpLists[static_cast<int>(which)]);
    const KwVector centre = {0.0f, 20.0f + (melody ? 1.5f * LevelUpSin(f * 0x100) : LevelUpSin(f * 0xE0)), 0.0f};
    SpriteDrawTex(static_cast<std::int32_t>((f / 3) & 3), &centre, static_cast<Angle>((f * 128) & 0xFFFF), 3.5f, 3.5f,
                  0xFFFFFFFFu, 0, 0.0f);
    if (!melody) {
        for (int i = 0; i < 10; ++i) {
            const KwVector at = LevelUpSparklePoint(i, f);
            // The circling points use textures 8 to 15, each point one picture ahead of the point
            // before it.
            kwSetTextureIndex(static_cast<std::int32_t>(((f / 3 + static_cast<std::uint32_t>(i)) & 7) + 8));
            SpriteBillboardDraw(&at, 0.0f, 1.0f, 1.0f, static_cast<Angle>((f * 128) & 0xFFFF), LevelUpSparkleColour(i, f),
                                0);
        }
    }
    // Only the low 26 bits come from the saved value. The top bits are set to source alpha with
    // inverse source alpha, whatever they were before.
    if (context) context->attributes = (attributesWere & 0x03FFFFFFu) | 0x94000000u;
}

void LevelUpItemDraw(Task* task) {
    if (!LevelUpItemVisible(task)) return;
    const auto* r = StageRecordOf<LevelUpRecord>(task);
    if (r->row->look == LevelUpLook::Melody || r->row->look == LevelUpLook::Sparkle) {
        LevelUpSpriteItem(*r->row);
        return;
    }
    const std::uint32_t f = GameFrameCount;
    const float bob = r->row->look == LevelUpLook::ModelBobOne ? 1.0f : 0.5f;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    // Adding 1 keeps the lift from going negative: the item rises between 0 and 2 units with a bob
    // of 1, and between 0 and 1 with 0.5.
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
    // A second matrix level, so the scaling and turning of the column are gone before the item is
    // drawn.
    kwPushMatrixStack();
    // The column glows in its own colour through the fog, pulsing, its texture
    // running up it; after the ceremony it sinks away in 30 frames (never
    // turned over: the factor stops at 0).
    {
        dressdraw::FogOff fog;
        LevelUpGlowTube& glow = LevelUpGlow();
        ModelUvAnimate(&glow.scroll, &glow.model, f);
        // Never with another object's texture when its own is missing.
        kwSetTextureList(LevelUpListLoaded(LevelUpList::Glow) ? &LevelUpLists[static_cast<int>(LevelUpList::Glow)] : nullptr);
        const std::uint32_t argb = LevelUpGlowColour(w->mode, f);
        const KwGlowSaved saved = kwGlowStateEnter(0x800u);
        SetConstantMaterialColor(static_cast<float>(argb >> 24) / 255.0f, static_cast<float>(argb >> 16 & 0xFF) / 255.0f,
                                 static_cast<float>(argb >> 8 & 0xFF) / 255.0f, static_cast<float>(argb & 0xFF) / 255.0f);
        const float pulse = 1.7f + 0.2f * LevelUpSin(f * 0x180);
        if (w->mode != 0) kwScaleCurrentMatrix(-0.7f, pulse * left, 0.72f);
        kwDrawChunkModel(&glow.model);
        kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>((f * 128) & 0xFFFF));
        // This multiplies onto any scaling above. In mode 0 the second tube stands at 0.61 * 1.7,
        // about 1.04 of the full height at mid pulse. Later it carries both factors, so it sinks
        // with the square of the remaining share: at one half left, a quarter.
        kwScaleCurrentMatrix(-0.7f, 0.61f * pulse * (w->mode == 0 ? 1.0f : left), 0.72f);
        kwDrawChunkModel(&glow.model);
        kwGlowStateLeave(saved);
    }
    kwPopMatrixStack();
    if (w->mode == 0) LevelUpItemDraw(task);
    kwPopMatrixStack();
}

KwModel* LevelUpGlowModel() { return &LevelUpGlow().model; }

ParticleKind LevelUpNoteKinds[LevelUpNoteKindCount] = {
    {ParticleModeAdditive, nullptr, 4, 5, 1.0f, 0.973f, -0.005f, 0.01f, LevelUpNoteUpdate, 40000.0f, nullptr, 0, nullptr, nullptr},
    {ParticleModeAdditive, nullptr, 5, 6, 1.0f, 0.973f, -0.003f, 0.03f, LevelUpNoteUpdate, 40000.0f, nullptr, 0, nullptr, nullptr},
    {ParticleModeAdditive, nullptr, 6, 7, 0.5f, 0.973f, -0.003f, 0.0005f, LevelUpNoteUpdate, 40000.0f, nullptr, 0, nullptr,
     nullptr},
    {ParticleModeAdditive, nullptr, 7, 8, 0.5f, 0.973f, -0.003f, 0.0005f, LevelUpNoteUpdate, 40000.0f, nullptr, 0, nullptr,
     nullptr},
};

KwTexList* LevelUpTexList(LevelUpList which) {
    const int i = static_cast<int>(which);
    return i >= 0 && i < 3 ? &LevelUpLists[i] : nullptr;
}

KwVector LevelUpSparklePoint(int i, std::uint32_t frame) {
    // (0, 0, 6) turned about x by a, then about y by b, raised by 20.
    std::int32_t a = static_cast<std::int32_t>(200 * frame + 0x1999u * static_cast<std::uint32_t>(i));
    std::int32_t b = static_cast<std::int32_t>(300 * frame + 0x1999u * static_cast<std::uint32_t>(i));
    // The step 0x1999 is about a tenth of a turn, which spreads ten points evenly. The two low
    // bits of i reverse the two turns independently, giving four combinations of direction.
    if (i & 1) a = -a;
    if (i & 2) b = -b;
    const float ra = static_cast<float>(a & 0xFFFF) * (6.2831853f / 65536.0f);
    const float rb = static_cast<float>(b & 0xFFFF) * (6.2831853f / 65536.0f);
    // Turning keeps the distance, so a point stays 6 away from (0, 20, 0); point 0 at frame 0 lies
    // at (0, 20, 6).
    const float y = -6.0f * std::sin(ra), z = 6.0f * std::cos(ra);
    return {z * std::sin(rb), y + 20.0f, z * std::cos(rb)};
}

std::uint32_t LevelUpSparkleColour(int i, std::uint32_t frame) {
    // The sine is mapped to 0 to 1, so the alpha swings between 0x50 and 0xFF; the offset by i
    // keeps the points from twinkling in step.
    const float t = (LevelUpSin(0x650 * frame + 0x1999u * static_cast<std::uint32_t>(i)) + 1.0f) * 0.5f;
    return ColorLerp(0x50FFFFFFu, 0xFFFFFFFFu, t);
}

std::uint32_t LevelUpGlowColour(int mode, std::uint32_t frame) {
    // The ceremony pulses faster, in about 85 frames a cycle against 128 in the other modes.
    if (mode == 1) return ColorLerp(0x60FFFFC0u, 0xB0A0E0FFu, (LevelUpSin(frame * 0x300) + 1.0f) * 0.5f);
    return ColorLerp(0xE0FFFFFFu, 0x80FFFFFFu, (LevelUpSin(frame * 0x200) + 1.0f) * 0.5f);
}

int LevelUpRowIndex(float scaleX) {
    const double whole = std::trunc(static_cast<double>(scaleX));
    // The range is checked before the cast, because converting a value too large for the integer
    // is undefined; NaN fails both comparisons and becomes 0.
    const auto value = (whole > -2147483648.0 && whole < 2147483648.0) ? static_cast<std::int32_t>(whole) : 0;
    // The low byte modulo the row count gives a valid index for any input: with 28 rows, 30 gives
    // 2, and -1 is read as 255 and gives 3.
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
    // The task's methods are swapped only after both the record and the collision exist, so a
    // failure here leaves this setup in place for another try on the next update.
    if (!w->collision && !ColliInit(task, &LevelUpShape, 1, 4)) return;
    task->destructor = LevelUpDestruct;
    task->display = LevelUpDisplay;
    task->displaySorted = LevelUpDisplaySorted;
    // From the next update the task runs LevelUpRun, so the steps below happen once and each list
    // is taken once per pedestal.
    task->exec = LevelUpRun;
    w->mode = 0;
    w->subMode = static_cast<std::uint8_t>(LevelUpRowIndex(w->scale.x));
    r->row = &LevelUpRows[w->subMode];
    LevelUpListTake(LevelUpList::Glow);
    if (r->row->look == LevelUpLook::Melody) LevelUpListTake(LevelUpList::Melody);
    if (r->row->look == LevelUpLook::Sparkle) LevelUpListTake(LevelUpList::Sparkle);
    r->itemShown = LevelUpItemShown(*r->row) ? 1 : 0;
    if (UpgradeFlags[r->row->number]) {
        // An upgrade already obtained skips the waiting and ceremony modes, and the timer starts
        // at its cap so that it does not count up again.
        w->mode = 2;
        w->timer = LevelUpEmptyFrames;
    }
}
