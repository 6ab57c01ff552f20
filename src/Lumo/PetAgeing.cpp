// A pet's record changes slowly while it lives in a garden: it ages, its life
// runs down once it is grown, its body drifts toward hero or dark with the
// garden, its moods fade, its needs build up by its personality, its condition
// follows its nourishment, and what it knows of others ages. One pet is
// updated every three frames, so the work per frame stays the same however
// many pets live here. The helpers below change a record for the behaviours
// and the garden places.
#include "src/Lumo/PetMindInternal.h"

#include "platform/steam/Achievements.h"
#include "src/misc/GameGlobals.h"

using namespace petmind;

namespace {

// Changes a pet's record in place. AL_ParamScheduler picks one pet slot on every third call and
// AL_ParamUpdate runs several clocks on it, whose counters live in the record itself, so each part
// of the change keeps its own pace. The other functions adjust or read single parts of a record.
// Stored sums are held within limits first, because the fields are narrow bytes and words at fixed
// offsets. Liking flows from AL_ParamAddLike through AL_CharacterLikeAdd to AL_CharacterMet;
// skills flow from progress to level to points, after a snapshot of the old values.
constexpr std::size_t MoodCounter = 0x126, ConditionCounter = 0x128, EmotionCounter = 0x12A, Moods = 0x12C,
                      Conditions = 0x15A, KnowledgeCounter = 0x168, CharacterMemories = 0x16C, PetMemories = 0x1A4,
                      KnowledgeFlags = 0x164;

int Trait(const std::uint8_t* r, int n) { return PetTrait(r, n); }
// (P(n) + 300) x k / 300 in integers.
int Up(const std::uint8_t* r, int n, int k) { return (Trait(r, n) + 300) * k / 300; }
// The mirror of Up: with k 60, a trait of 100 gives 40 here and 80 from Up, and a trait of 0 gives
// 60 from both.
int Down(const std::uint8_t* r, int n, int k) { return (300 - Trait(r, n)) * k / 300; }

// Moods are bytes held to 0..200, so a fade larger than what is left stops at 0 instead of
// wrapping to a high value.
void MoodAdd(std::uint8_t* r, int mood, int amount) {
    r[Moods + mood] = static_cast<std::uint8_t>(Clamp(r[Moods + mood] + amount, 0, 200));
}
// Needs are 16-bit words from 0 to 10000, addressed by their index in the Emotions block. The sum
// is clamped as an int, so negative amounts are fine.
void WordAdd(std::uint8_t* r, int word, int amount) {
    const std::size_t at = PetOff::Emotions + 2 * static_cast<std::size_t>(word);
    PetPut16(r, at, static_cast<std::uint16_t>(Clamp(PetGet16(r, at) + amount, 0, 10000)));
}
// Counts a clock's counter; true (and the counter back at 0) once its old value reached the period.
bool Tick16(std::uint8_t* r, std::size_t at, int period) {
    // The call that finds the old value at the period is the one that fires, so a period of 7
    // fires on every 8th call.
    const int old = PetGet16(r, at);
    PetPut16(r, at, static_cast<std::uint16_t>(old >= period ? 0 : old + 1));
    return old >= period;
}
bool Tick32(std::uint8_t* r, std::size_t at, std::uint32_t period) {
    const std::uint32_t old = GardenGet32(r + at);
    GardenPut32(r + at, old >= period ? 0 : old + 1);
    return old >= period;
}

// Every float that shapes the body goes through here: after the clamped store, bit 2 of
// shapeRefresh marks the shape as out of date. The bit is set even when the clamp left the value
// as it was.
void AddFloat(Task* task, std::size_t at, float amount, float lo, float hi) {
    std::uint8_t* r = Record(task);
    if (!r) return;
    PetPutF(r, at, std::clamp(PetGetF(r, at) + amount, lo, hi));
    if (PetWork* pet = AL_PetWorkOf(task)) pet->shapeRefresh |= 2u;
}

// Skill increments by item kind: table A (for the garden's drive items) and table B.
constexpr std::int16_t TableA[25][8] = {
    {36, 12, 8, -24, 0, 20, 20, 0},  {40, -16, 0, 8, 0, 20, 20, 0},   {44, -4, 8, -16, 0, 20, 20, 0},
    {0, 8, 40, -16, 0, 20, 20, 0},   {-8, -8, 40, 8, 0, 20, 20, 0},   {-4, -12, 32, 16, 0, 20, 20, 0},
    {8, -16, 4, 36, 0, 20, 20, 0},   {-8, -16, 20, 36, 0, 20, 20, 0}, {-4, -8, 4, 40, 0, 20, 20, 0},
    {12, 48, -16, -12, 0, 20, 20, 0}, {0, 48, -20, 4, 0, 20, 20, 0},  {20, 60, -24, 16, 0, 20, 20, 0},
    {8, 12, 16, 12, 0, 20, 20, 0},   {8, 8, 16, 16, 0, 20, 20, 0},    {20, 16, 4, 8, 0, 20, 20, 0},
    {32, 0, 8, 24, 0, 20, 20, 0},    {8, 8, 32, 16, 0, 20, 20, 0},    {8, 40, 8, 8, 0, 20, 20, 0},
    {20, 4, 8, 32, 0, 20, 20, 0},    {16, 12, 36, 0, 0, 20, 20, 0},   {12, 32, 4, 16, 0, 20, 20, 0},
    {24, 0, 0, 0, 0, 40, 20, 0},     {0, 0, 24, 0, 0, 40, 20, 0},     {0, 0, 0, 24, 0, 40, 20, 0},
    {0, 24, 0, 0, 0, 40, 20, 0},
};
// There are 24 rows here against 25 in table A, so AL_SkillGain checks the kind against a limit
// for each table. No entry in either table is above 100, which is what lets a single subtraction
// of 100 settle a gain.
constexpr std::int16_t TableB[24][8] = {
    {0, 0, 0, 0, 40, 0, 0, 0},     {0, 0, 0, 0, 99, 0, 0, 0},      {0, 0, 0, 0, 40, 0, 0, 0},
    {0, 0, 0, 0, 50, 0, 0, 0},     {0, 0, 0, 0, 30, 0, 0, 0},      {0, 0, 0, 0, 40, 0, 0, 0},
    {0, 0, 0, 0, 40, 0, 0, 0},     {0, 0, 0, 0, 40, 0, 0, 0},      {0, 0, 0, 0, 40, 0, 0, 0},
    {0, 0, 0, 0, 40, 0, 0, 0},     {0, 0, 0, 0, 40, 0, 0, 0},      {50, 50, 50, 50, 50, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 50, 0},     {30, -20, -20, 30, 10, 0, 0, 0}, {20, 50, -10, -10, 30, 0, 0, 0},
    {40, -30, 40, -30, 20, 0, 0, 0}, {0, -10, 30, 40, 20, 0, 0, 0}, {-20, 30, 30, -20, 10, 0, 0, 0},
    {-30, 40, -30, 40, 20, 0, 0, 0}, {30, 10, 30, 20, -50, 0, 0, 0}, {0, 0, 0, 0, 50, 50, 0, 0},
    {0, 0, 0, 0, 80, 100, 0, 0},   {0, 0, 0, 0, 40, 40, 0, 0},     {0, 0, 0, 0, 40, 40, 0, 0},
};

} // namespace

// Goes round 32 slots at three frames each, so a given pet comes up once in 96 calls. An empty
// slot still uses its turn, which keeps the pace of ageing the same however many pets there are.
void AL_ParamScheduler() {
    if (++ALW_PetUpdateFrame < 3) return;
    ALW_PetUpdateFrame = 0;
    if (Task* pet = ALW_Entries[ALW_Pet][ALW_PetUpdateSlot % 32].task) AL_ParamUpdate(pet);
    ++ALW_PetUpdateSlot;
}

// The periods below count updates of this pet, not frames. Without a record or the ageing flag
// nothing moves, not even the counters, so a paused pet resumes where it stopped.
void AL_ParamUpdate(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record || !(pet->flags & PetFlagAgeing)) return;
    std::uint8_t* r = pet->record;
    const int type = r[PetOff::Type];
    const std::int32_t area = GardenCurrentArea;
    // Ageing.
    if (Tick32(r, PetOff::AgeingCounter, 120)) {
        // Age saturates at 65535: the sum is made as an int and cut before it is stored, so it
        // cannot wrap to 0.
        PetPut16(r, PetOff::Age, static_cast<std::uint16_t>(std::min(PetGet16(r, PetOff::Age) + 1, 65535)));
        if (type == PetTypeChild) {
            // A child gains 1/60 a tick, so growth goes from 0 to 1 in 60 ticks. In the hero or
            // dark garden its alignment moves half as fast, 120 ticks from 0 to either end.
            AL_ParamAddGrowth(task, 1.0f / 60.0f);
            if (area == AreaHero) AL_ParamAddAlignment(task, 1.0f / 120.0f);
            if (area == AreaDark) AL_ParamAddAlignment(task, -1.0f / 120.0f);
        } else {
            const int adultAge = std::min(PetGet16(r, PetOff::AdultAge) + 1, 65535);
            PetPut16(r, PetOff::AdultAge, static_cast<std::uint16_t>(adultAge));
            if (type < 20) {
                // The loss grows with adult age: at 50 it is (50 + 100) / 15 = 10 points a tick,
                // at 500 it is 40. Types from 20 up skip this block and lose no life here.
                const int life = std::max(0, PetGet16(r, PetOff::Life) - (adultAge + 100) / 15);
                PetPut16(r, PetOff::Life, static_cast<std::uint16_t>(life));
                // LifeMax is only lowered, here and in AL_ParamAddLife, so it follows life down
                // and stays there when life is raised again.
                if (life < PetGet16(r, PetOff::LifeMax)) PetPut16(r, PetOff::LifeMax, static_cast<std::uint16_t>(life));
            }
            AL_ParamAddGrowth(task, 1.0f / 240.0f);
            // Added to the step above, the hero garden doubles an adult's growth to 1/120 a tick,
            // while the dark garden cancels it below the upper limit.
            if (area == AreaHero) AL_ParamAddGrowth(task, 1.0f / 240.0f);
            if (area == AreaDark) AL_ParamAddGrowth(task, -1.0f / 240.0f);
        }
        if (GameRand() % 6000 == 0) {
            // The factor just under 6 keeps even a draw of 1.0 at index 5. A draw of 3 changes
            // nothing, and a condition that is already running is not restarted.
            const int c = static_cast<int>(PetRand() * 5.9999f);
            if (c != 3 && r[Conditions + c] == 0) r[Conditions + c] = static_cast<std::uint8_t>(-100);
        }
    }
    // Moods fade.
    if (Tick16(r, MoodCounter, 7)) {
        // Each fade is clamped on its own. With traits at 0 every call takes 4, so mood 1 loses 12
        // a tick and mood 0 loses 4 whatever the personality.
        MoodAdd(r, 0, -4);
        MoodAdd(r, 1, -Down(r, 2, 4));
        MoodAdd(r, 1, -Up(r, 1, 4));
        MoodAdd(r, 1, -Up(r, 11, 4));
        for (int mood : {2, 3}) {
            MoodAdd(r, mood, -Up(r, 2, 4));
            MoodAdd(r, mood, -Up(r, 11, 4));
        }
        MoodAdd(r, 4, -Up(r, 11, 4));
        MoodAdd(r, 5, -Up(r, 7, 4));
        MoodAdd(r, 6, -Up(r, 0, 4));
        MoodAdd(r, 6, -Up(r, 12, 4));
    }
    // Needs build up.
    if (Tick16(r, EmotionCounter, 10)) {
        // Tiredness is read before its own increase further down. At the full 10000 it makes
        // sleepiness build about 1.6 times as fast.
        const float tire = static_cast<float>(PetEmotion(r, EmoTire));
        WordAdd(r, EmoSleepy, static_cast<int>(static_cast<float>(Up(r, 3, 90)) * (1.0f + tire * 0.00006f)));
        WordAdd(r, EmoHunger, Up(r, 6, 70));
        // Only types 3 to 19 build up this need; for the others it is left as it stands.
        if (type >= 3 && type <= 19) WordAdd(r, EmoBreed, Up(r, 5, 12));
        WordAdd(r, EmoTedious, Up(r, 0, 60));
        WordAdd(r, EmoTedious, Up(r, 2, 30));
        WordAdd(r, EmoTedious, Down(r, 11, 30));
        // Boredom at its ceiling has a small chance on each tick to drop back to 6000, so it does
        // not stay pinned at 10000.
        if (PetEmotion(r, EmoTedious) > 9999 && PetRand() < 0.1f)
            PetPut16(r, PetOff::Emotions + 2 * EmoTedious, 6000);
        WordAdd(r, EmoLonely, Down(r, 4, 60));
        WordAdd(r, EmoTire, Down(r, 5, 10));
        WordAdd(r, EmoNourish, -36);
        // The tests see nourishment after the loss of 36, so 9030 has become 8994 and earns
        // nothing. The effects add up: nourishment at 500, stress at 9000 and mood 5 at 150
        // together cost 120 + 60 + 300 = 480.
        if (PetEmotion(r, EmoNourish) > 9000) WordAdd(r, EmoCondition, 80);
        if (PetEmotion(r, EmoNourish) < 1000) WordAdd(r, EmoCondition, -120);
        if (PetEmotion(r, EmoStress) > 8000) WordAdd(r, EmoCondition, -60);
        if (r[Moods + 5] > 100) WordAdd(r, EmoCondition, -300);
        // Thirst ignores personality: from 0 it is full after 67 ticks.
        WordAdd(r, EmoThirsty, 150);
    }
    // Struck conditions recover.
    if (Tick16(r, ConditionCounter, 80)) {
        for (int c = 0; c < 6; ++c) {
            // The byte must be read as signed, since a struck condition is stored as -100. It
            // moves one step towards 0 from either side, so full recovery takes 100 ticks.
            const int v = static_cast<std::int8_t>(r[Conditions + c]);
            r[Conditions + c] = static_cast<std::uint8_t>(v < 0 ? v + 1 : v > 0 ? v - 1 : 0);
        }
    }
    AL_MemoryAge(task);
}

// Has its own clock, which advances once per call, so a second caller would make memories age
// faster. The word at offset 2 of each entry rises by 16 a tick and stops at 50000;
// AL_CharacterMet lowers it again for characters.
void AL_MemoryAge(Task* task) {
    std::uint8_t* r = Record(task);
    if (!r || !Tick32(r, KnowledgeCounter, 10)) return;
    for (int i = 0; i < 6; ++i) {
        std::uint8_t* m = r + CharacterMemories + 6 * i + 2;
        GardenPut16(m, static_cast<std::uint16_t>(std::min(GardenGet16(m) + 16, 50000)));
    }
    for (int i = 0; i < 20; ++i) {
        std::uint8_t* m = r + PetMemories + 28 * i + 2;
        GardenPut16(m, static_cast<std::uint16_t>(std::min(GardenGet16(m) + 16, 50000)));
    }
}

// The upper limit is 1.2, not 1, so growth can run on past 1.
void AL_ParamAddGrowth(Task* task, float amount) { AddFloat(task, PetOff::Growth, amount, 0.0f, 1.2f); }
void AL_ParamAddAxisA(Task* task, float amount) { AddFloat(task, PetOff::AxisA, amount, -1.0f, 1.0f); }
void AL_ParamAddAxisB(Task* task, float amount) { AddFloat(task, PetOff::AxisB, amount, -1.0f, 1.0f); }
void AL_ParamAddAlignment(Task* task, float amount) { AddFloat(task, PetOff::AlignmentValue, amount, -1.0f, 1.0f); }

// Takes losses as well as gains, and a loss can pull LifeMax down with it.
void AL_ParamAddLife(Task* task, int amount) {
    std::uint8_t* r = Record(task);
    if (!r) return;
    const int life = Clamp(PetGet16(r, PetOff::Life) + amount, 0, 9999);
    PetPut16(r, PetOff::Life, static_cast<std::uint16_t>(life));
    if (life < PetGet16(r, PetOff::LifeMax)) PetPut16(r, PetOff::LifeMax, static_cast<std::uint16_t>(life));
}

// An entry is six bytes: signed liking in byte 0, wariness in byte 1, the ageing word at 2 and the
// count of meetings at 4. Callers rely on the null result for a missing record or a character
// outside 0..5.
std::uint8_t* AL_CharacterMemory(std::uint8_t* record, int character) {
    if (!record || character < 0 || character > 5) return nullptr;
    return record + CharacterMemories + 6 * character;
}

// Gives 0 when there is no player or the id lies outside 0..5, so the result is always an index
// that AL_CharacterMemory accepts.
int AL_CurrentCharacter() {
    if (!PlayerTaskWorkAt(0)) return 0;
    const int id = PlayerCharacter[0];
    return id < 0 || id > 5 ? 0 : id;
}

// The liking is kept in whole points (-100..100) and the amounts come in
// hundredths of it: a stroke's 0.05 is 5 points.
void AL_ParamAddLike(Task* task, float amount, float alignmentStep) {
    std::uint8_t* r = Record(task);
    if (!r) return;
    // The cast drops fractions, so an amount below 0.01 gives 0 points, yet it still counts as a
    // meeting and shows the mark.
    const int points = static_cast<int>(amount * 100.0f);
    const int like = Clamp(static_cast<std::int16_t>(PetGet16(r, PetOff::Liking)) + points, -100, 100);
    PetPut16(r, PetOff::Liking, static_cast<std::uint16_t>(static_cast<std::int16_t>(like)));
    if (PlayerTaskWorkAt(0)) {
        // The raw id is read here because AL_CurrentCharacter would turn 8, and any other id above
        // 5, into 0. Ids not listed leave the alignment alone.
        const int c = PlayerCharacter[0];
        if (c == 0 || c == 2 || c == 4 || c == 8) AL_ParamAddAlignment(task, alignmentStep);
        if (c == 1 || c == 3 || c == 5) AL_ParamAddAlignment(task, -alignmentStep);
    }
    AL_CharacterLikeAdd(task, points);
    AL_SetEmotionMark(task, amount > 0.0f ? 4 : 5, 180);
}

// A gain also lowers wariness by an amount that depends on traits and not on the size of the gain:
// 20 with both traits at 0. A loss leaves wariness as it is.
void AL_CharacterLikeAdd(Task* task, int amount) {
    std::uint8_t* r = Record(task);
    std::uint8_t* m = AL_CharacterMemory(r, AL_CurrentCharacter());
    if (!m) return;
    m[0] = static_cast<std::uint8_t>(static_cast<std::int8_t>(Clamp(static_cast<std::int8_t>(m[0]) + amount, -100, 100)));
    if (amount > 0) m[1] = static_cast<std::uint8_t>(Clamp(m[1] - Up(r, 2, 10) - Up(r, 11, 10), 0, 200));
    AL_CharacterMet(task);
}

// The amount is weighed by two traits and both shares are added: 10 becomes 20 with the traits at
// 0, and 6 + 6 = 12 with both at 100. This does not count as a meeting.
void AL_CharacterWarinessAdd(Task* task, int amount) {
    std::uint8_t* r = Record(task);
    std::uint8_t* m = AL_CharacterMemory(r, AL_CurrentCharacter());
    if (!m) return;
    m[1] = static_cast<std::uint8_t>(Clamp(m[1] + Down(r, 11, amount) + Down(r, 2, amount), 0, 200));
}

void AL_CharacterMet(Task* task) {
    std::uint8_t* m = AL_CharacterMemory(Record(task), AL_CurrentCharacter());
    if (!m) return;
    GardenPut16(m + 4, static_cast<std::uint16_t>(std::min(GardenGet16(m + 4) + 1, 65535)));
    // Cuts the ageing word to about two thirds in whole numbers, dividing first: 100 becomes 33 x
    // 2 = 66.
    GardenPut16(m + 2, static_cast<std::uint16_t>(GardenGet16(m + 2) / 3 * 2));
}

// Keeps the values from before a gain in the pet's work, so it has to run before the record is
// changed.
void AL_SkillSnapshot(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    for (int s = 0; s < PetSkills; ++s) {
        pet->skillProgress[s] = pet->record[PetOff::SkillProgress + s];
        pet->skillLevel[s] = pet->record[PetOff::SkillLevel + s];
        pet->skillPoints[s] = PetGet16(pet->record, PetOff::SkillPoints + 2 * static_cast<std::size_t>(s));
    }
}

void AL_SkillGainPoints(std::uint8_t* record, int skill) {
    const std::size_t at = PetOff::SkillPoints + 2 * static_cast<std::size_t>(skill);
    // A higher grade earns more per level: grade 3 gives 9 + 11 = 20 plus the random part. The
    // total stops at 4000. The record and the skill are used unchecked, so the caller must pass
    // valid ones.
    const int points = PetGet16(record, at) + 3 * record[PetOff::SkillGrade + skill] + 11 + PetRandRange(0, 4);
    PetPut16(record, at, static_cast<std::uint16_t>(std::min(points, 4000)));
}

// Adds one table row to the progress bytes, then turns full bars into levels and points. Table 2
// reads TableA; any other number reads TableB, and 3 takes only a quarter of it.
void AL_SkillGain(Task* task, int kind, int table, int bonus) {
    std::uint8_t* r = Record(task);
    if (!r || kind < 0 || kind >= (table == 2 ? 25 : 24)) return;
    AL_SkillSnapshot(task);
    const std::int16_t* row = table == 2 ? TableA[kind] : TableB[kind];
    for (int s = 0; s < PetSkills; ++s) {
        int add = row[s];
        // Splits a row into four portions: 50 gives 12 without the bonus and 14 with it, so three
        // plain calls and one with the bonus add up to 50 again.
        if (table == 3) add = add / 4 + (bonus ? add % 4 : 0);
        // Progress stops at 0, so a negative entry never costs a level. From at most 99 with at
        // most 100 added, the sum still fits the byte.
        r[PetOff::SkillProgress + s] = static_cast<std::uint8_t>(std::max(0, r[PetOff::SkillProgress + s] + add));
    }
    for (int s = 0; s < PetSkills; ++s) {
        if (r[PetOff::SkillProgress + s] <= 99) continue;
        // The sum is at most 199, so one subtraction leaves 0..99 and a gain raises a skill by one
        // level at most. At level 99 the bar rests at 99 and no more points are earned.
        if (r[PetOff::SkillLevel + s] < 99) {
            r[PetOff::SkillProgress + s] = static_cast<std::uint8_t>(r[PetOff::SkillProgress + s] - 100);
            ++r[PetOff::SkillLevel + s];
            AL_SkillGainPoints(r, s);
        } else {
            r[PetOff::SkillProgress + s] = 99;
        }
    }
    // Only the first five skills count, at the levels reached just now. Once they qualify, each
    // later gain makes the request again.
    bool all = true;
    for (int s = 0; s < 5; ++s) all = all && r[PetOff::SkillLevel + s] >= 10;
    // The platform's achievement 2; the request itself refuses save data of another user.
    if (all) AchievementRequest(2, 1);
}

// Outside the three listed areas the points count threefold: 500 becomes 1500. A skill out of
// range is read as skill 0.
std::int32_t AL_SkillPointsForRace(Task* task, int skill) {
    const std::uint8_t* r = Record(task);
    if (!r) return 0;
    if (skill < 0 || skill >= 8) skill = 0;
    const std::int32_t points = PetGet16(r, PetOff::SkillPoints + 2 * static_cast<std::size_t>(skill));
    const std::int32_t area = GardenCurrentArea;
    return area == AreaKinder || area == AreaKarateInside || area == AreaKarate ? points : points * 3;
}

int AL_PetTypeGroup(Task* task) {
    const std::uint8_t* r = AL_PetRecordOf(task);
    if (!r) return -1;
    const int type = r[PetOff::Type];
    if (type == 0 || type == 3 || type == 4) return -1;
    if (type == 1 || type >= 23) return 0;
    if (type == 2) return 1;
    if (type >= 20) return 7;
    // Types 5 to 19 form groups of three: 5..7 give 2, 8..10 give 3, and so on up to 17..19, which
    // give 6. Types 20..22 were taken out above as group 7.
    return (type - 5) / 3 + 2;
}

int AL_PetSide(Task* task) {
    const std::uint8_t* r = AL_PetRecordOf(task);
    const int type = r ? r[PetOff::Type] : 0;
    if (type < 6 || type > 22) return 0;
    // From type 6 on the sides repeat every three types: 6, 9 and up to 21 give 1 (hero), 7, 10
    // and up to 22 give 2 (dark), and those between give 0.
    return (type - 6) % 3 == 0 ? 1 : (type - 7) % 3 == 0 ? 2 : 0;
}
int AL_IsHeroType(Task* task) { return AL_PetSide(task) == 1 ? 1 : 0; }
int AL_IsDarkType(Task* task) { return AL_PetSide(task) == 2 ? 1 : 0; }

int AL_RecordFlagTest(Task* task, int bit) {
    const std::uint8_t* r = AL_PetRecordOf(task);
    // A bit outside the 16-bit word reads as not set, which also keeps the shift in range.
    if (!r || bit < 0 || bit >= 16) return 0;
    return (PetGet16(r, KnowledgeFlags) >> bit) & 1;
}
