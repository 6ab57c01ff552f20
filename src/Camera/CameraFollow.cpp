// Follow camera modes: CARMEL, GRUMOLS, GRUMBOLS_L, INIT, SPACE, FOLLOW, SNAPSHOT and
// the action-40 camera.
#include "src/Camera/CameraArea.h"
#include "src/Camera/CameraCollision.h"
#include "src/Camera/CameraInternal.h"
#include "src/Camera/KeyTrack.h"

#include <cstring>

namespace {

// The state of GRUMOLS, GRUMBOLS_L, CARMEL (which runs GRUMOLS in its own entry) and
// SPACE (whose fallback runs GRUMOLS in its entry).
struct CamFollowWork {
    // Angle around the player from the last L or R turn. The next update continues from it instead
    // of measuring the camera's position again.
    std::int32_t manualYaw;
    // Tells the next update that manualYaw is current; it is cleared when read and set again while
    // L or R is held.
    std::uint8_t manualThisUpdate;
    // Holds the target still once stillCount passes 60; a move of more than 2 units from the
    // remembered position ends it.
    std::uint8_t frozen;
    std::uint8_t stillCount;
    // Raised by CARMEL when it leaves plain following; CamFollowRun drops it once the camera is
    // beyond the near limit.
    std::uint8_t skipPitchFix;
    KwVector remembered;
    // While it is not 0, CamFollowRun leaves out its hard lower and upper distance limits. CARMEL
    // sets it when a rewind begins.
    std::int32_t holdDistance;
    // CARMEL
    std::int32_t state;
    // Updates spent rewinding, up to 90; following resets it.
    std::int32_t rewindCount;
    std::int32_t lastSample;
    std::int32_t searchPitch;
    std::int32_t searchYaw;
    // Kept between updates because one direction is tested per update.
    std::int32_t searchIndex;
    float searchRadius;
    std::int32_t flyCount;
    KwVector found;
    // SPACE
    std::int32_t spaceState;
    // The start record and its partner at the other end of the player's segment, as record
    // indices; meaningful while spaceState is 2.
    std::int32_t spaceCurrent;
    std::int32_t spaceOther;
    KwVector spaceNearest;
};

struct CamAction40Work {
    KwVector target;
};

struct CamSnapshotWork {
    KwVector target;
};

// Each mode's view of its entry's work storage must fit it.
static_assert(sizeof(CamFollowWork) <= sizeof(CameraEntry::work));
static_assert(sizeof(CamAction40Work) <= sizeof(CameraEntry::work));
static_assert(sizeof(CamSnapshotWork) <= sizeof(CameraEntry::work));

std::uint32_t CamFollowAction40Mode = CamGrumols; // shared by all screens
// CARMEL's record of the action in the update before; an action 69 there still holds back a new
// search.
std::int32_t CamFollowPrevAction[CameraBlockCount] = {};

// Each pair is a pitch step and a yaw step away from the direction the search began with. They are
// tried in this order, so the order decides which free direction wins.
constexpr std::int8_t CamFollowSearch[60][2] = {
    {0, -3}, {0, 3}, {-1, -2}, {1, -2}, {-1, 2}, {1, 2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1},
    {-3, 0}, {3, 0}, {0, -2}, {0, 2}, {-1, -1}, {-1, 1}, {1, -1}, {1, 1}, {-2, 0}, {2, 0},
    {0, -4}, {0, 4}, {-1, -3}, {1, -3}, {-1, 3}, {1, 3}, {-2, -2}, {2, -2}, {-2, 2}, {2, 2},
    {-3, -1}, {3, -1}, {-3, 1}, {3, 1}, {-4, 0}, {4, 0}, {0, -1}, {0, 1}, {-1, 0}, {1, 0},
    {0, -5}, {0, 5}, {-1, -4}, {1, -4}, {-1, 4}, {1, 4}, {-2, -3}, {2, -3}, {-2, 3}, {2, 3},
    {-3, -2}, {3, -2}, {-3, 2}, {3, 2}, {-4, -1}, {4, -1}, {-4, 1}, {4, 1}, {-5, 0}, {5, 0},
};
constexpr std::int32_t CamFollowUnitAngles[6] = {0, 5461, 10922, 16384, 21845, 27306};

// The sign is handled apart from the size, so the table needs only positive angles: -2 gives
// -10922, about -60 degrees. Sizes above 5 use the last entry.
std::int32_t CamFollowUnits(int units) {
    const int a = units < 0 ? -units : units;
    const std::int32_t v = CamFollowUnitAngles[a > 5 ? 5 : a];
    return units < 0 ? -v : v;
}

// Adds today's height to an older position so that it can be compared with the present head.
KwVector CamFollowHeadBack(int player, int back) {
    KwVector p = CamPlayerRingBack(player, back);
    p.y += PlayerHeight(player);
    return p;
}

// Horizontal minimum distance from the player.
void CamFollowHorizontalMin(KwVector* pos, const KwVector& player, float minimum) {
    float dx = pos->x - player.x, dz = pos->z - player.z;
    float d = std::sqrt(dx * dx + dz * dz);
    // Only x and z are pushed out; the height stays. With minimum 30, an offset of (3, 4) has
    // length 5 and becomes (18, 24). Directly above the player there is no direction, so +x is
    // used.
    if (d >= minimum) return;
    if (d == 0.0f) {
        dx = 0.01f;
        d = 0.01f;
    }
    pos->x = player.x + dx / d * minimum;
    pos->z = player.z + dz / d * minimum;
}

// Follows like a camera on a lead: the target eases toward a point ahead of the player, and the
// camera is dragged only as far as the distance limits demand. The order matters, since the limits
// work on the position left by the pitch correction and the L/R turn. The wide form uses longer
// distances and never hands over to the action-40 view.
void CamFollowRun(CameraBlock* block, CameraEntry* entry, bool wide) {
    const int p = CamScreen();
    TaskWork* w = CamPlayer(p);
    if (!w) return;
    const int action = CamPlayerAction(p);
    const int character = CamPlayerCharacterId(p);
    // Characters 4 and 5 are switched to the wide form for these actions, or when a second player
    // task exists. Passing true makes this test fail in the inner call, so it goes one level deep.
    if (!wide && (character == 4 || character == 5) &&
        ((action >= 65 && action <= 69) || PlayerTasks[1] != nullptr)) {
        CamFollowRun(block, entry, true);
        return;
    }
    CamFollowWork* fw = CameraWorkView<CamFollowWork>(entry);
    if (entry->frames == 0) {
        fw->manualThisUpdate = fw->frozen = fw->stillCount = fw->skipPitchFix = 0;
        // A position far from any likely one makes the first update count as a move and store the
        // real position.
        fw->remembered = {100000.0f, 100000.0f, 100000.0f};
        fw->holdDistance = 0;
    }
    if (fw->holdDistance < 0) fw->holdDistance = 0;
    const KwVector pos = CamToKw(w->position);
    KwVector head;
    CameraPlayerHead(p, &head);
    const float moved = VecLength(VecSub(pos, fw->remembered));
    if (!fw->frozen) {
        if (moved >= 2.0f) {
            fw->remembered = pos;
        } else if (++fw->stillCount > 60) {
            fw->frozen = 1;
        }
    } else if (moved > 2.0f) {
        fw->remembered = pos;
        fw->stillCount = 0;
        fw->frozen = 0;
    }
    // Wished target.
    KwVector wish;
    if (fw->frozen) {
        wish = block->view.target;
    } else {
        wish = head;
        // The ring holds 16 actions and the mask wraps the index, so this reads the action of five
        // updates ago.
        const int earlier = CameraActionRing[p][(GameFrameCountForCamera() - 5) & 15];
        if (wide || earlier != 40) {
            KwVector v = VecScale(VecSub(head, CamFollowHeadBack(p, 5)), 0.2f);
            const float s = VecLength(v);
            // v is the average movement per update over the last five. Below 0.5 there is no lead,
            // and up to 1 it fades in: a speed of 0.75 is scaled by 0.5. Without the fade, small
            // shifts would shake the target.
            if (s < 1.0f) v = s >= 0.5f ? VecScale(v, (s - 0.5f) * 2.0f) : KwVector{0.0f, 0.0f, 0.0f};
            wish = VecAdd(wish, VecScale(v, 12.0f));
        }
    }
    CameraWork& cw = CameraWorking;
    // The first five updates take the wish outright; later ones cover a tenth of the way.
    cw.target = CameraUpdateCount < 5 ? wish : VecLerp(block->view.target, wish, 0.1f);
    cw.pos = block->view.pos;
    if (CameraUpdateCount < 5) {
        const KwVector r = CamRotateZXY({0.0f, 0.0f, wide ? -85.0f : -42.5f}, w->rotation[0], w->rotation[1],
                                        w->rotation[2]);
        cw.pos = {pos.x + r.x, pos.y - r.y, pos.z + r.z};
    }
    if (!fw->skipPitchFix) {
        // Measures how far the pitch is from -3640, about -20 degrees. Within 10 degrees either
        // way it is left alone; beyond that it steps back by 182, one degree per update, and the
        // camera height is moved along with it.
        const std::int32_t a = CamSigned16(static_cast<std::int64_t>(block->view.ang[0]) + 3640);
        if (a > 1820 || a < -1820) {
            const Angle stepped = StepAngleToward(-3640 & 0xFFFF, 182, static_cast<Angle>(block->view.ang[0]));
            block->view.ang[0] = static_cast<std::uint32_t>(stepped) & 0xFFFFu;
            float f = (character == 6 || character == 7) ? (wide ? 2.5f : 5.0f) : (wide ? 0.5f : 1.0f);
            const std::int32_t left = CamSigned16(static_cast<std::int64_t>(stepped) + 3640);
            if (left <= 1820 && left >= -1820) f = wide ? 0.5f : 1.0f;
            cw.pos.y += CamSin(static_cast<std::int64_t>(stepped) + 3640) * f;
        }
    }
    bool button = false;
    if (!CameraRotationLock[p]) {
        const float d = CamHorizontalDistance(pos, cw.pos);
        // Measured as a turn from +x toward +z, matching the cosine and sine used below, so an
        // unturned angle gives back the same place.
        std::int32_t angle = fw->manualThisUpdate ? fw->manualYaw
                                                  : CamAngleOf(std::atan2(cw.pos.z - pos.z, cw.pos.x - pos.x));
        fw->manualThisUpdate = 0;
        const std::uint32_t held = CamPlayerHeld(p);
        if (held & PadL) {
            // 546 is about 3 degrees per update; L wins when both buttons are held.
            angle += 546;
            button = true;
        } else if (held & PadR) {
            angle -= 546;
            button = true;
        }
        if (button) {
            fw->manualYaw = angle;
            fw->manualThisUpdate = 1;
            CameraSetAdjust(p, block->top, AdjNone);
            cw.target.y = block->view.target.y + (head.y - block->view.target.y) * 0.1f;
            // Uses the distance taken before the turn, so L and R circle the player without moving
            // nearer or farther.
            cw.pos.x = pos.x + CamCos(angle) * d;
            cw.pos.z = pos.z + CamSin(angle) * d;
        }
    }
    KwVector v = VecSub(pos, cw.pos);
    if (VecLengthSq(v) == 0.0f) v.x = 0.01f;
    float l = VecLength(v);
    const float nearLimit = wide ? 100.0f : 50.0f;
    if (l <= nearLimit) {
        if (!wide) {
            // Too close, the camera backs off by 6 percent per update, as from 30 to 31.8, rather
            // than jumping. The hard minimum of 20 applies only without a button or a hold.
            if (l < 35.0f) l *= 1.06f;
            if (!button && fw->holdDistance == 0 && l < 20.0f) l = 20.0f;
        } else if (l < 70.0f) {
            if (!button) {
                l *= 1.02f;
                if (fw->holdDistance == 0 && l < 40.0f) l = 40.0f;
            } else {
                l *= 1.06f;
            }
        }
    } else {
        // Nine tenths of the excess remain each update: with limit 50, a distance of 60 becomes
        // 59. The cap then bounds how far a fast player can pull away.
        l = (l - nearLimit) * 0.9f + nearLimit;
        const float cap = wide ? 1500.0f : 70.0f;
        if (fw->holdDistance == 0 && l > cap) l = cap;
        fw->skipPitchFix = 0;
    }
    // v runs from camera to player, so subtracting it keeps the camera on its present side at the
    // new distance.
    cw.pos = VecSub(pos, VecScale(VecUnit(v), l));
    CamFollowHorizontalMin(&cw.pos, pos, wide ? 40.0f : 30.0f);
    cw.ang[2] = 0;
    cw.calc = 0;
    cw.manualAllowed = 0;
    cw.collide = CameraUpdateCount > 4 ? 1 : 0;
    if (!wide && action == 40) {
        // Remembers which mode to put back when the action ends; CameraAction40View reads it.
        CamFollowAction40Mode = block->modes[block->top].mode;
        if (CameraEntry* user = CameraSetUserFunc(p, block->top, CameraAction40View)) {
            CameraSetAdjust(p, block->top, AdjRelative1);
            CameraJitterCountdown[p] = 180;
            // One increment wraps this to 0, the value at which the new function does its set-up.
            user->frames = 0xFFFFFFFFu;
        }
    }
}

// Screens beyond the second read list 0, and the count is clamped to the array, so an index
// accepted by CamSpaceValid is in range.
const CameraLineRecord* CamSpaceLines(int* count) {
    const int s = CamScreen() < 2 ? CamScreen() : 0;
    *count = CameraLineCount[s];
    if (*count < 0) *count = 0;
    if (*count > CameraLineRecords) *count = CameraLineRecords;
    return CameraLines[s];
}

bool CamSpaceValid(int index, int count) { return index >= 0 && index < count; }

// Looks only at records marked start and returns -1 when none lies within 10000 units. byCamera
// compares with the camera points instead of the path points. On a tie the earlier record stays.
int CamSpaceNearestStart(const CameraLineRecord* lines, int count, const KwVector& point, bool byCamera) {
    int best = -1;
    float bestDist = 10000.0f;
    for (int i = 0; i < count; ++i) {
        if (!lines[i].start) continue;
        float d2 = VecLengthSq(VecSub(byCamera ? lines[i].camera : lines[i].point, point));
        // Anything nearer than about 0.16 units counts as distance 0.
        if (d2 < 0.025f) d2 = 0.0f;
        const float d = std::sqrt(d2);
        if (d < bestDist) {
            bestDist = d;
            best = i;
        }
    }
    return best;
}

// The chain through `earlier` as a list of record indices (first and last twice);
// `position` receives the earlier record's place. Bounded by the record count.
int CamSpaceChain(const CameraLineRecord* lines, int count, int earlier, int* list, int room, int* position) {
    // Walks backward through neighbours whose next is the present record, until none is left or
    // the walk has come round to where it began.
    int first = earlier;
    for (int steps = 0; steps < count; ++steps) {
        int back = -1;
        for (int k = 0; k < 6; ++k) {
            const int nb = lines[first].neighbour[k];
            if (CamSpaceValid(nb, count) && lines[nb].next == first) {
                back = nb;
                break;
            }
        }
        if (back < 0 || back == earlier) break;
        first = back;
    }
    int n = 0;
    list[n++] = first;
    *position = -1;
    int at = first;
    // Leaves room for the repeated last entry. For a chain 4, 7, 9 with earlier = 7 the list
    // becomes 4, 4, 7, 9, 9 and the position is 2.
    for (int steps = 0; steps <= count && n < room - 1; ++steps) {
        if (at == earlier && *position < 0) *position = n;
        list[n++] = at;
        const int next = lines[at].next;
        if (!CamSpaceValid(next, count) || next == first) break;
        at = next;
    }
    const int lastIndex = list[n - 1];
    list[n++] = lastIndex;
    return n;
}

// Distance from p to the segment's line; -1 when the segment does not apply.
float CamSpaceSegmentDistance(const CameraLineRecord& a, const CameraLineRecord& b, const KwVector& p,
                              KwVector* nearest) {
    const KwVector ab = VecSub(b.point, a.point);
    const float len2 = VecLengthSq(ab);
    // Two records at the same point have no direction, and the division below would be by zero.
    if (len2 == 0.0f) return -1.0f;
    const float t = VecDot(VecSub(p, a.point), ab) / len2;
    *nearest = VecAdd(a.point, VecScale(ab, t));
    const KwVector mid = VecScale(VecAdd(a.point, b.point), 0.5f);
    // The nearest point lies between the ends when it is no farther from the middle than half the
    // length; squared, that is a quarter of len2.
    if (VecLengthSq(VecSub(*nearest, mid)) > len2 * 0.25f) return -1.0f;
    const float d = VecLength(VecSub(p, *nearest));
    // One small radius makes the whole segment use a flat limit of 50 instead of the tapering one.
    if (a.radius < 50.0f || b.radius < 50.0f) return d <= 50.0f ? d : -1.0f;
    float k;
    if (ab.x != 0.0f) k = (nearest->x - a.point.x) / ab.x;
    else if (ab.y != 0.0f) k = (nearest->y - a.point.y) / ab.y;
    else if (ab.z != 0.0f) k = (nearest->z - a.point.z) / ab.z;
    else return -1.0f;
    // The limit changes evenly along the segment: radii 60 and 100 at k = 0.25 give 70.
    const float r = a.radius + (b.radius - a.radius) * k;
    return d <= r ? d : -1.0f;
}

// Takes the nearest start record and, among the segments to its neighbours, the closest one whose
// limit holds the player. Success leaves spaceState at 2 with both ends and the nearest point set;
// failure leaves it at 1, so the next update searches again.
bool CamSpaceSearch(CamFollowWork* fw, const CameraLineRecord* lines, int count, const KwVector& player,
                    const CameraBlock* block) {
    fw->spaceState = 1;
    const int cur = CamSpaceNearestStart(lines, count, player, false);
    if (cur < 0) return false;
    fw->spaceCurrent = cur;
    int taken = -1, last = -1, neighbours = 0;
    float best = 30000.0f;
    KwVector bestNearest{};
    for (int k = 0; k < 6; ++k) {
        const int nb = lines[cur].neighbour[k];
        if (nb == -1 || !CamSpaceValid(nb, count)) continue;
        ++neighbours;
        last = nb;
        KwVector nearest;
        const float d = CamSpaceSegmentDistance(lines[cur], lines[nb], player, &nearest);
        if (d >= 0.0f && d < best) {
            best = d;
            taken = nb;
            bestNearest = nearest;
        }
    }
    if (taken >= 0) {
        // Used as a test only: the segment is refused when no start record has its camera point
        // within 10000 units of the present camera.
        if (CamSpaceNearestStart(lines, count, block->view.pos, true) < 0) return false;
        fw->spaceOther = taken;
        fw->spaceNearest = bestNearest;
        fw->spaceState = 2;
        return true;
    }
    // At a bend the player can be beside the joint yet beyond the ends of both segments. Within 50
    // units of such a joint the joint itself serves as the nearest point.
    if (neighbours > 1 && VecLength(VecSub(player, lines[cur].point)) < 50.0f) {
        fw->spaceOther = last;
        fw->spaceNearest = lines[cur].point;
        fw->spaceState = 2;
        return true;
    }
    return false;
}

} // namespace

void CameraModeGrumols(CameraBlock* block, CameraEntry* entry) { CamFollowRun(block, entry, false); }
void CameraModeGrumbolsL(CameraBlock* block, CameraEntry* entry) { CamFollowRun(block, entry, true); }

void CameraAction40View(CameraBlock* block, CameraEntry* entry) {
    const int p = CamScreen();
    TaskWork* w = CamPlayer(p);
    if (!w) return;
    CamAction40Work* aw = CameraWorkView<CamAction40Work>(entry);
    // The target is fixed when the action begins, so afterwards the camera turns with the player's
    // yaw but does not follow movement.
    if (entry->frames == 0) {
        CameraPlayerHead(p, &aw->target);
        aw->target.y += 10.0f;
    }
    CameraWork& cw = CameraWorking;
    cw.target = aw->target;
    cw.ang[0] = CamAngle16(-6371);
    cw.ang[1] = CamAngle16(-16384 - static_cast<std::int64_t>(w->rotation[1]));
    cw.ang[2] = 0;
    cw.dist = 35.0f;
    cw.calc = 3;
    cw.collide = 1;
    cw.manualAllowed = 0;
    // When the action is over, the remembered mode goes back into this same entry, and its count
    // is wound back so that it sets itself up anew.
    if (CamPlayerAction(p) != 40 && block->top < 16) {
        if (CameraEntry* e = CameraSetMode(p, block->top, CamFollowAction40Mode)) {
            CameraSetAdjust(p, block->top, AdjRelative3);
            CameraJitterCountdown[p] = 180;
            e->frames = 0xFFFFFFFFu;
        }
    }
}

// A state machine around plain following, which is state 2. When land hides the player, state 0
// picks between rewinding along the camera's trail (1) and a search for a free direction (3 and
// 4), and state 5 flies to the place found. The blocks stand in an order that lets one update pass
// through several states, such as 0, 3, 4 and 5.
void CameraModeCarmel(CameraBlock* block, CameraEntry* entry) {
    const int p = CamScreen();
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (!CamPlayer(p) || stage == 70 || stage == 71) return;
    CamFollowWork* fw = CameraWorkView<CamFollowWork>(entry);
    if (entry->frames == 0) fw->state = 2;
    CameraWork& cw = CameraWorking;
    KwVector head{}, pos{};
    CameraPlayerHead(p, &head);
    CamPlayerPos(p, &pos);
    if (fw->state == 0) {
        const int d = std::abs(CameraTrailSamples - fw->lastSample);
        fw->skipPitchFix = 1;
        // With 50 or fewer new trail samples since the last rewind, the trail would lead much the
        // same way again, so the search is used instead.
        if (d > 50) {
            fw->state = 1;
            fw->holdDistance = 120;
        } else {
            fw->state = 3;
        }
    }
    if (fw->state == 1) {
        fw->lastSample = CameraTrailSamples;
        const float t = static_cast<float>(fw->rewindCount) / 90.0f;
        // f runs from 32 samples back toward the newest. At rewindCount 45, t is 0.5 and f is 16,
        // so n is 17 and u is 0.
        const float f = 32.0f - 32.0f * t;
        const int n = static_cast<int>(std::floor(f)) + 1;
        const float u = f - std::floor(f);
        auto trail = [p](int back) {
            // The remainder can be negative in C++, so the length is added and the remainder taken
            // again: index 2 with back 5 gives length - 3.
            const int i = ((CameraTrailIndex[p] - back) % CameraTrailLength + CameraTrailLength) % CameraTrailLength;
            return CameraTrail[p][i];
        };
        const KwVector tn = trail(n), tn1 = trail(n + 1);
        // Carries the step between the two older samples onward, so at u = 0 it lands near the
        // sample n - 1 back.
        const KwVector point = VecAdd(tn, VecScale(VecSub(tn, tn1), 1.0f - u));
        cw.pos = VecLerp(block->view.pos, point, t);
        CamFollowHorizontalMin(&cw.pos, pos, 1.0f);
        cw.target = head;
        bool reached = VecLength(VecSub(cw.pos, cw.target)) < 35.0f;
        if (++fw->rewindCount >= 90) reached = true;
        cw.calc = cw.collide = cw.manualAllowed = 0;
        if (reached) {
            fw->state = 2;
            // If the end of the rewind is hidden too, the search starts in this same update;
            // otherwise the function returns and following resumes next time.
            if (CameraViewBlocked(cw.pos, p)) fw->state = 3;
        }
        if (fw->state != 3) return;
    }
    if (fw->state == 3) {
        fw->searchRadius = 35.0f;
        std::uint32_t pitch = 0, yaw = 0;
        CameraDirToAngles(VecSub(block->view.pos, head), &pitch, &yaw);
        fw->searchPitch = -CamSigned16(pitch);
        fw->searchYaw = static_cast<std::int32_t>(yaw);
        fw->searchIndex = 0;
        fw->state = 4;
    }
    if (fw->state == 4) {
        const int i = fw->searchIndex % 60;
        const KwVector u = CameraAnglesToUnit(CamAngle16(fw->searchPitch + CamFollowUnits(CamFollowSearch[i][0])),
                                              CamAngle16(fw->searchYaw + CamFollowUnits(CamFollowSearch[i][1])));
        const KwVector candidate = VecAdd(pos, VecScale(u, fw->searchRadius));
        // One candidate, 35 units from the player, is tested per update. A hidden one only moves
        // the index on, and after 60 the list starts over.
        if (!CameraViewBlocked(candidate, p)) {
            fw->found = candidate;
            fw->flyCount = 0;
            fw->state = 5;
        } else {
            fw->searchIndex = (fw->searchIndex + 1) % 60;
            cw.target = head;
            return;
        }
    }
    if (fw->state == 5) {
        // The blend starts from the present view each time with a growing weight, from 0 to 29 /
        // 60, so the flight sets off gently. After 30 updates following takes over.
        cw.pos = VecLerp(block->view.pos, fw->found, static_cast<float>(fw->flyCount) / 60.0f);
        cw.target = head;
        cw.calc = cw.collide = cw.manualAllowed = 0;
        if (++fw->flyCount >= 30) fw->state = 2;
        return;
    }
    if (fw->state == 2) {
        fw->rewindCount = 0;
        CamFollowRun(block, entry, false);
        const int action = CamPlayerAction(p);
        const int character = CamPlayerCharacterId(p);
        // Only characters 4 and 5 leave following here, and not during a manual turn or these
        // actions. The ray query stands last, so it is made only when the rest holds.
        if ((character == 4 || character == 5) && !fw->manualThisUpdate && CamFollowPrevAction[p] != 69 &&
            action != 69 && !(action >= 65 && action <= 68) && CameraViewBlocked(block->view.pos, p)) {
            fw->state = 0;
            CameraSetAdjust(p, block->top, AdjNone);
        }
        CamFollowPrevAction[p] = action;
    }
}

// Holds the camera 60 units behind the player's facing and 30 up while the mode runs, then clears
// its own traces and hands over.
void CameraModeInit(CameraBlock* block, CameraEntry* entry) {
    const int p = CamScreen();
    TaskWork* w = CamPlayer(p);
    if (!w) return;
    CameraSetAdjust(p, block->top, AdjNone);
    KwVector head;
    CameraPlayerHead(p, &head);
    CameraWork& cw = CameraWorking;
    cw.target = head;
    const KwVector forward = CamRotateZXY({1.0f, 0.0f, 0.0f}, w->rotation[0], w->rotation[1], w->rotation[2]);
    cw.pos = VecSub(CamToKw(w->position), VecScale(forward, 60.0f));
    cw.pos.y += 30.0f;
    cw.ang[2] = 0;
    cw.calc = cw.collide = cw.manualAllowed = 0;
    // The upper bound keeps out a counter set to 0xFFFFFFFF, which stands just before 0 and not
    // after 5.
    if (entry->frames > 5 && entry->frames < 0x80000000u) {
        // Filling the whole trail with one position keeps a later CARMEL rewind from heading for
        // places visited before.
        for (KwVector& t : CameraTrail[p]) t = cw.pos;
        block->modes[14].mode = 0;
        if (block->top == 14) CameraReleaseMode(p, 14);
        CameraSetAdjust(p, block->top, AdjNone);
    }
}

// Maps the player's place along a segment of path points to the same place between that segment's
// camera points. The row doubles as storage: the result is written into it and CameraModeFix reads
// it back. Off the path, following takes over in this same entry, which is why both share
// CamFollowWork.
void CameraModeSpace(CameraBlock* block, CameraEntry* entry) {
    const int p = CamScreen();
    CameraSetRow* row = entry->param;
    if (!row) {
        CameraSetMode(p, block->top, CamGrumols);
        return;
    }
    KwVector pos, head;
    if (!CamPlayerPos(p, &pos)) return;
    CameraPlayerHead(p, &head);
    CamFollowWork* fw = CameraWorkView<CamFollowWork>(entry);
    if (entry->frames == 0) {
        CameraSetAdjust(p, block->top, AdjRelative3);
        fw->spaceState = 0;
        row->SetV(13, pos);
    }
    int count = 0;
    const CameraLineRecord* lines = CamSpaceLines(&count);
    CameraWork& cw = CameraWorking;
    bool onLine = false;
    if (fw->spaceState == 2) {
        // Still on the segment? Otherwise search again at once.
        const int cur = fw->spaceCurrent, other = fw->spaceOther;
        KwVector nearest;
        if (CamSpaceValid(cur, count) && CamSpaceValid(other, count) &&
            CamSpaceSegmentDistance(lines[cur], lines[other], pos, &nearest) > 0.0f) {
            fw->spaceNearest = nearest;
            onLine = true;
        } else {
            fw->spaceState = 1;
        }
    }
    if (!onLine) onLine = CamSpaceSearch(fw, lines, count, pos, block);
    if (onLine) {
        const int cur = fw->spaceCurrent, other = fw->spaceOther;
        KwVector camera, target = head;
        // Records linked through next belong to a chain and get a track through all its camera
        // points; other neighbours get a straight blend between two.
        const bool consecutive = lines[cur].next == other || lines[other].next == cur;
        bool chained = false;
        if (consecutive) {
            const int earlier = lines[cur].next == other ? cur : other;
            const int later = earlier == cur ? other : cur;
            int list[CameraLineRecords + 4];
            int position = -1;
            const int n = CamSpaceChain(lines, count, earlier, list, CameraLineRecords + 4, &position);
            // Since both ends are repeated, five entries mean three real records; shorter chains
            // use the straight blend.
            if (n >= 5 && position >= 0) {
                KwVector keys[CameraLineRecords + 4];
                for (int i = 0; i < n; ++i) keys[i] = lines[list[i]].camera;
                const float seg = VecLength(VecSub(lines[later].point, lines[earlier].point));
                const float frac = seg > 0.0f ? VecLength(VecSub(fw->spaceNearest, lines[earlier].point)) / seg : 0.0f;
                // The whole part picks the key and the fraction the way to the next: position 2
                // and a quarter of the segment give 2.25.
                const float param = static_cast<float>(position) + frac;
                KeyTrack track{keys, n, "FFF", 0, &camera, 1};
                KeyTrackSample(&track, param);
                // The camera looks at the track one key ahead. Where no such key is left, the
                // target stays on the player's head.
                if (param < static_cast<float>(n - 3)) {
                    track.output = &target;
                    KeyTrackSample(&track, param + 1.0f);
                }
                chained = true;
                if (lines[cur].addOffset) {
                    KwVector off = VecSub(pos, fw->spaceNearest);
                    // The camera shares only part of the player's distance from the line: half of
                    // the height, and 0.8 of x and z when the start record comes earlier in the
                    // chain.
                    off.y *= 0.5f;
                    if (cur == earlier) {
                        off.x *= 0.8f;
                        off.z *= 0.8f;
                    }
                    camera = VecAdd(camera, off);
                    target = VecAdd(target, off);
                }
            }
        }
        if (!chained) {
            const float seg = VecLength(VecSub(lines[other].point, lines[cur].point));
            const float frac = seg > 0.0f ? VecLength(VecSub(fw->spaceNearest, lines[cur].point)) / seg : 0.0f;
            camera = VecLerp(lines[cur].camera, lines[other].camera, frac);
            target = head;
        }
        // Easing by 0.3 hides the jump when the player changes to another segment.
        cw.pos = VecLerp(block->view.pos, camera, 0.3f);
        cw.target = VecLerp(block->view.target, target, 0.3f);
        row->SetV(13, cw.pos);
        row->words[18] = 0;
        row->SetV(19, cw.target);
        CameraModeFix(block, entry);
        // Has to follow CameraModeFix, which clears this flag; the collide flag at the end is set
        // late for the same reason.
        cw.manualAllowed = row->U(22) == 0 ? 1 : 0;
    } else {
        // A nonzero word 22 turns off the fallback to following: only the target is set, and the
        // minimum distance below still applies.
        if (row->U(22) != 0) {
            cw.target = head;
        } else {
            CamFollowRun(block, entry, false);
        }
        CamFollowHorizontalMin(&cw.pos, pos, 30.0f);
    }
    cw.collide = row->U(23) == 0 ? 1 : 0;
}

namespace {

// Values from -19 to 19 fall in the dead zone; 20 gives 5120 / 64 = 80, a little under half a
// degree.
std::int32_t CamFollowStick(std::int16_t v) {
    std::int32_t s = static_cast<std::int32_t>(v) * 256;
    if (s >= -4999 && s <= 4999) s = 0;
    return s / 64;
}

// Start held: the stick turns the camera; L/R change the distance.
void CamFollowPadTurn(const PadState* pad, const CameraBlock* block, bool bigSteps) {
    CameraWork& cw = CameraWorking;
    cw.ang[0] = block->view.ang[0];
    cw.ang[1] = block->view.ang[1];
    cw.dist = block->view.dist;
    // The view's angles and distance were copied first, so a null pad or a released Start leaves
    // the camera where it is.
    if (!pad || !(pad->held & PadStart)) return;
    cw.ang[1] = CamAngle16(static_cast<std::int64_t>(block->view.ang[1]) + CamFollowStick(pad->stickX));
    cw.ang[0] = CamAngle16(static_cast<std::int64_t>(block->view.ang[0]) + CamFollowStick(pad->stickY));
    const float step = bigSteps && (pad->held & PadX) ? 10.0f : 2.0f;
    if (pad->held & PadL) cw.dist += step;
    else if (pad->held & PadR) cw.dist -= step;
}

} // namespace

void CameraModeFollow(CameraBlock* block, CameraEntry*) {
    CameraWork& cw = CameraWorking;
    CameraPlayerHead(0, &cw.target);
    // Watches player 0 but listens to the second port, so another pad can steer the view while
    // that player plays.
    CamFollowPadTurn(PadPortRecord[1], block, true);
    if (cw.dist < 5.0f) cw.dist = 5.0f;
    cw.calc = 3;
    cw.collide = cw.manualAllowed = 0;
    cw.ang[2] = 0;
}

void CameraModeSnapshot(CameraBlock* block, CameraEntry* entry) {
    CamSnapshotWork* sw = CameraWorkView<CamSnapshotWork>(entry);
    // Start divides the pad: while it is up, CameraMoveByPad shifts the point, and while it is
    // held, CamFollowPadTurn turns the view around it.
    if (entry->frames == 0) CamPlayerPos(CamScreen(), &sw->target);
    else CameraMoveByPad(&sw->target, 1.0f, 1);
    CameraWork& cw = CameraWorking;
    cw.target = sw->target;
    CamFollowPadTurn(PadPortRecord[CamScreen()], block, false);
    if (cw.dist < 5.0f) cw.dist = 5.0f;
    cw.calc = 3;
    cw.collide = cw.manualAllowed = 0;
}

// Moves a point relative to the screen's camera yaw, by a fixed step whatever the stick's tilt. It
// does nothing while Start is held, as the pad then turns the camera.
void CameraMoveByPad(KwVector* point, float step, int useStick) {
    const PadState* pad = PadPortRecord[CamScreen()];
    if (!pad || (pad->held & PadStart)) return;
    const std::uint32_t yaw = CameraBlocks[CamScreen()].view.ang[1];
    std::int32_t offset = 0;
    bool move = true;
    if (useStick) {
        std::int32_t sx = pad->stickX * 256, sy = pad->stickY * 256;
        if (sx >= -4999 && sx <= 4999) sx = 0;
        if (sy >= -4999 && sy <= 4999) sy = 0;
        if (sx == 0 && sy == 0) move = false;
        else offset = 16384 - CamAngleOf(std::atan2(static_cast<float>(sy), static_cast<float>(sx)));
    } else {
        const std::uint32_t h = pad->held;
        const bool up = h & PadUp, down = h & PadDown, left = h & PadLeft, right = h & PadRight;
        // Diagonals come first because a single-direction test would match them too. The offsets
        // are eighths of a 65536-unit turn, so 0x2000 is 45 degrees.
        if (up && left) offset = 0xA000;
        else if (up && right) offset = 0x6000;
        else if (up) offset = 0x8000;
        else if (down && left) offset = 0xE000;
        else if (down && right) offset = 0x2000;
        else if (down) offset = 0;
        else if (left) offset = 0xC000;
        else if (right) offset = 0x4000;
        else move = false;
    }
    if (move) {
        const std::int64_t heading = static_cast<std::int64_t>(yaw) + offset;
        point->z += CamCos(heading) * step;
        point->x += CamSin(heading) * step;
    }
    // Height changes even when no direction is given, and L wins over R.
    if (pad->held & PadL) point->y += step;
    else if (pad->held & PadR) point->y -= step;
}
