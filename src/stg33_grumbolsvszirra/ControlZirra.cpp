// Stage 33's opponent: the control task steers the other treasure hunter with
// its stick, punch and jump. It circles and punches, double-jumps and glides
// to the arena's corners, climbs the walls and drops on player 1, and runs
// along the walls while the arena's updraft lifts everyone.
#include "src/stg33_grumbolsvszirra/Stage33.h"

#include "src/Camera/Camera.h"
#include "src/adx/Bgm.h"
#include "src/boss/RivalBattle.h"
#include "src/boss/RivalControl.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>

// Runs the opponent as a state machine. On each update ControlZirra gathers both players into a
// Scene, Step acts on the phase number by giving stick, punch and jump input, and then the arena
// box, the updraft, the restart and the camera point follow. The phase, timer, limit and clock
// persist in ZirraControlWork, while a Scene only borrows pointers for one update. Phases 0 and 1
// are the opening, 22 is idle and the rest are battle. CreateControlZirra needs the opponent's
// character work to exist already, because the starting health, gauge and title depend on it.
Task* Stg33ControlTask = nullptr;

namespace {

// A full turn is 65536 angle units, so 0x4000 is a quarter turn and 0x8000 a half.
constexpr float AngleToRadian = 6.2831855f / 65536.0f;
constexpr float HintFrom[3] = {0.0f, 300.0f, 0.0f};
// The wall distance of 145 is repeated in Corners and in Scene::Apart, so a change to the box has
// to be made there too.
constexpr float BoxLo[3] = {-145.0f, -340.0f, -145.0f};
constexpr float BoxHi[3] = {145.0f, 144.0f, 145.0f};
constexpr float Corners[4][2] = {{145.0f, -145.0f}, {-145.0f, -145.0f}, {145.0f, 145.0f}, {-145.0f, 145.0f}};

// Both look points are handed to the camera calls by address, so they need static storage.
// FollowPoint rewrites the second one during the battle.
KwVector IntroLook = {};
KwVector FollowLook = {};

TexListEntry TitleEntries[8] = {};
TexList TitleList = {{TitleEntries, 8}};
constexpr BossTitleGlyph NextLetter = {1, 24, 32, 20, 32, 32, 0};
constexpr BossTitleGlyph HunterLetters[8] = {{0x6B40, 24, 32, 20, 32, 32, 0}, NextLetter, NextLetter, NextLetter,
                                             NextLetter, NextLetter, NextLetter, NextLetter};
constexpr BossTitleGlyph RivalLetters[5] = {{0x6B48, 24, 32, 20, 32, 32, 0}, NextLetter, NextLetter, NextLetter,
                                            NextLetter};

// Gives -1 when player 2 has no character work. That matches neither 4 nor 5, so no title textures
// are loaded and no title is shown.
int OpponentKind() {
    const CharacterWork* cw = PlayerCharacterWorks[1];
    return cw ? cw->modelKind : -1;
}

bool Hunter(const CharacterWork* cw) { return cw->characterId == 4 || cw->characterId == 5; }
// The cast is valid only for characters 4 and 5. Any other character gets 0, which can't equal the
// 23 that leads into phase 20.
std::int16_t DigState(const CharacterWork* cw) {
    return Hunter(cw) ? static_cast<const GrumbolsWork*>(cw)->digTimer : 0;
}

struct Scene {
    ZirraControlWork* w;
    TaskWork *p1, *p2;
    CharacterWork *cw1, *cw2;
    float Distance() const { return RivalDistance(p1, p2); }
    float Ground() const { return RivalGroundDistance(p1, p2); }
    std::int32_t Toward() const { return RivalAngleToward(p2, p1); }
    // The limit of 0x3400 is 13312 units, about 73 degrees to either side of the heading.
    bool Facing() const {
        const std::int32_t d = RivalAngleDifference(p2->rotation[1], Toward());
        return d > -0x3400 && d < 0x3400;
    }
    bool AttackRange() const { return (cw2->health < 3.0f && Distance() < 50.0f) || Facing(); }
    // Below 3 health both range tests widen: a distance of 40 then counts as near, and AttackRange
    // accepts it even with the opponent's back turned. At 3 or more, near means 25 or less.
    bool Near() const { return (cw2->health < 3.0f && Distance() < 50.0f) || Distance() <= 25.0f; }
    bool Far() const { return Distance() > 60.0f; }
    // A height gap above 50 settles it at once. Otherwise the players are not apart when both are
    // within 20 of the same wall: x positions of 130 and 140 are both close to 145, so the result
    // is false.
    bool Apart() const {
        if (std::abs(p1->position.y - p2->position.y) > 50.0f) return true;
        const float a[2] = {p1->position.x, p1->position.z}, b[2] = {p2->position.x, p2->position.z};
        for (int axis = 0; axis < 2; ++axis)
            for (float wall : {-145.0f, 145.0f})
                if (std::abs(a[axis] - wall) <= 20.0f && std::abs(b[axis] - wall) <= 20.0f) return false;
        return true;
    }
    // Looks at player 1's mode and the distance but not at the opponent's heading, so callers pair
    // it with AttackRange.
    bool Attackable() const {
        const int action = p1->mode;
        return (action >= 71 && action <= 78) || ((action == 6 || action == 59) && Distance() <= 20.0f);
    }
    bool Close() const { return Ground() < 10.0f; }
    bool Above() const { return (p1->flags & (PlayerStatusGround | PlayerStatusGroundFollow)) != 0 && Ground() < 15.0f; }
    bool Invulnerable() const { return p2->timer != 0; }
    bool Standing() const { return RivalStanding(p2); }
    bool Climbing(const TaskWork* p) const { return p->mode == 69; }
    bool PlayerOneWasAirborne() const {
        return (cw1->moveStatus & (PlayerStatusGround | PlayerStatusGroundFollow)) == 0;
    }
    // The vertical speed must be exactly 0, which catches the top of a jump. The height is
    // measured from player 1's groundHeight, not the opponent's.
    bool AtTopAbove() const { return cw2->localVelocity.y == 0.0f && p2->position.y > cw1->groundHeight + 30.0f; }
    bool Updraft() const { return w->updraft != 0; }

    // ControlZirra adds one to the timer at the end of the same update, so the first step of a new
    // phase sees 1, not 0. Without a limit argument the old limit stays in force, and phase 17
    // depends on that.
    void Set(int phase, int limit = -1) {
        w->phase = static_cast<std::uint8_t>(phase);
        w->timer = 0;
        if (limit >= 0) w->limit = static_cast<std::int16_t>(limit);
    }
    void Circle() { Set(5, RivalRandomLength(120, 360)); }
    void AfterSpecial() {
        if (Updraft()) Set(9, 120);
        else Circle();
        RivalPressAction();
    }
    // The notice has to be raised here, because phase 12 ends as soon as it finds the notice at 0
    // with player 1 not open to attack.
    void Special() {
        Set(12);
        RivalVoicesStop();
        VoiceRequest(3, cw2->characterId == 4 ? 2112 : 2199);
        SpecialAttackNotice[1] = 120;
    }
    void Aim() {
        if (Updraft()) {
            // Run along an axis of the box.
            const float ax = std::abs(p2->position.x), az = std::abs(p2->position.z);
            const std::int32_t d = RivalAngleDifference(p2->rotation[1], 0x4000);
            // The smaller coordinate names the axis to run along: at x 20 and z 140 the run is
            // along x. The present heading picks which of the two directions to take.
            if (ax <= az) RivalStick(d > -0x4000 && d < 0x4000 ? 0 : -0x8000, 1.0f);
            else RivalStick(RivalAngleDifference(p2->rotation[1], 0) > 0 ? 0x4000 : -0x4000, 1.0f);
            return;
        }
        // Full stick is given only once player 1 is inside the facing sector. Until then a weak
        // stick of 0.2 lets the opponent turn without running off.
        if (Facing()) RivalStick(Toward(), 1.0f);
        else RivalStick(RivalTurnToward(p2->rotation[1], Toward(), 0x180), 0.2f);
    }
    // Heads for the nearest corner less than a quarter turn from the heading, so a run doesn't
    // reverse. If no corner qualifies, the first one in the table is used.
    void CornerRun() {
        int best = 0;
        float bestDistance = 0.0f;
        bool found = false;
        for (int i = 0; i < 4; ++i) {
            const std::int32_t to = RivalAngleTowardPoint(p2, Corners[i][0], Corners[i][1]);
            const std::int32_t d = RivalAngleDifference(to, p2->rotation[1]);
            if (d <= -0x4000 || d >= 0x4000) continue;
            const float dx = Corners[i][0] - p2->position.x, dz = Corners[i][1] - p2->position.z;
            const float dist = std::sqrt(dx * dx + dz * dz);
            if (!found || dist < bestDistance) {
                best = i;
                bestDistance = dist;
                found = true;
            }
        }
        RivalStick(RivalAngleTowardPoint(p2, Corners[best][0], Corners[best][1]), 1.0f);
    }
    // The target point goes round player 1 once every 256 frames. At frame 64 the angle is 0x4000,
    // so the point lies one radius away on the positive x side.
    void Around(float radius) {
        const float a = static_cast<float>((GameFrameCount * 256u) & 0xFFFFu) * AngleToRadian;
        RivalStick(RivalAngleTowardPoint(p2, p1->position.x + radius * std::sin(a), p1->position.z + radius * std::cos(a)),
                   1.0f);
    }
};

void Opening(Scene& s) {
    if (GameState != StatePlay) return;
    RivalOpeningLock();
    s.w->phase = 1;
    s.w->limit = 480;
    BossTitleDesc title;
    const int kind = OpponentKind();
    if (kind == 4 || kind == 5) {
        // The glyph counts of 8 and 5 must match the two letter tables, and the 480 matches the
        // phase limit set above.
        title = {kind == 4 ? HunterLetters : RivalLetters,
                 static_cast<std::int16_t>(kind == 4 ? 8 : 5),
                 12, 20, nullptr, 0,
                 BossTitleUseLifetime | BossTitleUseScale,
                 480, &TitleList, 320.0f, 240.0f, 2.0f, 0xFFFFFFu};
        CreateBossTitle(nullptr, &title);
    }
    s.w->cameraPoint[0] = s.p2->position.x;
    s.w->cameraPoint[1] = Stg33Floor + 7.5f;
    s.w->cameraPoint[2] = s.p2->position.z;
    IntroLook = {s.w->cameraPoint[0], s.w->cameraPoint[1], s.w->cameraPoint[2]};
    CameraPushBossInit(0, {1.0f, s.p2->rotation[1] - 0x8000, &IntroLook, 160.0f, 10.0f, 0x6000});
}

void OpeningRun(Scene& s) {
    if (s.w->timer == 120) {
        RivalVoicesStop();
        VoiceRequest(2, s.cw2->characterId == 4 ? 2107 : 2194);
    }
    if (s.w->timer <= s.w->limit) return;
    RivalHintRobot(&s.w->hinted, HintFrom, s.cw1->characterId == 5);
    RivalOpeningRelease();
    // Phase 9 gives a pause of up to 60 updates before the chase. Clearing the clock here makes
    // the first updraft count from the end of the opening.
    s.Set(9, 60);
    s.w->clock = 0;
    RivalIntroCameraPop();
    FollowLook = {s.w->cameraPoint[0], s.w->cameraPoint[1], s.w->cameraPoint[2]};
    CameraPushBossPoint(0, {&FollowLook, 70.0f, 50.0f, 10, 1, 0, 0.5f, 0.0f, 0, 70.0f, 50.0f, 0.5f, 0});
}

// Shared by phases 2 and 21. With no opening to attack it chases, punches when near, and after 300
// updates picks between a jump and circling. With an opening it jumps from within 20 and punches
// from farther away.
void Phase21(Scene& s) {
    if (DigState(s.cw2) == 23) return s.Set(20);
    if (!(s.AttackRange() && s.Attackable())) {
        s.Aim();
        if (s.Climbing(s.p2)) return s.Set(16, 60);
        if (s.Near()) {
            s.Set(6);
            return RivalPressAction();
        }
        if (s.w->timer > 300) {
            const int n = ZirraCircleChoice(RivalRandom(), s.cw2->health);
            // The updraft forces the jump, since phase 5 would drop straight back to phase 2 while
            // it runs.
            if (s.Updraft() || n > 2) {
                s.Set(4);
                RivalPressJump();
            } else {
                s.Circle();
            }
        }
        return;
    }
    if (s.Distance() <= 20.0f) {
        s.Set(4);
        RivalPressJump();
    } else {
        s.Set(6);
        RivalPressAction();
    }
}

void Step(Scene& s) {
    ZirraControlWork* w = s.w;
    switch (w->phase) {
    case 0:
        Opening(s);
        break;
    case 1:
        OpeningRun(s);
        break;
    case 2:
        // Phases 2 and 3 swap at 3 health by writing the phase directly, so the timer runs on. A
        // switch at timer 200 is already past phase 3's wait of 120, and a special attack can
        // follow on the next step.
        if (s.cw2->health < 3.0f) {
            w->phase = 3;
            break;
        }
        Phase21(s);
        break;
    case 3:
        if (s.cw2->health >= 3.0f) {
            w->phase = 2;
            break;
        }
        s.Aim();
        if (s.Climbing(s.p2)) return s.Set(16, 60);
        if (!s.Far() && s.AttackRange() && s.Attackable()) {
            s.Set(4);
            return RivalPressJump();
        }
        if (w->timer <= 120) break;
        if (!RivalPlayerDead(0) && !RivalPlayerDead(1) && s.Apart()) {
            s.Set(13);
            RivalVoicesStop();
            VoiceRequest(3, s.cw2->characterId == 4 ? 2113 : 2200);
            SpecialAttackNotice[1] = 120;
        } else if (s.Climbing(s.p1) || s.p2->position.y < s.p1->position.y - 10.0f) {
            s.Special();
        } else if (!s.Far()) {
            s.Set(4);
            RivalPressJump();
        }
        break;
    case 4:
        // The jump was pressed on the update that entered this phase, and the opponent may still
        // count as standing on the first step. The timer test skips that step; otherwise the phase
        // could end before take-off.
        if (w->timer < 2 || !s.Standing()) {
            RivalHoldJump();
            if (s.AtTopAbove()) s.Set(14);
        } else {
            s.Set(2);
        }
        break;
    case 5:
        if (s.Updraft()) return s.Set(2);
        if (s.Climbing(s.p1)) return s.Set(11);
        if (s.Near()) return s.Set(6);
        if (s.AttackRange() && s.Attackable()) {
            if (s.Distance() > 20.0f) {
                s.Set(7);
                RivalPressAction();
            } else {
                s.Set(4);
                RivalPressJump();
            }
        } else if (w->timer > w->limit) {
            s.Set(2);
        } else {
            s.Around(80.0f);
        }
        break;
    case 6:
    case 7: {
        if (s.PlayerOneWasAirborne() && s.p1->mode == 10) return s.Set(2);
        if (!s.PlayerOneWasAirborne()) RivalStick(s.Toward(), 0.2f);
        if (w->phase == 6) {
            // Entering the phase already pressed punch once, and these counts add the follow-ups
            // at 15, 40 and 78. If the opponent isn't facing player 1 at 78, the pattern can
            // repeat from 128, with the next press at 143.
            const int t = w->timer % 128;
            if (t == 15 || t == 40 || t == 78) {
                RivalPressAction();
                if (!RivalStanding(s.p1) && s.Above()) {
                    if (Hunter(s.cw2)) static_cast<GrumbolsWork*>(s.cw2)->actionTimer = 30;
                } else if (s.Facing() && t == 78) {
                    return s.Set(2);
                }
            } else if (w->timer > 360 || !RivalStanding(s.p1)) {
                s.Circle();
            }
        } else {
            // Presses at 8, 16 and so on up to 120, and turns to circling at 121.
            if (w->timer % 8 == 0) {
                RivalPressAction();
                if (s.Facing() && w->timer % 128 == 0) return s.Set(2);
            }
            if (w->timer > 120) s.Circle();
        }
        break;
    }
    case 8:
        if (s.Updraft()) return s.Set(2);
        if (s.Climbing(s.p1)) return s.Set(11);
        if (w->timer > w->limit) return s.Set(2);
        RivalStick(s.Toward() - 0x4000, 1.0f);
        break;
    case 9:
        // Being hit ends the pause early, because Invulnerable reads the opponent's running task
        // timer.
        if (w->timer <= w->limit && !s.Invulnerable()) {
            if (s.AttackRange() && s.Attackable()) s.Set(7);
        } else {
            s.Set(2);
        }
        break;
    case 10:
        if (s.Updraft()) return s.Set(2);
        RivalStick(s.Toward(), 1.0f);
        if (s.Invulnerable()) {
            if (w->timer % 8 == 0) {
                RivalPressAction();
                w->timer = 0;
            }
        } else {
            s.Circle();
        }
        break;
    case 11:
        if (s.Updraft()) {
            if (s.Standing()) s.Special();
            else s.Set(2);
            break;
        }
        RivalStick(s.Toward(), 1.0f);
        if (s.Invulnerable()) return s.Set(2);
        if (s.Near() && s.AttackRange() && s.Attackable()) {
            s.Set(7);
            return RivalPressAction();
        }
        if (s.Distance() <= 10.0f) return s.Special();
        if (w->timer > 599) return s.Circle();
        [[fallthrough]];
    case 12:
        if (s.Invulnerable()) return s.Set(2);
        if (s.AttackRange() && s.Attackable()) {
            if (s.Distance() <= 20.0f) RivalPressAction();
            break;
        }
        if (SpecialAttackNotice[1] > 0 && w->timer <= 120) break;
        s.AfterSpecial();
        break;
    case 13:
        // Unlike phase 12 this one has no time limit of its own and lasts until the notice has run
        // down to 0.
        if (SpecialAttackNotice[1] <= 0) {
            s.AfterSpecial();
        } else if (s.AttackRange() && s.Attackable() && s.Distance() <= 20.0f) {
            RivalPressAction();
        }
        break;
    case 14:
        if (w->timer < 2 || !s.Standing()) {
            // Phase 4 hands over at the top of the first jump. If the opponent is still at the top
            // here, jump is pressed again and phase 15 holds it to glide; after a landing, phase
            // 21 takes over.
            if (s.AtTopAbove()) {
                s.Set(15, RivalRandomLength(180, 240));
                RivalPressJump();
            }
        } else {
            s.Set(21);
        }
        break;
    case 15:
        if (s.Climbing(s.p2)) return s.Set(16, RivalRandomLength(180, 60));
        if (s.Climbing(s.p1)) return s.Set(11);
        if (s.Standing() || w->timer > w->limit) return s.Set(2);
        s.CornerRun();
        RivalHoldJump();
        break;
    case 16:
        if (s.Climbing(s.p1)) {
            s.Set(11);
            return RivalPressJump();
        }
        if (!s.Climbing(s.p2)) return s.Set(2);
        // Clearing the timer puts off the leap from the wall for as long as this holds.
        if (!RivalStanding(s.p1) && s.Above()) w->timer = 0;
        if (s.p2->position.y > 160.0f) RivalStick(0, 1.0f);
        else if (s.p2->position.y < 140.0f) RivalStick(-0x8000, 1.0f);
        if (w->timer >= w->limit) {
            // No limit is given, so the wait on the wall also becomes the longest flight in phase
            // 17: a limit of 60 ends both.
            s.Set(17);
            RivalPressJump();
        }
        break;
    case 17:
        if (s.Climbing(s.p2)) return s.Set(16, RivalRandomLength(180, 60));
        if (s.Climbing(s.p1)) return s.Set(11);
        if (s.Standing() || w->timer > w->limit) return s.Set(2);
        RivalStick(s.Toward(), 1.0f);
        if (s.Close()) {
            RivalPressAction();
            return s.Set(18);
        }
        // The wall jump was pressed on entry. The button is left alone for four steps, pressed
        // again on the fifth and held from then on.
        if (w->timer == 5) RivalPressJump();
        else if (w->timer > 5) RivalHoldJump();
        break;
    case 18:
        if ((s.cw2->moveStatus & (PlayerStatusGround | PlayerStatusGroundFollow)) == 0) {
            RivalStick(s.Toward(), 1.0f);
            RivalHoldAction();
        }
        // Written directly, so the punch is held for one step at most and the timer runs on.
        w->phase = 19;
        break;
    case 19:
        if (s.p2->mode >= 61 && s.p2->mode <= 64) break;
        s.Set((s.cw2->moveStatus & (PlayerStatusGround | PlayerStatusGroundFollow)) == 0 ? 14 : 2);
        break;
    case 20:
        if (DigState(s.cw2) != 23) return s.Set(2);
        if (s.p2->position.y < -192.0f) {
            RivalStick(s.Toward(), 1.0f);
        } else {
            // Steers along one axis only, the one on which the opponent is farther from the
            // centre. At x 145 and z 30, with player 1 at a smaller x, the stick goes to -0x8000.
            const bool alongX = std::abs(s.p2->position.x) >= std::abs(s.p2->position.z);
            if (alongX) RivalStick(s.p1->position.x >= s.p2->position.x ? 0 : -0x8000, 1.0f);
            else RivalStick(s.p1->position.z >= s.p2->position.z ? 0x4000 : -0x4000, 1.0f);
        }
        break;
    case 21:
        Phase21(s);
        break;
    default:
        break;
    }
}

// Picks the point the camera looks at. In the updraft it eases from the last point, which is why
// cameraPoint is kept between updates; otherwise it is set outright from the players' positions.
void FollowPoint(Scene& s) {
    ZirraControlWork* w = s.w;
    const KwVector p1 = {s.p1->position.x, s.p1->position.y, s.p1->position.z};
    const KwVector p2 = {s.p2->position.x, s.p2->position.y, s.p2->position.z};
    float point[3] = {w->cameraPoint[0], w->cameraPoint[1], w->cameraPoint[2]};
    if (s.Updraft()) {
        const float h = std::sqrt(p1.x * p1.x + p1.z * p1.z);
        // Near the centre the outward direction is undefined or unsteady, so the point stays where
        // it was instead of dividing by a tiny length.
        if (h > 20.0f) {
            const float goal[3] = {p1.x + 30.0f * p1.x / h, p1.y - 15.0f, p1.z + 30.0f * p1.z / h};
            const float dx = goal[0] - point[0], dy = goal[1] - point[1], dz = goal[2] - point[2];
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The share of the gap closed grows with the gap up to a tenth: a gap of 50 closes by
            // 2.5, one of 200 by 20.
            const float k = d < 100.0f ? d * 0.001f : 0.1f;
            for (int i = 0; i < 3; ++i) point[i] += (goal[i] - point[i]) * k;
        }
    } else {
        const float dx = p2.x - p1.x, dz = p2.z - p1.z, g = std::sqrt(dx * dx + dz * dz);
        // When one player is exactly above the other the length is 0, and the zero direction
        // avoids a division by zero.
        const float ux = g > 0.0f ? dx / g : 0.0f, uz = g > 0.0f ? dz / g : 0.0f;
        if (s.Distance() <= 150.0f && std::abs(p1.y - p2.y) <= 80.0f) {
            point[0] = p2.x, point[1] = p2.y + 18.0f, point[2] = p2.z;
        } else if (s.Distance() <= 150.0f) {
            point[0] = p1.x + 40.0f * ux, point[2] = p1.z + 40.0f * uz;
            point[1] = p2.y < p1.y ? p1.y - 68.0f : p1.y + 98.0f;
        } else {
            point[0] = p1.x + 20.0f * ux, point[1] = p1.y - 5.0f, point[2] = p1.z + 20.0f * uz;
        }
    }
    for (int i = 0; i < 3; ++i) w->cameraPoint[i] = point[i];
    FollowLook = {point[0], point[1], point[2]};
}

} // namespace

ZirraControlWork* Stg33ControlOf(Task* task) {
    return task ? reinterpret_cast<ZirraControlWork*>(task->auxWork) : nullptr;
}

bool ZirraUpdraftAt(std::uint32_t clock) { return clock >= 1200 && clock <= 4200; }

// At -180 the push is 0.3, and from about -197 down it stays at 0.8. Above -170 the result is
// negative, so the caller applies only positive values.
float ZirraUpdraftPush(float height) { return std::min((-170.0f - height) * 0.03f, 0.8f); }

bool ZirraArenaKeep(int player, TaskWork* work) {
    if (!work) return false;
    float p[3] = {work->position.x, work->position.y, work->position.z};
    bool moved = false;
    for (int i = 0; i < 3; ++i) {
        if (p[i] < BoxLo[i]) {
            p[i] = BoxLo[i];
            moved = true;
        } else if (p[i] > BoxHi[i]) {
            p[i] = BoxHi[i];
            moved = true;
        }
    }
    if (!moved) return false;
    PlayerSetPosition(player, p[0], p[1], p[2]);
    // The task work is updated as well, so later code in the same update reads the clamped
    // position.
    work->position = {p[0], p[1], p[2]};
    return true;
}

// The clamp also stops the pose from overshooting its goal. Going from 0 to 19 takes about 95
// updates.
float ZirraPoseStep(float pose, bool updraft) {
    const float goal = updraft ? 19.0f : 0.0f;
    return pose + std::clamp(goal - pose, -0.2f, 0.2f);
}

// The caller jumps when n is above 2. For a draw from 0 to 1 the base is 0 to 2, so at 4 health or
// more it never jumps, between 2 and 4 about two draws in three do, and at 2 or less all do.
int ZirraCircleChoice(float r, float health) {
    int n = static_cast<int>(r * 2.999f);
    if (health <= 2.0f) n += 3;
    else if (health < 4.0f) n += 2;
    return n;
}

Task* CreateControlZirra() {
    Task* task = TaskCreate(0, ControlZirra, "ControlZirra");
    if (!task) return nullptr;
    auto* w = static_cast<ZirraControlWork*>(MemCalloc(1, sizeof(ZirraControlWork), "control_zirra", 1931));
    if (!w) {
        // The task already exists, so it is told to free itself when it next runs.
        task->exec = TaskFree;
        return nullptr;
    }
    task->auxWork = reinterpret_cast<AuxWork*>(w);
    if (CharacterWork* cw2 = PlayerCharacterWorks[1]) {
        cw2->health = Stg33OpponentHealth;
        CreateBossPowerGuage(task, &cw2->health);
    }
    w->phase = 0;
    const int kind = OpponentKind();
    if (kind == 4 || kind == 5) {
        TexArchiveLoad(kind == 4 ? "TITLETEX_GRUMBOLS" : "TITLETEX_ZIRRA", &TitleList);
        // The title textures are released only on this path, where they were loaded, so the kind
        // test must agree with the one in Opening.
        task->destructor = [](Task*) {
            TexListRelease(&TitleList);
            Stg33ControlTask = nullptr;
        };
    } else {
        task->destructor = [](Task*) { Stg33ControlTask = nullptr; };
    }
    Stg33ControlTask = task;
    return task;
}

void ControlZirra(Task* task) {
    ZirraControlWork* w = Stg33ControlOf(task);
    Scene s{w, PlayerTaskWorks[0], PlayerTaskWorks[1], PlayerCharacterWorks[0], PlayerCharacterWorks[1]};
    if (!w || !s.p1 || !s.p2 || !s.cw1 || !s.cw2) return;
    if (RivalControlIdle()) return;
    // Set before Step, so that no further input is given once either player is dead. The updraft
    // and the restart check below still run.
    if (RivalPlayerDead(0) || RivalPlayerDead(1)) w->phase = ZirraIdle;
    Step(s);
    ZirraArenaKeep(0, s.p1);
    ZirraArenaKeep(1, s.p2);
    // The updraft, on the event clock.
    if (w->clock > 5400) w->clock = 0;
    const bool updraft = w->phase != 0 && w->phase != 1 && ZirraUpdraftAt(w->clock);
    if (updraft) {
        // The two voices play only on the update where the updraft begins.
        if (!w->updraft) {
            VoiceRequest(2, 2115);
            VoiceRequest(2, 2202);
        }
        w->updraft = 1;
        EffectSpriteGvsZMan();
        for (int player = 0; player < 2; ++player) {
            const TaskWork* p = PlayerTaskWorks[player];
            const float v = p ? ZirraUpdraftPush(p->position.y) : 0.0f;
            if (v > 0.0f) {
                const KwVector push = {0.0f, v, 0.0f};
                PlayerWindAction(player, &push);
            }
        }
    } else {
        w->updraft = 0;
    }
    w->pose = ZirraPoseStep(w->pose, w->updraft != 0);
    // The restart: the per-stage clock started again from 0 (the game's frame
    // counter never does) once the battle has begun, or the fade-in after the
    // opening; the first start keeps the health of 3.0.
    const bool begun = w->phase != 0 && w->phase != 1;
    if ((RivalClockRestarted() && w->phase != 0) || (GameState == StateFadeIn && begun)) {
        s.cw2->health = Stg33RestartHealth;
        RivalGaugeFree(task);
        w->phase = 0;
        w->timer = 0;
        w->limit = 60;
        w->hinted = 0;
        // The pose is not cleared with the rest, so it eases back to 0 during the new opening.
        w->clock = 0;
        w->updraft = 0;
    } else {
        ++w->timer;
        ++w->clock;
    }
    RivalGaugeKeep(task, &s.cw2->health, s.cw2->health);
    if (s.cw2->health <= 0.0f && PlayerTasks[1]) PlayerSetLookAt(s.cw1, PlayerTasks[1], nullptr, 3);
    // Skipped during the opening, so the camera point stays on the spot where the opponent stood
    // when it began.
    if (w->phase != 0 && w->phase != 1) FollowPoint(s);
}
