// Loading the stage's camera files into the camera-set tables and camera-line lists.
#include "src/Camera/CameraArea.h"
#include "platform/runix/base/ByteOrder.h"
#include "src/player/Player.h"
#include "src/file_ctl/FileCtl.h"
#include "src/misc/GameGlobals.h"

#include <bit>
#include <cstdio>
#include <cstring>

// Fills the camera-set tables and the two camera-line lists for the current stage. CameraDataLoad
// clears them, tries the combined compressed file, and turns to separate files when the loader
// answers -1; both ways end in the same two decoders, which turn big-endian bytes into native
// values. Table 0 takes the rows every character shares, tables 1 and 2 the rows picked by each
// player's character letter. Everything is global and overwritten in place, so a pointer to a row
// stays valid across a load but its contents change.
CameraSetRow CameraSetTable0[CameraSet0Rows];
CameraSetRow CameraSetTable1[CameraSet12Rows];
CameraSetRow CameraSetTable2[CameraSet12Rows];
CameraLineRecord CameraLines[2][CameraLineRecords];
// Readers must stop at this count: cleared records past it hold 0 in their links, which would look
// like links to record 0.
std::int32_t CameraLineCount[2] = {};

// A row mixes floats, angles and integers in raw 32-bit words, so the bits are reinterpreted, not
// converted: 0x3F800000 reads as 1.0.
float CameraSetRow::F(int i) const { return std::bit_cast<float>(words[i]); }
void CameraSetRow::SetF(int i, float v) { words[i] = std::bit_cast<std::uint32_t>(v); }

namespace {

// Room for the expanded combined file.
constexpr std::size_t CamDataExpandSize = 1u << 20;
std::uint8_t CamDataExpand[CamDataExpandSize];
// Room for one separate file (the largest table).
std::uint8_t CamDataFile[65536];


bool CamDataDemo() { return DemoMode == 1 || DemoMode == 3; }

// A character number of 8 or more still counts as a player here, but CameraCharacterLetter then
// gives it an empty letter.
bool CamDataPlayer2Exists() {
    return PlayerTasks[1] != nullptr && PlayerCharacter[1] >= 0 && PlayerCharacter[1] < 255;
}

// Reads a separate camera-set file into a table.
void CamDataReadSet(const char* name, CameraSetRow* table, int capacity) {
    std::size_t size = 0;
    // After a failed read the table keeps what it held, which is zero rows when CameraDataClear
    // ran before.
    if (FileRead(name, CamDataFile, sizeof CamDataFile, &size) != 0) return;
    CameraSetDecode(CamDataFile, size, table, capacity, name);
}

int CamDataReadLines(const char* name, CameraLineRecord* table) {
    std::size_t size = 0;
    if (FileRead(name, CamDataFile, sizeof CamDataFile, &size) != 0) return 0;
    const int n = CameraLineDecode(CamDataFile, size, table, CameraLineRecords, name);
    return n < 0 ? 0 : n;
}

} // namespace

CameraSetTableRef CameraSetTable(int index) {
    switch (index) {
    case 0: return {CameraSetTable0, CameraSet0Rows};
    case 1: return {CameraSetTable1, CameraSet12Rows};
    case 2: return {CameraSetTable2, CameraSet12Rows};
    default: return {nullptr, 0};
    }
}

// The array order is the character numbering of the file names: stage 5 with character 2 gives
// camset0005K.bin.
const char* CameraCharacterLetter(int character) {
    static const char* const Letters[8] = {"S", "T", "K", "A", "E", "B", "C", "R"};
    return character >= 0 && character < 8 ? Letters[character] : "";
}

void CameraDataClear() {
    std::memset(CameraSetTable0, 0, sizeof CameraSetTable0);
    std::memset(CameraSetTable1, 0, sizeof CameraSetTable1);
    std::memset(CameraSetTable2, 0, sizeof CameraSetTable2);
    std::memset(CameraLines, 0, sizeof CameraLines);
    CameraLineCount[0] = CameraLineCount[1] = 0;
}

// Returns the row count, or -1 when the rows exceed the capacity. That test comes before the first
// write, so a refused file changes nothing. Bytes after the last whole row are ignored.
int CameraSetDecode(const std::uint8_t* data, std::size_t size, CameraSetRow* table, int capacity,
                    const char* what) {
    const std::size_t rows = size / CameraSetRowBytes;
    if (rows > static_cast<std::size_t>(capacity)) {
        std::fprintf(stderr, "%s: %zu camera-set rows do not fit a table of %d\n", what, rows, capacity);
        return -1;
    }
    for (std::size_t r = 0; r < rows; ++r)
        for (int w = 0; w < 38; ++w) table[r].words[w] = ReadBe32(data + r * CameraSetRowBytes + w * 4);
    return static_cast<int>(rows);
}

int CameraLineDecode(const std::uint8_t* data, std::size_t size, CameraLineRecord* table, int capacity,
                     const char* what) {
    const std::size_t count = size / CameraLineBytes;
    if (count > static_cast<std::size_t>(capacity)) {
        std::fprintf(stderr, "%s: %zu camera-line records do not fit a list of %d\n", what, count, capacity);
        return -1;
    }
    for (std::size_t r = 0; r < count; ++r) {
        const std::uint8_t* p = data + r * CameraLineBytes;
        CameraLineRecord& rec = table[r];
        rec.point = {std::bit_cast<float>(ReadBe32(p)), std::bit_cast<float>(ReadBe32(p + 4)),
                     std::bit_cast<float>(ReadBe32(p + 8))};
        rec.radius = std::bit_cast<float>(ReadBe32(p + 12));
        rec.camera = {std::bit_cast<float>(ReadBe32(p + 16)), std::bit_cast<float>(ReadBe32(p + 20)),
                      std::bit_cast<float>(ReadBe32(p + 24))};
        rec.unused = ReadBe32(p + 28);
        // Links are signed record indices; the cast turns 0xFFFF into -1, which the readers take
        // as no link.
        for (int i = 0; i < 6; ++i) rec.neighbour[i] = static_cast<std::int16_t>(ReadBe16(p + 32 + 2 * i));
        rec.next = static_cast<std::int16_t>(ReadBe16(p + 44));
        rec.start = p[46];
        rec.addOffset = p[47];
    }
    return static_cast<int>(count);
}

// Expects a 32-byte header, made of a part count and seven size slots, then the parts back to
// back. The first part is the camera set, the second the lines. A false result can come after
// table 0 was filled, so the caller has to clear.
bool CameraCombinedDecode(const std::uint8_t* data, std::size_t size, bool demo, const char* what) {
    if (size < 32) {
        std::fprintf(stderr, "%s: combined camera file too short (%zu bytes)\n", what, size);
        return false;
    }
    std::uint32_t count = ReadBe32(data);
    if (count > 7) {
        std::fprintf(stderr, "%s: combined camera file names %u parts (at most 7)\n", what, count);
        return false;
    }
    std::uint32_t sizes[7] = {};
    std::size_t total = 32;
    for (std::uint32_t i = 0; i < count; ++i) {
        sizes[i] = ReadBe32(data + 4 + 4 * i);
        total += sizes[i];
        // Parts must fit singly and in sum: with 100 bytes, parts of 40 and 30 give 32 + 40 + 30 =
        // 102 and are refused.
        if (sizes[i] > size || total > size) {
            std::fprintf(stderr, "%s: combined camera file parts run past its %zu bytes\n", what, size);
            return false;
        }
    }
    std::size_t offset = 32;
    std::uint32_t setSize = sizes[0], lineSize = sizes[1];
    // A demo uses the second pair of parts: sizes 100, 50, 80 and 40 give offset 182, setSize 80
    // and lineSize 40. With fewer than four parts it falls back to the first pair.
    if (demo && count >= 4) {
        offset += static_cast<std::size_t>(sizes[0]) + sizes[1];
        setSize = sizes[2];
        lineSize = sizes[3];
        count -= 2;
    }
    if (setSize != 0 && count >= 1) {
        if (CameraSetDecode(data + offset, setSize, CameraSetTable0, CameraSet0Rows) < 0) return false;
        --count;
        offset += setSize;
    }
    if (lineSize != 0 && count >= 1) {
        const int n = CameraLineDecode(data + offset, lineSize, CameraLines[0], CameraLineRecords);
        if (n < 0) return false;
        std::memcpy(CameraLines[1], CameraLines[0], sizeof CameraLines[0]);
        CameraLineCount[0] = CameraLineCount[1] = n;
    }
    return true;
}

// A loader result other than 0 or -1 leaves all tables cleared. The combined file brings only
// table 0 and the lines, so the character tables still come from separate files, except in
// two-player mode.
void CameraDataLoad() {
    CameraDataClear();
    const int stage = StageNumber;
    const char* demo = CamDataDemo() ? "D" : "";
    char name[64];
    std::snprintf(name, sizeof name, "stg%02dcam.prs", stage);
    std::size_t expanded = 0;
    const int loaded = PrsLoadTo(name, CamDataExpand, CamDataExpandSize, &expanded);
    if (loaded == 0) {
        // Clearing again avoids keeping a set without its lines when the second part is refused.
        if (!CameraCombinedDecode(CamDataExpand, expanded, CamDataDemo(), name)) {
            CameraDataClear();
        } else if (!TwoPlayerMode) {
            std::snprintf(name, sizeof name, "camset%04d%s.bin", stage, CameraCharacterLetter(PlayerCharacter[0]));
            CamDataReadSet(name, CameraSetTable1, CameraSet12Rows);
            if (CamDataPlayer2Exists()) {
                std::snprintf(name, sizeof name, "camset%04d%s.bin", stage,
                              CameraCharacterLetter(PlayerCharacter[1]));
                CamDataReadSet(name, CameraSetTable2, CameraSet12Rows);
            }
        }
    } else if (loaded == -1) {
        std::snprintf(name, sizeof name, "camset%04d%s.bin", stage, demo);
        CamDataReadSet(name, CameraSetTable0, CameraSet0Rows);
        std::snprintf(name, sizeof name, "camset%04d%s%s.bin", stage, CameraCharacterLetter(PlayerCharacter[0]), demo);
        CamDataReadSet(name, CameraSetTable1, CameraSet12Rows);
        if (CamDataPlayer2Exists()) {
            std::snprintf(name, sizeof name, "camset%04d%s%s.bin", stage, CameraCharacterLetter(PlayerCharacter[1]),
                          demo);
            CamDataReadSet(name, CameraSetTable2, CameraSet12Rows);
        }
        std::snprintf(name, sizeof name, "camlin%04d%s.bin", stage, demo);
        CameraLineCount[0] = CamDataReadLines(name, CameraLines[0]);
        // Without a second player this count stays 0 from the clear; the combined file, in
        // contrast, fills both lists.
        if (CamDataPlayer2Exists()) CameraLineCount[1] = CamDataReadLines(name, CameraLines[1]);
    }
    CameraClearAddedAreas();
}
