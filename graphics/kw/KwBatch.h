#pragma once
// The vertex batch of the library: console-style vertex attribute slots turned
// into device vertex declarations, the eleven standard vertex formats, one
// process-wide batch of 20 MiB into which a frame's vertices are written
// (consecutive triangle strips joined with repeated vertices) and drawn with
// one device call per flush, and the cached copies of a batch
// (KwPrimitiveCache) that display lists keep.
//
// Writers: kwBeginPrimitive or kwBeginStrip, then kwWriteVertex per vertex
// (bytes in the layout of the current declaration), then kwFlushPrimitiveBatch.
// A primitive that does not fit into the batch is dropped with one
// diagnostic. Main thread only.
#include <cstdint>

namespace Runix::RenderCore {
class VertexDeclaration;
class VertexBuffer;
}

// ---- Vertex attributes -----------------------------------------------------------------
inline constexpr int kKwVertexAttrSlots = 12;
// Enable values.
inline constexpr std::int32_t kKwAttrAbsent = 0;
inline constexpr std::int32_t kKwAttrDirect = 1;
inline constexpr std::int32_t kKwAttrIndex8 = 2;
inline constexpr std::int32_t kKwAttrIndex16 = 3;

struct KwVertexAttrFormat {
    std::uint32_t formatSet;  // always 0
    std::uint32_t attrCode;   // 9 position, 10 normal, 11/12 colours, 13..20 texture coordinates
    std::uint32_t countKind;
    std::uint32_t componentType;
    std::uint32_t fractionBits;
};

struct KwVertexAttr {
    std::int32_t enable;
    KwVertexAttrFormat format;
};

// Slot 0 position, 1 normal, 2 colour 0, 3 colour 1, 4..11 texture coordinates 0..7.
void kwSetVertexAttribute(int slot, std::int32_t enable);
void kwSetVertexAttributeFormat(int slot, std::uint32_t countKind, std::uint32_t componentType,
                                std::uint32_t fractionBits);
void kwClearVertexAttributes();
const KwVertexAttr& kwVertexAttribute(int slot);
// The enabled slots in slot order (the pending list) and their number.
int kwCollectVertexAttributes(int* slotsOut12);
// Builds and makes current the declaration of the attribute list when it changed.
void kwUpdateVertexFormat();
// The eleven standard formats, built once (needs a device); leaves no declaration current.
void kwBuildStandardVertexFormats();
// Makes standard format 1..11 the attribute list and the current declaration.
void kwSelectVertexFormat(int format);
Runix::RenderCore::VertexDeclaration* kwCurrentVertexDeclaration();
std::uint32_t kwCurrentVertexStride();
Runix::RenderCore::VertexDeclaration* kwStandardVertexDeclaration(int format);
// Stride of a standard format (no device needed).
std::uint32_t kwStandardVertexStride(int format);

// ---- Console primitive codes -----------------------------------------------------------
inline constexpr std::uint8_t kKwPrimPoints = 0xB8;
inline constexpr std::uint8_t kKwPrimLines = 0xA8;
inline constexpr std::uint8_t kKwPrimLineStrip = 0xB0;
inline constexpr std::uint8_t kKwPrimTriangles = 0x90;
inline constexpr std::uint8_t kKwPrimStrip = 0x98;
inline constexpr std::uint8_t kKwPrimFan = 0xA0;
// Quads: four vertices each in strip order (lower left, upper left, lower
// right, upper right), drawn as the two triangles the four-vertex strip makes,
// (0 1 2) and (2 1 3). The library's own code; display lists never hold it.
inline constexpr std::uint8_t kKwPrimQuads = 0x80;
std::uint32_t kwPrimitiveTypeFromCode(std::uint32_t code);
std::uint32_t kwPrimitiveCountFromCode(std::uint32_t code, std::uint32_t vertexCount);

// ---- The batch -------------------------------------------------------------------------
inline constexpr std::uint32_t kKwBatchBytes = 20971520u;

struct KwBatch {
    std::uint8_t* buffer = nullptr;
    std::uint32_t capacity = 0;
    std::uint32_t code = 0;
    std::uint32_t reserved = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t startOffset = 0;
    std::uint32_t writeOffset = 0;
    std::uint32_t joinSlot = 0;   // 0: none
    std::uint8_t reversed = 0;
    std::uint8_t dropping = 0;    // the primitive being written did not fit
};
extern KwBatch kwBatch;

// Allocates the buffer (capacity bytes; the library uses kKwBatchBytes) and clears the batch.
bool kwAllocPrimitiveBatch(std::uint32_t capacity = kKwBatchBytes);
void kwFreePrimitiveBatch();
// Starts a primitive of the code with `count` vertices at the write offset.
// False (primitive dropped, one diagnostic) when it does not fit.
bool kwBeginPrimitive(std::uint8_t code, std::uint32_t count);
// Starts a triangle strip of |n| vertices (n < 1: reversed winding), joined to
// the strip already in the batch.
bool kwBeginStrip(std::int16_t n);
// Appends one vertex of the current stride; ignored while dropping.
void kwWriteVertex(const void* vertex);
// Appends `count` vertices of the current stride laid end to end: one copy when
// they fit, else vertex by vertex as far as they do.
void kwWriteVertices(const void* vertices, std::uint32_t count);
// Raw room check for writers that advance the write offset themselves.
bool kwBatchHasRoom(std::uint32_t bytes);
// Copies a joined strip's first vertex into its join slot (done by the flush too).
void kwCompleteStripJoin();
// Draws what the batch holds. Quads go out in one indexed draw of four vertices
// each (a shared index buffer of the quads' two triangles and a vertex ring)
// when there are enough of them to pay for a draw of their own, else as one
// strip with each quad joined by two empty triangles; the same triangles in
// the same order either way.
void kwFlushPrimitiveBatch();
// The least quads a flush draws indexed.
inline constexpr std::uint32_t kKwIndexedQuadsLeast = 16;
// The most quads one indexed draw takes, and the size of the vertex ring (four
// vertices each): a sprite run sends at most 1,024 at a time, and the ring
// starts again each frame, so it stays small in memory.
inline constexpr std::uint32_t kKwQuadsPerDraw = 2048;
// Clears code, counts and offsets (the frame end); writes go to the start again.
void kwResetPrimitiveBatch();
// Diagnostics given for dropped primitives since start (one per overflowing frame).
std::uint32_t kwBatchOverflowCount();

// ---- Cached batches ------------------------------------------------------------------
struct KwPrimitiveCache {
    Runix::RenderCore::VertexDeclaration* declaration = nullptr;
    std::uint32_t primitiveType = 0;
    std::uint32_t primitiveCount = 0;
    std::uint32_t vertexCount = 0;
    std::uint32_t stride = 0;
    std::uint8_t* vertexCopy = nullptr;
    Runix::RenderCore::VertexBuffer* vertexBuffer = nullptr;
};
void kwDrawCachedPrimitives(KwPrimitiveCache* record, bool draw);
void kwFreePrimitiveCache(KwPrimitiveCache* record);
