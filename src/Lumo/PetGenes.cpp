// The pet record's typed fields, the compact look of a pet, and the genes: fresh
// genes for a pet without parents, breeding, birth (the genes turned into the
// record's values), rebirth, grade raises and genes rebuilt for records that came
// from the handheld link. The record is a slot of the garden file: every field is
// read and written little-endian at its fixed offset.
#include "src/Lumo/Lumo.h"

#include "src/misc/GameRand.h"

#include <cmath>
#include <cstring>
#include <utility>

namespace {

// Gives 0 up to just under 1 as long as GameRand stays below 32768; the index arithmetic below
// depends on never reaching 1.
float Draw() { return static_cast<float>(GameRand()) / 32768.0f; }
// A random value 0..n.
int Upto(int n) { return static_cast<int>(Draw() * (static_cast<float>(n) + 0.9999f)); }
// One allele of a pair: the second when trunc(r x c) is 1.
std::uint8_t PickAllele(const std::uint8_t* pair, float c) { return static_cast<int>(Draw() * c) == 1 ? pair[1] : pair[0]; }
// Both stay under 2 so that the truncated product is only 0 or 1. With 1.99 the second allele wins
// from a draw of about 0.5025, with 1.9999 from about 0.5, so the choice is close to even.
constexpr float MixPick = 1.99f, OtherPick = 1.9999f;

// With two equal alleles, any later pick is certain to give v.
void BothAlleles(std::uint8_t* pair, int v) { pair[0] = pair[1] = static_cast<std::uint8_t>(v); }

// The three grade schemes of a pet without parents.
void FreshGrades(std::uint8_t* genes) {
    std::uint8_t* grades = genes + GeneOff::Grades;
    const float r = Draw();
    if (r < 0.33f) {
        // Ten random swaps shuffle the grades 0 to 4 over the first five skills. Pairs beyond
        // those are not written and keep the zero that AL_ParamInitNew put there.
        int values[5] = {0, 1, 2, 3, 4};
        for (int i = 0; i < 10; ++i) {
            const int a = Upto(4), b = Upto(4);
            std::swap(values[a], values[b]);
        }
        for (int s = 0; s < 5; ++s) BothAlleles(grades + 2 * s, values[s]);
    } else if (r < 0.66f) {
        for (int s = 0; s < PetSkills; ++s) BothAlleles(grades + 2 * s, 1 + Upto(2));
    } else {
        // Hands out 14 single raises over eight pairs. Only a raise that succeeds is counted, so a
        // draw that lands on a pair already at 5 is simply repeated; the pairs have room for 40,
        // so the loop can end. It counts up from what is stored, so the grades must be zero
        // beforehand.
        for (int raised = 0; raised < 14;) {
            std::uint8_t* pair = grades + 2 * Upto(7);
            if (pair[0] < 5) {
                BothAlleles(pair, pair[0] + 1);
                ++raised;
            }
        }
    }
}

// Draws each allele separately, so the two of a pair often differ: life 0 to 9, personality 0 to
// 4, tastes 0 to 5. Colour genes are not touched and stay as the caller left them.
void FreshRest(std::uint8_t* genes) {
    for (int i = 0; i < 2; ++i) genes[GeneOff::Life + i] = static_cast<std::uint8_t>(Upto(9));
    for (int i = 0; i < 2 * PetTraits; ++i) genes[GeneOff::Personality + i] = static_cast<std::uint8_t>(Upto(4));
    for (int i = 0; i < 2 * PetTastes; ++i) genes[GeneOff::Tastes + i] = static_cast<std::uint8_t>(Upto(5));
}

// Personality trait i = (a random allele - 2) x 40.
void TraitsFromGenes(std::uint8_t* record, const std::uint8_t* genes) {
    // Alleles 0 to 4 become -80, -40, 0, 40 and 80. The value is stored as a signed byte, so -80
    // is held as 0xB0 and has to be read back through PetTrait.
    for (int i = 0; i < PetTraits; ++i) {
        const int allele = PickAllele(genes + GeneOff::Personality + 2 * i, MixPick);
        record[PetOff::Personality + i] = static_cast<std::uint8_t>(static_cast<std::int8_t>((allele - 2) * 40));
    }
}

// Of the values that genes can give, only -80 and 80 leave the middle class; -40, 0 and 40 all
// fall in class 1.
int TraitClass(int x) { return x < -45 ? 0 : x >= 45 ? 2 : 1; }

// Both tables have 27 entries, one for each combination of three trait classes, and share the
// index worked out in AL_GeneApply.
constexpr std::uint8_t DefaultEyes[27] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 9, 0, 0, 0, 0, 4, 0, 0, 4, 10, 10, 10, 9, 0, 4, 0, 4, 4};
constexpr std::uint8_t DefaultMouths[27] = {0, 0, 4, 8, 0, 4, 0, 0, 3, 0, 1, 1, 0, 0, 0, 0, 3, 3, 0, 1, 1, 0, 4, 4, 3, 3, 3};

struct EggColours {
    int colour, monotone, jewel, shiny;
};
// The colour genes an egg code gives (codes above 68 are never made: none).
EggColours EggCodeColours(int code) {
    // Each range is shifted so that its first code gives value 1. Code 30 gives colour 3, monotone
    // and shiny; code 54 gives jewel 1 and code 68 jewel 15.
    if (code >= 1 && code <= 13) return {code, 1, 0, 0};
    if (code >= 14 && code <= 26) return {code - 13, 0, 0, 0};
    if (code == 27) return {0, 0, 0, 1};
    if (code >= 28 && code <= 40) return {code - 27, 1, 0, 1};
    if (code >= 41 && code <= 53) return {code - 40, 0, 0, 1};
    if (code >= 54 && code <= 68) return {0, 0, code - 53, 0};
    return {0, 0, 0, 0};
}

// One of a pair where a 0 allele gives way to the other; both set: a random one.
std::uint8_t Dominant(const std::uint8_t* pair) {
    if (pair[0] == 0) return pair[1];
    if (pair[1] == 0) return pair[0];
    return PickAllele(pair, OtherPick);
}

// Only 1 to 11 count as a colour; for other values the callers leave the jewel genes at zero.
bool HandheldColoured(const std::uint8_t* record) {
    return record[PetOff::HandheldColour] >= 1 && record[PetOff::HandheldColour] <= 11;
}

} // namespace

// ---- Typed fields ----------------------------------------------------------------------------------

float PetGetF(const std::uint8_t* record, std::size_t offset) { return GardenGetF(record + offset); }
void PetPutF(std::uint8_t* record, std::size_t offset, float v) { GardenPutF(record + offset, v); }
std::uint16_t PetGet16(const std::uint8_t* record, std::size_t offset) { return GardenGet16(record + offset); }
void PetPut16(std::uint8_t* record, std::size_t offset, std::uint16_t v) { GardenPut16(record + offset, v); }
// The cast matters: a stored 0xB0 must come back as -80, not 176.
std::int8_t PetTrait(const std::uint8_t* record, int trait) {
    return static_cast<std::int8_t>(record[PetOff::Personality + trait]);
}
std::uint16_t PetEmotion(const std::uint8_t* record, int word) {
    return GardenGet16(record + PetOff::Emotions + 2 * static_cast<std::size_t>(word));
}

// ---- The look ------------------------------------------------------------------------------------

void AL_LookMake(const std::uint8_t* record, PetLook* look) {
    look->type = record[PetOff::Type];
    look->eye = record[PetOff::DefaultEye];
    look->mouth = record[PetOff::DefaultMouth];
    look->headBall = record[PetOff::HeadBall];
    look->hat = record[PetOff::Hat];
    look->ghost = record[PetOff::Ghost];
    look->accessory = record[PetOff::Accessory];
    look->colour = record[PetOff::Colour];
    look->monotone = record[PetOff::Monotone];
    look->jewel = record[PetOff::JewelTexture];
    look->shiny = record[PetOff::Shiny];
    std::memcpy(look->parts, record + PetOff::Parts, PetPartSlots);
    // The floats are packed as 16-bit integers in steps of 0.0001, so they must lie within about
    // -3.2768 to 3.2767. Digits beyond the fourth decimal are cut off: 0.12345 becomes 1234 and
    // returns from AL_LookApply as 0.1234.
    look->axisA = static_cast<std::int16_t>(PetGetF(record, PetOff::AxisA) * 10000.0f);
    look->axisB = static_cast<std::int16_t>(PetGetF(record, PetOff::AxisB) * 10000.0f);
    look->alignment = static_cast<std::int16_t>(PetGetF(record, PetOff::AlignmentValue) * 10000.0f);
    look->growth = static_cast<std::int16_t>(PetGetF(record, PetOff::Growth) * 10000.0f);
    std::memcpy(look->name, record + PetOff::Name, 8);
    // Seven skills are carried; AL_LookApply must use the same count.
    for (int s = 0; s < 7; ++s) look->points[s] = PetGet16(record, PetOff::SkillPoints + 2 * static_cast<std::size_t>(s));
}

// The reverse of AL_LookMake. It writes just the fields a look carries, so grades, emotions, genes
// and the rest of the record keep what they held. A new field has to be added to both functions.
void AL_LookApply(const PetLook* look, std::uint8_t* record) {
    record[PetOff::Type] = look->type;
    record[PetOff::DefaultEye] = look->eye;
    record[PetOff::DefaultMouth] = look->mouth;
    record[PetOff::HeadBall] = look->headBall;
    record[PetOff::Hat] = look->hat;
    record[PetOff::Ghost] = look->ghost;
    record[PetOff::Accessory] = look->accessory;
    record[PetOff::Colour] = look->colour;
    record[PetOff::Monotone] = look->monotone;
    record[PetOff::JewelTexture] = look->jewel;
    record[PetOff::Shiny] = look->shiny;
    std::memcpy(record + PetOff::Parts, look->parts, PetPartSlots);
    PetPutF(record, PetOff::AxisA, look->axisA * 0.0001f);
    PetPutF(record, PetOff::AxisB, look->axisB * 0.0001f);
    PetPutF(record, PetOff::AlignmentValue, look->alignment * 0.0001f);
    PetPutF(record, PetOff::Growth, look->growth * 0.0001f);
    std::memcpy(record + PetOff::Name, look->name, 8);
    for (int s = 0; s < 7; ++s) PetPut16(record, PetOff::SkillPoints + 2 * static_cast<std::size_t>(s), look->points[s]);
}

// ---- Genes ---------------------------------------------------------------------------------------

void AL_ParamInitNew(std::uint8_t* genes) {
    // Clearing comes first because FreshGrades relies on zeroed grades, and because the colour
    // genes, the egg code and the applied mark are not set by the two calls below.
    std::memset(genes, 0, PetGenesSize);
    FreshGrades(genes);
    FreshRest(genes);
}

void AL_GeneMix(const std::uint8_t* a, const std::uint8_t* b, std::uint8_t* child) {
    // Built in a local buffer, so child may be the same memory as a or b. Bytes outside the allele
    // pairs come out as zero and are not inherited.
    std::uint8_t mixed[PetGenesSize] = {};
    for (std::size_t at = GeneOff::Grades; at < GeneOff::PairsEnd; at += 2) {
        // The first allele comes from a and the second from b: parents {1, 4} and {2, 3} give 1 or
        // 4 followed by 2 or 3.
        mixed[at] = PickAllele(a + at, MixPick);
        mixed[at + 1] = PickAllele(b + at, MixPick);
    }
    std::memcpy(child, mixed, PetGenesSize);
}

void AL_GeneBreed(Task* a, Task* b, std::uint8_t* child) {
    const std::uint8_t* ra = AL_PetRecordOf(a);
    const std::uint8_t* rb = AL_PetRecordOf(b);
    // Without both records child is left unwritten, so the caller must not count on it being
    // filled.
    if (!ra || !rb) return;
    std::uint8_t ga[PetGenesSize], gb[PetGenesSize];
    std::memcpy(ga, ra + PetOff::Genes, PetGenesSize);
    std::memcpy(gb, rb + PetOff::Genes, PetGenesSize);
    AL_GeneMix(ga, gb, child);
}

// Used at birth and again at rebirth. Needs start at random levels, hunger between 3000 and 8999,
// so that pets made together do not all want the same thing at once.
void AL_EmotionInit(std::uint8_t* record) {
    const auto put = [record](int word, int v) {
        PetPut16(record, PetOff::Emotions + 2 * static_cast<std::size_t>(word), static_cast<std::uint16_t>(v));
    };
    put(EmoSleepy, Upto(4999));
    put(EmoSleepDepth, 0);
    put(EmoHunger, 3000 + Upto(5999));
    put(EmoBreed, Upto(999));
    put(EmoTedious, Upto(4999));
    put(EmoLonely, 0);
    put(EmoTire, Upto(7999));
    put(EmoStress, 0);
    put(EmoNourish, 10000);
    put(EmoCondition, 10000);
    put(EmoThirsty, 0);
}

// Works on the genes as well as the record: it sets the applied mark and turns an egg code into
// colour genes. An active save block is required, since the serial counter is read from it without
// a null test.
void AL_GeneApply(std::uint8_t* record, std::uint8_t* genes) {
    std::uint8_t* block = AL_SaveGetActive();
    genes[GeneOff::Applied] = 1;
    record[PetOff::Type] = PetTypeChild;
    record[PetOff::Presence] = 0xFF;
    std::memcpy(record + PetOff::Identity, AL_SaveGetGardenId(), 8);
    std::memset(record + PetOff::AfterIdentity, 0, 8);
    // The record takes the current serial and the counter moves on, so the next birth in this
    // garden gets a different number.
    const std::uint32_t serial = GardenGet32(block + GardenOff::PetSerial);
    GardenPut32(record + PetOff::Serial, serial);
    GardenPut32(block + GardenOff::PetSerial, serial + 1);
    PetPut16(record, PetOff::SkillPoints + 2 * 4, 0);
    for (int s = 0; s < PetSkills; ++s) {
        const std::uint8_t* pair = genes + GeneOff::Grades + 2 * s;
        // The higher allele shows in about 70 percent of births: a pair {2, 4} gives grade 4 then
        // and grade 2 otherwise. The pair itself is unchanged, so either grade can still be passed
        // on.
        const std::uint8_t hi = pair[0] > pair[1] ? pair[0] : pair[1];
        const std::uint8_t lo = pair[0] > pair[1] ? pair[1] : pair[0];
        record[PetOff::SkillGrade + s] = Draw() < 0.7f ? hi : lo;
    }
    const std::uint8_t* life = genes + GeneOff::Life;
    // The larger allele counts, so fresh genes give a life from 3000 to 3900.
    const int life0 = 3000 + 100 * (life[0] > life[1] ? life[0] : life[1]);
    PetPut16(record, PetOff::Life, static_cast<std::uint16_t>(life0));
    PetPut16(record, PetOff::LifeMax, static_cast<std::uint16_t>(life0));
    for (auto [gene, field] : {std::pair{GeneOff::AxisA, PetOff::AxisA}, std::pair{GeneOff::AxisB, PetOff::AxisB},
                               std::pair{GeneOff::Alignment, PetOff::AlignmentValue}}) {
        const auto allele = static_cast<std::int8_t>(PickAllele(genes + gene, OtherPick));
        PetPutF(record, field, static_cast<float>(allele) * 0.0f);
    }
    AL_EmotionInit(record);
    TraitsFromGenes(record, genes);
    for (int t = 0; t < PetTastes; ++t) record[PetOff::Tastes + t] = PickAllele(genes + GeneOff::Tastes + 2 * t, OtherPick);
    // The three trait classes are read as base 3 digits, which keeps n within 0 to 26. Traits 80,
    // 0 and -80 for indices 0, 1 and 2 give classes 2, 1 and 0, so n is 0 + 3 + 2 = 5.
    // TraitsFromGenes must have run before this.
    const int n = 9 * TraitClass(PetTrait(record, 2)) + 3 * TraitClass(PetTrait(record, 1)) + TraitClass(PetTrait(record, 0));
    record[PetOff::DefaultEye] = DefaultEyes[n];
    record[PetOff::DefaultMouth] = DefaultMouths[n];
    // An egg code replaces the inherited colour genes with equal pairs, so the picks below are
    // certain and the colour can be passed on to children. The code moves to the record and is
    // cleared in the genes, so that it is used once. This has to come before the colour fields are
    // filled.
    if (const int code = genes[GeneOff::EggCode]; code >= 1 && code <= 68) {
        const EggColours c = EggCodeColours(code);
        BothAlleles(genes + GeneOff::Colour, c.colour);
        BothAlleles(genes + GeneOff::Monotone, c.monotone);
        BothAlleles(genes + GeneOff::Jewel, c.jewel);
        BothAlleles(genes + GeneOff::Shiny, c.shiny);
        record[PetOff::EggCode] = static_cast<std::uint8_t>(code);
        genes[GeneOff::EggCode] = 0;
    }
    record[PetOff::Colour] = Dominant(genes + GeneOff::Colour);
    record[PetOff::JewelTexture] = Dominant(genes + GeneOff::Jewel);
    // The four looks follow different rules: a colour or jewel of 0 gives way to the other allele,
    // monotone is a plain even pick, and shiny shows when either allele is set.
    record[PetOff::Monotone] = PickAllele(genes + GeneOff::Monotone, OtherPick) ? 1 : 0;
    record[PetOff::Shiny] = genes[GeneOff::Shiny] || genes[GeneOff::Shiny + 1] ? 1 : 0;
}

// Starts the pet's life again in the same record: type and skill grades stay, while levels,
// progress, experience, ages, axes and growth are reset.
void AL_RecordRebirth(std::uint8_t* record, std::uint8_t* genes) {
    for (int s = 0; s < PetSkills; ++s) {
        record[PetOff::SkillProgress + s] = 0;
        record[PetOff::SkillLevel + s] = 1;
        const std::size_t at = PetOff::SkillPoints + 2 * static_cast<std::size_t>(s);
        const int points = PetGet16(record, at);
        // A tenth of the points is kept, counted on 5000 at most: 1234 leaves 123, and 7200 leaves
        // 500.
        PetPut16(record, at, static_cast<std::uint16_t>((points > 5000 ? 5000 : points) / 10));
    }
    for (int i = 0; i < PetTraits; ++i) {
        std::uint8_t* pair = genes + GeneOff::Personality + 2 * i;
        const int allele = static_cast<int>(Draw() * MixPick) == 1 ? 1 : 0;
        // Turns the present trait back into an allele and puts it in place of one of the pair,
        // chosen at random. The division cuts towards zero: 50 gives 3 and -50 gives 1; traits
        // from -119 to 119 stay within 0 to 4.
        pair[allele] = static_cast<std::uint8_t>(PetTrait(record, i) / 40 + 2);
    }
    GardenPut32(record + PetOff::Experience, 0);
    // Each slot has its own 30 percent chance of being set to 0xFF.
    for (int p = 0; p < PetPartSlots; ++p)
        if (Draw() < 0.3f) record[PetOff::Parts + p] = 0xFF;
    AL_EmotionInit(record);
    // Must follow the loop that rewrites the alleles, so that a trait acquired in the past life
    // has about an even chance to show again, rounded to a step of 40.
    TraitsFromGenes(record, genes);
    const std::uint8_t* life = genes + GeneOff::Life;
    // Reads the old life before it is overwritten. With 2500 left and alleles 4 and 7 the new life
    // is 250 + 700 + 3000 = 3950.
    const int lived = PetGet16(record, PetOff::Life) / 10 + 100 * (life[0] > life[1] ? life[0] : life[1]) + 3000;
    PetPut16(record, PetOff::Life, static_cast<std::uint16_t>(lived));
    PetPut16(record, PetOff::LifeMax, static_cast<std::uint16_t>(lived));
    PetPut16(record, PetOff::Age, 0);
    PetPut16(record, PetOff::AdultAge, 0);
    const int type = record[PetOff::Type];
    float alignment = 0.0f;
    // Types 5 to 22 come in groups of three with alignment 0, 1 and -1 in that order: type 9 gives
    // (9 - 5) % 3 = 1, so 1. Other types get 0.
    if (type >= 5 && type <= 22) alignment = (type - 5) % 3 == 1 ? 1.0f : (type - 5) % 3 == 2 ? -1.0f : 0.0f;
    PetPutF(record, PetOff::AlignmentValue, alignment);
    PetPutF(record, PetOff::AxisA, 0.0f);
    PetPutF(record, PetOff::AxisB, 0.0f);
    PetPutF(record, PetOff::AfterAlignment, 0.0f);
    PetPutF(record, PetOff::AfterAlignment + 4, 0.0f);
    PetPutF(record, PetOff::RebirthAlignment, alignment);
    PetPutF(record, PetOff::Growth, 0.0f);
}

// Raises the visible grade and, when one matches, the allele it came from, so that the gain can be
// inherited. A skill out of range or a grade already at 5 changes nothing.
void AL_GradeRaiseOne(std::uint8_t* record, std::uint8_t* genes, int skill) {
    if (skill < 0 || skill >= PetSkills) return;
    std::uint8_t& grade = record[PetOff::SkillGrade + skill];
    if (grade >= 5) return;
    std::uint8_t* pair = genes + GeneOff::Grades + 2 * skill;
    // Only one allele moves even when both match: a grade of 3 from {3, 3} becomes 4 with {4, 3}.
    if (pair[0] == grade) {
        ++pair[0];
    } else if (pair[1] == grade) {
        ++pair[1];
    }
    ++grade;
}

// Raises the one skill that belongs to the pet's type group, for example skill 1 for types 11 to
// 13. Types outside 5 to 22 leave skill at -1 and raise nothing.
void AL_GradeRaiseByType(std::uint8_t* record, std::uint8_t* genes) {
    const int type = record[PetOff::Type];
    int skill = -1;
    if (type >= 8 && type <= 10) skill = 0;
    else if (type >= 11 && type <= 13) skill = 1;
    else if (type >= 14 && type <= 16) skill = 2;
    else if (type >= 17 && type <= 19) skill = 3;
    else if ((type >= 5 && type <= 7) || (type >= 20 && type <= 22)) skill = 4;
    if (skill >= 0) AL_GradeRaiseOne(record, genes, skill);
}

// Keeps the grades the record already shows by writing each into both alleles, and draws life,
// personality and tastes afresh. Only the genes are written; the record's own values stay.
void AL_GeneFromRecord(std::uint8_t* record, std::uint8_t* genes) {
    std::memset(genes, 0, PetGenesSize);
    for (int s = 0; s < PetSkills; ++s) BothAlleles(genes + GeneOff::Grades + 2 * s, record[PetOff::SkillGrade + s]);
    FreshRest(genes);
    if (HandheldColoured(record)) BothAlleles(genes + GeneOff::Jewel, record[PetOff::HandheldColour]);
}

void AL_GeneFromRecordRandom(std::uint8_t* record, std::uint8_t* genes) {
    // Here the grades are random too. The call clears all genes, so the jewel pair can only be set
    // after it.
    AL_ParamInitNew(genes);
    if (HandheldColoured(record)) BothAlleles(genes + GeneOff::Jewel, record[PetOff::HandheldJewel]);
}
