// The bat roost: one task holds its bats as records. They hang along a short
// line, take off at random when a player comes near, rise to a point in the
// air, circle the roost on a wobbling sphere banking into their turns, and
// after a while fly home and hang up again, squeaking now and then. The group
// goes when every camera is far from the roost and its line.
#include "src/stg25_Cryptel/Stage25Internal.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "src/Camera/Camera.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/set/SetStatus.h"
#include "src/sound/SeSlot.h"
#include "src/stg23_Cloakrin/ModelDrawScaled.h"
#include "src/stg25_Cryptel/TombModels.h"

#include <cmath>

namespace {

// The task's user pointer is the head of the bat list. It comes back as a reference so that
// CryptelBatCreate and CryptelBatGroupDestruct can replace it.
CryptelBatRecord*& Head(const Task* roost) {
    return *reinterpret_cast<CryptelBatRecord**>(const_cast<void**>(&roost->userData.pointer));
}

// The roost's rotation words hold packed settings, not angles alone. In rotation[2] the thousands
// are dropped, so 1250 gives a radius of 250. In rotation[1] the high byte is the tilt and the low
// byte the number of bats: 0x2006 means tilt 0x2000 and six bats. In rotation[0] the high byte is
// the facing and the low byte half the length of the line.
float BatR(const TaskWork* w) { return static_cast<float>(w->rotation[2] % 1000); }
std::int32_t Tilt(const TaskWork* w) { return w->rotation[1] & 0xFF00; }
float HalfLine(const TaskWork* w) { return static_cast<float>(w->rotation[0] & 0xFF); }

// The vector is tipped about X first, then turned about Y and last moved to the given point, the
// reverse of the order in which the matrix calls are written.
KwVector BatApply(const KwVector& at, Angle y, Angle x, const KwVector& v) {
    KwMatrix m = kwIdentityMatrix();
    kwTranslateMatrix(&m, at.x, at.y, at.z);
    if (y) kwRotateMatrixY(&m, y);
    if (x) kwRotateMatrixX(&m, x);
    KwVector out;
    kwTransformPoint(&m, &out, &v, 0);
    return out;
}

float BatDist(const KwVector& a, const KwVector& b) {
    const float dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The angles describe the direction from the given point to the bat. When that point is a target,
// the bat's +z axis points away from it, which is why FlyTo moves along -z.
void AimFrom(CryptelBatRecord* bat, const KwVector& from) {
    Angle y = 0, x = 0;
    VectorToAnglesYX(bat->position.x - from.x, bat->position.y - from.y, bat->position.z - from.z, &y, &x);
    bat->angleY = y;
    bat->angleX = x;
}

// A missing player reads as the origin, which cannot be told from a real position there. Callers
// for whom that matters test PlayerTaskWorks as well.
KwVector PlayerAt(int p) {
    const TaskWork* w = PlayerTaskWorks[p];
    return w ? KwVector{w->position.x, w->position.y, w->position.z} : KwVector{0, 0, 0};
}

// Adds the x and z offsets and ignores height. A player 30 away on both axes counts as 60, outside
// the take-off range of 50, although the straight distance is about 42.
float Manhattan(const KwVector& a, const KwVector& b) { return std::fabs(a.z - b.z) + std::fabs(a.x - b.x); }

// Straight flight along the bat's own -z axis, snapping to the target within one step.
bool FlyTo(CryptelBatRecord* bat, const KwVector& target, float s) {
    // Without this snap the bat would step past its target and fly on, since its angles are not
    // corrected on the way.
    if (s >= BatDist(bat->position, target)) {
        bat->position = target;
        return true;
    }
    bat->position = BatApply(bat->position, static_cast<Angle>(bat->angleY), static_cast<Angle>(bat->angleX), {0, 0, -s});
    return false;
}

// The position is set back to home each frame because Return ends its flight 2 below it. Near a
// player, the chance to take off is 1 in 30 a frame.
void Rest(CryptelBatRecord* bat) {
    bat->position = bat->home;
    const float d0 = Manhattan(PlayerAt(0), bat->position);
    // Player 2 counts only in two-player play (else d1 = 0 would always let bats take off).
    const bool second = TwoPlayerMode && PlayerTaskWorks[1];
    const float d1 = second ? Manhattan(PlayerAt(1), bat->position) : 1.0e9f;
    if ((d0 < 50.0f || d1 < 50.0f) && static_cast<int>(30.0f * CryptelRandom()) == 0) {
        bat->nextState = 1;
        // The drop comes before the aim, so the angles are right for the point where Rise starts.
        bat->position.y -= 2.0f;
        AimFrom(bat, bat->sky);
    }
}

void Rise(CryptelBatRecord* bat) {
    if (FlyTo(bat, bat->sky, CryptelBatSpeed(bat->owner))) {
        // The timer restarts here so that Circle counts the time spent circling and leaves out the
        // climb.
        bat->flightTimer = 0;
        bat->nextState = 2;
    }
}

// Places the bat from slowly drifting phases: phaseA sets the distance from the roost, phaseB the
// tilt and phaseC the turn. The phase0 wave, 256 frames long, speeds the others up and slows them
// down so the path does not look regular.
void Circle(CryptelBatRecord* bat) {
    const TaskWork* w = bat->owner->work;
    const float r = BatR(w);
    const float a = static_cast<float>(Tilt(w));
    bat->phase0 += 256;
    const float c = kwGetCosine(static_cast<Angle>(bat->phase0 & 0xFFFF));
    bat->phaseA = static_cast<std::int32_t>(32.0f * c + static_cast<float>(bat->rateA) + static_cast<float>(bat->phaseA));
    // The factor runs from 0.5 to 1, so a roost radius of 200 keeps the bat between 100 and 200
    // away.
    const float radius = r * (0.75f + 0.25f * kwGetSine(static_cast<Angle>(bat->phaseA & 0xFFFF)));
    bat->phaseB = static_cast<std::int32_t>(64.0f * c + static_cast<float>(bat->rateB) + static_cast<float>(bat->phaseB));
    bat->phaseC = static_cast<std::int32_t>((64.0f * c + static_cast<float>(bat->rateC)) * 0.25f + static_cast<float>(bat->phaseC));
    const KwVector roost = {w->position.x, w->position.y, w->position.z};
    const auto y = static_cast<Angle>(static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(bat->phaseC & 0xFFFF)) * 65536.0f) & 0xFFFF);
    const auto x = static_cast<Angle>(static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(bat->phaseB & 0xFFFF)) * a) & 0xFFFF);
    const KwVector old = bat->position;
    const KwVector next = BatApply(roost, y, x, {0, radius, 0});
    const std::int32_t y0 = bat->angleY;
    bat->position = next;
    // Aimed from the old position, the bat's +z axis points along its movement, the opposite of
    // Rise and Return. CryptelBatDraw makes up for this with a half turn in state 2.
    AimFrom(bat, old);
    // The 16-bit cast gives the short way round: from 0xFFF0 to 0x0010 the change is 32 and not
    // -65504. Without it the bat would roll wildly when its heading wraps.
    const auto dy = static_cast<std::int16_t>((bat->angleY - y0) & 0xFFFF);
    // A damped spring pulls the roll towards 16 times the heading change. Starting level, a change
    // of 100 gives 1600 * 0.003 = 4.8, stored as 4. The 0.04 term takes off speed so that the roll
    // settles.
    bat->rollSpeed = static_cast<std::int32_t>(static_cast<float>(static_cast<std::int32_t>(16 * dy - bat->roll)) * 0.003f -
                                               0.04f * static_cast<float>(bat->rollSpeed) + static_cast<float>(bat->rollSpeed));
    bat->roll += bat->rollSpeed;
    if (++bat->flightTimer > 420) {
        const float d0 = Manhattan(PlayerAt(0), bat->home);
        const bool second = TwoPlayerMode && PlayerTaskWorks[1];
        const float d1 = second ? Manhattan(PlayerAt(1), bat->position) : 0.0f;
        if ((d0 >= 100.0f || d1 >= 100.0f) && static_cast<int>(120.0f * CryptelRandom()) == 0) {
            bat->nextState = 3;
            // Return does not aim again, so this point must be the same as its target, 2 below
            // home.
            AimFrom(bat, {bat->home.x, bat->home.y - 2.0f, bat->home.z});
        }
    }
}

void Return(CryptelBatRecord* bat) {
    const KwVector target = {bat->home.x, bat->home.y - 2.0f, bat->home.z};
    if (FlyTo(bat, target, CryptelBatSpeed(bat->owner))) bat->nextState = 0;
    // The same spring as in Circle with a target of 0, so the bat levels out on its way home.
    bat->rollSpeed = static_cast<std::int32_t>(static_cast<float>(bat->rollSpeed) -
                                               (static_cast<float>(bat->roll) * 0.003f + static_cast<float>(bat->rollSpeed) * 0.04f));
    bat->roll += bat->rollSpeed;
}

using BatState = void (*)(CryptelBatRecord*);
// The index is the state number. Circle's 2 and Rest's 0 are also tested by number in
// CryptelBatDraw, so reordering the table means changing those tests too.
constexpr BatState BatStates[4] = {Rest, Rise, Circle, Return};

void CryptelBatDraw(CryptelBatRecord* bat) {
    const TaskWork* w = bat->owner->work;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, bat->position.x, bat->position.y, bat->position.z);
    TombCnk model = TombCnkBatRest;
    if (bat->state != 0) {
        const std::uint32_t f = (static_cast<std::uint32_t>(bat->flapPhase) + ClockFrameCount) & 7u;
        // Folds eight frames onto five models, 0 1 2 3 4 3 2 1, so the wings go up and down
        // without a jump. The flap phase keeps bats from beating in step.
        model = static_cast<TombCnk>(TombCnkBat0 + static_cast<int>(f <= 4 ? f : 8 - f));
        if (static_cast<Angle>(bat->angleY)) kwRotateMatrixY(m, static_cast<Angle>(bat->angleY));
        if (static_cast<Angle>(bat->angleX)) kwRotateMatrixX(m, static_cast<Angle>(bat->angleX));
        if (static_cast<Angle>(bat->roll)) kwRotateMatrixZ(m, static_cast<Angle>(bat->roll));
        if (bat->state == 2) kwRotateMatrixY(m, 0x8000);
    } else if (const auto facing = static_cast<Angle>(w->rotation[0] & 0xFF00)) {
        kwRotateMatrixY(m, facing);
    }
    kwSetTextureList(CryptelObjectTexList());
    DrawChunkModelScaled(TombCnkModel(model), bat->scale);
    kwPopMatrixStack();
}

void CryptelBatGroupDisplay(Task* roost) {
    for (CryptelBatRecord* bat = Head(roost); bat; bat = bat->next) CryptelBatDraw(bat);
}

} // namespace

CryptelBatRecord* CryptelBatList(const Task* roost) { return roost ? Head(roost) : nullptr; }

// A take-off still waiting in nextState is not counted until the next CryptelBatStep makes it the
// state.
int CryptelBatsFlying(const Task* roost) {
    int n = 0;
    for (const CryptelBatRecord* bat = CryptelBatList(roost); bat; bat = bat->next) n += bat->state != 0;
    return n;
}

// The speed grows with both tilt and radius: tilt 0x2000 and radius 300 give 1 * 0.0333 * 300,
// about 10 units a frame. If either is 0 the speed is 0 as well.
float CryptelBatSpeed(const Task* roost) {
    const TaskWork* w = roost->work;
    return static_cast<float>(Tilt(w)) / 8192.0f * 0.0333f * BatR(w);
}

// The record comes zeroed, so links, angles and roll start at 0, and it goes in at the head of the
// list. If memory runs out the list stays as it was and the result is null.
CryptelBatRecord* CryptelBatCreate(Task* roost) {
    auto* bat = static_cast<CryptelBatRecord*>(MemCalloc(1, sizeof(CryptelBatRecord), __FILE__, __LINE__));
    if (!bat) return nullptr;
    bat->next = Head(roost);
    if (bat->next) bat->next->previous = bat;
    Head(roost) = bat;
    bat->owner = roost;
    const TaskWork* w = roost->work;
    bat->scale = 1.75f + 0.25f * CryptelRandom();
    bat->rateA = static_cast<std::int32_t>(96.0f + 32.0f * CryptelRandom());
    bat->rateB = static_cast<std::int32_t>(192.0f + 64.0f * CryptelRandom());
    bat->rateC = static_cast<std::int32_t>(192.0f + 64.0f * CryptelRandom());
    // Odd rates are negated, so 201 becomes -201 and the bats' phases run in both directions.
    if (bat->rateB & 1) bat->rateB = -bat->rateB;
    if (bat->rateC & 1) bat->rateC = -bat->rateC;
    const auto p = static_cast<std::int32_t>(65536.0f * CryptelRandom());
    bat->flapPhase = p;
    // Starts the phases as if the bat had already flown p frames at its own rates, which spreads
    // the bats out.
    bat->phaseA = bat->rateA * p;
    bat->phaseB = bat->rateB * p;
    bat->phaseC = bat->rateC * p;
    bat->phase0 = static_cast<std::int32_t>(65536.0f * CryptelRandom());
    bat->state = 0;
    bat->nextState = -1;
    // A quarter turn from the facing, so the bats hang in a row across the direction they look in.
    const auto g = static_cast<Angle>(((w->rotation[0] & 0xFF00) + 0x4000) & 0xFFFF);
    const float t = 2.0f * CryptelRandom() - 1.0f, l = HalfLine(w);
    // The work's scale field holds the middle of the hanging line here, not a size. With a half
    // length of 40 and t = 0.5 the bat hangs 20 units from that middle.
    bat->home = {w->scale.x + t * l * kwGetSine(g), w->scale.y, w->scale.z + t * l * kwGetCosine(g)};
    const float a = static_cast<float>(Tilt(w));
    const auto sy = static_cast<Angle>(static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(65536.0f * CryptelRandom())) * a) & 0xFFFF);
    const auto sx = static_cast<Angle>(static_cast<std::int32_t>(kwGetSine(static_cast<Angle>(65536.0f * CryptelRandom())) * a) & 0xFFFF);
    const float lift = BatR(w) * (0.75f + 0.25f * kwGetSine(static_cast<Angle>(65536.0f * CryptelRandom())));
    // The rise ends at a random point between half and the whole radius from the roost, the same
    // span of distances that Circle uses.
    bat->sky = BatApply({w->position.x, w->position.y, w->position.z}, sy, sx, {0, lift, 0});
    bat->position = bat->home;
    return bat;
}

void CryptelBatStep(CryptelBatRecord* bat) {
    // State changes wait until the next step, so a handler runs its frame to the end and the draw
    // sees a state that fits the position. The value -1 means no change is pending.
    if (bat->nextState != -1) {
        bat->state = bat->nextState;
        bat->nextState = -1;
    }
    BatStates[bat->state & 3](bat);
    if (bat->state != 0 && CryptelRandom() < 0.00075f) {
        // The extra pointer test is needed because PlayerAt returns the origin for a missing
        // player, which could wrongly count as near.
        bool near = BatDist(PlayerAt(0), bat->position) < 150.0f && PlayerTaskWorks[0];
        if (TwoPlayerMode && PlayerTaskWorks[1] && BatDist(PlayerAt(1), bat->position) < 150.0f) near = true;
        if (near) {
            const float at[3] = {bat->position.x, bat->position.y, bat->position.z};
            SeRequestAt(CryptelSeSqueak, at, nullptr, 0, 35);
        }
    }
}

// Compares squares to avoid roots: with radius 200 and the default range, a camera holds the group
// while 40000 + 168100 is at least its squared distance, about 456 units. Being near either the
// roost or the line is enough. With no camera the distances stay at 1e30 and the group goes.
int CryptelBatGroupRangeCheck(Task* roost) {
    const TaskWork* w = roost->work;
    // A roost made without a placement record has no range word: the default one.
    const float s = roost->setStatus ? roost->setStatus->rangeSq : 168100.0f;
    const KwVector centre = {w->position.x, w->position.y, w->position.z};
    const KwVector line = {w->scale.x, w->scale.y, w->scale.z};
    float c1 = 1.0e30f, c2 = 1.0e30f;
    const int players = TwoPlayerMode ? 2 : 1;
    for (int p = 0; p < players; ++p) {
        const CameraView* view = CameraViews[p];
        if (!view) continue;
        const float d1 = BatDist(view->pos, centre), d2 = BatDist(view->pos, line);
        c1 = std::fmin(c1, d1 * d1);
        c2 = std::fmin(c2, d2 * d2);
    }
    const float r = BatR(w), l = HalfLine(w);
    if (r * r + s >= c1 || l * l + s >= c2) return 0;
    // The task is freed on its next run rather than here, so the caller can still return through
    // it. A result of 1 tells the caller to do nothing more with the roost.
    roost->exec = TaskFree;
    return 1;
}

void CryptelBatGroupExec(Task* roost) {
    if (CryptelBatGroupRangeCheck(roost)) return;
    for (CryptelBatRecord* bat = Head(roost); bat; bat = bat->next) CryptelBatStep(bat);
}

void CryptelBatGroupDestruct(Task* roost) {
    CryptelBatRecord* bat = Head(roost);
    while (bat) {
        // The link has to be read before the record is freed.
        CryptelBatRecord* next = bat->next;
        MemFree(bat, __FILE__, __LINE__);
        bat = next;
    }
    Head(roost) = nullptr;
}

// The list head is cleared before bats are linked to it. If the roost is out of range, exec
// already points to TaskFree and must not be overwritten, hence the early return. A bat that
// cannot be allocated just leaves the group smaller.
void CryptelBatInit(Task* task) {
    task->userData.pointer = nullptr;
    if (CryptelBatGroupRangeCheck(task)) return;
    task->display = CryptelBatGroupDisplay;
    task->exec = CryptelBatGroupExec;
    task->destructor = CryptelBatGroupDestruct;
    const int count = task->work->rotation[1] & 0xFF;
    for (int i = 0; i < count; ++i) CryptelBatCreate(task);
}
