// The guard robots' gun turrets: a model node that turns on its own toward a
// point or to given angles within its limits, steps back to its rest pose,
// or is put back at once.
#include "src/boss/Wmech.h"

#include "graphics/kw/KwObject.h"
#include "src/boss/WmechInternal.h"
#include "src/main_gc/GameMemory.h"

#include <algorithm>
#include <cmath>

namespace {

// Turns one model node by writing its three angles, mostly inside limits held in a record. A
// caller creates the record, which takes the node's angles at that moment as the base pose, then
// sets the limits, and after that aims the node, steps it home or resets it. The record keeps
// pointers to the node and its point, so both must stay valid while it is in use.
constexpr const char* GunSource = "b_wmech_gun";

// Goes the short way round the 16-bit circle: from 0xFF00 to 0x0100 the difference is +0x200, so a
// step of 0x80 gives 0xFF80. The result is not wrapped.
std::int32_t StepAngle(std::int32_t from, std::int32_t to, std::int32_t step) {
    const std::int32_t d = WmechSigned16(to - from);
    return from + std::clamp(d, -std::abs(step), std::abs(step));
}

} // namespace

WmechGunRecord* WmechGunCreate(KwObject* node, const KwVector* nodePoint) {
    if (!node) return nullptr;
    auto* r = static_cast<WmechGunRecord*>(MemCalloc(1, sizeof(WmechGunRecord), GunSource, 51));
    if (!r) return nullptr;
    r->node = node;
    r->nodePoint = nodePoint;
    for (int i = 0; i < 3; ++i) r->base[i] = node->angles[i];
    return r;
}

void WmechGunFree(WmechGunRecord* record) {
    if (record) MemFree(record, GunSource, 74);
}

void WmechGunSetLimits(WmechGunRecord* r, const std::int32_t words[9]) {
    if (!r || !words) return;
    for (int i = 0; i < 3; ++i) {
        // Each lower word must not exceed its upper one, because std::clamp requires ordered
        // bounds.
        r->step[i] = words[i];
        r->upper[i] = words[3 + i];
        r->lower[i] = words[6 + i];
    }
}

void WmechGunAimAt(WmechGunRecord* r, const KwVector* target, Task* robot, float reach) {
    if (!r || !r->node || !r->nodePoint || !target || !robot || !robot->work) return;
    KwObject* node = r->node;
    const KwVector d = {target->x - r->nodePoint->x, target->y - r->nodePoint->y, target->z - r->nodePoint->z};
    // The node's yaw is relative to the robot, so the robot's own yaw is taken off the bearing
    // before the turn is limited to one step.
    const std::int32_t change =
        std::clamp(WmechSigned16(WmechAtan2(d.x, d.z) - robot->work->rotation[1] - node->angles[1]), -r->step[1],
                   r->step[1]);
    r->current[1] = std::clamp(node->angles[1] + change, r->lower[1], r->upper[1]);
    const float length = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    std::int32_t pitch = 0;
    // The pitch comes from the node's height over y = 0 and the distance: equal values give 0x2000
    // before the upper limit. Out of reach it goes back toward 0.
    if (length <= reach) pitch = std::min(WmechAtan2(r->nodePoint->y, length), r->upper[2]);
    r->current[2] = StepAngle(node->angles[2], pitch, r->step[2]);
    r->current[0] = 0;
    node->angles[0] = 0;
    node->angles[1] = r->current[1];
    node->angles[2] = r->current[2];
}

void WmechGunAim(WmechGunRecord* r, const std::int32_t angles[3]) {
    if (!r || !r->node || !angles) return;
    r->node->angles[0] = angles[0];
    r->node->angles[1] = angles[1];
    r->node->angles[2] = std::clamp(angles[2], r->lower[2], r->upper[2]);
}

int WmechGunStep(WmechGunRecord* r) {
    if (!r) return 0;
    bool rest = true;
    for (int i = 0; i < 3; ++i) {
        // Steps from the stored angle, not the node's; the mask brings a result past 0xFFFF back
        // into range.
        r->current[i] = StepAngle(r->current[i], r->base[i], r->step[i]) & 0xFFFF;
        if (r->node) r->node->angles[i] = r->current[i];
        // At rest means at the base pose, whatever its angles are.
        rest = rest && WmechSigned16(r->current[i] - r->base[i]) == 0;
    }
    return rest ? 1 : 0;
}

void WmechGunReset(WmechGunRecord* r) {
    if (!r || !r->node) return;
    for (int i = 0; i < 3; ++i) r->node->angles[i] = r->base[i];
}
