#pragma once
// Chunk files of the Kwutil layer: models, motions, cameras and texture-name
// lists that the game loads from files, each a tagged chunk followed by its
// "POF0" pointer-offset chunk; the console palette loader; the release of a
// texture list's textures; the path normaliser used before files are opened.
//
// A chunk body is console data (big-endian). The reader decodes it field by
// field into native records (graphics/kw/KwObject.h) held in one block of the
// game allocator: nothing in the body is ever used in place, and no offset
// from the file is ever handed out as an address. Every pointer of the body
// must be listed in the pointer-offset chunk and lie inside the body; a word
// reached from several places decodes once and is shared. Decoded models are
// writable: game code rewrites colours, texture numbers and coordinates in
// their chunk lists.
//
// What other subsystems call:
//   kwReadChunk / kwFreeChunk     read one chunk into native objects; free them
//   kwReadCameraMotionBlock       a camera motion inside event data (offset pointers)
//   kwDecodeOffsetRoots           trees and motions of a block of offset pointers
//   KwConsoleImage                records and trees of a console memory image (console addresses)
//   kwLoadPalette                 "GVPL" palette block -> KwPalette
//   kwReleaseTextureList          release a texture list's textures
//   kwCopyNormalizedPath          "a//b/c" -> "a\b\c"
#include "graphics/kw/KwObject.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

struct KwGcModelBlock;

// What a chunk decodes to, by the tag the reader reports.
enum class KwChunkKind {
    None,         // rejected
    ObjectTree,   // "KWCM": KwObject root (chunk models)
    BasicTree,    // "KWBM": KwObject root (basic models, every node's form Basic)
    TextureList,  // "KWTL": KwTexList
    Motion,       // "KMDM": KwMotion
    ShapeMotion,  // "KSSM": KwMotion with vertex and normal tracks
    CameraMotion, // "KCAM": KwMotion with camera tracks
    Raw,          // "KLIM", "KWCA", "KWIN", "KWLI": KwChunkRawBody
};

// A body whose layout the library does not interpret: the bytes as stored
// (console byte order) and the pointer words the pointer-offset chunk named,
// as (word offset, target offset) pairs, both inside the body, sorted by word.
struct KwChunkPointer {
    std::uint32_t at;
    std::uint32_t target;    // 0: a null pointer
};
struct KwChunkRawBody {
    std::uint8_t* bytes;
    std::uint32_t size;
    std::uint32_t pointerCount;
    KwChunkPointer* pointers;
};

// The reported tag for a tag found in a file ("GWCM" -> "KWCM", "GCAM" ->
// "KCAM", ...), or null for a tag the reader refuses.
const char* kwNormalizeChunkTag(const char tag[4]);
KwChunkKind kwChunkKindOfTag(const char reportedTag[4]);

// Reads the chunk at stream + *offset (the stream holds `streamSize` bytes).
// On success *offset moves past the chunk and its pointer-offset chunk,
// `reportedTag` (four characters, no terminator) receives the normalised tag
// and the result is the decoded object of kwChunkKindOfTag(reportedTag).
// Otherwise the result is null, the reported tag "****", and one diagnostic
// is written: a refused tag leaves *offset 8 bytes past the chunk's start; a
// malformed chunk (no pointer-offset chunk, offsets outside the body, cyclic
// trees, lists without end markers, counts beyond the body) leaves it past
// the data chunk; a cut-short stream leaves it at the stream's end.
void* kwReadChunk(const void* stream, std::size_t streamSize, std::size_t* offset, char reportedTag[4]);
// Frees everything one kwReadChunk returned (null does nothing; anything not
// returned by kwReadChunk is refused with a diagnostic).
void kwFreeChunk(void* object);

// ---- Console data with plain offsets -------------------------------------------------
//
// Blocks that carry no pointer-offset chunk (the players' model and motion
// files, the mini events' camera data) hold big-endian records whose pointer
// words are byte offsets from the start of the block, 0 for null. The same
// rules hold as for chunk bodies: every offset and count is checked against
// the block, records may not overlap, and an offset that several records or
// roots name decodes once and is shared.

// ElementMotion: a motion whose element field (the word at 10) holds the
// tracks per node in its low 4 bits and the node count above them (a count
// of 0 there takes the root's nodeCount); the decoded track word keeps the
// low 4 bits. Their shape keys (vertex and normal sets) are read up to the
// next record that a root, node table or key names, or the block's end.
enum class KwOffsetRootKind { ObjectTree, Motion, ElementMotion };

struct KwOffsetRoot {
    std::uint32_t offset;     // where the root record starts; 0: no root (object stays null)
    std::uint32_t nodeCount;  // motions: node tables behind the node data
    void* object;             // set by the decoder: KwObject or KwMotion
};

// Decodes every root of `data` into native records held in one block of the
// game allocator. The first `reserved` bytes of the buffer (the file's own
// index) are not data: a pointer into them is refused. `headBytes` zeroed
// bytes for the caller come first in the block; their address is the result,
// which kwFreeChunk frees with everything decoded. When any root does not
// decode, nothing is kept: one diagnostic naming `what` and the fault, and the
// result is null.
void* kwDecodeOffsetRoots(const void* data, std::size_t size, std::uint32_t reserved, KwOffsetRootKind kind,
                          KwOffsetRoot* roots, std::size_t count, std::size_t headBytes, const char* what);

// ---- Console memory images ---------------------------------------------------------
//
// Images the console kept at a fixed address (the cut scenes' scene and
// subtitle buffers): their pointer words hold console addresses, turned into
// offsets by ConsoleAddressOffset (platform/runix/base/ByteOrder.h) with the
// buffer's console base; 0 is null, and an address outside the image or off
// its alignment is refused. Byte 0 is the image's head, which no pointer may
// name. The same rules hold as above: records never overlap, and an offset
// that several records name decodes once and is shared.
//
// The caller walks its own records with Record (one native record per
// offset) and has the image decode the trees it names; everything lives in
// one block of the game allocator that Keep hands over (kwFreeChunk frees
// it) together with the console-format models' blocks. The first fault stops
// the decoding: error() says what and errorAt() where, and Keep gives null.
class KwConsoleImage {
public:
    KwConsoleImage(const void* data, std::size_t size, std::uint32_t consoleBase);
    ~KwConsoleImage();
    KwConsoleImage(const KwConsoleImage&) = delete;
    KwConsoleImage& operator=(const KwConsoleImage&) = delete;

    const std::uint8_t* data() const { return data_; }
    std::size_t size() const { return size_; }
    // The first `bytes` bytes are the image's own head: nothing may point into them.
    bool Reserve(std::uint32_t bytes);
    bool Has(std::uint32_t at, std::uint64_t bytes) const;
    // The offset the address word at `at` names; 0 for null.
    bool Address(std::uint32_t at, std::uint32_t* offset, std::uint32_t align = 4);
    // The native record for the image's record on [at, at + length): zeroed
    // and *fresh set the first time, the same object later.
    void* Record(std::uint32_t at, std::uint32_t length, std::size_t nativeBytes, bool* fresh);
    template <class T>
    T* RecordOf(std::uint32_t at, std::uint32_t length, bool* fresh) {
        return static_cast<T*>(Record(at, length, sizeof(T), fresh));
    }
    // Zeroed room in the image's block (arrays the caller builds).
    void* Allocate(std::size_t bytes);
    // The tree of chunk models at `at`; the tree of console-format models
    // (56-byte nodes) at `at`.
    KwObject* Tree(std::uint32_t at);
    KwObject* GcTree(std::uint32_t at);
    // The motion record at `at` driving `nodes` nodes (a motion two places
    // name is decoded once).
    KwMotion* Motion(std::uint32_t at, std::uint32_t nodes);
    // The decoded polygon list that holds the 16-bit word at `at`, and the
    // word's index in it (the list must have been decoded with its tree).
    bool PolygonWord(std::uint32_t at, std::uint16_t** list, std::uint32_t* index);
    bool Fail(const char* why, std::uint32_t at);
    const char* error() const;
    std::uint32_t errorAt() const;
    // Hands the block over (its first 16 bytes are a zeroed head for the
    // caller; kwFreeChunk frees it) and the console-format models' blocks.
    void* Keep(std::vector<std::unique_ptr<KwGcModelBlock>>* gcModels);

    struct Impl;  // the reader's state (KwChunkFile.cpp)

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::unique_ptr<Impl> impl_;
};

// Decodes the camera motion record at `at` of such a block, as the mini-event
// data keep them. A camera is one node, so the record's node data is one table. Null, with
// one diagnostic, when a record, a pointer or a key array lies outside the block or
// the track word does not match the tracks. Free the result with kwFreeChunk.
KwMotion* kwReadCameraMotionBlock(const void* block, std::size_t size, std::uint32_t at);

// ---- Palettes ----------------------------------------------------------------------------

struct KwPalette {
    void* entries;           // the caller's entry buffer
    std::uint16_t field0;
    std::uint16_t field1;
    std::uint16_t field2;
    std::uint16_t field3;
};

// The texture error record: the index of the last texture-list entry without
// a surface record, one more index word, and three words the palette loader
// clears.
extern std::int32_t kwTextureErrorRecord[5];

// Loads a "GVPL" block of `blockSize` bytes: its entries are copied into
// palette->entries (room for `entryCapacity` bytes) and its four fields
// decoded. 1 on success; -1 (nothing copied) for another identifier, a block
// size beyond the block or entries beyond the buffer. The error record is
// reset to (-1, -1, 0, 0, 0) either way.
int kwLoadPalette(const void* block, std::size_t blockSize, KwPalette* palette, std::size_t entryCapacity);

// ---- Texture lists ------------------------------------------------------------------------

// Releases the textures of every entry of the list (by reference count) and
// clears the entries' memory-entry pointers. 1 when every loaded entry had a
// surface record, else -1 (the last such index is in kwTextureErrorRecord[0]).
int kwReleaseTextureList(KwTexList* list);

// ---- Paths ---------------------------------------------------------------------------------

// Writes the path with every '/' and '\' turned into one '\' (runs collapse)
// into `buffer` of `capacity` bytes, zero-terminated; a result that does not
// fit is cut to the buffer. Returns the buffer.
char* kwCopyNormalizedPath(const char* path, char* buffer, std::size_t capacity);
