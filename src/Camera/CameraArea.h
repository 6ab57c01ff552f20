#pragma once
// The stage's camera data: camera-set rows (areas that set camera modes by the
// player's position, and volumes the camera may not enter) and camera lines (the
// point network of the SPACE mode), their loading from the stage's camera files, and
// what the camera does with them.
#include "graphics/kw/KwMatrix.h"

#include <cstddef>
#include <cstdint>

// One camera-set row: 38 words. Words 0-3 mode, adjust, level, shape (1 sphere,
// 2 gate, 3 box); 4-6 centre; 7-9 rotation; 10-12 size; 13-37 the mode's parameters.
struct CameraSetRow {
    std::uint32_t words[38];

    std::uint32_t U(int i) const { return words[i]; }
    std::int32_t I(int i) const { return static_cast<std::int32_t>(words[i]); }
    float F(int i) const;
    void SetF(int i, float v);
    KwVector V(int i) const { return {F(i), F(i + 1), F(i + 2)}; }
    void SetV(int i, const KwVector& v) {
        SetF(i, v.x);
        SetF(i + 1, v.y);
        SetF(i + 2, v.z);
    }
};
static_assert(sizeof(CameraSetRow) == 152);

struct CameraLineRecord {
    KwVector point;     // on the player's line
    float radius;       // around the line
    KwVector camera;    // camera point of this record
    std::uint32_t unused;
    std::int16_t neighbour[6]; // -1 none
    std::int16_t next;         // next record of the camera chain, -1 end
    std::uint8_t start;        // can start a search
    std::uint8_t addOffset;    // SPACE adds the player's offset from the line
};
static_assert(sizeof(CameraLineRecord) == 48);

constexpr std::size_t CameraSetRowBytes = 152;
constexpr std::size_t CameraLineBytes = 48;
constexpr int CameraSet0Rows = 65536 / 152;  // 431
constexpr int CameraSet12Rows = 16384 / 152; // 107
constexpr int CameraLineRecords = 16384 / 48; // 341

// The three camera-set tables (0 common, 1 player 1's character, 2 player 2's) and
// the two camera-line lists (one per screen). Empty rows have mode 0.
extern CameraSetRow CameraSetTable0[CameraSet0Rows];
extern CameraSetRow CameraSetTable1[CameraSet12Rows];
extern CameraSetRow CameraSetTable2[CameraSet12Rows];
extern CameraLineRecord CameraLines[2][CameraLineRecords];
extern std::int32_t CameraLineCount[2];

struct CameraSetTableRef {
    CameraSetRow* rows;
    int count;
};
CameraSetTableRef CameraSetTable(int index); // 0..2; {null, 0} otherwise

// ---- loading -----------------------------------------------------------------------------
// Loads the camera files of StageNumber (combined "stg%02dcam.prs" or the separate
// "camset"/"camlin" files); missing or broken files leave their tables empty.
void CameraDataLoad();
// Decoders of the file contents (big-endian), for the loader and the tests. Each
// returns the number of rows or records decoded, or -1 (with one diagnostic) when
// the data does not fit the table; what names the file in that diagnostic.
int CameraSetDecode(const std::uint8_t* data, std::size_t size, CameraSetRow* table, int capacity,
                    const char* what = "camera");
int CameraLineDecode(const std::uint8_t* data, std::size_t size, CameraLineRecord* table, int capacity,
                     const char* what = "camera");
// Decodes the expanded combined file into the tables (demo picks the demo parts).
// False, with one diagnostic, when its header or part sizes do not fit the data.
bool CameraCombinedDecode(const std::uint8_t* data, std::size_t size, bool demo, const char* what = "camera");
// One-letter code of a character number in the separate file names.
const char* CameraCharacterLetter(int character);
void CameraDataClear();

// ---- areas -------------------------------------------------------------------------------
void CameraAreaScan();
void CameraAreaScanTable(CameraSetTableRef table, int player);
void CameraAreaReleaseLeft(int player);
// True when a row's area holds the player (sphere, box) or was just crossed (gate).
bool CameraAreaHit(const CameraSetRow& row, const KwVector& p, const KwVector& q);
bool CameraAreaInside(const CameraSetRow& row, const KwVector& p);
CameraSetRow* CameraAddCollisionArea(const std::uint32_t words[10]);
void CameraClearAddedAreas();
int CameraCollisionAreas(CameraSetTableRef table, int player);
CameraSetRow* CameraSetFindFreeRow();
void CameraAreaStagingClear();
