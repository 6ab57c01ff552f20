// A school of small fish in an invisible box round its point. Each fish
// drifts, brakes, turns toward its way, darts from a player who comes near
// and now and then sets off anew; far schools thin out and far fish steer
// less often. The fish turn their flank partly toward the camera.
#include "src/stg18_Saltmere/SaltmereObjects.h"
#include "src/stg18_Saltmere/Stage18Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr const char* FishSource = "o_sm_fish";
// Angle units per radian: a full turn is 65536, so a quarter turn of pi/2 becomes 16384.
constexpr float FishTurn = 65536.0f / 6.2831853f;

// The school's own record (the fourth work record): counts, radius and its
// frame counter, in a view of their own rather than in spare task words.
struct FishSchool {
    std::int32_t count;
    std::int32_t active;
    float radius;
    std::uint32_t frame;
};
FishSchool* SchoolOf(Task* task) { return task && task->auxWork ? TaskWorkView<FishSchool>(task->auxWork) : nullptr; }

// A squared distance a little beyond radius + 400, where FishActiveCount has already fallen to 0.
// Radius 100 gives 500 * 500 + 10 = 250010.
float RangeOf(float radius) { return (radius + 400.0f) * (radius + 400.0f) + 10.0f; }

KwTexName FishNames[3][1] = {{{"dz_sm_fish01", 0, nullptr}}, {{"dz_sm_fish02", 0, nullptr}}, {{"dz_sm_fish03", 0, nullptr}}};
KwTexList FishLists[3] = {{FishNames[0], 1}, {FishNames[1], 1}, {FishNames[2], 1}};

// Brings an angle difference into -32768 to 32767, the short way round: 0x0100 minus 0xFF00 gives
// 512, not -65024.
std::int16_t Signed16(std::int32_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

void FishSchoolSeed(FishRecord* fish, int count, const TaskVector& box) {
    for (int i = 0; i < count; ++i) {
        FishRecord& f = fish[i];
        f = {};
        const float x = (SaltmereRandom() - 0.5f) * 2.0f * box.x;
        const float y = (SaltmereRandom() - 0.5f) * 2.0f * box.y;
        const float z = (SaltmereRandom() - 0.5f) * 2.0f * box.z;
        f.position = {x, y, z};
        // Kinds 1 and 2 come straight from the first draw; the third outcome draws again over all
        // three. That makes kind 3 about one fish in nine and the others about four in nine each.
        int k = static_cast<int>(SaltmereRandom() * 32768.0f) % 3;
        k = k < 2 ? k + 1 : static_cast<int>(SaltmereRandom() * 32768.0f) % 3 + 1;
        f.flags = static_cast<std::uint16_t>(k);
        f.timer = static_cast<std::uint16_t>(SaltmereRandom() * 200.0f);
    }
}

int ScreenOf(const TaskWork* w) {
    const auto d2 = [w](int s) {
        const CameraView* v = CameraViews[s];
        if (!v) return 1e30f;
        const float dx = v->pos.x - w->position.x, dy = v->pos.y - w->position.y, dz = v->pos.z - w->position.z;
        return dx * dx + dy * dy + dz * dz;
    };
    if (TwoPlayerMode && CameraBlockCount > 1 && d2(1) < d2(0)) return 1;
    return 0;
}

// Yaw from the fish to the camera, in the school's own frame. The position is turned by the
// school's heading to find it in the world, and the heading is taken off again because FishDisp
// applies it to the whole school.
Angle FishAngleToCamera(const TaskWork* w, const FishRecord& f, int screen) {
    const CameraView* v = CameraViews[screen];
    if (!v) return 0;
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixY(&m, static_cast<Angle>(w->rotation[1]));
    KwVector at = {};
    kwTransformPoint(&m, &at, &f.position, 0);
    const float wx = w->position.x + at.x, wz = w->position.z + at.z;
    const auto a = static_cast<std::int32_t>(std::atan2(v->pos.x - wx, v->pos.z - wz) * FishTurn);
    return static_cast<Angle>(a - w->rotation[1]);
}

} // namespace

// All fish up to radius + 105, then a straight fall to none at radius + 400, 295 being the
// difference. With 40 fish, radius 50 and d 302.5 the share is 147.5 / 295 = 0.5, so 20 are
// active.
int FishActiveCount(int count, float radius, float d) {
    if (d <= radius + 105.0f) return count;
    const float share = std::max(0.0f, (radius + 400.0f - d) / 295.0f);
    return static_cast<std::int16_t>(static_cast<int>(static_cast<float>(count) * share));
}

FishRecord* FishRecordsOf(Task* task, int* count, int* active) {
    const FishSchool* s = task && task->exec == FishExec ? SchoolOf(task) : nullptr;
    if (!s) return nullptr;
    if (count) *count = s->count;
    if (active) *active = s->active;
    return static_cast<FishRecord*>(task->userData.pointer);
}

// Moves one fish by one step, in coordinates relative to the school's centre. Returns the phase it
// steered by, which FishExec uses to time the body turn, or -1 when a distant fish skipped
// steering.
int FishStep(FishRecord* f, int phase, const KwVector& player, const KwVector& camera, const KwVector& box) {
    std::uint16_t timer = f->timer > 0 ? static_cast<std::uint16_t>(f->timer - 1) : 0;
    float* p[3] = {&f->position.x, &f->position.y, &f->position.z};
    float* v[3] = {&f->velocity.x, &f->velocity.y, &f->velocity.z};
    const float b[3] = {box.x, box.y, box.z};
    for (int a = 0; a < 3; ++a) {
        const float next = *p[a] + *v[a];
        // At a wall the fish stays where it is on that axis and only its velocity flips, so it
        // cannot leave the box.
        if (std::fabs(next) >= b[a]) *v[a] = -*v[a];
        else *p[a] = next;
    }
    f->velocity.x *= 0.98f;
    f->velocity.z *= 0.98f;
    f->velocity.y = (f->velocity.y + 0.00001f) * 0.85f;
    const auto dist2 = [f](const KwVector& q) {
        const float dx = f->position.x - q.x, dy = f->position.y - q.y, dz = f->position.z - q.z;
        return dx * dx + dy * dy + dz * dz;
    };
    if (f->flags & 4) {
        if (dist2(camera) < 10000.0f) {
            f->flags &= ~4u;
        } else if ((phase & 7) == 0) {
            // This return passes by the store at the end, so the counted-down timer has to be
            // saved here.
            f->timer = timer;
            return -1;
        } else {
            phase >>= 3;
        }
    }
    if ((phase & 7) == 0 && timer == 0) {
        const float speed2 = f->velocity.x * f->velocity.x + f->velocity.y * f->velocity.y + f->velocity.z * f->velocity.z;
        const float near2 = dist2(player);
        if (near2 < 900.0f) {
            timer = static_cast<std::uint16_t>(SaltmereRandom() * 200.0f * 0.5f);
            const float d = std::sqrt(near2);
            // A fish exactly on the player has no direction to flee and would divide by 0; it
            // keeps its velocity. Otherwise the speed becomes 0.7 straight away from the player.
            if (d > 0.0f)
                f->velocity = {(f->position.x - player.x) / d * 0.7f, (f->position.y - player.y) / d * 0.7f,
                               (f->position.z - player.z) / d * 0.7f};
        } else if (speed2 <= 0.0001f) {
            // At a speed of 0.01 or less the fish has all but stopped and gets a new push of up to
            // 0.7 on each axis, then waits up to 199 steps.
            timer = static_cast<std::uint16_t>(SaltmereRandom() * 200.0f);
            f->velocity.x += (SaltmereRandom() - 0.5f) * 2.0f * 0.7f;
            f->velocity.y += (SaltmereRandom() - 0.5f) * 2.0f * 0.7f;
            f->velocity.z += (SaltmereRandom() - 0.5f) * 2.0f * 0.7f;
        } else if (dist2(camera) > 10000.0f) {
            f->flags |= 4;
        }
        if (SaltmereRandom() < 0.06666667f) {
            f->velocity.x += (SaltmereRandom() - 0.5f) * 2.0f * 0.02f;
            f->velocity.z += (SaltmereRandom() - 0.5f) * 2.0f * 0.02f;
            f->velocity.y += (SaltmereRandom() - 0.5f) * 0.02f;
        }
    }
    // With no z motion the old targets stay. Equal x and z velocity, both positive, aims the yaw
    // at an eighth turn, about 8192; rising gives a negative pitch.
    if (f->velocity.z != 0.0f && (phase & 3) == 0) {
        f->targetPitch = static_cast<std::uint16_t>(static_cast<std::int32_t>(-std::atan2(f->velocity.y, std::fabs(f->velocity.z)) * FishTurn));
        f->targetYaw = static_cast<std::uint16_t>(static_cast<std::int32_t>(std::atan2(f->velocity.x, f->velocity.z) * FishTurn));
    }
    // Covers 12 percent of the remaining difference per step. The cast drops the fraction, so the
    // turning stops within 8 units: 0.12 * 8 is 0.96 and becomes 0.
    f->pitch = static_cast<std::uint16_t>(f->pitch + static_cast<int>(0.12f * Signed16(f->targetPitch - f->pitch)));
    f->yaw = static_cast<std::uint16_t>(f->yaw + static_cast<int>(0.12f * Signed16(f->targetYaw - f->yaw)));
    f->timer = timer;
    return phase;
}

void ObjectSmFish(Task* task) {
    TaskWork* w = task->work;
    const int count = w->rotation[2] & 0xFF;
    if (count == 0) return;
    const float radius = std::max({w->scale.x, w->scale.y, w->scale.z});
    if (ObjectRangeCheck(task, RangeOf(radius))) return;
    if (!task->auxWork) task->auxWork = TaskAllocWork4();
    auto* fish = static_cast<FishRecord*>(MemCalloc(static_cast<std::size_t>(count), sizeof(FishRecord), FishSource, 234));
    FishSchool* s = SchoolOf(task);
    // Handlers are installed only below this point, so a failure leaves the set-up handler in
    // place and no fish buffer behind.
    if (!s || !fish) {
        if (fish) MemFree(fish, FishSource, 235);
        return;
    }
    task->exec = FishExec;
    task->display = FishDisp;
    task->destructor = FishDestruct;
    *s = {count, 0, radius, 0};
    task->userData.pointer = fish;
    FishSchoolSeed(fish, count, w->scale);
}

void FishExec(Task* task) {
    FishSchool* s = SchoolOf(task);
    if (!s || ObjectRangeCheck(task, RangeOf(s->radius))) return;
    TaskWork* w = task->work;
    auto* fish = static_cast<FishRecord*>(task->userData.pointer);
    const int screen = ScreenOf(w);
    const CameraView* view = CameraViews[screen];
    const TaskWork* player = PlayerTaskWorks[screen] ? PlayerTaskWorks[screen] : PlayerTaskWorks[0];
    if (!view || !fish) {
        ++s->frame;
        return;
    }
    const float dx = view->pos.x - w->position.x, dy = view->pos.y - w->position.y, dz = view->pos.z - w->position.z;
    s->active = FishActiveCount(s->count, s->radius, std::sqrt(dx * dx + dy * dy + dz * dz));
    if (s->active >= 1) {
        const KwVector centre = {w->position.x, w->position.y, w->position.z};
        // Without a player the position is put a million units off, so the 30 unit flight test
        // cannot pass.
        const KwVector p = player ? KwVector{player->position.x - centre.x, player->position.y - centre.y,
                                             player->position.z - centre.z}
                                  : KwVector{1e6f, 1e6f, 1e6f};
        const KwVector c = {view->pos.x - centre.x, view->pos.y - centre.y, view->pos.z - centre.z};
        const KwVector box = {w->scale.x, w->scale.y, w->scale.z};
        for (int i = s->active - 1; i >= 0; --i) {
            // Adding the index staggers the school: fish 0 and 8 make their decisions in the same
            // step, fish 1 to 7 in others.
            const int phase = static_cast<int>(s->frame & 0xFFFF) + i;
            const int turned = FishStep(&fish[i], phase, p, c, box);
            if (turned >= 0 && (turned & 3) == 0) {
                const Angle a = FishAngleToCamera(w, fish[i], screen);
                fish[i].bodyAngle += static_cast<int>(0.8f * Signed16(a - fish[i].bodyAngle));
            }
        }
    }
    ++s->frame;
}

void FishDisp(Task* task) {
    FishSchool* s = SchoolOf(task);
    const auto* fish = static_cast<const FishRecord*>(task->userData.pointer);
    if (!s || !fish || s->active < 1) return;
    const TaskWork* w = task->work;
    kwPushMatrixStack();
    kwTranslateMatrix(kwGetCurrentMatrix(), w->position.x, w->position.y, w->position.z);
    kwRotateMatrixY(kwGetCurrentMatrix(), static_cast<Angle>(w->rotation[1]));
    for (int i = 0; i < s->active && i < s->count; ++i) {
        const FishRecord& f = fish[i];
        const int kind = f.flags & 3;
        if (kind == 0) continue;
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, f.position.x, f.position.y, f.position.z);
        const int e = Signed16(f.bodyAngle - f.yaw);
        // Distance from the nearer side-on angle. With the camera square to the flank, e 0x4000,
        // there is no turn; at e 0x2000, e2 is -8192 and a fifth of it, -1638, swings the fish a
        // little toward side-on.
        const int e2 = e > 0 ? e - 0x4000 : e + 0x4000;
        kwRotateMatrixY(m, static_cast<Angle>(f.yaw + static_cast<int>(0.2f * static_cast<float>(e2))));
        kwRotateMatrixX(m, static_cast<Angle>(f.pitch));
        kwSetTextureList(&FishLists[kind - 1]);
        DrawChunkModelScaled(SaltmereCnk(static_cast<SmCnkId>(SmCnkFish1 + kind - 1)), 7.5f);
        kwPopMatrixStack();
    }
    kwPopMatrixStack();
}

void FishDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, FishSource, 248);
    // Emptied so that FishExec, FishDisp and FishRecordsOf find no buffer instead of a freed one.
    task->userData.pointer = nullptr;
}
