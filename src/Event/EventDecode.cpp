// Decoders of the cut scenes' files: the scene file through the console-image
// reader (one native record per offset, trees shared), the motion directory,
// the texture-list file and the timeline's subtitle keys and sound cues.
#include "src/Event/EventData.h"

#include "graphics/kw/KwGcModelDecode.h"
#include "platform/runix/base/ByteOrder.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/misc/Diagnostic.h"

#include <cstring>

namespace {

// Sizes of the records as they lie in the file, where an address takes 4 bytes, so they differ
// from sizeof of the native structs. A mirror set, for example, is a count, 32 strengths and one
// address: 4 + 128 + 4 = 136. They serve for offsets and range checks, while sizeof serves for the
// native allocation.
constexpr std::uint32_t EventSceneHeadBytes = 44;
constexpr std::uint32_t EventSceneBytes = 32;
constexpr std::uint32_t EventEntryBytes = 44;
constexpr std::uint32_t EventSequenceBytes = 16;
constexpr std::uint32_t EventMirrorBytes = 136;
constexpr std::uint32_t EventAttachmentBytes = 20;
constexpr std::uint32_t EventTexAnimBytes = 12;
constexpr std::uint32_t EventTexGroupBytes = 12;
constexpr std::uint32_t EventTexRefBytes = 16;

// Walks the scene file's records with the console-image reader; every step
// returns false once the reader has failed.
class EventSceneReader {
public:
    EventSceneReader(const std::uint8_t* data, std::size_t size)
        : image_(data, size, EventSceneBufferBase), data_(data) {}

    KwConsoleImage& image() { return image_; }

    // Neither this nor I32 checks a range: the offset goes straight to ReadBe32. The caller must
    // have proved the bytes present first, as Count or Has does for a whole array.
    std::uint32_t U32(std::uint32_t at) const { return ReadBe32(data_ + at); }
    std::int32_t I32(std::uint32_t at) const { return static_cast<std::int32_t>(ReadBe32(data_ + at)); }

    // A count of records of `bytes` each at `at`: not negative, and fitting the image.
    bool Count(std::int32_t count, std::uint32_t at, std::uint32_t bytes, std::uint32_t countAt) {
        // `countAt` is the offset of the count word itself, so the diagnostic points at the bad
        // number and not at the array it governs.
        if (count < 0) return image_.Fail("negative count", countAt);
        // The product is taken in 64 bits because a damaged count could wrap in 32: 0x20000000
        // records of 8 bytes would come out as 0. A count of 0 passes whatever the address, so
        // callers test for a null address themselves.
        if (count > 0 && !image_.Has(at, std::uint64_t(count) * bytes)) return image_.Fail("count beyond the file", countAt);
        return true;
    }
    // Offset 0 stands for a null address; the file's head lies there, so no tree can start at it.
    // `gc` picks the reader for console-format models.
    KwObject* Tree(std::uint32_t at, bool gc = false) {
        if (!at) return nullptr;
        return gc ? image_.GcTree(at) : image_.Tree(at);
    }
    // `word` is the offset of the address, not of the tree. A null address is a success that
    // leaves null in *out, so a caller for whom the tree is mandatory has to test the pointer as
    // well.
    bool TreeAt(std::uint32_t word, KwObject** out, bool gc = false) {
        std::uint32_t at = 0;
        if (!image_.Address(word, &at)) return false;
        *out = Tree(at, gc);
        // Null is accepted when the file says null; an address whose tree came back null is a
        // failure.
        return !at || *out;
    }
    bool MotionNumbers(std::uint32_t listAt, std::int32_t count, std::uint32_t countAt, EventMotionRef** out) {
        *out = nullptr;
        if (!Count(count, listAt, 4, countAt)) return false;
        // Count has already refused negative numbers, so what is left is an empty list, which
        // succeeds with a null pointer, or a positive count without an address, which fails.
        if (count == 0 || listAt == 0) return count == 0 || image_.Fail("motion list missing", countAt);
        bool fresh = false;
        auto* refs = static_cast<EventMotionRef*>(
            image_.Record(listAt, 4u * static_cast<std::uint32_t>(count), sizeof(EventMotionRef) * count, &fresh));
        if (!refs) return false;
        // Scenes naming the same list get the same native array, and it is filled at the first
        // request. Just the directory numbers are stored here; the motion pointers stay null until
        // EventMotionsBind.
        if (fresh)
            for (std::int32_t i = 0; i < count; ++i) refs[i] = {U32(listAt + 4u * i), nullptr};
        *out = refs;
        return true;
    }

    // Reads one 44-byte entry whose range Scene has proved with Count. Trees go through the shared
    // reader, so two entries naming one offset get the same object.
    bool Entry(std::uint32_t at, EventSceneEntry* e) {
        if (!TreeAt(at, &e->object) || !TreeAt(at + 12, &e->gcObject, true) || !TreeAt(at + 16, &e->shadeObject))
            return false;
        e->motion = {U32(at + 4), nullptr};
        e->shapeMotion = {U32(at + 8), nullptr};
        e->texCoordAnim = U32(at + 20);
        for (int i = 0; i < 3; ++i) e->position[i] = ReadBeFloat(data_ + at + 24 + 4 * i);
        e->flags = U32(at + 36);
        e->layer = I32(at + 40);
        // A layer such as -1 or 5 fails the whole file here, so later code can index per-layer
        // tables of EventSceneLayerCount without testing again.
        if (e->layer < 0 || e->layer >= EventSceneLayerCount) return image_.Fail("entry layer outside 0..4", at + 40);
        return true;
    }

    // Reads a 16-byte record: object, address of the pairs, pair count, loop. The pairs hold two
    // directory numbers each, body then shape, to be bound later like the entries' motions.
    bool Sequence(std::uint32_t at, EventMotionSequence** out) {
        bool fresh = false;
        auto* seq = image_.RecordOf<EventMotionSequence>(at, EventSequenceBytes, &fresh);
        if (!seq) return false;
        *out = seq;
        // Another scene has already had this sequence decoded, so the pointer set above is enough.
        // Had that first decoding failed, the file would have been given up before reaching here.
        if (!fresh) return true;
        std::uint32_t pairsAt = 0;
        if (!TreeAt(at, &seq->object) || !image_.Address(at + 4, &pairsAt)) return false;
        seq->pairCount = I32(at + 8);
        seq->loop = I32(at + 12);
        if (!Count(seq->pairCount, pairsAt, 8, at + 8)) return false;
        if (seq->pairCount == 0) return true;
        if (!pairsAt) return image_.Fail("motion pairs missing", at + 4);
        bool pairsFresh = false;
        seq->pairs = static_cast<EventMotionPair*>(image_.Record(
            pairsAt, 8u * seq->pairCount, sizeof(EventMotionPair) * seq->pairCount, &pairsFresh));
        if (!seq->pairs) return false;
        // `pairsFresh` stands in the loop condition because two sequences may name the same pair
        // array; a second one finds it filled.
        for (std::int32_t i = 0; pairsFresh && i < seq->pairCount; ++i)
            seq->pairs[i] = {{U32(pairsAt + 8u * i), nullptr}, {U32(pairsAt + 8u * i + 4), nullptr}};
        return true;
    }

    // Reads the 32-byte scene: three (address, count) pairs for entries, camera motions and
    // locator motions at 0, 8 and 16, then the sequence address at 24 and the frame count at 28.
    bool Scene(std::uint32_t at, EventScene* s) {
        std::uint32_t entriesAt = 0, camerasAt = 0, locatorsAt = 0, sequenceAt = 0;
        if (!image_.Address(at, &entriesAt) || !image_.Address(at + 8, &camerasAt) ||
            !image_.Address(at + 16, &locatorsAt) || !image_.Address(at + 24, &sequenceAt))
            return false;
        s->entryCount = I32(at + 4);
        s->cameraMotionCount = I32(at + 12);
        s->locatorMotionCount = I32(at + 20);
        s->frameCount = I32(at + 28);
        // This check has to come before the size products below, which are 32-bit. With the file
        // limited to 3,997,696 bytes, at most 90,856 entries of 44 bytes can pass, so those
        // products cannot wrap.
        if (!Count(s->entryCount, entriesAt, EventEntryBytes, at + 4)) return false;
        if (s->entryCount > 0) {
            if (!entriesAt) return image_.Fail("entries missing", at);
            bool fresh = false;
            s->entries = static_cast<EventSceneEntry*>(image_.Record(
                entriesAt, EventEntryBytes * s->entryCount, sizeof(EventSceneEntry) * s->entryCount, &fresh));
            if (!s->entries) return false;
            // When scenes share an entry array, the later scene skips the decoding and uses the
            // records the first one filled.
            for (std::int32_t i = 0; fresh && i < s->entryCount; ++i)
                if (!Entry(entriesAt + EventEntryBytes * i, &s->entries[i])) return false;
        }
        if (!MotionNumbers(camerasAt, s->cameraMotionCount, at + 12, &s->cameraMotions)) return false;
        if (!MotionNumbers(locatorsAt, s->locatorMotionCount, at + 20, &s->locatorMotions)) return false;
        // A scene without a sequence is valid, so a null address counts as success.
        return !sequenceAt || Sequence(sequenceAt, &s->sequence);
    }

    bool TexSizes(std::uint32_t listAt, std::uint32_t sizesAt, EventSceneFile* f) {
        // The file's own list {entries, count} gives the number of size records;
        // its names are replaced by the texture-list file's.
        if (!listAt) return true;
        if (!image_.Has(listAt, 8)) return image_.Fail("texture list outside the file", listAt);
        std::uint32_t entriesAt = 0;
        if (!image_.Address(listAt, &entriesAt)) return false;
        const std::int32_t count = I32(listAt + 4);
        // The 12-byte entries are not decoded, yet they must fit: the count is believed only if
        // the list it belongs to lies inside the file. The same count is then tested again against
        // the 4-byte size records.
        if (!Count(count, entriesAt, 12, listAt + 4)) return false;
        // Without size records texSizeCount is not set, even if the list has entries; code using
        // texSizes has to go by that count.
        if (count == 0 || !sizesAt) return true;
        if (!Count(count, sizesAt, 4, listAt + 4)) return false;
        bool fresh = false;
        f->texSizes = static_cast<std::uint16_t(*)[2]>(
            image_.Record(sizesAt, 4u * count, sizeof(std::uint16_t[2]) * count, &fresh));
        if (!f->texSizes) return false;
        for (std::int32_t i = 0; i < count; ++i) {
            // Each size record is two 16-bit words, width first and then height.
            f->texSizes[i][0] = ReadBe16(data_ + sizesAt + 4u * i);
            f->texSizes[i][1] = ReadBe16(data_ + sizesAt + 4u * i + 2);
        }
        f->texSizeCount = static_cast<std::uint32_t>(count);
        return true;
    }

    bool Mirror(std::uint32_t at, EventSceneFile* f) {
        bool fresh = false;
        auto* m = image_.RecordOf<EventMirrorSet>(at, EventMirrorBytes, &fresh);
        if (!m) return false;
        f->mirror = m;
        m->planeCount = I32(at);
        // The limit is that of the fixed strength array. It also keeps the plane block small: 32
        // planes of 48 bytes are 1,536.
        if (m->planeCount < 0 || m->planeCount > EventMirrorPlaneLimit)
            return image_.Fail("mirror plane count outside 0..32", at);
        // The 32 strengths are read whatever the plane count, as they are a fixed part of the
        // record. They fill bytes 4 to 131, which puts the planes' address at 132.
        for (int i = 0; i < EventMirrorPlaneLimit; ++i) m->strength[i] = I32(at + 4 + 4 * i);
        std::uint32_t planesAt = 0;
        if (!image_.Address(at + 132, &planesAt)) return false;
        if (m->planeCount == 0) return true;
        if (!planesAt) return image_.Fail("mirror planes missing", at + 132);
        // A plane is 12 floats, three for each of its four corners, hence 48 bytes.
        if (!Count(m->planeCount, planesAt, 48, at)) return false;
        bool planesFresh = false;
        m->planes = static_cast<float(*)[12]>(
            image_.Record(planesAt, 48u * m->planeCount, sizeof(float[12]) * m->planeCount, &planesFresh));
        if (!m->planes) return false;
        for (std::int32_t p = 0; p < m->planeCount; ++p)
            for (int k = 0; k < 12; ++k) m->planes[p][k] = ReadBeFloat(data_ + planesAt + 48u * p + 4u * k);
        return true;
    }

    bool Afterimages(std::uint32_t at, EventSceneFile* f) {
        // Up to 64 entries, ended by a null one.
        std::uint32_t n = 0;
        while (n < EventAfterimageLimit && image_.Has(at + 4 * n, 4) && U32(at + 4 * n) != 0) ++n;
        // The scan stops for one of three reasons: 64 entries read, a null word, or the end of the
        // file. This tells the last from the others; a full table of 64 needs no null word.
        if (n < EventAfterimageLimit && !image_.Has(at + 4 * n, 4)) return image_.Fail("afterimage table without its end", at);
        // The null word belongs to the table's length: 3 trees make 4 words, 16 bytes, whereas a
        // full table is 64 words, 256 bytes.
        const std::uint32_t length = 4 * (n < EventAfterimageLimit ? n + 1 : n);
        bool fresh = false;
        // The native size is 1 because the table itself is not kept: its trees go straight into
        // the file record, and just the success of the call matters. Upgrades and the deformer's
        // cell do the same.
        if (!image_.Record(at, length, 1, &fresh)) return false;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!TreeAt(at + 4 * i, &f->afterimages[i])) return false;
        f->afterimageCount = static_cast<std::int32_t>(n);
        return true;
    }

    bool Upgrades(std::uint32_t at, EventSceneFile* f) {
        // 3 groups of 31 slots are 93 addresses, 372 bytes. The table has a fixed length and no
        // end word, so a null address is an empty slot and the reading goes on past it.
        constexpr std::uint32_t count = EventUpgradeGroups * EventUpgradeSlots;
        bool fresh = false;
        if (!image_.Record(at, 4 * count, 1, &fresh)) return false;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!TreeAt(at + 4 * i, &f->upgrades[i])) return false;
        return true;
    }

    bool Attachments(std::uint32_t at, EventSceneFile* f) {
        bool fresh = false;
        f->attachments = static_cast<EventAttachment*>(image_.Record(
            at, EventAttachmentBytes * EventAttachmentCount, sizeof(EventAttachment) * EventAttachmentCount, &fresh));
        if (!f->attachments) return false;
        // Each of the 18 records is five tree addresses, and a null one is accepted by TreeAt.
        // Code using an attachment has to test the pointer it wants.
        for (int i = 0; i < EventAttachmentCount; ++i) {
            const std::uint32_t r = at + EventAttachmentBytes * i;
            EventAttachment& a = f->attachments[i];
            if (!TreeAt(r, &a.owner) || !TreeAt(r + 4, &a.nodeA) || !TreeAt(r + 8, &a.modelA) ||
                !TreeAt(r + 12, &a.nodeB) || !TreeAt(r + 16, &a.modelB))
                return false;
        }
        return true;
    }

    // Turns an address inside a polygon list of the file into the native list and an index in it,
    // so that a write reaches the list used for drawing. The target is a 16-bit word, hence the 2
    // passed to Address; null is refused because there would be nothing to write to.
    bool ListWord(std::uint32_t word, EventListWord* out) {
        std::uint32_t at = 0;
        if (!image_.Address(word, &at, 2)) return false;
        if (!at) return image_.Fail("texture field missing", word);
        return image_.PolygonWord(at, &out->list, &out->index);
    }

    bool TexRef(std::uint32_t at, EventTexRef** out) {
        bool fresh = false;
        auto* ref = image_.RecordOf<EventTexRef>(at, EventTexRefBytes, &fresh);
        if (!ref) return false;
        *out = ref;
        // Groups may name the same reference; the later ones take the finished record.
        if (!fresh) return true;
        ref->texture = U32(at);
        if (!ListWord(at + 4, &ref->field)) return false;
        ref->uvCount = I32(at + 8);
        std::uint32_t uvsAt = 0;
        if (!image_.Address(at + 12, &uvsAt) || !Count(ref->uvCount, uvsAt, 8, at + 8)) return false;
        if (ref->uvCount == 0) return true;
        if (!uvsAt) return image_.Fail("texture coordinate references missing", at + 12);
        bool uvFresh = false;
        ref->uvs = static_cast<EventUvRef*>(
            image_.Record(uvsAt, 8u * ref->uvCount, sizeof(EventUvRef) * ref->uvCount, &uvFresh));
        if (!ref->uvs) return false;
        // A coordinate reference takes 8 bytes: the address of the word pair, then two 16-bit
        // values at 4 and 6.
        for (std::int32_t i = 0; uvFresh && i < ref->uvCount; ++i) {
            const std::uint32_t u = uvsAt + 8u * i;
            if (!ListWord(u, &ref->uvs[i].pair)) return false;
            ref->uvs[i].a = ReadBe16(data_ + u + 4);
            ref->uvs[i].b = ReadBe16(data_ + u + 6);
        }
        return true;
    }

    // Reads a table of two addresses and one count. That count belongs to the animations; the
    // groups have none and are counted by looking for their end record.
    bool TexAnim(std::uint32_t at, EventSceneFile* f) {
        bool fresh = false;
        auto* t = image_.RecordOf<EventTexAnimTable>(at, EventTexAnimBytes, &fresh);
        if (!t) return false;
        f->texAnim = t;
        std::uint32_t groupsAt = 0, animsAt = 0;
        if (!image_.Address(at, &groupsAt) || !image_.Address(at + 4, &animsAt)) return false;
        t->animCount = I32(at + 8);
        if (!Count(t->animCount, animsAt, 8, at + 8)) return false;
        if (t->animCount > 0) {
            if (!animsAt) return image_.Fail("texture animations missing", at + 4);
            bool animFresh = false;
            t->anims = static_cast<EventTexAnim*>(
                image_.Record(animsAt, 8u * t->animCount, sizeof(EventTexAnim) * t->animCount, &animFresh));
            if (!t->anims) return false;
            for (std::int32_t i = 0; i < t->animCount; ++i)
                t->anims[i] = {U32(animsAt + 8u * i), U32(animsAt + 8u * i + 4)};
        }
        // A table without groups is valid and keeps the animations read above, with no group to go
        // through.
        if (!groupsAt) return true;
        // Groups up to the one whose count is 0, inside the file.
        std::uint32_t n = 0;
        for (;; ++n) {
            // The offset is formed in 64 bits so that a long run without an end cannot wrap round
            // to the file's start; the range is proved before the count word is read.
            const std::uint64_t g = groupsAt + std::uint64_t{EventTexGroupBytes} * n;
            if (g > 0xFFFFFFFFu || !image_.Has(static_cast<std::uint32_t>(g), EventTexGroupBytes))
                return image_.Fail("texture reference groups without their end", groupsAt);
            // Just the count word decides the end; the object and list words of that record are
            // not looked at.
            if (I32(static_cast<std::uint32_t>(g) + 4) == 0) break;
        }
        bool groupsFresh = false;
        // The end record is included in the claimed range and in the native array but not in
        // groupCount. Two groups and their end claim 36 bytes and give a groupCount of 2.
        t->groups = static_cast<EventTexGroup*>(image_.Record(groupsAt, EventTexGroupBytes * (n + 1),
                                                              sizeof(EventTexGroup) * (n + 1), &groupsFresh));
        if (!t->groups) return false;
        t->groupCount = static_cast<std::int32_t>(n);
        for (std::uint32_t i = 0; i < n; ++i) {
            const std::uint32_t g = groupsAt + EventTexGroupBytes * i;
            EventTexGroup& group = t->groups[i];
            if (!TreeAt(g, &group.object)) return false;
            group.refCount = I32(g + 4);
            std::uint32_t listAt = 0;
            // The scan stopped at the first count of 0, so refCount is not 0 here, and Count
            // refuses a negative one. That is why a null list below is a fault with no exception
            // for an empty group.
            if (!image_.Address(g + 8, &listAt) || !Count(group.refCount, listAt, 4, g + 4)) return false;
            if (!listAt) return image_.Fail("texture references missing", g + 8);
            bool listFresh = false;
            group.refs = static_cast<EventTexRef**>(
                image_.Record(listAt, 4u * group.refCount, sizeof(EventTexRef*) * group.refCount, &listFresh));
            if (!group.refs) return false;
            // The list is filled even if an earlier group named it: TexRef returns the same record
            // for the same offset, so the pointers written are equal.
            for (std::int32_t r = 0; r < group.refCount; ++r) {
                std::uint32_t refAt = 0;
                if (!image_.Address(listAt + 4u * r, &refAt)) return false;
                if (!refAt) return image_.Fail("texture reference missing", listAt + 4u * r);
                if (!TexRef(refAt, &group.refs[r])) return false;
            }
        }
        return true;
    }

    // Reads the head and then follows its addresses section by section, stopping at the first
    // failure. The scene array is mandatory; the other sections are skipped when their address is
    // null.
    bool File(EventSceneFile* f) {
        if (!image_.Has(0, EventSceneHeadBytes)) return image_.Fail("head cut short", 0);
        if (!image_.Reserve(EventSceneHeadBytes)) return false;
        std::uint32_t word[11] = {};
        // Words 2 and 10 are left out because they are plain numbers, the last scene and the shade
        // switch; Address would take them for console addresses.
        for (int i : {0, 1, 3, 4, 5, 6, 7, 8, 9})
            if (!image_.Address(4u * i, &word[i])) return false;
        f->lastScene = I32(8);
        f->shadeSwitch = I32(40);
        if (!word[0]) return image_.Fail("scene array missing", 0);
        if (f->lastScene < 0 || f->lastScene > 0xFFFF) return image_.Fail("last scene index out of range", 8);
        // The file stores the last index, not a count: 3 means four scenes. The limit of 0xFFFF
        // above also keeps this addition from overflowing.
        const std::int32_t sceneCount = f->lastScene + 1;
        if (!Count(sceneCount, word[0], EventSceneBytes, 8)) return false;
        bool fresh = false;
        f->scenes = static_cast<EventScene*>(
            image_.Record(word[0], EventSceneBytes * sceneCount, sizeof(EventScene) * sceneCount, &fresh));
        if (!f->scenes) return false;
        // The upgrade models and the deforming object first: scenes may share them.
        if (word[6] && !Upgrades(word[6], f)) return false;
        // The head names a 4-byte cell that holds the tree's address, not the tree itself, so
        // there is one more step than for the other sections.
        if (word[7]) {
            bool deformerFresh = false;
            if (!image_.Record(word[7], 4, 1, &deformerFresh) || !TreeAt(word[7], &f->deformer)) return false;
        }
        for (std::int32_t i = 0; i < sceneCount; ++i)
            if (!Scene(word[0] + EventSceneBytes * i, &f->scenes[i])) return false;
        if (!TexSizes(word[1], word[3], f)) return false;
        if (word[4] && !Mirror(word[4], f)) return false;
        if (word[5] && !Afterimages(word[5], f)) return false;
        if (word[8] && !Attachments(word[8], f)) return false;
        // Texture animation comes after the other sections because its fields are words inside
        // decoded polygon lists; the scenes' trees have been decoded by this point.
        if (word[9] && !TexAnim(word[9], f)) return false;
        return true;
    }

private:
    KwConsoleImage image_;
    const std::uint8_t* data_;
};

// `ok` is shared by a whole run of calls: once a number is out of range, later calls do nothing,
// and the caller can report once at the end.
void EventBindOne(EventMotionRef& ref, const EventMotionDirectory& directory, bool* ok) {
    if (!*ok || ref.number == 0) return;
    if (ref.number > directory.motions.size()) {
        *ok = false;
        return;
    }
    // Directory numbers start at 1. With five motions, number 5 takes motions[4] and number 6 has
    // been refused above.
    ref.motion = directory.motions[ref.number - 1];
}

} // namespace

// The constructor and destructor are defined here and not in the header, where KwGcModelBlock is
// just declared: destroying the unique_ptr vector needs the full type.
EventSceneData::EventSceneData() = default;
EventSceneData::~EventSceneData() { Free(); }

// `file` and the records under it lie in the block, so they are dropped with it and not freed one
// by one. Clearing the pointers lets the destructor run after an explicit Free.
void EventSceneData::Free() {
    gcModels.clear();
    if (block) kwFreeChunk(block);
    block = nullptr;
    file = nullptr;
}

// An earlier result in `out` is freed before anything is checked, so pointers into it are dead
// even when this call fails. On failure `out` is left empty.
bool EventSceneFileDecode(const std::uint8_t* data, std::size_t size, EventSceneData* out, const char* file) {
    out->Free();
    if (!data || size > EventSceneBufferSize) {
        RuntimeDiagnostic("event scene %s: %zu bytes do not fit the scene buffer; the event is skipped\n", file, size);
        return false;
    }
    EventSceneReader reader(data, size);
    // The file record comes from the reader's own allocation, so it ends up in the block that Keep
    // hands over and is released together with the other records.
    auto* f = static_cast<EventSceneFile*>(reader.image().Allocate(sizeof(EventSceneFile)));
    const bool ok = f && reader.File(f);
    void* block = ok ? reader.image().Keep(&out->gcModels) : nullptr;
    if (!block) {
        // A failure without an error text from the reader, such as an allocation returning null,
        // is reported as lack of memory.
        RuntimeDiagnostic("event scene %s is damaged: %s (byte %u); the event is skipped\n", file,
                          reader.image().error() ? reader.image().error() : "out of memory", reader.image().errorAt());
        out->gcModels.clear();
        return false;
    }
    out->block = block;
    out->file = f;
    return true;
}

EventPlaneData::EventPlaneData() = default;
EventPlaneData::~EventPlaneData() { Free(); }

// `list` points into `entries`, whose names point into `names`, so the three are reset together.
// The tree and the two motions belong to the block.
void EventPlaneData::Free() {
    gcModels.clear();
    if (block) kwFreeChunk(block);
    block = nullptr;
    tree = nullptr;
    body = camera = nullptr;
    list = {};
    entries.clear();
    names.clear();
}

namespace {

// The nodes of a tree (a node, its children and its siblings), bounded by the
// image's own node count.
std::uint32_t EventTreeNodeCount(const KwObject* node, int depth = 0) {
    std::uint32_t n = 0;
    // Siblings are walked by the loop and children by recursion: a root with two children gives 1
    // + 2 = 3. The depth limit of 64 and the limit on n bound the walk.
    for (; node && depth < 64 && n < 0x10000; node = node->sibling) n += 1 + EventTreeNodeCount(node->child, depth + 1);
    return n;
}

// Copies the names and attributes out of the image. The entries get a null name for now;
// EventPlaneFileDecode sets it when the lists have stopped growing.
bool EventPlaneTexList(KwConsoleImage& image, std::uint32_t at, EventPlaneData* out) {
    if (!at) return true;
    if (!image.Has(at, 8)) return image.Fail("texture list outside the file", at);
    std::uint32_t entriesAt = 0;
    if (!image.Address(at, &entriesAt)) return false;
    const std::int32_t count = static_cast<std::int32_t>(ReadBe32(image.data() + at + 4));
    if (count < 0 || (count > 0 && (!entriesAt || !image.Has(entriesAt, std::uint64_t(count) * 12))))
        return image.Fail("texture count beyond the file", at + 4);
    for (std::int32_t i = 0; i < count; ++i) {
        const std::uint32_t e = entriesAt + 12u * static_cast<std::uint32_t>(i);
        std::uint32_t nameAt = 0;
        if (!image.Address(e, &nameAt, 1)) return false;
        if (!nameAt) return image.Fail("texture name missing", e);
        // The search is limited to the bytes left in the image, so a name without a terminator is
        // reported instead of being read past the end.
        const void* end = std::memchr(image.data() + nameAt, 0, image.size() - nameAt);
        if (!end) return image.Fail("texture name without its end", nameAt);
        out->names.emplace_back(reinterpret_cast<const char*>(image.data() + nameAt),
                                static_cast<const std::uint8_t*>(end) - (image.data() + nameAt));
        out->entries.push_back({nullptr, ReadBe32(image.data() + e + 4), nullptr});
    }
    return true;
}

} // namespace

bool EventPlaneFileDecode(const std::uint8_t* data, std::size_t size, EventPlaneData* out, const char* file) {
    out->Free();
    if (!data || size > EventPlaneBufferSize) {
        RuntimeDiagnostic("plane %s: %zu bytes do not fit the plane buffer; the movie shows no plane\n", file, size);
        return false;
    }
    KwConsoleImage image(data, size, EventPlaneBufferBase);
    // The steps sit in a lambda so that each may return at its first fault while the diagnostic
    // and the clean-up below are written once.
    const bool ok = [&] {
        if (!image.Has(0, 16)) return image.Fail("head cut short", 0);
        if (!image.Reserve(16)) return false;
        std::uint32_t word[4] = {};
        for (std::uint32_t i = 0; i < 4; ++i)
            if (!image.Address(4 * i, &word[i])) return false;
        if (!word[1]) return image.Fail("object tree missing", 4);
        if (!EventPlaneTexList(image, word[0], out)) return false;
        out->tree = image.Tree(word[1]);
        if (!out->tree) return false;
        // The tree has to be decoded first, because the number of its nodes tells the motion
        // reader how many nodes to expect. The camera motion is read for a single node.
        if (word[2] && !(out->body = image.Motion(word[2], EventTreeNodeCount(out->tree)))) return false;
        if (word[3] && !(out->camera = image.Motion(word[3], 1))) return false;
        return true;
    }();
    void* block = ok ? image.Keep(&out->gcModels) : nullptr;
    if (!block) {
        RuntimeDiagnostic("plane %s is damaged: %s (byte %u); the movie shows no plane\n", file,
                          image.error() ? image.error() : "out of memory", image.errorAt());
        // A full Free is needed here: names, entries and tree pointers may already have been set
        // before the step that failed.
        out->Free();
        return false;
    }
    out->block = block;
    // Set after the last emplace_back: when the vector grows it moves its strings, and a short
    // string keeps its characters inside itself, so an earlier c_str() could be left dangling.
    for (std::size_t i = 0; i < out->entries.size(); ++i) out->entries[i].name = out->names[i].c_str();
    out->list.textures = out->entries.empty() ? nullptr : out->entries.data();
    out->list.count = static_cast<std::uint32_t>(out->entries.size());
    return true;
}

// EventMotionsBind copies these motion pointers into the scenes, and Free does not clear those
// copies, so bound scenes must not use their motions afterwards.
void EventMotionDirectory::Free() {
    motions.clear();
    if (block) kwFreeChunk(block);
    block = nullptr;
}

bool EventMotionFileDecode(const std::uint8_t* data, std::size_t size, EventMotionDirectory* out, const char* file) {
    out->Free();
    // Null data is treated as an empty file, so it ends in the ordinary diagnostic for a directory
    // without an end.
    if (!data) size = 0;
    std::vector<KwOffsetRoot> roots;
    // Starting at 1 skips the first 8 bytes, and k is then also the motion's directory number.
    for (std::size_t k = 1;; ++k) {
        const std::size_t at = 8 * k;
        // `at > size` has to be tested first, since the unsigned subtraction would wrap: with 10
        // bytes and at = 16 it would give a huge remainder.
        if (at > size || size - at < 8) {
            RuntimeDiagnostic("event motions %s are damaged: the directory has no end; the event is skipped\n", file);
            return false;
        }
        const std::uint32_t offset = ReadBe32(data + at);
        if (offset == 0) break;
        roots.push_back({offset, ReadBe32(data + at + 4), nullptr});
    }
    // Covers the 8 bytes before the directory, its pairs and the end pair. Three motions give 8 *
    // 5 = 40 bytes.
    const std::size_t reserved = 8 * (roots.size() + 2);
    void* block = kwDecodeOffsetRoots(data, size, static_cast<std::uint32_t>(reserved), KwOffsetRootKind::ElementMotion,
                                      roots.data(), roots.size(), 0, file);
    if (!block) {
        RuntimeDiagnostic("event motions %s are damaged; the event is skipped\n", file);
        return false;
    }
    out->block = block;
    // The order of the roots is kept, so motion k lands at index k - 1, as EventBindOne expects.
    for (const KwOffsetRoot& root : roots) out->motions.push_back(static_cast<KwMotion*>(root.object));
    return true;
}

// Records shared between scenes are bound more than once, with the same result. On failure the
// references before the bad number stay bound. A null scene file has nothing to bind and returns
// true.
bool EventMotionsBind(EventSceneFile* scene, const EventMotionDirectory& directory, const char* file) {
    bool ok = true;
    for (std::int32_t i = 0; scene && i <= scene->lastScene; ++i) {
        EventScene& s = scene->scenes[i];
        for (std::int32_t e = 0; e < s.entryCount; ++e) {
            EventBindOne(s.entries[e].motion, directory, &ok);
            EventBindOne(s.entries[e].shapeMotion, directory, &ok);
        }
        for (std::int32_t c = 0; c < s.cameraMotionCount; ++c) EventBindOne(s.cameraMotions[c], directory, &ok);
        for (std::int32_t c = 0; c < s.locatorMotionCount; ++c) EventBindOne(s.locatorMotions[c], directory, &ok);
        if (s.sequence)
            for (std::int32_t p = 0; p < s.sequence->pairCount; ++p) {
                EventBindOne(s.sequence->pairs[p].body, directory, &ok);
                EventBindOne(s.sequence->pairs[p].shape, directory, &ok);
            }
    }
    if (!ok)
        RuntimeDiagnostic("event %s names a motion beyond its %zu motions; the event is skipped\n", file,
                          directory.motions.size());
    return ok;
}

bool EventTexListFileDecode(const std::uint8_t* data, std::size_t size, EventTexListFile* out, const char* file) {
    *out = EventTexListFile{};
    const char* why = nullptr;
    std::size_t where = 0;
    // The lambda returns nothing; `why` carries the result. A return without setting it, as for an
    // empty list, is a success.
    [&] {
        if (!data || size < 4 || size > EventTexListBlockSize) return void(why = "block size");
        const std::uint32_t header = ReadBe32(data);
        // The order matters: the subtraction is reached when the header is known not to exceed the
        // size. Offsets in this file count from the block's start, so no console base is taken
        // off.
        if (header > size || size - header < 8 || header % 4) return void((why = "list header outside the block", where = 0));
        const std::uint32_t entries = ReadBe32(data + header);
        const std::uint32_t count = ReadBe32(data + header + 4);
        if (count == 0) return;
        // Computed in 64 bits, because a count of 0x40000000 times 12 would be 0 in 32 bits and
        // pass. Once through, the count is at most 1,024 in a block of 12,288 bytes, so the
        // reserve below stays small.
        if (entries > size || entries % 4 || std::uint64_t{count} * 12 > size - entries)
            return void((why = "texture count beyond the block", where = header + 4));
        out->names.reserve(count);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint32_t e = entries + 12 * i;
            const std::uint32_t name = ReadBe32(data + e);
            if (name >= size) return void((why = "texture name outside the block", where = e));
            const void* end = std::memchr(data + name, 0, size - name);
            if (!end) return void((why = "texture name without its end", where = name));
            out->names.emplace_back(reinterpret_cast<const char*>(data + name),
                                    static_cast<const std::uint8_t*>(end) - (data + name));
            out->entries.push_back({nullptr, ReadBe32(data + e + 4), nullptr});
        }
    }();
    if (why) {
        RuntimeDiagnostic("event texture list %s is damaged: %s (byte %zu); the event has no textures\n", file, why,
                          where);
        *out = EventTexListFile{};
        return false;
    }
    // The names are set when both vectors are complete, as for the plane. A copy of the struct
    // would still point at the strings of its source.
    for (std::size_t i = 0; i < out->entries.size(); ++i) out->entries[i].name = out->names[i].c_str();
    out->list.textures = out->entries.empty() ? nullptr : out->entries.data();
    out->list.count = static_cast<std::uint32_t>(out->entries.size());
    return true;
}

bool EventTimelineDecode(const std::uint8_t* data, std::size_t size, EventTimeline* out, const char* file) {
    // This one test covers the fixed offsets below: the last section starts at 0x39800 and holds
    // 64 keys of 64 bytes, which ends at 0x3A800, or 239,616. On failure `out` is left as it was.
    if (!data || size < EventTimelineBytes) {
        RuntimeDiagnostic("event timeline %s is cut short (%zu of %zu bytes); it is not used\n", file, size,
                          EventTimelineBytes);
        return false;
    }
    for (int i = 0; i < EventSubtitleKeyCount; ++i)
        out->subtitles[i] = {static_cast<std::int32_t>(ReadBe32(data + 8 * i)),
                             static_cast<std::int32_t>(ReadBe32(data + 8 * i + 4))};
    for (int i = 0; i < EventSoundCueCount; ++i) {
        // The sections follow one another: 256 subtitle keys of 8 bytes end at 0x800, and 512 cues
        // of 72 bytes end at 0x9800, where the screen keys start. Changing a count or stride here
        // would break the offsets after it.
        const std::uint8_t* c = data + 0x800 + 72 * i;
        EventSoundCue& cue = out->cues[i];
        cue.frame = static_cast<std::int32_t>(ReadBe32(c));
        cue.effect = static_cast<std::int8_t>(c[4]);
        cue.staffRoll = static_cast<std::int8_t>(c[5]);
        cue.voice = static_cast<std::int16_t>(ReadBe16(c + 6));
        std::memcpy(cue.music, c + 8, 16);
        std::memcpy(cue.jingle, c + 24, 16);
        // The names are read up to their 16 bytes: a full field ends there.
        cue.music[15] = cue.jingle[15] = '\0';
        for (int w = 0; w < 8; ++w) cue.reserved[w] = ReadBe32(c + 40 + 4 * w);
    }
    // The bits are put in native order as an integer and then copied into the float; memcpy does
    // that without reading one type through a pointer to another.
    const auto f32 = [](const std::uint8_t* at) {
        const std::uint32_t bits = ReadBe32(at);
        float v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    };
    const auto i32 = [](const std::uint8_t* at) { return static_cast<std::int32_t>(ReadBe32(at)); };
    const auto i16 = [](const std::uint8_t* at) { return static_cast<std::int16_t>(ReadBe16(at)); };
    for (int i = 0; i < EventScreenKeyCount; ++i) {
        const std::uint8_t* k = data + 0x9800 + 64 * i;
        // The values are matched to the members by position, so this list has to follow the order
        // of EventScreenKey. The second half of the 64-byte key is not read.
        out->screens[i] = {i32(k),      k[4],      i32(k + 8),  ReadBe16(k + 12), i16(k + 14),
                           i32(k + 16), i16(k + 20), i16(k + 22), f32(k + 24),      f32(k + 28)};
    }
    out->particles.resize(EventParticleKeyCount);
    for (int i = 0; i < EventParticleKeyCount; ++i) {
        // 2,048 keys of 56 bytes run from 0xA800 to 0x26800, of which the first 24 bytes of a key
        // are used.
        const std::uint8_t* k = data + 0xA800 + 56 * i;
        out->particles[i] = {i32(k), k[4], static_cast<std::int8_t>(k[5]), f32(k + 8),
                             {f32(k + 12), f32(k + 16), f32(k + 20)}};
    }
    out->lights.resize(EventLightTrackCount * EventLightKeyCount);
    for (int i = 0; i < EventLightTrackCount * EventLightKeyCount; ++i) {
        // The four tracks are read as one run of 1,024 keys of 68 bytes, ending at 0x37800.
        const std::uint8_t* k = data + 0x26800 + 68 * i;
        EventLightKey& key = out->lights[i];
        key.frame = i32(k);
        key.mode = i32(k + 4);
        float* values = &key.light.direction[0];
        // Writes the ten floats through a pointer to the first, so EventLightRecord must hold
        // nothing but these floats, in file order. The assertion below catches a change of size
        // but not of order.
        for (int w = 0; w < 10; ++w) values[w] = f32(k + 8 + 4 * w);
    }
    static_assert(sizeof(EventLightRecord) == 10 * sizeof(float));
    for (int i = 0; i < EventAfterimageKeyCount; ++i) {
        const std::uint8_t* k = data + 0x37800 + 64 * i;
        EventAfterimageKey& key = out->afterimages[i];
        key.frame = i32(k);
        key.length = i32(k + 4);
        // The six slots are bytes 8 to 13; the next value read starts at 16.
        for (int s = 0; s < 6; ++s) key.slots[s] = static_cast<std::int8_t>(k[8 + s]);
        key.lifetime = i32(k + 16);
    }
    for (int i = 0; i < EventModelEffectKeyCount; ++i) {
        const std::uint8_t* k = data + 0x38800 + 64 * i;
        EventModelEffectKey& key = out->modelEffects[i];
        for (int a = 0; a < 3; ++a) {
            key.position[a] = f32(k + 4 * a);
            key.vector[a] = f32(k + 12 + 4 * a);
        }
        key.angleX = i16(k + 26);
        key.angleY = i16(k + 28);
        // In this key the frame comes at byte 32, after the vectors and angles, and not at the
        // start as in the other sections.
        key.frame = i32(k + 32);
        for (int w = 0; w < 7; ++w) key.words[w] = ReadBe32(k + 36 + 4 * w);
    }
    for (int i = 0; i < EventMovieKeyCount; ++i) {
        const std::uint8_t* k = data + 0x39800 + 64 * i;
        EventMovieKey& key = out->movies[i];
        key.frame = i32(k);
        key.x = i16(k + 4);
        key.y = i16(k + 6);
        key.depth = i32(k + 8);
        key.kind = k[12];
        key.texture = k[13];
        // A name filling its 32 bytes ends there.
        std::memcpy(key.name, k + 16, EventMovieNameBytes);
        // The array has 33 bytes, so the terminator overwrites none of the 32 copied.
        key.name[EventMovieNameBytes] = '\0';
    }
    return true;
}

bool EventCueEmpty(const EventSoundCue& cue) {
    // A name that starts with a space counts as empty too, not just one of zero length. The frame
    // plays no part in the test.
    const auto none = [](const char* name) { return name[0] == '\0' || name[0] == ' '; };
    return cue.effect < 0 && cue.staffRoll < 0 && cue.voice < 0 && none(cue.music) && none(cue.jingle);
}

// Works in two passes over `text`: the first removes its own voices, the second puts in those of
// `voice`. The first must be finished before the second starts, as it makes the free cues that the
// second fills.
void EventVoiceCuesMerge(EventTimeline* text, const EventTimeline& voice) {
    for (EventSoundCue& cue : text->cues) {
        if (cue.voice < 0) continue;
        cue.voice = -1;
        // Frame 0 is the mark of a free cue. A cue that still has an effect, staff roll or name
        // keeps its frame and loses just the voice.
        if (EventCueEmpty(cue)) cue.frame = 0;
    }
    // No cue before `free` has frame 0: the search for the first free cue goes
    // on from there instead of from the start for each voice (a timeline of
    // voices in every cue made that a quarter of a million looks).
    std::size_t free = 0;
    const std::size_t count = text->cues.size();
    for (const EventSoundCue& from : voice.cues) {
        // Just voice and frame are carried over; effects and names in the voice timeline are
        // ignored.
        if (from.voice < 0) continue;
        while (free < count && text->cues[free].frame != 0) ++free;
        // With cue 0 in use and cues 1 and 2 free, voices at frames 120 and 300 go to cues 1 and
        // 2, since a non-zero frame makes the search move on. When no cue is free, each further
        // voice replaces the one in cue 0.
        EventSoundCue& slot = free < count ? text->cues[free] : text->cues[0];
        slot.voice = from.voice;
        slot.frame = from.frame;
        // Cue 0 taken again with frame 0 is the first free cue once more.
        if (free == count && from.frame == 0) free = 0;
    }
}
