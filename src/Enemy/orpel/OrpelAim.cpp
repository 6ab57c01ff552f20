// The aim of the shots fired from a body frame.
#include "src/Enemy/orpel/Orpel.h"

#include "graphics/kw/KwMatrix.h"
#include "src/c_colli/Collision.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"

#include <algorithm>
#include <cmath>

// Turns a shot speed into a velocity toward the nearest live player, held within limits around the
// body's heading, and scrolls the texture of a model. The laser aim is the general aim with equal
// pitch limits up and down. A scroll record is built once from a model's polygon list and holds
// positions in that list, so it must be used with a model of the same layout. Applying it does
// nothing if the build rejected the model.
bool OrpelAimLaser(const KwVector* muzzle, const TaskWork* work, float velocity[3]) {
    return OrpelAimLimited(muzzle, work, velocity, 0x1800, 0x1800);
}

bool OrpelAimLimited(const KwVector* muzzle, const TaskWork* work, float velocity[3], Angle pitchDown, Angle pitchUp) {
    if (!muzzle || !work || !velocity) return false;
    // The nearest-player query answers player 0 when nobody lives: ask for a live one.
    const TaskWork* pw = PlayerTaskWorkAt(EnemyNearestLivePlayer(muzzle));
    if (!pw) return false;
    KwVector target;
    ColliShapeWorldPos(pw, 0, &target);
    const float dx = target.x - muzzle->x, dy = target.y - muzzle->y, dz = target.z - muzzle->z;
    const float dist = std::sqrt(dx * dx + dy * dy + dz * dz);
    Angle heading = work->rotation[1], pitch = 0;
    // Without a usable distance the shot flies level along the body's heading.
    if (dist > 0.0f && std::isfinite(dist)) {
        const auto wanted = static_cast<Angle>(std::atan2(-dz, dx) * kKwAnglePerRadian);
        // Limiting the difference rather than the angle copes with wrap-around. A player 0x1000 to
        // one side gives 0x800, about 11 degrees.
        const int off = std::clamp(GetAngleDifference(wanted, work->rotation[1]), -0x800, 0x800);
        heading = work->rotation[1] + off;
        pitch = static_cast<Angle>(std::asin(std::clamp(dy / dist, -1.0f, 1.0f)) * kKwAnglePerRadian);
        pitch = std::clamp<Angle>(pitch, static_cast<Angle>(-pitchDown), pitchUp);
    }
    const float speed = velocity[0];
    const float forward = speed * kwGetCosine(pitch);
    velocity[0] = forward * kwGetCosine(heading);
    velocity[1] = speed * kwGetSine(pitch);
    // Forward is (cos, -sin) in x and z, hence the minus here and in the atan2 above.
    velocity[2] = -forward * kwGetSine(heading);
    return true;
}

void OrpelUvScrollBuild(OrpelUvScroll& s, KwModel* model, std::int16_t uSpeed, std::int16_t vSpeed, std::uint32_t step) {
    s.keys.clear();
    s.anim = UvAnim{};
    if (!model || !model->polygonList) return;
    // A textured strip chunk (65): per strip a count and (index, u, v) per
    // vertex; one key group per strip holds its resting u and v.
    const std::uint16_t* p = model->polygonList;
    const std::uint32_t words = model->polygonWords;
    std::uint32_t at = 0;
    if (words >= 2 && p[0] == 8) at = 2;
    if (at + 3 > words || p[at] != 65) return;
    const int strips = p[at + 2];
    std::vector<std::int16_t> groups;
    std::uint32_t cursor = at + 3;
    int made = 0;
    for (int i = 0; i < strips && cursor < words; ++i) {
        const std::uint32_t count = p[cursor];
        if (cursor + 1 + 3 * count > words) break;
        // The first u sits two words in, after the count and the first index. A strip of 4
        // vertices takes 13 words.
        groups.push_back(static_cast<std::int16_t>(cursor + 2));
        groups.push_back(static_cast<std::int16_t>(count));
        for (std::uint32_t j = 0; j < count; ++j) {
            groups.push_back(static_cast<std::int16_t>(p[cursor + 2 + 3 * j]));
            groups.push_back(static_cast<std::int16_t>(p[cursor + 3 + 3 * j]));
        }
        cursor += 1 + 3 * count;
        ++made;
    }
    s.keys = {static_cast<std::int16_t>(made), 1};
    s.keys.insert(s.keys.end(), groups.begin(), groups.end());
    // u goes in the low half and v in the high: speeds 3 and 1 give 0x00010003.
    const auto period = static_cast<std::uint32_t>(static_cast<std::uint16_t>(uSpeed)) |
                        (static_cast<std::uint32_t>(static_cast<std::uint16_t>(vSpeed)) << 16);
    // anim points into s.keys, so a copy of the record would still refer to the original's keys.
    s.anim = UvAnim{2u, period, step, nullptr, s.keys.data(), nullptr, nullptr};
}

void OrpelUvScrollApply(const OrpelUvScroll& s, KwModel* model, std::uint32_t time) {
    if (s.keys.empty()) return;
    ModelUvAnimate(&s.anim, model, time);
}

void OrpelUvScrollOffset(const OrpelUvScroll& s, KwModel* model, std::int32_t u, std::int32_t v) {
    if (s.keys.empty()) return;
    ModelUvScroll(&s.anim, model, u, v);
}
