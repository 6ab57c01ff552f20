// The light switch zone: an invisible volume (box, sphere or cylinder) that
// draws a player with another scene light while the player is inside it, and
// on leaving gives back the light it had (mode 0), keeps the new one (mode 1)
// or returns to the stage's default (mode 2).
#include "src/OBJECT/StageObjectsInternal.h"
#include "src/OBJECT/StageZones.h"

#include "src/c_colli/Collision.h"
#include "src/land/Land.h"
#include "src/misc/Diagnostic.h"
#include "src/player/Player.h"
#include "src/set/SetObject.h"

#include <cmath>

// Setup runs once the zone is in range: LightSwitchExec unpacks light, mode and shape from the
// three rotation words into id, subMode and timer, then makes LightSwitchRun the task's exec. From
// then on each run tests both players with LightSwitchContains and writes the result to the shared
// LightPlayer array. What must be remembered between frames sits in a record owned by the task,
// which the destructor frees.
std::uint8_t LightSwitchStageDefault = 0;

namespace {

const char LightSwitchSourceFile[] = "LightSwitch";

// saved[p] means something only while inside[p] is 1; mode 1 touches neither.
struct LightSwitchRecord {
    std::uint8_t inside[2];
    std::uint8_t saved[2];
};

enum : std::uint16_t { LightZoneBox = 0, LightZoneSphere = 1, LightZoneCylinder = 2 };

// A zone that names no scene light only keeps its place.
void LightSwitchInert(Task* task) { ObjectRangeCheckDefault(task); }

void LightSwitchDestruct(Task* task) { StageRecordFree(task, LightSwitchSourceFile); }

// An absent player counts as outside, so one who disappears while inside is handled as leaving.
bool LightSwitchPlayerInside(int player, const TaskWork* zone) {
    const TaskWork* pw = PlayerTaskWorkAt(player);
    return pw && LightSwitchContains(pw, zone);
}

void LightSwitchRun(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    const TaskWork* w = task->work;
    auto* r = StageRecordOf<LightSwitchRecord>(task);
    if (!r) return;
    const auto light = w->id;
    for (int p = 0; p < 2; ++p) {
        const bool inside = LightSwitchPlayerInside(p, w);
        if (w->subMode == 1) {
            if (inside) LightPlayer[p] = light;
            continue;
        }
        if (r->inside[p]) {
            if (!inside) {
                r->inside[p] = 0;
                // The default is read on leaving, so a change made during the stay takes effect.
                LightPlayer[p] = w->subMode == 2 ? LightSwitchStageDefault : r->saved[p];
            }
        } else if (inside) {
            // Save before overwriting, and only on entry: a later save would store the zone's own
            // light.
            r->saved[p] = LightPlayer[p];
            LightPlayer[p] = light;
            r->inside[p] = 1;
        }
    }
}

} // namespace

int LightSwitchContains(const TaskWork* player, const TaskWork* zone) {
    if (!player || !zone || !player->collision || player->collision->shapeCount == 0) return 0;
    KwVector c;
    ColliShapeWorldPos(player, 0, &c);
    const float r = player->collision->shapes[0].a;
    const TaskVector& s = zone->scale;
    const KwVector d = {c.x - zone->position.x, c.y - zone->position.y, c.z - zone->position.z};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    float bound = 0.0f;
    switch (zone->timer) {
    // Half diagonal, for a cheap rejection before any rotation: half sizes 3, 4, 12 give 13.
    case LightZoneBox: bound = std::sqrt(s.x * s.x + s.y * s.y + s.z * s.z); break;
    case LightZoneSphere: return distance <= s.x + r ? 1 : 0;
    case LightZoneCylinder: bound = std::sqrt(s.x * s.x + s.y * s.y); break;
    default: return 0;
    }
    if (distance > bound + r) return 0;
    // Negated angles bring the offset into the zone's own axes, so the tests below can compare
    // each axis directly.
    KwMatrix m = kwIdentityMatrix();
    kwRotateMatrixZ(&m, -zone->rotation[2]);
    if (zone->timer == LightZoneCylinder) kwRotateMatrixX(&m, -zone->rotation[0]);
    kwRotateMatrixY(&m, -zone->rotation[1]);
    KwVector l;
    kwTransformVector(&d, &l, &m);
    if (zone->timer == LightZoneBox)
        return std::fabs(l.x) <= s.x + r && std::fabs(l.y) <= s.y + r && std::fabs(l.z) <= s.z + r ? 1 : 0;
    // The radius widens the height but narrows the side: with s.x 10 and r 2, the centre must be
    // within 8 of the axis.
    return std::fabs(l.y) <= s.y + r && std::sqrt(l.x * l.x + l.z * l.z) + r <= s.x ? 1 : 0;
}

void LightSwitchExec(Task* task) {
    if (ObjectRangeCheckDefault(task)) return;
    if (!StageRecordMake<LightSwitchRecord>(task, LightSwitchSourceFile)) return;  // tried again next frame
    TaskWork* w = task->work;
    const auto light = static_cast<std::uint8_t>(w->rotation[0] & 0xFF);
    auto mode = static_cast<std::int8_t>(w->rotation[1] & 0xFF);
    // The byte is signed, so 0xFF reads as -1 and becomes mode 0, as does 3.
    if (mode < 0 || mode > 2) mode = 0;
    w->id = light;
    w->subMode = static_cast<std::uint8_t>(mode);
    w->timer = static_cast<std::uint16_t>(w->rotation[2] & 3);
    w->rotation[0] = 0;
    // Only the packed low byte goes; 0x4001 leaves the angle 0x4000.
    w->rotation[1] &= ~0xFF;
    w->rotation[2] &= ~0xFF;
    // Set before the light check, so an inert zone frees its record too.
    task->display = EmptyFunc;
    task->destructor = LightSwitchDestruct;
    // The scene lights have twelve entries: a switch to any other does nothing.
    if (light >= LightEntryCount) {
        RuntimeDiagnostic("LIGHT SW: light %u is not one of the %d scene lights; the zone does nothing",
                          static_cast<unsigned>(light), LightEntryCount);
        task->exec = LightSwitchInert;
        return;
    }
    task->exec = LightSwitchRun;
}
