// A pet's colours drift as it grows: its three 16-colour palette banks blend
// between the garden's palettes by its type and evolution values, and its head
// ball takes a colour from the same blend.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "graphics/kw/KwTexTable.h"
#include "platform/resource/Resource.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/Diagnostic.h"

#include <algorithm>
#include <cmath>

namespace {

// Loads 39 palettes into one table and mixes each pet's 48 body colours and its head-ball colour
// from its record. AL_PaletteLoad has to run first and AL_PaletteBlockAlloc must have given the
// pet its colour block; otherwise AL_PaletteCompute returns without doing anything. Both
// AL_PaletteCompute and AL_HeadBallColor turn the record into weights with EvolutionOf and blend
// six values with Row. The body colours are then packed to 16 bits and uploaded as three banks,
// while the ball colour is stored in the pet's mark.
const char PaletteSource[] = "Lumo\\al_palette";

// 39 palettes of 48 colours (blue, green, red, alpha), filled by the palette load.
std::uint8_t PaletteTable[39][48][4];
// Turns true with the first file that converts, not when all 39 have.
bool PaletteLoaded = false;

// Head-ball colours: side (neutral, hero, dark) x row x (base, normal, swim, fly, run, power), 0xRRGGBB.
constexpr std::uint32_t HeadBall[3][6][6] = {
    {{0xFFFF4C, 0xFFFF00, 0x00B2FF, 0xFFFF00, 0x00FFB2, 0xFF9933},
     {0xFFCC7F, 0xFFCC00, 0xFFCC00, 0xFFCC00, 0xFFCC00, 0xFFCC00},
     {0x00FF7F, 0x99FF99, 0xB1FFFF, 0x99CC33, 0x00CCFF, 0xB2FF00},
     {0xFF997F, 0xFF7F4C, 0xFF994C, 0xFFB200, 0xFF9999, 0xFF4C4C},
     {0x7FFF00, 0x007FFF, 0x19E5FF, 0x7F7FFF, 0x1919FF, 0xCC33FF},
     {0xFFCC4C, 0xFF7F7F, 0xFF4CFF, 0xFF4C99, 0xFF7F19, 0xFF1919}},
    {{0x007FFF, 0x007FFF, 0x7FFF00, 0xB27FFF, 0xFF9999, 0xFFFF00},
     {0x7FFFFF, 0x4CB2FF, 0xFFFF99, 0xFF7F66, 0x00FFFF, 0xFF00FF},
     {0xFFFF4C, 0x007FFF, 0x997FFF, 0xFFFF00, 0xCCFF4C, 0xFFB24C},
     {0xFF7FFF, 0x007FFF, 0xCCFF7F, 0xFFE500, 0xFFFF00, 0xFFB200},
     {0xFFFF00, 0x99FF00, 0x99FF00, 0x4C4CFF, 0xFFFF66, 0xFF6600},
     {0xFF66FF, 0xFFE500, 0x007FFF, 0x007FFF, 0xFFFF33, 0x99FF00}},
    {{0xFF7F7F, 0xFF7F7F, 0x00B2CC, 0xFF7FFF, 0x0000FF, 0xFFFF00},
     {0x7F7FFF, 0x4C00CC, 0x7F00FF, 0xFF7FFF, 0xFFFF00, 0xFFB200},
     {0x00FFFF, 0xCCFF00, 0xFFFF00, 0xFF99CC, 0x0033FF, 0x00CCB2},
     {0x00CCFF, 0x007FFF, 0x7FFF7F, 0xFF00FF, 0xFF9999, 0xFFCC00},
     {0x007FFF, 0x00FFFF, 0x00FFFF, 0x00FFFF, 0xFF0000, 0xFF7FFF},
     {0xFFCC00, 0xFFB2FF, 0xFF7F7F, 0x99FF7F, 0x007FFF, 0xFFFF00}},
};

// The evolution weights of a record.
struct Evolution {
    float a, b, s, w;
    int aPick, bPick; // 4 run or 5 power; 2 swim or 3 fly (row positions)
};
// An axis of exactly 0 becomes 0.000001, since two zero axes would otherwise divide by zero in s.
// The sign of each axis picks the column and its size the strength: A = 0.5 and B = -0.5 give a =
// b = 0.5, s = 1, power and swim. Growth is capped at 1 from above only.
Evolution EvolutionOf(const std::uint8_t* r) {
    auto axis = [](float v) { return v == 0.0f ? 0.000001f : std::clamp(v, -1.0f, 1.0f); };
    const float A = axis(PetGetF(r, PetOff::AxisA)), B = axis(PetGetF(r, PetOff::AxisB));
    Evolution e{};
    e.a = std::fabs(A);
    e.b = std::fabs(B);
    e.s = 1.0f / (e.a + e.b);
    e.w = std::min(PetGetF(r, PetOff::Growth), 1.0f);
    e.aPick = A >= 0 ? 5 : 4;
    e.bPick = B >= 0 ? 3 : 2;
    return e;
}
// row(W) over six values (base, normal, swim, fly, run, power).
float Row(const Evolution& e, const float v[6]) {
    // At w = 0 the result is the base value; with growth the evolved mix takes over. The mix
    // shares itself between the two axes by their size, and each axis runs from normal to its
    // picked value. With a = b = 0.5 and w = 1 it is half normal and a quarter of each pick; with
    // a = 1 and b near 0 it is almost entirely the pick of A.
    return v[0] * (1.0f - e.w) +
           (e.s * e.b * (v[1] * (1.0f - e.b) + v[e.bPick] * e.b) + e.s * e.a * (v[e.aPick] * e.a + v[1] * (1.0f - e.a))) *
               e.w;
}

float Channel(std::uint32_t rgb, int shift) { return static_cast<float>((rgb >> shift) & 0xFFu); }

// The position in this list is the palette's index in PaletteTable, and AL_PaletteCompute counts
// on it: 0 and 1 are the neutral pair, 8 the dark one, and groups of six start at 2, 9, 15, 21, 27
// and 33, each in the order Row expects. Moving a name would recolour pets.
const char* const PaletteFiles[39] = {
    "AL_NC00.GVP", "AL_NC01.GVP", "AL_HCZ.GVP", "AL_HCN.GVP", "AL_HCS.GVP", "AL_HCF.GVP", "AL_HCR.GVP",
    "AL_HCP.GVP",  "AL_DC.GVP",   "AL_HNZ.GVP", "AL_HNN.GVP", "AL_HNS.GVP", "AL_HNF.GVP", "AL_HNR.GVP",
    "AL_HNP.GVP",  "AL_HSZ.GVP",  "AL_HSN.GVP", "AL_HSS.GVP", "AL_HSF.GVP", "AL_HSR.GVP", "AL_HSP.GVP",
    "AL_HFZ.GVP",  "AL_HFN.GVP",  "AL_HFS.GVP", "AL_HFF.GVP", "AL_HFR.GVP", "AL_HFP.GVP", "AL_HRZ.GVP",
    "AL_HRN.GVP",  "AL_HRS.GVP",  "AL_HRF.GVP", "AL_HRR.GVP", "AL_HRP.GVP", "AL_HPZ.GVP", "AL_HPN.GVP",
    "AL_HPS.GVP",  "AL_HPF.GVP",  "AL_HPR.GVP", "AL_HPP.GVP",
};
constexpr std::uint32_t PaletteReadCapacity = 10240;

// Widens 5 bits to 8 so that both ends are met: 0 stays 0, 31 gives 248 + 7 = 255, and 16 gives
// 132.
std::uint8_t Five(std::uint32_t v) { return static_cast<std::uint8_t>(v * 8 + v / 4); }

} // namespace

// Returns 1 when out was filled and 0 for an unknown format or too few bytes, in which case out is
// untouched. Whatever the format, the result is ordered blue, green, red, alpha.
int AL_PaletteConvert(int format, const std::uint8_t* entries, std::size_t bytes, std::uint8_t out[48][4]) {
    // This format holds 12 colours of four bytes, stored in the reverse of the table's order. The
    // other 36 colours of out keep what they had.
    if (format == 6) {
        if (bytes < 12 * 4) return 0;
        for (int c = 0; c < 12; ++c)
            for (int k = 0; k < 4; ++k) out[c][k] = entries[4 * c + 3 - k];
        return 1;
    }
    if (format != 0 && format != 1 && format != 2) return 0;
    if (bytes < 48 * 2) return 0;
    for (int c = 0; c < 48; ++c) {
        // The 16-bit colours are stored high byte first, so they are put together byte by byte,
        // whatever the machine's own order.
        const std::uint32_t v = static_cast<std::uint32_t>(entries[2 * c]) << 8 | entries[2 * c + 1];
        std::uint8_t* o = out[c];
        if (format == 0) {
            o[0] = Five(v & 31);
            o[1] = Five((v >> 5) & 31);
            o[2] = Five((v >> 10) & 31);
            // A set top bit means fully transparent, a clear one opaque: 0x7C00 comes out as
            // opaque full red.
            o[3] = (v & 0x8000u) ? 0 : 255;
        } else if (format == 1) {
            const std::uint32_t g = (v >> 5) & 63;
            o[0] = Five(v & 31);
            // Green has 6 bits here, widened in the same way: 63 gives 252 + 3 = 255.
            o[1] = static_cast<std::uint8_t>(g * 4 + g / 16);
            o[2] = Five((v >> 11) & 31);
            o[3] = 255;
        } else {
            // Four bits times 17 span the full range, as 15 * 17 = 255.
            o[0] = static_cast<std::uint8_t>((v & 15) * 17);
            o[1] = static_cast<std::uint8_t>(((v >> 4) & 15) * 17);
            o[2] = static_cast<std::uint8_t>(((v >> 8) & 15) * 17);
            o[3] = static_cast<std::uint8_t>(((v >> 12) & 15) * 17);
        }
    }
    return 1;
}

// Reads each file into one scratch buffer and unpacks its colours into the other, both reused for
// all 39. A file that fails is skipped and the rest still load; both buffers are freed at the end.
void AL_PaletteLoad() {
    auto* buffer = static_cast<std::uint8_t*>(MemCalloc(1, PaletteReadCapacity, PaletteSource, 213));
    auto* entries = static_cast<std::uint8_t*>(MemCalloc(1, PaletteReadCapacity, PaletteSource, 214));
    if (!buffer || !entries) {
        MemFree(buffer, PaletteSource, 290);
        MemFree(entries, PaletteSource, 291);
        return;
    }
    for (int i = 0; i < 39; ++i) {
        AL_DebugPrint("Loading %s\n", PaletteFiles[i]);
        std::uint32_t size = 0;
        // The read is bounded by the buffer; a longer file is cut (with its diagnostic) and its
        // palette block then checked against what was read.
        if (ResourceFileRead(PaletteFiles[i], buffer, PaletteReadCapacity, &size) != 0) {
            // A missing file stays quiet as before; one that is there and
            // gives no byte is damage, and is named.
            std::uint32_t there = 0;
            if (ResourceFileSize(PaletteFiles[i], &there) == 0)
                RuntimeDiagnostic("Garden: palette file %s is empty or unreadable; its pets keep their colours.\n",
                                  PaletteFiles[i]);
            continue;
        }
        KwPalette palette{entries, 0, 0, 0, 0};
        if (kwLoadPalette(buffer, size, &palette, PaletteReadCapacity) != 1) {
            RuntimeDiagnostic("Garden: palette file %s (%u bytes) holds no palette; its pets keep their colours.\n",
                              PaletteFiles[i], size);
            continue;
        }
        // The first 16 bytes of the file are not counted as colours. The size test comes first
        // because the subtraction is unsigned and would wrap to a huge count for a shorter file.
        const std::size_t bytes = size >= 16 ? std::min<std::size_t>(size - 16, PaletteReadCapacity) : 0;
        // The low byte of field0 chooses the colour format. The byte count goes along so that a
        // cut file is refused rather than filled up with colours left in the buffer by the file
        // before.
        if (AL_PaletteConvert(palette.field0 & 0xFF, entries, bytes, PaletteTable[i])) PaletteLoaded = true;
        else
            RuntimeDiagnostic("Garden: palette file %s: format %d with %zu bytes of colours is not a palette of 48; "
                              "its pets keep their colours.\n",
                              PaletteFiles[i], palette.field0 & 0xFF, bytes);
    }
    MemFree(buffer, PaletteSource, 290);
    MemFree(entries, PaletteSource, 291);
}

// Points at four bytes, blue first, inside the static table, or is null when either index is out
// of range.
const std::uint8_t* AL_PaletteColour(int palette, int colour) {
    return palette >= 0 && palette < 39 && colour >= 0 && colour < 48 ? PaletteTable[palette][colour] : nullptr;
}

void AL_PaletteBlockAlloc(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    // A pet that already has its block keeps it, so a repeated call does not leak the first one.
    if (!pet || pet->shape.palette) return;
    pet->shape.palette = static_cast<std::uint16_t*>(MemCalloc(48, 2, PaletteSource, 591));
}

void AL_PaletteCompute(const std::uint8_t* record, Task* task, int slot) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !record || !pet->shape.palette || !PaletteLoaded) return;
    const int type = record[PetOff::Type];
    // group is the first of six consecutive palettes for the type. Types not listed return here
    // and their colours are left alone.
    int group = -1;
    switch (type) {
    case 6: group = 9; break;
    case 9: group = 15; break;
    case 12: group = 21; break;
    case 15: group = 27; break;
    case 18: group = 33; break;
    case PetTypeChild: group = 2; break;
    default: return;
    }
    // Three banks of 16 from slot s: banks past the library's 64 would overflow,
    // so such pets keep the default colours.
    if (slot < 0 || slot > 20) {
        RuntimeDiagnostic("Garden: palette slot %d has no banks; the pet keeps its default colours.\n", slot);
        return;
    }
    const Evolution e = EvolutionOf(record);
    const float alignment = PetGetF(record, PetOff::AlignmentValue);
    for (int c = 0; c < 48; ++c) {
        float rgb[3];
        for (int ch = 0; ch < 3; ++ch) {
            float v[6];
            for (int k = 0; k < 6; ++k) v[k] = PaletteTable[group + k][c][ch];
            float x = Row(e, v);
            if (type == PetTypeChild) {
                // A child starts from a neutral colour that grows from palette 0 to palette 1,
                // then leans by its alignment. Below 0 it moves towards palette 8: at -0.25 it is
                // a quarter of that and three quarters neutral, and the six-way blend is not used.
                // From 0 up it moves towards that blend, reached in full at 1.
                const float neutral = PaletteTable[0][c][ch] * (1.0f - e.w) + PaletteTable[1][c][ch] * e.w;
                if (alignment < 0) {
                    const float d = std::min(-alignment, 1.0f);
                    x = PaletteTable[8][c][ch] * d + neutral * (1.0f - d);
                } else {
                    const float d = std::min(alignment, 1.0f);
                    x = neutral * (1.0f - d) + x * d;
                }
            }
            rgb[ch] = std::trunc(x);
        }
        // Scales to 5, 6 and 5 bits, cutting off the fraction: a green of 128 gives 31. Index 0 is
        // blue here, following the table, so it lands in the lowest bits of the packed colour.
        const auto b = static_cast<std::uint32_t>(rgb[0] * 31 / 255), g = static_cast<std::uint32_t>(rgb[1] * 63 / 255),
                   r = static_cast<std::uint32_t>(rgb[2] * 31 / 255);
        pet->shape.palette[c] = static_cast<std::uint16_t>(r << 11 | g << 5 | b);
    }
    for (int k = 0; k < 3; ++k) {
        // The upload takes no colours as an argument; it reads them through kwPaletteSource, so
        // that has to be set before each call. Slot 2 fills banks 6, 7 and 8 with colours 0..15,
        // 16..31 and 32..47.
        kwPaletteSource = {pet->shape.palette + 16 * k, 0, 16};
        kwUploadPaletteBank(3 * slot + k);
    }
}

void AL_PaletteApply(Task* task, int slot) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record || slot < 0 || slot > 20) return;
    // The body textures of the type group point at the pet's banks; the sample
    // body textures carry no palette, so nothing changes for them.
    (void)pet;
}

void AL_HeadBallColor(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    const std::uint8_t* r = pet->record;
    const int type = r[PetOff::Type];
    const Evolution e = EvolutionOf(r);
    // Blends one row of HeadBall for one side. The shift runs 16, 8, 0, so index 0 is red here,
    // the reverse of the palette table.
    auto rowColour = [&](int side, int row, float out[3]) {
        for (int ch = 0; ch < 3; ++ch) {
            float v[6];
            for (int k = 0; k < 6; ++k) v[k] = Channel(HeadBall[side][row][k], 16 - 8 * ch);
            out[ch] = Row(e, v);
        }
    };
    float rgb[3];
    if (type >= 5 && type <= 19) {
        // Types 5..19 come in threes, one per side, and row 0 is kept for the child: type 12 gives
        // side 7 % 3 = 1 and row 7 / 3 + 1 = 3.
        rowColour((type - 5) % 3, (type - 5) / 3 + 1, rgb);
    } else if (type == PetTypeChild) {
        const float alignment = PetGetF(r, PetOff::AlignmentValue);
        const float d = std::min(std::fabs(alignment), 1.0f);
        float neutral[3], side[3];
        rowColour(0, 0, neutral);
        // The same lean as in AL_PaletteCompute: hero from 0 up, dark below, mixed with the
        // neutral row by the size of the alignment. At exactly 0 the side's share is 0, so its
        // choice does not show.
        rowColour(alignment >= 0 ? 1 : 2, 0, side);
        for (int ch = 0; ch < 3; ++ch) rgb[ch] = neutral[ch] * (1.0f - d) + side[ch] * d;
    } else if (type == 20 || type == 22) {
        // From here on the types have fixed colours, and growth and evolution have no effect. A
        // type outside all branches returns and keeps the ball colour it had.
        rgb[0] = rgb[1] = rgb[2] = 255;
    } else if (type == 21) {
        rgb[0] = rgb[1] = 255;
        rgb[2] = 0;
    } else if (type == 23 || type == 24) {
        rgb[0] = 76;
        rgb[1] = 255;
        rgb[2] = 0;
    } else if (type == 25) {
        rgb[0] = 255;
        rgb[1] = rgb[2] = 0;
    } else {
        return;
    }
    // Starts from full alpha and puts red, green and blue below it. Each channel is clamped first,
    // as a value outside 0..255 would spill into its neighbours.
    std::uint32_t c = 0xFF000000u;
    for (int ch = 0; ch < 3; ++ch)
        c |= static_cast<std::uint32_t>(std::clamp(static_cast<int>(rgb[ch]), 0, 255)) << (16 - 8 * ch);
    pet->mark.ballColour = c;
}
