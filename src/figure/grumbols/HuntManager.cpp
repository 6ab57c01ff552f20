// The treasure hunt's manager: it gathers the hiding places the stage's
// objects and enemies offer, chooses the three targets among them, follows
// the players toward the next one and ends the hunt.
#include "src/figure/grumbols/Grumbols.h"

#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Misc.h"
#include "src/player/PlayerCore.h"
#include "src/score/Score.h"
#include "src/set/SetObject.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// Runs one hunt as a task whose state moves from start through waiting for candidates, choosing,
// following the players and ending, then resets to gathering. The choosers turn the gathered lists
// into target slots, and the remaining count says how many are still to be found. HuntTrackPlayers
// reads the slots to decide beeps, voices and the two-player win, while finds arrive from outside
// by rewriting a slot. Slots must be filled in order, because each later choice measures from the
// earlier ones. The lists and textures belong to the hunt and are freed in HuntManagerDestroy.
constexpr std::uint32_t HuntTimerMax = 0x7FFFFFFF;
constexpr int HuntBeepSound = 4105;

HuntManagerWork* HuntOf(Task* task) { return task ? reinterpret_cast<HuntManagerWork*>(task->auxWork) : nullptr; }

int HuntStage() { return static_cast<std::int16_t>(StageNumber); }

// The two-player rule: 1 one target, first find wins; 0 and 2 three targets,
// two finds win; above 2 the hunt is chosen as in one-player play.
int HuntRule() { return BattleRules[0]; }

// A list's count as the choosers may use it: never past its memory.
int HuntCount(const HuntManagerWork& h, int list) {
    return h.lists[list] ? std::clamp(h.counts[list], 0, HuntListCapacity[list]) : 0;
}

void HuntRemove(HuntManagerWork& h, int list, int index) {
    const int n = HuntCount(h, list);
    if (index < 0 || index >= n) return;
    // The last entry fills the gap, so the order of the list changes and an index held across the
    // call may name another entry.
    h.lists[list][index] = h.lists[list][n - 1];
    h.counts[list] = n - 1;
}

// Removes every entry of the list with the kind and id of `taken`. An entry
// moved into a freed place is tested too, so no copy of the taken piece (an
// enemy group registers once per enemy) is left to be chosen again.
void HuntRemoveMatching(HuntManagerWork& h, int list, const HuntTarget& taken) {
    for (int i = 0; i < HuntCount(h, list);) {
        const HuntTarget& c = h.lists[list][i];
        if (c.kind == taken.kind && c.id == taken.id) {
            HuntRemove(h, list, i);
        } else {
            ++i;
        }
    }
}

void HuntDiscardByFrame() {
    if (DemoMode) return;
    // Throws away 0 to 1023 random numbers according to the frame count, so the picks depend on
    // when the choosing happens. In demo mode nothing is thrown away and the picks follow from the
    // generator's state alone.
    for (std::uint32_t i = 0; i < (GameFrameCount & 1023u); ++i) GameRand();
}

float HuntDistance(const float a[3], const float b[3]) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    const float sq = dx * dx + dy * dy + dz * dz;
    return sq < 0.025f ? 0.0f : std::sqrt(sq);
}

// Twice the area of the triangle (c, a, b).
float HuntTriangle(const float c[3], const float a[3], const float b[3]) {
    // The cross product's length is the base from a to b times the height of c above it. The base
    // is the same for each candidate, so a larger value means farther from the line. A slot left
    // empty has the origin as its position.
    const float u[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    const float v[3] = {c[0] - b[0], c[1] - b[1], c[2] - b[2]};
    const float x = u[1] * v[2] - u[2] * v[1], y = u[2] * v[0] - u[0] * v[2], z = u[0] * v[1] - u[1] * v[0];
    return std::sqrt(x * x + y * y + z * z);
}

struct HuntRanked {
    HuntTarget target;
    float value;
    int rank;
};

void HuntGather(const HuntManagerWork& h, std::vector<HuntRanked>& out, int list) {
    for (int i = 0; i < HuntCount(h, list); ++i) out.push_back({h.lists[list][i], 0.0f, 0});
}

// Ranks by the pairwise count (equal values rank the later entry higher) and
// takes the far-half pick; false when there is nothing to take.
bool HuntTakeFarHalf(std::vector<HuntRanked>& entries, HuntTarget& slot) {
    const int n = static_cast<int>(entries.size());
    if (n == 0) return false;
    // Each pair raises the rank of exactly one entry, so the ranks are 0 to n-1 without repeats
    // and one entry matches the pick. Values 5, 2, 9 get ranks 1, 0, 2.
    for (int i = 0; i < n; ++i) {
        for (int j = i + 1; j < n; ++j) {
            if (entries[j].value < entries[i].value) {
                ++entries[i].rank;
            } else {
                ++entries[j].rank;
            }
        }
    }
    const int r = HuntFarHalfRank(n, GameRand());
    for (const HuntRanked& e : entries) {
        if (e.rank == r) {
            slot = e.target;
            return true;
        }
    }
    return false;
}

bool HuntOpen(const HuntManagerWork& h, int slot) { return h.targets[slot].kind != HuntSlotFound; }

// Slot 0: a uniform pick over the first list followed by the enemy list. An
// enemy entry is always removed; a first-list entry only when asked.
void HuntChooseFirst(HuntManagerWork& h, bool removeFirst) {
    // A slot kept as found through a restart is not chosen again and does not add to the remaining
    // count.
    if (!HuntOpen(h, 0)) return;
    const int nf = HuntCount(h, HuntFirstList), ne = HuntCount(h, HuntEnemyList);
    if (nf + ne == 0) return;
    const int p = HuntUniformPick(nf + ne, GameRand());
    if (p < nf) {
        h.targets[0] = h.lists[HuntFirstList][p];
        if (removeFirst) HuntRemove(h, HuntFirstList, p);
    } else {
        const int e = p - nf < ne ? p - nf : 0;
        h.targets[0] = h.lists[HuntEnemyList][e];
        HuntRemove(h, HuntEnemyList, e);
    }
    ++h.remaining;
}

// Slot 1: far from slot 0, from the second list and then the enemy list.
bool HuntChooseSecond(HuntManagerWork& h) {
    if (!HuntOpen(h, 1)) return false;
    std::vector<HuntRanked> entries;
    entries.reserve(static_cast<std::size_t>(HuntCount(h, HuntSecondList) + HuntCount(h, HuntEnemyList)));
    HuntGather(h, entries, HuntSecondList);
    HuntGather(h, entries, HuntEnemyList);
    for (HuntRanked& e : entries) e.value = HuntDistance(e.target.position, h.targets[0].position);
    if (!HuntTakeFarHalf(entries, h.targets[1])) return false;
    ++h.remaining;
    return true;
}

// Slot 2: far from the line through the first two, from the given lists.
void HuntChooseThird(HuntManagerWork& h, std::initializer_list<int> lists) {
    if (!HuntOpen(h, 2)) return;
    std::size_t total = 0;
    for (int l : lists) total += static_cast<std::size_t>(HuntCount(h, l));
    std::vector<HuntRanked> entries;
    entries.reserve(total);
    for (int l : lists) HuntGather(h, entries, l);
    for (HuntRanked& e : entries) e.value = HuntTriangle(e.target.position, h.targets[0].position, h.targets[1].position);
    if (HuntTakeFarHalf(entries, h.targets[2])) ++h.remaining;
}

void HuntClearTargets(HuntManagerWork& h, bool keepFound) {
    for (HuntTarget& t : h.targets) {
        if (keepFound && t.kind == HuntSlotFound) continue;
        t = HuntTarget{HuntSlotEmpty, 0, {0.0f, 0.0f, 0.0f}};
    }
}

bool HuntMayReset() { return (GameState == 7 || GameState == 16) && StageCleared != 1; }

void HuntReset(HuntManagerWork& h, bool keepFound) {
    h.state = 1;
    for (std::int32_t& c : h.counts) c = 0;
    h.remaining = 0;
    h.hintLevel = 0;
    h.nearVoiceFlags = 0;
    HuntClearTargets(h, keepFound);
    h.timer = 0;
}

void HuntStart(HuntManagerWork& h) {
    h.state = 1;
    for (int l = 0; l < HuntListCount; ++l) {
        h.counts[l] = 0;
        if (!h.lists[l]) {
            h.lists[l] = static_cast<HuntTarget*>(
                MemCalloc(static_cast<std::size_t>(HuntListCapacity[l]), sizeof(HuntTarget), __FILE__, __LINE__));
        }
        // A null list counts as empty in HuntCount and is refused by HuntCandidateAppend, so the
        // hunt goes on without it.
        if (!h.lists[l]) RuntimeDiagnostic("hunt: candidate list %d has no memory; it stays empty\n", l);
    }
    HuntClearTargets(h, false);
    h.timer = 0;
}

void HuntChoose(HuntManagerWork& h) {
    h.state = 4;
    if (MissionNumber == 4) {
        // The hard mission's pieces went straight into their slots: only the
        // slots they filled are waited for.
        h.remaining = 0;
        for (const HuntTarget& t : h.targets) h.remaining += t.kind != HuntSlotEmpty && t.kind != HuntSlotFound;
        return;
    }
    if (!TwoPlayerMode || HuntRule() > 2) {
        HuntChooseTargets1P(h);
    } else if (HuntRule() == 1) {
        HuntChooseSingleTarget2P(h);
    } else {
        HuntChooseTargets2P(h);
    }
}

void HuntEnd(HuntManagerWork& h) {
    int winner = 0;
    if (TwoPlayerMode) {
        if (HuntRule() == 1) {
            // In a found slot id is the finder's number. Under rule 1 slot 0 alone decides;
            // otherwise two finds do, and player 0 is reported unless player 1 has them.
            winner = h.targets[0].kind == HuntSlotFound && h.targets[0].id == 1 ? 1 : 0;
        } else {
            winner = HuntFoundBy(1) >= 2 ? 1 : 0;
        }
    }
    StageClear(winner);
    h.state = 6;
}

// One player's position and model kind; false when the player is not there.
bool HuntPlayer(int p, const float*& position, int& modelKind) {
    const TaskWork* work = PlayerTaskWorkAt(p);
    const CharacterWork* cw = p >= 0 && p < PlayerArraySize ? PlayerCharacterWorks[p] : nullptr;
    if (!work) return false;
    position = &work->position.x;
    modelKind = cw ? cw->modelKind : -1;
    return true;
}

bool HuntBeepAllowed() { return GameState == 16 && !MiniEventRunning && !StageCleared; }

bool HuntBeepNow(float distance) {
    const int mask = HuntBeepMask(distance);
    // Each mask is a power of two less one: 31 lets one frame in 32 through. The sign test is
    // needed because -1 used as a mask would still pass at clock count 0.
    return mask >= 0 && (ClockFrameCount & static_cast<std::uint32_t>(mask)) == 0;
}

// The slot the players look for: the first one chosen and not found. A slot
// the chooser could not fill holds no piece to beep at.
const HuntTarget* HuntNextTarget(const HuntManagerWork& h) {
    for (const HuntTarget& t : h.targets) {
        if (t.kind != HuntSlotFound && t.kind != HuntSlotEmpty) return &t;
    }
    return nullptr;
}

} // namespace

// ---- Picks, bands and voices ---------------------------------------------------------------

int HuntUniformPick(int n, int r) { return n > 0 ? static_cast<int>(static_cast<std::int64_t>(r) * n / 32768) : 0; }

int HuntFarHalfRank(int n, int r) {
    if (n <= 0) return 0;
    // With r from 0 to 32767 the result stays in the upper half of the ranks. For n = 5, r = 0
    // gives 5, which is cut to 4; r = 16384 gives 3.75, so 3; r = 32767 gives just over 2.5, so 2.
    const int rank = static_cast<int>(n - static_cast<double>(r) * n / 65536.0);
    return rank >= n ? n - 1 : rank;
}

int HuntBandOf(float distance) {
    // A distance on a limit belongs to the nearer band: exactly 300 gives 2.
    if (distance > 500.0f) return 0;
    if (distance > 300.0f) return 1;
    if (distance > 100.0f) return 2;
    return 3;
}

int HuntBeepMask(float distance) {
    static constexpr int masks[4] = {-1, 63, 31, 15};
    return masks[HuntBandOf(distance)];
}

int HuntCloseVoice(int modelKind) { return modelKind == 4 ? 1286 : modelKind == 5 ? 1287 : 0; }

bool HuntCandidateAppend(HuntManagerWork& hunt, HuntList list, const HuntTarget& candidate) {
    if (list < 0 || list >= HuntListCount || !hunt.lists[list]) return false;
    const int n = HuntCount(hunt, list);
    if (n >= HuntListCapacity[list]) return false;
    hunt.lists[list][n] = candidate;
    hunt.counts[list] = n + 1;
    return true;
}

// ---- The choosers --------------------------------------------------------------------------

void HuntChooseTargets1P(HuntManagerWork& hunt) {
    HuntDiscardByFrame();
    // No first-list entry needs removing here because no later pick reads that list. The enemy
    // list serves both slot 0 and slot 1, and HuntChooseFirst takes the entry it used out of it.
    HuntChooseFirst(hunt, false);
    HuntChooseSecond(hunt);
    HuntChooseThird(hunt, {HuntThirdList});
}

void HuntChooseTargets2P(HuntManagerWork& hunt) {
    HuntDiscardByFrame();
    HuntChooseFirst(hunt, true);
    // The third pick draws on all four lists, so what slot 1 took is removed first. A false result
    // means slot 1 was not newly filled, and there is nothing to remove.
    if (HuntChooseSecond(hunt)) {
        HuntRemoveMatching(hunt, HuntSecondList, hunt.targets[1]);
        HuntRemoveMatching(hunt, HuntEnemyList, hunt.targets[1]);
    }
    HuntChooseThird(hunt, {HuntThirdList, HuntSecondList, HuntFirstList, HuntEnemyList});
}

void HuntChooseSingleTarget2P(HuntManagerWork& hunt) {
    HuntDiscardByFrame();
    if (!HuntOpen(hunt, 0)) return;
    int n = 0;
    for (int l = 0; l < HuntListCount; ++l) n += HuntCount(hunt, l);
    if (n == 0) return;
    // The lists are treated as one long row, and p is reduced by each list's count until it falls
    // inside one. With counts 4, 0, 3, 5 and p = 6, it becomes 2 after the first two lists and
    // picks entry 2 of the third.
    int p = HuntUniformPick(n, GameRand());
    for (int l = 0; l < HuntListCount; ++l) {
        const int c = HuntCount(hunt, l);
        if (p < c) {
            hunt.targets[0] = hunt.lists[l][p];
            if (l != HuntFirstList) HuntRemove(hunt, l, p);
            ++hunt.remaining;
            return;
        }
        p -= c;
    }
}

// ---- Following the players -----------------------------------------------------------------

HuntCues HuntTrackPlayers(HuntManagerWork& hunt) {
    HuntCues cues{false, {0, 0}};
    if (TwoPlayerMode) {
        const int found0 = HuntFoundBy(0), found1 = HuntFoundBy(1);
        // A win is settled before positions are read, so a missing player cannot hold it up. The
        // manager ends the hunt at its next update.
        if (found0 >= 2 || found1 >= 2 || ((found0 >= 1 || found1 >= 1) && HuntRule() == 1)) {
            hunt.state = 5;
            return cues;
        }
    }
    const HuntTarget* target = HuntNextTarget(hunt);
    const float* pos[2] = {nullptr, nullptr};
    int kind[2] = {-1, -1};
    if (!target || !HuntPlayer(0, pos[0], kind[0])) return cues;
    float d0 = HuntDistance(target->position, pos[0]);
    if (!TwoPlayerMode) {
        if (!HuntBeepAllowed()) return cues;
        cues.beep = HuntBeepNow(d0);
        // Reached only while beeping is allowed; the two-player voices and bands below do not wait
        // for that. HuntFound clears the flag, so the voice can play again for the next target.
        if (d0 <= 100.0f && hunt.nearVoiceFlags == 0) {
            cues.voice[0] = HuntCloseVoice(kind[0]);
            hunt.nearVoiceFlags = 1;
        }
        return cues;
    }
    if (!HuntPlayer(1, pos[1], kind[1])) return cues;
    float d1 = HuntDistance(target->position, pos[1]);
    const float d[2] = {d0, d1};
    for (int p = 0; p < 2; ++p) {
        const std::uint8_t bit = static_cast<std::uint8_t>(1u << p);
        if (!(hunt.nearVoiceFlags & bit) && d[p] < 100.0f) {
            cues.voice[p] = HuntCloseVoice(kind[p]);
            hunt.nearVoiceFlags |= bit;
        }
        hunt.band[p] = static_cast<std::uint8_t>(HuntBandOf(d[p]));
    }
    // The guardian girl far from the piece does not quicken the beep.
    if (kind[0] == 15 && d0 > 300.0f) d0 = d1;
    // With player 0 of kind 15 at 400 and player 1 at 600, d0 has become 600 by now: the smaller
    // distance is then 600 and nothing beeps, where 400 would have beeped every 64 frames.
    if (kind[1] == 15 && d1 > 300.0f) d1 = d0;
    if (HuntBeepAllowed()) cues.beep = HuntBeepNow(d1 < d0 ? d1 : d0);
    return cues;
}

// ---- The task ------------------------------------------------------------------------------

void CreateHuntManager() {
    const int stage = HuntStage();
    if (stage > 60 || stage == 33 || stage == 37 || stage == 38) return;
    if (MissionNumber == 1 || MissionNumber == 2 || CurrentHunt) return;
    Task* task = TaskCreate(1, SearchGemsGameManager, "SearchGemsGameManager");
    if (!task) return;
    auto* hunt = static_cast<HuntManagerWork*>(MemCalloc(1, sizeof(HuntManagerWork), __FILE__, __LINE__));
    if (!hunt) {
        TaskFree(task);
        return;
    }
    // The zeroed record starts in state 0, so HuntRegister turns candidates away until the first
    // update has run HuntStart.
    task->auxWork = reinterpret_cast<AuxWork*>(hunt);
    CurrentHunt = hunt;
    const char* archive = stage == 8                                          ? "GGAMETEXWV"
                          : !TwoPlayerMode && (stage == 25 || stage == 26) ? "GGAMETEXDZ"
                                                                             : "GGAMETEX";
    hunt->textures = TexListFromArchive(archive);
    task->destructor = HuntManagerDestroy;
    task->displayOverFade = HuntRadarDisplay;
}

void SearchGemsGameManager(Task* task) {
    HuntManagerWork* hunt = HuntOf(task);
    if (!hunt) return;
    HuntManagerWork& h = *hunt;
    // In states 0 and 1 nothing has been chosen yet, so a request is simply dropped there: both
    // flags are cleared below either way. A full restart wins when both are set.
    const bool running = h.state != 0 && h.state != 1;
    if (h.fullRestartRequest == 1 && running) {
        h.state = 6;
    } else if (h.keepFoundRestartRequest == 1 && running && MissionNumber != 4) {
        h.state = 7;
    }
    h.fullRestartRequest = 0;
    h.keepFoundRestartRequest = 0;

    switch (h.state) {
    case 0:
        HuntStart(h);
        break;
    case 1:
        // Choosing waits for SetFirstPassDone and then happens one update later; entries offered
        // in between still count.
        if (SetFirstPassDone) h.state = 2;
        break;
    case 2:
    case 3:
        HuntChoose(h);
        break;
    case 4: {
        const HuntCues cues = HuntTrackPlayers(h);
        if (cues.beep) SeRequest(HuntBeepSound, nullptr, 0, 0);
        for (int voice : cues.voice) {
            if (voice) VoiceRequest(2, voice);
        }
        if (h.state == 4 && h.remaining == 0) h.state = 5;
        break;
    }
    case 5:
        HuntEnd(h);
        break;
    case 6:
    case 7:
        // The argument is worked out before HuntReset sets the state to 1, so found pieces are
        // kept exactly when the state was 7.
        if (HuntMayReset()) HuntReset(h, h.state == 7);
        break;
    default:
        break;
    }
    // Stops at the limit instead of wrapping, since a wrapped timer would look like a quick find
    // to HuntFindBonus.
    if (h.timer < HuntTimerMax) ++h.timer;
}

void HuntManagerDestroy(Task* task) {
    HuntManagerWork* hunt = HuntOf(task);
    if (!hunt) return;
    // Cleared before the lists are freed, so the calls in Hunt.cpp no longer reach this record;
    // another hunt's pointer is left alone.
    if (CurrentHunt == hunt) CurrentHunt = nullptr;
    for (HuntTarget*& list : hunt->lists) {
        if (list) MemFree(list, __FILE__, __LINE__);
        list = nullptr;
    }
    if (hunt->textures) {
        TexListRelease(hunt->textures);
        MemFree(hunt->textures, __FILE__, __LINE__);
        hunt->textures = nullptr;
    }
}
