// Vertex attributes and declarations, the vertex batch with strip joining, and
// cached copies of a batch.
#include "graphics/kw/KwBatch.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/rendercore/RenderDevice.h"
#include "graphics/rendercore/Resources.h"
#include "platform/runix/base/Log.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace rc = Runix::RenderCore;

// Vertices are gathered in one byte buffer and sent to the device when the batch is flushed, laid
// out by a table of vertex attributes. The order of use is: select a format, begin a primitive or
// strip, write its vertices, flush. Sizes are taken from the current stride at each of these
// steps, so the format must not change between begin and flush. Strips begun one after another are
// joined into a single draw, quads take their own path through device buffers, and a cache record
// can take the pending batch in place of a flush. The state is global and no function here takes a
// lock, so callers must keep to one thread.
KwBatch kwBatch;

namespace {

KwVertexAttr kwBatchAttrs[kKwVertexAttrSlots] = {};
// Set when the vertex layout may have changed, cleared only by kwUpdateVertexFormat. It starts
// true so the first update builds a declaration.
bool kwBatchAttrsChanged = true;
rc::VertexDeclaration* kwBatchCurrentDecl = nullptr;
// Bytes per vertex. While it is 0 the write functions do nothing.
std::uint32_t kwBatchCurrentStride = 0;
rc::VertexDeclaration* kwBatchStandardDecls[12] = {};
// Counts dropped primitives, not dropped vertices; resetting or freeing the batch leaves it as it
// is.
std::uint32_t kwBatchOverflows = 0;
// The standard format whose attributes and declaration are in place, and the
// device it was built for: selecting it again changes nothing. Any attribute
// setter clears it.
int kwBatchSelectedFormat = 0;
// Only compared with the current device, never used to reach it.
const rc::RenderDevice* kwBatchSelectedDevice = nullptr;

void kwBatchDefaultFormats() {
    for (int i = 0; i < kKwVertexAttrSlots; ++i) {
        KwVertexAttrFormat& f = kwBatchAttrs[i].format;
        f.formatSet = 0;
        f.attrCode = 9u + static_cast<std::uint32_t>(i);
        // kwBatchElementOf knows just two cases, 1 and anything else, so larger values are brought
        // down to 1 first.
        if (f.countKind > 1) f.countKind = 1;
    }
}

// The device element and size of one slot.
rc::VertexElement kwBatchElementOf(int slot, std::uint32_t offset, std::uint32_t* size) {
    // Type and size have to agree, because the caller adds the size to get the next element's
    // offset. Component type and fraction bits play no part: whatever they say, the element is
    // made of floats or a packed colour.
    const KwVertexAttrFormat& f = kwBatchAttrs[slot].format;
    rc::VertexElement e{0, offset, rc::kDeclFloat3, 0, rc::kUsagePosition, 0};
    if (slot == 0) {
        e.type = f.countKind == 1 ? rc::kDeclFloat3 : rc::kDeclFloat2;
        *size = f.countKind == 1 ? 12u : 8u;
    } else if (slot == 1) {
        e.type = rc::kDeclFloat3;
        e.usage = rc::kUsageNormal;
        *size = 12u;
    } else if (slot == 2 || slot == 3) {
        e.type = f.countKind == 1 ? rc::kDeclColor : rc::kDeclFloat1;
        e.usage = rc::kUsageColor;
        // Slots 2 and 3 become colours 0 and 1; below, slot 4 becomes texture coordinate set 0,
        // slot 5 set 1 and so on.
        e.usageIndex = static_cast<std::uint32_t>(slot - 2);
        *size = 4u;
    } else {
        e.type = f.countKind == 1 ? rc::kDeclFloat2 : rc::kDeclFloat1;
        e.usage = rc::kUsageTexCoord;
        e.usageIndex = static_cast<std::uint32_t>(slot - 4);
        *size = f.countKind == 1 ? 8u : 4u;
    }
    return e;
}

void kwBatchOverflow(std::uint32_t bytes) {
    // One full primitive is counted and logged once, however many vertices are still written to
    // it. The flag holds until the next successful begin, a flush or a reset.
    if (kwBatch.dropping) return;
    kwBatch.dropping = 1;
    ++kwBatchOverflows;
    Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning2, "KwBatch",
                               "vertex batch full (%u of %u bytes used, %u asked): primitive dropped",
                               kwBatch.writeOffset, kwBatch.capacity, bytes);
}

} // namespace

// ---- Vertex attributes ---------------------------------------------------------------

void kwSetVertexAttribute(int slot, std::int32_t enable) {
    if (slot < 0 || slot >= kKwVertexAttrSlots) return;
    // Cleared even when the value stays the same, so the next kwSelectVertexFormat sets up its
    // attributes in full.
    kwBatchSelectedFormat = 0;
    if (kwBatchAttrs[slot].enable != enable) kwBatchAttrsChanged = true;
    kwBatchAttrs[slot].enable = enable;
}

void kwSetVertexAttributeFormat(int slot, std::uint32_t countKind, std::uint32_t componentType,
                                std::uint32_t fractionBits) {
    if (slot < 0 || slot >= kKwVertexAttrSlots) return;
    kwBatchSelectedFormat = 0;
    KwVertexAttrFormat& f = kwBatchAttrs[slot].format;
    // Of the format's fields only this one affects the layout, so a change of component type or
    // fraction bits alone causes no rebuild.
    if (f.countKind != countKind) kwBatchAttrsChanged = true;
    f = KwVertexAttrFormat{0, 9u + static_cast<std::uint32_t>(slot), countKind, componentType, fractionBits};
}

// Only switches the slots off; their formats stay and apply again when a slot is enabled.
void kwClearVertexAttributes() {
    kwBatchSelectedFormat = 0;
    for (KwVertexAttr& a : kwBatchAttrs) {
        if (a.enable != 0) kwBatchAttrsChanged = true;
        a.enable = 0;
    }
}

const KwVertexAttr& kwVertexAttribute(int slot) {
    static const KwVertexAttr none{};
    return slot >= 0 && slot < kKwVertexAttrSlots ? kwBatchAttrs[slot] : none;
}

// Slots come out in rising order, which fixes the order of fields in a vertex: position, normal,
// colours, texture coordinates. With a null array it just counts.
int kwCollectVertexAttributes(int* slotsOut12) {
    int n = 0;
    for (int i = 0; i < kKwVertexAttrSlots; ++i)
        if (kwBatchAttrs[i].enable != 0) {
            if (slotsOut12) slotsOut12[n] = i;
            ++n;
        }
    return n;
}

void kwUpdateVertexFormat() {
    if (!kwBatchAttrsChanged) return;
    kwBatchDefaultFormats();
    int slots[kKwVertexAttrSlots];
    const int n = kwCollectVertexAttributes(slots);
    // One more than the slots, for the end marker.
    rc::VertexElement elements[kKwVertexAttrSlots + 1];
    std::uint32_t offset = 0;
    for (int i = 0; i < n; ++i) {
        std::uint32_t size = 0;
        elements[i] = kwBatchElementOf(slots[i], offset, &size);
        // With position, normal and colour enabled the offsets are 0, 12 and 24, and the stride
        // ends at 28.
        offset += size;
    }
    elements[n] = rc::kDeclEnd;
    kwBatchCurrentStride = offset;
    rc::RenderDevice* d = kwDrawDevice();
    // The count passed includes the end marker. Without a device or any enabled slot the
    // declaration is null, and a flush then draws nothing.
    kwBatchCurrentDecl = d && n > 0 ? d->GetVertexDeclaration(elements, static_cast<std::uint32_t>(n + 1)) : nullptr;
    kwBatchAttrsChanged = false;
}

namespace {

// P position, N normal, C colour 0, T texture coordinates 0 with their format.
struct KwBatchStdFormat {
    bool normal, colour, tex;
    std::uint32_t texType, texFrac;
};
// The row number is the format number. Rows 5, 6 and 7 differ only in component type and fraction
// bits, so their device layout is the same, 12 + 4 + 8 = 24 bytes; the same holds for rows 8 to 10
// with 32 bytes.
constexpr KwBatchStdFormat kwBatchStdFormats[12] = {
    {false, false, false, 0, 0},                                                // (unused 0)
    {false, false, false, 0, 0}, {true, false, false, 0, 0}, {false, true, false, 0, 0},
    {true, true, false, 0, 0},   {false, true, true, 4, 0},  {false, true, true, 3, 12},
    {false, true, true, 3, 8},   {true, false, true, 4, 0},  {true, false, true, 3, 12},
    {true, false, true, 3, 8},   {true, true, true, 4, 0},
};

void kwBatchSetStandardAttributes(int format) {
    const KwBatchStdFormat& f = kwBatchStdFormats[format];
    // Switches off what the previous format enabled, since the code below only switches slots on.
    kwClearVertexAttributes();
    kwSetVertexAttributeFormat(0, 1, 4, 0);
    kwSetVertexAttribute(0, kKwAttrDirect);
    if (f.normal) {
        kwSetVertexAttributeFormat(1, 0, 4, 0);
        kwSetVertexAttribute(1, kKwAttrDirect);
    }
    if (f.colour) {
        kwSetVertexAttributeFormat(2, 1, 5, 0);
        kwSetVertexAttribute(2, kKwAttrDirect);
    }
    if (f.tex) {
        kwSetVertexAttributeFormat(4, 1, f.texType, f.texFrac);
        kwSetVertexAttribute(4, kKwAttrDirect);
    }
    // The setters flag only real differences. Forcing the flag makes kwUpdateVertexFormat ask the
    // device again even for an unchanged layout, which is needed after a change of device.
    kwBatchAttrsChanged = true;
}

} // namespace

void kwBuildStandardVertexFormats() {
    for (int format = 1; format <= 11; ++format) {
        kwBatchSetStandardAttributes(format);
        kwUpdateVertexFormat();
        kwBatchStandardDecls[format] = kwBatchCurrentDecl;
    }
    // Leaves no format in place although the attributes of format 11 are still enabled. The
    // changed flag is clear by now, so kwUpdateVertexFormat alone brings nothing back;
    // kwSelectVertexFormat does.
    kwBatchCurrentDecl = nullptr;
    kwBatchSelectedFormat = 0;
}

void kwSelectVertexFormat(int format) {
    if (format < 1 || format > 11) return;
    const rc::RenderDevice* device = kwDrawDevice();
    // The shortcut also needs the declaration to be the stored standard one, so until
    // kwBuildStandardVertexFormats has filled the table every selection goes the full way.
    if (format == kwBatchSelectedFormat && device == kwBatchSelectedDevice && !kwBatchAttrsChanged &&
        kwBatchCurrentDecl && kwBatchCurrentDecl == kwBatchStandardDecls[format])
        return;
    kwBatchSetStandardAttributes(format);
    kwUpdateVertexFormat();
    // Has to come last, because each attribute setter called above sets it back to 0.
    kwBatchSelectedFormat = format;
    kwBatchSelectedDevice = device;
}

rc::VertexDeclaration* kwCurrentVertexDeclaration() { return kwBatchCurrentDecl; }
std::uint32_t kwCurrentVertexStride() { return kwBatchCurrentStride; }

rc::VertexDeclaration* kwStandardVertexDeclaration(int format) {
    return format >= 1 && format <= 11 ? kwBatchStandardDecls[format] : nullptr;
}

std::uint32_t kwStandardVertexStride(int format) {
    if (format < 1 || format > 11) return 0;
    const KwBatchStdFormat& f = kwBatchStdFormats[format];
    // Must agree with the sizes in kwBatchElementOf: format 11 has everything, 12 + 12 + 4 + 8 =
    // 36.
    return 12u + (f.normal ? 12u : 0u) + (f.colour ? 4u : 0u) + (f.tex ? 8u : 0u);
}

// ---- Primitive codes -----------------------------------------------------------------

std::uint32_t kwPrimitiveTypeFromCode(std::uint32_t code) {
    switch (code) {
    case kKwPrimPoints: return rc::kPrimPointList;
    case kKwPrimLines: return rc::kPrimLineList;
    case kKwPrimLineStrip: return rc::kPrimLineStrip;
    case kKwPrimTriangles: return rc::kPrimTriangleList;
    case kKwPrimStrip: return rc::kPrimTriangleStrip;
    case kKwPrimFan: return rc::kPrimTriangleFan;
    case kKwPrimQuads: return rc::kPrimTriangleList;
    // An unknown code is drawn as points, and kwPrimitiveCountFromCode counts it the same way.
    default: return rc::kPrimPointList;
    }
}

std::uint32_t kwPrimitiveCountFromCode(std::uint32_t code, std::uint32_t n) {
    // Stops at 0, so a strip of one vertex gives no triangles instead of wrapping to a huge
    // unsigned count.
    auto minus = [n](std::uint32_t k) { return n > k ? n - k : 0u; };
    switch (code) {
    case kKwPrimPoints: return n;
    case kKwPrimLines: return n / 2;
    case kKwPrimLineStrip: return minus(1);
    case kKwPrimTriangles: return n / 3;
    case kKwPrimStrip:
    case kKwPrimFan: return minus(2);
    // Dividing first drops an incomplete quad: 10 vertices are 2 quads, so 4 triangles.
    case kKwPrimQuads: return n / 4 * 2;
    default: return n;
    }
}

// ---- Quads ---------------------------------------------------------------------------

namespace {

// Software drivers shade every vertex they are sent on the drawing thread:
// four vertices a quad read through a shared index buffer cost two thirds of
// the six a joined strip needs. The index buffer holds the two triangles of
// as many quads as one draw takes; the vertices go into a ring of device
// memory, one ring for each vertex size met, each draw after the last (from
// the start again when the rest is too short, and at each frame's end).
constexpr std::uint32_t kKwQuadVertices = kKwQuadsPerDraw * 4;

struct KwQuadRing {
    std::uint32_t stride = 0;
    rc::VertexBuffer* buffer = nullptr;
    std::uint32_t next = 0;  // the first free vertex
};

// Everything here belongs to `device`; kwQuadsIndexed starts afresh when it is called with another
// one.
struct KwQuadBuffers {
    rc::RenderDevice* device = nullptr;
    rc::IndexBuffer* indices = nullptr;
    // One ring per vertex stride. A fifth stride finds no free ring, and `unavailable` is then
    // set.
    KwQuadRing rings[4];
    bool unavailable = false;  // the device gave no buffers: strips from now on
};
KwQuadBuffers kwQuadBuffers;

// Strip fallback: each quad after the first joined by its predecessor's last
// vertex and its own first vertex, so every quad starts on an even place.
std::vector<std::uint8_t> kwQuadStrip;

// Native buffers go back through the device that made them. Where the native handle has been
// cleared beforehand the device is not called and only the wrapper object is deleted. The final
// assignment also clears `unavailable`, so buffers are tried again.
void kwBatchReleaseQuadBuffers() {
    KwQuadBuffers& q = kwQuadBuffers;
    for (KwQuadRing& r : q.rings) {
        if (r.buffer) {
            if (q.device && r.buffer->GetNative()) q.device->ReleaseVertexBuffer(r.buffer);
            r.buffer->SetNative(nullptr);
            delete r.buffer;
        }
        r = KwQuadRing{};
    }
    if (q.indices) {
        if (q.device && q.indices->GetNative()) q.device->ReleaseIndexBuffer(q.indices);
        q.indices->SetNative(nullptr);
        delete q.indices;
    }
    q = KwQuadBuffers{};
}

rc::IndexBuffer* kwQuadIndexBuffer(rc::RenderDevice* d) {
    KwQuadBuffers& q = kwQuadBuffers;
    if (q.indices) return q.indices;
    std::vector<std::uint16_t> list(std::size_t(kKwQuadsPerDraw) * 6);
    for (std::uint32_t k = 0; k < kKwQuadsPerDraw; ++k) {
        // Indices are 16-bit and the highest is 4 * kKwQuadsPerDraw - 1, so kKwQuadsPerDraw must
        // not go above 16384. Quad 3 starts at 12 and gives 12 13 14, 14 13 15.
        const auto v = static_cast<std::uint16_t>(4 * k);
        std::uint16_t* out = &list[std::size_t(k) * 6];
        // The strip's triangles: (0 1 2), then the odd one as a strip turns it, (2 1 3).
        out[0] = v;
        out[1] = static_cast<std::uint16_t>(v + 1);
        out[2] = static_cast<std::uint16_t>(v + 2);
        out[3] = static_cast<std::uint16_t>(v + 2);
        out[4] = static_cast<std::uint16_t>(v + 1);
        out[5] = static_cast<std::uint16_t>(v + 3);
    }
    auto* ib = new rc::IndexBuffer();
    if (!d->CreateIndexBuffer(ib, list.data(), static_cast<std::uint32_t>(list.size()), 2, true)) {
        delete ib;
        return nullptr;
    }
    q.indices = ib;
    return ib;
}

KwQuadRing* kwQuadRingFor(rc::RenderDevice* d, std::uint32_t stride) {
    KwQuadBuffers& q = kwQuadBuffers;
    // A ring of this stride is looked for in all places before an empty one is taken, so no stride
    // gets two rings.
    for (KwQuadRing& r : q.rings)
        if (r.buffer && r.stride == stride) return &r;
    for (KwQuadRing& r : q.rings) {
        if (r.buffer) continue;
        auto* vb = new rc::VertexBuffer();
        // Created without contents; kwQuadsIndexed writes the vertices through locks.
        if (!d->CreateVertexBuffer(vb, nullptr, kKwQuadVertices, stride, false)) {
            delete vb;
            return nullptr;
        }
        vb->SetLayout(rc::kPrimTriangleList, kKwQuadVertices, stride);
        r.stride = stride;
        r.buffer = vb;
        r.next = 0;
        return &r;
    }
    return nullptr;
}

// The quads through the index buffer; returns how many of the first ones went
// out so (none when the device has no buffers for them).
std::uint32_t kwQuadsIndexed(rc::RenderDevice* d, const std::uint8_t* vertices, std::uint32_t quads,
                             std::uint32_t stride) {
    KwQuadBuffers& q = kwQuadBuffers;
    if (q.device != d) {
        // Buffers of another device are not this one's to draw with or let go.
        for (KwQuadRing& r : q.rings)
            if (r.buffer) r.buffer->SetNative(nullptr);
        if (q.indices) q.indices->SetNative(nullptr);
        kwBatchReleaseQuadBuffers();
        // Has to follow the release, which resets the whole structure including the device.
        q.device = d;
    }
    if (q.unavailable) return 0;
    rc::IndexBuffer* ib = kwQuadIndexBuffer(d);
    KwQuadRing* ring = ib ? kwQuadRingFor(d, stride) : nullptr;
    if (!ring) {
        q.unavailable = true;
        return 0;
    }
    kwFlushWorldMatrix();
    std::uint32_t done = 0;
    while (done < quads) {
        const std::uint32_t n = quads - done < kKwQuadsPerDraw ? quads - done : kKwQuadsPerDraw;
        const std::uint32_t count = 4 * n;
        // A draw never takes more than kKwQuadVertices vertices, so it always fits after going
        // back to the start. With 8 vertices left, two quads still fit and three begin again at 0.
        if (ring->next + count > kKwQuadVertices) ring->next = 0;
        void* to = nullptr;
        const std::uint32_t bytes = count * stride;
        // Back at the ring's start the old quads are given up (a graphics card
        // may still be reading them); further on, the quads written since are
        // left alone.
        const std::uint32_t flag = ring->next == 0 ? rc::kLockDiscard : rc::kLockNoOverwrite;
        if (!d->LockVertexBuffer(ring->buffer, &to, ring->next * stride, bytes, flag))
            return done;
        if (to) std::memcpy(to, vertices + std::size_t(done) * 4 * stride, bytes);
        d->UnlockVertexBuffer(ring->buffer);
        // The lock succeeded, so the buffer was unlocked first even though no memory came back.
        // The quads not yet sent are left to the caller.
        if (!to) return done;
        // The shared index list counts from 0; passing ring->next as the start vertex moves it to
        // the quads just written.
        d->Draw(kwBatchCurrentDecl, ring->buffer, ring->next, count, ib, 0, 6 * n);
        ring->next += count;
        done += n;
    }
    return done;
}

// The batch's quads drawn, indexed when there are enough of them, else as one joined strip.
void kwBatchDrawQuads(rc::RenderDevice* d) {
    const std::uint32_t s = kwBatchCurrentStride;
    // Vertices beyond the last whole quad are not drawn.
    std::uint32_t quads = kwBatch.vertexCount / 4;
    if (quads == 0 || s == 0) return;
    const std::uint8_t* first = kwBatch.buffer + kwBatch.startOffset;
    if (quads >= kKwIndexedQuadsLeast) {
        // What the device buffers could not take goes out as a strip.
        const std::uint32_t done = kwQuadsIndexed(d, first, quads, s);
        if (done == quads) return;
        first += std::size_t(done) * 4 * s;
        quads -= done;
    }
    const std::uint8_t* strip = first;
    // A single quad is already a strip of four vertices and is drawn straight from the batch
    // without a copy.
    std::uint32_t count = 4;
    if (quads > 1) {
        // Four vertices for the first quad and six for each later one. Three quads make 16
        // vertices and 14 triangles, of which 6 are visible and 8 have no area.
        count = 6 * quads - 2;
        kwQuadStrip.resize(std::size_t(count) * s);
        std::uint8_t* out = kwQuadStrip.data();
        for (std::uint32_t k = 0; k < quads; ++k) {
            const std::uint8_t* quad = first + std::size_t(k) * 4 * s;
            if (k > 0) {
                // Quads a b c d and e f g h become a b c d d e e f g h. The second quad starts at
                // place 6, an even one, so its winding is kept.
                std::memcpy(out, out - s, s);
                std::memcpy(out + s, quad, s);
                out += 2 * s;
            }
            std::memcpy(out, quad, 4 * std::size_t(s));
            out += 4 * s;
        }
        strip = kwQuadStrip.data();
    }
    kwFlushWorldMatrix();
    d->DrawFromMemory(kwBatchCurrentDecl, rc::kPrimTriangleStrip, count - 2, strip, s, 0);
}

} // namespace

// ---- The batch ---------------------------------------------------------------------

bool kwAllocPrimitiveBatch(std::uint32_t capacity) {
    kwFreePrimitiveBatch();
    kwBatch.buffer = static_cast<std::uint8_t*>(std::calloc(capacity, 1));
    // With a capacity of 0 and no buffer kwBatchHasRoom always says no, so later begins fail
    // cleanly into the overflow path.
    kwBatch.capacity = kwBatch.buffer ? capacity : 0;
    kwResetPrimitiveBatch();
    return kwBatch.buffer != nullptr;
}

void kwFreePrimitiveBatch() {
    kwBatchReleaseQuadBuffers();
    std::free(kwBatch.buffer);
    kwBatch = KwBatch{};
}

// Throws away vertices that were not flushed, so the flush has to come first. Buffer and capacity
// are kept.
void kwResetPrimitiveBatch() {
    // The quad rings start again each frame: a frame's quads then touch only
    // the part of a ring one frame needs, instead of walking the whole ring
    // over many frames (the devices copy a lock's bytes when it is unlocked,
    // so what an earlier draw read is not overwritten under it).
    for (KwQuadRing& r : kwQuadBuffers.rings) r.next = 0;
    kwBatch.code = 0;
    kwBatch.reserved = 0;
    kwBatch.vertexCount = 0;
    kwBatch.startOffset = 0;
    // A flush does not rewind this offset. The buffer therefore has to hold everything written
    // between two resets, not just one primitive.
    kwBatch.writeOffset = 0;
    kwBatch.joinSlot = 0;
    kwBatch.reversed = 0;
    kwBatch.dropping = 0;
}

std::uint32_t kwBatchOverflowCount() { return kwBatchOverflows; }

bool kwBatchHasRoom(std::uint32_t bytes) {
    // Compares with the space left instead of adding to writeOffset, as the sum could wrap in 32
    // bits.
    return kwBatch.buffer && kwBatch.writeOffset <= kwBatch.capacity && bytes <= kwBatch.capacity - kwBatch.writeOffset;
}

// The count is recorded now and the draw trusts it, so the caller must write exactly that many
// vertices. Anything pending has to be flushed before, because its code and count are replaced
// here.
bool kwBeginPrimitive(std::uint8_t code, std::uint32_t count) {
    const std::uint64_t bytes = std::uint64_t(count) * kwBatchCurrentStride;
    if (bytes > 0xFFFFFFFFull || !kwBatchHasRoom(static_cast<std::uint32_t>(bytes))) {
        kwBatchOverflow(static_cast<std::uint32_t>(bytes > 0xFFFFFFFFull ? 0xFFFFFFFFull : bytes));
        return false;
    }
    kwBatch.dropping = 0;
    kwBatch.code = code;
    kwBatch.vertexCount = count;
    kwBatch.startOffset = kwBatch.writeOffset;
    kwBatch.joinSlot = 0;
    kwBatch.reversed = 0;
    return true;
}

bool kwBeginStrip(std::int16_t n) {
    // The sign of n carries the winding. Widening to int first lets -32768 become 32768.
    const std::uint32_t count = static_cast<std::uint32_t>(n < 0 ? -static_cast<int>(n) : n);
    const bool reversed = n < 1;
    if (kwBatch.vertexCount == 0 || kwBatch.code != kKwPrimStrip) {
        // Another kind of primitive cannot be joined to a strip, so it is drawn first and the
        // strip begins a batch of its own.
        if (kwBatch.vertexCount != 0) kwFlushPrimitiveBatch();
        if (!kwBeginPrimitive(kKwPrimStrip, count)) return false;
        kwBatch.reversed = reversed ? 1 : 0;
        return true;
    }
    const std::uint32_t s = kwBatchCurrentStride;
    // Up to two repeats, the join slot and the strip itself.
    if (!kwBatchHasRoom((3u + count) * s)) {
        // The strips gathered so far are still drawn; only the new one is dropped. The overflow
        // must come after the flush, which would otherwise clear the dropping flag and let the
        // strip's vertices in.
        kwFlushPrimitiveBatch();
        kwBatchOverflow((3u + count) * s);
        return false;
    }
    // Fills the previous strip's join while joinSlot still points at it; it is overwritten below.
    kwCompleteStripJoin();
    // The number of triangles so far, used only when there are more than two vertices.
    const std::uint32_t m = kwBatch.vertexCount - 2;
    if (kwBatch.vertexCount > 2 && s > 0) {
        std::uint8_t* b = kwBatch.buffer;
        std::memcpy(b + kwBatch.writeOffset, b + kwBatch.writeOffset - s, s);
        kwBatch.writeOffset += s;
        ++kwBatch.vertexCount;
        // The new strip has to start on an even place for normal winding and an odd one for
        // reversed. After 4 vertices, one repeat and the slot put it at 6, and a reversed strip
        // gets a second repeat to start at 7. After 5 vertices the normal strip needs the second
        // repeat, to start at 8, and the reversed one starts at 7 without it.
        if ((m % 2 == 0) == reversed) {
            std::memcpy(b + kwBatch.writeOffset, b + kwBatch.writeOffset - s, s);
            kwBatch.writeOffset += s;
            ++kwBatch.vertexCount;
        }
    }
    // Leaves a gap for a copy of the new strip's first vertex, which is not known yet;
    // kwCompleteStripJoin fills it later.
    kwBatch.joinSlot = kwBatch.writeOffset;
    kwBatch.writeOffset += s;
    kwBatch.reversed = reversed ? 1 : 0;
    // Counts the slot and the whole strip at once, while writeOffset has moved past the slot only.
    // The vertices move it on as they are written.
    kwBatch.vertexCount += 1 + count;
    kwBatch.dropping = 0;
    return true;
}

void kwWriteVertex(const void* vertex) {
    const std::uint32_t s = kwBatchCurrentStride;
    if (kwBatch.dropping || !vertex || s == 0) return;
    // Tested again for each vertex, since a caller may write more than it announced at the begin.
    if (!kwBatchHasRoom(s)) {
        kwBatchOverflow(s);
        return;
    }
    // The standard formats' sizes copy at a fixed size, without a library call.
    std::uint8_t* to = kwBatch.buffer + kwBatch.writeOffset;
    switch (s) {
    case 12: std::memcpy(to, vertex, 12); break;
    case 16: std::memcpy(to, vertex, 16); break;
    case 20: std::memcpy(to, vertex, 20); break;
    case 24: std::memcpy(to, vertex, 24); break;
    case 28: std::memcpy(to, vertex, 28); break;
    case 32: std::memcpy(to, vertex, 32); break;
    case 36: std::memcpy(to, vertex, 36); break;
    default: std::memcpy(to, vertex, s); break;
    }
    kwBatch.writeOffset += s;
}

void kwWriteVertices(const void* vertices, std::uint32_t count) {
    const std::uint32_t s = kwBatchCurrentStride;
    if (kwBatch.dropping || !vertices || s == 0 || count == 0) return;
    const std::uint64_t bytes = std::uint64_t(count) * s;
    if (bytes <= 0xFFFFFFFFull && kwBatchHasRoom(static_cast<std::uint32_t>(bytes))) {
        std::memcpy(kwBatch.buffer + kwBatch.writeOffset, vertices, static_cast<std::size_t>(bytes));
        kwBatch.writeOffset += static_cast<std::uint32_t>(bytes);
        return;
    }
    const auto* p = static_cast<const std::uint8_t*>(vertices);
    // Reached when the block does not fit as a whole: with room for 3 of 5 vertices, three are
    // copied, the fourth reports the overflow and the loop ends.
    for (std::uint32_t i = 0; i < count && !kwBatch.dropping; ++i) kwWriteVertex(p + std::size_t(i) * s);
}

void kwCompleteStripJoin() {
    const std::uint32_t s = kwBatchCurrentStride;
    // The slot and the vertex after it must both have been written. With 12-byte vertices, strips
    // a b c d and e f g h put the slot at 60, after the repeated d, and e at 72 is copied into it.
    if (kwBatch.joinSlot != 0 && kwBatch.vertexCount > 2 && kwBatch.joinSlot + 2 * s <= kwBatch.writeOffset)
        std::memcpy(kwBatch.buffer + kwBatch.joinSlot, kwBatch.buffer + kwBatch.joinSlot + s, s);
    kwBatch.joinSlot = 0;
}

void kwFlushPrimitiveBatch() {
    // Quads are split into triangles by kwBatchDrawQuads; all other kinds are drawn straight from
    // the buffer.
    if (kwBatch.code == kKwPrimQuads && kwBatch.vertexCount != 0 && !kwBatch.dropping && kwBatch.buffer) {
        rc::RenderDevice* d = kwDrawDevice();
        if (d && kwBatchCurrentDecl) kwBatchDrawQuads(d);
    } else if (kwBatch.vertexCount != 0 && !kwBatch.dropping && kwBatch.buffer) {
        kwCompleteStripJoin();
        rc::RenderDevice* d = kwDrawDevice();
        const std::uint32_t count = kwPrimitiveCountFromCode(kwBatch.code, kwBatch.vertexCount);
        if (d && kwBatchCurrentDecl && count > 0) {
            kwFlushWorldMatrix();
            d->DrawFromMemory(kwBatchCurrentDecl, kwPrimitiveTypeFromCode(kwBatch.code), count,
                              kwBatch.buffer + kwBatch.startOffset, kwBatchCurrentStride, 0);
        }
    }
    // Done whether or not anything was drawn, so without a device or declaration the pending
    // vertices are simply given up.
    kwBatch.code = 0;
    kwBatch.vertexCount = 0;
    kwBatch.startOffset = kwBatch.writeOffset;
    kwBatch.joinSlot = 0;
    kwBatch.reversed = 0;
    kwBatch.dropping = 0;
}

// ---- Cached batches --------------------------------------------------------------------

void kwFreePrimitiveCache(KwPrimitiveCache* record) {
    // The record itself stays with the caller. With both pointers null it counts as unused, so the
    // next kwDrawCachedPrimitives fills it from the batch pending at that time.
    if (!record) return;
    delete[] record->vertexCopy;
    record->vertexCopy = nullptr;
    if (record->vertexBuffer) {
        record->vertexBuffer->Release();
        delete record->vertexBuffer;
        record->vertexBuffer = nullptr;
    }
}

// A record moves through three stages, one call at a time: empty, it copies the pending batch;
// with a copy, it tries to turn that into a device buffer; with a buffer, it draws from it. Calls
// with `draw` false move it on in the same way without drawing.
void kwDrawCachedPrimitives(KwPrimitiveCache* record, bool draw) {
    if (!record) return;
    rc::RenderDevice* d = kwDrawDevice();
    if (record->vertexBuffer) {
        if (draw && d) {
            kwFlushWorldMatrix();
            d->Draw(record->declaration, record->vertexBuffer, 0, record->vertexCount, nullptr, 0, 0);
        }
        return;
    }
    if (record->vertexCopy) {
        if (draw && d && record->primitiveCount > 0) {
            kwFlushWorldMatrix();
            d->DrawFromMemory(record->declaration, record->primitiveType, record->primitiveCount, record->vertexCopy,
                              record->stride, 0);
        }
        auto* vb = new rc::VertexBuffer();
        // Tried again on each later call for as long as it fails. The copy is deleted only after
        // success, so the record always has something to draw from.
        if (vb->Create(record->primitiveType, record->vertexCopy, static_cast<std::int32_t>(record->vertexCount),
                       static_cast<std::int32_t>(record->stride))) {
            record->vertexBuffer = vb;
            delete[] record->vertexCopy;
            record->vertexCopy = nullptr;
        } else {
            // No device buffer: keep drawing from the copy.
            delete vb;
        }
        return;
    }
    // First use: take the batch. Quads are never recorded (display lists hold
    // strips and triangles only): they are drawn and the record stays empty.
    if (kwBatch.code == kKwPrimQuads) {
        // With no vertices the flush draws nothing and just clears the batch.
        if (!draw) kwBatch.vertexCount = 0;
        kwFlushPrimitiveBatch();
        return;
    }
    // The copy has to contain the filled join, as no later step would complete it.
    kwCompleteStripJoin();
    // Declaration and stride are kept in the record, so later draws do not depend on the format
    // selected then.
    record->declaration = kwBatchCurrentDecl;
    record->primitiveType = kwPrimitiveTypeFromCode(kwBatch.code);
    record->primitiveCount = kwPrimitiveCountFromCode(kwBatch.code, kwBatch.vertexCount);
    record->vertexCount = kwBatch.vertexCount;
    record->stride = kwBatchCurrentStride;
    const std::uint32_t bytes = record->vertexCount * record->stride;
    if (kwBatch.dropping || !kwBatch.buffer || bytes == 0 || kwBatch.startOffset + bytes > kwBatch.capacity) {
        // No copy is made, so the record stays empty and the next call tries to take a batch
        // again.
        record->vertexCount = record->primitiveCount = 0;
    } else {
        if (draw && d && record->primitiveCount > 0) {
            kwFlushWorldMatrix();
            d->DrawFromMemory(record->declaration, record->primitiveType, record->primitiveCount,
                              kwBatch.buffer + kwBatch.startOffset, record->stride, 0);
        }
        record->vertexCopy = new std::uint8_t[bytes];
        std::memcpy(record->vertexCopy, kwBatch.buffer + kwBatch.startOffset, bytes);
    }
    // The batch has been taken over, so it is cleared as after a flush; otherwise the next flush
    // would draw the same vertices again.
    kwBatch.code = 0;
    kwBatch.vertexCount = 0;
    kwBatch.startOffset = kwBatch.writeOffset;
    kwBatch.joinSlot = 0;
    kwBatch.reversed = 0;
    kwBatch.dropping = 0;
}
