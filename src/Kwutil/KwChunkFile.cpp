// Chunk files: tagged console bodies with their pointer-offset chunks,
// decoded field by field into native records.
#include "src/Kwutil/KwChunkFile.h"
#include "platform/runix/base/ByteOrder.h"
#include "src/Kwutil/KwChunkSeams.h"

#include "graphics/kw/KwBasicModelDecode.h"
#include "graphics/kw/KwGcModelDecode.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "platform/runix/base/Path.h"
#include "src/main_gc/GameMemory.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

// Turns stored big-endian records into native objects, reached from a tagged chunk, from a table
// of root offsets or from a console memory image. kwReadChunk checks the chunk head and its
// pointer-offset chunk, then a KwChunkDecoder follows the pointers and enters the byte ranges it
// reads in a record map, so that a shared offset yields one object and overlaps are refused. The
// objects live in arena blocks that die with the decoder unless Keep is called after success; from
// then on kwFreeChunk releases them. Palette loading, texture release and path copying at the end
// stand apart from the decoder.
std::int32_t kwTextureErrorRecord[5] = {-1, -1, 0, 0, 0};

namespace {

// Source name and line passed to the game allocator for its tracking.
constexpr const char* kKwChunkSourceName = "..\\..\\src\\Kwutil\\chunkfile.c";
constexpr int kKwChunkSourceLine = 213;

// Trees nested deeper than this are refused (far beyond any model's depth,
// and it keeps the decoder's own recursion small).
constexpr int kKwChunkTreeDepthLimit = 256;

// ---- Byte order of the console body -------------------------------------------


// ---- The block the decoded objects live in ---------------------------------------
//
// One game-allocator block holds a head and then the objects, the first
// object (the one kwReadChunk returns) right behind the head. Bodies that
// need more room chain further blocks behind the first one's head.

constexpr std::uint32_t kKwChunkBlockMagic = 0x4B43484Bu;  // "KCHK"

// Sits at the start of each arena block. The magic is written on allocation and cleared just
// before the block is freed, which lets kwFreeChunk tell a block of this arena from some other
// allocation. With 8-byte pointers the fields take 4 + 4 + 8 = 16 bytes, exactly the slot reserved
// for them.
struct KwChunkBlockHead {
    std::uint32_t magic;
    std::uint32_t spare;
    KwChunkBlockHead* next;
};
// Objects begin this far into a block, and kwFreeChunk steps back by the same amount to find the
// head, so both sides must use this constant. Keep it a multiple of 16, or the alignment Allocate
// promises is lost.
constexpr std::size_t kKwChunkHeadBytes = 16;
static_assert(sizeof(KwChunkBlockHead) <= kKwChunkHeadBytes, "the head fits its slot");

// Bump allocator over chained blocks. Room is taken from the newest block only, single objects
// cannot be given back, and the tail left in an older block stays unused. It is not copyable
// because two arenas holding one chain would both release it.
class KwChunkArena {
public:
    explicit KwChunkArena(std::size_t firstCapacity) : firstCapacity_(firstCapacity) {}
    // Frees the whole chain unless Keep has cleared first_. This is how a failed decode cleans up:
    // its half-built objects need no handling of their own.
    ~KwChunkArena() {
        if (first_) Release(first_);
    }
    KwChunkArena(const KwChunkArena&) = delete;
    KwChunkArena& operator=(const KwChunkArena&) = delete;

    // Zeroed room for `size` bytes aligned to 16, or null when memory runs out.
    void* Allocate(std::size_t size) {
        // Rounds up to the next multiple of 16, so 20 becomes 32 and 32 stays 32. Zero stays zero
        // and would return an address that the next allocation gets too, which is why callers that
        // need a distinct object ask for at least one byte.
        size = (size + 15) & ~std::size_t{15};
        // Written as a subtraction because used_ never exceeds capacity_, so it cannot wrap the
        // way used_ + size could.
        if (!current_ || size > capacity_ - used_) {
            // The first block is sized from the constructor's estimate and later ones take at
            // least 64 KiB, head included. A larger request gets a block of its own size: 100000
            // bytes lead to a block of 100016.
            const std::size_t want = std::max<std::size_t>(size + kKwChunkHeadBytes,
                                                           first_ ? 64 * 1024 : firstCapacity_ + kKwChunkHeadBytes);
            auto* block = static_cast<std::uint8_t*>(MemAlloc(want, kKwChunkSourceName, kKwChunkSourceLine));
            if (!block) return nullptr;
            auto* head = new (block) KwChunkBlockHead{kKwChunkBlockMagic, 0, nullptr};
            if (!first_) {
                first_ = head;
            } else {
                // New blocks go in right behind the first one instead of in front of it, since
                // kwFreeChunk can reach only the block that holds the first object. Blocks A, B
                // and C made in that order are chained A, C, B.
                head->next = first_->next;
                first_->next = head;
            }
            current_ = block;
            capacity_ = want;
            used_ = kKwChunkHeadBytes;
        }
        void* at = current_ + used_;
        used_ += size;
        // The decoders rely on this: a null pointer, an empty list or a zero count is often left
        // unwritten and comes from the zeroed memory.
        std::memset(at, 0, size);
        return at;
    }

    template <typename T>
    T* New(std::size_t count = 1) {
        // No constructor runs and none of the objects is ever destroyed, so T has to be a plain
        // record for which all-zero bytes are a valid start.
        return static_cast<T*>(Allocate(sizeof(T) * count));
    }

    // Hands the blocks over to the caller (kwFreeChunk frees them).
    void Keep() { first_ = nullptr; }

    // Static, because kwFreeChunk calls it when the arena is long gone. It walks the blocks behind
    // the first and reads each next pointer before that block is freed, then frees the first block
    // last. The argument must not be null.
    static void Release(KwChunkBlockHead* first) {
        KwChunkBlockHead* block = first->next;
        while (block) {
            KwChunkBlockHead* next = block->next;
            block->magic = 0;
            MemFree(block, kKwChunkSourceName, kKwChunkSourceLine);
            block = next;
        }
        first->magic = 0;
        MemFree(first, kKwChunkSourceName, kKwChunkSourceLine);
    }

private:
    std::size_t firstCapacity_;
    KwChunkBlockHead* first_ = nullptr;
    std::uint8_t* current_ = nullptr;
    std::size_t capacity_ = 0;
    std::size_t used_ = 0;
};

// ---- Decoding one body ------------------------------------------------------------------

enum class KwChunkRecordKind {
    Node,
    Model,
    VertexList,
    PolygonList,
    TexList,
    TexNames,
    Text,
    // Claimed with a null object. No lookup asks for this kind, so a pointer to the start of the
    // range fails as a second reading and a pointer further inside it fails as an overlap.
    Reserved,
    Motion,
    NodeTables,
    VectorKeys,
    AngleKeys,
    SingleAngleKeys,
    QuaternionKeys,
    PointsKeys,
    Points,
    GcModel,
    Caller,
};

// One claimed range of the body; the start offset is its key in records_. The length counts stored
// bytes, not the size of the native object, because overlaps are judged in the file's layout.
struct KwChunkRecord {
    KwChunkRecordKind kind;
    std::uint32_t length;
    // Native object decoded from the range. It lies in the arena, except for a GcModel record,
    // where it points into a block held by gcModels_.
    void* object;
    // Set by DecodeChain alone, so it means something only for Node records; the other kinds keep
    // false even when they are complete.
    bool done;
};

// Decodes one body, which is not copied and must outlive the decoder. The constructor chooses how
// Pointer resolves a pointer word: through the listed offsets, as an offset from the block's
// start, or as a console address. In the first case ReadPointerOffsets has to run before any
// decoding. After a failure error() holds the reason and the objects made so far should be treated
// as lost.
class KwChunkDecoder {
public:
    // Native records can outgrow the stored ones where 4-byte offsets become pointers, so the
    // first block leaves room for twice the body and a little more: 1000 stored bytes get 2256. A
    // wrong estimate costs only a further block.
    KwChunkDecoder(const std::uint8_t* body, std::uint32_t size)
        : body_(body), size_(size), arena_(std::size_t{size} * 2 + 256) {}
    // A block whose pointer words hold offsets from its start (0: none) instead of
    // a pointer-offset chunk naming them; the objects decoded from it are small
    // beside the block, so the arena starts small.
    struct OffsetPointers {};
    KwChunkDecoder(const std::uint8_t* block, std::uint32_t size, OffsetPointers)
        : body_(block), size_(size), arena_(1024), offsetPointers_(true) {}
    // A console memory image: its pointer words hold console addresses of the
    // buffer it was loaded at (ConsoleAddressOffset).
    struct ConsoleAddresses {
        // Must not be zero: Pointer takes a zero base to mean plain offsets and would then read
        // the addresses as offsets.
        std::uint32_t base;
    };
    KwChunkDecoder(const std::uint8_t* image, std::uint32_t size, ConsoleAddresses console)
        : body_(image), size_(size), arena_(std::size_t{size} / 2 + 1024), offsetPointers_(true),
          consoleBase_(console.base) {}

    // Motions whose element field holds the tracks per node in its low 4
    // bits and the node count above them (the cut scenes' motion files).
    void SetElementField(bool on) { elementField_ = on; }

    // Element motions in a block of offsets: every record their headers, node
    // tables and keys name becomes a bound, so that the vectors of a shape key
    // end where the next record begins (the next motion, key array or vector
    // set, or the block's end). Every word read is checked against the block;
    // damaged values are left for the decoding to refuse. Each key word is
    // read once, so the walk stays linear in the block's size.
    void BoundShapeMotions(const KwOffsetRoot* roots, std::size_t count) {
        // One flag for each 4-byte word of the block, with one to spare for a partial last word.
        // The arrays walked below start on multiples of 4, so word / 4 names each of their words
        // exactly.
        std::vector<bool> keyWordRead(size_ / 4 + 1, false);
        // Drops null and outside offsets without an error, because this pass only collects bounds;
        // Pointer reports such a word when the record is really decoded.
        auto add = [&](std::uint32_t target) {
            if (target && target < size_) targets_.push_back(target);
        };
        for (std::size_t i = 0; i < count; ++i) add(roots[i].offset);
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint32_t at = roots[i].offset;
            // A root that is null, cut off or off a word boundary adds nothing beyond its own
            // offset. Nothing fails here, but a shape motion skipped at this point is missing from
            // shapeBounded_ and will be refused later.
            if (!at || !Has(at, 12) || at % 4) continue;
            const std::uint32_t nodeData = ReadBe32(body_ + at);
            const std::uint16_t typeBits = ReadBe16(body_ + at + 8);
            const std::uint16_t field = ReadBe16(body_ + at + 10);
            const std::uint32_t tracks = kwMotionTrackCount(field & 0xFu);
            // The count in the field wins and the caller's count is the fallback. A field of
            // 0x0052 means five nodes with track bits 2, while 0x0002 leaves the number of nodes
            // to the root.
            const std::uint32_t nodes = (field >> 4) ? (field >> 4) : roots[i].nodeCount;
            add(nodeData);
            // The product is formed in 64 bits, so a damaged node count cannot wrap around and
            // pass the check. Once it has passed, the 32-bit offsets computed in the loops stay
            // inside the block.
            if (!nodeData || nodeData % 4 || tracks == 0 || !Has(nodeData, std::uint64_t{nodes} * tracks * 8)) continue;
            const bool shape = (typeBits & (kKwMotionVertices | kKwMotionNormals)) != 0;
            for (std::uint32_t node = 0; node < nodes; ++node) {
                const std::uint32_t table = nodeData + node * tracks * 8;
                for (std::uint32_t t = 0; t < tracks; ++t) {
                    // A node's table holds one array offset for each track and then one key count
                    // for each track. With two tracks it is 16 bytes long, the offsets at 0 and 4
                    // and the counts at 8 and 12.
                    const std::uint32_t array = ReadBe32(body_ + table + t * 4);
                    const std::uint32_t keys = ReadBe32(body_ + table + tracks * 4 + t * 4);
                    // Key arrays of motions without shape tracks are added too, since such an
                    // array may be the very record that follows a set of vectors.
                    add(array);
                    if (!shape || !array || array % 4) continue;
                    // The count comes from the file unchecked, so the walk also stops as soon as a
                    // further 8-byte key would run past the block.
                    for (std::uint32_t k = 0; k < keys && Has(array, std::uint64_t{k} * 8 + 8); ++k) {
                        const std::uint32_t word = array + k * 8 + 4;
                        if (keyWordRead[word / 4]) break;
                        keyWordRead[word / 4] = true;
                        add(ReadBe32(body_ + word));
                    }
                }
            }
            // DecodeMotion looks its offset up here before it accepts shape tracks, because
            // without the collected bounds the vectors would seem to run to the end of the block.
            if (shape) shapeBounded_.push_back(at);
        }
        // NextTarget and the lookup in DecodeMotion use binary searches, so both lists must be
        // sorted before the first motion is decoded.
        std::sort(targets_.begin(), targets_.end());
        targets_.erase(std::unique(targets_.begin(), targets_.end()), targets_.end());
        std::sort(shapeBounded_.begin(), shapeBounded_.end());
    }

    // The first `reserved` bytes of a block (a file's own index) are not data:
    // nothing may point into them.
    bool Reserve(std::uint32_t reserved) {
        // Call it before decoding, so that the range is in the record map when the first pointer
        // is followed. Zero reserves nothing and succeeds.
        return reserved == 0 || Claim(0, reserved, KwChunkRecordKind::Reserved, nullptr);
    }

    const char* error() const { return error_; }
    std::uint32_t errorAt() const { return errorAt_; }
    KwChunkArena& arena() { return arena_; }

    // Reads the pointer-offset code list. `onesCount` receives the number of
    // one-byte entries 0x41.
    bool ReadPointerOffsets(const std::uint8_t* codes, std::uint32_t codeSize, std::uint32_t* onesCount) {
        // Steps add up from the start of the body, so the first code gives an offset directly and
        // later ones the distance from the word before. 64 bits keep the sum from wrapping before
        // it is checked.
        std::uint64_t cursor = 0;
        std::uint32_t ones = 0;
        for (std::uint32_t i = 0; i < codeSize;) {
            const std::uint8_t first = codes[i];
            // The top two bits give the code's length: 1 means one byte, 2 means two and 3 means
            // four. The remaining bits, high byte first, are the step in 4-byte words. So 0x41
            // steps 4 bytes, and 0x80 0x50 is a step of 80 words, or 320 bytes.
            const std::uint32_t top = first >> 6;
            if (top == 0) {  // padding
                ++i;
                continue;
            }
            const std::uint32_t length = top == 1 ? 1 : top == 2 ? 2 : 4;
            if (length > codeSize - i) return Fail("pointer-offset code cut short", i);
            std::uint32_t value = first & 0x3Fu;
            for (std::uint32_t k = 1; k < length; ++k) value = (value << 8) | codes[i + k];
            // Counts the one-byte form of a single-word step, not a longer code with the same
            // value. DecodeMotion shifts the count up by four bits and keeps the low byte, so 3
            // becomes 0x30 and 17 becomes 0x10.
            if (first == 0x41) ++ones;
            i += length;
            cursor += std::uint64_t{value} * 4;
            if (cursor + 4 > size_)
                return Fail("pointer offset outside the body",
                            static_cast<std::uint32_t>(std::min<std::uint64_t>(cursor, 0xFFFFFFFFu)));
            const std::uint32_t at = static_cast<std::uint32_t>(cursor);
            // The word must lie inside the body, and so must the place it names; later code
            // subtracts targets from size_ and depends on this. A listed word may still hold zero,
            // which is kept as a null pointer but is no bound for NextTarget.
            const std::uint32_t target = ReadBe32(body_ + at);
            if (target >= size_) return Fail("pointer outside the body", at);
            pointers_[at] = target;
            if (target) targets_.push_back(target);
        }
        std::sort(targets_.begin(), targets_.end());
        // Several words may name the same record, and one bound for it is enough.
        targets_.erase(std::unique(targets_.begin(), targets_.end()), targets_.end());
        if (onesCount) *onesCount = ones;
        return true;
    }

    // ---- Object trees --------------------------------------------------------------

    // `basic`: the nodes hold basic models ("KWBM") instead of chunk models.
    KwObject* DecodeTree(bool basic, std::uint32_t at = 0) {
        // Both flags are set on every call because one decoder can decode many trees. Records stay
        // shared between those calls, so a node reached from two roots becomes one native node.
        basic_ = basic;
        gc_ = false;
        KwObject* root = nullptr;
        if (!DecodeChain(at, 0, &root)) return nullptr;
        return root;
    }

    // ---- Texture-name lists ----------------------------------------------------------

    KwTexList* DecodeTexList() {
        // The comma form used throughout records the error first and then yields null, since Fail
        // itself returns false.
        if (!Has(0, 8)) return Fail("texture list cut short", 0), nullptr;
        auto* list = arena_.New<KwTexList>();
        // Also reached when Claim has refused the range. The out-of-memory text does no harm then,
        // because Fail keeps the reason Claim recorded first.
        if (!list || !Claim(0, 8, KwChunkRecordKind::TexList, list)) return OutOfMemoryOr(nullptr);
        std::uint32_t names = 0;
        if (!Pointer(0, &names)) return nullptr;
        const std::uint32_t count = ReadBe32(body_ + 4);
        // An empty list is valid, and its entry pointer stays null.
        if (count == 0) return list;
        if (!names) return Fail("texture names missing", 0), nullptr;
        // names is below size_, so the subtraction cannot wrap, and a count that passes also keeps
        // count * 12 within 32 bits. In a body of 100 bytes with the names at 8, the 92 bytes left
        // allow seven entries.
        if (std::uint64_t{count} * 12 > size_ - names) return Fail("texture count beyond the body", 4), nullptr;
        auto* entries = arena_.New<KwTexName>(count);
        if (!entries || !Claim(names, count * 12, KwChunkRecordKind::TexNames, entries)) return OutOfMemoryOr(nullptr);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t at = names + i * 12;
            std::uint32_t text = 0;
            if (!Pointer(at, &text)) return nullptr;
            if (!text) return Fail("texture name missing", at), nullptr;
            // Entries that name the same text get the same native string.
            entries[i].name = DecodeText(text);
            if (!entries[i].name) return nullptr;
            // An entry takes 12 bytes in the file, but its third word is not read.
            entries[i].attributes = ReadBe32(body_ + at + 4);
            entries[i].memEntry = nullptr;  // filled when the textures are loaded
        }
        list->textures = entries;
        list->count = count;
        return list;
    }

    // ---- Motions -----------------------------------------------------------------------

    // The motion record at `at`. `givenNodes`: in a block of offset pointers,
    // the node tables behind the node data (the block names no end for them; a
    // camera's motion has one); in a chunk they run up to the next record a
    // listed pointer names. A motion that two roots name is decoded once.
    KwMotion* DecodeMotion(bool addOnesCount, std::uint32_t onesCount, std::uint32_t at = 0,
                           std::uint32_t givenNodes = 0) {
        bool bad = false;
        // The lookup comes before anything is allocated, so a second root gets the very same
        // object, and a change made through one is seen through the other.
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::Motion, 12, &bad))
            return static_cast<KwMotion*>(shared->object);
        if (bad) return nullptr;
        if (!Has(at, 12)) return Fail("motion cut short", at), nullptr;
        auto* motion = arena_.New<KwMotion>();
        if (!motion) return OutOfMemoryOr(nullptr);
        if (!Claim(at, 12, KwChunkRecordKind::Motion, motion)) return nullptr;
        std::uint32_t nodeData = 0;
        if (!Pointer(at, &nodeData)) return nullptr;
        motion->frameCount = ReadBe32(body_ + at + 4);
        motion->typeBits = ReadBe16(body_ + at + 8);
        motion->trackWord = ReadBe16(body_ + at + 10);
        std::uint32_t fieldNodes = 0;
        // Splits the field: 0x0032 becomes three nodes and a track word of 2. The upper bits have
        // to go before the interpolation kind is taken from the track word, or the node count
        // would be read as part of it.
        if (elementField_) {
            fieldNodes = motion->trackWord >> 4;
            motion->trackWord &= 0xFu;
        }
        // Motion chunks get the count of single-word pointer steps ORed into
        // the low byte of their track word (bits 4 to 7). A file whose track
        // count that changes no longer matches its type bits and is refused
        // below; a changed interpolation kind is kept unless it becomes 3.
        if (addOnesCount) motion->trackWord |= static_cast<std::uint16_t>((onesCount << 4) & 0xFFu);

        // TrackKinds adds nine entries at most, one for each test it makes, so sixteen are enough.
        std::uint32_t kinds[16];
        const std::uint32_t expected = TrackKinds(motion->typeBits, kinds);
        const std::uint32_t tracks = kwMotionTrackCount(motion->trackWord);
        // The track count sets the size of a node's table, while the type bits say what each array
        // holds. If they disagreed, the tables would be read with the wrong stride and keys
        // decoded as the wrong kind.
        if (tracks != expected) return Fail("motion track count does not match its tracks", at + 10), nullptr;
        if (kwMotionInterpolation(motion->trackWord) == 3) return Fail("motion interpolation kind 3", at + 10), nullptr;
        // Shape keys end where the next record begins, which a block of offset
        // pointers tells only once its records were listed (BoundShapeMotions).
        if (offsetPointers_ && (motion->typeBits & (kKwMotionVertices | kKwMotionNormals)) &&
            !std::binary_search(shapeBounded_.begin(), shapeBounded_.end(), at))
            return Fail("shape tracks in a block without pointer offsets", at + 8), nullptr;
        // A motion without node data or without tracks is valid and comes back with no tables and
        // a node count of zero.
        if (!nodeData || tracks == 0) return motion;

        // In the file each track needs a 4-byte array offset and a 4-byte key count.
        const std::uint32_t tableBytes = tracks * 8;
        std::uint32_t nodes = fieldNodes ? fieldNodes : givenNodes;
        if (!offsetPointers_) {
            // A chunk does not store its node count, so it is taken from the distance to the next
            // named record. With two tracks, tables at 12 and the next target at 60 give 48 / 16 =
            // 3 nodes; a remainder smaller than one table is ignored.
            nodes = (NextTarget(nodeData) - nodeData) / tableBytes;
        } else if (nodes == 0) {
            return motion;  // it drives no node
        } else if (!Has(nodeData, std::uint64_t{nodes} * tableBytes)) {
            return Fail("motion node tables beyond the block", nodeData), nullptr;
        }
        if (nodes == 0) return Fail("motion node tables cut short", nodeData), nullptr;
        // Allocated in the native layout, where the key arrays are real pointers, but claimed
        // below with the size the tables have in the file.
        auto* tables = static_cast<std::uint8_t*>(arena_.Allocate(nodes * kwMotionNodeTableBytes(tracks)));
        if (!tables || !Claim(nodeData, nodes * tableBytes, KwChunkRecordKind::NodeTables, tables))
            return OutOfMemoryOr(nullptr);
        motion->nodeData = tables;
        motion->nodeCount = nodes;
        for (std::uint32_t node = 0; node < nodes; ++node) {
            void** keys = kwMotionNodeKeys(motion, node);
            std::uint32_t* counts = kwMotionNodeCounts(motion, node);
            // From here to the end of the loop, at is the offset of this node's table and hides
            // the motion's own offset.
            const std::uint32_t at = nodeData + node * tableBytes;
            for (std::uint32_t t = 0; t < tracks; ++t) {
                std::uint32_t array = 0;
                if (!Pointer(at + t * 4, &array)) return nullptr;
                // The count is stored before the array is tested, so a track without an array
                // keeps the file's count beside a null key pointer. Code that reads the keys has
                // to test the pointer.
                counts[t] = ReadBe32(body_ + at + tracks * 4 + t * 4);
                if (!array) continue;
                keys[t] = DecodeKeys(kinds[t], array, counts[t]);
                // Null can only mean failure here, because the missing array was dealt with above.
                // Returning leaves the partly filled tables to the arena.
                if (!keys[t]) return nullptr;
            }
        }
        return motion;
    }

public:
    // ---- Bodies kept as stored ---------------------------------------------------------

    KwChunkRawBody* DecodeRaw() {
        // The result record is allocated first because kwFreeChunk must be given the arena's first
        // object.
        auto* raw = arena_.New<KwChunkRawBody>();
        auto* bytes = static_cast<std::uint8_t*>(arena_.Allocate(size_));
        auto* pointers = arena_.New<KwChunkPointer>(pointers_.size());
        if (!raw || !bytes || !pointers) return OutOfMemoryOr(nullptr);
        // The copy keeps the stored byte order, so whoever reads it must convert the fields. It
        // also frees the result from the lifetime of the caller's stream.
        std::memcpy(bytes, body_, size_);
        std::uint32_t n = 0;
        for (const auto& [at, target] : pointers_) pointers[n++] = {at, target};
        // An unordered map gives its entries in no fixed order; sorting by position makes the
        // result the same on each run and allows a binary search.
        std::sort(pointers, pointers + n, [](const KwChunkPointer& a, const KwChunkPointer& b) { return a.at < b.at; });
        raw->bytes = bytes;
        raw->size = size_;
        raw->pointerCount = n;
        raw->pointers = pointers;
        return raw;
    }

    // A pointer field of the body as the pointer-offset chunk names it (for
    // the basic-model decoder, which reads through this body's rules).
    bool ListedPointer(std::uint32_t at, std::uint32_t* target) {
        // Pointer reads the word without checking that it lies in the body, so an offset from
        // outside this class is checked first.
        if (!Has(at, 4)) return Fail("pointer word outside the body", at);
        return Pointer(at, target);
    }

    // ---- Console memory images ------------------------------------------------------

    KwObject* DecodeGcTree(std::uint32_t at) {
        // gc_ is on only while this tree is decoded. It selects the 56-byte nodes and the
        // console-format models in DecodeChain.
        basic_ = false;
        gc_ = true;
        KwObject* root = nullptr;
        const bool ok = DecodeChain(at, 0, &root);
        gc_ = false;
        return ok ? root : nullptr;
    }
    // The tree's nodes point into these blocks, which are not part of the arena. Whoever keeps the
    // tree has to take them over as well and hold them just as long.
    std::vector<std::unique_ptr<KwGcModelBlock>>& gcModels() { return gcModels_; }

    // A record of the caller's own layout on [at, at + length): the native
    // object decoded there before, or a zeroed one of `nativeBytes` the
    // caller fills (*fresh set). Null (error set) when it overlaps another
    // record or was read as another record.
    void* CallerRecord(std::uint32_t at, std::uint32_t length, std::size_t nativeBytes, bool* fresh) {
        *fresh = false;
        bool bad = false;
        // The same offset with another length is refused just like another kind, so callers must
        // pass one layout for one offset. When the object is shared, *fresh stays false and it
        // must not be filled again.
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::Caller, length, &bad)) return shared->object;
        if (bad) return nullptr;
        if (!Has(at, length)) return Fail("record outside the image", at), nullptr;
        // At least one byte, so that the returned address is not shared with the next allocation.
        void* object = arena_.Allocate(nativeBytes ? nativeBytes : 1);
        if (!object) return OutOfMemoryOr(nullptr);
        if (!Claim(at, length, KwChunkRecordKind::Caller, object)) return nullptr;
        *fresh = true;
        return object;
    }

    // The decoded polygon list holding the 16-bit word at `at`.
    bool PolygonWord(std::uint32_t at, std::uint16_t** list, std::uint32_t* index) {
        // Steps back to the last record that starts at or before the address, the only one that
        // can contain it as records never overlap. For a list at 100 with 40 bytes, address 106
        // gives index 3, while 105 is refused as the middle of a word.
        auto it = records_.upper_bound(at);
        if (it != records_.begin()) {
            --it;
            if (it->second.kind == KwChunkRecordKind::PolygonList && at - it->first < it->second.length &&
                (at - it->first) % 2 == 0) {
                *list = static_cast<std::uint16_t*>(it->second.object);
                *index = (at - it->first) / 2;
                return true;
            }
        }
        return Fail("address not inside a polygon list", at);
    }

    bool Address(std::uint32_t at, std::uint32_t* target, std::uint32_t align) {
        if (!Has(at, 4)) return Fail("address word outside the image", at);
        return Pointer(at, target, align);
    }
    bool Failed(const char* why, std::uint32_t at) { return Fail(why, at); }
    bool Inside(std::uint32_t at, std::uint64_t length) const { return Has(at, length); }

private:
    KwBasicModel* DecodeBasicModel(std::uint32_t at);

    // Keeps the first reason only. Errors pass up through several callers that may report a vaguer
    // one of their own, and the first is closest to the damage. It returns false so that a check
    // can end with it directly.
    bool Fail(const char* why, std::uint32_t at) {
        if (!error_) {
            error_ = why;
            errorAt_ = at;
        }
        return false;
    }
    template <typename T>
    T OutOfMemoryOr(T value) {
        Fail("out of memory", 0);
        return value;
    }

    // Compares without adding at and length, which could overflow. An offset equal to size_ is
    // accepted only for a length of zero.
    bool Has(std::uint32_t at, std::uint64_t length) const { return at <= size_ && length <= size_ - at; }

    // A pointer field: its target (0 = null). A word that the pointer-offset
    // chunk does not name must be zero. In a block of offset pointers every
    // pointer word holds its target, which must lie inside the block.
    bool Pointer(std::uint32_t at, std::uint32_t* target, std::uint32_t align = 4) {
        // Console images set offsetPointers_ as well, so this case has to be tested before the
        // plain offsets below.
        if (offsetPointers_ && consoleBase_) {
            std::uint32_t offset = 0;
            switch (ConsoleAddressOffset(ReadBe32(body_ + at), consoleBase_, size_, align, &offset)) {
            case ConsoleAddress::Null: *target = 0; return true;
            case ConsoleAddress::Outside: return Fail("address outside the buffer", at);
            case ConsoleAddress::Unaligned: return Fail("address not aligned", at);
            case ConsoleAddress::Inside: break;
            }
            // Byte 0 is the image's head: no record a pointer names lies there.
            if (offset == 0) return Fail("address names the image's head", at);
            *target = offset;
            return true;
        }
        if (offsetPointers_) {
            // A zero word needs no special case, as target 0 already means null to the callers.
            // The align argument is not used in this mode or with listed pointers; the list and
            // vector decoders test their offsets themselves.
            const std::uint32_t word = ReadBe32(body_ + at);
            if (word >= size_) return Fail("pointer outside the block", at);
            *target = word;
            return true;
        }
        // A listed word is answered from the map, where ReadPointerOffsets has already checked the
        // target against the body.
        const auto it = pointers_.find(at);
        if (it != pointers_.end()) {
            *target = it->second;
            return true;
        }
        // A nonzero value here would be a pointer nobody listed or a record read at the wrong
        // place; either way following it would decode unrelated bytes.
        if (ReadBe32(body_ + at) != 0) return Fail("pointer word not in the pointer-offset chunk", at);
        *target = 0;
        return true;
    }

    // The next offset a pointer names after `at`, or the body's end.
    std::uint32_t NextTarget(std::uint32_t at) const {
        // The search is strictly greater, so a record never ends at its own start: with targets
        // 12, 60 and 96, the one after 60 is 96, and after 96 comes size_.
        const auto it = std::upper_bound(targets_.begin(), targets_.end(), at);
        return it == targets_.end() ? size_ : *it;
    }

    // Registers a record on [at, at + length). Records may not overlap.
    bool Claim(std::uint32_t at, std::uint32_t length, KwChunkRecordKind kind, void* object) {
        // Since the claimed ranges are already disjoint, checking the neighbours on both sides is
        // enough. With [0, 52) and [60, 84) claimed, 8 bytes at 52 fit, but 12 would end at 64 and
        // are refused. The range must have been checked against the body beforehand.
        auto next = records_.lower_bound(at);
        if (next != records_.end() && next->first == at) return Fail("offset read as two records", at);
        if (next != records_.end() && std::uint64_t{at} + length > next->first)
            return Fail("records overlap", at);
        if (next != records_.begin()) {
            const auto previous = std::prev(next);
            if (std::uint64_t{previous->first} + previous->second.length > at) return Fail("records overlap", at);
        }
        // Entries of a std::map do not move when others are added; Shared and DecodeChain depend
        // on that when they hold pointers to records.
        records_.emplace(at, KwChunkRecord{kind, length, object, false});
        return true;
    }

    // An earlier record of this kind and length at `at`, or null. A record of
    // another kind or length there is an error (`*bad` set).
    KwChunkRecord* Shared(std::uint32_t at, KwChunkRecordKind kind, std::uint32_t length, bool* bad) {
        *bad = false;
        const auto it = records_.find(at);
        if (it == records_.end()) return nullptr;
        // A length of zero accepts whatever length was claimed. Nodes use this, because their size
        // is known only after their flags have been read.
        if (it->second.kind != kind || (length && it->second.length != length)) {
            *bad = true;
            Fail("offset read as two records", at);
            return nullptr;
        }
        return &it->second;
    }

    // Siblings are followed in a loop and children by recursion, so the depth limit bounds the
    // stack while a long row of siblings costs none. Each link is written through slot, which
    // first points at the caller's field and then at the sibling field of the node just made.
    bool DecodeChain(std::uint32_t at, int depth, KwObject** out) {
        if (depth > kKwChunkTreeDepthLimit) return Fail("object tree nests too deep", at);
        // The nodes of this level stay marked as unfinished until the whole row is decoded. That
        // is what exposes a link back to an earlier sibling or to an ancestor.
        std::vector<KwChunkRecord*> chain;
        KwObject** slot = out;
        bool ok = true;
        for (bool more = true; more && ok;) {
            bool bad = false;
            if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::Node, 0, &bad)) {
                // A node already decoded is shared; one still being decoded
                // is an ancestor or an earlier sibling: the tree loops.
                if (!shared->done) {
                    ok = Fail("object tree loops", at);
                    break;
                }
                *slot = static_cast<KwObject*>(shared->object);
                // The shared node already carries its own children and siblings, so the row ends
                // by joining it.
                break;
            }
            // 52 bytes is the smaller node size and covers the flags word that decides the real
            // length. After a mismatch in Shared, the error recorded there is kept.
            if (bad || !Has(at, 52)) {
                ok = Fail("object node outside the body", at);
                break;
            }
            auto* node = arena_.New<KwObject>();
            const std::uint32_t flags = ReadBe32(body_ + at);
            // Console-format trees have 56-byte nodes (one more word).
            const std::uint32_t length = (gc_ || (flags & kKwObjectQuaternion)) ? 56 : 52;
            if (!node) {
                ok = OutOfMemoryOr(false);
                break;
            }
            // Checked again with the final length, as a 56-byte node may be cut off although its
            // first 52 bytes are present.
            if (!Has(at, length) || !Claim(at, length, KwChunkRecordKind::Node, node)) {
                ok = Fail("object node outside the body", at);
                break;
            }
            chain.push_back(&records_.find(at)->second);
            *slot = node;
            node->flags = flags;
            // Stored node layout: flags at 0, model at 4, position at 8, three angles at 20, scale
            // at 32, child at 44, sibling at 48 and, in the longer form, one more word at 52.
            const std::uint8_t* p = body_ + at;
            node->position = {ReadBeFloat(p + 8), ReadBeFloat(p + 12), ReadBeFloat(p + 16)};
            for (int i = 0; i < 3; ++i) node->angles[i] = static_cast<Angle>(ReadBe32(p + 20 + 4 * i));
            node->scale = {ReadBeFloat(p + 32), ReadBeFloat(p + 36), ReadBeFloat(p + 40)};
            // Console-format nodes have the extra word but it is not read as a float; their w is
            // zero whatever their flags say.
            node->w = (!gc_ && (flags & kKwObjectQuaternion)) ? ReadBeFloat(p + 52) : 0.0f;

            std::uint32_t model = 0, child = 0, sibling = 0;
            if (!Pointer(at + 4, &model) || !Pointer(at + 44, &child) || !Pointer(at + 48, &sibling)) {
                ok = false;
                break;
            }
            if (basic_) node->form = KwModelForm::Basic;
            // The three decoders return different pointer types, and the cast brings the
            // expression to void*. The kind of model follows from the tree being decoded, not from
            // anything stored in the node.
            if (model && !(node->model = gc_      ? DecodeGcModel(model)
                                         : basic_ ? DecodeBasicModel(model)
                                                  : static_cast<void*>(DecodeModel(model)))) {
                ok = false;
                break;
            }
            // The child's address is written straight into this node, which is already registered,
            // so a descendant that points back here is found as unfinished.
            if (child && !DecodeChain(child, depth + 1, &node->child)) {
                ok = false;
                break;
            }
            slot = &node->sibling;
            at = sibling;
            more = sibling != 0;
        }
        // Done even after a failure, which changes nothing for the caller since ok is returned
        // unchanged.
        for (KwChunkRecord* record : chain) record->done = true;
        return ok;
    }

    // The stored model is 24 bytes: vertex list offset, polygon list offset, centre and radius. It
    // is claimed before its lists are followed, so a list that runs into the model is caught as an
    // overlap.
    KwModel* DecodeModel(std::uint32_t at) {
        bool bad = false;
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::Model, 24, &bad))
            return static_cast<KwModel*>(shared->object);
        if (bad) return nullptr;
        if (!Has(at, 24)) return Fail("model outside the body", at), nullptr;
        auto* model = arena_.New<KwModel>();
        if (!model) return OutOfMemoryOr(nullptr);
        if (!Claim(at, 24, KwChunkRecordKind::Model, model)) return nullptr;
        const std::uint8_t* p = body_ + at;
        model->centre = {ReadBeFloat(p + 8), ReadBeFloat(p + 12), ReadBeFloat(p + 16)};
        model->radius = ReadBeFloat(p + 20);
        std::uint32_t vertices = 0, polygons = 0;
        // Polygon lists are made of 16-bit words and need only even addresses, hence the looser
        // alignment for the second pointer.
        if (!Pointer(at, &vertices) || !Pointer(at + 4, &polygons, 2)) return nullptr;
        // Either list may be absent, in which case its pointer and word count stay zero.
        if (vertices && !DecodeVertexList(vertices, &model->vertexList, &model->vertexWords)) return nullptr;
        if (polygons && !DecodePolygonList(polygons, &model->polygonList, &model->polygonWords)) return nullptr;
        return model;
    }

    bool DecodeVertexList(std::uint32_t at, std::uint32_t** list, std::uint32_t* words) {
        // The offset is divided by 4 to index the converted words, so a misaligned one would
        // silently start at the wrong place.
        if (at % 4) return Fail("vertex list not on a word boundary", at);
        // The whole body as native words, converted once for all lists.
        if (native32_.empty()) {
            // Up to three bytes at the end of the body that do not fill a word are left out, and
            // so no list can reach them.
            native32_.resize(size_ / 4);
            for (std::size_t i = 0; i < native32_.size(); ++i) native32_[i] = ReadBe32(body_ + 4 * i);
        }
        const std::uint32_t* native = native32_.data() + at / 4;
        const std::size_t capacity = native32_.size() - at / 4;
        KwChunkListInfo info;
        // The checker finds where the list ends and stays within the capacity it is given. Its
        // error position counts words from the list's start and is turned back into a body offset
        // here.
        if (!kwCheckChunkVertexList(native, capacity, &info))
            return Fail(info.error, at + static_cast<std::uint32_t>(info.errorAt * 4));
        const auto length = static_cast<std::uint32_t>(info.words);
        bool bad = false;
        // The lookup has to wait until the check has supplied the length, which must match the one
        // claimed earlier.
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::VertexList, length * 4, &bad)) {
            *list = static_cast<std::uint32_t*>(shared->object);
            *words = length;
            return true;
        }
        if (bad) return false;
        auto* copy = arena_.New<std::uint32_t>(length);
        if (!copy) return OutOfMemoryOr(false);
        if (!Claim(at, length * 4, KwChunkRecordKind::VertexList, copy)) return false;
        std::memcpy(copy, native, std::size_t{length} * 4);
        *list = copy;
        *words = length;
        return true;
    }

    bool DecodePolygonList(std::uint32_t at, std::uint16_t** list, std::uint32_t* words) {
        // Same plan as DecodeVertexList, in 16-bit units: the list's offset must be even to index
        // native16_, and lengths and error positions are multiplied by 2.
        if (at % 2) return Fail("polygon list not on a half-word boundary", at);
        if (native16_.empty()) {
            native16_.resize(size_ / 2);
            for (std::size_t i = 0; i < native16_.size(); ++i) native16_[i] = ReadBe16(body_ + 2 * i);
        }
        const std::uint16_t* native = native16_.data() + at / 2;
        const std::size_t capacity = native16_.size() - at / 2;
        KwChunkListInfo info;
        if (!kwCheckChunkPolygonList(native, capacity, &info))
            return Fail(info.error, at + static_cast<std::uint32_t>(info.errorAt * 2));
        const auto length = static_cast<std::uint32_t>(info.words);
        bool bad = false;
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::PolygonList, length * 2, &bad)) {
            *list = static_cast<std::uint16_t*>(shared->object);
            *words = length;
            return true;
        }
        if (bad) return false;
        // The list gets a copy of its own in the arena, since native16_ disappears with the
        // decoder.
        auto* copy = arena_.New<std::uint16_t>(length);
        if (!copy) return OutOfMemoryOr(false);
        if (!Claim(at, length * 2, KwChunkRecordKind::PolygonList, copy)) return false;
        std::memcpy(copy, native, std::size_t{length} * 2);
        *list = copy;
        *words = length;
        return true;
    }

    const char* DecodeText(std::uint32_t at) {
        // The search is bounded by the body, and at is below size_ because it came through
        // Pointer.
        const void* end = std::memchr(body_ + at, 0, size_ - at);
        if (!end) return Fail("text without its terminator", at), nullptr;
        // The terminator is counted, so "abc" claims four bytes. A name that begins inside another
        // name's text is refused as an overlap, while two names with the same start share one
        // copy.
        const auto length = static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - (body_ + at)) + 1;
        bool bad = false;
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::Text, length, &bad))
            return static_cast<const char*>(shared->object);
        if (bad) return nullptr;
        auto* text = arena_.New<char>(length);
        if (!text) return OutOfMemoryOr(nullptr);
        if (!Claim(at, length, KwChunkRecordKind::Text, text)) return nullptr;
        std::memcpy(text, body_ + at, length);
        return text;
    }

    // The key kind of every track a node stores, in storage order. Returns
    // the number of tracks.
    static std::uint32_t TrackKinds(std::uint16_t typeBits, std::uint32_t kinds[16]) {
        // The order of these tests is the order of the arrays in a node's table and must not be
        // changed. Position, angles and scale together give three tracks: vector, angle and vector
        // keys.
        std::uint32_t n = 0;
        auto add = [&](KwChunkRecordKind kind) { kinds[n++] = static_cast<std::uint32_t>(kind); };
        if (typeBits & kKwMotionPosition) add(KwChunkRecordKind::VectorKeys);
        // Angles and quaternions take the same place in the table; if both bits are set, the
        // angles win and only one track is counted.
        if (typeBits & kKwMotionAngles) add(KwChunkRecordKind::AngleKeys);
        else if (typeBits & kKwMotionQuaternion) add(KwChunkRecordKind::QuaternionKeys);
        if (typeBits & kKwMotionScale) add(KwChunkRecordKind::VectorKeys);
        if (typeBits & kKwMotionDirection) add(KwChunkRecordKind::VectorKeys);
        if (typeBits & kKwMotionVertices) add(KwChunkRecordKind::PointsKeys);
        if (typeBits & kKwMotionNormals) add(KwChunkRecordKind::PointsKeys);
        if (typeBits & kKwMotionTarget) add(KwChunkRecordKind::VectorKeys);
        if (typeBits & kKwMotionRoll) add(KwChunkRecordKind::SingleAngleKeys);
        if (typeBits & kKwMotionViewAngle) add(KwChunkRecordKind::SingleAngleKeys);
        return n;
    }

    void* DecodeKeys(std::uint32_t kindValue, std::uint32_t at, std::uint32_t count) {
        const auto kind = static_cast<KwChunkRecordKind>(kindValue);
        // The defaults serve both vector and angle keys, a frame and three words in the file.
        // KwAngleKey must therefore be no larger than KwVectorKey, or the allocation below would
        // be too small.
        std::uint32_t fileSize = 16;
        std::size_t nativeSize = sizeof(KwVectorKey);
        switch (kind) {
        case KwChunkRecordKind::QuaternionKeys: fileSize = 20; nativeSize = sizeof(KwQuaternionKey); break;
        case KwChunkRecordKind::SingleAngleKeys: fileSize = 8; nativeSize = sizeof(KwSingleAngleKey); break;
        case KwChunkRecordKind::PointsKeys: fileSize = 8; nativeSize = sizeof(KwPointsKey); break;
        default: break;
        }
        // An array that is named but holds no keys is refused here, whereas a track with a null
        // array never gets this far.
        if (count == 0) return Fail("key array without keys", at), nullptr;
        // Multiplied in 64 bits, so that a huge count cannot wrap to a small length; afterwards
        // the 32-bit length is exact.
        if (std::uint64_t{count} * fileSize > size_ - at) return Fail("key count beyond the body", at), nullptr;
        const std::uint32_t length = count * fileSize;
        bool bad = false;
        // Tracks and nodes may share a key array as long as they agree on its kind and its count.
        if (KwChunkRecord* shared = Shared(at, kind, length, &bad)) return shared->object;
        if (bad) return nullptr;
        void* keys = arena_.Allocate(nativeSize * count);
        if (!keys) return OutOfMemoryOr(nullptr);
        if (!Claim(at, length, kind, keys)) return nullptr;
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t k = at + i * fileSize;
            const std::uint8_t* p = body_ + k;
            const std::uint32_t frame = ReadBe32(p);
            switch (kind) {
            case KwChunkRecordKind::VectorKeys:
                static_cast<KwVectorKey*>(keys)[i] = {frame, ReadBeFloat(p + 4), ReadBeFloat(p + 8),
                                                      ReadBeFloat(p + 12)};
                break;
            case KwChunkRecordKind::AngleKeys:
                // Angle components are stored as 32-bit integers, so their bits are taken as
                // signed numbers and not as floats.
                static_cast<KwAngleKey*>(keys)[i] = {frame, static_cast<std::int32_t>(ReadBe32(p + 4)),
                                                     static_cast<std::int32_t>(ReadBe32(p + 8)),
                                                     static_cast<std::int32_t>(ReadBe32(p + 12))};
                break;
            case KwChunkRecordKind::QuaternionKeys:
                static_cast<KwQuaternionKey*>(keys)[i] = {frame, ReadBeFloat(p + 4), ReadBeFloat(p + 8),
                                                          ReadBeFloat(p + 12), ReadBeFloat(p + 16)};
                break;
            case KwChunkRecordKind::SingleAngleKeys:
                static_cast<KwSingleAngleKey*>(keys)[i] = {frame, static_cast<std::int32_t>(ReadBe32(p + 4))};
                break;
            case KwChunkRecordKind::PointsKeys: {
                std::uint32_t points = 0;
                // Only this kind of key holds a pointer. A null one is allowed and leaves the key
                // without vectors; a failure in DecodePoints ends the whole array.
                if (!Pointer(k + 4, &points)) return nullptr;
                KwVector* vectors = nullptr;
                if (points && !(vectors = DecodePoints(points))) return nullptr;
                static_cast<KwPointsKey*>(keys)[i] = {frame, vectors};
                break;
            }
            default:
                break;
            }
        }
        return keys;
    }

    // Vertex vectors of a shape key: everything up to the next record a
    // pointer names, kept in the stored byte order (see KwPointsKey).
    KwVector* DecodePoints(std::uint32_t at) {
        if (at % 4) return Fail("key vectors not on a word boundary", at), nullptr;
        // The file stores no vector count, so it comes from the distance to the next named record.
        // Vectors at 100 with the next record at 130 give 30 / 12 = 2, and the last 6 bytes are
        // ignored.
        const std::uint32_t vectors = (NextTarget(at) - at) / 12;
        if (vectors == 0) return Fail("key vectors cut short", at), nullptr;
        bool bad = false;
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::Points, vectors * 12, &bad))
            return static_cast<KwVector*>(shared->object);
        if (bad) return nullptr;
        auto* copy = arena_.New<KwVector>(vectors);
        if (!copy) return OutOfMemoryOr(nullptr);
        if (!Claim(at, vectors * 12, KwChunkRecordKind::Points, copy)) return nullptr;
        // Copies 12 bytes for each vector in one go, which requires KwVector to be exactly three
        // packed floats.
        std::memcpy(copy, body_ + at, std::size_t{vectors} * 12);
        return copy;
    }

    // A console-format model, decoded once per offset into a block of its own.
    void* DecodeGcModel(std::uint32_t at) {
        bool bad = false;
        if (KwChunkRecord* shared = Shared(at, KwChunkRecordKind::GcModel, 36, &bad)) return shared->object;
        if (bad) return nullptr;
        if (!Has(at, 36)) return Fail("model outside the image", at), nullptr;
        // The decoder gets the whole image, not just the 36 bytes, because the model's own
        // addresses lead elsewhere in it.
        std::unique_ptr<KwGcModelBlock> block = kwDecodeGcModel(body_, size_, at, consoleBase_);
        if (!block) return Fail("console-format model not decoded", at), nullptr;
        // Claims only the model's 36-byte head; the data behind it is not entered in the record
        // map by this method. The registered address lies in the heap block and stays valid when
        // the unique_ptr is moved into the vector.
        if (!Claim(at, 36, KwChunkRecordKind::GcModel, &block->model)) return nullptr;
        gcModels_.push_back(std::move(block));
        return &gcModels_.back()->model;
    }

    const std::uint8_t* body_;
    std::uint32_t size_;
    KwChunkArena arena_;
    bool offsetPointers_ = false;
    // Nonzero exactly when the pointer words are console addresses.
    std::uint32_t consoleBase_ = 0;
    bool elementField_ = false;
    bool gc_ = false;
    std::vector<std::unique_ptr<KwGcModelBlock>> gcModels_;
    bool basic_ = false;
    std::unique_ptr<KwBasicModelDecoder> basicDecoder_;  // made for the first basic model
    std::unordered_map<std::uint32_t, std::uint32_t> pointers_;  // word offset -> target offset
    std::vector<std::uint32_t> targets_;                         // sorted non-null targets
    std::vector<std::uint32_t> shapeBounded_;  // shape motions whose records are in targets_, sorted
    std::map<std::uint32_t, KwChunkRecord> records_;             // by start offset
    std::vector<std::uint32_t> native32_;                        // the body as native words
    std::vector<std::uint16_t> native16_;                        // the body as native half-words
    const char* error_ = nullptr;
    std::uint32_t errorAt_ = 0;
};

// Basic models of a "KWBM" body: decoded into the chunk's blocks, with
// pointers taken only where the pointer-offset chunk names them.
class KwChunkBasicDecoder : public KwBasicModelDecoder {
public:
    KwChunkBasicDecoder(KwChunkDecoder& chunk, const std::uint8_t* body, std::uint32_t size)
        : KwBasicModelDecoder(body, size), chunk_(chunk) {}

protected:
    // Basic models share the arena with their nodes, so a single kwFreeChunk releases the tree
    // together with its models.
    void* Allocate(std::size_t bytes) override { return chunk_.arena().Allocate(bytes); }
    bool Pointer(std::uint32_t at, std::uint32_t* target) override {
        // On failure the chunk decoder's error is handed to the base decoder, so that both report
        // the same reason and offset.
        if (chunk_.ListedPointer(at, target)) return true;
        return Fail(chunk_.error(), chunk_.errorAt());
    }

private:
    KwChunkDecoder& chunk_;
};

// Defined outside the class because KwChunkBasicDecoder derives its methods from a complete
// KwChunkDecoder. The helper is made once and then reused for the later models of the body.
KwBasicModel* KwChunkDecoder::DecodeBasicModel(std::uint32_t at) {
    if (!basicDecoder_) basicDecoder_ = std::make_unique<KwChunkBasicDecoder>(*this, body_, size_);
    KwBasicModel* model = basicDecoder_->Decode(at);
    // If the failure came from a pointer, the chunk decoder already holds its reason and this call
    // changes nothing.
    if (!model)
        Fail(basicDecoder_->error() ? basicDecoder_->error() : "basic model not decoded", basicDecoder_->errorAt());
    return model;
}

struct KwChunkTagRow {
    const char* file;
    const char* reported;
};
// Left is the tag as stored, right the one reported to callers. A spelling has to stand on the
// left to be accepted: GCAM is read and reported as KCAM, but a stored KCAM is refused.
constexpr KwChunkTagRow kKwChunkTags[] = {
    {"KWCM", "KWCM"}, {"GWCM", "KWCM"}, {"KWBM", "KWBM"}, {"GWBM", "KWBM"}, {"KWTL", "KWTL"},
    {"GWTL", "KWTL"}, {"KMDM", "KMDM"}, {"GMDM", "KMDM"}, {"KSSM", "KSSM"}, {"GSSM", "KSSM"},
    {"GCAM", "KCAM"}, {"GLIM", "KLIM"}, {"KWCA", "KWCA"}, {"KWIN", "KWIN"}, {"KWLI", "KWLI"},
};

// Writes four characters and no terminator, so the caller's array must not be used as a C string.
// A null array means the caller does not want the tag.
void kwChunkReportTag(char reportedTag[4], const char* tag) {
    if (reportedTag) std::memcpy(reportedTag, tag, 4);
}

} // namespace

// Exactly four bytes are compared, so the tag needs no terminator. Null means that the tag is
// unknown.
const char* kwNormalizeChunkTag(const char tag[4]) {
    for (const KwChunkTagRow& row : kKwChunkTags)
        if (std::memcmp(row.file, tag, 4) == 0) return row.reported;
    return nullptr;
}

// Expects the normalized tag; a stored spelling such as GWCM gives None.
KwChunkKind kwChunkKindOfTag(const char reportedTag[4]) {
    if (std::memcmp(reportedTag, "KWCM", 4) == 0) return KwChunkKind::ObjectTree;
    if (std::memcmp(reportedTag, "KWBM", 4) == 0) return KwChunkKind::BasicTree;
    if (std::memcmp(reportedTag, "KWTL", 4) == 0) return KwChunkKind::TextureList;
    if (std::memcmp(reportedTag, "KMDM", 4) == 0) return KwChunkKind::Motion;
    if (std::memcmp(reportedTag, "KSSM", 4) == 0) return KwChunkKind::ShapeMotion;
    if (std::memcmp(reportedTag, "KCAM", 4) == 0) return KwChunkKind::CameraMotion;
    for (const char* raw : {"KLIM", "KWCA", "KWIN", "KWLI"})
        if (std::memcmp(reportedTag, raw, 4) == 0) return KwChunkKind::Raw;
    return KwChunkKind::None;
}

// Reads the chunk at *offset and moves *offset on even when it is refused, so a loop can continue
// with the next one. An unknown tag moves it past the 8-byte head only, a missing pointer-offset
// chunk past the body, a refused body past both chunks, and a cut-off chunk to the stream's end.
// The tag reads "****" unless an object is returned.
void* kwReadChunk(const void* stream, std::size_t streamSize, std::size_t* offset, char reportedTag[4]) {
    kwChunkReportTag(reportedTag, "****");
    if (!stream || !offset) return nullptr;
    const auto* bytes = static_cast<const std::uint8_t*>(stream);
    const std::size_t start = *offset;
    // The order matters: the subtraction is only valid once start is known not to lie past the
    // end.
    if (start > streamSize || streamSize - start < 8) {
        kwModelDiagnostic("chunk file: chunk head at %zu is cut short", start);
        *offset = streamSize;
        return nullptr;
    }
    char tag[4];
    std::memcpy(tag, bytes + start, 4);
    // The sizes in chunk heads are little-endian, unlike the contents of the body.
    const std::uint32_t size = ReadLe32(bytes + start + 4);
    std::size_t at = start + 8;
    *offset = at;
    const char* reported = kwNormalizeChunkTag(tag);
    if (!reported) {
        kwModelDiagnostic("chunk file: refused tag \"%.4s\" at %zu", tag, start);
        return nullptr;
    }
    if (size > streamSize - at) {
        kwModelDiagnostic("chunk file: \"%.4s\" body of %u bytes at %zu is cut short", tag, size, start);
        *offset = streamSize;
        return nullptr;
    }
    const std::uint8_t* body = bytes + at;
    at += size;
    *offset = at;

    // Every data chunk must come with its pointer-offset chunk: a body whose
    // pointers are not known cannot be decoded.
    if (streamSize - at < 8 || std::memcmp(bytes + at, "POF0", 4) != 0) {
        kwModelDiagnostic("chunk file: \"%.4s\" at %zu has no pointer-offset chunk", tag, start);
        return nullptr;
    }
    const std::uint32_t codeSize = ReadLe32(bytes + at + 4);
    // The 8 bytes of this chunk's head were checked just above, so the subtraction cannot wrap.
    if (codeSize > streamSize - at - 8) {
        kwModelDiagnostic("chunk file: pointer-offset chunk of \"%.4s\" at %zu is cut short", tag, start);
        *offset = streamSize;
        return nullptr;
    }
    const std::uint8_t* codes = bytes + at + 8;
    at += 8 + codeSize;
    *offset = at;

    KwChunkDecoder decoder(body, size);
    std::uint32_t ones = 0;
    void* object = nullptr;
    if (decoder.ReadPointerOffsets(codes, codeSize, &ones)) {
        switch (kwChunkKindOfTag(reported)) {
        case KwChunkKind::ObjectTree: object = decoder.DecodeTree(false); break;
        case KwChunkKind::BasicTree: object = decoder.DecodeTree(true); break;
        case KwChunkKind::TextureList: object = decoder.DecodeTexList(); break;
        // Only this kind passes the count of single-word steps on; shape and camera motions use
        // their track word as stored.
        case KwChunkKind::Motion: object = decoder.DecodeMotion(true, ones); break;
        case KwChunkKind::ShapeMotion:
        case KwChunkKind::CameraMotion: object = decoder.DecodeMotion(false, 0); break;
        case KwChunkKind::Raw: object = decoder.DecodeRaw(); break;
        case KwChunkKind::None: break;
        }
    }
    if (!object) {
        kwModelDiagnostic("chunk file: \"%.4s\" at %zu refused: %s (body offset %u)", tag, start,
                          decoder.error() ? decoder.error() : "nothing decoded", decoder.errorAt());
        return nullptr;
    }
    // From here the caller owns the blocks. This works because each decoding method allocates its
    // result before anything else, which puts the returned object right behind the first block's
    // head, where kwFreeChunk expects it.
    decoder.arena().Keep();
    kwChunkReportTag(reportedTag, reported);
    return object;
}

// Decodes several roots with one decoder, so records they have in common are shared and a single
// kwFreeChunk on the returned head releases everything. Each result is left in its root's object
// field.
void* kwDecodeOffsetRoots(const void* data, std::size_t size, std::uint32_t reserved, KwOffsetRootKind kind,
                          KwOffsetRoot* roots, std::size_t count, std::size_t headBytes, const char* what) {
    if (!what) what = "offset file";
    if (!data || (count && !roots)) {
        kwModelDiagnostic("%s: no data", what);
        return nullptr;
    }
    // Offsets inside the decoder are 32 bits wide, so a larger block could not be addressed.
    if (size > 0xFFFFFFFFu || reserved > size) {
        kwModelDiagnostic("%s: %zu bytes with an index of %u cannot be read", what, size, reserved);
        return nullptr;
    }
    KwChunkDecoder decoder(static_cast<const std::uint8_t*>(data), static_cast<std::uint32_t>(size),
                           KwChunkDecoder::OffsetPointers{});
    // The caller's head comes first, right behind the block head, so that
    // kwFreeChunk takes it for the block's first object.
    void* head = decoder.arena().Allocate(headBytes ? headBytes : 1);
    decoder.SetElementField(kind == KwOffsetRootKind::ElementMotion);
    bool ok = head != nullptr && decoder.Reserve(reserved);
    // Has to cover the full list of roots before the first one is decoded, because the vectors of
    // one motion may end where a later motion begins.
    if (kind == KwOffsetRootKind::ElementMotion) decoder.BoundShapeMotions(roots, count);
    for (std::size_t i = 0; ok && i < count; ++i) {
        KwOffsetRoot& root = roots[i];
        root.object = nullptr;
        // An empty entry is no error; its object stays null.
        if (root.offset == 0) continue;
        if (root.offset >= size) {
            kwModelDiagnostic("%s: entry %zu names offset %u past the end (%zu bytes)", what, i, root.offset, size);
            return nullptr;
        }
        root.object = kind == KwOffsetRootKind::ObjectTree
                          ? static_cast<void*>(decoder.DecodeTree(false, root.offset))
                          : static_cast<void*>(decoder.DecodeMotion(false, 0, root.offset, root.nodeCount));
        ok = root.object != nullptr;
    }
    if (!ok) {
        kwModelDiagnostic("%s refused: %s (offset %u)", what, decoder.error() ? decoder.error() : "out of memory",
                          decoder.errorAt());
        for (std::size_t i = 0; i < count; ++i) roots[i].object = nullptr;
        return nullptr;
    }
    decoder.arena().Keep();
    return head;
}

// The image's state: the decoder lives in a class of this file's own.
struct KwConsoleImage::Impl {
    // Virtual because the image holds the state through a pointer to this base, and destroying it
    // must run the destructor of the derived state with its decoder.
    virtual ~Impl() = default;
    // The arena's first allocation, handed out by Keep and null afterwards.
    void* head = nullptr;
};

namespace {
struct KwConsoleImageState final : KwConsoleImage::Impl {
    KwConsoleImageState(const std::uint8_t* data, std::uint32_t size, std::uint32_t base)
        : decoder(data, size, KwChunkDecoder::ConsoleAddresses{base}) {}
    KwChunkDecoder decoder;
};
// The cast holds because the image's constructor creates the state as a KwConsoleImageState.
KwChunkDecoder& KwConsoleDecoderOf(const std::unique_ptr<KwConsoleImage::Impl>& impl) {
    return static_cast<KwConsoleImageState&>(*impl).decoder;
}
} // namespace

// Null data or an oversized image becomes an image of zero bytes, so later reads fail their range
// checks. A base of zero is replaced by 1 because zero would switch Pointer to plain offsets.
KwConsoleImage::KwConsoleImage(const void* data, std::size_t size, std::uint32_t consoleBase)
    : data_(static_cast<const std::uint8_t*>(data)), size_(data && size <= 0xFFFFFFFFu ? size : 0),
      impl_(std::make_unique<KwConsoleImageState>(data_, static_cast<std::uint32_t>(size_), consoleBase ? consoleBase : 1)) {
    // Taken before any record so that it lies right behind the first block's head and can be given
    // to kwFreeChunk.
    impl_->head = KwConsoleDecoderOf(impl_).arena().Allocate(16);
    if (!impl_->head) KwConsoleDecoderOf(impl_).Failed("out of memory", 0);
}

// Defined here, where Impl is a complete type, as the unique_ptr needs that to delete it.
KwConsoleImage::~KwConsoleImage() = default;

bool KwConsoleImage::Reserve(std::uint32_t bytes) { return KwConsoleDecoderOf(impl_).Reserve(bytes); }
bool KwConsoleImage::Has(std::uint32_t at, std::uint64_t bytes) const { return KwConsoleDecoderOf(impl_).Inside(at, bytes); }
bool KwConsoleImage::Address(std::uint32_t at, std::uint32_t* offset, std::uint32_t align) {
    return KwConsoleDecoderOf(impl_).Address(at, offset, align);
}
void* KwConsoleImage::Record(std::uint32_t at, std::uint32_t length, std::size_t nativeBytes, bool* fresh) {
    return KwConsoleDecoderOf(impl_).CallerRecord(at, length, nativeBytes, fresh);
}
void* KwConsoleImage::Allocate(std::size_t bytes) {
    // Zero bytes still yield an address of their own.
    void* block = KwConsoleDecoderOf(impl_).arena().Allocate(bytes ? bytes : 1);
    if (!block) KwConsoleDecoderOf(impl_).Failed("out of memory", 0);
    return block;
}
KwObject* KwConsoleImage::Tree(std::uint32_t at) { return KwConsoleDecoderOf(impl_).DecodeTree(false, at); }
KwObject* KwConsoleImage::GcTree(std::uint32_t at) { return KwConsoleDecoderOf(impl_).DecodeGcTree(at); }
// The image does not tell how many node tables a motion has, so the caller supplies the number;
// with zero the motion comes back without tables.
KwMotion* KwConsoleImage::Motion(std::uint32_t at, std::uint32_t nodes) {
    return KwConsoleDecoderOf(impl_).DecodeMotion(false, 0, at, nodes);
}
bool KwConsoleImage::PolygonWord(std::uint32_t at, std::uint16_t** list, std::uint32_t* index) {
    return KwConsoleDecoderOf(impl_).PolygonWord(at, list, index);
}
// Lets a caller refuse the image for reasons of its own. Keep then returns null, just as after an
// error found by the decoder.
bool KwConsoleImage::Fail(const char* why, std::uint32_t at) { return KwConsoleDecoderOf(impl_).Failed(why, at); }
const char* KwConsoleImage::error() const { return KwConsoleDecoderOf(impl_).error(); }
std::uint32_t KwConsoleImage::errorAt() const { return KwConsoleDecoderOf(impl_).errorAt(); }

// Hands everything over, but only if no error was recorded at any time, even one the caller
// ignored. A second call returns null. A caller that decoded console-format trees must pass
// gcModels, since their nodes point into those blocks and the image would otherwise destroy them.
void* KwConsoleImage::Keep(std::vector<std::unique_ptr<KwGcModelBlock>>* gcModels) {
    if (KwConsoleDecoderOf(impl_).error() || !impl_->head) return nullptr;
    if (gcModels) *gcModels = std::move(KwConsoleDecoderOf(impl_).gcModels());
    KwConsoleDecoderOf(impl_).arena().Keep();
    void* head = impl_->head;
    impl_->head = nullptr;
    return head;
}

KwMotion* kwReadCameraMotionBlock(const void* block, std::size_t size, std::uint32_t at) {
    if (!block || size > 0xFFFFFFFFu) {
        kwModelDiagnostic("camera motion block: no block");
        return nullptr;
    }
    KwChunkDecoder decoder(static_cast<const std::uint8_t*>(block), static_cast<std::uint32_t>(size),
                           KwChunkDecoder::OffsetPointers{});
    // One node is given because the block names no end for its tables. BoundShapeMotions has not
    // run, so a motion with shape tracks is refused.
    KwMotion* motion = decoder.DecodeMotion(false, 0, at, 1);
    if (!motion) {
        kwModelDiagnostic("camera motion block at %u refused: %s (offset %u)", at,
                          decoder.error() ? decoder.error() : "nothing decoded", decoder.errorAt());
        return nullptr;
    }
    decoder.arena().Keep();
    return motion;
}

// Accepts the object a read function returned, not one reached through it, and releases everything
// decoded along with it. Null is ignored.
void kwFreeChunk(void* object) {
    if (!object) return;
    auto* head = reinterpret_cast<KwChunkBlockHead*>(static_cast<std::uint8_t*>(object) - kKwChunkHeadBytes);
    // The guard word is tested first, so the head's magic is read only when the allocator reports
    // a live block.
    if (MemGuardWord(head) != GuardLive || head->magic != kKwChunkBlockMagic) {
        kwModelDiagnostic("chunk file: free of an object the chunk reader did not return");
        return;
    }
    KwChunkArena::Release(head);
}

// Block layout: tag, little-endian size, four big-endian 16-bit fields, then the entries from byte
// 16. The palette is written only after the checks have passed, so a refused block leaves it as it
// was.
int kwLoadPalette(const void* block, std::size_t blockSize, KwPalette* palette, std::size_t entryCapacity) {
    kwTextureErrorRecord[0] = -1;
    kwTextureErrorRecord[1] = -1;
    kwTextureErrorRecord[2] = kwTextureErrorRecord[3] = kwTextureErrorRecord[4] = 0;
    const auto* p = static_cast<const std::uint8_t*>(block);
    if (!p || !palette || blockSize < 16 || std::memcmp(p, "GVPL", 4) != 0) {
        kwModelDiagnostic("palette: not a GVPL block");
        return -1;
    }
    const std::uint32_t size = ReadLe32(p + 4);
    // The size counts from byte 8 and so includes the four fields. A block of 528 bytes can have a
    // size of up to 520, which means 512 bytes of entries. The lower limit keeps size - 8 from
    // wrapping.
    if (size < 8 || size > blockSize - 8) {
        kwModelDiagnostic("palette: block size %u does not fit a block of %zu bytes", size, blockSize);
        return -1;
    }
    const std::size_t entryBytes = size - 8;
    // A palette without entries needs no buffer, so a null one is refused only if there is
    // something to copy.
    if (entryBytes > entryCapacity || (entryBytes && !palette->entries)) {
        kwModelDiagnostic("palette: %zu entry bytes do not fit a buffer of %zu", entryBytes, entryCapacity);
        return -1;
    }
    // Entries are copied in their stored byte order, while the four fields are converted.
    if (entryBytes) std::memcpy(palette->entries, p + 16, entryBytes);
    palette->field0 = ReadBe16(p + 8);
    palette->field1 = ReadBe16(p + 10);
    palette->field2 = ReadBe16(p + 12);
    palette->field3 = ReadBe16(p + 14);
    return 1;
}

// Releases the loaded textures, not the list itself, which still belongs to its chunk. An absent
// or empty list counts as success.
int kwReleaseTextureList(KwTexList* list) {
    if (!list || !list->textures) return 1;
    int result = 1;
    for (std::uint32_t i = 0; i < list->count; ++i) {
        KwTexName& entry = list->textures[i];
        if (!entry.memEntry) continue;
        if (!kwReleaseTextureMemEntry(entry.memEntry)) {
            // The loop goes on after a failure so that the remaining textures are still released.
            // With several failures the record keeps the index of the last one.
            result = -1;
            kwTextureErrorRecord[0] = static_cast<std::int32_t>(i);
        }
        // Cleared after a failure too, so a second call skips this entry.
        entry.memEntry = nullptr;
    }
    return result;
}

// Returns the buffer it was given. A null path is treated as an empty one, and a null buffer or
// zero capacity writes nothing.
char* kwCopyNormalizedPath(const char* path, char* buffer, std::size_t capacity) {
    if (!buffer || capacity == 0) return buffer;
    const std::string normalized = Runix::Base::NormalizePath(path ? path : "");
    // Leaves room for the terminator and cuts a longer path without notice: with a capacity of 4,
    // six characters are reduced to their first three.
    const std::size_t length = std::min(normalized.size(), capacity - 1);
    std::memcpy(buffer, normalized.data(), length);
    buffer[length] = '\0';
    return buffer;
}
