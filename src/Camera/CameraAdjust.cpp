// Adjust filters: blend the camera from last update's view toward the mode's wish.
#include "src/Camera/CameraInternal.h"

namespace {

// Moves the working camera part of the way from the view stored in the block toward the pose a
// mode has already put in CameraWorking. One filter simply averages the two positions. The other
// turns the entry's elapsed frames into a fraction and blends just the fields that calc selects,
// so calc has to be set before it runs. The table supplies its frame counts, and a zero count
// means jumping at once.
const std::int32_t CamAdjustDurations[CameraAdjustCount] = {0, 0, 0, 60, 180, 600, 1800, 3600,
                                                            60, 180, 600, 1800, 3600, 30000};

// Turns the shorter way round the 16-bit circle. From 0xF000 to 0x1000 at t 0.5 the signed gap is
// 8192 and the step 4096, so the sum wraps to 0.
std::uint32_t CamAdjustStepAngle(std::uint32_t from, std::uint32_t to, float t) {
    const std::int32_t full = CamSigned16(static_cast<std::int64_t>(from) - to);
    const std::int32_t l = static_cast<std::int32_t>(t * static_cast<float>(full < 0 ? -full : full));
    const std::int32_t d = CamSigned16(static_cast<std::int64_t>(to) - from);
    if ((d < 0 ? -d : d) <= l) return to & 0xFFFFu;
    return CamAngle16(d < 0 ? static_cast<std::int64_t>(from) - l : static_cast<std::int64_t>(from) + l);
}

} // namespace

void CameraAdjustHalf(CameraBlock* block, CameraEntry*) {
    CameraWorking.pos = VecScale(VecAdd(block->view.pos, CameraWorking.pos), 0.5f);
    CameraWorking.calc = 1;
}

void CameraAdjustThreeRelative(CameraBlock* block, CameraEntry* entry) {
    const int player = CamScreen();
    CameraWork& to = CameraWorking;
    CameraView from = block->view;
    const std::uint32_t adjust = block->adjusts[block->top].mode < CameraAdjustCount ? block->adjusts[block->top].mode
                                                                                     : entry->mode;
    const std::int32_t duration = adjust < CameraAdjustCount ? CamAdjustDurations[adjust] : 0;
    // The blend starts from last update's view, so t is a share of the gap still left: frame 15 of
    // 60 closes a quarter of it.
    float t = duration > 0 ? static_cast<float>(static_cast<std::int32_t>(entry->frames)) / static_cast<float>(duration)
                           : 1.0f;
    if (t > 1.0f || t < 0.0f) t = 1.0f;
    const bool relative = adjust >= AdjRelative1;
    KwVector now{};
    if (relative) {
        CamPlayerPos(player, &now);
        const int recorded = player < CameraBlockCount ? CameraActionRing[player][(GameFrameCountForCamera() - 3) & 15] : 0;
        // Each view is normally measured from the player's position at its own time, which carries
        // the camera along with the player's step. With 40 recorded, both use the present position
        // and the old view keeps its place in the world.
        const KwVector before = recorded == 40 ? now : CamPlayerRingBack(player, 1);
        from.pos = VecSub(from.pos, before);
        from.target = VecSub(from.target, before);
        to.pos = VecSub(to.pos, now);
        to.target = VecSub(to.target, now);
    }
    switch (to.calc) {
    case 0:
        to.pos = VecLerp(from.pos, to.pos, t);
        to.target = VecLerp(from.target, to.target, t);
        break;
    case 1:
    case 3:
        if (to.calc == 1) to.pos = VecLerp(from.pos, to.pos, t);
        else to.target = VecLerp(from.target, to.target, t);
        for (int i = 0; i < 3; ++i) to.ang[i] = CamAdjustStepAngle(from.ang[i], to.ang[i], t);
        to.dist = from.dist + (to.dist - from.dist) * t;
        break;
    case 2:
        to.pos = VecLerp(from.pos, to.pos, t);
        to.dir = VecLerp(from.dir, to.dir, t);
        break;
    case 4:
        to.target = VecLerp(from.target, to.target, t);
        to.dir = VecLerp(from.dir, to.dir, t);
        break;
    default:
        break;
    }
    if (relative) {
        to.pos = VecAdd(to.pos, now);
        to.target = VecAdd(to.target, now);
    }
}
