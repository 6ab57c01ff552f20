// The small ghost's controller: it keeps the small ghost a fixed angle round
// the arena from the boss, flies it to the boss when the player comes close
// in bearing, and carries the arena's hourglass until the small ghost is
// beaten, when the hourglass drops and starts running.
#include "src/BossGloomsby/BossGloomsby.h"
#include "src/BossGloomsby/GloombSmallGhost.h"

#include "src/player/Player.h"
#include "src/stg25_Cryptel/CryptelSandglass.h"

namespace {

constexpr std::int32_t CompanionAngle = 9216;
constexpr float CompanionHeight = -35.0f;

KwVector BossPos(Task* boss) { return {boss->work->position.x, boss->work->position.y, boss->work->position.z}; }

KwVector CompanionPlace(Task* boss) {
    const KwVector p = BossPos(boss);
    KwVector at;
    GloombArenaRotate(&p, CompanionAngle, (boss->work->flags & GloombFlagReverse) != 0, &at);
    at.y = CompanionHeight;
    return at;
}

} // namespace

std::int32_t GloombThreatLimit(int health) {
    static const std::int32_t limits[4] = {26089, 20578, 15653, 13044};
    if (health < 1) return 0;
    return limits[health > 4 ? 3 : health - 1];
}

void GloombCompanionStart(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    if (!w) return;
    GloombCompanionReset(boss);
    const KwVector at = {w->companion.position.x, w->companion.position.y + 10.0f, w->companion.position.z};
    w->companion.hourglass = SandglassCreate(0, &at, 0, GloomsbyHourglassFrames);
}

void GloombCompanionReset(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    if (!w) return;
    w->companion.position = CompanionPlace(boss);
    w->companion.mode = 0;
    w->companion.beaten = 0;
    GloombSmallGhostSpawn(&w->companion);
    // A new small ghost takes the hourglass up again where it lies.
    if (Task* glass = SandglassFind(0)) {
        w->companion.hourglass = glass;
        const KwVector at = {w->companion.position.x, w->companion.position.y + 20.0f, w->companion.position.z};
        SandglassAttach(glass, &at, 0x4000);
    }
}

int GloombCompanionThreatTest(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    const TaskWork* p = PlayerTaskWorks[0];
    if (!w) return 0;
    if (w->companion.mode >= 2) return 255;
    const int health = GloomsbyHealthOf();
    if (!p || health < 0) return 0;
    const KwVector pp = {p->position.x, p->position.y, p->position.z};
    const KwVector bp = BossPos(boss);
    const int g = GloombBearingGap(&w->companion.position, &pp);
    if (g >= GloombThreatLimit(health) || g > GloombBearingGap(&bp, &pp)) return 0;
    w->companion.mode = 1;
    return 1;
}

void GloombCompanionBeat(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    if (!w || w->companion.mode >= 2) return;
    w->companion.beaten = 1;
    w->companion.mode = 2;
    GloombSmallGhostRemove(&w->companion);
}

int GloombSandglassFollow(Task* boss) {
    GloomsbyWork* w = GloomsbyWorkOf(boss);
    if (!w || !w->companion.hourglass) return 0;
    Task* glass = SandglassFind(0);
    if (!glass) {
        w->companion.hourglass = nullptr;
        return 0;
    }
    if (w->companion.mode >= 2) {
        if (w->companion.mode == 2) {
            const KwVector& c = w->companion.position;
            SandglassDrop(glass, GloombAngleOf(c.x - GloombCentreX, c.z - GloombCentreZ));
            w->companion.mode = 3;
            return 1;
        }
        return 0;
    }
    // Following: the small ghost keeps its place round the circle; the glass rides above it.
    if (w->companion.mode == 0) w->companion.position = CompanionPlace(boss);
    const KwVector at = {w->companion.position.x, w->companion.position.y + 20.0f, w->companion.position.z};
    SandglassCarry(&at, glass, 0x4000);
    return 0;
}
