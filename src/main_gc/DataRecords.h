#pragma once
// The records of the data library in their stored form: 32-bit little-endian
// layouts whose pointer words are image addresses, and the walk that moves
// each field between that form and the native record the game uses.
//
// One walk serves both directions: the game's reader decodes the library's
// bytes into native records (DataDll.cpp) and the tools that write the
// sample library encode native records into bytes with the same walk, so the
// two can never disagree on a layout. A walk moves every plain field of a
// record first (DataRecordIo::Scalar) and then follows its pointers
// (DataRecordIo::Pointer), so that counts are known before the arrays they
// size are read.
//
// Stored layouts (offsets in bytes; "->" a pointer word):
//   LandTable      32: i16 entries, i16 visible, i16 unused, i16 animated,
//                      u16 attributes, u16 texture loads, f32 draw distance,
//                      -> entries, -> animated entries, -> archive name, -> texture list
//   LandEntry      32: centre 3 x f32, f32 radius, -> object, u32 unused, u32 blocks, u32 flags
//   LandAnimEntry  20: f32 frame, f32 speed, f32 end frame, -> object, -> motion
//   KwObject       52: u32 flags, -> model, position 3 x f32, angles 3 x i32,
//                      scale 3 x f32, -> child, -> sibling (f32 w follows when flag bit 10 is set)
//   KwModel        24: -> vertex words, -> polygon words (16-bit), centre 3 x f32, f32 radius
//   KwBasicModel   40, mesh set 24, material 20 (as KwBasicModelDecode.h, little-endian)
//   KwGcModel      36, attribute 16, mesh 16, parameter 8 (as KwGcModelDecode.h, little-endian)
//   KwMotion       12: -> node tables, u32 frames, u16 type bits, u16 track word;
//                      a node table of n tracks: n key pointers then n u32 key counts
//   keys           vector 16, angle 16, quaternion 20, single angle 8
//   KwTexList       8: -> names, u32 count;   KwTexName 12: -> text, u32 attributes, u32 (0)
//   KwTexAnim      20: ten i16
//   PathData       16: i16 kind, i16 points, f32 length, -> points, u32 control (never run)
//   UV scroll      20: u32 kind, -> object, -> UV record, u32 v step, u32 u step
//   UV record      28: u32 flags, u32 period, u32 step, -> key times (f32, key count - 1),
//                      -> key table, -> key-count table, -> index table
//   UV key table      16-bit words, measured: group count, key count, then per group
//                      offset, pair count and key count x pair count (u, v) pairs
//   UV index table    16-bit words, measured: entry count, then per entry offset, base, cycle
//   UV record row  12: -> object, -> UV record, u32 mode ("uvcd_stgNN")
//   pointer lists   4 per entry
//   MotionRow       8: i16 slot, u16 node count, -> motion
//   SeTable         8: u32 count, -> rows;   SeDescriptor 6: u8 sheet, i8 cue, i8 priority, u8 flags, u16 distance
//   KartSpecialInfo 28: u32 (not read), -> model, -> far model, -> texture list, 2 x u32 (not read), i32 detail
//   KartExParam    24: five i32 cues and voices, -> shade model
//   CoursePartKind 108: -> model, -> collision node, exit 3 x f32, i32 turn, (24..95 not read),
//                      u32 extra, -> poster placements, i32 poster count (0..4)
//   CoursePoster   16: 3 x f32, i32 yaw
//   MaterialTagRow 12: -> object, u32 entry count, -> entries; a row whose object
//                      word is 0 ends a table ("PlistTblData")
//   MaterialTag    12: u32 tag, -> node, u32 material (index into the node's model's materials)
//   PetMotionRow   28: -> pet motion, u16 mode, u16 tag, i32 next row, i32 change frames,
//                      f32 start, f32 end, f32 speed (the native row is the MotionTableRow)
//   PetMotion       8: -> node entries (one per body node), u32 frames
//   PetMotionNode  16: -> position keys, -> angle keys, u32 position keys, u32 angle keys
//   pet keys       position 16: u32 frame, 3 x f32;  angle 8: u16 frame, 3 x u16
#include <cstdint>

#include "graphics/kw/KwObject.h"

// What a record is: the caller that looks a record up says what it expects,
// and every pointer inside a record says what it points at.
enum class DataKind : std::uint8_t {
    Bytes,          // raw 8-bit data
    Words16,        // raw 16-bit words
    Words32,        // raw 32-bit words (i32, u32, f32)
    Text,           // zero-terminated text (measured)
    ChunkVertices,  // chunk vertex list, 32-bit words up to its end marker (measured)
    ChunkPolygons,  // chunk polygon list, 16-bit words up to its end marker (measured)
    BasicIndices,   // a basic mesh set's index data (measured; context: kind/material << 16 | polygons)
    Vectors,        // KwVector
    TexName,
    TexList,
    TexAnim,
    ChunkObject,    // KwObject trees of chunk models
    BasicObject,    // KwObject trees of basic models
    GcObject,       // KwObject trees of GC-format models
    ChunkModel,
    BasicModel,
    BasicMeshSet,
    BasicMaterial,
    BasicUvs,
    GcModel,
    GcAttribute,    // measured: the list ends with its type-255 entry
    GcMesh,
    GcParam,
    Motion,         // context: node tables behind the node data
    MotionNodes,    // context: type bits << 16 | track word
    VectorKeys,
    AngleKeys,
    QuaternionKeys,
    SingleAngleKeys,
    LandTable,      // entries hold basic-model trees (the land's own form)
    ChunkLandTable, // entries hold chunk-model trees
    LandEntry,      // basic-model trees
    ChunkLandEntry, // chunk-model trees
    LandAnimEntry,
    PathData,
    PathPoints,     // context: the path's kind (12, 20 or 28 bytes a point)
    UvScroll,
    ChunkModelList, // KwModel* entries
    PathList,       // PathData* entries
    TexListList,    // KwTexList* entries
    MotionRow,      // a stage's motion table row ("header_stgNN"); count: rows with the end row
    SeTable,        // a sound bank's cue table (SeTable, src/sound/SeSlot.h)
    SeDescriptor,   // one row of a cue table
    KartSpecialInfo, // the kart race's model rows ("specialInfo")
    KartExParam,    // the kart race's cue and voice rows ("exParam")
    CoursePartKind, // the kart course's part kinds ("CartCourseModels")
    CoursePoster,   // where a poster stands on a course part
    ChunkObjectList, // KwObject* entries of chunk-model trees ("AL_RootObject")
    UvAnim,         // a model's texture-coordinate animation record (UvAnim)
    UvKeys,         // its key table (measured)
    UvIndex,        // its index table (measured)
    UvAnimRow,      // a row of a stage's UV record table ("uvcd_stgNN")
    LampRow,        // a row of a stage's pulsing-lamp table ("ligc_stgNN")
    MaterialTagRow, // a row of a material tag table; count: rows with the end row
    MaterialTag,    // one tagged material of a row
    PetMotionRow,   // a row of the pets' motion table ("al_motion_table"); context: body nodes
    PetMotion,      // a pet motion (KwMotion over PetMotionNode entries); context: body nodes
    PetMotionNodes, // its node entries, one per body node in pre-order
    PetPositionKeys,
    PetAngleKeys,
    BattleChara,    // a row of the two-player character select's character table ("_charaObject")
    Count
};

// Texture-coordinate animation of a chunk model. A key table is a stream of
// 16-bit words: group count, key count, then per group: offset (16-bit words
// into the model's polygon list), pair count, key count x pair count (u, v)
// pairs, key-major. An index table: entry count, then per entry: offset, base
// value, cycle length.
struct UvAnim {
    std::uint32_t flags;  // bit 0 ping-pong, bit 1 scroll, bit 2 stepped
    std::uint32_t period; // frames per cycle; scroll: u speed low half, v speed high half
    std::uint32_t step;   // time units per frame
    const float* keyTimes;
    const std::int16_t* keys;
    const std::int16_t* keyCountSource;
    const std::int16_t* indexAnim;
};

// One entry of a UV scroll table ("uvcinfo_stgNN"), as stage code reads it.
struct DataUvScroll {
    std::uint32_t kind;  // 0 texture scroll, else colour pulse
    KwObject* object;
    UvAnim* uvKeys;      // the UV record the scroll writes from, or null
    std::uint32_t vStep; // low 16 bits
    std::uint32_t uStep; // low 16 bits
};

// One row of a stage's UV record table ("uvcd_stgNN"): the object whose model
// moves, its UV record and how the stage moves it.
struct DataUvAnimRow {
    KwObject* object;
    UvAnim* anim;
    std::uint32_t mode;
};

// One row of a stage's pulsing-lamp table ("ligc_stgNN"): the lamp whose
// vertex colours pulse and its phase (a quarter turn a unit).
struct DataLampRow {
    KwObject* object;
    std::int32_t phase;
};

// One row of a stage's motion table ("header_stgNN"): the motion slot it
// fills, the node count of the model it moves and the motion; slot -1 ends it.
struct DataMotionRow {
    std::int16_t slot;
    std::uint16_t nodeCount;
    KwMotion* motion;
};

// A pet motion's keys and node entries: a pet motion is a KwMotion (no
// tracks of its own kind) whose node data is one PetMotionNode per body node
// in pre-order; a null key list keeps the node's own value.
struct PetPositionKey {
    std::uint32_t frame;
    float x, y, z;
};
struct PetAngleKey {
    std::uint16_t frame;
    std::uint16_t x, y, z;
};
struct PetMotionNode {
    const PetPositionKey* positions;
    const PetAngleKey* angles;
    std::uint32_t positionCount, angleCount;
};

// One row of the kart models table ("specialInfo"), one per kart kind.
struct DataKartSpecialInfo {
    void* word0;         // not read (not kept)
    KwObject* model;     // basic-model tree
    KwObject* farModel;  // drawn far from the camera
    KwTexList* texList;
    void* word4;         // not read (not kept)
    void* word5;         // not read (not kept)
    std::int32_t detail; // wheels spin and headlights show when nonzero
};

// One row of "exParam": engine and brake cues, goal, lead and last-place
// voices (-1 none), shade model.
struct DataKartExParam {
    std::int32_t cueA, cueB, goalVoice, leadVoice, lastVoice;
    KwObject* shade;
};

// Where a poster stands on a course part, in the part's axes.
struct DataCoursePoster {
    float x, y, z;
    Angle yaw;
};

// One row of the course's part-kind table ("CartCourseModels").
struct DataCoursePartKind {
    KwObject* model;     // drawn (basic-model tree)
    KwObject* collision; // a node whose model is the part's collision mesh
    KwVector exit;       // where the next part starts, in this part's axes
    Angle turn;          // added to the next part's yaw
    std::uint32_t extra;
    const DataCoursePoster* posters;
    std::int32_t posterCount; // 0..4
};

// A material tag table ("PlistTblData"): per model tree, the materials that
// carry a tag, so a course object can change the picture a tag names at run
// time (MaterialTagSet). An entry names a node of the tree and an index into
// the materials of that node's model; the table ends with a row whose object
// is null.
inline constexpr std::uint32_t DataMaterialTagLimit = 1024;
struct DataMaterialTag {
    std::uint32_t tag;
    KwObject* node; // basic-model node
    std::uint32_t material;
};
struct DataMaterialTagRow {
    KwObject* object; // the tree's root (basic-model nodes)
    std::uint32_t count;
    const DataMaterialTag* entries;
};

// One row of the two-player character select's character table
// ("_charaObject"): the character's model tree (chunk models), its idle,
// choosing and chosen motions (over the tree's nodes), the frame of its name
// plate, its rating in stars and the message number before its four text lines.
struct DataBattleChara {
    KwObject* object;
    KwMotion* motions[3];
    std::int32_t plateFrame;
    std::int32_t rating;
    std::int32_t textNumber;
};

// The two directions of the walk.
class DataRecordIo {
public:
    virtual ~DataRecordIo() = default;
    // Moves a plain field of `bytes` (1, 2 or 4) bytes at offset `at` of the
    // current record.
    virtual void Scalar(std::uint32_t at, void* field, unsigned bytes) = 0;
    // Follows the pointer word at offset `at` of the current record to
    // `count` records of `kind` (count 0 for a measured kind: measured).
    // Returns the count moved (0 for null or on failure).
    virtual std::uint32_t Pointer(std::uint32_t at, void** field, DataKind kind, std::uint32_t count,
                                  std::uint32_t context) = 0;
    // Whether native fields hold what a walk reads (encoding) or are being
    // filled (decoding).
    virtual bool Encoding() const = 0;
};

// Stored and native sizes of one record of a kind.
std::uint32_t DataKindFileSize(DataKind kind, std::uint32_t context);
std::size_t DataKindNativeSize(DataKind kind, std::uint32_t context);
// Kinds whose length is measured from their own data rather than counted by
// the record that points at them.
bool DataKindMeasured(DataKind kind);
// The length of a measured record in records of its kind: `data` holds
// `avail` records' worth of bytes in the stored form (for the encoder the
// native data, which for measured kinds has the same form). 0 when it does
// not end within them.
std::uint32_t DataKindMeasure(DataKind kind, std::uint32_t context, const void* data, std::uint32_t avail,
                              bool native);
// The length in words of a UV key table and of a UV index table held in
// `avail` 16-bit little-endian words (no alignment needed), or 0 when it does
// not end within them or holds a negative count.
std::uint32_t DataUvKeysLength(const void* words, std::uint32_t avail);
std::uint32_t DataUvIndexLength(const void* words, std::uint32_t avail);
// Moves the fields of one record between its stored and native forms.
void DataRecordWalk(DataRecordIo& io, DataKind kind, std::uint32_t context, void* native);
// Nodes of a native object tree (bounded: 0 for a tree past the bound).
std::uint32_t DataObjectNodeCount(const KwObject* root);
// The kind's name in diagnostics.
const char* DataKindName(DataKind kind);
