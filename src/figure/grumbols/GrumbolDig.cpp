// Digging: with the family's dig upgrade the treasure hunter sinks into soft
// ground, or into a soft wall he clings to, throws up rings of dust, rolls a
// reward once deep enough, and comes back out. A hard surface gets a refusal.
#include "src/figure/grumbols/GrumbolsInternal.h"

#include "graphics/kw/KwVectorMath.h"
#include "src/OBJECT/Object.h"
#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>

namespace {

// Either bit is enough to allow digging.
constexpr std::uint32_t DigUpgrades = 0x400 | 0x2000000;
// This bit and DigHard are tested in the player's contactFlags; DigObjectSurface is tested in the
// flags of a collision shape.
constexpr std::uint32_t DigDiggable = 0x20;
constexpr std::uint32_t DigHard = 0x8000000;
constexpr std::uint32_t DigObjectSurface = 0x2000000;

// The three tables of weights, index 1 to 9 (index 0 takes the remainder).
constexpr float DigWeights[3][10] = {
    {0.9f, 0.2f, 0.08f, 0.05f, 0.12f, 0.03f, 0.02f, 0.02f, 0.02f, 0.01f},
    {0.9f, 0.1f, 0.16f, 0.09f, 0.2f, 0.02f, 0.01f, 0.01f, 0.01f, 0.0f},
    {0.9f, 0.18f, 0.0f, 0.0f, 0.0f, 0.03f, 0.02f, 0.02f, 0.02f, 0.01f},
};

KwVector DigPos(const TaskWork* work) { return {work->position.x, work->position.y, work->position.z}; }
// Zirra's line directly follows Grumbol's: 1270 for one, 1271 for the other. Any other model gets
// 0, which DigSay treats as silence.
int DigVoice(const CharacterWork* cw, int grumbol) {
    return cw->modelKind == GrumbolKind ? grumbol : cw->modelKind == ZirraKind ? grumbol + 1 : 0;
}
void DigSay(const CharacterWork* cw, int grumbol) {
    const int voice = DigVoice(cw, grumbol);
    if (voice) VoiceRequest(2, voice);
}

// The collision shape a hit landed on, or null.
const CollisionShape* DigShapeOf(const CollisionHit& hit) {
    const Task* other = hit.other;
    const CollisionRecord* record = other && other->work ? other->work->collision : nullptr;
    if (!record || !record->shapes || hit.otherShape < 0 || hit.otherShape >= record->shapeCount) return nullptr;
    return &record->shapes[hit.otherShape];
}

// Whether the object stood on offers a diggable surface.
bool DigObjectBelow(const TaskWork* work, const GrumbolsWork* gw) {
    // Looks through this frame's contacts first, then falls back on the first shape of the ground
    // object. A negative otherShape marks the end of the used hits.
    const CollisionRecord* record = work->collision;
    if (record) {
        for (int i = 0; i < record->hitCount && i < ColliHitSlots; ++i) {
            const CollisionHit& hit = record->hits[i];
            if (hit.otherShape < 0) break;
            if (!(hit.flags & 0x1)) continue;
            const CollisionShape* shape = DigShapeOf(hit);
            if (shape && (shape->flags & DigObjectSurface)) return true;
        }
    }
    const Task* object = gw->groundObject;
    const CollisionRecord* own = object && object->work ? object->work->collision : nullptr;
    return own && own->shapes && own->shapeCount > 0 && (own->shapes[0].flags & DigObjectSurface);
}

// A ring of 32 dust puffs round the player and one more along its up axis.
void DigDust(const TaskWork* work, float rise, float upward) {
    if (!StageHooks.dust) return;
    const KwVector at = DigPos(work);
    // The start angle is smaller than one step, so it varies the ring without a gap: 32 steps of
    // 0x800 make the full turn of 65536.
    int angle = GameRand() % 2048;
    for (int i = 0; i < 32; ++i, angle += 0x800) {
        const float a = static_cast<float>(angle & 0xFFFF) * static_cast<float>(2.0 * M_PI / 65536.0);
        // Sideways and forward speeds are scaled by separate random factors, so the puffs scatter
        // within the circle instead of lying on it.
        const float r1 = static_cast<float>(GameRand()) / 32768.0f;
        const float r2 = static_cast<float>(GameRand()) / 32768.0f;
        const float r3 = static_cast<float>(GameRand()) / 32768.0f;
        const KwVector v = {std::sin(a) * r1, r2 * rise, std::cos(a) * r3};
        StageHooks.dust(&at, &v, 1.0f);
    }
    KwVector up = {0.0f, upward, 0.0f};
    // Turned into world space, so on a wall this puff follows the player's own up axis and not the
    // world's.
    CalcVectorLocalToWorld(work, &up);
    StageHooks.dust(&at, &up, 1.0f);
}

// Every dig starts from here: DigIn lowers digDepth from wherever it stands, so a leftover depth
// would cut the next dig short.
void DigClear(GrumbolsWork* gw, VelocityWork* velocity) {
    GrumbolStopMoving(gw, velocity);
    gw->localVelocity = {0.0f, 0.0f, 0.0f};
    gw->digDepth = 0.0f;
    gw->digTimer = 0;
}

void DigIn(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    ++gw->digTimer;
    if (gw->digTimer > 3 && gw->digTimer % 8 == 0) DigDust(work, 1.0f, 1.0f);
    const int row = gw->motion.currentRow;
    // The opening rows of the ground dig and the wall dig hold the depth until frame 6. The timer
    // above keeps counting meanwhile.
    if ((row == 90 || row == 95) && gw->motion.frame < 6.0f) return;
    gw->digDepth -= 0.4f;
    // The reward is rolled once per dig, because the mode change in the same step hands the next
    // call to DigOut: 61 becomes 62 on the ground, 65 becomes 66 on a wall.
    if (gw->digDepth < GrumbolDigBottom) {
        GrumbolDigReward(work, gw);
        work->mode = static_cast<std::uint8_t>(work->mode == 61 ? 62 : 66);
    }
    if (gw->digTimer % 8 == 0) {
        // Stage 8 skips the sound but keeps the vibration.
        if (GrumbolsStage() != 8) GrumbolSound(work, 0x200A);
        VibRequest(gw->playerNumber, 0, 15, 6);
    }
}

void DigOut(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw)) return;
    const bool ground = work->mode == 62;
    if (ground) {
        gw->digDepth += 2.0f;
    } else {
        // The exit row is requested shortly before the surface: from -12, at 0.4 a run, about 30
        // runs remain.
        if (gw->motion.requestedRow == 96 && gw->digDepth > -12.0f) gw->motion.requestedRow = 98;
        gw->digDepth += 0.4f;
    }
    if (gw->digDepth >= 0.0f) {
        // Remembers where this dig ended; GrumbolDigReward measures the next one against it.
        gw->digPosition = DigPos(work);
        if (ground) {
            GrumbolGo(work, gw, 6, 92);
            gw->localVelocity.y = 2.0f;
            gw->jumpHoldCounter = static_cast<std::uint16_t>(gw->physics.jumpHoldFrames);
            GrumbolSound(work, 0x2010);
        } else {
            // Back to mode 69, from which GrumbolOfferDig can offer a wall dig again.
            work->mode = 69;
            gw->climbTimer = 6;
        }
        return;
    }
    // Continues the count from DigIn, as the timer is not reset at the turn.
    ++gw->digTimer;
    if (gw->digTimer % 8 == 0) DigDust(work, ground ? 3.5f : 1.0f, ground ? 2.0f : 1.0f);
}

void DigRefusedStep(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    if (GrumbolForced(work, velocity, gw) || GrumbolContextAction(work, velocity, gw) ||
        GrumbolLeftGround(work, velocity, gw))
        return;
    // Holds the player while a refusal row is still requested. Afterwards a wall refusal returns
    // to mode 69, and a ground refusal goes on to a jump, to mode 1 with stick input or leftover
    // speed, or to mode 0.
    const int row = gw->motion.requestedRow;
    if (row == 94 || row == 99 || row == 138 || row == 178) return;
    if (work->mode == 68) {
        work->mode = 69;
        gw->climbTimer = 6;
        return;
    }
    if (GrumbolJumpCheck(work, velocity, gw)) return;
    PlayerOfferHoldIcons(work, gw);
    float magnitude = 0.0f;
    PlayerGetStickInput(work, gw, nullptr, &magnitude);
    if (magnitude != 0.0f || gw->localVelocity.x != 0.0f) {
        GrumbolGo(work, gw, 1, 6);
    } else {
        work->mode = 0;
        gw->idleCounter = 0;
    }
}

} // namespace

// Returns -1 when no dig can be offered at all, 0 when the surface refuses it and 1 when it can be
// dug.
int GrumbolDigCheck(const TaskWork* work, const GrumbolsWork* gw) {
    if (!(work->flags & 0x3) || gw->motion.currentRow == 106) return -1;
    if ((work->flags & 0x2) && DigObjectBelow(work, gw)) return 1;
    // Ground flags count only when bit 0x1 stands alone. With both bits set, an object that is not
    // diggable gives 0 even over diggable ground.
    if ((work->flags & 0x3) == 1 && (gw->contactFlags & DigDiggable) && !(gw->contactFlags & DigHard)) {
        const Task* object = gw->groundObject;
        if (GrumbolsStage() == 8 && object && object->work) {
            // On stage 8 the player must be within 3 units of a point 20 above the object's
            // origin. For an object at height 100 that point is at 120, so standing straight above
            // it at 122 passes.
            const KwVector top = {object->work->position.x, object->work->position.y + 20.0f,
                                  object->work->position.z};
            return VecLength(VecSub(DigPos(work), top)) <= 3.0f ? 1 : 0;
        }
        return 1;
    }
    return 0;
}

// Also returns true for a hard surface: the refusal is offered as an icon of its own.
bool GrumbolOfferDig(TaskWork* work, GrumbolsWork* gw) {
    if (!(gw->upgradeBits & DigUpgrades)) return false;
    const int mode = work->mode;
    const bool slow = gw->localVelocity.x <= 2.0f;
    // Modes 0, 1 and 69 need a forward speed of at most 2; mode 78 is accepted at any speed.
    if (!((mode == 0 || mode == 1 || mode == 69) && slow) && mode != 78) return false;
    const int check = GrumbolDigCheck(work, gw);
    if (check < 0) return false;
    const bool wall = mode == 69;
    // The icon numbers equal the modes they lead to: 61 and 65 dig, 64 and 68 refuse.
    PlayerPushIcon(gw, check ? (wall ? 65 : 61) : (wall ? 68 : 64));
    return true;
}

void GrumbolDigStart(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    // Read before the mode is overwritten below. A dig started from mode 78 keeps its current row
    // instead of requesting row 90.
    const bool fromDive = work->mode == 78;
    DigClear(gw, velocity);
    if (!fromDive) gw->motion.requestedRow = 90;
    work->mode = 61;
    DigSay(gw, 1270);
}

void GrumbolWallDigStart(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    DigClear(gw, velocity);
    GrumbolGo(work, gw, 65, 95);
    DigSay(gw, 1270);
}

void GrumbolDigRefused(TaskWork* work, GrumbolsWork* gw) {
    gw->localVelocity = {0.0f, 0.0f, 0.0f};
    GrumbolGo(work, gw, 64, 94);
    // Names the row to follow 94, since DigRefusedStep waits until 94 is no longer requested.
    gw->motion.nextRow = 0;
    DigSay(gw, 1272);
}

void GrumbolWallDigRefused(TaskWork* work, GrumbolsWork* gw) {
    GrumbolGo(work, gw, 68, 99);
    gw->motion.nextRow = 103;
    DigSay(gw, 1272);
}

// Adds the weights from index 9 downwards and returns the first whose sum reaches r. In the first
// table 0.06 gives 6 (sum 0.07), 0.5 gives 1 (sum 0.55) and 0.8 is past them all and gives 0. The
// 0.9 at index 0 is not read.
int GrumbolRewardIndex(GrumbolRewardTable table, float r) {
    const float* w = DigWeights[table];
    float sum = 0.0f;
    for (int i = 9; i >= 1; --i) {
        sum += w[i];
        // The weight test matters at r = 0, where a sum of 0 would otherwise pick an entry of zero
        // weight.
        if (sum >= r && w[i] > 0.0f) return i;
    }
    return 0;
}

// Called by DigIn at the bottom. Returns the reward's index, or 0 for none; the early returns also
// skip the voice line.
int GrumbolDigReward(TaskWork* work, GrumbolsWork* gw) {
    const int stage = GrumbolsStage();
    if (stage == 8 || stage == 63 || stage == 90) return 0;
    // Only contacts with diggable object surfaces are allowed.
    if (const CollisionRecord* record = work->collision; record && (record->flags & ColliRecTouched)) {
        // A single contact with anything but a diggable object shape cancels the reward, whatever
        // the other contacts are.
        for (int i = 0; i < record->hitCount && i < ColliHitSlots; ++i) {
            const CollisionHit& hit = record->hits[i];
            if (hit.otherShape < 0) break;
            const CollisionShape* shape = DigShapeOf(hit);
            if (!shape || !(shape->flags & DigObjectSurface)) return 0;
        }
    }
    const KwVector at = DigPos(work);
    int result = 0;
    // Within 10 units of the last dig's exit the result stays 0, so digging again on the same spot
    // pays nothing, though the voice line for an empty dig still plays.
    if (VecLength(VecSub(at, gw->digPosition)) > 10.0f) {
        const GrumbolRewardTable table = MissionNumber == 1 ? GrumbolRewardsMission
                                         : TwoPlayerMode   ? GrumbolRewardsTwoPlayer
                                                           : GrumbolRewardsOnePlayer;
        result = GrumbolRewardIndex(table, static_cast<float>(GameRand()) / 32768.0f);
    }
    const int player = gw->playerNumber;
    // Maps a result to its item panel, with -1 for no panel: 5 shows panel 3, 9 shows panel 10,
    // while 0 and 1 show none.
    static constexpr int Panel[10] = {-1, -1, 0, 1, 2, 3, 4, 6, 8, 10};
    if (Panel[result] >= 0 && StageHooks.itemPanel) StageHooks.itemPanel(player, Panel[result]);
    auto rings = [&](int n) {
        RingsAdd(player, static_cast<std::int16_t>(n));
        GameRingTotalAdd(n);
    };
    switch (result) {
    case 1:
        if (StageHooks.skull) StageHooks.skull(&at, 3.0f);
        break;
    case 2: rings(10); break;
    case 3: rings(20); break;
    case 4: rings(5); break;
    case 5: PlayerGiveNBarrier(player); break;
    case 6:
        if (StageHooks.explosion) StageHooks.explosion(&at);
        break;
    case 7: PlayerGiveTBarrier(player); break;
    case 8: CreatePlayerSpeedUp(player); break;
    case 9: LivesAdd(player, 1); break;
    default: break;
    }
    const bool one = !TwoPlayerMode;
    int voice = 0;
    // Results 5, 7 and 8 have no line, and in two-player mode neither do the ring rewards 2, 3 and
    // 4.
    if (result <= 1) voice = 1274;
    else if ((result == 2 || result == 4) && one) voice = 1276;
    else if ((result == 3 && one) || result == 6 || result == 9) voice = 1278;
    if (voice) DigSay(gw, voice);
    return result;
}

// True means the mode belonged to digging and was handled. The mode is read once, so a change made
// by DigIn takes effect at the next call.
bool GrumbolDigActions(TaskWork* work, VelocityWork* velocity, GrumbolsWork* gw) {
    switch (work->mode) {
    case 61: case 65: DigIn(work, velocity, gw); return true;
    case 62: case 66: DigOut(work, velocity, gw); return true;
    case 64: case 68: DigRefusedStep(work, velocity, gw); return true;
    default: return false;
    }
}
