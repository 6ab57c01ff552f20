// How a pet sees and chooses. Before each decision the pet's six sense lists
// are filled from the world registry with what lies in range inside its view
// cone; then twenty-six scorers, in a fixed order, turn its needs and moods
// into scores, and the last one to beat the best so far sets what it does.
// Nothing beating 0.2 means the pet roams.
#include "src/Lumo/PetMindInternal.h"

#include "src/c_colli/Collision.h"

#include <cstring>

using namespace petmind;

// ---- Emotion values ------------------------------------------------------------------------------

std::int32_t AL_GetEmotion(Task* task, int index) {
    // The index picks one of three layouts in the record: 0 to 7 are unsigned bytes at 300 to 307,
    // 8 to 18 are 16-bit words at 308 to 329, and 19 to 31 are signed bytes at 330 to 342. A
    // missing record or an index outside 0 to 31 reads as 0, so callers can't tell that from a
    // real zero.
    const std::uint8_t* r = Record(task);
    if (!r || index < 0 || index > 31) return 0;
    if (index < 8) return r[300 + index];
    if (index < 19) return PetGet16(r, 292 + 2 * index);
    return static_cast<std::int8_t>(r[311 + index]);
}

// Writes indexes 0 to 18; the signed values from 19 up are silently refused. Clamping here keeps
// the bytes within 0 to 200 and the words within 0 to 10000, the upper ends AL_NormMood and
// AL_NormNeed divide by.
void AL_SetEmotionValue(Task* task, int index, std::int32_t value) {
    std::uint8_t* r = Record(task);
    if (!r || index < 0 || index >= 19) return;
    if (index < 8) {
        r[300 + index] = static_cast<std::uint8_t>(Clamp(value, 0, 200));
    } else {
        PetPut16(r, 292 + 2 * index, static_cast<std::uint16_t>(Clamp(value, 0, 10000)));
    }
}

// Goes through the setter, so the sum is clamped: adding -5000 to 3000 stores 0, not a wrapped
// word.
void AL_AddEmotionValue(Task* task, int index, std::int32_t amount) {
    AL_SetEmotionValue(task, index, AL_GetEmotion(task, index) + amount);
}

// Without a record both reads give 0, so such a task counts as rested.
int AL_IsRested(Task* task) { return AL_GetEmotion(task, 8) < 1000 && AL_GetEmotion(task, 9) < 2000 ? 1 : 0; }

// A one-shot latch: the first caller to find the word at 298 zero sets it and gets 1, and later
// callers get 0 until the word is zero again.
int AL_EmotionPeriodClaim(Task* task) {
    std::uint8_t* r = Record(task);
    if (!r || PetGet16(r, 298) != 0) return 0;
    PetPut16(r, 298, 1);
    return 1;
}

// Maps low..10000 onto 0..1 and gives 0 at or below low. With low 5500 a value of 7750 gives 2250
// / 4500 = 0.5.
float AL_NormNeed(std::int32_t value, std::int32_t low) {
    if (value <= low) return 0.0f;
    return static_cast<float>(value - low) / static_cast<float>(10000 - low);
}

// The same mapping for the byte moods, whose top is 200: with low 80 a mood of 140 gives 60 / 120
// = 0.5.
float AL_NormMood(std::int32_t value, std::int32_t low) {
    if (value <= low) return 0.0f;
    return static_cast<float>(value - low) / static_cast<float>(200 - low);
}

// Only lowers a score while PetRand stays within 0 to 1: a draw of 0 leaves 40 percent and a draw
// of 0.5 leaves 70 percent. This lets a weaker urge sometimes win over a stronger one.
void AL_ScoreJitter(float* score) { *score *= 0.4f + 0.6f * PetRand(); }

// ---- Senses ----------------------------------------------------------------------------------------

void AL_SenseListClear(PetSenseList* list) {
    // The distance of 100000 lies far beyond the sight range, so the first candidate entered
    // becomes the nearest. Index -1 means no entry, and readers must test it before indexing.
    list->count = 0;
    list->seen = 0;
    list->spare[0] = list->spare[1] = 0;
    list->nearestDistance = 100000.0f;
    list->nearestIndex = -1;
    for (PetSenseEntry& e : list->entries) {
        for (std::int16_t& w : e.words) w = -1;
        e.distance = 100000.0f;
        e.valid = 0;
        e.spare[0] = e.spare[1] = 0;
        e.object = nullptr;
    }
}

void AL_PerceptionInit(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return;
    PetPerceptionBlock& p = m->senses;
    p.range = 50.0f;
    // Angles count 65536 to a full turn: 0x4E38 is about 110 degrees and 0x271C, exactly half of
    // it, about 55. SenseCandidate compares against the half angle, since it measures to one side
    // of the facing direction.
    p.wideAngle = 0x4E38;
    p.halfAngle = 0x271C;
    p.spare[0] = p.spare[1] = 40.0f;
    for (PetSenseList& list : p.lists) AL_SenseListClear(&list);
}

namespace {

// Enters a candidate when it lies in range and inside the cone. A list keeps
// the nearest 32: with more candidates (48 fruits may lie about) the farthest
// entry makes room, so the nearest index always names an entry held.
void SenseCandidate(Task* task, PetSenseList* list, const TaskWork* other, ALW_Entry* object, bool fixedSlot) {
    // Mind and task->work are used unchecked here; the AL_Sense functions test both before
    // calling.
    PetMindBlock* m = Mind(task);
    const TaskWork* w = task->work;
    const float dx = other->position.x - w->position.x, dy = other->position.y - w->position.y,
                dz = other->position.z - w->position.z;
    const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(d < m->senses.range)) return;
    // The heading uses x and z alone, so height counts towards the distance but not towards the
    // cone. Zero points along +z.
    const auto direction = static_cast<std::int32_t>(std::atan2(dx, dz) * (65536.0f / 6.2831853f));
    // Narrowing to 16 bits wraps the difference into half a turn either way. Facing 0xFF00 with
    // the target at 0x0100 gives -512 instead of 65024, so a target just across the zero heading
    // is still seen.
    const auto difference = static_cast<std::int16_t>(static_cast<std::uint16_t>(w->rotation[1] - direction));
    const auto magnitude = static_cast<std::uint16_t>(difference < 0 ? -difference : difference);
    if (!(magnitude < static_cast<std::uint32_t>(m->senses.halfAngle))) return;
    int at = fixedSlot ? 0 : list->count;
    // In a full list the candidate must be nearer than the farthest entry, whose slot it then
    // takes; count stays at the limit.
    if (at >= SenseEntries) {
        at = 0;
        for (int i = 1; i < SenseEntries; ++i)
            if (list->entries[i].distance > list->entries[at].distance) at = i;
        if (!(d < list->entries[at].distance)) return;
    } else {
        ++list->count;
    }
    list->seen = 1;
    PetSenseEntry& e = list->entries[at];
    e.distance = d;
    e.valid = 1;
    e.object = object;
    // Overwriting the slot the nearest index names makes the stored nearest distance stale, so the
    // held entries are searched again. In a full list this happens only when the held distances
    // are all equal. In other cases one comparison is enough.
    if (list->nearestIndex == at) {
        list->nearestDistance = 100000.0f;
        list->nearestIndex = -1;
        for (int i = 0; i < list->count; ++i)
            if (list->entries[i].valid && list->entries[i].distance < list->nearestDistance) {
                list->nearestDistance = list->entries[i].distance;
                list->nearestIndex = static_cast<std::int16_t>(i);
            }
    } else if (d < list->nearestDistance) {
        list->nearestDistance = d;
        list->nearestIndex = static_cast<std::int16_t>(at);
    }
}

// Adds to the list without clearing it, so callers clear first and may then enter several
// categories. The pet itself and tasks without work are skipped. The walk runs from the last index
// down, and on equal distances the one entered first stays nearest.
void SenseCategory(Task* task, int list, int category) {
    PetMindBlock* m = Mind(task);
    for (int n = ALW_Counts[category] - 1; n >= 0; --n) {
        Task* other = ALW_GetTask(category, n);
        if (!other || other == task || !other->work) continue;
        SenseCandidate(task, &m->senses.lists[list], other->work, ALW_GetEntry(category, n), false);
    }
}

} // namespace

void AL_SensePlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m || !task->work) return;
    PetSenseList* list = &m->senses.lists[SensePlayer];
    AL_SenseListClear(list);
    // The player is entered without a registry entry, so its object stays null; AL_SeenPlayer
    // therefore answers from PlayerTasks instead of the entry.
    if (const TaskWork* p = PlayerTaskWorkAt(0)) SenseCandidate(task, list, p, nullptr, true);
}

void AL_SensePets(Task* task) {
    if (PetMindBlock* m = Mind(task); m && task->work) {
        AL_SenseListClear(&m->senses.lists[SensePets]);
        SenseCategory(task, SensePets, ALW_Pet);
    }
}

void AL_SenseFruits(Task* task) {
    if (PetMindBlock* m = Mind(task); m && task->work) {
        AL_SenseListClear(&m->senses.lists[SenseFruits]);
        SenseCategory(task, SenseFruits, ALW_Fruit);
    }
}

void AL_SenseTrees(Task* task) {
    if (PetMindBlock* m = Mind(task); m && task->work) {
        // Cleared once, before both tree categories, as they share this list and its limit.
        AL_SenseListClear(&m->senses.lists[SenseTrees]);
        SenseCategory(task, SenseTrees, ALW_TreeSpare);
        SenseCategory(task, SenseTrees, ALW_Tree);
    }
}

void AL_SenseToys(Task* task) {
    if (PetMindBlock* m = Mind(task); m && task->work) {
        AL_SenseListClear(&m->senses.lists[SenseToys]);
        SenseCategory(task, SenseToys, ALW_Toy);
    }
}

void AL_PerceptionRefresh(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return;
    // The AL_Sense functions return early when the task has no work, so clearing here first keeps
    // the previous decision's entries from surviving in that case.
    for (PetSenseList& list : m->senses.lists) AL_SenseListClear(&list);
    AL_SensePlayer(task);
    AL_SensePets(task);
    AL_SenseFruits(task);
    AL_SenseTrees(task);
    AL_SenseToys(task);
}

// Sight comes from the last refresh, but the player's presence is tested again now, so a player
// gone since then gives null.
Task* AL_SeenPlayer(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return nullptr;
    const PetSenseList& list = m->senses.lists[SensePlayer];
    if (!list.seen || list.nearestIndex < 0) return nullptr;
    return PlayerTaskWorkAt(0) ? PlayerTasks[0] : nullptr;
}

// Answers from the list of the last refresh and doesn't measure again. The entry's task can be
// null, so callers must test the result.
Task* AL_NearestToy(Task* task) {
    PetMindBlock* m = Mind(task);
    if (!m) return nullptr;
    const PetSenseList& list = m->senses.lists[SenseToys];
    if (!list.seen || list.nearestIndex < 0) return nullptr;
    const ALW_Entry* e = list.entries[list.nearestIndex].object;
    return e ? e->task : nullptr;
}

// ---- Scorers ---------------------------------------------------------------------------------------

namespace {

// What a pet does with a toy of kinds 4 to 6: nothing (the play need still falls).
int FinishAtOnce(Task*) { return BehaviorDone; }

// Reads the record unchecked, as the scorers do; AL_DecideBehavior makes sure it exists before any
// of them run.
bool IsChild(Task* task) { return Record(task)[PetOff::Type] == PetTypeChild; }
bool IsDarkAdult(int type) { return type == 7 || type == 10 || type == 13 || type == 16 || type == 19 || type == 22; }

// Installs a winner: its behaviour, its follow-ups, the stored best.
void Win(Task* task, float* best, float stored, PetBehavior behavior, PetBehavior then1 = nullptr,
         PetBehavior then2 = nullptr) {
    // The stored best is passed apart from the score that won. A play score of 0.55 that beats 0.4
    // can store 0.99, and later scorers must then exceed 0.99 to replace it.
    AL_SetBehavior(task, behavior, -1);
    if (then1) AL_PushBehavior(task, then1);
    if (then2) AL_PushBehavior(task, then2);
    *best = stored;
}

// The field of a kind the pet touches this frame (null none).
Task* TouchedField(Task* task, int kind) {
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindHitByCode(task, kind);
    return hit ? hit->other : nullptr;
}

// Can give null, which callers test before reading bytes of it.
std::uint8_t* CurrentMemory(Task* task) { return AL_CharacterMemory(Record(task), AL_CurrentCharacter()); }

void ScoreCondition(Task* task, float* best) {
    if (*best >= 1.0f) return;
    const std::uint8_t* r = Record(task);
    for (int i = 0; i < 6; ++i) {
        // A condition counts when its byte is negative, that is when bit 7 is set.
        if (static_cast<std::int8_t>(r[0x15A + i]) >= 0) continue;
        // The higher value 17 is, the rarer this gets: at 0 the draw must exceed 20000 / 30000,
        // about 0.67, and at 10000 it would have to exceed 1. The loop goes on after a hit, so the
        // last condition to pass sets the behaviour.
        if (PetRand() * 30000.0f > static_cast<float>(AL_GetEmotion(task, 17) + 20000)) {
            AL_SetBehavior(task, AL_ConditionTable[i], -1);
            *best = 0.99f;
        }
    }
}

void ScoreHunger(Task* task, float* best) {
    PetMindBlock* m = Mind(task);
    const std::int32_t e = AL_GetEmotion(task, 10);
    // With timer 14 at zero, about six decisions in ten take this branch; the others, and those
    // with the timer running, look for a fruit instead.
    if (m->timers[14] == 0 && PetRand() < 0.6f) {
        float score = AL_NormNeed(e, 5500) * 0.85f;
        AL_ScoreJitter(&score);
        if (score > *best) Win(task, best, score, AL_BehaviorHungry);
        // Above 9900 a second, separately jittered score starts from 1.0 and must also beat the
        // hungry score just stored.
        if (e > 9900) {
            score = 1.0f;
            AL_ScoreJitter(&score);
            if (score > *best) Win(task, best, score, AL_BehaviorStarving);
        }
        // Leaves even when nothing won, so a decision that took this branch doesn't consider
        // fruit.
        return;
    }
    const PetSenseList& fruits = m->senses.lists[SenseFruits];
    if (!fruits.seen || fruits.nearestIndex < 0) return;
    const ALW_Entry* fruit = fruits.entries[fruits.nearestIndex].object;
    if (!fruit || !fruit->task) return;
    // A fruit paired with someone else is left alone. Only the nearest fruit is considered, so the
    // next one isn't tried.
    if (fruit->partner && fruit->partner != ALW_EntryOf(task)) return;
    float score = AL_NormNeed(e, 5000) * 0.99f;
    AL_ScoreJitter(&score);
    if (!(score > *best)) return;
    // Work flag 0x8000 selects the route to the fruit's holder followed by begging; otherwise the
    // pet fetches the fruit itself.
    if (fruit->task->work && (fruit->task->work->flags & 0x8000u)) {
        Win(task, best, score, AL_BehaviorGoToHolder, AL_BehaviorBegFood);
    } else {
        Win(task, best, score, AL_ChainFetchFruit);
    }
}

void ScoreRoam(Task* task, float* best) {
    if (*best >= 1.0f) return;
    const std::int32_t e = AL_GetEmotion(task, 18);
    if (e <= 9000) return;
    // A value of 9500 gives 0.5 x 0.99 = 0.495 before the jitter.
    float score = AL_NormNeed(e, 9000) * 0.99f;
    AL_ScoreJitter(&score);
    if (score > *best) Win(task, best, score, AL_BehaviorRoamFar);
}

// A play boost: nothing at or below the low mark, a need below 7000 raised by 3000.
float PlayScore(std::int32_t e, std::int32_t low) {
    if (e <= low) return 0.0f;
    // With low 2000 a need of 2600 becomes 5600 and scores 3600 / 8000 x 0.99, about 0.45 before
    // the jitter. The raise ends at 9999, so the result stays below 0.99.
    if (e < 7000) e += 3000;
    float score = AL_NormNeed(e, low) * 0.99f;
    AL_ScoreJitter(&score);
    return score;
}

// Leaves the old target in place when the pet has no move work or the other task has no work.
void SetTargetAt(Task* task, const Task* at) {
    MoveWork* move = MoveWorkOf(task);
    if (move && at && at->work) move->target = {at->work->position.x, at->work->position.y, at->work->position.z};
}

void ScoreJoinSkillPlay(Task* task, float* best) {
    if (*best >= 1.0f) return;
    Task* field = TouchedField(task, 0xA5);
    if (!field) return;
    const float score = PlayScore(AL_GetEmotion(task, 12), 1000);
    if (!(score > *best)) return;
    // The target is the touched field's parent when it has one, otherwise the field. It is set
    // before Win, because the chain starts by facing the target.
    SetTargetAt(task, field->parent ? field->parent : field);
    Win(task, best, 0.99f, AL_BehaviorFaceTarget, AL_BehaviorPostureB, AL_BehaviorWatchSkillPlay);
}

void ScoreJoinPerformance(Task* task, float* best) {
    if (*best >= 1.0f) return;
    Task* field = TouchedField(task, 0xA6);
    if (!field) return;
    // Starts at a need of 2000, where joining skill play starts at 1000.
    const float score = PlayScore(AL_GetEmotion(task, 12), 2000);
    if (!(score > *best)) return;
    SetTargetAt(task, field->parent ? field->parent : field);
    Win(task, best, 0.99f, AL_BehaviorFaceTarget, AL_BehaviorPostureB,
        PetRand() < 0.5f ? AL_BehaviorAudienceA : AL_BehaviorAudienceB);
}

void ScoreSongAudience(Task* task, float* best) {
    if (*best >= 1.0f) return;
    Task* field = TouchedField(task, 0xA7);
    if (!field) return;
    const float score = PlayScore(AL_GetEmotion(task, 12), 2000);
    if (!(score > *best)) return;
    SetTargetAt(task, field->parent ? field->parent : field);
    Win(task, best, 0.99f, AL_BehaviorFaceTarget, AL_BehaviorPostureB, AL_BehaviorSongAudience);
}

void ScoreSongReply(Task* task, float* best) {
    if (*best >= 1.0f) return;
    if (!TouchedField(task, 0xA8)) return;
    // Doesn't use PlayScore: above 2000 it is a plain 70 percent chance of 0.99. The comparison is
    // strict, so a best already at 0.99 is kept.
    const float score = AL_GetEmotion(task, 12) > 2000 && PetRand() < 0.7f ? 0.99f : 0.0f;
    if (score > *best) Win(task, best, 0.99f, AL_BehaviorSongReply);
}

// The television and the radio: 0.99 is stored whether or not the object is there.
void ScoreMedia(Task* task, float* best, int code, int toyKind, PetBehavior watch) {
    if (*best >= 1.0f) return;
    if (!TouchedField(task, code)) return;
    const float score = PlayScore(AL_GetEmotion(task, 12), 2000);
    if (!(score > *best)) return;
    Task* object = nullptr;
    for (int n = 0; n < ALW_Counts[ALW_Toy] && !object; ++n)
        if (ALW_Entry* e = ALW_GetEntry(ALW_Toy, n); e && e->kind == toyKind) object = e->task;
    float at[3];
    // The point in `at` is read only when this call reports success. Kind 2 uses the television's
    // view point, any other kind the radio's.
    const int found = toyKind == 2 ? AL_TvViewPoint(at) : AL_PointNearRadio(at);
    if (object && found) {
        // The position and the target object are both set before the chain, which walks to the
        // target and then faces the partner.
        if (MoveWork* move = MoveWorkOf(task)) move->target = {at[0], at[1], at[2]};
        ALW_SetTarget(task, object);
        AL_SetBehavior(task, AL_BehaviorPostureA, -1);
        AL_PushBehavior(task, AL_BehaviorShowMark);
        AL_PushBehavior(task, AL_BehaviorWalkToTarget);
        AL_PushBehavior(task, AL_BehaviorFacePartner);
        AL_PushBehavior(task, watch);
    }
    *best = 0.99f;
}

void ScoreToy(Task* task, float* best) {
    PetMindBlock* m = Mind(task);
    if (m->timers[8] != 0) return;
    Task* toy = AL_NearestToy(task);
    const ALW_Entry* entry = toy ? ALW_EntryOf(toy) : nullptr;
    if (!entry) return;
    float score = AL_NormNeed(AL_GetEmotion(task, 12), 2000) * 0.99f;
    AL_ScoreJitter(&score);
    if (!(score > *best)) return;
    switch (entry->kind) {
    case 2: AL_SetBehavior(task, AL_BehaviorGoWatchTv, -1); break;
    case 3: AL_SetBehavior(task, AL_BehaviorGoListenRadio, -1); break;
    case 4:
    case 5:
    case 6: AL_SetBehavior(task, FinishAtOnce, -1); break;
    case 7: {
        const float at[3] = {toy->work->position.x, toy->work->position.y, toy->work->position.z};
        // A kind 7 toy on ground kind 3 is given up here, before the need is lowered or the score
        // stored, so an earlier winner stands.
        if (AL_GroundKindAt(at) == 3) return;
        AL_SetBehavior(task, AL_BehaviorGoRideToy, -1);
        break;
    }
    case 8: AL_SetBehavior(task, AL_BehaviorGoToToy, -1); break;
    default: break;
    }
    // Takes effect within this same decision: ScoreSelfPlay runs next and reads the lowered need.
    // From 7000 it falls to 2000, where that scorer gives 0.
    AL_AddEmotionValue(task, 12, -5000);
    *best = score;
}

void ScoreSelfPlay(Task* task, float* best) {
    if (*best >= 1.0f) return;
    float score = AL_NormNeed(AL_GetEmotion(task, 12), 2000) * 0.99f;
    AL_ScoreJitter(&score);
    if (!(score > *best)) return;
    int started = 0;
    // Splits the starts unevenly: with an even draw the four acts inside get about 10 percent
    // each, the learned act and the pet toy play about 30 percent each.
    if (PetRand() < 0.4f) {
        const float r2 = PetRand();
        if (r2 < 0.25f) {
            started = AL_StartSkillPlay(task);
        } else if (r2 < 0.5f) {
            started = AL_StartPerformance(task);
        } else if (r2 < 0.75f) {
            started = AL_StartSong(task);
        } else {
            started = AL_ChooseRakugaki(task);
        }
    } else if (PetRand() >= 0.5f) {
        started = AL_StartLearnedAct(task);
    } else {
        started = AL_ChoosePetToyPlay(task);
    }
    // A start that reports 0 costs no need and leaves the best as it was, so the earlier winner
    // stands.
    if (started) {
        AL_AddEmotionValue(task, 12, -5000);
        *best = 0.99f;
    }
}

void ScoreTired(Task* task, float* best) {
    if (*best >= 1.0f) return;
    const std::int32_t e = AL_GetEmotion(task, 14);
    const float factor = static_cast<float>(AL_GetEmotion(task, 19) - AL_GetEmotion(task, 30) + 200) / 400.0f;
    // The tiredness mark depends on the difference of values 19 and 30. Equal values give a factor
    // of 0.5 and a mark of 4000; differences of -200 and 200 give 2000 and 6000. At a mark of 4000
    // a value of 7000 scores 0.495 before the jitter.
    const std::int32_t t = 2000 + static_cast<std::int32_t>(4000.0f * factor);
    if (e <= t) return;
    float score = AL_NormNeed(e, t) * 0.99f;
    AL_ScoreJitter(&score);
    if (score > *best) Win(task, best, score, AL_BehaviorPostureB, AL_BehaviorRest);
}

void ScoreFear(Task* task, float* best) {
    const std::int32_t e = AL_GetEmotion(task, 3);
    if (e <= 100) return;
    if (AL_SeenPlayer(task)) {
        const std::uint8_t* memory = CurrentMemory(task);
        // With the player in view, fear leads to a score only when the memory of this character
        // has byte 1 above 75; otherwise the scorer ends without trying the plain cower below.
        if (!memory || memory[1] <= 75) return;
        float score = AL_NormMood(e, 75) * 0.99f;
        AL_ScoreJitter(&score);
        if (score > *best) Win(task, best, score, AL_BehaviorCower, AL_BehaviorFleePlayer);
        return;
    }
    // Not jittered. A lower value 21 gives a higher score: 100 gives 0.7, 0 gives 0.85 and -100
    // gives 1.0.
    const float score = 1.0f - 0.3f * static_cast<float>(AL_GetEmotion(task, 21) + 100) / 200.0f;
    if (score > *best) Win(task, best, score, AL_BehaviorCower);
}

void ScoreSorrow(Task* task, float* best) {
    // Needs mood 2 above 90, and then scores by value 21 just as the cower without a player does.
    if (AL_GetEmotion(task, 2) <= 90) return;
    const float score = 1.0f - 0.3f * static_cast<float>(AL_GetEmotion(task, 21) + 100) / 200.0f;
    if (score > *best) Win(task, best, score, AL_BehaviorSorrow);
}

void ScorePain(Task* task, float* best) {
    if (AL_GetEmotion(task, 5) <= 150) return;
    // Here a higher value 21 raises the score: -100 gives 0.5, 0 gives 0.75 and 100 gives 1.0,
    // each then jittered.
    float score = 1.0f - 0.5f * static_cast<float>(100 - AL_GetEmotion(task, 21)) / 200.0f;
    AL_ScoreJitter(&score);
    if (score > *best) Win(task, best, score, AL_BehaviorPain);
}

void ScoreMood0(Task* task, float* best) {
    if (AL_GetEmotion(task, 0) <= 100) return;
    // Follows value 30 in a narrower span: -100 gives 0.6, 0 gives 0.8 and 100 gives 1.0 before
    // the jitter.
    float score = 1.0f - 0.4f * static_cast<float>(100 - AL_GetEmotion(task, 30)) / 200.0f;
    AL_ScoreJitter(&score);
    if (score > *best) Win(task, best, score, AL_BehaviorMood0);
}

bool StandingStill(Task* task) { return ALO_IsStillOnGround(task) != 0; }

void ScoreEvolve(Task* task, float* best) {
    if (*best >= 1.0f || !IsChild(task)) return;
    std::uint8_t* r = Record(task);
    if (PetGetF(r, PetOff::Growth) < 1.0f) return;
    // Growth is held at 1.0 even when the pet is moving and can't evolve yet, so it doesn't run on
    // while later decisions try again.
    PetPutF(r, PetOff::Growth, 1.0f);
    if (StandingStill(task)) Win(task, best, 1.0f, AL_BehaviorEvolve);
}

void ScoreAnger(Task* task, float* best) {
    const std::int32_t e = AL_GetEmotion(task, 1);
    if (AL_GetEmotion(task, 20) > 30 || !IsDarkAdult(Record(task)[PetOff::Type]) || e <= 80) return;
    const std::int32_t p2 = AL_GetEmotion(task, 21);
    const std::uint8_t* memory = CurrentMemory(task);
    if (AL_SeenPlayer(task) && memory && static_cast<std::int8_t>(memory[0]) < 0) {
        // The attack needs value 21 above 30 and a 70 percent draw. A failed draw falls to the
        // grumble below, which needs only a value above -50. Either branch returns even if its
        // score loses.
        if (p2 > 30 && PetRand() < 0.7f) {
            float score = AL_NormMood(e, 80) * 0.99f;
            AL_ScoreJitter(&score);
            if (score > *best) Win(task, best, score, AL_BehaviorAnger, AL_BehaviorAttackPlayer);
            return;
        }
        if (p2 > -50) {
            float score = AL_NormMood(e, 80) * 0.99f;
            AL_ScoreJitter(&score);
            if (score > *best) Win(task, best, score, AL_BehaviorGrumble);
            return;
        }
    }
    // Reached when no disliked player is in view, or when value 21 is -50 or less. The score is
    // not jittered: 100 gives 1.0 and 0 gives 0.85.
    const float score = 1.0f - 0.3f * static_cast<float>(100 - p2) / 200.0f;
    if (score > *best) Win(task, best, score, AL_BehaviorAnger);
}

void ScoreVisitField(Task* task, float* best) {
    if (*best >= 1.0f) return;
    Task* field = TouchedField(task, 0xAE);
    if (!field) return;
    const std::int32_t e = AL_GetEmotion(task, 18);
    // Reads the same value as ScoreRoam but the other way round: the lower it is, the stronger the
    // pull. A value of 1000 gives 0.8 x 0.891, about 0.71 before the jitter.
    float score = e < 5000 ? static_cast<float>(5000 - e) / 5000.0f : 0.0f;
    score *= 0.891f;
    AL_ScoreJitter(&score);
    if (!(score > *best)) return;
    Win(task, best, score, AL_BehaviorGoToPlant);
    ALW_Entry* self = ALW_EntryOf(task);
    ALW_Entry* other = ALW_EntryOf(field->parent ? field->parent : field);
    if (self && other) self->partner = other;
}

void ScorePlayerContact(Task* task, float* best) {
    if (!AL_SeenPlayer(task)) return;
    std::uint8_t* memory = CurrentMemory(task);
    if (!memory) return;
    // Byte 0 of the memory is signed, so dislike is negative; the words at 2 and 4 hold the time
    // and the meetings.
    const int like = static_cast<std::int8_t>(memory[0]);
    const int time = GardenGet16(memory + 2), meetings = GardenGet16(memory + 4);
    const std::int32_t e = AL_GetEmotion(task, 13);
    const auto meetScore = [e] {
        float s = AL_NormNeed(e, 1000) * 0.99f;
        AL_ScoreJitter(&s);
        return s;
    };
    // A liking of -20 to -1 matches neither this test nor the next, so such a pet neither greets
    // nor grumbles.
    if (like >= 0 && (meetings < 2 || time > 300)) {
        const float score = meetScore();
        if (score > *best) Win(task, best, score, AL_BehaviorGreetPlayer, AL_BehaviorMeetPlayer);
    }
    if (like < -20 && time > 300) {
        const float score = meetScore();
        if (score > *best) Win(task, best, score, AL_BehaviorGrumble, AL_BehaviorMeetPlayer);
    }
    const auto seekScore = [e] {
        float s = AL_NormNeed(e, 5000) * 0.99f;
        AL_ScoreJitter(&s);
        return s;
    };
    // Scored in addition to the greeting, from a mark of 5000 instead of 1000. At a need of 5500
    // the greeting starts from 0.495 and seeking from 0.099, so seeking mostly wins when the need
    // is high.
    if (like > 60 && time > 100) {
        const float score = seekScore();
        if (score > *best) Win(task, best, score, AL_BehaviorSeekPlayer);
    } else if (like < -60 && IsDarkAdult(Record(task)[PetOff::Type]) && time > 100 && AL_GetEmotion(task, 21) > 30) {
        const float score = seekScore();
        if (score > *best) {
            // ScoreAnger has already run in this decision, so the raised mood counts there from
            // the next one on.
            AL_SetEmotionValue(task, 1, 200);
            AL_PushBehavior(task, AL_BehaviorAttackPlayer);
            *best = score;
        }
    }
}

bool Breeder(Task* task) {
    const int type = Record(task)[PetOff::Type];
    return !(type >= 20 && type <= 25);
}

void ScoreCourtship(Task* task, float* best) {
    if (!Breeder(task) || !TouchedField(task, 0xAB)) return;
    float score = 0.0f;
    if (AL_GetEmotion(task, 11) > 5000) {
        // The need only opens the gate and doesn't scale the score: above 5000 it is about 0.87
        // before the jitter. Otherwise the score stays 0, which can't beat the starting 0.2.
        score = 0.99f * 0.88f;
        AL_ScoreJitter(&score);
    }
    if (score > *best) Win(task, best, score, AL_BehaviorCourtship);
}

void ScoreMateCall(Task* task, float* best) {
    // Touching field 0xAB rules this out, while ScoreCourtship requires it, so the two don't both
    // act on the same contact.
    if (*best >= 1.0f || !Breeder(task) || TouchedField(task, 0xAB)) return;
    // 10000 is the setter's upper limit, so the need must be completely full.
    if (AL_GetEmotion(task, 11) < 10000) return;
    // With eight or more pets in the area the need is emptied, so it has to fill again before the
    // next call.
    if (AL_CountPetsInGarden(GardenCurrentArea) >= 8) {
        AL_SetEmotionValue(task, 11, 0);
        return;
    }
    if (StandingStill(task)) Win(task, best, 1.0f, AL_BehaviorPostureB, AL_BehaviorMateCall);
}

void ScoreDeath(Task* task, float* best) {
    if (*best >= 1.0f) return;
    // A LifeMax of 0 marks the end of life. A pet that is moving isn't given the death behaviour
    // yet; a later decision tests again.
    if (PetGet16(Record(task), PetOff::LifeMax) != 0) return;
    if (StandingStill(task)) Win(task, best, 1.0f, AL_BehaviorDeath);
}

} // namespace

void AL_DecideBehavior(Task* task) {
    // The scorers below use the mind block and the record without testing them, so this check must
    // stay in front.
    if (!Mind(task) || !Record(task)) return;
    // Each scorer needs a score strictly above the best so far, so a tie keeps the earlier one and
    // moving a call changes the outcome. The lists are refreshed first, as hunger, toys, fear and
    // player contact read them.
    float best = 0.2f;
    AL_PerceptionRefresh(task);
    ScoreCondition(task, &best);
    AL_ScoreDrowsy(task, &best);
    AL_ScoreSleepOn(task, &best);
    AL_ScoreSleepy(task, &best);
    ScoreHunger(task, &best);
    ScoreRoam(task, &best);
    ScoreJoinSkillPlay(task, &best);
    ScoreJoinPerformance(task, &best);
    ScoreSongAudience(task, &best);
    ScoreSongReply(task, &best);
    ScoreMedia(task, &best, 0xC9, 2, AL_BehaviorWatchTv);
    ScoreMedia(task, &best, 0xCA, 3, AL_BehaviorListenRadio);
    ScoreToy(task, &best);
    ScoreSelfPlay(task, &best);
    ScoreTired(task, &best);
    ScoreFear(task, &best);
    ScoreSorrow(task, &best);
    ScorePain(task, &best);
    ScoreMood0(task, &best);
    ScoreEvolve(task, &best);
    // Children skip these six, so they don't get angry, court, call for a mate or die through this
    // path.
    if (!IsChild(task)) {
        ScoreAnger(task, &best);
        ScoreVisitField(task, &best);
        ScorePlayerContact(task, &best);
        ScoreCourtship(task, &best);
        ScoreMateCall(task, &best);
        ScoreDeath(task, &best);
    }
    if (best <= 0.2f) AL_SetBehavior(task, AL_BehaviorRoam, -1);
}
