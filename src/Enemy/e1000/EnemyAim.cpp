// The shared aim, angle limits, hit test and texture-coordinate rewrites.
#include "src/Enemy/e1000/EnemyAim.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/c_colli/Collision.h"
#include "src/player/Player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// Helpers that turn the offset to a player into a shot, test collision records for hits and
// rewrite texture coordinates inside a model. For a shot, EnemyAimAtPlayer gives the offset,
// EnemyAimPitch and EnemyAimHeading turn it into two angles, and EnemyShotVelocity rebuilds a
// velocity from them; EnemyAngleWithin can limit an angle in between. Both rewriters write through
// EnemyUvWalk, which hands them references into the polygon list, so the model itself is changed.
Angle EnemyAimAngleOf(double radians) {
    return std::isfinite(radians) ? static_cast<Angle>(radians * kKwAnglePerRadian) : 0;
}

// Visits the (u, v) words of a textured strip model in order; `visit` returns
// false to stop. Only chunks inside the model's measured polygon list are read.
template <class Visit>
int EnemyUvWalk(KwModel* model, Visit visit) {
    if (!model || !model->polygonList || model->polygonWords == 0) return 0;
    std::uint16_t* list = model->polygonList;
    const std::uint32_t words = model->polygonWords;
    int visited = 0;
    std::uint32_t i = 0;
    while (i < words && list[i] != kKwChunkEnd) {
        const std::uint16_t type = list[i] & 0xFF;
        if (type == 8) {  // texture chunk: one word follows
            i += 2;
            continue;
        }
        if (i + 2 >= words) break;
        const std::uint32_t size = list[i + 1];
        // The chunk's end is cut to the measured list, so a size word that runs past it cannot
        // lead the strip loops outside.
        const std::uint32_t end = std::min<std::uint32_t>(words, i + 2 + size);
        if (type == 65) {
            std::uint32_t j = i + 3;
            const int strips = list[i + 2];
            for (int s = 0; s < strips && j < end; ++s) {
                // A strip's length word is signed and only its magnitude counts here: -5 and 5
                // both mean five vertices of three words each, with u and v in the second and
                // third.
                const int n = std::abs(static_cast<std::int16_t>(list[j]));
                ++j;
                for (int k = 0; k < n && j + 2 < end; ++k, j += 3) {
                    if (!visit(list[j + 1], list[j + 2])) return visited + 1;
                    ++visited;
                }
            }
        }
        i = i + 2 + size;
    }
    return visited;
}

} // namespace

bool EnemyAimAtPlayer(const KwVector& from, float dyBias, KwVector* delta) {
    const int p = EnemyNearestLivePlayer(&from);
    const TaskWork* pw = PlayerTaskWorkAt(p);
    if (!pw || !delta) return false;
    KwVector target;
    ColliShapeWorldPos(pw, 0, &target);
    *delta = {target.x - from.x, target.y + dyBias - from.y, target.z - from.z};
    return true;
}

Angle EnemyAimPitch(const KwVector& d, Angle atZero) {
    const float dist = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // Catches a zero distance before the division below, and a NaN distance too, since the
    // comparison is then false.
    if (!(dist > 0.0f)) return atZero;
    return EnemyAimAngleOf(std::asin(std::clamp(d.y / dist, -1.0f, 1.0f)));
}

Angle EnemyAimHeading(const KwVector& d) { return EnemyAimAngleOf(std::atan2(-d.z, d.x)); }

Angle EnemyAngleWithin(Angle value, Angle centre, Angle half) {
    // Cutting the difference to 16 signed bits picks the short way round: value 0x0100 against
    // centre 0xFF00 gives 0x200, not -0xFE00.
    const auto diff = static_cast<std::int16_t>(static_cast<std::uint16_t>(value - centre));
    return centre + std::clamp<Angle>(diff, -half, half);
}

void EnemyShotVelocity(float speed, Angle pitch, Angle heading, float out[3]) {
    const float cp = kwGetCosine(pitch), sp = kwGetSine(pitch);
    const float ch = kwGetCosine(heading), sh = kwGetSine(heading);
    out[0] = ch * speed * cp;
    out[1] = speed * sp;
    out[2] = -sh * speed * cp;
}

bool EnemyHitByNonPlayer(Task* task) {
    const CollisionRecord* rec = task && task->work ? task->work->collision : nullptr;
    if (!rec) return false;
    for (int i = 0; i < ColliHitSlots && i < rec->hitCount; ++i) {
        const CollisionHit& h = rec->hits[i];
        // A negative shape index ends the hit list early, even when hitCount is larger.
        if (h.otherShape < 0) break;
        const CollisionRecord* other = h.other && h.other->work ? h.other->work->collision : nullptr;
        if (other && other->kind != 0) return true;
    }
    return false;
}

int EnemyUvPairsRewrite(KwModel* model, const std::int16_t (*bases)[2], int count, int du, int dv) {
    int n = 0;
    EnemyUvWalk(model, [&](std::uint16_t& u, std::uint16_t& v) {
        if (n >= count) return false;
        u = static_cast<std::uint16_t>(bases[n][0] + du);
        v = static_cast<std::uint16_t>(bases[n][1] + dv);
        ++n;
        return true;
    });
    return n;
}

int EnemyUvURewrite(KwModel* model, const int* values, int valueCount) {
    if (!values || valueCount <= 0) return 0;
    int n = 0;
    EnemyUvWalk(model, [&](std::uint16_t& u, std::uint16_t&) {
        // With three values, pair 3 takes values[0] again and pair 4 takes values[1].
        u = static_cast<std::uint16_t>(values[n % valueCount]);
        ++n;
        return true;
    });
    return n;
}
