// The gold enemy.
#include "src/Enemy/gold/Gold.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwMisc.h"
#include "src/Enemy/EnemyModels.h"
#include "src/Enemy/Light/EnemyLight.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cmath>

// Runs a bonus enemy through hiding, appearing, hovering and leaving, with damage tested only
// while it hovers. GoldSetUp unpacks the stay time and bobbing from the placement's rotation, and
// GoldExec then advances one mode per frame. The look record shared with the Yolm code holds fade,
// colour and width; the appearing and leaving steps change it, and the display and hum level read
// it. A defeat and a finished departure both end in GoldGone, which the next exec turns into
// permanent removal.
Task* GoldTexKeeper = nullptr;

namespace {

KwTexName GoldTexNames[2] = {{"gold_body", 0, nullptr}, {"gold_lamp", 0, nullptr}};
KwTexList GoldTexList = {GoldTexNames, 2};

const CollisionShape GoldShape[1] = {
    {0, ColliFormCylinder, 0x07, 0x21, 0x8400u, {0.0f, 0.0f, 0.0f}, 6.0f, 6.0f, 0.0f, 0, 0, 0, 0},
};

// Root, lamp node, pieces and motion table all point into this same object, so it must stay in
// place and not be copied.
struct GoldModels {
    EnemyChunkModel body, lamp, parts[2];
    KwObject root{}, lampNode{};
    KwModel* pieces[3] = {};
    KwMotion idle{};
    EnemyMotionEntry table[1]{};
};

GoldModels& GoldModel() {
    static GoldModels m;
    if (m.body.model.vertexList) return m;
    EnemyBallModelBuild(m.body, 7.0f, 6, 8, true);
    EnemyBoxModelBuild(m.lamp, {2.0f, 1.5f, 1.5f}, {9.0f, 4.6f, 0.0f});
    for (int i = 0; i < 2; ++i) EnemyBoxModelBuild(m.parts[i], {2.0f + i, 2.0f, 1.5f});
    const KwVector one = {1.0f, 1.0f, 1.0f};
    m.root.model = &m.body.model;
    m.root.scale = one;
    m.root.child = &m.lampNode;
    m.lampNode.model = &m.lamp.model;
    m.lampNode.scale = one;
    // These two boxes, 2 and 3 wide, are only the debris of a defeat and are not part of the drawn
    // tree. The third entry stays null; EnemyBreakApart is given no count, so keep it last.
    m.pieces[0] = &m.parts[0].model;
    m.pieces[1] = &m.parts[1].model;
    m.idle = EnemyStillMotion(4);
    m.table[0] = {&m.idle, EnemyMotionLoop, 0, 1.0f, 0.08f};
    return m;
}

struct GoldData {
    std::int32_t bobStep;
};
GoldData* GoldDataOf(EnemyWork* e) { return EnemyKindView<GoldData>(e->scratch); }

void GoldSetUp(Task* task) {
    TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkInit(task);
    if (!e) return;
    w->subMode = 0;
    ColliInit(task, GoldShape, 1, 3);
    // The low byte of rotation x is the stay time in tens of frames: 0x1E gives 300, and the
    // largest, 2550, still fits the signed word. It must be read before the next line clears it.
    e->kindWord = static_cast<std::int16_t>((w->rotation[0] & 0xFF) * 10);
    w->rotation[0] &= 0xFF00;
    // Only the high bytes remain: x as the starting phase of the bob, z as its step per frame. A z
    // of 0x0200 gives a full bob every 128 frames.
    w->rotation[2] &= 0xFF00;
    YolmSetWidth(e, 0.0f);
    EnemyTexKeep(&EnemyLightTexKeeper, &EnemyLightTexList, nullptr);
    e->viewHalfAngle = 0x4000;
    // Kept squared, so a scale z of 40 gives a range of 100, stored as 10000. The half angle of a
    // quarter turn above limits sight to the front half.
    const float range = w->scale.z + 60.0f;
    e->sightRangeSq = e->nearRangeSq = range * range;
    e->turnStep = 0x180;
    e->velocity[0] = 0.4f;
    // Indexing from x relies on x, y and z lying next to each other. The saved height is the
    // middle of the later bobbing.
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    GoldModels& m = GoldModel();
    EnemyMotionSetup(&e->motion, m.table, 1, &m.root, 0);
    ColliShapeDisable(task, 0);
    EnemyMotionStep(&e->motion);
    e->flags |= EW_EXPLODE | EW_DROP_DRIVE;
    e->shadeSize = 12.0f;
    e->shadeAspect = 1.2f;
    task->display = GoldDisplay;
    task->destructor = EnemyDestructor;
    EnemyTexKeep(&GoldTexKeeper, &GoldTexList, "E_GOLDTEX");
    w->mode = GoldHidden;
}

void GoldDamage(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    if (!EnemyCheckDamage(w, e)) return;
    // Set before the rest, so GoldHover sees the change on return and does not overwrite it with
    // GoldLeaving.
    w->mode = GoldGone;
    ColliShapeDisable(task, 0);
    w->timer = 0;
    for (int k = 0; k < 3; ++k) e->home[k] = (&w->position.x)[k];
    GoldModels& m = GoldModel();
    EnemyBreakApart(w, m.pieces, &GoldTexList);
    ScoreAddEnemyDefeat(PlayerAttackActionHit(task) ? GoldPoints * 2 : GoldPoints);
    EnemyDefeat(w, e);
    if (e->flags & EW_CAUGHT) {
        const KwVector scale = {0.15f, 0.15f, 0.15f};
        const KwVector offset = {0.0f, 0.0f, 0.0f};
        EnemyBallCreate(e->attackerPlayer, &m.root, &GoldTexList, &scale, &offset);
    }
}

void GoldHover(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    // The result is a player number counted from 1, with 0 for nobody, hence the -1 when turning.
    const int seen = EnemyPlayerInSight(w, e);
    if (seen)
        w->flags |= GoldNoticed;
    else
        w->flags &= static_cast<std::uint16_t>(~GoldNoticed);
    if (seen && !GameFreeze) EnemyTurnToPlayer(e, w, seen - 1);
    GoldData* d = GoldDataOf(e);
    // Wrapping angle arithmetic: the step count grows without bound.
    const auto phase = static_cast<std::uint32_t>(w->rotation[2]) * static_cast<std::uint32_t>(d->bobStep) +
                       static_cast<std::uint32_t>(w->rotation[0]);
    // Masking keeps the angle within one turn. With a step of 0x0200, count 128 gives 0x10000,
    // which masks to 0 and starts the bob again. Scale y is the height of the swing; zero keeps it
    // still.
    w->position.y = e->home[1] + w->scale.y * kwGetSine(static_cast<Angle>(phase & 0xFFFF));
    ++d->bobStep;
    GoldDamage(task, e);
    if (w->mode != GoldHovering) return;
    if (!GameFreeze) ++w->timer;
    // The stay ends on the first count above the limit, so 300 lasts until the timer reads 301.
    // The notice flag is dropped too, which stops the search light during the departure.
    if (w->timer > static_cast<std::uint16_t>(e->kindWord)) {
        w->flags &= static_cast<std::uint16_t>(~GoldNoticed);
        w->mode = GoldLeaving;
        w->timer = 0;
    }
}

void GoldLeave(Task* task, EnemyWork* e) {
    TaskWork* w = task->work;
    YolmLook* look = YolmLookOf(e);
    // The spin follows the fade: none at alpha 0, a sixteenth of a turn per frame at -0.5 (-4096),
    // an eighth near -1.
    w->rotation[1] += static_cast<Angle>(look->alpha * 8192.0f);
    // Narrowing waits for half the fade. The remaining ten alpha steps of 0.05 match the ten width
    // steps of 0.1 from full width, so it becomes thin and invisible together, and the ground
    // shade shrinks along.
    if (look->alpha <= -0.5f) {
        const float width = YolmStepToward(YolmWidth(e), 0.0f, 0.1f);
        YolmSetWidth(e, width);
        e->shadeSize = 12.0f * width;
    }
    // The colour climbs to full first, and alpha only starts to fall in a later frame.
    if (look->red < 1.0f) {
        look->red = look->green = look->blue = YolmStepToward(look->red, 1.0f, 0.1f);
    } else {
        look->alpha = YolmStepToward(look->alpha, -1.0f, 0.05f);
        if (look->alpha <= -1.0f) {
            w->mode = GoldGone;
            ColliShapeDisable(task, 0);
            // The task lives until the next exec, so the display is removed now to keep it from
            // being drawn once more.
            task->display = nullptr;
        }
    }
}

} // namespace

void GoldExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->mode != GoldInit && ObjectRangeCheckDefault(task)) return;
    if (w->mode == GoldInit) {
        GoldSetUp(task);
        return;
    }
    EnemyWork* e = EnemyWorkOf(task);
    if (!e || w->mode >= GoldGone) {
        // Hit or gone: never placed again.
        w->mode = GoldRemove;
        ObjectDeletePermanent(task);
        return;
    }
    switch (w->mode) {
    case GoldHidden:
        if (EnemyPlayerInSight(w, e)) {
            w->mode = GoldAppearing;
            YolmLook* look = YolmLookOf(e);
            // Starts fully transparent at full colour with no shade, the state in which GoldLeave
            // ends. The width is already 0 from the set-up.
            look->alpha = -1.0f;
            look->red = look->green = look->blue = 1.0f;
            e->shadeSize = 0.0f;
            const float at[3] = {w->position.x, w->position.y, w->position.z};
            SeRequestAt(0x400F, at, nullptr, 0, 127);
        }
        return;
    case GoldAppearing:
        YolmAppearStep(w, e);
        break;
    case GoldHovering:
        GoldHover(task, e);
        break;
    // Only GoldLeaving gets here; set-up and the finished modes have returned above.
    default:
        GoldLeave(task, e);
        break;
    }
    if (!GameFreeze) {
        EnemyStorePosition(e, w);
        const float at[3] = {w->position.x, w->position.y, w->position.z};
        // Outside hovering the hum follows the fade: alpha 0 gives the same 10, -0.5 gives -53 and
        // -1 gives -117, so it swells and dies away with the body.
        const int level =
            w->mode == GoldHovering ? 10 : static_cast<int>(YolmLookOf(e)->alpha * 127.0f + 10.0f);
        SeRequestAtOrMove(0x400D, at, w, level, 5);
        EnemyMotionStep(&e->motion);
        // The light is requested again each unfrozen frame from a point one unit ahead of the lamp
        // box's centre, so it follows the body's turning and bobbing.
        if (w->flags & GoldNoticed) {
            const KwVector lamp = {10.0f, 4.6f, 0.0f};
            KwVector p;
            OrpelBodyPoint(w, &lamp, &p);
            const float pos[3] = {p.x, p.y, p.z};
            EnemyLightCreate(task, pos, 1);
        }
    }
    if (w->mode != GoldGone) ColliRegister(task);
}

void GoldDisplay(Task* task) {
    const TaskWork* w = task->work;
    EnemyWork* e = EnemyWorkOf(task);
    if (!w || !e) return;
    LightSelect(8);
    kwSetTextureList(&GoldTexList);
    if (w->mode != GoldHidden) {
        // Worked out once, so the fade's begin and end calls stay paired.
        const bool fading = w->mode == GoldAppearing || w->mode == GoldLeaving;
        if (fading) YolmFadeBegin(e);
        if (kwPushMatrixStack()) {
            KwMatrix* mx = kwGetCurrentMatrix();
            kwTranslateMatrix(mx, w->position.x, w->position.y, w->position.z);
            kwRotateMatrixY(mx, w->rotation[1] + 0x4000);
            // Only the two horizontal axes shrink; the full height remains, which makes the body a
            // thin upright sliver as it comes and goes.
            kwScaleCurrentMatrix(YolmWidth(e), 1.0f, YolmWidth(e));
            EnemyMotionDraw(&e->motion);
            kwPopMatrixStack();
        }
        // The fraction of scale x is a switch: 1.0 draws the ground shade and 1.5 does not. A
        // shade size of zero is skipped as well.
        if (w->scale.x == std::trunc(w->scale.x) && e->shadeSize > 0.0f) EnemyDrawShade(e, w);
        if (fading) YolmFadeEnd();
    }
    LightSelect(LightObject);
}
