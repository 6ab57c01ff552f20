// Fixed, pivot and scripted camera modes: FIX, LEAVE, ASHLAND, POINT, KLAMATH,
// BOSSKLAMATH, EASYSET, EDITOR, EDITOR2, PSTONE and PSTONE2.
#include "src/Camera/CameraArea.h"
#include "src/Camera/CameraInternal.h"

#include <cstring>

namespace {

// Computes fixed, pivoting, two-player and hand-driven views. The mode functions take a camera-set
// row, a pushed record, the editor state or the player positions, and write a wished position and
// target to CameraWorking, mostly followed by three flags set through CamFixedFlags. What a mode
// must remember between updates lives in its entry's work storage and is set up when entry->frames
// is 0. When a needed row, point or player is absent, the mode leaves the working view as it was.
struct CamLeaveWork {
    KwVector pos;
    std::uint32_t roll;
};

struct CamKlamathWork {
    float height;
};

struct CamPstoneWork {
    // Unit vector from the middle of the players toward the camera. Each far view replaces it, so
    // a close view keeps the side last used.
    KwVector direction;
    // Updates left of slow following after the change from close to far view.
    std::int32_t easeTimer;
    std::int32_t farView; // last view kind: 1 far
};

struct CamPstone2Work {
    KwVector savedDir;
};

static_assert(sizeof(CamLeaveWork) <= sizeof(CameraEntry::work));
static_assert(sizeof(CamKlamathWork) <= sizeof(CameraEntry::work));
static_assert(sizeof(CamPstoneWork) <= sizeof(CameraEntry::work));
static_assert(sizeof(CamPstone2Work) <= sizeof(CameraEntry::work));
static_assert(sizeof(BossKlamathRecord) <= sizeof(CameraEntry::work));

// The modes here pass calc 0 when they give a position and target, and 3 when they give a target,
// angles and distance.
void CamFixedFlags(std::uint32_t calc, std::uint32_t collide, std::uint32_t manual) {
    CameraWorking.calc = calc;
    CameraWorking.collide = collide;
    CameraWorking.manualAllowed = manual;
}

// The pivot cameras: the camera stays on the far side of the player from the axis.
void CamFixedPivot(const KwVector& axis, const KwVector& player, float distance, float height) {
    CameraWork& cw = CameraWorking;
    cw.target = player;
    KwVector u{player.x - axis.x, 0.0f, player.z - axis.z};
    if (u.x == 0.0f && u.z == 0.0f) u.x = 0.01f; // a player on the axis looks along x
    u = VecUnit(u);
    // With the axis at (0, 0), the player at (30, 40) and distance 50, u is (0.6, 0.8) and the
    // camera stands at (60, 80).
    cw.pos = {player.x + distance * u.x, player.y + height, player.z + distance * u.z};
    const float l = CamHorizontalDistance(cw.pos, axis);
    // Lifts the target onto the straight line from the camera to the axis at the player's base
    // height: with height 20, distance 50 and l 100 it rises by 50 * 20 / 100 = 10.
    if (l > 0.0f) cw.target.y += (l - distance) * height / l;
    cw.ang[2] = 0;
}

// Unsigned angle between two vectors (0..32768); 0 when either is zero.
std::int32_t CamFixedAngleBetween(const KwVector& a, const KwVector& b) {
    const float l = VecLength(a) * VecLength(b);
    if (l <= 0.0f) return 0;
    float c = VecDot(a, b) / l;
    // Rounding can carry the ratio just past 1, where acos returns NaN.
    if (c > 1.0f) c = 1.0f;
    if (c < -1.0f) c = -1.0f;
    return CamAngleOf(std::acos(c));
}

} // namespace

void CameraModeFix(CameraBlock*, CameraEntry* entry) {
    const CameraSetRow* row = entry->param;
    // Word 13 starts the position, 18 is the roll and 19 starts the target. Without a row the view
    // stays but the flags are still set.
    if (row) {
        CameraWorking.pos = row->V(13);
        CameraWorking.target = row->V(19);
        CameraWorking.ang[2] = row->U(18);
    }
    CamFixedFlags(0, 0, 0);
}

void CameraModeLeave(CameraBlock* block, CameraEntry* entry) {
    CamLeaveWork* lw = CameraWorkView<CamLeaveWork>(entry);
    // The position and roll from the first update are kept, so the camera stands still and only
    // turns after the player's head.
    if (entry->frames == 0) {
        lw->pos = block->view.pos;
        lw->roll = block->view.ang[2];
    }
    CameraWorking.pos = lw->pos;
    CameraWorking.ang[2] = lw->roll;
    CameraPlayerHead(CamScreen(), &CameraWorking.target);
    CamFixedFlags(0, 0, 0);
}

void CameraModeAshland(CameraBlock* block, CameraEntry* entry) {
    CameraSetRow* row = entry->param;
    if (!row) return;
    CameraWorking.pos = row->V(13);
    CameraPlayerHead(CamScreen(), &CameraWorking.target);
    CameraWorking.ang[2] = row->U(18);
    // The default is written into the row itself, so it lasts beyond this update. Degrees become
    // units of 65536 per turn: 70 * 182.044 is 12743.
    if (row->I(22) < 10) row->words[22] = 70;
    block->fovTarget = static_cast<std::uint32_t>(static_cast<float>(row->I(22)) * 182.044f);
    block->fovStep = row->I(23) >= 1 ? static_cast<std::uint32_t>(static_cast<float>(row->I(23)) * 182.044f) : 16384u;
    CamFixedFlags(0, 0, 0);
}

void CameraModePoint(CameraBlock*, CameraEntry* entry) {
    const CameraSetRow* row = entry->param;
    KwVector pos;
    if (!row || !CamPlayerPos(CamScreen(), &pos)) return;
    CameraWork& cw = CameraWorking;
    cw.target = pos;
    cw.target.y += PlayerHeight(CamScreen()) + row->F(31);
    // Points from the row's position to the player, so the camera ends up behind the player with
    // that position ahead.
    KwVector u = VecSub(pos, row->V(19));
    if (VecLengthSq(u) == 0.0f) u.x = 0.01f;
    cw.pos = VecAdd(cw.target, VecScale(VecUnit(u), row->F(30)));
    cw.ang[2] = 0;
    CamFixedFlags(0, 1, 1);
}

void CameraModeKlamath(CameraBlock*, CameraEntry* entry) {
    const CameraSetRow* row = entry->param;
    KwVector pos;
    if (!row || !CamPlayerPos(CamScreen(), &pos)) return;
    CamKlamathWork* kw = CameraWorkView<CamKlamathWork>(entry);
    // Decided once, so a later change of word 31 has no effect while the mode runs. A zero height
    // means half the distance: 80 gives 40.
    if (entry->frames == 0) kw->height = row->F(31) != 0.0f ? row->F(31) : row->F(30) * 0.5f;
    CamFixedPivot({row->F(19), 0.0f, row->F(21)}, pos, row->F(30), kw->height);
    CamFixedFlags(0, 1, 1);
}

void CameraModeBossKlamath(CameraBlock*, CameraEntry* entry) {
    const BossKlamathRecord* r = CameraWorkView<BossKlamathRecord>(entry);
    KwVector pos;
    if (!CamPlayerPos(CamScreen(), &pos) || !r->pointA || !r->pointB) return;
    // t is the weight of pointA: 1 puts the axis at A, 0 at B.
    const KwVector c = VecAdd(VecScale(*r->pointA, r->t), VecScale(*r->pointB, 1.0f - r->t));
    CamFixedPivot({c.x, 0.0f, c.z}, pos, r->distance, r->height);
    CamFixedFlags(0, r->collide, r->manualAllowed);
}

int CameraPushBossKlamath(int player, const BossKlamathRecord& record) {
    if (player < 0 || player >= CameraBlockCount) return 0;
    CameraBlock& b = CameraBlocks[player];
    if (b.modes[b.top].mode == CamInit) CameraReleaseMode(player, b.top);
    CameraEntry* e = CameraPushMode(player, CamBossKlamath);
    if (!e) return 0;
    // b is a reference, so b.top already names the entry just pushed.
    CameraSetAdjust(player, b.top, record.adjust);
    *CameraWorkView<BossKlamathRecord>(e) = record;
    return 1;
}

// Takes over the whole prepared work of the screen, flags included, so whoever fills it also
// decides about collision and manual control.
void CameraModeEasySet(CameraBlock*, CameraEntry*) { CameraWorking = CameraEasySet[CamScreen()]; }

void CameraModeEditor(CameraBlock* block, CameraEntry*) {
    CameraWork& cw = CameraWorking;
    cw.target = CameraEditor.target;
    // Starting from the present angles and distance keeps the view still around the editor's
    // target while Start is up.
    cw.ang[0] = block->view.ang[0];
    cw.ang[1] = block->view.ang[1];
    cw.dist = block->view.dist;
    const PadState* pad = PadPortRecord[CamScreen()];
    if (pad && (pad->held & PadStart)) {
        auto stick = [](std::int16_t v) {
            std::int32_t s = static_cast<std::int32_t>(v) * 256;
            // Stick values from -19 to 19 count as centred. A value of 100 gives 25600 / 64 = 400,
            // about 2.2 degrees per update.
            if (s >= -4999 && s <= 4999) s = 0;
            return s / 64;
        };
        cw.ang[1] = CamAngle16(static_cast<std::int64_t>(block->view.ang[1]) + stick(pad->stickX));
        cw.ang[0] = CamAngle16(static_cast<std::int64_t>(block->view.ang[0]) + stick(pad->stickY));
        const float step = (pad->held & PadX) ? 10.0f : 2.0f;
        if (pad->held & PadL) cw.dist += step;
        else if (pad->held & PadR) cw.dist -= step;
    }
    // Keeps the camera from reaching or passing through its target.
    if (cw.dist < 5.0f) cw.dist = 5.0f;
    cw.ang[2] = 0;
    CamFixedFlags(3, 0, 0);
}

void CameraModeEditor2(CameraBlock*, CameraEntry*) {
    CameraWorking.pos = CameraEditor.position;
    CameraWorking.target = CameraEditor.target;
    CameraWorking.ang[2] = CameraEditor.roll;
    CamFixedFlags(0, 0, 0);
}

void CameraModePstone(CameraBlock* block, CameraEntry* entry) {
    KwVector p0, p1;
    const CameraSetRow* row = entry->param;
    if (!CamPlayerPos(0, &p0) || !PlayerTasks[1] || !CamPlayerPos(1, &p1)) return;
    CamPstoneWork* pw = CameraWorkView<CamPstoneWork>(entry);
    if (entry->frames == 0) {
        pw->direction = row ? VecUnit(VecSub(row->V(13), row->V(19))) : KwVector{0.0f, 0.0f, 1.0f};
        pw->easeTimer = 0;
    }
    const KwVector d = pw->direction;
    const KwVector m = VecScale(VecAdd(p0, p1), 0.5f);
    float l = VecLength(VecSub(p0, p1));
    // Players standing together count as 50 apart, so the camera does not close in on them.
    if (l < 50.0f) l = 50.0f;
    const KwVector above{m.x, m.y + 10.0f, m.z};
    // The helper point above the middle makes this cross product horizontal and square to the line
    // between the players.
    KwVector side = VecUnit(VecCross(VecSub(p1, p0), VecSub(above, p0)));
    // Of the two opposite sides, the one nearer the stored direction is kept, so the camera does
    // not cross over.
    if (VecDot(side, d) < 0.0f) side = VecScale(side, -1.0f);
    const std::int32_t sideAngle = CamFixedAngleBetween(side, d);
    const int stage = static_cast<std::int16_t>(StageNumber);
    KwVector pos;
    // The far view needs players at least 200 apart and a side within about 60 degrees of the
    // stored direction.
    const bool close = sideAngle > 10922 || l < 200.0f;
    if (close) {
        KwVector back{-d.x, 0.0f, -d.z};
        KwVector toPlayer{p0.x - block->view.pos.x, 0.0f, p0.z - block->view.pos.z};
        // Degrees beyond 26: an angle of 36 gives a = 10, so k is 1.0 and the height factor is
        // also 1.0. At 26 or less k stays at 0.9.
        const float a = static_cast<float>(CamFixedAngleBetween(back, toPlayer)) * 360.0f / 65536.0f - 26.0f;
        float k = a * 0.01f + 0.9f;
        if (k < 0.9f) k = 0.9f;
        if (k > 1.0f) k = 1.0f;
        const float scale = stage == 53 ? 1.5f : 1.0f;
        pos = {m.x + d.x * l * k * scale, m.y + l * d.y * (a * 0.07f + 0.3f), m.z + d.z * l * k * scale};
        if (stage == 53) pos.y = m.y + std::fabs(m.y - p0.y) * 1.5f + 100.0f;
        const KwVector& nearer = CamHorizontalDistance(pos, p0) <= CamHorizontalDistance(pos, p1) ? p0 : p1;
        // The camera stays at least 40 units above whichever player is nearer to it.
        if (pos.y < nearer.y + 40.0f) pos.y = nearer.y + 40.0f;
        pw->farView = 0;
    } else {
        pos = {m.x + side.x * l, m.y + l * (stage == 53 ? 0.8f : 0.65f), m.z + side.z * l};
        pw->direction = VecUnit(VecSub(pos, m));
        // Only a change from close to far starts the timer; for the next 30 updates the blend
        // below is 0.05 instead of 0.2.
        if (!pw->farView) pw->easeTimer = 30;
        pw->farView = 1;
    }
    if (entry->frames > 10) {
        const float k = pw->easeTimer > 0 ? 0.05f : 0.2f;
        pos = VecLerp(block->view.pos, pos, k);
    }
    if (pw->easeTimer > 0) --pw->easeTimer;
    CameraWork& cw = CameraWorking;
    cw.pos = pos;
    cw.target = m;
    cw.target.y += PlayerHeight(CamScreen());
    CamFixedFlags(0, 0, 0);
}

void CameraModePstone2(CameraBlock* block, CameraEntry* entry) {
    KwVector p0, p1;
    if (!CamPlayerPos(0, &p0) || !CamPlayerPos(1, &p1)) return;
    CamPstone2Work* pw = CameraWorkView<CamPstone2Work>(entry);
    if (entry->frames == 0) pw->savedDir = block->view.dir;
    CameraWork& cw = CameraWorking;
    cw.target = VecScale(VecAdd(p0, p1), 0.5f);
    cw.pos = VecAdd(cw.target, cw.target);
    CamFixedFlags(0, 0, 0);
    if (VecLength(VecSub(cw.pos, cw.target)) > 150.0f) {
        const int p = CamScreen();
        CameraReleaseMode(p, block->top);
        CameraSetAdjust(p, block->top, AdjRelative1);
    }
}
