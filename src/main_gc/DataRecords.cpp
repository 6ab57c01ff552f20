/*
 * Describes the byte layout of the data library's stored records once, so that the same walk both
 * decodes them into native structs and encodes them back. DataRecordWalk picks the layout by kind
 * and hands each field's offset to a DataRecordIo, which moves plain values and follows pointers
 * to further records in whichever direction it runs. Within a record, counts, flags and type words
 * are visited before the pointers that depend on them, and this order must be kept.
 * DataKindFileSize and DataKindNativeSize give the size of one element in each form, while
 * DataKindMeasure finds the length of lists that carry no plain count. A length of 0 stands for
 * failure throughout, and several layouts then clear the count that belonged to the pointer.
 */
#include "src/main_gc/DataRecords.h"

#include <cstring>
#include <vector>

#include "graphics/kw/KwBasicModel.h"
#include "graphics/kw/KwGcModel.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwMotionCtrl.h"
#include "graphics/kw/KwSprite.h"
#include "src/land/Land.h"
#include "src/sound/SeSlot.h"

namespace {

// The walk's small vocabulary: plain fields and typed pointers.
template <class T>
void Put(DataRecordIo& io, std::uint32_t at, T* field) {
    // Stored fields are one, two or four bytes wide. A native pointer on a 64-bit build fails to
    // compile here and has to go through Follow instead.
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4);
    io.Scalar(at, field, sizeof(T));
}
void PutVector(DataRecordIo& io, std::uint32_t at, KwVector* v) {
    Put(io, at, &v->x);
    Put(io, at + 4, &v->y);
    Put(io, at + 8, &v->z);
}
// Sends a typed pointer field to the io as a plain void pointer, dropping const so that a decode
// can store the address. The result is the number of elements the io reports. Callers compare it
// with the count they asked for, or keep it as the length when the kind is measured and they
// passed 0.
template <class T>
std::uint32_t Follow(DataRecordIo& io, std::uint32_t at, T** field, DataKind kind, std::uint32_t count,
                     std::uint32_t context = 0) {
    return io.Pointer(at, reinterpret_cast<void**>(const_cast<std::remove_const_t<T>**>(field)), kind, count,
                      context);
}

// A stored word the native record does not keep (written as 0, read and dropped).
void Skip(DataRecordIo& io, std::uint32_t at) {
    std::uint32_t word = 0;
    io.Scalar(at, &word, 4);
}

// Key kinds of a motion's tracks in storage order (as the chunk reader).
std::uint32_t MotionTrackKinds(std::uint16_t typeBits, DataKind kinds[16]) {
    std::uint32_t n = 0;
    // The tests below add at most nine kinds, since angles and quaternion share one slot, so the
    // limit of 16 only matters if more tests are added.
    auto add = [&](DataKind kind) {
        if (n < 16) kinds[n++] = kind;
    };
    if (typeBits & kKwMotionPosition) add(DataKind::VectorKeys);
    // A motion has one rotation track. When both bits are set the angles win, and the quaternion
    // bit adds no slot of its own.
    if (typeBits & kKwMotionAngles) add(DataKind::AngleKeys);
    else if (typeBits & kKwMotionQuaternion) add(DataKind::QuaternionKeys);
    if (typeBits & kKwMotionScale) add(DataKind::VectorKeys);
    if (typeBits & kKwMotionDirection) add(DataKind::VectorKeys);
    // The placeholder still takes a slot, so later tracks keep their stored position. Position,
    // vertices and target together give VectorKeys, Count, VectorKeys, and the target is still
    // found at track 2.
    if (typeBits & kKwMotionVertices) add(DataKind::Count); // shape keys: not held by the library
    if (typeBits & kKwMotionNormals) add(DataKind::Count);
    if (typeBits & kKwMotionTarget) add(DataKind::VectorKeys);
    if (typeBits & kKwMotionRoll) add(DataKind::SingleAngleKeys);
    if (typeBits & kKwMotionViewAngle) add(DataKind::SingleAngleKeys);
    return n;
}

// Gives the kind of model that hangs on a tree's nodes. Whatever is neither a basic nor a GC tree
// is taken as a chunk tree.
DataKind ObjectModelKind(DataKind object) {
    return object == DataKind::BasicObject ? DataKind::BasicModel
           : object == DataKind::GcObject  ? DataKind::GcModel
                                           : DataKind::ChunkModel;
}

// Lays out one tree node of 52 stored bytes: flags at 0, model at 4, position at 8, angles at 20,
// scale at 32, child at 44 and sibling at 48.
void WalkObject(DataRecordIo& io, DataKind kind, KwObject* o) {
    Put(io, 0, &o->flags);
    PutVector(io, 8, &o->position);
    for (int i = 0; i < 3; ++i) Put(io, 20 + 4 * i, &o->angles[i]);
    PutVector(io, 32, &o->scale);
    // The form is not a stored field. It follows from the kind the caller asked for, so a tree
    // looked up under the wrong kind is also marked with the wrong form.
    if (!io.Encoding()) {
        o->form = kind == DataKind::BasicObject ? KwModelForm::Basic : KwModelForm::ChunkOrGc;
        // The quaternion's w follows the node when its flag says so.
        if (o->flags & kKwObjectQuaternion) Put(io, 52, &o->w);
    }
    // Child and sibling are followed with the node's own kind, so one kind holds for the whole
    // tree and decides how each of its models is read.
    Follow(io, 4, &o->model, ObjectModelKind(kind), 1);
    Follow(io, 44, &o->child, kind, 1);
    Follow(io, 48, &o->sibling, kind, 1);
}

// Both counts and the point total are put before the four arrays, because a decode only knows how
// much to follow once they are filled in.
void WalkBasicModel(DataRecordIo& io, KwBasicModel* m) {
    Put(io, 8, &m->pointCount);
    Put(io, 20, &m->meshSetCount);
    Put(io, 22, &m->materialCount);
    PutVector(io, 24, &m->centre);
    Put(io, 36, &m->radius);
    // Points and normals share this count. A negative stored count asks for no vectors, where a
    // plain cast would turn -1 into over four billion.
    const std::uint32_t points = m->pointCount > 0 ? static_cast<std::uint32_t>(m->pointCount) : 0;
    Follow(io, 0, &m->points, DataKind::Vectors, points);
    Follow(io, 4, &m->normals, DataKind::Vectors, points);
    Follow(io, 12, &m->meshSets, DataKind::BasicMeshSet, m->meshSetCount);
    Follow(io, 16, &m->materials, DataKind::BasicMaterial, m->materialCount);
}

// Offsets 8 and 12 hold the polygon attributes and normals, which are not kept: they encode as 0
// and decode as null.
void WalkMeshSet(DataRecordIo& io, KwBasicMeshSet* s) {
    Put(io, 0, &s->kindMaterial);
    Put(io, 2, &s->polygonCount);
    Skip(io, 8);
    Skip(io, 12);
    if (!io.Encoding()) s->polygonAttributes = nullptr, s->polygonNormals = nullptr;
    // Packs what the index measurement needs into one word: the kind and material in the upper 16
    // bits, the polygon count in the lower 16. DataKindMeasure takes it apart again for
    // BasicIndices, so the two must change together.
    const std::uint32_t context = std::uint32_t{s->kindMaterial} << 16 | s->polygonCount;
    // A decode passes 0, as the index data is measured rather than counted. An encode passes the
    // length kept in indexWords by the earlier decode or by whoever built the record.
    const std::uint32_t words = Follow(io, 4, &s->indices, DataKind::BasicIndices, io.Encoding() ? s->indexWords : 0,
                                       context);
    if (!io.Encoding()) s->indexWords = words;
    // One colour and one coordinate per index read: strip headers are not.
    const bool strips = (s->kindMaterial & kKwBasicKindMask) >= kKwBasicStrips;
    // Two strips of 5 and 4 indices take 11 words with their headers, so 11 - 2 = 9 colours and
    // coordinates follow. If no indices were read, words is 0, and the comparison keeps the
    // subtraction from wrapping round to a huge count.
    const std::uint32_t entries = strips ? (words > s->polygonCount ? words - s->polygonCount : 0) : words;
    Follow(io, 16, &s->colours, DataKind::Words32, entries);
    Follow(io, 20, &s->uvs, DataKind::BasicUvs, entries);
}

void WalkGcModel(DataRecordIo& io, KwGcModel* m) {
    Put(io, 4, &m->second);
    Put(io, 16, &m->opaqueCount);
    Put(io, 18, &m->translucentCount);
    PutVector(io, 20, &m->centre);
    Put(io, 32, &m->radius);
    // The attribute list ends with its own end entry and has no stored count. The measured length
    // includes that end entry and is kept in attributeEntries, so an encode writes the list out
    // whole.
    const std::uint32_t entries =
        Follow(io, 0, &m->attributes, DataKind::GcAttribute, io.Encoding() ? m->attributeEntries : 0);
    if (!io.Encoding()) m->attributeEntries = entries;
    Follow(io, 8, &m->opaqueMeshes, DataKind::GcMesh, m->opaqueCount);
    Follow(io, 12, &m->translucentMeshes, DataKind::GcMesh, m->translucentCount);
}

// Here nodes is the context the record was followed with, not a stored value. Callers must pass
// the node count of the tree the motion moves, or the node tables are read to the wrong length.
void WalkMotion(DataRecordIo& io, std::uint32_t nodes, KwMotion* m) {
    Put(io, 4, &m->frameCount);
    Put(io, 8, &m->typeBits);
    Put(io, 10, &m->trackWord);
    // The node count is not stored: it is the animated tree's. Tools give
    // it on the record; the reader takes the caller's.
    if (io.Encoding()) nodes = m->nodeCount ? m->nodeCount : nodes;
    // The type bits go in the upper half and the track word in the lower half. WalkMotionNodes
    // needs both, the first to name the kind of each track and the second to count the tracks.
    const std::uint32_t context = std::uint32_t{m->typeBits} << 16 | m->trackWord;
    const std::uint32_t read = Follow(io, 0, &m->nodeData, DataKind::MotionNodes, nodes, context);
    // Keeps the count that came back, not the one asked for, so nodeCount matches the tables that
    // nodeData holds.
    if (!io.Encoding()) m->nodeCount = read;
}

// One node's table has a pointer for each track, then a key count for each track. With 2 tracks
// the stored pointers are at 0 and 4 and the counts at 8 and 12, 16 bytes in all. The native table
// has the same order with full-size pointers, so its counts begin right after the last pointer.
void WalkMotionNodes(DataRecordIo& io, std::uint32_t context, void* native) {
    const std::uint32_t tracks = kwMotionTrackCount(static_cast<std::uint16_t>(context));
    DataKind kinds[16];
    const std::uint32_t known = MotionTrackKinds(static_cast<std::uint16_t>(context >> 16), kinds);
    auto** keys = static_cast<void**>(native);
    auto* counts = reinterpret_cast<std::uint32_t*>(keys + tracks);
    // All counts are put first, since following a track below needs the number of its keys.
    for (std::uint32_t t = 0; t < tracks; ++t) Put(io, 4 * tracks + 4 * t, &counts[t]);
    for (std::uint32_t t = 0; t < tracks; ++t) {
        // A track the type bits do not name, or a shape track, is not followed.
        const DataKind kind = t < known ? kinds[t] : DataKind::Count;
        if (kind == DataKind::Count) {
            Skip(io, 4 * t);
            // Pointer and count are cleared together, so a later encode of this table does not
            // meet a count without keys.
            if (!io.Encoding()) keys[t] = nullptr, counts[t] = 0;
            continue;
        }
        // Keys that could not be read leave the track with a count of 0, while the other tracks of
        // the node stay usable.
        if (Follow(io, 4 * t, &keys[t], kind, counts[t]) == 0 && !io.Encoding()) counts[t] = 0;
    }
}

void WalkLandTable(DataRecordIo& io, DataKind kind, LandTable* t) {
    Put(io, 0, &t->entryCount);
    Put(io, 2, &t->visibleCount);
    Put(io, 4, &t->unused);
    Put(io, 6, &t->animCount);
    Put(io, 8, &t->attributes);
    Put(io, 10, &t->textureLoadCount);
    Put(io, 12, &t->drawDistance);
    // The table's kind settles which trees its entries hold. The animated entries below have a
    // single kind and use chunk trees in either table.
    const DataKind entry = kind == DataKind::ChunkLandTable ? DataKind::ChunkLandEntry : DataKind::LandEntry;
    const std::uint32_t entries = t->entryCount > 0 ? static_cast<std::uint32_t>(t->entryCount) : 0;
    const std::uint32_t animated = t->animCount > 0 ? static_cast<std::uint32_t>(t->animCount) : 0;
    // The entries are taken whole or not at all: if fewer come back than were asked for, the count
    // drops to 0, so a loop over the table never runs past what was decoded. The animated entries
    // get the same treatment.
    if (Follow(io, 16, &t->entries, entry, entries) != entries && !io.Encoding()) t->entryCount = 0;
    if (Follow(io, 20, &t->animEntries, DataKind::LandAnimEntry, animated) != animated && !io.Encoding())
        t->animCount = 0;
    // Text is measured up to its terminator, so the count passed is 0.
    Follow(io, 24, &t->textureArchive, DataKind::Text, 0);
    Follow(io, 28, &t->texList, DataKind::TexList, 1);
}

void WalkLandEntry(DataRecordIo& io, DataKind kind, LandEntry* e) {
    PutVector(io, 0, &e->centre);
    Put(io, 12, &e->radius);
    Put(io, 20, &e->unused);
    Put(io, 24, &e->blockBits);
    Put(io, 28, &e->flags);
    Follow(io, 16, &e->object, kind == DataKind::ChunkLandEntry ? DataKind::ChunkObject : DataKind::BasicObject, 1);
}

void WalkLandAnimEntry(DataRecordIo& io, LandAnimEntry* e) {
    Put(io, 0, &e->frame);
    Put(io, 4, &e->speed);
    Put(io, 8, &e->endFrame);
    // Has to come before the motion, because the node count passed there is taken from this
    // decoded tree. Without a tree the count is 0 and the motion gets no node tables.
    Follow(io, 12, &e->object, DataKind::ChunkObject, 1);
    // The motion animates the entry's tree: one node table per node.
    Follow(io, 16, &e->motion, DataKind::Motion, 1, DataObjectNodeCount(e->object));
}

void WalkPath(DataRecordIo& io, PathData* p) {
    Put(io, 0, &p->kind);
    Put(io, 2, &p->pointCount);
    Put(io, 4, &p->totalLength);
    // A path's control is code: the library's data never names code the game
    // runs, so the stored word is dropped.
    Skip(io, 12);
    if (!io.Encoding()) p->control = nullptr;
    const std::uint32_t points = p->pointCount > 0 ? static_cast<std::uint32_t>(p->pointCount) : 0;
    // PathKind reads the record's kind field, so this works only after the first Put above. The
    // cast also turns a negative kind into a large number, which the next test refuses.
    const std::uint32_t kind = static_cast<std::uint32_t>(PathKind(p));
    // Only the kinds 0, 1 and 2 have a point layout, of 12, 20 and 28 bytes. With another kind the
    // size of a point is unknown, so the path is left with no points and its stored pointer is
    // dropped.
    if (kind > 2) {
        if (!io.Encoding()) p->points = nullptr, p->pointCount = 0;
        Skip(io, 8);
        return;
    }
    // The path kind goes along as context, since it sets the size of each point. A short read
    // empties the path.
    if (Follow(io, 8, &p->points, DataKind::PathPoints, points, kind) != points && !io.Encoding()) p->pointCount = 0;
}

// Turns the outcome of a list check into a length. A failed check and a list that claims more
// words than there are both give 0.
std::uint32_t Bounded(std::uint32_t words, const KwChunkListInfo& info, bool ok) {
    return ok && info.words <= words ? static_cast<std::uint32_t>(info.words) : 0;
}

// Checks a stored chunk list through an aligned copy of its words. `avail`
// runs to the end of the section, often megabytes past a list of a few
// hundred words: copying all of it for each list made a stage's models copy
// (and fault in) some hundred fresh megabyte buffers as they loaded. The
// copy starts small and doubles only while the list has not ended within it;
// the checks read forward only, so a list that ends within a window measures
// the same as within the whole section.
template <typename Word, typename Check>
std::uint32_t MeasureStoredChunkList(const std::uint8_t* bytes, std::uint32_t avail, Check check) {
    // Makes a first window of 4096 words for a vertex list and 8192 for a polygon list. A list
    // that fits in it costs one small copy.
    constexpr std::uint32_t kFirstWindowBytes = 16 * 1024;
    std::vector<Word> words;
    std::uint32_t window = kFirstWindowBytes / sizeof(Word);
    for (;;) {
        if (window > avail) window = avail;
        const std::size_t have = words.size();
        words.resize(window);
        // Copies only the words added since the last round; those before are already in place. It
        // copies by bytes because the stored list may lie at an address not aligned for its word
        // type.
        if (window > have) std::memcpy(words.data() + have, bytes + have * sizeof(Word), (window - have) * sizeof(Word));
        KwChunkListInfo info;
        // A failed check cannot tell a broken list from one cut off by the window, so failure
        // counts as final only once the window covers everything available.
        if (check(words.data(), window, &info)) return Bounded(window, info, true);
        if (window == avail) return 0;
        // With 10000 words available, a vertex list is tried at 4096, 8192 and then 10000 words.
        // Comparing with half of avail first keeps the doubling from overflowing and from passing
        // the end.
        window = window > avail / 2 ? avail : window * 2;
    }
}

} // namespace

// Gives the stored bytes of one element, so an array takes this times its count. The context
// matters only for motion node tables and path points, and a value that names no kind gives 0. A
// layout changed in the walk needs its size changed here, or the elements after the first are read
// from the wrong place.
std::uint32_t DataKindFileSize(DataKind kind, std::uint32_t context) {
    switch (kind) {
    case DataKind::Bytes: case DataKind::Text: return 1;
    case DataKind::Words16: case DataKind::ChunkPolygons: case DataKind::BasicIndices: return 2;
    case DataKind::Words32: case DataKind::ChunkVertices: return 4;
    case DataKind::Vectors: return 12;
    case DataKind::TexName: return 12;
    case DataKind::TexList: return 8;
    case DataKind::TexAnim: return 20;
    case DataKind::ChunkObject: case DataKind::BasicObject: case DataKind::GcObject: return 52;
    case DataKind::ChunkModel: return 24;
    case DataKind::BasicModel: return 40;
    case DataKind::BasicMeshSet: return 24;
    case DataKind::BasicMaterial: return 20;
    case DataKind::BasicUvs: return 4;
    case DataKind::GcModel: return 36;
    case DataKind::GcAttribute: return 16;
    case DataKind::GcMesh: return 16;
    case DataKind::GcParam: return 8;
    case DataKind::Motion: return 12;
    // Each track has a 4-byte pointer and a 4-byte count, so a node table with 3 tracks takes 24
    // bytes.
    case DataKind::MotionNodes: return 8 * kwMotionTrackCount(static_cast<std::uint16_t>(context));
    case DataKind::VectorKeys: case DataKind::AngleKeys: return 16;
    case DataKind::QuaternionKeys: return 20;
    case DataKind::SingleAngleKeys: return 8;
    case DataKind::LandTable: case DataKind::ChunkLandTable: return 32;
    case DataKind::LandEntry: case DataKind::ChunkLandEntry: return 32;
    case DataKind::LandAnimEntry: return 20;
    case DataKind::PathData: return 16;
    // The context is the path kind. Values above 2 would also give 28, but WalkPath turns those
    // away before it follows any points.
    case DataKind::PathPoints: return context == 0 ? 12 : context == 1 ? 20 : 28;
    case DataKind::UvScroll: return 20;
    case DataKind::MotionRow: return 8;
    case DataKind::SeTable: return 8;
    case DataKind::SeDescriptor: return 6;
    case DataKind::KartSpecialInfo: return 28;
    case DataKind::KartExParam: return 24;
    // The walk visits nothing between offsets 24 and 95 of this record, but those bytes count
    // towards its size, so that the next row of an array starts at the right place.
    case DataKind::CoursePartKind: return 108;
    case DataKind::CoursePoster: return 16;
    case DataKind::ChunkModelList: case DataKind::PathList: case DataKind::TexListList: return 4;
    case DataKind::ChunkObjectList: return 4;
    case DataKind::UvAnim: return 28;
    case DataKind::UvKeys: case DataKind::UvIndex: return 2;
    case DataKind::UvAnimRow: return 12;
    case DataKind::LampRow: return 8;
    case DataKind::MaterialTagRow: return 12;
    case DataKind::MaterialTag: return 12;
    case DataKind::PetMotionRow: return 28;
    case DataKind::PetMotion: return 8;
    case DataKind::PetMotionNodes: return 16;
    case DataKind::PetPositionKeys: return 16;
    case DataKind::PetAngleKeys: return 8;
    case DataKind::BattleChara: return 28;
    case DataKind::Count: break;
    }
    return 0;
}

// The native counterpart of DataKindFileSize. The two differ mainly where a record holds pointers,
// which take 4 bytes stored and sizeof(void*) here, or where the native struct keeps extra fields
// such as a measured length.
std::size_t DataKindNativeSize(DataKind kind, std::uint32_t context) {
    switch (kind) {
    case DataKind::Bytes: case DataKind::Text: return 1;
    case DataKind::Words16: case DataKind::ChunkPolygons: case DataKind::BasicIndices: return 2;
    case DataKind::Words32: case DataKind::ChunkVertices: return 4;
    case DataKind::Vectors: return sizeof(KwVector);
    case DataKind::TexName: return sizeof(KwTexName);
    case DataKind::TexList: return sizeof(KwTexList);
    case DataKind::TexAnim: return sizeof(KwTexAnim);
    case DataKind::ChunkObject: case DataKind::BasicObject: case DataKind::GcObject: return sizeof(KwObject);
    case DataKind::ChunkModel: return sizeof(KwModel);
    case DataKind::BasicModel: return sizeof(KwBasicModel);
    case DataKind::BasicMeshSet: return sizeof(KwBasicMeshSet);
    case DataKind::BasicMaterial: return sizeof(KwBasicMaterial);
    case DataKind::BasicUvs: return sizeof(KwBasicUv);
    case DataKind::GcModel: return sizeof(KwGcModel);
    case DataKind::GcAttribute: return sizeof(KwGcVertexAttr);
    case DataKind::GcMesh: return sizeof(KwGcMesh);
    case DataKind::GcParam: return sizeof(KwGcParam);
    case DataKind::Motion: return sizeof(KwMotion);
    case DataKind::MotionNodes: return kwMotionNodeTableBytes(kwMotionTrackCount(static_cast<std::uint16_t>(context)));
    // The four key kinds are walked as plain 4-byte words up to their stored size, so these
    // structs must have exactly the stored layout, without padding or wider fields.
    case DataKind::VectorKeys: return sizeof(KwVectorKey);
    case DataKind::AngleKeys: return sizeof(KwAngleKey);
    case DataKind::QuaternionKeys: return sizeof(KwQuaternionKey);
    case DataKind::SingleAngleKeys: return sizeof(KwSingleAngleKey);
    case DataKind::LandTable: case DataKind::ChunkLandTable: return sizeof(LandTable);
    case DataKind::LandEntry: case DataKind::ChunkLandEntry: return sizeof(LandEntry);
    case DataKind::LandAnimEntry: return sizeof(LandAnimEntry);
    case DataKind::PathData: return sizeof(PathData);
    // Path points hold no pointers and are kept word for word, so both forms have the same size.
    case DataKind::PathPoints: return DataKindFileSize(kind, context);
    case DataKind::UvScroll: return sizeof(DataUvScroll);
    case DataKind::MotionRow: return sizeof(DataMotionRow);
    case DataKind::SeTable: return sizeof(SeTable);
    case DataKind::SeDescriptor: return sizeof(SeDescriptor);
    case DataKind::KartSpecialInfo: return sizeof(DataKartSpecialInfo);
    case DataKind::KartExParam: return sizeof(DataKartExParam);
    case DataKind::CoursePartKind: return sizeof(DataCoursePartKind);
    case DataKind::CoursePoster: return sizeof(DataCoursePoster);
    case DataKind::ChunkModelList: case DataKind::PathList: case DataKind::TexListList: return sizeof(void*);
    case DataKind::ChunkObjectList: return sizeof(void*);
    case DataKind::UvAnim: return sizeof(UvAnim);
    case DataKind::UvKeys: case DataKind::UvIndex: return 2;
    case DataKind::UvAnimRow: return sizeof(DataUvAnimRow);
    case DataKind::LampRow: return sizeof(DataLampRow);
    case DataKind::MaterialTagRow: return sizeof(DataMaterialTagRow);
    case DataKind::MaterialTag: return sizeof(DataMaterialTag);
    case DataKind::PetMotionRow: return sizeof(MotionTableRow);
    case DataKind::PetMotion: return sizeof(KwMotion);
    case DataKind::PetMotionNodes: return sizeof(PetMotionNode);
    case DataKind::PetPositionKeys: return sizeof(PetPositionKey);
    case DataKind::PetAngleKeys: return sizeof(PetAngleKey);
    case DataKind::BattleChara: return sizeof(DataBattleChara);
    case DataKind::Count: break;
    }
    return 0;
}

// Names the kinds whose length comes from their own content, or from the context for index data,
// instead of from a count. The list must agree with the cases of DataKindMeasure, which answers 0
// for all other kinds.
bool DataKindMeasured(DataKind kind) {
    return kind == DataKind::Text || kind == DataKind::ChunkVertices || kind == DataKind::ChunkPolygons ||
           kind == DataKind::BasicIndices || kind == DataKind::GcAttribute || kind == DataKind::UvKeys ||
           kind == DataKind::UvIndex;
}

namespace {
// Reads word i by copying its two bytes, so the table need not be aligned. It does no range check:
// callers make sure that i lies within the table.
std::int16_t UvWord(const void* words, std::uint64_t i) {
    std::int16_t w;
    std::memcpy(&w, static_cast<const std::uint8_t*>(words) + 2 * i, 2);
    return w;
}
} // namespace

// Returns the table's length in 16-bit words. Two head words give the number of groups and of
// keys, and each group has two words of its own, the second a pair count, followed by keys times
// pairs entries of two words. One group with 3 keys and 4 pairs measures 2 + 2 + 2 * 3 * 4 = 28.
std::uint32_t DataUvKeysLength(const void* words, std::uint32_t avail) {
    if (avail < 2) return 0;
    const std::int16_t groups = UvWord(words, 0), keys = UvWord(words, 1);
    if (groups < 0 || keys < 0) return 0;
    // One group alone can add over two billion words, so the position is kept in 64 bits. In 32
    // bits it could wrap and slip past the range test.
    std::uint64_t at = 2;
    for (int group = 0; group < groups; ++group) {
        // Makes sure both words of the group's head are there before the pair count is read from
        // the second.
        if (at + 2 > avail) return 0;
        const std::int16_t pairs = UvWord(words, at + 1);
        // A negative count would become enormous when cast to unsigned, so the table is refused
        // first.
        if (pairs < 0) return 0;
        at += 2 + 2 * static_cast<std::uint64_t>(keys) * static_cast<std::uint64_t>(pairs);
        if (at > avail) return 0;
    }
    return static_cast<std::uint32_t>(at);
}

// The first word is a count and three words follow for each entry: a count of 5 gives 1 + 3 * 5 =
// 16 words. An empty or negative table and one that runs past avail give 0.
std::uint32_t DataUvIndexLength(const void* words, std::uint32_t avail) {
    if (avail < 1 || UvWord(words, 0) < 0) return 0;
    const std::uint64_t at = 1 + 3 * static_cast<std::uint64_t>(UvWord(words, 0));
    return at <= avail ? static_cast<std::uint32_t>(at) : 0;
}

// Both avail and the result count elements of the kind, not bytes. The result is 0 when the data
// does not end within avail, fails its check, or is of a kind that is not measured. The native
// flag tells decoded data from stored bytes, which may be unaligned and have the stored entry
// size.
std::uint32_t DataKindMeasure(DataKind kind, std::uint32_t context, const void* data, std::uint32_t avail,
                              bool native) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    switch (kind) {
    case DataKind::Text: {
        // The length includes the terminator, so "ABC" measures 4. Stored text is searched within
        // avail only. Native text must already end in a zero byte, since its search does not look
        // at avail.
        const void* end = native ? bytes + std::strlen(reinterpret_cast<const char*>(bytes)) : std::memchr(bytes, 0, avail);
        return end ? static_cast<std::uint32_t>(static_cast<const std::uint8_t*>(end) - bytes) + 1 : 0;
    }
    case DataKind::ChunkVertices: {
        KwChunkListInfo info;
        if (native) return Bounded(avail, info, kwCheckChunkVertexList(static_cast<const std::uint32_t*>(data), avail, &info));
        return MeasureStoredChunkList<std::uint32_t>(bytes, avail, [](const std::uint32_t* w, std::size_t n, KwChunkListInfo* i) {
            return kwCheckChunkVertexList(w, n, i);
        });
    }
    case DataKind::ChunkPolygons: {
        KwChunkListInfo info;
        if (native) return Bounded(avail, info, kwCheckChunkPolygonList(static_cast<const std::uint16_t*>(data), avail, &info));
        return MeasureStoredChunkList<std::uint16_t>(bytes, avail, kwCheckChunkPolygonList);
    }
    case DataKind::BasicIndices: {
        // Triangles and quads: fixed; strips: a header word before each strip.
        const std::uint16_t setKind = static_cast<std::uint16_t>(context >> 16) & kKwBasicKindMask;
        const std::uint32_t polygons = context & 0xFFFFu;
        // These sets have no headers, so the length follows from the count alone: 5 quads take 20
        // words and 5 triangles 15.
        if (setKind == kKwBasicTriangles || setKind == kKwBasicQuads) {
            const std::uint64_t words = std::uint64_t{polygons} * (setKind == kKwBasicTriangles ? 3u : 4u);
            return words <= avail ? static_cast<std::uint32_t>(words) : 0;
        }
        std::uint64_t at = 0;
        for (std::uint32_t p = 0; p < polygons; ++p) {
            if (at >= avail) return 0;
            std::uint16_t header;
            std::memcpy(&header, bytes + at * 2, 2);
            // The low 15 bits of a header give the number of indices in its strip, and the top bit
            // is a flag that must not count. Headers 0x8005 and 0x0004 give 1 + 5 + 1 + 4 = 11
            // words.
            at += 1 + (header & 0x7FFFu);
        }
        // The loop tests only that each header can be read, so this catches a last strip whose
        // indices run past the end.
        return at <= avail ? static_cast<std::uint32_t>(at) : 0;
    }
    // Stored words are little-endian like the native ones: one reading serves both.
    case DataKind::UvKeys: return DataUvKeysLength(bytes, avail);
    case DataKind::UvIndex: return DataUvIndexLength(bytes, avail);
    case DataKind::GcAttribute: {
        // The limit ends the search in a list without an end entry even when a great deal of data
        // follows. A stored entry is 16 bytes with its type in the first one.
        for (std::uint32_t i = 0; i < avail && i < kKwGcAttrWalkLimit; ++i) {
            const std::uint8_t type = native ? static_cast<const KwGcVertexAttr*>(data)[i].type : bytes[i * 16];
            if (type == kKwGcAttrEnd) return i + 1;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Each call covers one element, and native must point to at least DataKindNativeSize bytes for the
// same kind and context. Sub-records are reached only through Follow. A change that puts a Follow
// ahead of the count it uses would still compile, but a decode would then work with a count not
// yet read.
void DataRecordWalk(DataRecordIo& io, DataKind kind, std::uint32_t context, void* native) {
    switch (kind) {
    case DataKind::Bytes: case DataKind::Text: Put(io, 0, static_cast<std::uint8_t*>(native)); break;
    case DataKind::Words16: case DataKind::ChunkPolygons: case DataKind::BasicIndices: case DataKind::UvKeys:
    case DataKind::UvIndex:
        Put(io, 0, static_cast<std::uint16_t*>(native));
        break;
    case DataKind::Words32: case DataKind::ChunkVertices: Put(io, 0, static_cast<std::uint32_t*>(native)); break;
    case DataKind::Vectors: PutVector(io, 0, static_cast<KwVector*>(native)); break;
    case DataKind::TexName: {
        auto* n = static_cast<KwTexName*>(native);
        Put(io, 4, &n->attributes);
        Skip(io, 8); // the texture-table entry is the game's own, set while loaded
        if (!io.Encoding()) n->memEntry = nullptr;
        // The name is text, so its length is measured and the count passed is 0.
        Follow(io, 0, &n->name, DataKind::Text, 0);
        break;
    }
    case DataKind::TexList: {
        auto* l = static_cast<KwTexList*>(native);
        Put(io, 4, &l->count);
        // The list is usable only when every texture name was read; otherwise its count drops to
        // 0.
        if (Follow(io, 0, &l->textures, DataKind::TexName, l->count) != l->count && !io.Encoding()) l->count = 0;
        break;
    }
    case DataKind::TexAnim: {
        // The record is handled as ten 16-bit values in a row, 20 bytes, so KwTexAnim must be laid
        // out the same way.
        auto* a = static_cast<std::int16_t*>(native);
        for (int i = 0; i < 10; ++i) Put(io, 2 * i, &a[i]);
        break;
    }
    case DataKind::ChunkObject: case DataKind::BasicObject: case DataKind::GcObject:
        WalkObject(io, kind, static_cast<KwObject*>(native));
        break;
    case DataKind::ChunkModel: {
        auto* m = static_cast<KwModel*>(native);
        PutVector(io, 8, &m->centre);
        Put(io, 20, &m->radius);
        // Neither chunk list has a stored count. A decode measures them and keeps the lengths in
        // vertexWords and polygonWords, from which an encode later takes them.
        const std::uint32_t v = Follow(io, 0, &m->vertexList, DataKind::ChunkVertices, io.Encoding() ? m->vertexWords : 0);
        const std::uint32_t p = Follow(io, 4, &m->polygonList, DataKind::ChunkPolygons, io.Encoding() ? m->polygonWords : 0);
        if (!io.Encoding()) m->vertexWords = v, m->polygonWords = p;
        break;
    }
    case DataKind::BasicModel: WalkBasicModel(io, static_cast<KwBasicModel*>(native)); break;
    case DataKind::BasicMeshSet: WalkMeshSet(io, static_cast<KwBasicMeshSet*>(native)); break;
    case DataKind::BasicMaterial: {
        auto* m = static_cast<KwBasicMaterial*>(native);
        Put(io, 0, &m->diffuse);
        Put(io, 4, &m->specular);
        Put(io, 8, &m->exponent);
        Put(io, 12, &m->texture);
        Put(io, 16, &m->attributes);
        break;
    }
    case DataKind::BasicUvs: {
        auto* uv = static_cast<KwBasicUv*>(native);
        Put(io, 0, &uv->u);
        Put(io, 2, &uv->v);
        break;
    }
    case DataKind::GcModel: WalkGcModel(io, static_cast<KwGcModel*>(native)); break;
    case DataKind::GcAttribute: {
        auto* a = static_cast<KwGcVertexAttr*>(native);
        Put(io, 0, &a->type);
        Put(io, 1, &a->component);
        Put(io, 2, &a->count);
        Put(io, 4, &a->flags);
        Put(io, 12, &a->size);
        // The type and size are already in place here. The end entry has no data, so whatever its
        // stored pointer holds is dropped instead of followed.
        if (a->type != kKwGcAttrEnd) Follow(io, 8, &a->data, DataKind::Bytes, a->size);
        else Skip(io, 8);
        break;
    }
    case DataKind::GcMesh: {
        auto* m = static_cast<KwGcMesh*>(native);
        Put(io, 4, &m->paramCount);
        Put(io, 12, &m->displayListSize);
        // This field has no place in the stored record, so a decoded mesh starts with 0.
        if (!io.Encoding()) m->displayListId = 0;
        // Parameters and display list are judged separately: if one cannot be read in full, only
        // its own count or size becomes 0.
        if (Follow(io, 0, &m->params, DataKind::GcParam, m->paramCount) != m->paramCount && !io.Encoding())
            m->paramCount = 0;
        if (Follow(io, 8, &m->displayList, DataKind::Bytes, m->displayListSize) != m->displayListSize &&
            !io.Encoding())
            m->displayListSize = 0;
        break;
    }
    case DataKind::GcParam: {
        auto* p = static_cast<KwGcParam*>(native);
        Put(io, 0, &p->type);
        Put(io, 4, &p->value);
        break;
    }
    case DataKind::Motion: WalkMotion(io, context, static_cast<KwMotion*>(native)); break;
    case DataKind::MotionNodes: WalkMotionNodes(io, context, native); break;
    case DataKind::VectorKeys: case DataKind::AngleKeys: case DataKind::QuaternionKeys:
    case DataKind::SingleAngleKeys: {
        // These keys hold nothing but 4-byte values, so they are moved as words whatever each one
        // means. A quaternion key is 20 / 4 = 5 words and a single-angle key is 2.
        auto* words = static_cast<std::uint32_t*>(native);
        for (std::uint32_t i = 0; i < DataKindFileSize(kind, 0) / 4; ++i) Put(io, 4 * i, &words[i]);
        break;
    }
    case DataKind::LandTable: case DataKind::ChunkLandTable:
        WalkLandTable(io, kind, static_cast<LandTable*>(native));
        break;
    case DataKind::LandEntry: case DataKind::ChunkLandEntry:
        WalkLandEntry(io, kind, static_cast<LandEntry*>(native));
        break;
    case DataKind::LandAnimEntry: WalkLandAnimEntry(io, static_cast<LandAnimEntry*>(native)); break;
    case DataKind::PathData: WalkPath(io, static_cast<PathData*>(native)); break;
    case DataKind::PathPoints: {
        auto* words = static_cast<std::uint32_t*>(native);
        // The path kind in the context makes this 3, 5 or 7 words for kinds 0, 1 and 2. The size
        // must come from the same context that was used to follow the array.
        for (std::uint32_t i = 0; i < DataKindFileSize(kind, context) / 4; ++i) Put(io, 4 * i, &words[i]);
        break;
    }
    case DataKind::UvScroll: {
        auto* e = static_cast<DataUvScroll*>(native);
        Put(io, 0, &e->kind);
        Put(io, 12, &e->vStep);
        Put(io, 16, &e->uStep);
        Follow(io, 4, &e->object, DataKind::ChunkObject, 1);
        Follow(io, 8, &e->uvKeys, DataKind::UvAnim, 1);
        break;
    }
    case DataKind::UvAnim: {
        auto* a = static_cast<UvAnim*>(native);
        Put(io, 0, &a->flags);
        Put(io, 4, &a->period);
        Put(io, 8, &a->step);
        // The stored pointer at 12 is left until last, because its length depends on the tables
        // followed here.
        Follow(io, 16, &a->keys, DataKind::UvKeys, 0);
        Follow(io, 20, &a->keyCountSource, DataKind::UvKeys, 0);
        Follow(io, 24, &a->indexAnim, DataKind::UvIndex, 0);
        // One length between each two keys, the key count read from the table that has it.
        const std::int16_t* counted = a->keys ? a->keys : a->keyCountSource;
        // Word 1 of a key table is its key count, and a measured table has at least two words, so
        // reading it stays in range. A table of 4 keys has 3 lengths between them; with 0 or 1
        // key, or with no table, there are none.
        const std::uint32_t lengths = counted && counted[1] > 1 ? static_cast<std::uint32_t>(counted[1] - 1) : 0;
        // The lengths are useful only as a full set, so a short read leaves the pointer null.
        if (Follow(io, 12, &a->keyTimes, DataKind::Words32, lengths) != lengths && !io.Encoding()) a->keyTimes = nullptr;
        break;
    }
    case DataKind::UvAnimRow: {
        auto* r = static_cast<DataUvAnimRow*>(native);
        Put(io, 8, &r->mode);
        Follow(io, 0, &r->object, DataKind::ChunkObject, 1);
        Follow(io, 4, &r->anim, DataKind::UvAnim, 1);
        break;
    }
    case DataKind::LampRow: {
        auto* r = static_cast<DataLampRow*>(native);
        Put(io, 4, &r->phase);
        Follow(io, 0, &r->object, DataKind::ChunkObject, 1);
        break;
    }
    case DataKind::PetMotionRow: {
        auto* r = static_cast<MotionTableRow*>(native);
        Put(io, 4, &r->mode);
        Put(io, 6, &r->tag);
        Put(io, 8, &r->nextRow);
        Put(io, 12, &r->blendFrames);
        Put(io, 16, &r->start);
        Put(io, 20, &r->end);
        Put(io, 24, &r->speed);
        // The context is the node count of the body, handed on unchanged from the row to its
        // motion, which uses it as the number of node entries.
        Follow(io, 0, &r->motion, DataKind::PetMotion, 1, context);
        break;
    }
    case DataKind::PetMotion: {
        // The node entries are the body's (the caller's node count); the
        // motion has no tracks of the general kind.
        auto* m = static_cast<KwMotion*>(native);
        Put(io, 4, &m->frameCount);
        if (io.Encoding()) context = m->nodeCount ? m->nodeCount : context;
        else m->typeBits = m->trackWord = 0;
        const std::uint32_t read = Follow(io, 0, &m->nodeData, DataKind::PetMotionNodes, context);
        if (!io.Encoding()) m->nodeCount = read;
        break;
    }
    case DataKind::PetMotionNodes: {
        auto* n = static_cast<PetMotionNode*>(native);
        Put(io, 8, &n->positionCount);
        Put(io, 12, &n->angleCount);
        // Positions and angles fail independently, each clearing its own pointer and count, so a
        // node may keep one without the other.
        if (Follow(io, 0, &n->positions, DataKind::PetPositionKeys, n->positionCount) != n->positionCount &&
            !io.Encoding())
            n->positions = nullptr, n->positionCount = 0;
        if (Follow(io, 4, &n->angles, DataKind::PetAngleKeys, n->angleCount) != n->angleCount && !io.Encoding())
            n->angles = nullptr, n->angleCount = 0;
        break;
    }
    case DataKind::PetPositionKeys: {
        auto* k = static_cast<PetPositionKey*>(native);
        Put(io, 0, &k->frame);
        Put(io, 4, &k->x);
        Put(io, 8, &k->y);
        Put(io, 12, &k->z);
        break;
    }
    case DataKind::PetAngleKeys: {
        auto* k = static_cast<PetAngleKey*>(native);
        Put(io, 0, &k->frame);
        Put(io, 2, &k->x);
        Put(io, 4, &k->y);
        Put(io, 6, &k->z);
        break;
    }
    // In these list kinds the element is the pointer itself, so an entry grows from 4 stored bytes
    // to sizeof(void*) and a native list can be indexed as an ordinary pointer array.
    case DataKind::ChunkModelList: Follow(io, 0, static_cast<KwModel**>(native), DataKind::ChunkModel, 1); break;
    case DataKind::PathList: Follow(io, 0, static_cast<PathData**>(native), DataKind::PathData, 1); break;
    case DataKind::TexListList: Follow(io, 0, static_cast<KwTexList**>(native), DataKind::TexList, 1); break;
    case DataKind::ChunkObjectList: Follow(io, 0, static_cast<KwObject**>(native), DataKind::ChunkObject, 1); break;
    case DataKind::MotionRow: {
        auto* r = static_cast<DataMotionRow*>(native);
        Put(io, 0, &r->slot);
        Put(io, 2, &r->nodeCount);
        // The row brings its own node count, so its motion needs no tree to measure, but the count
        // has to be put before this line.
        Follow(io, 4, &r->motion, DataKind::Motion, 1, r->nodeCount);
        break;
    }
    case DataKind::SeTable: {
        auto* t = static_cast<SeTable*>(native);
        Put(io, 0, &t->count);
        // A table whose rows could not all be read is left with a count of 0.
        if (Follow(io, 4, &t->rows, DataKind::SeDescriptor, t->count) != t->count && !io.Encoding()) t->count = 0;
        break;
    }
    case DataKind::SeDescriptor: {
        auto* d = static_cast<SeDescriptor*>(native);
        Put(io, 0, &d->cueSheet);
        Put(io, 1, &d->cue);
        Put(io, 2, &d->priority);
        Put(io, 3, &d->flags);
        Put(io, 4, &d->maxDistance);
        break;
    }
    case DataKind::KartSpecialInfo: {
        auto* r = static_cast<DataKartSpecialInfo*>(native);
        Put(io, 24, &r->detail);
        // Words the game copies but never reads: not kept.
        for (const std::uint32_t at : {0u, 16u, 20u}) Skip(io, at);
        if (!io.Encoding()) r->word0 = r->word4 = r->word5 = nullptr;
        Follow(io, 4, &r->model, DataKind::BasicObject, 1);
        Follow(io, 8, &r->farModel, DataKind::BasicObject, 1);
        Follow(io, 12, &r->texList, DataKind::TexList, 1);
        break;
    }
    case DataKind::KartExParam: {
        auto* r = static_cast<DataKartExParam*>(native);
        Put(io, 0, &r->cueA);
        Put(io, 4, &r->cueB);
        Put(io, 8, &r->goalVoice);
        Put(io, 12, &r->leadVoice);
        Put(io, 16, &r->lastVoice);
        Follow(io, 20, &r->shade, DataKind::BasicObject, 1);
        break;
    }
    case DataKind::CoursePartKind: {
        auto* k = static_cast<DataCoursePartKind*>(native);
        PutVector(io, 8, &k->exit);
        Put(io, 20, &k->turn);
        Put(io, 96, &k->extra);
        Put(io, 104, &k->posterCount);
        // A part has at most four poster slots: a count beyond them places none.
        const std::uint32_t posters =
            k->posterCount > 0 && k->posterCount <= 4 ? static_cast<std::uint32_t>(k->posterCount) : 0;
        const std::uint32_t read = Follow(io, 100, &k->posters, DataKind::CoursePoster, posters);
        // A stored count of 6 asks for no posters at all, not for the first four. The field then
        // takes what was actually read, so it agrees with the array.
        if (!io.Encoding()) k->posterCount = static_cast<std::int32_t>(read);
        Follow(io, 0, &k->model, DataKind::BasicObject, 1);
        Follow(io, 4, &k->collision, DataKind::BasicObject, 1);
        break;
    }
    case DataKind::CoursePoster: {
        auto* p = static_cast<DataCoursePoster*>(native);
        Put(io, 0, &p->x);
        Put(io, 4, &p->y);
        Put(io, 8, &p->z);
        Put(io, 12, &p->yaw);
        break;
    }
    case DataKind::MaterialTagRow: {
        auto* r = static_cast<DataMaterialTagRow*>(native);
        Put(io, 4, &r->count);
        // A model has at most a few hundred materials: a count past that is
        // not a table, and the row tags nothing.
        const std::uint32_t entries = r->count <= DataMaterialTagLimit ? r->count : 0;
        // Works like the poster count above: the row ends up with the number of tags read, and an
        // oversized count asks for none.
        const std::uint32_t read = Follow(io, 8, &r->entries, DataKind::MaterialTag, entries);
        if (!io.Encoding()) r->count = read;
        Follow(io, 0, &r->object, DataKind::BasicObject, 1);
        break;
    }
    case DataKind::MaterialTag: {
        auto* t = static_cast<DataMaterialTag*>(native);
        Put(io, 0, &t->tag);
        Put(io, 8, &t->material);
        Follow(io, 4, &t->node, DataKind::BasicObject, 1);
        break;
    }
    case DataKind::BattleChara: {
        auto* r = static_cast<DataBattleChara*>(native);
        Put(io, 16, &r->plateFrame);
        Put(io, 20, &r->rating);
        Put(io, 24, &r->textNumber);
        // The tree is followed before anything else, since its node count is needed for the three
        // motions at offsets 4, 8 and 12.
        Follow(io, 0, &r->object, DataKind::ChunkObject, 1);
        // The motions move the character's own tree.
        const std::uint32_t nodes = DataObjectNodeCount(r->object);
        for (std::uint32_t m = 0; m < 3; ++m) Follow(io, 4 + 4 * m, &r->motions[m], DataKind::Motion, 1, nodes);
        break;
    }
    case DataKind::Count: break;
    }
}

// Counts the root, everything below it and the root's own siblings; a root with two children gives
// 3, and null gives 0. It keeps its own stack instead of calling itself, so a long chain of
// siblings cannot exhaust the call stack.
std::uint32_t DataObjectNodeCount(const KwObject* root) {
    constexpr std::uint32_t Limit = 4096;
    std::uint32_t count = 0;
    std::vector<const KwObject*> stack;
    if (root) stack.push_back(root);
    while (!stack.empty()) {
        const KwObject* node = stack.back();
        stack.pop_back();
        // A tree of exactly 4096 nodes still counts. Past that the result is 0, not a partial
        // count, which also ends the loop on links that run in a circle.
        if (++count > Limit) return 0;
        if (node->sibling) stack.push_back(node->sibling);
        if (node->child) stack.push_back(node->child);
    }
    return count;
}

// The names are looked up by the kind's number, so they must stand in the order of the DataKind
// values. Pairs of land kinds share one wording, which is why some texts appear twice.
const char* DataKindName(DataKind kind) {
    static const char* const names[] = {
        "bytes", "16-bit words", "32-bit words", "text", "chunk vertex list", "chunk polygon list",
        "basic index data", "vectors", "texture name", "texture list", "texture animation", "object tree",
        "basic object tree", "GC object tree", "chunk model", "basic model", "basic mesh set", "basic material",
        "texture coordinates", "GC model", "GC vertex attribute", "GC mesh", "GC parameter", "motion",
        "motion node table", "vector keys", "angle keys", "quaternion keys", "single-angle keys", "land table",
        "land table", "land entry", "land entry", "animated land entry", "path", "path points",
        "UV scroll entry", "model list", "path list", "texture-list list", "motion table row",
        "sound cue table", "sound cue row", "kart model row", "kart cue row", "course part kind",
        "course poster placement", "object tree list", "UV record", "UV key table", "UV index table",
        "UV record row", "lamp row", "material tag row", "material tag", "pet motion table row", "pet motion",
        "pet motion node entries", "pet position keys", "pet angle keys", "battle character row"};
    // Stops the build when a kind is added without a name. It compares only the totals, so two
    // names in the wrong order go unnoticed.
    static_assert(sizeof names / sizeof names[0] == static_cast<std::size_t>(DataKind::Count));
    const auto i = static_cast<std::size_t>(kind);
    // Count itself and any number beyond it get the general word, so the array is not read past
    // its end.
    return i < static_cast<std::size_t>(DataKind::Count) ? names[i] : "record";
}
