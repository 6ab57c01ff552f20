// Stage 32's footprints: one task per player keeps the last 32 prints of
// its feet in a ring and draws them as glowing quads that pulse in colour
// and fade with age.
#include "src/stg32_Stellith/Stage32Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/main_gc/GameMemory.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"

#include <cmath>

namespace {

// The body points the displays record: foot A's and foot B's points and
// their up vectors.
constexpr int FootA = 3, FootB = 2, FootAUp = PlayerBodyVectorBase + 5, FootBUp = PlayerBodyVectorBase + 4;

// One quad per foot and shape set, in the player's own frame.
constexpr float PrintX[4] = {-1.9f, -1.9f, 1.9f, 1.9f};
// The corners run in strip order: 0 and 1 at one end of the x axis, 2 and 3 at the other. A print
// is 3.8 long and 1.65 wide.
constexpr float PrintZ[4] = {-0.825f, 0.825f, -0.825f, 0.825f};
constexpr float PrintV[4] = {1.0f, 1.0f, 0.0117647f, 0.0117647f};
// u at corners 1 and 3, then 2 and 4: [set][foot].
constexpr float PrintU[2][2][2] = {{{0.982353f, 0.5f}, {0.5f, 0.982353f}}, {{0.482353f, 0.0f}, {0.0f, 0.482353f}}};

float Dist(const KwVector& a, const TaskVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}
float Dot(const KwVector& a, const KwVector& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Player space to world space. The up test in ObjectAsiatoExec and the corners in PrintBuild both
// rest on this frame, so the two must keep using the same one.
KwMatrix PlayerFrame(const TaskWork* pw) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, pw->position.x, pw->position.y, pw->position.z);
    // The y turn is counted back from a half circle (0x8000 of 65536 units): a rotation of 0 turns
    // the frame by 0x8000, and a rotation of 0x8000 needs no turn and is skipped.
    if (pw->rotation[1] != 0x8000) kwRotateMatrixY(&m, static_cast<Angle>(0x8000 - pw->rotation[1]));
    if (pw->rotation[0]) kwRotateMatrixX(&m, static_cast<Angle>(pw->rotation[0]));
    if (pw->rotation[2]) kwRotateMatrixZ(&m, static_cast<Angle>(pw->rotation[2]));
    return m;
}

// Carries the foot's point into the player's frame, lays the four corners around it there and
// carries them back, so the print lies flat to the player's own up direction even on a slope. The
// corners are stored in world space and stay put when the player moves on.
void PrintBuild(const TaskWork* pw, const CharacterWork* cw, FootprintRecord* rec, int foot) {
    const int c = cw->characterId;
    // Characters 4 and 15 share set 0 and character 5 takes set 1. Any other character returns
    // before the record is touched.
    const int set = (c == 4 || c == 15) ? 0 : c == 5 ? 1 : -1;
    if (set < 0) return;
    const KwMatrix m = PlayerFrame(pw);
    KwMatrix inverse;
    kwInvertMatrix(&m, &inverse);
    KwVector local;
    kwTransformPoint(&inverse, &local, &cw->bodyPoints[foot ? FootA : FootB], 0);
    rec->foot = foot;
    for (int k = 0; k < 4; ++k) {
        // The lift of 0.01 keeps the quad just off the foot's point, along the player's up axis.
        const KwVector corner = {PrintX[k] + local.x, 0.01f + local.y, PrintZ[k] + local.z};
        KwVector world;
        kwTransformPoint(&m, &world, &corner, 0);
        // The low bit of k picks the side: corners 0 and 2 take the first u, corners 1 and 3 the
        // second. The two feet hold the same pair swapped, so one picture serves both, mirrored.
        rec->corners[k] = {world.x, world.y, world.z, PrintU[set][foot][k & 1], PrintV[k], 0xFFFFFFFFu};
    }
}

void FootprintDisplay(Task* task) {
    FootprintRing* ring = FootprintRingOf(task);
    const int p = task->work->subMode;
    const CharacterWork* cw = p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    if (!ring || !cw || ring->count <= 0) return;
    KwTexList* list = Stage32FootprintTexList();
    if (list) kwSetTextureList(list);
    // Chosen by the model the player has now, for all the prints at once, whereas the u values
    // were fixed when each print was made.
    kwSetTextureIndex(cw->modelKind == 15 || cw->modelKind == 16 ? 1 : 0);
    int n = 1;
    // Goes from the oldest print (i equal to count, at start) to the newest (i of 1), so newer
    // prints are drawn over older ones.
    for (int i = ring->count; i >= 1; --i, ++n) {
        FootprintRecord& rec = ring->prints[(ring->start + ring->count - i) % 32];
        // 65536 units make one cycle, so the pulse repeats about every 85 frames (65536 / 768).
        // Each print runs 128 units, about 0.7 degrees, ahead of the one before it, which makes
        // the colour ripple along the trail.
        const float a = static_cast<float>((ClockFrameCount * 768u + 128u * static_cast<std::uint32_t>(n)) & 0xFFFFu);
        const std::uint32_t pulse =
            ColorLerp(0xA080E0FFu, 0xFFFFFF80u, (1.0f + std::sin(a * 6.2831853f / 65536.0f)) / 2.0f);
        const std::uint32_t colour = ColorMul(pulse, FootprintFade(i));
        KwTexturedVertex quad[4];
        for (int k = 0; k < 4; ++k) {
            const FootprintVertex& v = rec.corners[k];
            quad[k] = {v.x, v.y, v.z, v.u, v.v, colour};
        }
        kwDrawTexturedStrip(quad, 4);
    }
}

void FootprintDestruct(Task* task) {
    if (task->userData.pointer) MemFree(task->userData.pointer, "ef_asiato", 390);
    task->userData.pointer = nullptr;
}

} // namespace

FootprintRing* FootprintRingOf(Task* task) { return task ? static_cast<FootprintRing*>(task->userData.pointer) : nullptr; }

// Hands out the slot after the newest print. With start 0 and count 5 that is slot 5. With a full
// ring and start 3 it is (3 + 32) % 32 = 3, the oldest print, which is given up, and start moves
// to 4.
FootprintRecord* FootprintClaim(FootprintRing* ring) {
    FootprintRecord* rec = &ring->prints[(ring->start + ring->count) % 32];
    if (ring->count < 32) ++ring->count;
    else ring->start = (ring->start + 1) % 32;
    return rec;
}

// The ratio follows the place in the ring and not time: 1/32 for the newest print, and a full 1
// only for the oldest of 32.
std::uint32_t FootprintFade(int i) { return ColorLerp(0xFFFFE0FFu, 0x05FFFFFFu, static_cast<float>(i) / 32.0f); }

Task* FootprintCreate(Task* parent, int player) {
    if (player < 0 || player >= PlayerArraySize || !PlayerTaskWorks[player]) return nullptr;
    Task* task = parent ? TaskCreateChild(TaskWithWork, ObjectAsiatoExec, parent)
                        : TaskCreateWithWork(1, "ObjectAsiatoExec", ObjectAsiatoExec, TaskWithWork);
    if (!task) return nullptr;
    auto* ring = static_cast<FootprintRing*>(MemCalloc(1, sizeof(FootprintRing), "ef_asiato", 93));
    // The destructor is not set yet, so the ring has to be freed by hand before the task.
    if (!ring || !task->work) {
        if (ring) MemFree(ring, "ef_asiato", 93);
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = ring;
    task->exec = ObjectAsiatoExec;
    task->displayLate = FootprintDisplay;
    task->destructor = FootprintDestruct;
    // The work's scale keeps the place of foot A's last print and its position that of foot B's.
    // Starting both at the feet means that no print appears until a foot has moved on.
    if (const CharacterWork* cw = PlayerCharacterWorks[player]) {
        const KwVector& a = cw->bodyPoints[FootA];
        const KwVector& b = cw->bodyPoints[FootB];
        task->work->scale = {a.x, a.y, a.z};
        task->work->position = {b.x, b.y, b.z};
    }
    task->work->subMode = static_cast<std::uint8_t>(player);
    return task;
}

void ObjectAsiatoExec(Task* task) {
    TaskWork* w = task->work;
    FootprintRing* ring = FootprintRingOf(task);
    // A task without work gets the index just past the arrays, so the lookups below give null and
    // the function returns.
    const int p = w ? w->subMode : PlayerArraySize;
    const TaskWork* pw = p < PlayerArraySize ? PlayerTaskWorks[p] : nullptr;
    const CharacterWork* cw = p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    if (!ring || !pw || !cw || !(pw->flags & 3) || !(cw->powerFlags & PlayerPowerFootprints)) return;
    const KwMatrix m = PlayerFrame(pw);
    const KwVector upLocal = {0, 1, 0};
    KwVector up;
    kwTransformPoint(&m, &up, &upLocal, 1);
    const KwVector& a = cw->bodyPoints[FootA];
    const KwVector& b = cw->bodyPoints[FootB];
    const float dA = Dist(a, pw->position), dB = Dist(b, pw->position);
    const float step = cw->physics.collisionRadius;
    // A foot prints when its up vector is within about 26 degrees of the player's (cosine above
    // 0.9), when it is more than a collision radius from its last print, and when it is nearer to
    // the player's position than the other foot. The last test is strict, so at most one foot
    // prints in a call.
    if (Dot(up, cw->bodyPoints[FootBUp]) > 0.9f && Dist(b, w->position) > step && dB < dA) {
        PrintBuild(pw, cw, FootprintClaim(ring), 0);
        w->position = {b.x, b.y, b.z};
    }
    if (Dot(up, cw->bodyPoints[FootAUp]) > 0.9f && Dist(a, w->scale) > step && dA < dB) {
        PrintBuild(pw, cw, FootprintClaim(ring), 1);
        w->scale = {a.x, a.y, a.z};
    }
}
