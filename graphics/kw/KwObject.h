#pragma once
// Model data of the kw library as native records: object-tree nodes, chunk
// models, motions with their key records, and texture-name lists.
//
// Console data never lands here by casting: the chunk-file reader
// (src/Kwutil/KwChunkFile.h) and the data library decode each field into these
// records. Chunk vertex and polygon lists stay word streams (32-bit and 16-bit
// words in native order) because stage and object code rewrite colours,
// texture numbers and coordinates inside them while the game runs; the
// drawing path reads them at every draw.
#include "graphics/kw/KwMatrix.h"

#include <cstddef>
#include <cstdint>

// ---- Object trees and chunk models ------------------------------------------------

struct KwModel {
    std::uint32_t* vertexList;   // chunk vertex list (32-bit words), or null
    std::uint16_t* polygonList;  // chunk polygon list (16-bit words), or null
    KwVector centre;             // bounding-sphere centre, model space
    float radius;                // <= 0 turns view culling off
    // Lengths of the two lists in words, up to and including the end marker,
    // as the loader measured them (0 = not known). Walkers stop there.
    std::uint32_t vertexWords = 0;
    std::uint32_t polygonWords = 0;
};

// Which record a node's model pointer holds. The console data marks nothing:
// its code knew the form from where a tree came from. Land trees are the
// exception that mixes them (drawn entries hold chunk or GC models, the
// collision reads basic models), so a native node says what it holds, and
// code that meets trees of unknown origin reads a model only as its form.
enum class KwModelForm : std::uint8_t {
    ChunkOrGc = 0,  // a chunk model or a GC-format model: the caller knows which
    Basic = 1,      // a KwBasicModel (graphics/kw/KwBasicModel.h)
};

struct KwObject {
    std::uint32_t flags;         // kKwObject* bits below
    void* model;                 // KwModel, a GC-format model or a basic model (see form), or null
    KwVector position;
    Angle angles[3];             // X, Y, Z; quaternion nodes keep x, y, z as float bits here
    KwVector scale;
    KwObject* child;
    KwObject* sibling;
    float w;                     // quaternion w, read only when flag bit 10 is set
    KwModelForm form = KwModelForm::ChunkOrGc;
};

// The node's model when it is a chunk or GC-format model, the forms the tree
// walks of chunk and GC drawing hand to their draws; null for other forms.
inline void* kwNodeConsoleModel(const KwObject* node) {
    return node->form == KwModelForm::ChunkOrGc ? node->model : nullptr;
}

// KwObject flag bits.
inline constexpr std::uint32_t kKwObjectNoTranslate = 1u << 0;
inline constexpr std::uint32_t kKwObjectNoRotate = 1u << 1;
inline constexpr std::uint32_t kKwObjectNoScale = 1u << 2;
inline constexpr std::uint32_t kKwObjectHidden = 1u << 3;       // the node's model is not drawn
inline constexpr std::uint32_t kKwObjectSkipChildren = 1u << 4;
inline constexpr std::uint32_t kKwObjectOrderYXZ = 1u << 5;     // clear: Z, Y, X
inline constexpr std::uint32_t kKwObjectNoMotion = 1u << 6;
inline constexpr std::uint32_t kKwObjectNoShape = 1u << 7;
inline constexpr std::uint32_t kKwObjectCullChildren = 1u << 8; // skip children of a culled model
inline constexpr std::uint32_t kKwObjectQuaternion = 1u << 10;
inline constexpr std::uint32_t kKwObjectSaveBase = 1u << 11;    // save the top as the base matrix first
inline constexpr std::uint32_t kKwObjectUseBase = 1u << 12;     // take the base matrix's rotation

// End marker of a chunk list (the type byte of its last header word).
inline constexpr std::uint32_t kKwChunkEnd = 255;

// ---- Motions ----------------------------------------------------------------------------
//
// A motion's node data is one key table per animated node, back to back. In
// memory a node table for n tracks is n key-array pointers (void*, null for a
// node without keys on that track) followed by n u32 key counts, padded to a
// multiple of 8 bytes: kwMotionNodeTableBytes(n) apart.

struct KwMotion {
    void* nodeData;              // first node table, or null
    std::uint32_t frameCount;
    std::uint16_t typeBits;      // kKwMotion* track bits
    std::uint16_t trackWord;     // bits 0-5 and 8-15: tracks per node; bits 6-7: vector interpolation
    // Number of node tables behind nodeData as far as the loader could tell
    // (0 = not known, as for data built into the program).
    std::uint32_t nodeCount = 0;
};

inline constexpr std::uint16_t kKwMotionPosition = 0x0001;
inline constexpr std::uint16_t kKwMotionAngles = 0x0002;
inline constexpr std::uint16_t kKwMotionScale = 0x0004;
inline constexpr std::uint16_t kKwMotionDirection = 0x0008;
inline constexpr std::uint16_t kKwMotionVertices = 0x0010;
inline constexpr std::uint16_t kKwMotionNormals = 0x0020;
inline constexpr std::uint16_t kKwMotionTarget = 0x0040;
inline constexpr std::uint16_t kKwMotionRoll = 0x0080;
inline constexpr std::uint16_t kKwMotionViewAngle = 0x0100;
inline constexpr std::uint16_t kKwMotionQuaternion = 0x2000;  // used when the angle bit is clear

// Tracks per node and the vector interpolation kind of a track word.
inline constexpr std::uint32_t kwMotionTrackCount(std::uint16_t trackWord) { return trackWord & 0xFF3Fu; }
inline constexpr std::uint32_t kwMotionInterpolation(std::uint16_t trackWord) { return (trackWord >> 6) & 3u; }
// Bytes from one node table to the next.
inline constexpr std::size_t kwMotionNodeTableBytes(std::uint32_t tracks) {
    return (tracks * (sizeof(void*) + sizeof(std::uint32_t)) + 7u) & ~std::size_t{7};
}
// The key-array pointers and key counts of node table `node`.
inline void** kwMotionNodeKeys(const KwMotion* motion, std::uint32_t node) {
    const std::uint32_t tracks = kwMotionTrackCount(motion->trackWord);
    return reinterpret_cast<void**>(static_cast<std::uint8_t*>(motion->nodeData) +
                                    node * kwMotionNodeTableBytes(tracks));
}
inline std::uint32_t* kwMotionNodeCounts(const KwMotion* motion, std::uint32_t node) {
    const std::uint32_t tracks = kwMotionTrackCount(motion->trackWord);
    return reinterpret_cast<std::uint32_t*>(kwMotionNodeKeys(motion, node) + tracks);
}

struct KwVectorKey {
    std::uint32_t frame;
    float x, y, z;
};
struct KwAngleKey {
    std::uint32_t frame;
    std::int32_t x, y, z;        // Angle units; only the low 16 bits matter
};
struct KwSingleAngleKey {
    std::uint32_t frame;
    std::int32_t angle;
};
struct KwQuaternionKey {
    std::uint32_t frame;
    float real, x, y, z;
};
// Vertex positions or normals of a shape motion, one KwVector per vertex of
// the node's model. Their floats keep the console byte order (big-endian) as
// stored: the shape walk reverses them when its byte-order flag is set.
struct KwPointsKey {
    std::uint32_t frame;
    KwVector* points;
};
static_assert(sizeof(KwVectorKey) == 16 && sizeof(KwAngleKey) == 16 && sizeof(KwSingleAngleKey) == 8 &&
                  sizeof(KwQuaternionKey) == 20,
              "key records keep their sizes");

// ---- Texture-name lists -------------------------------------------------------------------

struct KwTexMemEntry;  // the texture tables' entry (owned by the texture tables)

struct KwTexName {
    const char* name;            // texture name (zero-terminated)
    std::uint32_t attributes;
    KwTexMemEntry* memEntry;     // set while the texture is loaded, else null
};

struct KwTexList {
    KwTexName* textures;
    std::uint32_t count;
};
