/*
 * Gives one swarm member its velocity change and roll for a single update, in the swarm's own
 * frame. The caller moves the member, lets the pull fade and eases the roll afterwards.
 */
#include "src/stg06_Craveny/SwarmSteer.h"

#include "graphics/kw/KwMatrix.h"

#include <cmath>

namespace {

constexpr double UnitsPerRadian = 65536.0 / (2.0 * 3.14159265358979323846);

std::int32_t AngleOf(float x, float z) { return static_cast<std::int32_t>(std::atan2(x, z) * UnitsPerRadian); }

} // namespace

void SwarmSteer(SwarmMember* m) {
    float d[3] = {m->target[0] - m->position[0], m->target[1] - m->position[1], m->target[2] - m->position[2]};
    const float vx = m->velocity[0], vz = m->velocity[2];
    if (vx * vx + vz * vz > 0.0001f) {
        const std::int32_t at = AngleOf(d[0], d[2]), av = AngleOf(vx, vz);
        // Cutting to 16 bits takes the short way round: a target at 0x7000 and a heading of
        // -0x7000 differ by 0xE000, which becomes -0x2000.
        const auto delta = static_cast<std::int16_t>(static_cast<std::uint16_t>(at - av));
        std::int32_t c = delta;
        if (delta > 0x2000 || delta < -0x2000) {
            c = delta > 0 ? 0x2000 : -0x2000;
            // Turned about the vertical axis by c - delta: at most 45 degrees off the heading.
            const auto turn = static_cast<Angle>(static_cast<std::uint32_t>(c - delta) & 0xFFFFu);
            const float s = kwGetSine(turn), k = kwGetCosine(turn);
            const float x = d[0] * k + d[2] * s, z = -d[0] * s + d[2] * k;
            d[0] = x;
            d[2] = z;
        }
        m->roll = -(c / 2);
    } else {
        m->roll = static_cast<std::int32_t>(static_cast<float>(static_cast<std::int16_t>(m->roll)) * 0.97f);
    }
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // On top of its target a member has no direction to divide by, so its velocity stays as it
    // was; the roll is already set.
    if (len <= 0.0001f) return;
    for (float& v : d) v = v * m->pull / len;
    d[1] *= d[1] > 0.0f ? 0.5f : 0.7f;
    for (int i = 0; i < 3; ++i) m->velocity[i] += d[i];
}
