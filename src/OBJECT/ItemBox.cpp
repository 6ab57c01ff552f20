// Item boxes: a box holds one item that a player gets by breaking it (a touch
// or an attack). Breaking shows the item in the player's item panel, applies
// its effect, throws the player back up, puffs and sounds. Ground boxes
// ("ITEMBOX", "ITEMBOX2_B") leave a broken base behind; the floating box
// ("ITEMBOXAIR") bursts away. A broken box is remembered in its placement
// status (or its parent's, for a box that a goal holds).
#include "src/OBJECT/StageObjectsInternal.h"

#include "src/Enemy/Enemy.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

const char ItemBoxSourceFile[] = "ItemBox";

// ---- The item table -------------------------------------------------------------------------------

// The box's position for the bomb; a gift without a box bursts at the player.
KwVector ItemEffectCentre(Task* box, int player) {
    if (box && box->work) return {box->work->position.x, box->work->position.y, box->work->position.z};
    if (const TaskWork* pw = PlayerTaskWorkAt(player)) return {pw->position.x, pw->position.y, pw->position.z};
    return {0, 0, 0};
}

// The placement status an item box marks: its own, or its parent's for a box held by another object.
SetStatus* ItemBoxStatus(Task* box, bool parent) {
    if (!box) return nullptr;
    if (!parent) return box->setStatus;
    // A non-zero subMode marks a box held by another object; a free box has no parent status to
    // give.
    return box->work && box->work->subMode && box->parent ? box->parent->setStatus : nullptr;
}

void ItemEffectSpeedUp(Task*, int p) {
    ScoreAdd(200);
    CreatePlayerSpeedUp(p);
}
// The three ring items add 0.05 health per ring: 0.25 for 5, 0.5 for 10 and 1.0 for 20.
void ItemEffectRings5(Task*, int p) {
    ScoreAdd(50);
    RingsAdd(p, 5);
    PlayerAddHealth(p, 0.25f);
}
void ItemEffectRings10(Task*, int p) {
    ScoreAdd(100);
    RingsAdd(p, 10);
    PlayerAddHealth(p, 0.5f);
}
void ItemEffectRings20(Task*, int p) {
    ScoreAdd(200);
    RingsAdd(p, 20);
    PlayerAddHealth(p, 1.0f);
}
void ItemEffectBarrier(Task*, int p) {
    ScoreAdd(200);
    PlayerGiveNBarrier(p);
}
void ItemEffectBomb(Task* box, int p) {
    ScoreAdd(200);
    const KwVector at = ItemEffectCentre(box, p);
    ExplosionBlastAdd(&at, 500.0f);
}
void ItemEffectHealth(Task*, int p) {
    ScoreAdd(200);
    // 12 is a full health gauge with the armour, so it covers the 10 of a plain one as well.
    PlayerAddHealth(p, 12.0f);
}
void ItemEffectThunderBarrier(Task*, int p) {
    ScoreAdd(200);
    PlayerGiveTBarrier(p);
}
// Gives no score either, though ItemBoxBreak still adds its code to the panel.
void ItemEffectEmpty(Task*, int) {}
void ItemEffectInvincible(Task*, int p) {
    ScoreAdd(200);
    PlayerGiveInvincibility(p);
}
// One more life (LivesAdd plays its sound, keeps 99 at most and updates the
// counter's copy); the box, or the parent holding it, remembers the life was taken.
void ItemEffectExtraLife(Task* box, int p) {
    ScoreAdd(200);
    LivesAdd(p, 1);
    if (!box) return;
    // A held box marks its parent and a free one itself; ItemBoxOnceRule reads this mark back at
    // the next set-up.
    if (SetStatus* s = ItemBoxStatus(box, box->work && box->work->subMode)) s->flags |= SetStatusKeepRestart;
}

// ---- Shapes ----------------------------------------------------------------------------------------
CollisionShape GroundBoxShapes[2] = {
    {0, ColliFormOrientedCylinder, 0x77, 0xE0, 0x800600, {0, 5, 0}, 5.0f, 5.0f, 0, 0, 0, 0, 0},
    {0, ColliFormSphere, 0x77, 0xE0, 0x800200, {0, 10, 0}, 5.0f, 0, 0, 0, 0, 0, 0},
};
CollisionShape BrokenBaseShapes[2] = {
    {0x0C, ColliFormSphere, 0x77, 0, 0x80A000, {0, 0, 0}, 4.0f, 0, 0, 0, 0, 0, 0},
    {0x0D, ColliFormSphere, 0x70, 0, 0xCC0010, {0, 0, 0}, 0, 0, 0, 0, 0, 0, 0},
};
const CollisionShape AirBoxShape = {0, ColliFormSphere, 0xB0, 0xE0, 0x800020, {0, 0, 0}, 10.0f, 0, 0, 0, 0, 0, 0};

// ---- The box's own records -------------------------------------------------------------------------
struct ItemBoxWork {
    // A row number in ItemTable, not the item code: kind 2 has code 10.
    std::int32_t kind;
    bool b2;  // ITEMBOX2_B
};

// The common enemy record the breakers' attacks are credited in, made once.
void ItemBoxEnemyWorkMake(Task* task) {
    // The set-up can run more than once for the same task, so an existing record is kept.
    if (!task->velocityWork) EnemyWorkInit(task);
}
void ItemBoxDestruct(Task* task) {
    EnemyDestructor(task);
    StageRecordFree(task, ItemBoxSourceFile);
}

// The player who broke the box, or -1.
int ItemBoxBreaker(Task* task) {
    const EnemyWork* e = EnemyWorkOf(task);
    const int attacker = e ? e->attackerPlayer : -1;
    // An attack with a known attacker decides first. Otherwise a touching player counts, then a
    // hit of kind 1, and if the touching task is no player the recorded attacker is used, which
    // may still be -1.
    if ((task->work->flags & 4) && attacker != -1) return attacker;
    CollisionHit* hit = ColliFindPlayerHit(task);
    if (!hit) hit = ColliFindKind1Hit(task);
    if (!hit) return -1;
    int p = PlayerIndexOfTask(hit->other);
    if (p < 0) p = attacker;
    return p;
}

// The extra life comes once: a box whose life was taken holds nothing.
std::int32_t ItemBoxOnceRule(Task* task, std::int32_t kind, const ItemRow* table) {
    const auto unbrokenTaken = [](const SetStatus* s) {
        // The mark counts only while the box is not also marked broken.
        return s && !(s->flags & SetStatusObject4) && (s->flags & SetStatusKeepRestart);
    };
    const bool taken = unbrokenTaken(ItemBoxStatus(task, false)) || unbrokenTaken(ItemBoxStatus(task, true));
    // Code 10 is the extra life and code 7 the empty item. For a taken life, kind 2 is swapped for
    // the row with code 7, which is kind 9 in both tables.
    if (!taken || table[kind].code != 10) return kind;
    for (int k = 0; k < ItemKindCount; ++k)
        if (table[k].code == 7) return k;
    return kind;
}

// Breaks the box for player p: item, panel and bounce unless p is dead.
void ItemBoxBreak(Task* task, int p, std::uint32_t code, const ItemRow& row, const KwVector& puff) {
    // A dead player gets nothing, but the box still breaks with its puff, sound and vibration.
    // Marking the placement as broken is left to the callers.
    if (!StagePlayerDead(p)) {
        ItemPanelAdd(p, static_cast<int>(code));
        row.effect(task, p);
        EnemyBouncePlayer(p);
    }
    // Leaving mode 2 is what keeps the item from being given a second time.
    task->work->mode = 3;
    const KwVector up = {0.0f, 0.1f, 0.0f};
    SnowPtclCreate(&puff, &up, 6.0f);
    SeRequest(0x800D, nullptr, 0, 0);
    VibRequest(p, 0, 48, 1);
}

// ---- Ground boxes ---------------------------------------------------------------------------------
void GroundBoxDisplay(Task* task);
void GroundBoxSortedDisplay(Task* task);
void GroundBoxBrokenDisplay(Task* task);

void GroundBoxSetUp(Task* task) {
    TaskWork* w = task->work;
    ItemBoxWork* b = StageRecordOf<ItemBoxWork>(task);
    w->mode = 1;
    // Only scale.x still holds placement data, the kind. From here on scale.y is the icon's angle
    // in degrees and scale.z the size the box is drawn at.
    w->scale.y = w->scale.z = 0.0f;
    b->kind = ItemBoxOnceRule(task, ItemKindOfScale(w->scale.x), ItemTable);
    const SetStatus* own = ItemBoxStatus(task, false);
    const SetStatus* parent = ItemBoxStatus(task, true);
    // Modes 6 and unknown ones lead back to this set-up, so collision from an earlier round is
    // dropped first.
    ColliFree(task);
    // A box already broken comes back as its base in mode 4, without growing and without an item.
    if ((own && (own->flags & SetStatusObject4)) || (parent && (parent->flags & SetStatusObject4))) {
        ColliInitShared(task, BrokenBaseShapes, 2, 4);
        w->mode = 4;
    } else {
        ColliInitShared(task, GroundBoxShapes, 2, 2);
    }
    ItemBoxEnemyWorkMake(task);
    task->destructor = ItemBoxDestruct;
}

void GroundBoxRun(Task* task, bool b2) {
    TaskWork* w = task->work;
    if (!w) return;
    // A held box skips the range check; only a free one may be removed by it.
    if (w->subMode == 0 && ObjectRangeCheckDefault(task)) return;
    // Runs every frame, and mode 2 reads the kind that mode 0 stored, so the call must hand back
    // the record already made.
    ItemBoxWork* b = StageRecordMake<ItemBoxWork>(task, ItemBoxSourceFile);
    if (!b) return;
    b->b2 = b2;
    task->destructor = ItemBoxDestruct;
    // Chosen from the mode before the switch runs, so a box broken in this frame switches to the
    // base drawing on its next run.
    const bool broken = w->mode >= 3 && w->mode <= 5;
    task->display = broken ? GroundBoxBrokenDisplay : GroundBoxDisplay;
    task->displaySorted = broken ? nullptr : GroundBoxSortedDisplay;
    switch (w->mode) {
    case 0: GroundBoxSetUp(task); return;
    case 1:
        // The box grows by 0.11 a frame and is full size after ten; a frozen game completes it at
        // once. It cannot be broken before mode 2.
        w->scale.z += 0.11f;
        if (w->scale.z >= 1.0f || GameFreeze) {
            w->scale.z = 1.0f;
            w->mode = 2;
        }
        w->scale.y += 5.0f;
        return;
    case 2: {
        const int p = ItemBoxBreaker(task);
        if (p >= 0) {
            const ItemRow& row = ItemTable[b->kind];
            const KwVector puff = {w->position.x, w->position.y + 7.5f, w->position.z};
            ItemBoxBreak(task, p, row.code, row, puff);
            SetStatus* s = ItemBoxStatus(task, false);
            // The parent is marked only when the box has no status of its own, whereas the
            // floating box marks both.
            if (!s) s = ItemBoxStatus(task, true);
            if (s) s->flags |= SetStatusObject4;
        }
        ColliRegister(task);
        if (!GameFreeze) w->scale.y += 5.0f;
        return;
    }
    case 3:
        // The base's shapes come one frame after the break, since mode 2 still registers the box's
        // own shapes in the frame it breaks.
        ColliFree(task);
        ColliInitShared(task, BrokenBaseShapes, 2, 4);
        w->mode = 4;
        return;
    case 4:
    case 5: ColliRegister(task); return;
    case 6:
        // Drops the enemy record, and mode 0 then sets the box up afresh on the next run.
        EnemyDestructor(task);
        w->mode = 0;
        return;
    default: w->mode = 0; return;
    }
}

void GroundBoxTransform(const TaskWork* w, bool scaled) {
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(m, w->rotation[1]);
    kwRotateMatrixZ(m, w->rotation[2]);
    // Scaling comes last, so the box grows out of its own origin and its position is not scaled.
    if (scaled) kwScaleCurrentMatrix(w->scale.z, w->scale.z, w->scale.z);
}

void GroundBoxIcon(Task* task) {
    const ItemBoxWork* b = StageRecordOf<ItemBoxWork>(task);
    // An empty box shows no icon.
    if (!b || ItemTable[b->kind].code == 7) return;
    const KwVector at = {0.0f, 7.5f, 0.0f};
    // scale.y is in degrees and 182.04444 makes it 65536 units a turn. At 5 degrees a frame the
    // icon goes round once in 72 frames.
    ItemPanelIconDraw(static_cast<std::int32_t>(ItemTable[b->kind].code), &at,
                      static_cast<Angle>(task->work->scale.y * 182.04444f), 6.0f);
}

void GroundBoxDisplay(Task* task) {
    kwPushMatrixStack();
    GroundBoxTransform(task->work, true);
    StageModelDraw(StageModel::BoxBase);
    StageModelDraw(StageModel::BoxFrame);
    const ItemBoxWork* b = StageRecordOf<ItemBoxWork>(task);
    // The second box type draws its icon in this pass and again over the glass in the sorted one.
    if (b && b->b2) GroundBoxIcon(task);
    kwPopMatrixStack();
}

void GroundBoxSortedDisplay(Task* task) {
    kwPushMatrixStack();
    GroundBoxTransform(task->work, true);
    const ItemBoxWork* b = StageRecordOf<ItemBoxWork>(task);
    // The order decides what covers what: the plain box blends its glass over the icon, while the
    // second type puts the icon over the glass.
    if (b && b->b2) {
        StageModelDraw(StageModel::BoxGlass);
        GroundBoxIcon(task);
    } else {
        GroundBoxIcon(task);
        StageModelDraw(StageModel::BoxGlass);
    }
    kwPopMatrixStack();
}

void GroundBoxBrokenDisplay(Task* task) {
    kwPushMatrixStack();
    // Drawn unscaled, because a box found broken at set-up still has a scale.z of 0 and would
    // otherwise vanish.
    GroundBoxTransform(task->work, false);
    StageModelDraw(StageModel::BoxBroken);
    kwPopMatrixStack();
}

// ---- The floating box -----------------------------------------------------------------------------
void AirBoxDisplay(Task* task);
void AirBoxSortedDisplay(Task* task);

// Removes the box, or for a held box its parent, until the stage restarts.
void AirBoxRemove(Task* task) {
    if (task->work->subMode && task->parent) ObjectDeletePermanent(task->parent);
    else ObjectDeletePermanent(task);
}

void AirBoxSetUp(Task* task) {
    TaskWork* w = task->work;
    const SetStatus* own = ItemBoxStatus(task, false);
    if (own && (own->flags & SetStatusObject4)) {
        // A floating box leaves no base, so one already broken is deleted before anything is
        // built. For a held box the parent goes, and it exists here because ItemBoxStatus gave its
        // status.
        ObjectDeletePermanent(task);
        return;
    }
    const SetStatus* parent = ItemBoxStatus(task, true);
    if (parent && (parent->flags & SetStatusObject4)) {
        ObjectDeletePermanent(task->parent);
        return;
    }
    w->mode = 1;
    w->scale.y = w->scale.z = 0.0f;
    // The kind lives in a byte: a negative scale counts as 0, values above 10 as 10.
    w->id = static_cast<std::uint8_t>(ItemBoxOnceRule(task, ItemKindOfScale(w->scale.x), ItemTableAir));
    ColliFree(task);
    if (ColliInit(task, &AirBoxShape, 1, 2)) {
        KwMatrix m = kwIdentityMatrix();
        kwTranslateMatrix(&m, w->position.x, w->position.y, w->position.z);
        kwRotateMatrixY(&m, w->rotation[1]);
        kwRotateMatrixZ(&m, w->rotation[2]);
        // The sphere sits 14 above the box along its own axis. The centre is passed through the
        // placement's rotation so that it follows a tilted box; upright at height 50 it lands at
        // 64.
        const KwVector local = {0.0f, 14.0f, 0.0f};
        KwVector centre;
        kwTransformPoint(&m, &centre, &local, 0);
        ColliShapeSetCentre(task, 0, &centre);
        // The radius depends on the centre, so it is worked out again after the move.
        ColliCalcRadius(task);
    }
    ItemBoxEnemyWorkMake(task);
    task->destructor = ItemBoxDestruct;
    task->display = AirBoxDisplay;
    task->displaySorted = AirBoxSortedDisplay;
}

void AirBoxDisplay(Task* task) {
    const TaskWork* w = task->work;
    // Above size 1 the box is bursting: top and bottom are no longer drawn, while the middle and
    // the icon go on growing in the sorted pass.
    if (w->scale.z > 1.0f) return;
    kwPushMatrixStack();
    GroundBoxTransform(w, true);
    StageModelDraw(StageModel::BoxAirTop);
    StageModelDraw(StageModel::BoxAirBottom);
    kwPopMatrixStack();
}

void AirBoxSortedDisplay(Task* task) {
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    GroundBoxTransform(w, true);
    // The id is a plain byte on the task, so a value past the table falls back to row 10.
    const std::uint32_t code = ItemTableAir[w->id < ItemKindCount ? w->id : 10].code;
    if (code != 7) {
        const KwVector at = {0.0f, 14.5f, 0.0f};
        ItemPanelIconDraw(static_cast<std::int32_t>(code), &at, static_cast<Angle>(w->scale.y * 182.04444f), 9.0f);
    }
    if (w->scale.z <= 1.0f) StageModelDraw(StageModel::BoxAirTop);
    StageModelDraw(StageModel::BoxAirMiddle);
    if (w->scale.z <= 1.0f) StageModelDraw(StageModel::BoxAirBottom);
    kwPopMatrixStack();
}

} // namespace

// The row number is the kind taken from the placement's scale; the code is what the item panel,
// the icon and ItemGiveToPlayer go by. Reordering the rows changes what placed boxes hold.
const ItemRow ItemTable[ItemKindCount] = {
    {8, ItemEffectSpeedUp},  {2, ItemEffectRings5},  {10, ItemEffectExtraLife},    {0, ItemEffectRings10},
    {1, ItemEffectRings20},  {3, ItemEffectBarrier}, {4, ItemEffectBomb},          {5, ItemEffectHealth},
    {6, ItemEffectThunderBarrier}, {7, ItemEffectEmpty}, {9, ItemEffectInvincible},
};
const ItemRow ItemTableAir[ItemKindCount] = {
    {8, ItemEffectSpeedUp},  {2, ItemEffectRings5},  {10, ItemEffectExtraLife}, {0, ItemEffectRings10},
    {1, ItemEffectRings20},  {3, ItemEffectBarrier}, {4, ItemEffectBomb},          {5, ItemEffectHealth},
    {6, ItemEffectThunderBarrier}, {7, ItemEffectEmpty}, {9, ItemEffectInvincible},
};

std::int32_t ItemKindOfScale(float scaleX) {
    // Written as a negation so that a NaN also gives 0. A scale of 3.7 gives 3, and anything from
    // 10 up gives 10.
    if (!(scaleX > 0.0f)) return 0;
    if (scaleX >= 10.0f) return 10;
    return static_cast<std::int32_t>(scaleX);
}

std::int32_t ItemBoxKind(Task* task) {
    if (!task || !task->work) return -1;
    // A floating box keeps its kind in the task's id and a ground box in its record, so the exec
    // pointer tells which to read.
    if (task->exec == ItemBoxAirExec) return task->work->id;
    const ItemBoxWork* b = StageRecordOf<ItemBoxWork>(task);
    return b ? b->kind : -1;
}

void ItemBoxExec(Task* task) { GroundBoxRun(task, false); }
void ItemBox2BExec(Task* task) { GroundBoxRun(task, true); }

void ItemBoxAirExec(Task* task) {
    TaskWork* w = task->work;
    if (!w) return;
    if (w->subMode == 0 && ObjectRangeCheckDefault(task)) return;
    switch (w->mode) {
    case 0: AirBoxSetUp(task); return;
    case 1:
        // Growing by 0.05 takes about 20 frames, half as fast as a ground box.
        w->scale.z += 0.05f;
        if (w->scale.z >= 1.0f || GameFreeze) {
            w->scale.z = 1.0f;
            w->mode = 2;
        }
        w->scale.y += 5.0f;
        return;
    case 2: {
        const int p = ItemBoxBreaker(task);
        if (p >= 0) {
            const ItemRow& row = ItemTableAir[w->id < ItemKindCount ? w->id : 10];
            const KwVector puff = {w->position.x, w->position.y, w->position.z};
            ItemBoxBreak(task, p, row.code, row, puff);
            // Both the box and its holder are marked, so AirBoxSetUp finds the break through
            // either one.
            if (SetStatus* s = ItemBoxStatus(task, false)) s->flags |= SetStatusObject4;
            if (SetStatus* s = ItemBoxStatus(task, true)) s->flags |= SetStatusObject4;
        }
        // ItemBoxBreak has set mode 3 if the box broke in this frame, and a bursting box must not
        // be touched again.
        if (w->mode != 3) ColliRegister(task);
        if (!GameFreeze) w->scale.y += 5.0f;
        return;
    }
    case 3: w->mode = 4; return;
    case 4:
        // The burst swells from 1 to 5 at 0.2 a frame, about 20 frames, and then the box is
        // removed.
        w->scale.z += 0.2f;
        if (w->scale.z > 5.0f) {
            w->scale.z = 5.0f;
            AirBoxRemove(task);
        }
        return;
    case 5: ColliRegister(task); return;
    case 6:
        EnemyDestructor(task);
        w->mode = 0;
        return;
    default: w->mode = 0; return;
    }
}

void ItemGiveToPlayer(std::uint32_t code, int player) {
    // Takes an item code and not a kind. A dead player or an unknown code gives nothing, without a
    // message to the caller.
    if (StagePlayerDead(player)) return;
    for (const ItemRow& row : ItemTable) {
        if (row.code != code) continue;
        ItemPanelAdd(player, static_cast<int>(code));
        // With no box the bomb goes off at the player and the extra life leaves no mark in a
        // placement status.
        row.effect(nullptr, player);
        return;
    }
}
