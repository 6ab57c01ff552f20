// The race opponents: for the chosen kind, course and level a line-up row
// names seven templates, and each template becomes a full pet record (partly
// at random) in the opponent area that the elevator hands to the race.
#include "src/Lumo/Entrance.h"

#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/misc/Diagnostic.h"

#include <algorithm>
#include <array>
#include <utility>
#include <cstring>

// Rewritten in place: a build clears each record before filling it, so nothing carries over from
// the previous race. When no line-up row is found, the old contents stay.
std::uint8_t RaceOpponentRecords[OpponentSlots][PetRecordSize];
std::uint8_t RaceOpponentPreview[PetRecordSize];

// Name-font codes: letters from 0x21 ('A'), ended by zeros.
const std::uint8_t RaceOpponentNames[2][7][8] = {
    {{}, {0x2D, 0x35, 0x2E, 0x2F}, {0x32, 0x29, 0x2F, 0x2F, 0x21}, {0x34, 0x2F, 0x2B, 0x2F},
     {0x2D, 0x21, 0x2E, 0x21}, {0x32, 0x29, 0x2B, 0x35}, {0x39, 0x35, 0x2D, 0x29}},
    {{}, {0x22, 0x25, 0x2C, 0x2C, 0x21}, {0x24, 0x35, 0x33, 0x34, 0x39}, {0x30, 0x25, 0x30, 0x30, 0x2F},
     {0x2D, 0x29, 0x2E, 0x34}, {0x32, 0x29, 0x30, 0x30, 0x2C, 0x25}, {0x33, 0x30, 0x29, 0x2B, 0x25}},
};

namespace {

// Stays below 1 as long as GameRand stays below 32768. The picks that scale by 4.99 or 14.99 and
// cut off the fraction rely on this to stay in range.
float OppUnit() { return static_cast<float>(GameRand()) / 32768.0f; }

// The templates: 0 is empty; the line-ups' telling rows use 17..24 (the
// challenge and the two last races), 31 and 32 (the first beginner race) and
// 55 (every jewel race's first level); the rest grow in skill with their
// number and cycle through the kind and look codes.
constexpr OpponentTemplate OppMakeTemplate(int n) {
    OpponentTemplate t{};
    if (n == 0) return t;
    // The challenge's and the last races' rivals (17..24) are the special
    // bodies; the others are pets of the random kinds, and two small animals.
    constexpr std::uint8_t specials[8] = {24, 25, 26, 20, 21, 22, 20, 21};
    constexpr std::uint8_t kinds[5] = {3, 4, 27, 28, 3};
    constexpr std::uint8_t looksA[4] = {11, 12, 13, 0};
    constexpr std::uint8_t looksB[4] = {13, 14, 15, 1};
    // Remainder 7 has no entry in the name table. The record builder then copies nothing, so the
    // name stays all zeros, just as for remainder 0.
    t.name = static_cast<std::uint8_t>(n % 8);
    // Codes 3, 4, 23 to 28 are rules that the record builder resolves, partly at random; other
    // codes go into the record unchanged. Template 19 gets specials[2] = 26, template 23 gets 20,
    // and template 55 gets kinds[0] = 3.
    t.kindCode = n >= 17 && n <= 24 ? specials[n - 17] : n == 112 || n == 113 ? 23 : kinds[n % 5];
    t.lookA = looksA[n % 4];
    t.lookB = looksB[(n / 4) % 4];
    t.headBall = static_cast<std::uint8_t>(n % 3);
    t.parts[0] = static_cast<std::uint8_t>(n % 5);
    t.jewel = static_cast<std::uint8_t>(n % 2);
    t.monotone = n % 17 == 0 ? 1 : n % 19 == 0 ? 6 : n % 23 == 0 ? 7 : 0;
    t.itemRule = static_cast<std::uint8_t>(n % 8);
    const float grade = static_cast<float>(n) / 114.0f;
    // Each pair is a centre and a spread, drawn as centre plus or minus spread. Template 57 has
    // grade 0.5, so its first pair is 0.0 and 0.3 and the value lands between -0.3 and 0.3.
    t.pairs[0][0] = -0.2f + 0.4f * grade;
    t.pairs[0][1] = 0.3f;
    t.pairs[1][0] = 0.1f * static_cast<float>(n % 3);
    t.pairs[1][1] = 0.2f;
    t.pairs[2][0] = -0.5f + grade;
    t.pairs[2][1] = 0.1f;
    t.pairs[3][0] = 0.3f + 0.5f * grade;
    t.pairs[3][1] = 0.2f;
    // Modes 0 and 2 make the skills from skillTotal, mode 1 from skillPairs. Both are filled in
    // for every template past 0, but only the one the mode picks has an effect.
    t.skillMode = n % 3;
    t.skillTotal = 1400 + 160 * n;
    for (int k = 0; k < 7; ++k) {
        t.skillPairs[k][0] = static_cast<std::int16_t>(200 + 22 * n + 10 * k);
        t.skillPairs[k][1] = static_cast<std::int16_t>(60 + 2 * n);
    }
    return t;
}

// Expands to one OppMakeTemplate call per index in rising order, so a template's place in the
// table is its number.
template <std::size_t... I>
constexpr std::array<OpponentTemplate, sizeof...(I)> OppMakeTemplates(std::index_sequence<I...>) {
    return {OppMakeTemplate(static_cast<int>(I))...};
}
// Being constexpr, the whole table is computed at compile time, and an index outside one of the
// small arrays in OppMakeTemplate would stop the build.
constexpr auto OppTemplateTable = OppMakeTemplates(std::make_index_sequence<OpponentTemplateCount>{});

constexpr OpponentLineup OppRow(std::int32_t keep, std::int32_t featured, int a, int b, int c, int d, int e, int f, int g) {
    return {keep, featured, {a, b, c, d, e, f, g}};
}

// Kind 0: row course x 3 + level.
constexpr OpponentLineup OppBeginner[12] = {
    OppRow(0, 0, 31, 32, 32, 32, 32, 32, 32), OppRow(0, 1, 33, 34, 34, 35, 35, 36, 36), OppRow(0, 2, 37, 38, 39, 40, 41, 42, 43),
    OppRow(0, 0, 31, 32, 32, 33, 33, 32, 32), OppRow(0, 1, 34, 35, 35, 36, 36, 37, 37), OppRow(0, 2, 38, 39, 40, 41, 42, 43, 44),
    OppRow(0, 0, 32, 31, 32, 33, 32, 33, 32), OppRow(0, 1, 35, 36, 36, 37, 37, 38, 38), OppRow(0, 2, 39, 40, 41, 42, 43, 44, 45),
    OppRow(0, 0, 33, 32, 33, 31, 32, 33, 32), OppRow(0, 1, 36, 37, 37, 38, 38, 39, 39), OppRow(0, 2, 40, 41, 42, 43, 44, 45, 46),
};
// Kind 1: row (course - 4) x 5 + level; every first level names template 55.
constexpr OpponentLineup OppJewel[30] = {
    OppRow(0, 0, 55, 55, 55, 55, 55, 55, 55), OppRow(0, 1, 56, 57, 57, 58, 58, 59, 59), OppRow(0, 2, 60, 61, 61, 62, 62, 63, 63),
    OppRow(0, 3, 64, 65, 65, 66, 66, 67, 67), OppRow(0, 4, 68, 69, 70, 71, 72, 73, 74),
    OppRow(0, 0, 55, 55, 55, 55, 55, 55, 55), OppRow(0, 1, 57, 58, 58, 59, 59, 60, 60), OppRow(0, 2, 61, 62, 62, 63, 63, 64, 64),
    OppRow(0, 3, 65, 66, 66, 67, 67, 68, 68), OppRow(0, 4, 75, 76, 77, 78, 79, 80, 81),
    OppRow(0, 0, 55, 55, 55, 55, 55, 55, 55), OppRow(0, 1, 58, 59, 59, 60, 60, 61, 61), OppRow(0, 2, 62, 63, 63, 64, 64, 65, 65),
    OppRow(0, 3, 66, 67, 67, 68, 68, 69, 69), OppRow(0, 4, 82, 83, 84, 85, 86, 87, 88),
    OppRow(0, 0, 55, 55, 55, 55, 55, 55, 55), OppRow(0, 1, 59, 60, 60, 61, 61, 62, 62), OppRow(0, 2, 63, 64, 64, 65, 65, 66, 66),
    OppRow(0, 3, 67, 68, 68, 69, 69, 70, 70), OppRow(0, 4, 89, 90, 91, 92, 93, 94, 95),
    OppRow(0, 0, 55, 55, 55, 55, 55, 55, 55), OppRow(0, 1, 60, 61, 61, 62, 62, 63, 63), OppRow(0, 2, 64, 65, 65, 66, 66, 67, 67),
    OppRow(0, 3, 68, 69, 69, 70, 70, 71, 71), OppRow(0, 4, 96, 97, 98, 99, 100, 101, 102),
    OppRow(0, 0, 55, 55, 55, 55, 55, 55, 55), OppRow(0, 1, 61, 62, 62, 63, 63, 64, 64), OppRow(0, 2, 65, 66, 66, 67, 67, 68, 68),
    OppRow(0, 3, 69, 70, 70, 71, 71, 72, 72), OppRow(0, 4, 103, 104, 105, 106, 107, 108, 109),
};
// Kind 2: row by the level's course entry; its last two race five and one opponents.
constexpr OpponentLineup OppChallenge[12] = {
    OppRow(0, 3, 1, 2, 3, 4, 5, 6, 7),       OppRow(0, 3, 2, 3, 4, 5, 6, 7, 8),       OppRow(0, 3, 3, 4, 5, 6, 7, 8, 9),
    OppRow(0, 3, 4, 5, 6, 7, 8, 9, 10),      OppRow(0, 3, 5, 6, 7, 8, 9, 10, 11),     OppRow(0, 3, 6, 7, 8, 9, 10, 11, 12),
    OppRow(0, 3, 7, 8, 9, 10, 11, 12, 13),   OppRow(0, 3, 8, 9, 10, 11, 12, 13, 14),  OppRow(1, 3, 9, 10, 11, 15, 12, 13, 14),
    OppRow(1, 3, 10, 11, 12, 16, 13, 14, 15), OppRow(1, 3, 0, 21, 19, 17, 18, 20, 0), OppRow(0, 3, 0, 0, 0, 22, 0, 0, 0),
};
// Row by level. Template 0 leaves a slot empty, and the keep value of 1 holds the gaps where they
// are written: the third row races five opponents in slots 1 to 5, the last a single one in slot
// 3.
constexpr OpponentLineup OppDark[4] = {
    OppRow(0, 3, 110, 111, 112, 113, 110, 111, 112), OppRow(0, 3, 111, 112, 113, 114, 111, 112, 113),
    OppRow(1, 3, 0, 112, 113, 114, 113, 112, 0), OppRow(1, 3, 0, 0, 0, 24, 0, 0, 0),
};
constexpr OpponentLineup OppHero[4] = {
    OppRow(0, 3, 47, 48, 49, 50, 51, 52, 53), OppRow(0, 3, 48, 49, 50, 51, 52, 53, 54),
    OppRow(1, 3, 0, 50, 51, 54, 52, 53, 0), OppRow(1, 3, 0, 0, 0, 23, 0, 0, 0),
};

struct OppLineupTable {
    const OpponentLineup* rows;
    int count;
};
// Indexed by the race kind, so the order must follow the kind numbers. The counts are the only
// bound on a row lookup and must be changed together with the arrays above.
constexpr OppLineupTable OppLineups[5] = {{OppBeginner, 12}, {OppJewel, 30}, {OppChallenge, 12}, {OppDark, 4}, {OppHero, 4}};
// Checks the sum only: moving a row from one kind to another passes here even if the two counts
// were not adjusted.
static_assert(12 + 30 + 12 + 4 + 4 == OpponentLineupRows);

// The list must not be empty, or the clamp would get an upper bound of -1. With {0, 4, 9, 10} and
// a draw of 0.6 the index is 2.39 cut to 2, which gives 9.
int OppPickOf(std::initializer_list<int> values) {
    const int n = static_cast<int>(values.size());
    const int i = std::clamp(static_cast<int>(OppUnit() * (static_cast<float>(n) - 0.0001f)), 0, n - 1);
    return values.begin()[i];
}

// Copied bytewise because the record is a plain byte array, which gives no promise of float
// alignment.
void OppSetFloat(std::uint8_t* record, std::size_t at, float v) { std::memcpy(record + at, &v, sizeof v); }

} // namespace

const OpponentTemplate* RaceOpponentTemplate(int n) {
    return n >= 0 && n < OpponentTemplateCount ? &OppTemplateTable[static_cast<std::size_t>(n)] : nullptr;
}

const OpponentLineup* RaceOpponentLineup(std::int32_t kind, int row) {
    if (kind < 0 || kind > 4) return nullptr;
    const OppLineupTable& t = OppLineups[kind];
    return row >= 0 && row < t.count ? &t.rows[row] : nullptr;
}

// Null when the kind is unknown, the row falls outside its table or the challenge has no course
// entry. Only the finished row number is checked: a beginner level of 3 would silently read the
// next course's first row, so the level must already fit the kind.
const OpponentLineup* RaceOpponentLineupOfChoice() {
    const std::int32_t kind = RaceChoice.kind, course = RaceChoice.course, level = RaceChoice.level;
    switch (kind) {
    case RaceBeginner: return RaceOpponentLineup(kind, course * 3 + level);
    // Jewel courses start at 4: course 6 at level 2 gives (6 - 4) x 5 + 2 = row 12, the one that
    // begins with template 62.
    case RaceJewel: return RaceOpponentLineup(kind, (course - 4) * 5 + level);
    case RaceChallenge: {
        const RaceCourseEntry* entry = ALR_GetCourseEntry();
        return entry ? RaceOpponentLineup(kind, entry->lineup) : nullptr;
    }
    case RaceDark:
    case RaceHero: return RaceOpponentLineup(kind, level);
    default: return nullptr;
    }
}

void OpponentRecordBuild(int n, std::uint8_t* record) {
    if (!record) return;
    if (n < 0 || n >= OpponentTemplateCount) {
        // A number outside the table builds the empty template (an empty slot).
        RuntimeDiagnostic("Race opponents: template %d is not in the table; the slot stays empty.\n", n);
        n = 0;
    }
    OpponentRecordBuildFrom(OppTemplateTable[static_cast<std::size_t>(n)], record);
}

// Fills a record from any template, whether or not it is in the table. The draws happen on every
// call, so two records from the same template usually differ.
void OpponentRecordBuildFrom(const OpponentTemplate& t, std::uint8_t* record) {
    if (!record) return;
    // Everything not set below stays zero, so this clear has to come before the first write.
    std::memset(record, 0, PetRecordSize);
    record[0x438] = 1;
    if (t.name <= 6) std::memcpy(record + PetOff::Name, RaceOpponentNames[TextLanguage == 0 ? 0 : 1][t.name], 8);
    std::uint8_t kind = t.kindCode;
    switch (t.kindCode) {
    // One draw in five gives type 2; otherwise a second draw gives 5 to 19. A second draw of 0.5
    // gives 5 + 7 = 12.
    case 3: kind = OppUnit() < 0.2f ? 2 : static_cast<std::uint8_t>(5 + static_cast<int>(OppUnit() * 14.99f)); break;
    // Gives 5, 8, 11, 14 or 17. Code 27 gives 6, 9, 12, 15 or 18 and code 28 gives 7, 10, 13, 16
    // or 19, so the three codes split the types 5 to 19 without overlap.
    case 4: kind = static_cast<std::uint8_t>(5 + 3 * static_cast<int>(OppUnit() * 4.99f)); break;
    case 23:
        kind = 2;
        record[PetOff::BodyKind] = 3;
        record[PetOff::MinimalIndex] = static_cast<std::uint8_t>(OppUnit() * 8.99f);
        break;
    case 24:
        kind = 2;
        record[PetOff::BodyKind] = 2;
        break;
    case 25:
        kind = 2;
        record[PetOff::BodyKind] = 1;
        break;
    case 26:
        kind = 2;
        record[PetOff::BodyKind] = 4;
        break;
    case 27: kind = static_cast<std::uint8_t>(3 * (2 + static_cast<int>(OppUnit() * 4.99f))); break;
    case 28: kind = static_cast<std::uint8_t>(7 + 3 * static_cast<int>(OppUnit() * 4.99f)); break;
    default: break;
    }
    record[PetOff::Type] = kind;
    // Codes 11 to 13 choose from a list; any other value is itself the eye number. The mouth below
    // works the same way with codes 13 to 15.
    switch (t.lookA) {
    case 11: record[PetOff::DefaultEye] = static_cast<std::uint8_t>(OppPickOf({0, 4, 9, 10})); break;
    case 12: record[PetOff::DefaultEye] = static_cast<std::uint8_t>(OppPickOf({0, 4})); break;
    case 13: record[PetOff::DefaultEye] = static_cast<std::uint8_t>(OppPickOf({0, 10})); break;
    default: record[PetOff::DefaultEye] = t.lookA; break;
    }
    switch (t.lookB) {
    case 13: record[PetOff::DefaultMouth] = static_cast<std::uint8_t>(OppPickOf({0, 1, 3, 4, 7, 8, 9, 10, 12})); break;
    case 14: record[PetOff::DefaultMouth] = static_cast<std::uint8_t>(OppPickOf({0, 1, 3, 7, 12})); break;
    case 15: record[PetOff::DefaultMouth] = static_cast<std::uint8_t>(OppPickOf({0, 1, 4, 9, 10})); break;
    default: record[PetOff::DefaultMouth] = t.lookB; break;
    }
    record[PetOff::HeadBall] = t.headBall;
    // Copies four bytes starting at the hat field. Templates from the table set only the first of
    // them.
    std::memcpy(record + PetOff::Hat, t.parts, 4);
    record[PetOff::JewelTexture] = t.jewel;
    record[PetOff::Monotone] = record[PetOff::Shiny] = t.monotone;
    std::uint8_t* items = record + PetOff::Parts;
    // Both ends are included. For 18 to 20 a draw of 0.99 gives 2.97, cut to 2, hence 20; the min
    // keeps a rounding up to 3 from passing the upper end.
    const auto draw = [](int low, int high) {
        return static_cast<std::uint8_t>(low + std::min(static_cast<int>(OppUnit() * static_cast<float>(high - low + 1)), high - low));
    };
    static constexpr int ItemRange[7][2] = {{0, 0}, {0, 11}, {0, 2}, {9, 11}, {3, 5}, {6, 8}, {18, 20}};
    // Under rules 1 to 6 each slot is filled on its own with a chance of 60%, and 255 stands in
    // the others. Rules 0 and 7 leave all eight at 255 here.
    for (int i = 0; i < 8; ++i) {
        if (t.itemRule >= 1 && t.itemRule <= 6) items[i] = OppUnit() < 0.6f ? draw(ItemRange[t.itemRule][0], ItemRange[t.itemRule][1]) : 255;
        else items[i] = 255;
    }
    if (t.itemRule == 7) items[1] = 18;
    // Second pass over the same slots: with monotone 1 or 6 each item is replaced with a chance of
    // 70%, and the rest keep the first pass's result. It must follow that pass, which writes every
    // slot.
    for (int i = 0; i < 8; ++i) {
        if (t.monotone == 1 && OppUnit() < 0.7f) items[i] = draw(0, 14);
        if (t.monotone == 6 && OppUnit() < 0.7f) items[i] = draw(18, 20);
    }
    if (t.monotone == 7) items[1] = 18;
    static constexpr std::size_t FloatAt[4] = {0xA8, 0xAC, 0xB0, 0xC0};
    for (int i = 0; i < 4; ++i) {
        // The doubled draw minus 1 runs from -1 up to 1. Only the fourth value is clamped to 0 to
        // 1, which matters for templates handed in directly with wider pairs.
        float v = t.pairs[i][0] + (2.0f * OppUnit() - 1.0f) * t.pairs[i][1];
        if (i == 3) v = std::clamp(v, 0.0f, 1.0f);
        OppSetFloat(record, FloatAt[i], v);
    }
    std::uint16_t skills[7] = {};
    if (t.skillMode == 0 || t.skillMode == 2) {
        // Each skill has its own draw. Template 114 has a total of 19640: a seventh is 2805, plus
        // 0 to 499, divided by 3, gives 935 to 1101.
        for (std::uint16_t& s : skills) s = static_cast<std::uint16_t>((t.skillTotal / 7 + static_cast<int>(500.0f * OppUnit())) / 3);
    } else if (t.skillMode == 1) {
        // Template 55 has 1410 and 170 for its first skill, so it gets between 413 and 526. The
        // max with 0 comes before the cast because a negative value would wrap to a huge unsigned
        // skill.
        for (int k = 0; k < 7; ++k)
            skills[k] = static_cast<std::uint16_t>(
                std::max(0, (t.skillPairs[k][0] + static_cast<int>((2.0f * OppUnit() - 1.0f) * t.skillPairs[k][1])) / 3));
        // Skills 4 and 5 take over the last skill's value, whatever was drawn for them.
        skills[4] = skills[5] = skills[6];
    }
    for (int k = 0; k < 7; ++k) PetPut16(record, PetOff::SkillPoints + 2 * static_cast<std::size_t>(k), skills[k]);
}

void RaceOpponentsBuild(const OpponentLineup* row) {
    if (!row) return;
    int order[OpponentSlots] = {0, 1, 2, 3, 4, 5, 6};
    // Shuffles positions by 32 random swaps. Swapping keeps every index present exactly once, so
    // each template of the row is still used once; a swap of a position with itself does no harm.
    if (row->keepOrder == 0) {
        for (int s = 0; s < 32; ++s) {
            const int a = static_cast<int>(OppUnit() * 6.9999f), b = static_cast<int>(OppUnit() * 6.9999f);
            std::swap(order[a], order[b]);
        }
    }
    // Each slot is built separately, so a row that names template 55 seven times still gives
    // opponents with their own random parts.
    for (int k = 0; k < OpponentSlots; ++k) OpponentRecordBuild(row->templates[order[k]], RaceOpponentRecords[k]);
}

// An unknown kind or a choice without a row leaves the records of the last build untouched.
void RaceOpponentsLoad() {
    if (RaceChoice.kind < RaceBeginner || RaceChoice.kind > RaceHero) return;
    RaceOpponentsBuild(RaceOpponentLineupOfChoice());
}
