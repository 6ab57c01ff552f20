// Display-list interpretation into the batch and the display-list cache.
#include "graphics/kw/KwDisplayList.h"

#include "graphics/kw/KwBatch.h"
#include "graphics/kw/KwRenderer.h"
#include "platform/runix/base/Log.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <unordered_map>
#include <vector>

namespace {

// A box around positions (model space); empty when nothing bounds them
// (no positions, a position not finite, positions not three floats).
struct KwDlBox {
    float lo[3] = {0.0f, 0.0f, 0.0f};
    float hi[3] = {0.0f, 0.0f, 0.0f};
    bool valid = false;

    // Grows by `count` positions of three floats, `stride` bytes apart. False
    // (and the box no longer valid) at a value that is not finite.
    bool Add(const std::uint8_t* at, std::uint32_t stride, std::uint32_t count) {
        // A count of 0 leaves a fresh box invalid, which counts as not outside.
        for (std::uint32_t i = 0; i < count; ++i, at += stride) {
            float p[3];
            std::memcpy(p, at, 12);
            for (int k = 0; k < 3; ++k) {
                if (!std::isfinite(p[k])) {
                    valid = false;
                    return false;
                }
                // Until the first point is in, its values replace lo and hi outright, so the zeros
                // they start with do not stretch the box to the origin.
                if (!valid || p[k] < lo[k]) lo[k] = p[k];
                if (!valid || p[k] > hi[k]) hi[k] = p[k];
            }
            valid = true;
        }
        return true;
    }
    // No point of the box reaches the picture (never for an empty box).
    bool Outside() const { return valid && kwIsBoxOutsideClipVolume(lo, hi); }
};

// One array as kwSetVertexArray was given it. The data is not copied, so the memory must stay
// alive until the last draw that reads it.
struct KwDlArray {
    const std::uint8_t* base = nullptr;
    std::uint32_t stride = 0;
    std::uint32_t count = 0;
};
KwDlArray kwDlArrays[4];
// The box of the whole position array, made on the first draw that asks for it
// after the array was set.
KwDlBox kwDlPositionBox;
bool kwDlPositionBoxMade = false;

// Positions reach the device as the first three floats of every vertex.
bool kwDlPositionsAreFloat3() {
    const KwVertexAttr& a = kwVertexAttribute(0);
    return a.enable != 0 && a.format.countKind == 1 && kwCurrentVertexStride() >= 12;
}

// The box of the records' vertices (before their first draw moves them to
// the device).
KwDlBox kwDlRecordsBox(const std::vector<KwPrimitiveCache>& records) {
    KwDlBox box;
    // An empty box is not outside, so lists with another position layout are drawn without the
    // picture test.
    if (!kwDlPositionsAreFloat3()) return box;
    for (const KwPrimitiveCache& r : records) {
        // One record that cannot be measured gives up the whole box: a box around only some of the
        // vertices could hide geometry that is in the picture.
        if (!r.vertexCopy || r.stride < 12 || !box.Add(r.vertexCopy, r.stride, r.vertexCount)) return KwDlBox{};
    }
    return box;
}

// What one display list left behind. Erasing an entry does not release its records;
// kwFreePrimitiveCache has to run on each of them first.
struct KwDlEntry {
    std::vector<KwPrimitiveCache> records;
    KwDlBox box;  // every vertex the records draw
    std::uint32_t frame = 0;
};
std::unordered_map<std::uint32_t, KwDlEntry> kwDlCache;
std::uint32_t kwDlNextId = 1;
bool kwDlCaching = true;
std::uint32_t kwDlFrame = 0;

// The address of one element, or null when the array is not set, the index is beyond its count or
// the stride is shorter than the bytes the caller will copy. Callers copy without another check.
// The count is taken as given, so it must not exceed what the memory holds.
const std::uint8_t* kwDlElement(int array, std::uint32_t index, std::uint32_t bytes) {
    const KwDlArray& a = kwDlArrays[array];
    if (!a.base || index >= a.count || a.stride < bytes) return nullptr;
    return a.base + std::size_t(index) * a.stride;
}

void kwDlWarn(const char* what, std::size_t offset) {
    Runix::Base::Log::LogWrite(Runix::Base::Log::kWarning2, "KwDisplayList", "%s at byte %zu: list ended", what, offset);
}

// Joins strip records into one strip and concatenates triangle lists.
void kwDlMerge(std::vector<KwPrimitiveCache>& temp, std::vector<KwPrimitiveCache>& out) {
    // One pass collects triangle lists (3), the next strips (4), so a display list ends up as at
    // most two records, triangles first.
    for (std::uint32_t type : {3u, 4u}) {
        std::vector<std::uint8_t> bytes;
        KwPrimitiveCache merged;
        bool any = false;
        for (KwPrimitiveCache& r : temp) {
            if (r.primitiveType != type || !r.vertexCopy || r.vertexCount == 0) continue;
            const std::uint32_t s = r.stride;
            if (!any) {
                // Takes over the first record's layout, but not its memory: that is freed with
                // `temp` at the end.
                merged = r;
                merged.vertexCopy = nullptr;
                merged.vertexBuffer = nullptr;
                merged.vertexCount = 0;
                any = true;
            } else if (s != merged.stride) {
                continue;  // a different layout cannot share the record
            }
            if (type == 4 && merged.vertexCount > 0) {
                // Degenerate joins: the last vertex once, the next strip's first
                // vertex once, and once more when the primitives so far are odd
                // (so the next strip keeps its winding).
                const bool odd = merged.vertexCount >= 2 && (merged.vertexCount - 2) % 2 == 1;
                const std::size_t lastAt = bytes.size() - s;
                // Copied out first, because inserting a vector's own elements into itself is not
                // allowed: growing may move the storage they are read from.
                std::vector<std::uint8_t> last(bytes.begin() + static_cast<std::ptrdiff_t>(lastAt), bytes.end());
                bytes.insert(bytes.end(), last.begin(), last.end());
                bytes.insert(bytes.end(), r.vertexCopy, r.vertexCopy + s);
                merged.vertexCount += 2;
                if (odd) {
                    bytes.insert(bytes.end(), r.vertexCopy, r.vertexCopy + s);
                    merged.vertexCount += 1;
                }
            }
            bytes.insert(bytes.end(), r.vertexCopy, r.vertexCopy + std::size_t(r.vertexCount) * s);
            merged.vertexCount += r.vertexCount;
        }
        if (!any || merged.vertexCount == 0) continue;
        // The strip count includes the degenerate triangles of the joins: the 9 vertices of the
        // example above give 7 primitives.
        merged.primitiveCount = type == 4 ? (merged.vertexCount > 2 ? merged.vertexCount - 2 : 0) : merged.vertexCount / 3;
        merged.vertexCopy = new std::uint8_t[bytes.size()];
        std::memcpy(merged.vertexCopy, bytes.data(), bytes.size());
        out.push_back(merged);
    }
    // Everything needed has been copied by now, so all source records go, including those that
    // were skipped.
    for (KwPrimitiveCache& r : temp) kwFreePrimitiveCache(&r);
    temp.clear();
}

} // namespace

void kwSetVertexArray(int array, const void* base, std::uint32_t stride, std::uint32_t count) {
    if (array < 0 || array > 3) return;
    kwDlArrays[array] = KwDlArray{static_cast<const std::uint8_t*>(base), stride, count};
    // The box was measured on the old positions; the next uncached draw that needs it measures
    // again.
    if (array == kKwArrayPosition) kwDlPositionBoxMade = false;
}

void kwClearVertexArrays() {
    for (KwDlArray& a : kwDlArrays) a = KwDlArray{};
    kwDlPositionBoxMade = false;
}

bool kwSetTexCoordFromIndex(std::uint32_t index, float scale) {
    const std::uint8_t* e = kwDlElement(kKwArrayTexCoord, index, 4);
    // Also false when the batch lacks room for the 8 bytes. In either case the write offset has
    // not moved, which kwDrawDisplayList relies on when it takes a vertex back.
    if (!e || !kwBatchHasRoom(8)) return false;
    std::int16_t st[2];
    std::memcpy(st, e, 4);
    float uv[2];
    for (int i = 0; i < 2; ++i) {
        const float scaled = static_cast<float>(st[i]) * scale;
        // The range test keeps the float-to-integer conversion defined; a value outside it, or not
        // a number, becomes 0. The fraction is cut off before the division: 511 at scale 0.5 is
        // 255.5, then 255, then 1.0.
        const std::int32_t whole = (scaled > -2147483520.0f && scaled < 2147483520.0f) ? static_cast<std::int32_t>(scaled) : 0;
        uv[i] = static_cast<float>(static_cast<std::int16_t>(whole)) / 255.0f;
    }
    std::memcpy(kwBatch.buffer + kwBatch.writeOffset, uv, 8);
    kwBatch.writeOffset += 8;
    return true;
}

std::uint32_t kwRegisterDisplayList() {
    std::uint32_t id = kwDlNextId++;
    // The counter can wrap round to 0, the id that means not cached, so that value is passed over.
    if (id == 0) id = kwDlNextId++;
    return id;
}

void kwReleaseDisplayList(std::uint32_t id) {
    auto it = kwDlCache.find(id);
    if (it == kwDlCache.end()) return;
    // The records must be freed before the erase, which would lose the only pointers to their
    // vertices.
    for (KwPrimitiveCache& r : it->second.records) kwFreePrimitiveCache(&r);
    kwDlCache.erase(it);
}

void kwSetDisplayListCaching(bool on) { kwDlCaching = on; }
bool kwDisplayListCaching() { return kwDlCaching; }
void kwSetDisplayListFrame(std::uint32_t frame) { kwDlFrame = frame; }

bool kwIsDisplayListCached(std::uint32_t id) { return id != 0 && kwDlCache.count(id) != 0; }

// Ids stay registered: the next draw of one with caching on decodes its list again and makes a new
// entry.
void kwClearPrimitiveCaches() {
    for (auto& [id, entry] : kwDlCache)
        for (KwPrimitiveCache& r : entry.records) kwFreePrimitiveCache(&r);
    kwDlCache.clear();
}

void kwEndPrimitiveGroup(std::uint32_t) { kwFlushPrimitiveBatch(); }
std::int32_t kwDrawPrimitiveGroup(std::uint32_t) { return 0; }

// A cached id is replayed from its records without looking at `list`, so later changes to the list
// or the arrays show only after the id is released. Otherwise the stream is decoded primitive by
// primitive: a command byte, a 16-bit vertex count, then the indices of each vertex. Uncached
// primitives are flushed one at a time; cached ones are collected, merged and drawn at the end.
void kwDrawDisplayList(std::uint32_t id, const std::uint8_t* list, std::size_t size) {
    const bool caching = kwDlCaching && id != 0;
    if (caching) {
        auto it = kwDlCache.find(id);
        if (it != kwDlCache.end()) {
            // Geometry wholly outside the picture is not sent at all.
            if (!it->second.box.Outside())
                for (KwPrimitiveCache& r : it->second.records) kwDrawCachedPrimitives(&r, true);
            // A list outside the picture is marked as used as well.
            it->second.frame = kwDlFrame;
            return;
        }
    }
    if (!list) return;
    // Drawn from the arrays each time: when every position the list can name
    // lies outside the picture, nothing it draws shows (with nothing waiting
    // in the batch, which the list's first primitive would drop).
    if (!caching && kwBatch.vertexCount == 0 && kwDlPositionsAreFloat3()) {
        if (!kwDlPositionBoxMade) {
            const KwDlArray& a = kwDlArrays[kKwArrayPosition];
            // Add widens whatever box it finds, so the old one has to be emptied first.
            kwDlPositionBox = KwDlBox{};
            if (a.base && a.stride >= 12) kwDlPositionBox.Add(a.base, a.stride, a.count);
            kwDlPositionBoxMade = true;
        }
        if (kwDlPositionBox.Outside()) return;
    }
    int slots[kKwVertexAttrSlots];
    const int attrCount = kwCollectVertexAttributes(slots);
    if (attrCount == 0) return;
    const std::uint32_t stride = kwCurrentVertexStride();
    // Indices are one byte for kKwAttrIndex8 and two bytes, high byte first, for every other kind.
    auto indexWidth = [](int slot) { return kwVertexAttribute(slot).enable == kKwAttrIndex8 ? 1u : 2u; };
    float texScale = 1.0f;
    // kwSetTexCoordFromIndex divides by 255 itself, so only fraction bits above 8 need a scale.
    // With 10 bits the scale is 1/4, and a stored 1020 becomes 255 and then 1.0. The shift is held
    // at 30 to stay inside the 32-bit word.
    const std::uint32_t frac = kwVertexAttribute(4).format.fractionBits;
    if (frac >= 8) texScale = 1.0f / static_cast<float>(1u << (frac - 8 > 30 ? 30 : frac - 8));

    std::vector<KwPrimitiveCache> temp;
    std::vector<std::uint8_t> vertex(stride);
    std::size_t pos = 0;
    bool ended = false;
    while (pos < size && !ended) {
        const std::uint8_t command = list[pos];
        // Zero bytes between primitives are padding.
        if (command == 0x00) {
            ++pos;
            continue;
        }
        if (command != kKwPrimStrip && command != kKwPrimTriangles) {
            kwDlWarn("unknown command byte", pos);
            break;
        }
        if (pos + 3 > size) {
            kwDlWarn("truncated primitive head", pos);
            break;
        }
        // High byte first: the bytes 01 2C are 300 vertices.
        const std::uint32_t count = std::uint32_t(list[pos + 1]) << 8 | list[pos + 2];
        pos += 3;
        if (!kwBeginPrimitive(command, count)) break;
        for (std::uint32_t v = 0; v < count && !ended; ++v) {
            // Reads one index and moves on; at the end of the list it returns false and leaves
            // `pos` where it was.
            auto readIndex = [&](int slot, std::uint32_t* out) {
                const std::uint32_t w = indexWidth(slot);
                if (pos + w > size) return false;
                *out = w == 1 ? list[pos] : (std::uint32_t(list[pos]) << 8 | list[pos + 1]);
                pos += w;
                return true;
            };
            std::fill(vertex.begin(), vertex.end(), std::uint8_t(0));
            std::size_t at = 0;
            std::uint32_t index = 0;
            bool ok = readIndex(slots[0], &index);
            const std::uint8_t* p = ok ? kwDlElement(kKwArrayPosition, index, 12) : nullptr;
            if (p && at + 12 <= stride) std::memcpy(vertex.data() + at, p, 12);
            at += 12;
            ok = ok && p;
            if (ok && attrCount >= 2) {
                if (slots[1] == 1) {
                    ok = readIndex(slots[1], &index);
                    const std::uint8_t* n = ok ? kwDlElement(kKwArrayNormal, index, 12) : nullptr;
                    if (n && at + 12 <= stride) std::memcpy(vertex.data() + at, n, 12);
                    ok = ok && n;
                    at += 12;
                } else if (slots[1] == 2) {
                    ok = readIndex(slots[1], &index);
                    const std::uint8_t* c = ok ? kwDlElement(kKwArrayColor, index, 4) : nullptr;
                    if (c && at + 4 <= stride) {
                        std::uint32_t rgba;
                        std::memcpy(&rgba, c, 4);
                        // Moves alpha from the lowest byte to the highest: RGBA 0x11223344 becomes
                        // ARGB 0x44112233.
                        const std::uint32_t argb = (rgba >> 8) | (rgba << 24);
                        std::memcpy(vertex.data() + at, &argb, 4);
                    }
                    ok = ok && c;
                    at += 4;
                }
            }
            // The index comes now, in stream order, but the coordinates are fetched later:
            // kwSetTexCoordFromIndex writes straight into the batch, where the head of the vertex
            // must already stand.
            bool wantTex = false;
            std::uint32_t texIndex = 0;
            if (ok && attrCount >= 3) {
                ok = readIndex(slots[2], &texIndex);
                wantTex = ok;
            }
            if (!ok) {
                kwDlWarn("vertex index outside its array or past the end", pos);
                ended = true;
                break;
            }
            // Position and second attribute, then the texture coordinates.
            const std::uint32_t head = static_cast<std::uint32_t>(std::min<std::size_t>(at, stride));
            // Asked for the whole vertex before any of it is written, so a full batch does not
            // leave half a vertex behind.
            if (!kwBatchHasRoom(stride)) {
                ended = true;
                break;
            }
            std::memcpy(kwBatch.buffer + kwBatch.writeOffset, vertex.data(), head);
            kwBatch.writeOffset += head;
            if (wantTex && head + 8 <= stride) {
                if (!kwSetTexCoordFromIndex(texIndex, texScale)) {
                    kwDlWarn("texture index outside its array", pos);
                    // Takes the head back. The vertices before it stay in the buffer and are
                    // passed over below.
                    kwBatch.writeOffset -= head;
                    ended = true;
                    break;
                }
                // Steps over the rest of the vertex so that the next one starts exactly one stride
                // further on.
                kwBatch.writeOffset += stride - head - 8;
            } else {
                kwBatch.writeOffset += stride - head;
            }
        }
        if (ended) {
            // The broken primitive is not drawn: keep only what was complete.
            kwBatch.code = 0;
            kwBatch.vertexCount = 0;
            // Starts the next primitive behind the abandoned vertices.
            kwBatch.startOffset = kwBatch.writeOffset;
            break;
        }
        if (caching) {
            KwPrimitiveCache record;
            kwDrawCachedPrimitives(&record, false);
            temp.push_back(record);
        } else {
            kwFlushPrimitiveBatch();
        }
    }
    // A list that broke off gets here too: the primitives completed before the error are drawn and
    // cached, and later draws replay them without decoding or warning again.
    if (!caching) return;
    KwDlEntry entry;
    kwDlMerge(temp, entry.records);
    entry.box = kwDlRecordsBox(entry.records);
    for (KwPrimitiveCache& r : entry.records) kwDrawCachedPrimitives(&r, true);
    entry.frame = kwDlFrame;
    // An entry without records is stored as well, so a list that produced nothing is not decoded
    // at each draw.
    kwDlCache[id] = std::move(entry);
}
