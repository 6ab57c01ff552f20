// Bounded walks over chunk vertex and polygon lists.
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwModelDiagnostic.h"

#include <cstring>

namespace {

// Reads chunk model lists, vertex lists in 32-bit words and polygon lists in 16-bit words, without
// stepping past a given capacity. The checkers measure a list and report the first error with its
// position. The vertex loaders run the vertex checker first, which is why their own loop can
// follow the end marker alone, and then write transformed records into the caller's buffer by
// vertex index. The polygon walk checks each chunk as it reaches it, hands chunks to a visitor,
// and parks or replays list tails through cache slots that the caller keeps between walks.
std::uint32_t kwModelChunksPolySize(const std::uint16_t* at, std::size_t left, std::uint32_t type) {
    // Types below 8 are a header word alone and types 8 to 15 add one word, so neither needs a
    // look at the next word.
    if (type < 8) return 1;
    if (type < 16) return 2;
    // Material, strip and unknown chunks: the second word counts what follows it.
    if (left < 2) return 0;
    // A second word of 6 makes a chunk of 8 words. The sum is not compared with left here, so
    // callers must do that; they also treat the 0 returned above as a chunk that runs over.
    return 2u + at[1];
}

// The strips of a strip chunk lie inside the chunk.
bool kwModelChunksStripsFit(const std::uint16_t* chunk, std::uint32_t size, std::uint32_t type) {
    // The header, the size word and the strip count word must be present before chunk[2] is read.
    if (size < 3) return false;
    // The low 14 bits count the strips and the top two bits add up to three words per vertex. Type
    // 64 with no extra takes 1 word per vertex, while type 65 with one extra takes 1 + 2 + 1 = 4.
    const std::uint32_t strips = chunk[2] & 0x3FFFu;
    const std::uint32_t extra = chunk[2] >> 14;
    const std::uint32_t perVertex = 1u + (type == 64 ? 0u : 2u) + extra;
    std::uint32_t at = 3;
    for (std::uint32_t s = 0; s < strips; ++s) {
        if (at >= size) return false;
        // A strip's length may be stored negative, and only its magnitude matters for the size: -5
        // takes as much room as 5. Negating as unsigned also handles -32768.
        const std::int16_t signedCount = static_cast<std::int16_t>(chunk[at]);
        const std::uint32_t count = signedCount < 0 ? 0u - static_cast<std::uint32_t>(signedCount)
                                                    : static_cast<std::uint32_t>(signedCount);
        at += 1;
        // The test above guarantees at <= size here, so the subtraction cannot wrap. In a 10-word
        // chunk of type 64 with one strip, at is now 4, which leaves room for 6 vertices.
        if (static_cast<std::uint64_t>(count) * perVertex > size - at) return false;
        at += count * perVertex;
    }
    return true;
}

float kwModelChunksFloat(std::uint32_t word) {
    float value;
    // Copying the bytes reinterprets the word's bits as a float without breaking the aliasing
    // rules, which a pointer cast would do.
    std::memcpy(&value, &word, sizeof value);
    return value;
}

KwVector kwModelChunksVector(const std::uint32_t* words) {
    return {kwModelChunksFloat(words[0]), kwModelChunksFloat(words[1]), kwModelChunksFloat(words[2])};
}

} // namespace

// The count excludes the chunk's header and index word. Zero marks a type whose vertices are not
// measured; the checker then steps over the chunk by its size alone.
std::uint32_t kwChunkVertexWords(std::uint32_t type) {
    switch (type) {
    case 34: return 3;                   // position
    case 35: case 36: return 4;          // position and a colour or attribute word
    case 41: return 6;                   // position and normal
    case 42: case 43: case 44: return 7; // position, normal and a word
    default: return 0;
    }
}

std::uint32_t kwChunkVertexWordsToTexture(std::uint32_t type) {
    return type == kKwVertexWeighted ? 4u : kwChunkVertexWords(type);
}

bool kwCheckChunkVertexList(const std::uint32_t* list, std::size_t capacity, KwChunkListInfo* info, bool toTexture) {
    KwChunkListInfo result;
    std::size_t at = 0;
    // Captures at by reference, so errorAt is the start of the chunk being examined when the check
    // fails. The caller then also receives the totals gathered up to that point.
    auto fail = [&](const char* why) {
        result.error = why;
        result.errorAt = at;
        if (info) *info = result;
        return false;
    };
    if (!list) return fail("no list");
    for (;;) {
        if (at >= capacity) return fail("no end marker");
        const std::uint32_t header = list[at];
        const std::uint32_t type = header & 0xFFu;
        if (type == kKwChunkEnd) break;
        const std::size_t follow = header >> 16;
        // at is below capacity here, so the subtraction cannot wrap. With capacity 10 and at 3, at
        // most 6 words may follow the header.
        if (follow > capacity - at - 1) return fail("chunk runs past the list");
        const std::uint32_t perVertex = toTexture ? kwChunkVertexWordsToTexture(type) : kwChunkVertexWords(type);
        if (perVertex) {
            if (follow < 1) return fail("vertex chunk without its index word");
            const std::uint32_t first = list[at + 1] & 0xFFFFu;
            const std::uint32_t count = list[at + 1] >> 16;
            // The index word uses one of the following words. Two vertices of type 41 need 2 x 6 =
            // 12 words, so follow must be at least 13.
            if (static_cast<std::uint64_t>(count) * perVertex > follow - 1)
                return fail("vertices run past their chunk");
            result.vertexCount += count;
            // Keeps the highest end of any chunk's index range: first 10 with count 4 raises the
            // limit to 14.
            if (first + count > result.indexLimit) result.indexLimit = first + count;
        }
        at += 1 + follow;
    }
    // The end marker counts as part of the list, hence the extra word.
    result.words = at + 1;
    if (info) *info = result;
    return true;
}

bool kwCheckChunkPolygonList(const std::uint16_t* list, std::size_t capacity, KwChunkListInfo* info) {
    KwChunkListInfo result;
    std::size_t at = 0;
    auto fail = [&](const char* why) {
        result.error = why;
        result.errorAt = at;
        if (info) *info = result;
        return false;
    };
    if (!list) return fail("no list");
    for (;;) {
        if (at >= capacity) return fail("no end marker");
        const std::uint32_t type = list[at] & 0xFFu;
        // The end marker is a single word and has to be caught before a size is worked out for it.
        if (type == kKwChunkEnd) break;
        const std::uint32_t size = kwModelChunksPolySize(list + at, capacity - at, type);
        // An accepted size is at least 1, so the loop moves forward with each chunk.
        if (size == 0 || size > capacity - at) return fail("chunk runs past the list");
        if (type >= 64 && type <= 66 && !kwModelChunksStripsFit(list + at, size, type))
            return fail("strips run past their chunk");
        at += size;
    }
    result.words = at + 1;
    if (info) *info = result;
    return true;
}

namespace {

// Both loaders: the ordinary one (positions, normals and colours) and the
// to-texture one (positions only, type 35 also its colour; weighted vertices
// without normals, accumulating positions only).
int kwModelChunksLoad(const std::uint32_t* list, std::size_t listWords, const KwMatrix* m, KwChunkVertex* buffer,
                      std::size_t capacity, bool toTexture) {
    // A missing list is no error and yields 0, while a refused list yields -1 before anything is
    // written to the buffer.
    if (!list) return 0;
    const std::size_t bound = listWords ? listWords : kKwChunkListMaxWords;
    KwChunkListInfo info;
    if (!kwCheckChunkVertexList(list, bound, &info, toTexture)) {
        kwModelDiagnostic("vertex list refused at word %zu: %s", info.errorAt, info.error);
        return -1;
    }
    int flags = toTexture ? static_cast<int>(kKwChunkVertexNoNormal) : 0;
    bool outOfRange = false;
    // kwTransformPoint's sums, written out here: this runs for every vertex.
    // The matrix is copied to a local: the buffer's stores cannot then be
    // taken to change it, and its floats stay in registers.
    float local[12];
    if (m) std::memcpy(local, m->m, sizeof local);
    const float* a = m ? local : nullptr;
    auto place = [&](const std::uint32_t* words, KwVector* position, KwVector* normal) __attribute__((always_inline)) {
        const KwVector p = kwModelChunksVector(words);
        // Without a matrix, positions and normals are copied as they are.
        if (!a) {
            *position = p;
            if (normal) *normal = kwModelChunksVector(words + 3);
            return;
        }
        *position = {a[0] * p.x + a[1] * p.y + a[2] * p.z + a[3], a[4] * p.x + a[5] * p.y + a[6] * p.z + a[7],
                     a[8] * p.x + a[9] * p.y + a[10] * p.z + a[11]};
        // A normal takes only the rotation part, without the translation in column 3, and is not
        // brought back to unit length, so a scaling matrix also scales normals.
        if (normal) {
            const KwVector n = kwModelChunksVector(words + 3);
            *normal = {a[0] * n.x + a[1] * n.y + a[2] * n.z, a[4] * n.x + a[5] * n.y + a[6] * n.z,
                       a[8] * n.x + a[9] * n.y + a[10] * n.z};
        }
    };
    for (std::size_t at = 0; (list[at] & 0xFFu) != kKwChunkEnd; at += 1 + (list[at] >> 16)) {
        const std::uint32_t header = list[at];
        const std::uint32_t type = header & 0xFFu;
        const std::uint32_t chunkFlags = (header >> 8) & 0xFFu;
        // Other types may pass the checker but load nothing. The loop header still steps over
        // them, because it advances by the chunk's own size.
        if (type != 35 && type != 41 && type != 42 && type != 44) continue;
        const std::uint32_t first = list[at + 1] & 0xFFFFu;
        const std::uint32_t count = list[at + 1] >> 16;
        const std::uint32_t perVertex = toTexture ? kwChunkVertexWordsToTexture(type) : kwChunkVertexWords(type);
        const std::uint32_t* v = list + at + 2;
        for (std::uint32_t i = 0; i < count; ++i, v += perVertex) {
            if (type == 44) {
                const std::uint32_t weightWord = toTexture ? v[3] : v[6];
                // A weighted vertex finds its record through the low half of its weight word, not
                // through its place in the chunk, so several chunks can add to the same record.
                const std::size_t index = first + (weightWord & 0xFFFFu);
                if (index >= capacity) {
                    outOfRange = true;
                    continue;
                }
                // The upper half is the weight on a scale of 255: 255 gives 1.0 and 51 gives 0.2.
                const float w = static_cast<float>(weightWord >> 16) / 255.0f;
                KwVector p, n{};
                place(v, &p, toTexture ? nullptr : &n);
                KwChunkVertex& out = buffer[index];
                // Chunk flags of 0 overwrite the record and start the sum; other values add to
                // what is there. The chunk with flags 0 must therefore come first for a given
                // record, or the sum includes old buffer contents.
                if (chunkFlags == 0) {
                    out.position = {p.x * w, p.y * w, p.z * w};
                    if (!toTexture) out.normal = {n.x * w, n.y * w, n.z * w};
                } else {
                    out.position = {out.position.x + p.x * w, out.position.y + p.y * w, out.position.z + p.z * w};
                    if (toTexture) continue;
                    out.normal = {out.normal.x + n.x * w, out.normal.y + n.y * w, out.normal.z + n.z * w};
                    // Only a chunk with flags 2 sets the colour of a weighted record, and only in
                    // the ordinary loader.
                    if (chunkFlags == 2) out.colour = 0xFFFFFFFFu;
                }
                continue;
            }
            const std::size_t index = first + i;
            if (index >= capacity) {
                outOfRange = true;
                continue;
            }
            KwChunkVertex& out = buffer[index];
            if (type == 35) {
                // The record's normal stays as it was, which the no-normal flag set below tells
                // the caller.
                place(v, &out.position, nullptr);
                out.colour = v[3];
                flags |= static_cast<int>(kKwChunkVertexNoNormal | kKwChunkVertexHasColour);
            } else if (toTexture) {
                // Only the position is written in this mode; the record's normal and colour keep
                // their earlier contents.
                place(v, &out.position, nullptr);
            } else if (type == 41) {
                place(v, &out.position, &out.normal);
                out.colour = 0xFFFFFFFFu;
            } else {
                place(v, &out.position, &out.normal);
                out.colour = v[6];
                flags |= static_cast<int>(kKwChunkVertexHasColour);
            }
        }
    }
    // Reported once after the loop, not per vertex. By then the vertices with valid indices are
    // already in the buffer, although the result is -1.
    if (outOfRange) {
        kwModelDiagnostic("vertex indices beyond the vertex buffer of %zu records were skipped", capacity);
        return -1;
    }
    return flags;
}

} // namespace

int kwLoadChunkVertices(const std::uint32_t* list, std::size_t listWords, const KwMatrix* m,
                        KwChunkVertex* buffer, std::size_t capacity) {
    return kwModelChunksLoad(list, listWords, m, buffer, capacity, false);
}

int kwLoadChunkVerticesToTexture(const std::uint32_t* list, std::size_t listWords, const KwMatrix* m,
                                 KwChunkVertex* buffer, std::size_t capacity) {
    return kwModelChunksLoad(list, listWords, m, buffer, capacity, true);
}

namespace {

// State shared by all nested replays of one walk. Each path that returns false sets error first,
// since the caller prints it.
struct KwModelChunksWalk {
    KwChunkCacheSlots* slots;
    KwChunkPolyVisitor visit;
    void* user;
    const char* error = nullptr;
    // The depth limit bounds nesting only; lists that each replay others several times could still
    // multiply the work, so this total caps it.
    std::size_t budget = kKwChunkListMaxWords;  // chunks a whole walk may visit
};

bool kwModelChunksWalkList(KwModelChunksWalk& walk, std::uint16_t* list, std::size_t capacity, int depth) {
    std::size_t at = 0;
    for (;;) {
        if (at >= capacity) {
            walk.error = "no end marker";
            return false;
        }
        const std::uint32_t type = list[at] & 0xFFu;
        const std::uint32_t flags = list[at] >> 8;
        if (type == kKwChunkEnd) return true;
        const std::uint32_t size = kwModelChunksPolySize(list + at, capacity - at, type);
        if (size == 0 || size > capacity - at) {
            walk.error = "chunk runs past the list";
            return false;
        }
        // Cache chunks are charged as well as drawn ones, and the count carries over into replays.
        if (walk.budget-- == 0) {
            walk.error = "cached lists replay too often";
            return false;
        }
        if (type == 4) {
            // The rest of the list waits in the slot for a later draw-cache chunk.
            if (walk.slots) {
                // The slot keeps a pointer into the list, not a copy, so the list must outlive any
                // replay. The parked chunks are neither visited nor checked until then.
                walk.slots->list[flags] = list + at + 1;
                walk.slots->words[flags] = capacity - at - 1;
                walk.slots->counter += 1;
            }
            return true;
        }
        if (type == 5) {
            // An empty slot is skipped without error. After a replay the walk goes on behind this
            // chunk, and the slot keeps its list for further replays.
            if (walk.slots && walk.slots->list[flags]) {
                // A parked tail may contain a chunk that replays its own slot; this limit ends
                // such a loop.
                if (depth >= kKwChunkCacheDepthLimit) {
                    walk.error = "cached list replays itself";
                    return false;
                }
                walk.slots->counter -= 1;
                if (!kwModelChunksWalkList(walk, walk.slots->list[flags], walk.slots->words[flags], depth + 1))
                    return false;
            }
        } else if (type >= 64 && type <= 66 && !kwModelChunksStripsFit(list + at, size, type)) {
            walk.error = "strips run past their chunk";
            return false;
        } else if (walk.visit) {
            // Strip chunks arrive here only after their strips have been checked, and types 4 and
            // 5 are handled above without reaching the visitor.
            walk.visit(KwChunkPolyChunk{type, flags, list + at, size}, walk.user);
        }
        at += size;
    }
}

} // namespace

// A null list counts as a finished walk, and a capacity of 0 means the general word limit. On
// false, earlier chunks have already been visited and the slots may have changed.
bool kwWalkChunkPolygonList(std::uint16_t* list, std::size_t capacity, KwChunkCacheSlots* slots,
                            KwChunkPolyVisitor visit, void* user) {
    if (!list) return true;
    KwModelChunksWalk walk{slots, visit, user};
    if (kwModelChunksWalkList(walk, list, capacity ? capacity : kKwChunkListMaxWords, 0)) return true;
    kwModelDiagnostic("polygon list walk stopped: %s", walk.error);
    return false;
}

// Types 8 to 15 carry the index in the low 13 bits of their second word: 0x4005 gives 5. Other
// types return false silently, while an index outside the list is also reported. On failure *index
// is left untouched.
bool kwChunkTextureIndex(const KwChunkPolyChunk& chunk, std::uint32_t listCount, std::uint32_t* index) {
    if (chunk.type < 8 || chunk.type > 15 || chunk.size < 2) return false;
    const std::uint32_t value = chunk.words[1] & 0x1FFFu;
    if (value >= listCount) {
        kwModelDiagnostic("texture index %u beyond a texture list of %u", value, listCount);
        return false;
    }
    if (index) *index = value;
    return true;
}
