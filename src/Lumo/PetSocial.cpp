// What a pet shows to and shares with other pets: the six condition shows
// (while a condition is struck), the eight skill plays, the songs, the five
// performances and their audiences, and the mating call with the courtship
// that lays an egg. Plays make a field in front of the performer; pets that
// touch it join or watch, and every pet taking part stops when it no longer
// touches a field of that kind.
#include "src/Lumo/PetMindInternal.h"

#include "src/adx/Bgm.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/DataDll.h"

#include <cstring>

using namespace petmind;

namespace {

// Byte offset of the knowledge bits in a pet's record. The start functions below read three bytes
// from here: +1 for performances, +2 for songs and +3 for skill plays.
constexpr std::size_t Knowledge = 0x160;
// The longest wait for an answer, counted in calls of AL_BehaviorMateCall. The emotion mark length
// (8700) and the halfway point (4500) are both derived from it.
constexpr std::int32_t MateCallLength = 9000;

bool Chance(float p) { return PetRand() < p; }
// Postures 1 to 3 count as low. The shows use this to pick a motion that fits the pose the pet is
// already in.
bool LowPosture(Task* task) {
    const int p = AL_Posture(task);
    return p >= 1 && p <= 3;
}
void Sound(Task* task, int id, int value = 110) { PetSound(task, id, value); }
// Does nothing while the garden is changing area or when the task has no work data. The position
// is copied once, so the request carries the place where the pet stood at that moment.
void HeldVoice(Task* task, int id, int frames) {
    if (GardenCurrentArea != GardenNextArea || !task->work) return;
    const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
    SeRequestAtTimed(id, at, task, 1, 110, frames);
}
// A field of a kind touched by the pet's shape 1 this frame (its task, null none).
Task* Touching(Task* task, int kind) {
    // The cursor is reset before the search so that one call's result does not depend on an
    // earlier search.
    ColliHitCursorReset();
    const CollisionHit* hit = ColliFindHitOnShapeByCode(task, 1, kind);
    return hit && hit->other ? hit->other : nullptr;
}
// A child field 8.0 ahead of the pet, radius 20.0.
void FieldAhead(Task* task, int kind, int lifeLow, int lifeHigh) {
    // A full turn is 65536 units. The mask folds negative or wrapped angles into one turn, so
    // 0x4000 becomes a quarter turn and puts the field 8.0 along +x, while 0 puts it along +z.
    const float a = static_cast<float>(task->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
    const float at[3] = {task->work->position.x + std::sin(a) * 8.0f, task->work->position.y,
                         task->work->position.z + std::cos(a) * 8.0f};
    AL_FieldCreateChild(task, kind, 20.0f, at, PetRandRange(lifeLow, lifeHigh));
}
// The set bits of a byte (up to `bits`), one picked uniformly; -1 none.
int PickBit(std::uint8_t byte, int bits) {
    // The array has room for eight entries, so `bits` must not exceed 8.
    int set[8], n = 0;
    for (int b = 0; b < bits; ++b)
        if (byte & (1u << b)) set[n++] = b;
    if (n == 0) return -1;
    // The small subtraction keeps the index below n even if the random number reaches 1.0. With
    // three set bits, 1.0 * 2.99999 truncates to 2, the last valid entry.
    return set[static_cast<int>(PetRand() * (static_cast<float>(n) - 0.00001f))];
}

// ---- Condition shows -----------------------------------------------------------------------------

struct ShowRow {
    // Probability that the show ends each time one of its cycles has run out.
    float finish;
    // Compared with the number of cycles that went on. With limit 2, cycles ending at counts 0, 1
    // and 2 may repeat, and the one ending at count 3 closes the show, so it has at most four
    // cycles.
    int limit;
};
constexpr ShowRow Shows[6] = {{0.1f, 10}, {0.4f, 10}, {0.2f, 13}, {0.4f, 2}, {0.3f, 10}, {0.4f, 10}};

// Runs one show as repeated cycles. Step 0 picks a motion and face at random, and step 1 counts
// frames until the show's own end condition holds. Then the show either finishes or returns to
// step 0 for a new pick. The three locals are not set on entry, so they must be zero when the
// behaviour starts.
int ConditionShow(Task* task, int n) {
    PetMindBlock* m = Mind(task);
    std::int32_t& cycles = m->local[0];
    std::int32_t& countdown = m->local[1];
    std::int32_t& pause = m->local[2];
    if (m->step == 0) {
        if (pause) {
            // Show 3 waits a fresh 60 frames after a cycle that went on.
            if (m->timer++ <= 60) return BehaviorGoOn;
            // With the flag cleared, the same call falls through and requests the next motion. The
            // timer used for the wait is set back to 0 below.
            pause = 0;
        }
        const bool low = LowPosture(task);
        switch (n) {
        case 0:
            AL_MotionRequestOver(task, low ? (Chance(0.5f) ? 244 : 245) : (Chance(0.5f) ? 246 : 247), 40);
            Face(task, Chance(0.7f) ? 1 : 3, Chance(0.7f) ? 2 : 4);
            break;
        case 1:
            AL_MotionRequestOver(task, low ? 242 : 243, 40);
            Face(task, Chance(0.7f) ? 1 : 3, 8);
            break;
        case 2:
            // This branch leaves the countdown as it was. If that is already zero or less, as in
            // the first cycle, step 1 ends the cycle on the next call.
            if (Chance(0.2f)) {
                AL_MotionRequestOver(task, 0, 40);
            } else {
                AL_MotionRequestOver(task, 49, 40);
                Sound(task, 0x1015);
                countdown = PetRandRange(60, 120);
            }
            Face(task, 3, 8);
            if (Chance(0.1f)) Sound(task, 0x602C);
            break;
        case 3:
            AL_MotionRequestOver(task, low ? 81 : 0, 40);
            Face(task, 9, Chance(0.4f) ? 8 : 0);
            break;
        case 4:
            AL_MotionRequestOver(task, low ? 248 : 249, 40);
            Face(task, Chance(0.7f) ? 1 : 3, Chance(0.5f) ? 4 : 8);
            break;
        default:
            AL_MotionRequestOver(task, low ? 94 : 163, 40);
            Face(task, Chance(0.7f) ? 1 : 3, 8);
            Sound(task, Chance(0.3f) ? 0x6022 : 0x6023);
            break;
        }
        m->timer = 0;
        m->step = 1;
        return BehaviorGoOn;
    }
    const std::int32_t t = ++m->timer;
    bool end = false;
    switch (n) {
    case 0:
        // Rolled once every 60 frames, so the sound comes at irregular gaps instead of on each
        // frame.
        if (t % 60 == 0 && Chance(0.4f)) Sound(task, 0x606A);
        end = AL_MotionHeld(task) != 0;
        break;
    case 1:
        if (t == 180) {
            Sound(task, 0x606B);
            AL_SetMouth(task, -1, 4);
        }
        // The cycle can end only on a multiple of 60 frames once the motion is held, and then with
        // chance 0.3, so the held pose lasts for a varying time.
        end = AL_MotionHeld(task) && t % 60 == 0 && Chance(0.3f);
        break;
    // The countdown is on the left of the test, so it drops on every call, whether or not the
    // motion is held.
    case 2: end = countdown-- <= 0 || AL_MotionHeld(task); break;
    case 4:
        if (t == 20) Sound(task, 0x606E);
        end = AL_MotionHeld(task) && t % 60 == 0 && Chance(0.5f);
        break;
    // Shows 3 and 5 do not look at the motion at all. They end on a 60-frame roll alone.
    default: end = t % 60 == 0 && Chance(0.3f); break;
    }
    if (!end) return BehaviorGoOn;
    if (Chance(Shows[n].finish) || cycles > Shows[n].limit) return BehaviorDone;
    ++cycles;
    if (n == 3) {
        // The cycle just ended, so this sound marks the gap before the next one. The pause flag
        // makes step 0 wait first.
        Sound(task, 0x1010, 70);
        pause = 1;
    }
    // The reset matters twice: step 1 counts its sounds and rolls from 0, and the pause of show 3
    // measures its wait with the same timer.
    m->timer = 0;
    m->step = 0;
    return BehaviorGoOn;
}

// ---- Skill plays ---------------------------------------------------------------------------------

// A play alternates between its base motion and an action motion, each for a
// countdown; plays 0, 4 and 6 keep their base motion (4 and 6 restart it).
struct PlayRow {
    int base, baseAlt;         // baseAlt: an even-chance second base motion (-1 none)
    // A firstHigh of 0 means no countdown. Play 0 uses this, since it returns before any countdown
    // is read.
    int firstLow, firstHigh;   // the base motion's first countdown
    int action, actionAlt;     // the action motions (actionAlt with probability 1 - actionChance)
    float actionChance;
    int switchLow, switchHigh; // every later countdown
    int sound, value;
};
constexpr PlayRow Plays[8] = {
    {351, 352, 0, 0, -1, -1, 1.0f, 0, 0, 0x4009, 0},
    {357, -1, 300, 600, 358, 359, 0.6f, 60, 240, 0x400D, 120},
    {363, -1, 300, 600, 364, -1, 1.0f, 60, 240, 0x4007, 100},
    {353, -1, 300, 600, 353, 354, 0.6f, 60, 240, 0x4008, 100},
    {355, -1, 300, 600, -1, -1, 1.0f, 0, 0, 0x400A, -40},
    {349, -1, 300, 600, 350, 348, 0.7f, 60, 120, 0x400F, 100},
    {361, -1, 300, 600, -1, -1, 1.0f, 0, 0, 0x4010, -200},
    {368, -1, 60, 120, 367, -1, 1.0f, 60, 120, 0x4011, 120},
};

// The props a play hangs on the pet's body nodes (the garden's toy models);
// those with an offset sit off the node, turned. They go when the behaviour
// changes.
struct PlayProp {
    const char* model;
    int node;
    bool offset;
};
// Rows with fewer props are filled with zeros, and the null model name marks the end of the row
// for HangProps.
constexpr int PropsPerPlay = 3;
constexpr PlayProp Props[8][PropsPerPlay] = {
    {{"object_al_skill_drum", 11, true}},
    {{"object_al_skill_flute", 4, true}},
    {{"object_al_skill_maraca", 4, false}, {"object_al_skill_maraca", 11, false}},
    {{"object_al_skill_bell", 4, false}, {"object_al_skill_bell", 11, false}, {"object_al_skill_cap", 35, false}},
    {{"object_al_skill_ball", 11, true}},
    {{"object_al_skill_stick", 4, false}, {"object_al_skill_stick", 11, false}},
    {{"object_al_skill_kite", 11, false}},
    {{"object_al_skill_horn", 4, false}},
};

void HangProps(Task* task, int n) {
    for (const PlayProp& prop : Props[n]) {
        if (!prop.model) break;
        KwObject* model = DataDllLookupBasicObject(prop.model);
        // A prop whose model is not found is skipped, and the play goes on with the others.
        if (!model) continue;
        if (!prop.offset) {
            AL_AttachModel(task, model, prop.node);
            continue;
        }
        // Held out in front of the hand, turned a quarter about x.
        AL_AttachDesc desc{model, AL_GardenTexList("AL_TOY"), {0.0f, 0.0f, 0.6f}, {0x4000, 0, 0}};
        AL_AttachModelEx(task, &desc, prop.node);
    }
}

// Runs one frame of a play. The touch test comes first on every call, so all pets playing in a
// field stop once it is gone. Step 0 starts the base motion, and later calls time the sounds and
// switch motions when the countdown runs out.
int SkillPlay(Task* task, int n) {
    PetMindBlock* m = Mind(task);
    const PlayRow& p = Plays[n];
    std::int32_t& countdown = m->local[0];
    std::int32_t& motionFrames = m->local[1];
    if (!Touching(task, 0xA5)) return BehaviorDone;
    if (m->step == 0) {
        AL_MotionRequest(task, p.baseAlt >= 0 && Chance(0.5f) ? p.baseAlt : p.base);
        HangProps(task, n);
        if (n == 5) Face(task, 1, 1);
        else Face(task, 4, 3);
        countdown = p.firstHigh ? PetRandRange(p.firstLow, p.firstHigh) : 0;
        // Counts frames since the last motion switch, while m->timer is not reset here. Sounds
        // tied to a point in a motion use this counter, and steady rhythms use the timer.
        motionFrames = 0;
        m->step = 1;
        return BehaviorGoOn;
    }
    ++m->timer;
    ++motionFrames;
    // The motion now playing decides which sounds are due and which way to switch, so no separate
    // flag for base or action is kept.
    const int row = AL_MotionRow(task);
    switch (n) {
    case 0:
        if (m->timer % 30 == 0) Sound(task, p.sound, p.value);
        return BehaviorGoOn;
    case 4:
    // These two plays have no action motion (-1), so they must return before the switching code
    // below. When the countdown runs out, step 0 restarts the base motion with a fresh 300 to 600
    // frames.
    case 6:
        if (m->timer % 180 == 0 && Chance(0.5f)) Sound(task, p.sound, p.value);
        if (countdown-- <= 0) m->step = 0;
        return BehaviorGoOn;
    case 1:
        // Motion 358 sounds once, at frame 30. Motion 359 sounds there and again at frame 60.
        if (motionFrames == 30 && (row == 358 || row == 359)) Sound(task, p.sound, p.value);
        if (motionFrames == 60 && row == 359) Sound(task, p.sound, p.value);
        break;
    case 2:
    case 7:
        if (motionFrames == 30 && row == p.action) Sound(task, p.sound, p.value);
        break;
    case 3:
        // Motion 353 keeps a steady beat every 16 frames. Motion 354 is tried every 12 frames and
        // sounds on about 4 tries in 10.
        if ((row == 353 && m->timer % 16 == 0) || (row == 354 && m->timer % 12 == 0 && Chance(0.4f)))
            Sound(task, p.sound, p.value);
        break;
    case 5:
        if ((row == 349 || row == 350) && motionFrames % 16 == 0) Sound(task, p.sound, p.value);
        break;
    default: break;
    }
    if (countdown-- > 0) return BehaviorGoOn;
    // From the base motion the play goes to an action, and from anything else it goes back to the
    // base, so actions do not follow each other directly. Play 3 is the exception, because its
    // first action is its base motion 353.
    if (row == p.base) {
        // The fallback to `action` keeps -1 from being requested. In play 5 this gives 350 with
        // chance 0.7 and 348 otherwise.
        const int next = Chance(p.actionChance) ? p.action : (p.actionAlt >= 0 ? p.actionAlt : p.action);
        AL_MotionRequestOver(task, next, 10);
        // Motion 348 is left out of the 16-frame beat above, so its sound is made here, once, as
        // the motion starts.
        if (n == 5 && next == 348) {
            Sound(task, 0x400F, 40);
            if (Chance(0.4f)) Sound(task, 0x6033);
        }
    } else {
        AL_MotionRequestOver(task, p.base, 10);
    }
    motionFrames = 0;
    countdown = PetRandRange(p.switchLow, p.switchHigh);
    return BehaviorGoOn;
}

int SkillPlay0(Task* t) { return SkillPlay(t, 0); }
int SkillPlay1(Task* t) { return SkillPlay(t, 1); }
int SkillPlay2(Task* t) { return SkillPlay(t, 2); }
int SkillPlay3(Task* t) { return SkillPlay(t, 3); }
int SkillPlay4(Task* t) { return SkillPlay(t, 4); }
int SkillPlay5(Task* t) { return SkillPlay(t, 5); }
int SkillPlay6(Task* t) { return SkillPlay(t, 6); }
int SkillPlay7(Task* t) { return SkillPlay(t, 7); }
// The index is the number of the bit in the knowledge byte, so the order must follow the bits and
// the rows of Plays and Props.
constexpr PetBehavior SkillPlays[8] = {SkillPlay0, SkillPlay1, SkillPlay2, SkillPlay3,
                                       SkillPlay4, SkillPlay5, SkillPlay6, SkillPlay7};

// ---- Watching --------------------------------------------------------------------------------------

int Watch(Task* task, int kind) {
    PetMindBlock* m = Mind(task);
    std::int32_t& countdown = m->local[0];
    switch (m->step) {
    case 0:
        AL_MotionRequest(task, Chance(0.5f) ? 385 : 63);
        Face(task, 4, 3);
        countdown = PetRandRange(300, 600);
        m->step = 1;
        break;
    case 1:
        // The touch test is skipped on the call where the countdown ends, so a field that vanishes
        // just then is noticed two calls later, after step 0 has run.
        if (countdown-- <= 0) {
            m->step = 0;
        } else if (!Touching(task, kind)) {
            AL_MotionRequest(task, 573);
            countdown = PetRandRange(180, 300);
            m->step = 2;
        }
        break;
    default:
        if (countdown-- <= 0) return BehaviorDone;
        break;
    }
    return BehaviorGoOn;
}

// ---- Songs ---------------------------------------------------------------------------------------

constexpr int SongVoices[4] = {0x607E, 0x6079, 0x607A, 0x607B};
constexpr int LightVoices[3] = {0x6076, 0x6077, 0x6078};

// Every song's motions and mouth; false once its field is gone.
bool SongCommon(Task* task, int kind) {
    PetMindBlock* m = Mind(task);
    if (m->step == 0) {
        AL_SetEye(task, -1, 4);
        AL_MotionRequest(task, 289);
        m->step = 1;
    } else if (AL_MotionHeld(task)) {
        AL_MotionRequest(task, Chance(0.5f) ? 289 : 293);
    }
    // The timer is counted here for all songs, so the song functions keep their own count for the
    // voices in local[0].
    if (++m->timer % 30 == 0) AL_SetMouth(task, -1, Chance(0.5f) ? 3 : 2);
    return Touching(task, kind) != nullptr;
}

// Counts calls since the last voice and starts a new one when the limit is passed. Below level 4
// the choice widens with the level. At level 4 the long voice 0x6080 joins in, and phase 2 means
// that it was the last one started.
int LevelSong(Task* task, int level) {
    PetMindBlock* m = Mind(task);
    if (!SongCommon(task, 0xA7)) return BehaviorDone;
    std::int32_t& voice = m->local[0];
    std::int32_t& phase = m->local[1];
    // The long voice is requested for 440 frames and the others for 230, so each limit lies just
    // above the length of the voice before it.
    const int limit = phase == 2 ? 450 : 240;
    if (++voice <= limit) return BehaviorGoOn;
    voice = 0;
    if (level < 4) {
        // The result runs from 0 to `level`. At level 2 the product stays below 2.99 or reaches it
        // at most, giving 0, 1 or 2. At level 3 the top index is 3, the last entry.
        const int index = level == 0 ? 0 : static_cast<int>(PetRand() * (static_cast<float>(level) + 0.99f));
        HeldVoice(task, SongVoices[index], 230);
    } else if (phase != 2) {
        if (Chance(0.3f)) {
            HeldVoice(task, 0x6080, 440);
            phase = 2;
        } else {
            HeldVoice(task, SongVoices[static_cast<int>(PetRand() * 3.99f)], 230);
        }
    } else if (Chance(0.7f)) {
        HeldVoice(task, SongVoices[static_cast<int>(PetRand() * 3.99f)], 230);
        phase = 1;
    } else {
        // The phase stays 2, so the long voice is followed by the long limit again.
        HeldVoice(task, 0x6080, 440);
    }
    return BehaviorGoOn;
}

int Song0(Task* t) { return LevelSong(t, 0); }
int Song1(Task* t) { return LevelSong(t, 1); }
int Song2(Task* t) { return LevelSong(t, 2); }
int Song3(Task* t) { return LevelSong(t, 3); }
int Song4(Task* t) { return LevelSong(t, 4); }
constexpr PetBehavior SongTable[8] = {Song0, Song1, Song2, Song3, Song4, Song4, Song4, Song4};

// Shares field kind 0xA7 with the level songs, so the same audience behaviour serves both.
int SongLight(Task* task) {
    if (!SongCommon(task, 0xA7)) return BehaviorDone;
    std::int32_t& voice = Mind(task)->local[0];
    if (++voice > 180) {
        voice = 0;
        HeldVoice(task, LightVoices[static_cast<int>(PetRand() * 2.99f)], 230);
    }
    return BehaviorGoOn;
}

// Uses its own field kind, 0xA8. The audience in AL_BehaviorSongAudience looks for 0xA7 and so
// does not stay for this song.
int SongDark(Task* task) {
    if (!SongCommon(task, 0xA8)) return BehaviorDone;
    std::int32_t& voice = Mind(task)->local[0];
    if (++voice > 220) {
        voice = 0;
        Sound(task, 0x607C);
    }
    return BehaviorGoOn;
}

// ---- Performances ------------------------------------------------------------------------------------

int Perform(Task* task, int n) {
    PetMindBlock* m = Mind(task);
    if (!Touching(task, 0xA6)) return BehaviorDone;
    std::int32_t& seq = m->local[0];
    if (m->step == 0) {
        AL_SetEye(task, -1, 4);
        // Opening motion of each performance. Performance 2 has no case below, so 387 is the one
        // motion it requests.
        static const int first[5] = {369, 377, 387, 388, 312};
        AL_MotionRequest(task, first[n]);
        seq = 0;
        m->step = 1;
        return BehaviorGoOn;
    }
    // Read once before the switch, so a motion requested there cannot change the answer within the
    // same call.
    const bool through = AL_MotionEnded(task) != 0;
    switch (n) {
    case 0:
        if (AL_MotionHeld(task)) {
            static const int rows[4] = {369, 371, 373, 375};
            AL_MotionRequest(task, rows[static_cast<int>(PetRand() * 3.99f)]);
        }
        break;
    case 1:
        if (AL_MotionHeld(task)) {
            const float r = PetRand();
            // One random number is split into ranges: 377 and 379 get 0.35 each, 381 and 382 get
            // 0.15 each.
            AL_MotionRequest(task, r < 0.35f ? 377 : r < 0.7f ? 379 : r < 0.85f ? 381 : 382);
        }
        break;
    case 3:
        if (through && Chance(0.1f)) AL_MotionRequest(task, 389);
        break;
    case 4:
        if (!through) break;
        // 312 goes on to 314 with probability 0.3; then 315, 316, 317 and back.
        if (seq == 0) {
            // While the roll fails, seq stays 0 and the pet remains on 312, rolling again when the
            // motion next reports its end.
            if (Chance(0.3f)) {
                AL_MotionRequest(task, 314);
                seq = 1;
            }
        } else if (seq == 1) {
            AL_MotionRequest(task, 315);
            seq = 2;
        } else if (seq == 2) {
            AL_MotionRequest(task, 316);
            seq = 3;
        } else if (seq == 3) {
            AL_MotionRequest(task, 317);
            seq = 4;
        } else {
            AL_MotionRequest(task, 312);
            seq = 0;
        }
        break;
    default: break;
    }
    return BehaviorGoOn;
}

// The hop of a mating pair: back along the heading and up.
void Hop(Task* task) {
    MoveWork* move = MoveWorkOf(task);
    if (!move) return;
    const float a = static_cast<float>(task->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
    // This replaces the velocity instead of adding to it, so the hop is the same whatever the pet
    // was doing. At heading 0 it is 0.25 towards -z and 0.8 up.
    move->velocity = {std::sin(a) * -0.25f, 0.8f, std::cos(a) * -0.25f};
}

// Looks for the pointer among the registered pets and does not read through it, so it can be asked
// about a task that may already be gone. Null gives false.
bool LivePet(const Task* t) {
    for (int n = 0; t && n < ALW_Counts[ALW_Pet]; ++n)
        if (ALW_GetTask(ALW_Pet, n) == t) return true;
    return false;
}

Task* PartnerTask(Task* task) {
    ALW_Entry* partner = ALW_GetPartnerOfCategory(task, ALW_Pet);
    return partner ? partner->task : nullptr;
}

} // namespace

int AL_BehaviorCondition0(Task* task) { return ConditionShow(task, 0); }
int AL_BehaviorCondition1(Task* task) { return ConditionShow(task, 1); }
int AL_BehaviorCondition2(Task* task) { return ConditionShow(task, 2); }
int AL_BehaviorCondition3(Task* task) { return ConditionShow(task, 3); }
int AL_BehaviorCondition4(Task* task) { return ConditionShow(task, 4); }
int AL_BehaviorCondition5(Task* task) { return ConditionShow(task, 5); }
// The index is the show number, so the order must match the rows of Shows and the cases in
// ConditionShow.
const PetBehavior AL_ConditionTable[6] = {AL_BehaviorCondition0, AL_BehaviorCondition1, AL_BehaviorCondition2,
                                          AL_BehaviorCondition3, AL_BehaviorCondition4, AL_BehaviorCondition5};

int AL_BehaviorPerform0(Task* task) { return Perform(task, 0); }
int AL_BehaviorPerform1(Task* task) { return Perform(task, 1); }
int AL_BehaviorPerform2(Task* task) { return Perform(task, 2); }
int AL_BehaviorPerform3(Task* task) { return Perform(task, 3); }
int AL_BehaviorPerform4(Task* task) { return Perform(task, 4); }
// The index is the bit number that AL_StartPerformance picks from the knowledge byte.
const PetBehavior AL_PerformanceTable[5] = {AL_BehaviorPerform0, AL_BehaviorPerform1, AL_BehaviorPerform2,
                                            AL_BehaviorPerform3, AL_BehaviorPerform4};

// Holds the same functions in the same order as SkillPlays, which AL_StartSkillPlay reads. A
// change to one table must be made in the other, and the same holds for AL_SongTable and
// SongTable.
const PetBehavior AL_SkillPlayTable[8] = {SkillPlay0, SkillPlay1, SkillPlay2, SkillPlay3,
                                           SkillPlay4, SkillPlay5, SkillPlay6, SkillPlay7};
const PetBehavior AL_SongTable[8] = {Song0, Song1, Song2, Song3, Song4, Song4, Song4, Song4};

// Returns 1 when a play was started. It returns 0 and changes nothing when there is no record,
// when no play is known, or when the pet already touches a field of this kind, so a second field
// is not laid inside the first.
int AL_StartSkillPlay(Task* task) {
    std::uint8_t* r = Record(task);
    if (!r || Touching(task, 0xA5)) return 0;
    const int bit = PickBit(r[Knowledge + 3], 8);
    if (bit < 0) return 0;
    AL_SetBehavior(task, SkillPlays[bit], -1);
    FieldAhead(task, 0xA5, 1800, 4200);
    return 1;
}

// Counts bits 0 to 4, less one, and ignores the higher bits. The result runs from -1 for no song
// to 4. For example, 0x16 has bits 1, 2 and 4 set and gives level 2, whichever songs those bits
// are.
int AL_SongLevel(std::uint8_t knowledge) {
    int level = -1;
    if (knowledge & 1u) ++level;
    for (int b = 1; b <= 4; ++b)
        if (knowledge & (1u << b)) ++level;
    return level;
}

int AL_StartSong(Task* task) {
    std::uint8_t* r = Record(task);
    if (!r || Touching(task, 0xA7)) return 0;
    const int level = AL_SongLevel(r[Knowledge + 2]);
    if (level >= 0) {
        AL_SetBehavior(task, SongTable[level], -1);
        FieldAhead(task, 0xA7, 1500, 3300);
        return 1;
    }
    // A pet that knows no song can still sing if this experience bit is set. Without it nothing
    // has been changed yet and the call fails.
    if (!(GardenGet32(r + PetOff::Experience) & (1u << 10))) return 0;
    // The test is strict, so a value of exactly -0.5 gets the light song.
    if (PetGetF(r, PetOff::AlignmentValue) < -0.5f) {
        AL_SetBehavior(task, SongDark, -1);
        FieldAhead(task, 0xA8, 1800, 3600);
    } else {
        AL_SetBehavior(task, SongLight, -1);
        FieldAhead(task, 0xA7, 1200, 2400);
    }
    return 1;
}

int AL_StartPerformance(Task* task) {
    std::uint8_t* r = Record(task);
    if (!r || Touching(task, 0xA6)) return 0;
    // Five bits are considered, matching the five performances. Higher bits in the byte are
    // ignored, so the table index stays in range.
    const int bit = PickBit(r[Knowledge + 1], 5);
    if (bit < 0) return 0;
    AL_SetBehavior(task, AL_PerformanceTable[bit], -1);
    FieldAhead(task, 0xA6, 1800, 4200);
    return 1;
}

int AL_BehaviorWatchSkillPlay(Task* task) { return Watch(task, 0xA5); }
int AL_BehaviorSongAudience(Task* task) { return Watch(task, 0xA7); }
int AL_BehaviorAudienceA(Task* task) { return Watch(task, 0xA6); }

// Differs from Watch in that it has no countdown while the field lasts. The pet keeps motion 383
// until the performance is over, then plays 574 for 180 to 300 frames.
int AL_BehaviorAudienceB(Task* task) {
    PetMindBlock* m = Mind(task);
    std::int32_t& countdown = m->local[0];
    if (m->step == 0) {
        AL_MotionRequest(task, 383);
        Face(task, 4, 3);
        m->step = 1;
    } else if (m->step == 1) {
        if (!Touching(task, 0xA6)) {
            AL_MotionRequest(task, 574);
            countdown = PetRandRange(180, 300);
            m->step = 2;
        }
    } else if (countdown-- <= 0) {
        return BehaviorDone;
    }
    return BehaviorGoOn;
}

// Runs on time alone and does not check for a field, so the reply goes on even if the song has
// stopped.
int AL_BehaviorSongReply(Task* task) {
    PetMindBlock* m = Mind(task);
    std::int32_t& countdown = m->local[0];
    if (m->step == 0) {
        if (LowPosture(task)) AL_MotionRequestOver(task, 562, 35);
        else AL_MotionRequest(task, 63);
        Face(task, Chance(0.5f) ? 1 : 3, Chance(0.5f) ? 8 : 4);
        countdown = PetRandRange(300, 600);
        m->step = 1;
    } else if (countdown-- <= 0) {
        if (Chance(0.5f)) {
            std::uint8_t* r = Record(task);
            std::uint8_t& anger = r[PetOff::Emotions - 8 + 1];
            // The sum is made as an int, so it cannot wrap in the byte before it is capped: 30
            // becomes 180, and 100 becomes 200.
            anger = static_cast<std::uint8_t>(std::min(200, anger + 150));
        }
        return BehaviorDone;
    }
    return BehaviorGoOn;
}

// ---- Mating --------------------------------------------------------------------------------------------

int AL_BehaviorMateCall(Task* task) {
    PetMindBlock* m = Mind(task);
    PetWork* pet = AL_PetWorkOf(task);
    std::int32_t& repeats = m->local[0];
    switch (m->step) {
    case 0: {
        ALO_ActivateSecondShape(task);
        const float at[3] = {task->work->position.x, task->work->position.y, task->work->position.z};
        // The life is -1 instead of a random count. Step 2 removes the field itself once a partner
        // has come.
        AL_FieldCreateChild(task, 0xAB, 20.0f, at, -1);
        m->step = 1;
        [[fallthrough]];
    }
    case 1:
        AL_MotionRequestOver(task, 62, 15);
        AL_SetEye(task, -1, 4);
        AL_SetEmotionMark(task, 4, MateCallLength - 300);
        m->timer = 0;
        m->step = 2;
        break;
    case 2: {
        const std::int32_t t = ++m->timer;
        // Halfway through the wait the breeding emotion is cleared, so it is spent even if no pet
        // answers.
        if (t == MateCallLength / 2) AL_SetEmotionValue(task, 8 + EmoBreed, 0);
        if (t >= MateCallLength) return BehaviorDone;
        ALW_Entry* self = ALW_EntryOf(task);
        if (self && self->message == 1) {
            // The message is cleared once read. Otherwise step 4 would take this same message for
            // the second one and hop too early.
            self->message = 0;
            if (Task* partner = PartnerTask(task); partner && partner->work)
                if (MoveWork* move = MoveWorkOf(task)) move->target = {partner->work->position.x, partner->work->position.y, partner->work->position.z};
            AL_MotionRequestOver(task, 48, 15);
            // Frees the calling field so that it draws no further pets, and clears the slot so
            // that the freed task is not used again.
            if (Task* field = reinterpret_cast<Task*>(pet->scratch[3])) field->exec = TaskMarkFree;
            pet->scratch[3] = 0;
            m->timer = 0;
            m->step = 3;
        }
        break;
    }
    case 3:
        // The turn begins after 30 frames, when motion 48 has already been running for a while.
        if (++m->timer > 30) MoveTurnToTarget(task, 0x400);
        if (AL_MotionEnded(task)) {
            if (!PartnerTask(task)) return BehaviorDone;
            AL_MotionRequestOver(task, 252, 15);
            m->step = 4;
        }
        break;
    case 4:
        // The message is tested before the partner. A second message that came during step 3 is
        // still waiting here, since step 3 does not read it.
        if (ALW_Entry* self = ALW_EntryOf(task); self && self->message == 1) {
            self->message = 0;
            AL_MotionRequestOver(task, 468, 15);
            AL_SetEmotionValue(task, 8 + EmoBreed, 0);
            m->timer = 0;
            m->step = 5;
        } else if (!PartnerTask(task)) {
            return BehaviorDone;
        }
        break;
    case 5:
        if (++m->timer == 20) Hop(task);
        if (AL_MotionEnded(task)) {
            // The steps that check for a partner are over by now, so breaking the link does not
            // end the behaviour. The closing motion plays without it.
            ALW_Unlink(task);
            AL_MotionRequestOver(task, 492, 15);
            repeats = PetRandRange(3, 6);
            m->timer2 = 0;
            m->step = 6;
        }
        break;
    default:
        // The end of the motion is tested first, so timer2 counts finished runs and not frames.
        if (AL_MotionEnded(task) && ++m->timer2 >= repeats) return BehaviorDone;
        break;
    }
    return BehaviorGoOn;
}

// Whether two pets' bodies (shape 1 of each) touch. The collision pass keeps
// a pet's contacts with other pets to itself (both lie in the pets' list), so
// the courting pet measures the meeting itself.
namespace {
bool CourtingBodiesTouch(Task* a, Task* b) {
    const CollisionRecord* ra = a && a->work ? a->work->collision : nullptr;
    const CollisionRecord* rb = b && b->work ? b->work->collision : nullptr;
    // A missing record or a body without a shape 1 counts as not touching.
    if (!ra || !rb || ra->shapeCount < 2 || rb->shapeCount < 2) return false;
    const CollisionShape &sa = ra->shapes[1], &sb = rb->shapes[1];
    const TaskVector &p = a->work->position, &q = b->work->position;
    const float dx = (q.x + sb.centre.x) - (p.x + sa.centre.x), dy = (q.y + sb.centre.y) - (p.y + sa.centre.y),
                dz = (q.z + sb.centre.z) - (p.z + sa.centre.z);
    const float reach = sa.a + sb.a;
    // Comparing squares avoids a square root. With radii 2 and 2 the reach is 4, so a squared
    // distance of 15 touches and 16 does not.
    return dx * dx + dy * dy + dz * dz < reach * reach;
}
} // namespace

// The egg of a courtship: once, at frame 20 of the laying step.
void AL_CourtshipLay(Task* task, Task* caller) {
    std::uint8_t genes[PetGenesSize];
    std::memset(genes, 0, sizeof genes);
    AL_GeneBreed(task, caller, genes);
    std::uint8_t* record = AL_NewPetRecord();
    if (!record) return;
    const float a = static_cast<float>(task->work->rotation[1] & 0xFFFF) * (6.2831853f / 65536.0f);
    const float at[3] = {task->work->position.x + std::sin(a) * 2.0f, task->work->position.y,
                         task->work->position.z + std::cos(a) * 2.0f};
    AL_CreateEgg(genes, record, 0, at, 0);
}

// The answering side of the mating call. The pet finds the caller through the field it touches,
// walks to it, links with it and sends the two messages that move the caller on. It lays the egg
// during its own hop.
int AL_BehaviorCourtship(Task* task) {
    PetMindBlock* m = Mind(task);
    std::int32_t& repeats = m->local[0];
    // A pointer can need two 32-bit slots, so local[2] and local[3] are both taken and must not be
    // used for anything else here. The assertion below guards that size.
    Task*& caller = reinterpret_cast<Task*&>(m->local[2]);
    static_assert(sizeof(Task*) <= 2 * sizeof(std::int32_t));
    // The caller is kept across frames and may be removed at any time, so it is looked up again on
    // each call before it is used.
    if (m->step > 0 && !LivePet(caller)) return BehaviorDone;
    switch (m->step) {
    case 0: {
        Task* call = ALO_GetHitTask(task, 1, 0xAB);
        // Without a hit the step stays 0, and the search is made again on the next call.
        if (!call) break;
        // The field is a child of the calling pet, so the parent is the one to court. If there is
        // no parent, the field itself is stored, and LivePet ends the behaviour on the next call.
        caller = call->parent ? call->parent : call;
        const int posture = AL_Posture(task);
        AL_MotionRequestOver(task, posture == 1 ? 48 : posture == 2 ? 38 : 238, 15);
        m->step = 1;
        break;
    }
    case 1:
        if (AL_MotionEnded(task)) {
            AL_MotionRequestOver(task, 120, 15);
            AL_SetEye(task, -1, 4);
            AL_SetEmotionMark(task, 4, 400);
            if (MoveWork* move = MoveWorkOf(task); move && caller && caller->work)
                move->target = {caller->work->position.x, caller->work->position.y, caller->work->position.z};
            // The link goes one way at this point, so the caller is not yet bound. The mutual link
            // is made when the two meet.
            ALW_LinkOneWay(task, caller);
            m->step = 2;
        }
        break;
    case 2: {
        MoveTurnToTarget(task, 0x200);
        // The pet moves forward only while on the ground but turns in either case. The target was
        // copied in step 1 and is not updated as it walks.
        if (OnGround(task)) MoveAlongHeading(task, 0.038f);
        ColliHitCursorReset();
        const CollisionHit* hit = ColliFindHitOnShapeByCode(task, 1, 0x81);
        const bool met = (hit && hit->other == caller) || CourtingBodiesTouch(task, caller);
        // If the caller is already linked to another pet, this one stays in step 2 and tries again
        // on the next call.
        if (met && !ALW_IsLinkedElsewhere(caller, task)) {
            ALW_Link(task, caller);
            // The link is made first, because the caller looks up its partner through it as soon
            // as it reads the message.
            ALW_SendMessage(caller, 1);
            if (GardenCurrentArea == GardenNextArea) JinglePlay("lumo_g_dance.adx");
            AL_MotionRequestOver(task, 252, 15);
            m->timer = 0;
            m->step = 3;
        }
        break;
    }
    case 3:
        if (!PartnerTask(task)) return BehaviorDone;
        if (++m->timer > 300) {
            // The second message releases the caller from its step 4. Both pets then play 468 and
            // hop at frame 20 of their own timers.
            ALW_SendMessage(caller, 1);
            AL_MotionRequestOver(task, 468, 15);
            AL_SetEmotionValue(task, 8 + EmoBreed, 0);
            m->timer = 0;
            m->step = 4;
        }
        break;
    case 4:
        // The test is for equality, so the hop and the egg happen once, though this step goes on
        // until the motion ends.
        if (++m->timer == 20) {
            Hop(task);
            AL_CourtshipLay(task, caller);
        }
        if (AL_MotionEnded(task)) {
            ALW_Unlink(task);
            AL_MotionRequestOver(task, 492, 15);
            repeats = PetRandRange(4, 7);
            m->timer2 = 0;
            m->step = 5;
        }
        break;
    default:
        if (AL_MotionEnded(task) && ++m->timer2 >= repeats) return BehaviorDone;
        break;
    }
    return BehaviorGoOn;
}
