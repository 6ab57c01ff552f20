// The tournament's computer opponents: 27 rows naming an ability row, a body
// template, a name and a special kind (some with a substitute that fights in
// their place about every second time), the rule that picks the opponent of a
// bout, and the opponent name file, decoded once into a bounded table.
#include "src/Lumo/Karate.h"

#include "platform/resource/Resource.h"
#include "src/misc/Diagnostic.h"

#include <array>
#include <cstring>
#include <new>

// Turns a course and a round into an opponent, and an opponent's row into the bytes of its body.
// KarateOpponentChoice picks the row, and KarateOpponentTemplate copies a body template and writes
// the row's abilities over part of it. The templates are put together at compile time from short
// heads, with the rest left zero. Apart from that, a name file is decoded into a table that owns
// its memory; KarateNames holds the current one, and KarateGetName finds nothing until a load has
// succeeded.
const KarateOpponentRow KarateOpponentTable[KarateOpponentCount] = {
    {1, 0, 1, -1, -1, 0},    {1, 1, 2, -1, -1, 0},    {3, 2, 3, -1, -1, 0},    {4, 3, 4, -1, -1, 0},
    {5, 4, 5, -1, -1, 0},    {6, 5, 6, -1, 22, 0},    {7, 6, 7, 4, -1, 0},     {8, 7, 8, -1, -1, 0},
    {9, 8, 9, -1, 23, 0},    {10, 9, 10, 3, -1, 0},   {11, 10, 11, 3, -1, 0},  {12, 11, 12, 3, -1, 0},
    {13, 12, 13, -1, 24, 0}, {14, 13, 14, -1, 25, 0}, {15, 14, 15, -1, 26, 0}, {16, 15, 16, 2, -1, 0},
    {17, 16, 17, 1, -1, 0},  {18, 17, 18, -1, -1, 0}, {19, 18, 19, 1, -1, 0},  {20, 19, 20, 6, -1, 0},
    {21, 20, 21, -1, -1, 0}, {22, 21, 22, -1, -1, 0}, {23, 22, 23, -1, -1, 0}, {24, 23, 24, -1, -1, 0},
    {25, 24, 25, -1, -1, 0}, {26, 25, 26, -1, -1, 0}, {27, 26, 27, -1, -1, 0},
};

#define ALL7(v) v, v, v, v, v, v, v, 0
// ALL7 fills the first seven columns with one value and sets the eighth to 0. Row 0 is all zeros
// and also serves as the fallback for a row number past the end.
const std::uint16_t KarateAbilityTable[KarateAbilityRows][8] = {
    {ALL7(0)},
    {1234, 532, 234, 1232, 234, 2344, 1244, 0},
    {1154, 645, 742, 1341, 76, 1342, 2234, 0},
    {ALL7(1)},
    {100, 10, 10, 10, 10, 10, 10, 0},
    {30, 30, 100, 30, 30, 30, 30, 0},
    {75, 150, 75, 75, 75, 140, 75, 0},
    {100, 100, 200, 125, 100, 100, 100, 0},
    {100, 150, 300, 150, 150, 150, 150, 0},
    {175, 300, 175, 100, 175, 175, 175, 0},
    {250, 250, 250, 400, 250, 250, 250, 0},
    {550, 400, 450, 400, 400, 400, 400, 0},
    {500, 650, 500, 500, 500, 500, 500, 0},
    {600, 700, 700, 600, 600, 600, 600, 0},
    {675, 775, 675, 775, 675, 675, 675, 0},
    {ALL7(750)},
    {900, 850, 900, 1000, 900, 900, 900, 0},
    {ALL7(1000)},
    {1250, 850, 1750, 1250, 1250, 1250, 1250, 0},
    {ALL7(1400)},
    {1550, 1300, 1300, 1000, 1300, 1300, 1300, 0},
    {1350, 1400, 1400, 1750, 1400, 1400, 1400, 0},
    {ALL7(1750)},
    {75, 75, 150, 75, 75, 75, 75, 0},
    {175, 75, 175, 300, 175, 175, 175, 0},
    {500, 500, 500, 800, 500, 500, 500, 0},
    {775, 675, 675, 575, 675, 675, 675, 0},
    {ALL7(780)},
};
#undef ALL7

namespace {

// Bytes 0..26 of a template: the first eleven, the seven part bytes, then nine more.
struct KarateTemplateHead {
    std::uint8_t head[11];
    std::uint8_t parts[7];
    std::uint8_t tail[9];
};
constexpr std::uint8_t KarateFF = 0xFF;
#define P7(v) {v, v, v, v, v, v, v}
// Values left out of a brace are zero, so a row lists its runs only as far as the last byte that
// matters. The rows must stay in the order of their numbers, because a template is found by its
// index.
constexpr KarateTemplateHead KarateHeads[KarateTemplateCount] = {
    {{2}, P7(KarateFF), {}},                                            // 0 (as 1)
    {{2}, P7(KarateFF), {}},                                            // 1
    {{2}, P7(KarateFF), {}},                                            // 2
    {{2}, P7(KarateFF), {}},                                            // 3
    {{2}, P7(KarateFF), {0, 0, 0, 0, KarateFF, KarateFF}},                            // 4
    {{2}, P7(KarateFF), {0, 0, KarateFF, KarateFF}},                                  // 5
    {{2, 0, 0, 0, 0x10}, P7(KarateFF), {0, 0, 0, 0, 1}},                // 6
    {{2, 1, 5, 0, 3}, P7(3), {0, 0, 1, 0, 0, 0, 0, 0, 1}},       // 7
    {{0x0a, 0, 0, 0, 8}, P7(KarateFF), {0, 0, KarateFF, KarateFF, 0, 0, 0, 0, 1}},    // 8
    {{5, 0, 0, 0, 1}, P7(KarateFF), {0, 0, 0, 0, 0, 0, 0, 0, 1}},       // 9
    {{0x12, 0, 0, 0, 0x0c}, P7(KarateFF), {0, 0, 1, 0, 0, 0, 0, 0, 1}}, // 10
    {{0x0e, 0, 0, 0, 0x0d}, P7(KarateFF), {0, 0, KarateFF, KarateFF, 0, 0, 0, 0, 1}}, // 11
    {{0x0d, 0, 0, 0, 0x0e}, P7(KarateFF), {0, 0, 0, 0, 1, 0, 0, 0, 1}}, // 12
    {{0x0f}, P7(KarateFF), {0, 0, 0, 0, 1, 0, 0, 0, 1}},                // 13
    {{0x0d}, P7(KarateFF), {0, 0, 0, 0, KarateFF, KarateFF, 0, 0, 1}},                // 14
    {{9, 0, 0, 0, 4}, P7(KarateFF), {0, 0, 1, 0, 0, 0, 0, 0, 1}},       // 15
    {{0x13, 7, 3}, P7(KarateFF), {0, 0, 0, 0, KarateFF, KarateFF, 0, 0, 1}},          // 16
    {{0x0e, 0x0a, 0x0a}, P7(KarateFF), {0, 0, 0, 0, KarateFF, KarateFF, 0, 0, 1}},    // 17
    {{0x0e, 0, 0, 0, 0x0b}, P7(KarateFF), {0, 0, 1, 0, 0, 0, 0, 0, 1}}, // 18
    {{0x0e, 0x0a, 0x0a}, {KarateFF, KarateFF, KarateFF, 0x12, KarateFF, KarateFF, KarateFF}, {KarateFF, 0, 0, 0, KarateFF, KarateFF, 0, 0, 1}}, // 19
    {{0x15, 0x0c, 0, 0, 0, 0, 0, 0, 0, 0x0b}, P7(KarateFF), {0, 0, 0, 0, KarateFF, KarateFF, 0, 0, 1}}, // 20
    {{0x16, 0x0d, 0, 0, 0, 0, 0, 0, 0, 7}, P7(KarateFF), {0, 0, 0, 0, 0, 0, 0, 0, 1}},    // 21
    {{0x14, 0x0b, 0, 0, 0, 0, 0, 0, 0, 9}, P7(KarateFF), {0, 0, 0, 0, 0, 0, 0, 0, 1}},    // 22
    {{2, 0, 0, 0, 9}, P7(KarateFF), {0, 0, 1, 0, 0, 0, 0, 0, 0}},       // 23
    {{0x0c, 0, 0, 0, 7}, P7(KarateFF), {0, 0, 0, 0, KarateFF, KarateFF, 0, 0, 1}},    // 24
    {{7, 0, 0, 0, 6}, P7(KarateFF), {0, 0, 1, 0, 0, 0, 0, 0, 1}},       // 25
    {{0x0b, 0, 0, 0, 2}, P7(KarateFF), {0, 0, 0, 0, KarateFF, KarateFF, 0, 0, 1}},    // 26
    {{8, 0, 0, 0, 0x0a}, P7(KarateFF), {0, 0, 0, 0, 0, 0, 0, 0, 1}},    // 27
};
#undef P7

// Lays the three runs at bytes 0, 11 and 18, which fills 0 to 26. The empty braces on `out` clear
// the bytes from 27 up to the template size.
constexpr std::array<std::array<std::uint8_t, KarateTemplateSize>, KarateTemplateCount> KarateBuildTemplates() {
    std::array<std::array<std::uint8_t, KarateTemplateSize>, KarateTemplateCount> out{};
    for (int t = 0; t < KarateTemplateCount; ++t) {
        for (int i = 0; i < 11; ++i) out[t][i] = KarateHeads[t].head[i];
        for (int i = 0; i < 7; ++i) out[t][11 + i] = KarateHeads[t].parts[i];
        for (int i = 0; i < 9; ++i) out[t][18 + i] = KarateHeads[t].tail[i];
    }
    return out;
}
constexpr auto KarateTemplates = KarateBuildTemplates();

// Reads the most significant byte first, whatever the machine's own order is. The casts come
// before the shifts so that a high first byte isn't shifted into the sign of an int.
std::uint32_t KarateBe32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
           static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

} // namespace

// A plain array can't be initialised from a std::array, so T spells out the 27 bytes and the
// remaining ones become zero. A byte added to the heads must be added to T too, and a new template
// needs its own T entry.
const std::uint8_t KarateBodyTemplates[KarateTemplateCount][KarateTemplateSize] = {
#define T(n) {KarateTemplates[n][0], KarateTemplates[n][1], KarateTemplates[n][2], KarateTemplates[n][3], KarateTemplates[n][4], KarateTemplates[n][5], \
              KarateTemplates[n][6], KarateTemplates[n][7], KarateTemplates[n][8], KarateTemplates[n][9], KarateTemplates[n][10], KarateTemplates[n][11], \
              KarateTemplates[n][12], KarateTemplates[n][13], KarateTemplates[n][14], KarateTemplates[n][15], KarateTemplates[n][16],               \
              KarateTemplates[n][17], KarateTemplates[n][18], KarateTemplates[n][19], KarateTemplates[n][20], KarateTemplates[n][21],               \
              KarateTemplates[n][22], KarateTemplates[n][23], KarateTemplates[n][24], KarateTemplates[n][25], KarateTemplates[n][26]}
    T(0),  T(1),  T(2),  T(3),  T(4),  T(5),  T(6),  T(7),  T(8),  T(9),  T(10), T(11), T(12), T(13),
    T(14), T(15), T(16), T(17), T(18), T(19), T(20), T(21), T(22), T(23), T(24), T(25), T(26), T(27),
#undef T
};

// Course and round are clamped to 0..3 and 0..4, so the row runs from 2 to 21; rows 22 to 26 are
// reached only as substitutes. Course 1, round 1 gives 5 + 1 + 2 = 8, whose substitute is 23: an r
// of 0.7 returns 23, an r of 0.5 or less returns 8. The caller supplies r, so the same arguments
// give the same opponent.
int KarateOpponentChoice(int course, int round, float r) {
    if (course < 0) course = 0;
    if (course > 3) course = 3;
    if (round < 0) round = 0;
    if (round > 4) round = 4;
    const int row = course * 5 + round + 2;
    const int substitute = KarateOpponentTable[row].substitute;
    if (substitute >= 0 && substitute < KarateOpponentCount && r > 0.5f) return substitute;
    return row;
}

void KarateOpponentTemplate(const KarateOpponentRow& row, std::uint8_t out[KarateTemplateSize]) {
    // The low byte is read as a signed number, so 0xFF becomes -1 and falls back to template 0, as
    // does a number past the end.
    const int t = static_cast<std::int8_t>(row.bodyTemplate & 0xFF);
    // The copy has to come first: it writes the whole template, and would clear the abilities if
    // it followed them.
    std::memcpy(out, KarateBodyTemplates[t >= 0 && t < KarateTemplateCount ? t : 0], KarateTemplateSize);
    const int a = row.abilityRow < KarateAbilityRows ? row.abilityRow : 0;
    for (int i = 0; i < 8; ++i) {
        // Each ability is stored low byte first in bytes 36 to 51, so 1234 (0x04D2) becomes D2 and
        // then 04. The buffer must therefore hold at least 52 bytes.
        out[36 + 2 * i] = static_cast<std::uint8_t>(KarateAbilityTable[a][i] & 0xFF);
        out[37 + 2 * i] = static_cast<std::uint8_t>(KarateAbilityTable[a][i] >> 8);
    }
}

// ---- The name file ---------------------------------------------------------------------------------

KarateNameTable* KarateNames = nullptr;

KarateNameTable* KarateNameDecode(const std::uint8_t* data, std::size_t size) {
    if (!data || size < 4) return nullptr;
    // The offset run ends at the first name (or the file's end).
    std::size_t end = size / 4;
    // The file stores no count, so it is worked out from the offsets. A first offset of 12 cuts
    // the run to three entries, and a later one may cut it further. An offset that points into the
    // entries already read is passed over, and the run never grows, so the reads stay inside the
    // data.
    for (std::size_t n = 0; n < end; ++n) {
        const std::uint32_t at = KarateBe32(data + 4 * n);
        if (at >= 4 * (n + 1) && at < size && at / 4 < end) end = (at + 3) / 4;
    }
    // The braces set both pointers to null, so the table can be freed even when only one of the
    // two allocations below succeeds.
    auto* table = new (std::nothrow) KarateNameTable{};
    if (!table) return nullptr;
    table->data = new (std::nothrow) std::uint8_t[size];
    table->offsets = new (std::nothrow) std::int32_t[end];
    if (!table->data || !table->offsets) {
        KarateNameTableFree(table);
        return nullptr;
    }
    // The table keeps its own copy, so the caller may release its data as soon as this returns.
    std::memcpy(table->data, data, size);
    table->size = size;
    table->count = static_cast<std::int32_t>(end);
    int refused = 0;
    for (std::size_t n = 0; n < end; ++n) {
        const std::uint32_t at = KarateBe32(data + 4 * n);
        // The offset is checked first, which keeps size - at from wrapping. The search for a zero
        // byte matters because KarateNameOf later measures the name with strlen.
        const bool inside = at < size && std::memchr(data + at, 0, size - at) != nullptr;
        // A refused name keeps its place with -1, so the names after it don't change their index.
        table->offsets[n] = inside ? static_cast<std::int32_t>(at) : -1;
        refused += !inside;
    }
    if (refused)
        RuntimeDiagnostic("Karate: %d opponent names lie outside the name file or have no end; they stay empty.\n",
                          refused);
    return table;
}

// Frees the table together with its copy of the file, so names handed out by KarateNameOf end here
// too. A null table is accepted, which the first load relies on.
void KarateNameTableFree(KarateNameTable* table) {
    if (!table) return;
    delete[] table->data;
    delete[] table->offsets;
    delete table;
}

KarateNameTable* KarateNameFileLoad(const char* name) {
    std::uint32_t size = 0;
    // The size comes back through its out value; the call's own result is 0 on success.
    if (!name || ResourceFileSize(name, &size) != 0 || size == 0) return nullptr;
    // Rounds the buffer up to a multiple of 32 bytes: a size of 100 gives 128.
    const std::uint32_t rounded = (size + 31u) & ~31u;
    auto* block = new (std::nothrow) std::uint8_t[rounded];
    if (!block) return nullptr;
    std::uint32_t read = 0;
    KarateNameTable* table = nullptr;
    // The decoder is given the number of bytes reported as read, not the size of the buffer.
    if (ResourceFileRead(name, block, rounded, &read) == 0 && read > 0) table = KarateNameDecode(block, read);
    delete[] block;
    if (!table) return nullptr;
    // The old table is freed only once the new one is complete, so a failed load leaves the
    // earlier names in use. KarateNames owns the new table, and the returned pointer is the same
    // one, not a second copy to free.
    KarateNameTableFree(KarateNames);
    KarateNames = table;
    return table;
}

const char* KarateNameOf(const KarateNameTable* table, std::int8_t index, std::int32_t* length) {
    // The signed byte index reaches names 0 to 127 at most. Without a table, or for a bad index or
    // a refused name, the result is null and `length` is left untouched.
    if (!table || index < 0 || index >= table->count || table->offsets[index] < 0) return nullptr;
    const char* name = reinterpret_cast<const char*>(table->data + table->offsets[index]);
    // The length includes the closing zero, so a name of three letters gives 4.
    if (length) *length = static_cast<std::int32_t>(std::strlen(name)) + 1;
    return name;
}

// The returned pointer lies inside the current table, so it must not be kept across another
// successful load or the release of the names.
const char* KarateGetName(std::int8_t index, std::int32_t* length) { return KarateNameOf(KarateNames, index, length); }
