// What a pet shows beyond its own body, hung on the nodes of its private body
// tree: part slots (persistent in the record), attachments (a model a behaviour
// hangs on a node, fading in and out) and held objects (placed at the hands);
// and the small model edits the garden makes in place: the body colour, texture
// ids, private object copies and texture scrolling.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "src/main_gc/GameMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Puts models on a pet's body tree and edits model data in place. Parts flow from the record's
// slot bytes to the nodes' part pointers, so the record is what survives a rebuilt tree.
// Attachments live on the nodes alone and are wanted for as long as a caller keeps requesting
// them. Holding runs through the registry link: the pet side writes a hold point and raises a
// flag, and the object side moves toward the point and lowers the flag. The colour and texture
// edits write into the list a model points at, so whatever shares that list changes with it.
const char MaterialSource[] = "Lumo\\al_material";

// Per slot two (node, piece) pairs; -1 none.
constexpr int SlotPairs[PetPartSlots][2][2] = {
    {{3, 0}, {10, 1}},   {{24, 2}, {26, 3}}, {{29, 4}, {-1, -1}}, {{30, 5}, {31, 6}},
    {{6, 7}, {13, 8}},   {{8, 9}, {-1, -1}}, {{37, 10}, {39, 11}}, {{28, 12}, {-1, -1}},
};

// Ids run from 0 to 20, the range AL_PartSet lets through, and pieces from 0 to 12, the highest
// piece named in SlotPairs. A longer pair table needs a larger piece count, or AL_PartModel
// answers null for the new pieces.
constexpr int PartIds = 21, PartPieces = 13;

// The part models of the program's data: a small box per piece, coloured by the
// part, a child's a size smaller. Ids 15, 16 and 17 have no pieces.
struct PartBox {
    // Two header words, eight corners of four words (x, y, z, colour) and an end word, 35 in all.
    std::uint32_t vertices[2 + 8 * 4 + 1];
    // Four units of material, three of strip header, twelve strips of five units (a length and
    // four corners) and an end unit, 68 in all.
    std::uint16_t polygons[4 + 3 + 12 * 5 + 1];
    // The model points at the two arrays above and the node at this model, so a box must stay at
    // its address once BuildBox has run; a copied box would still point into the first one.
    KwModel model;
    KwObject node;
};
// The first index is 0 for a child and 1 for an adult, the second the part id.
struct PartModels {
    PartBox boxes[2][PartIds];
};

void BuildBox(PartBox& b, float half, std::uint32_t argb) {
    // The high half counts the words that follow up to the end word: the count word below and 8 *
    // 4 corner words, 33.
    b.vertices[0] = 35u | ((1u + 8u * 4u) << 16);
    b.vertices[1] = 8u << 16;
    for (int i = 0; i < 8; ++i) {
        // Bits 0, 1 and 2 of the corner number choose the sign of x, y and z: corner 5 (binary
        // 101) lies at +half, -half, +half. The face table below relies on this numbering.
        const float x = (i & 1) ? half : -half, y = (i & 2) ? half : -half, z = (i & 4) ? half : -half;
        // The list holds 32-bit words, so the float's bits are copied in unchanged; an assignment
        // would convert the value to an integer.
        std::memcpy(&b.vertices[2 + i * 4], &x, 4);
        std::memcpy(&b.vertices[3 + i * 4], &y, 4);
        std::memcpy(&b.vertices[4 + i * 4], &z, 4);
        b.vertices[5 + i * 4] = argb;
    }
    b.vertices[2 + 8 * 4] = 255u;
    int k = 0;
    b.polygons[k++] = 17;
    b.polygons[k++] = 2;
    b.polygons[k++] = 0xFFFF;
    b.polygons[k++] = 0xFFFF;
    b.polygons[k++] = 64 | 0x1000; // double-sided
    // Units after this one in the chunk: the strip count and 12 * 5 strip units, 61.
    b.polygons[k++] = 1 + 12 * 5;
    b.polygons[k++] = 12;
    // Corners are in strip order, the second pair running the same way as the first, so that four
    // corners make two triangles covering the face.
    const std::uint16_t faces[6][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {0, 1, 4, 5}, {2, 3, 6, 7}, {0, 2, 4, 6}, {1, 3, 5, 7}};
    for (const auto& f : faces) {
        b.polygons[k++] = 4;
        for (int i = 0; i < 4; ++i) b.polygons[k++] = f[i];
        b.polygons[k++] = 4;
        // The same face again with each pair swapped, which reverses the winding. The two passes
        // over six faces give the twelve strips declared above.
        for (int i : {1, 0, 3, 2}) b.polygons[k++] = f[i];
    }
    // Here k is 67, the last unit of the array, so k + 1 passes the full 68 units to the model.
    b.polygons[k] = 255;
    b.model = {b.vertices, b.polygons, {0, 0, 0}, 0.0f, static_cast<std::uint32_t>(std::size(b.vertices)),
               static_cast<std::uint32_t>(k + 1)};
    b.node = KwObject{kKwObjectNoTranslate | kKwObjectNoRotate | kKwObjectNoScale, &b.model, {0, 0, 0}, {0, 0, 0},
                      {1, 1, 1}, nullptr, nullptr, 0.0f};
}

// The boxes are built once, on the first call, and stay for the life of the program, so nodes may
// keep plain pointers to them without owning anything.
PartModels& Parts() {
    static PartModels* parts = [] {
        static PartModels p;
        // An adult's box is 0.9 across and a child's 0.7. The colour index starts at 1, so id 0
        // takes entry 1 and id 20 entry 21; entry 0 is not used for parts.
        for (int adult = 0; adult < 2; ++adult)
            for (int id = 0; id < PartIds; ++id)
                BuildBox(p.boxes[adult][id], adult ? 0.45f : 0.35f, AL_BodyColors[(id % 26) + 1]);
        return &p;
    }();
    return *parts;
}

// A null answer covers a missing pet, an index out of range and an empty node, so callers need a
// single test.
ShapeNode* NodeAt(PetWork* pet, int index) {
    return pet && index >= 0 && index < ShapeNodeCount ? pet->shape.nodes[index] : nullptr;
}

// Visits a node before its children, with a loop along siblings and recursion for children.
// Siblings after the starting node are visited too, so a call on an inner node reaches more than
// its own subtree.
void ForEachNode(ShapeNode* node, void (*f)(ShapeNode*)) {
    for (; node; node = node->sibling) {
        f(node);
        ForEachNode(node->child, f);
    }
}

void Attach(Task* task, KwObject* object, KwTexList* list, const AL_AttachDesc* offset, int index) {
    ShapeNode* node = NodeAt(AL_PetWorkOf(task), index);
    if (!node) return;
    // The fade restarts only for a different object. A behaviour that asks for the same model
    // every frame would otherwise hold it at zero fade.
    if (node->attached != object) {
        node->fade = 0.0f;
        node->attached = object;
    }
    node->attachedTexList = list;
    node->attachRequest = 1;
    // Without an offset the old offset values stay in the node, switched off by this flag.
    node->attachOffsetOn = offset ? 1 : 0;
    if (offset) {
        node->attachOffset = {offset->offset[0], offset->offset[1], offset->offset[2]};
        std::copy(std::begin(offset->angles), std::end(offset->angles), node->attachAngles);
    }
}

// The texture chunks of a polygon list in order (code 8 chunks), bounded.
template <class Visit>
void ForEachTextureChunk(std::uint16_t* list, std::size_t units, Visit&& visit) {
    for (std::size_t at = 0; at < units;) {
        // A size of zero means the list has ended or can't be measured, and going on would loop on
        // the same unit for good.
        const std::size_t size = AL_PolygonChunkUnits(list, at, units);
        if (!size) return;
        // The id sits in the unit after the chunk head, so a head in the very last unit is not
        // visited. A visitor returns false to stop early.
        if ((list[at] & 0xFFu) == 8u && at + 1 < units && !visit(list + at)) return;
        at += size;
    }
}

std::size_t ModelUnits(const KwModel* model) {
    // A model that doesn't give its length is measured against a cap of about a million units.
    return AL_PolygonListUnits(model->polygonList, model->polygonWords ? model->polygonWords : (std::size_t{1} << 20));
}

} // namespace

KwObject* AL_PartModel(int type, int id, int piece) {
    if (id < 0 || id >= PartIds || piece < 0 || piece >= PartPieces) return nullptr;
    if (id >= 15 && id <= 17) return nullptr;
    // The piece is checked for range but doesn't choose a model: a part's pieces share one box.
    // The node returned is shared by all pets wearing the part, so it must not be edited in place.
    // A type other than child gets the adult size.
    return &Parts().boxes[type == PetTypeChild ? 0 : 1][id].node;
}

int AL_PartHasPiece(int type, int kind, int slot) {
    if (slot < 0 || slot >= PetPartSlots) return 0;
    // One piece with a model is enough for the slot to count.
    for (const auto& pair : SlotPairs[slot])
        if (pair[0] >= 0 && AL_PartModel(type, kind, pair[1])) return 1;
    return 0;
}

// Writes the record byte first and then the nodes. Slot 0 with id 4 stores 4 and hangs piece 0 on
// node 3 and piece 1 on node 10. Id 16 is stored as well, but has no model, so both nodes end up
// empty.
void AL_PartSet(Task* task, int slot, int id) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record || slot < 0 || slot >= PetPartSlots) return;
    // Anything outside 0 to 20 means "no part", kept as 255 because the record byte has no sign.
    if (id > 20 || id < 0) id = -1;
    pet->record[PetOff::Parts + slot] = id < 0 ? 255 : static_cast<std::uint8_t>(id);
    const int type = pet->record[PetOff::Type];
    for (const auto& pair : SlotPairs[slot]) {
        if (pair[0] < 0) continue;
        if (ShapeNode* node = NodeAt(pet, pair[0])) node->partModel = id >= 0 ? AL_PartModel(type, id, pair[1]) : nullptr;
    }
}

// Rebuilds the nodes' part pointers from the record. Going through AL_PartSet also tidies the
// record: a stored 40 is written back as 255. Attachments are dropped, since the record doesn't
// hold them.
void AL_PartsApply(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    for (int slot = 0; slot < PetPartSlots; ++slot) {
        const int id = pet->record[PetOff::Parts + slot];
        AL_PartSet(task, slot, id == 255 ? -1 : id);
    }
    AL_AttachClearAll(pet->shape.root);
}

void AL_PartsClear(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record) return;
    std::memset(pet->record + PetOff::Parts, 255, PetPartSlots);
    ForEachNode(pet->shape.root, [](ShapeNode* n) { n->partModel = nullptr; });
}

void AL_AttachModel(Task* task, KwObject* object, int node) {
    Attach(task, object, AL_GardenTexList("AL_TOY"), nullptr, node);
}

void AL_AttachModelEx(Task* task, const AL_AttachDesc* desc, int node) {
    if (desc) Attach(task, desc->model, desc->texList, desc, node);
}

// Lowers the requests but leaves the model and its fade on the node, so that a behaviour must
// attach again to show it still wants the model.
void AL_AttachClearRequests(ShapeNode* root) {
    ForEachNode(root, [](ShapeNode* n) { n->attachRequest = 0; });
}

void AL_AttachClearAll(ShapeNode* root) {
    ForEachNode(root, [](ShapeNode* n) {
        n->attached = nullptr;
        n->attachedTexList = nullptr;
        n->fade = 0.0f;
        n->attachRequest = 0;
    });
}

int AL_HoldObject(Task* object, Task* pet) {
    // The link must come first: AL_HoldPoint answers 0 unless both registry entries name each
    // other as partner.
    ALW_Link(object, pet);
    ALW_Entry* mine = ALW_EntryOf(pet);
    if (mine && mine->partner && mine->partner->partner == mine) mine->partner->flags |= ALW_AttachedFlag;
    const int held = AL_HoldPoint(pet);
    if (PetWork* p = AL_PetWorkOf(pet)) p->flags |= PetFlagHandA | PetFlagHandB;
    return held;
}

// Works out where the held object should be and returns 1, or 0 when the pet holds nothing through
// a mutual link. Behaviours call it each frame, both to renew the point and to learn that the
// object has gone.
int AL_HoldPoint(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    ALW_Entry* mine = ALW_EntryOf(task);
    if (!pet || !mine || !mine->partner || mine->partner->partner != mine) return 0;
    ALW_Entry* held = mine->partner;
    const float* a = pet->points.hand[0];
    const float* b = pet->points.hand[1];
    const float r = held->size[0];
    const float h = 0.5f * std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) +
                                     (a[2] - b[2]) * (a[2] - b[2]));
    // With the hands 0.6 apart h is 0.3, and with a held radius of 0.4 the distance ahead is the
    // root of 0.09 + 0.16, which is 0.5.
    const float sum = h * h + r * r;
    const float d = sum > 0.0f ? std::sqrt(sum) : 0.0f;
    held->flags |= ALW_AttachedFlag;
    const Angle heading = pet->head.rotation[1];
    // Sine goes to x and cosine to z, so heading 0 points along +z.
    const float ahead[3] = {kwGetSine(heading) * d, 0.0f, kwGetCosine(heading) * d};
    const bool first = pet->flags & PetFlagHandA, second = pet->flags & PetFlagHandB;
    for (int k = 0; k < 3; ++k) {
        // Both hands give the midpoint, one hand its own position, each moved ahead by d.
        if (first && second) held->holdPoint[k] = (a[k] + b[k]) * 0.5f + ahead[k];
        else if (first) held->holdPoint[k] = a[k] + ahead[k];
        else if (second) held->holdPoint[k] = b[k] + ahead[k];
    }
    held->holdPoint[1] -= held->size[1];
    held->holdAngle = heading;
    return 1;
}

int ALO_FollowHolder(Task* object) {
    ALW_Entry* entry = ALW_EntryOf(object);
    if (!entry || !(entry->flags & ALW_AttachedFlag) || !entry->partner || entry->partner->partner != entry ||
        entry->partner->category != ALW_Pet || !object->work)
        return 0;
    TaskVector& p = object->work->position;
    // Covers 30 percent of the remaining gap per call: a gap of 1.0 becomes 0.7, then 0.49. The
    // object glides to the hands instead of jumping.
    p.x += (entry->holdPoint[0] - p.x) * 0.3f;
    p.y += (entry->holdPoint[1] - p.y) * 0.3f;
    p.z += (entry->holdPoint[2] - p.z) * 0.3f;
    // The flag is used up here, so the holder must call AL_HoldPoint again before the next step.
    // Once it stops, this returns 0 and the object stays where it is.
    entry->flags &= static_cast<std::uint16_t>(~ALW_AttachedFlag);
    return 1;
}

// ---- Colours, texture ids, copies, scrolling --------------------------------------------------

const std::uint32_t AL_BodyColors[28] = {
    0xFFFFFFFF, 0xFF3F3F3F, 0xFF7F7F7F, 0xFFFFFFFF, 0xFF7F7FFF, 0xFF7FFF7F, 0xFFFF7F7F, 0xFFFF0000, 0xFF007FFF, 0xFF00C84C,
    0xFFFF00C8, 0xFFFFC800, 0xFF00C8FF, 0xFFB080FF, 0xFFFF0000, 0xFFFF7F7F, 0xFFFF7F00, 0xFFFFFF00, 0xFF00BB00, 0xFF22FF22,
    0xFF0000FF, 0xFF5555FF, 0xFFFF00FF, 0xFFFF66FF, 0xFFCC4400, 0xFF333333, 0xFF888888, 0xFFFFFFFF,
};

// Bytes 4..7 of a polygon list hold the first material colour as the chunk
// drawer reads it: red, green in the first unit, blue, alpha in the second.
std::uint32_t AL_ModelMaterialColor(const KwModel* model) {
    if (!model || !model->polygonList) return 0;
    const std::uint16_t d0 = model->polygonList[2], d1 = model->polygonList[3];
    return static_cast<std::uint32_t>(d1 & 0xFFu) | (static_cast<std::uint32_t>(d0 >> 8) << 8) |
           (static_cast<std::uint32_t>(d0 & 0xFFu) << 16) | (static_cast<std::uint32_t>(d1 >> 8) << 24);
}

void AL_ModelSetMaterialColor(KwModel* model, std::uint32_t argb) {
    if (!model || !model->polygonList) return;
    // 0xFF007FFF gives 0x7F00 here (green over red) and 0xFFFF in the next unit (alpha over blue).
    model->polygonList[2] = static_cast<std::uint16_t>(((argb >> 16) & 0xFFu) | (((argb >> 8) & 0xFFu) << 8));
    model->polygonList[3] = static_cast<std::uint16_t>((argb & 0xFFu) | ((argb >> 24) << 8));
}

void AL_SetBodyColor(Task* task, int index) {
    static constexpr int Nodes[] = {1, 3, 6, 8, 10, 13, 16, 19, 22, 23, 24, 25, 26, 30, 31};
    PetWork* pet = AL_PetWorkOf(task);
    if (!pet || !pet->record || index < 0 || index >= 28) return;
    for (int n : Nodes) {
        ShapeNode* node = NodeAt(pet, n);
        // The colour occupies units 2 and 3, so a list shorter than four units is left alone.
        if (node && node->model && node->model->model.polygonList && node->model->polygonUnits >= 4)
            AL_ModelSetMaterialColor(&node->model->model, AL_BodyColors[index]);
    }
    pet->record[PetOff::Colour] = static_cast<std::uint8_t>(index);
}

void AL_ShapeReapplyColor(Task* task) {
    PetWork* pet = AL_PetWorkOf(task);
    // Colour 0 is not painted again, so a rebuilt body keeps the colour its models came with.
    if (pet && pet->record && pet->record[PetOff::Colour]) AL_SetBodyColor(task, pet->record[PetOff::Colour]);
}

void AL_SetModelTexId(ShapeModel* model, int id) {
    if (!model || !model->model.polygonList) return;
    int saved = 0;
    ForEachTextureChunk(model->model.polygonList, ModelUnits(&model->model), [&](std::uint16_t* chunk) {
        // A slot is free while it is negative, because 0 is a valid id. On a second call slot 0 is
        // already filled and nothing is saved, so the ids from before the first change survive.
        if (saved < 4 && model->savedTex[saved] < 0) {
            model->savedTex[saved] = static_cast<std::int16_t>(chunk[1] & 0x1FFFu);
            ++saved;
        }
        // The top two bits stay and the low 13 take the id: 0xC005 with id 7 becomes 0xC007.
        chunk[1] = static_cast<std::uint16_t>((chunk[1] & 0xC000u) | (static_cast<unsigned>(id) & 0x1FFFu));
        return true;
    });
}

// The first texture chunk takes the first id and the second the second; later chunks are left as
// they are. The ids come from the caller, not from savedTex.
void AL_RestoreModelTexId(ShapeModel* model, int first, int second) {
    if (!model || !model->model.polygonList) return;
    int n = 0;
    ForEachTextureChunk(model->model.polygonList, ModelUnits(&model->model), [&](std::uint16_t* chunk) {
        const int id = n == 0 ? first : second;
        chunk[1] = static_cast<std::uint16_t>((chunk[1] & 0xC000u) | (static_cast<unsigned>(id) & 0x1FFFu));
        return ++n < 2;
    });
}

// Copies a node with its children and its following siblings, each with its own vertex and polygon
// lists, so the copy can be edited alone. If memory runs out below the top node, the copy lacks
// that piece. Release it with AL_FreeObjectCopy.
KwObject* AL_CopyObject(const KwObject* object) {
    if (!object) return nullptr;
    auto* copy = static_cast<KwObject*>(MemCalloc(1, sizeof(KwObject), MaterialSource, 120));
    if (!copy) return nullptr;
    *copy = *object;
    // The struct copy brought over the source's pointers. They are cleared before anything can
    // fail, or freeing a partial copy would free the source's own data.
    copy->child = copy->sibling = nullptr;
    copy->model = nullptr;
    if (const auto* from = static_cast<const KwModel*>(kwNodeConsoleModel(object))) {
        auto* m = static_cast<ShapeModel*>(MemCalloc(1, sizeof(ShapeModel), MaterialSource, 128));
        if (m) {
            m->model.centre = from->centre;
            copy->model = m;
            if (from->vertexList) {
                const std::size_t limit = from->vertexWords ? from->vertexWords : (std::size_t{1} << 20);
                std::size_t words = 0;
                while (words < limit && from->vertexList[words] != 255u) ++words;
                // Without an end word inside the limit the length is unknown, and the copy gets no
                // vertex list.
                if (words < limit) {
                    ++words;
                    if (auto* v = static_cast<std::uint32_t*>(MemCalloc(words, 4, MaterialSource, 140))) {
                        std::memcpy(v, from->vertexList, words * 4);
                        m->model.vertexList = v;
                        m->model.vertexWords = static_cast<std::uint32_t>(words);
                    }
                }
            }
            if (from->polygonList) {
                const std::size_t units = ModelUnits(from);
                if (auto* p = units ? static_cast<std::uint16_t*>(MemCalloc(units, 2, MaterialSource, 152)) : nullptr) {
                    std::memcpy(p, from->polygonList, units * 2);
                    m->model.polygonList = p;
                    m->model.polygonWords = static_cast<std::uint32_t>(units);
                    m->polygonUnits = static_cast<std::uint32_t>(units);
                }
            }
        }
    }
    copy->child = AL_CopyObject(object->child);
    copy->sibling = AL_CopyObject(object->sibling);
    return copy;
}

// Meant for trees from AL_CopyObject, since it frees each model as a ShapeModel along with both
// lists. The sibling is read before its node is freed.
void AL_FreeObjectCopy(KwObject* copy) {
    while (copy) {
        AL_FreeObjectCopy(copy->child);
        KwObject* next = copy->sibling;
        if (auto* m = static_cast<ShapeModel*>(copy->model)) {
            MemFree(m->model.vertexList, MaterialSource, 170);
            MemFree(m->model.polygonList, MaterialSource, 171);
            MemFree(m, MaterialSource, 172);
        }
        MemFree(copy, MaterialSource, 174);
        copy = next;
    }
}

float AL_ScrollWrap(float value) {
    // An infinite value would never leave the loops below. The result lies from 0 to 256
    // inclusive: 300 gives 44 and -10 gives 246.
    if (!std::isfinite(value)) return 0.0f;
    while (value > 256.0f) value -= 256.0f;
    while (value < 0.0f) value += 256.0f;
    return value;
}

// Writes the source's coordinates plus the running offset into the copy. Since each pass starts
// from the untouched source, rounding doesn't build up. The copy must have the source's chunk
// layout, as offsets found in one are used in the other.
void AL_ScrollChunkUV(AL_ScrollRecord* record) {
    if (!record || !record->source || !record->copy) return;
    record->u = AL_ScrollWrap(record->u + record->uSpeed);
    record->v = AL_ScrollWrap(record->v + record->vSpeed);
    const auto* from = static_cast<const KwModel*>(kwNodeConsoleModel(record->source));
    auto* to = static_cast<KwModel*>(kwNodeConsoleModel(record->copy));
    if (!from || !to || !from->polygonList || !to->polygonList) return;
    const std::size_t units = std::min(ModelUnits(from), ModelUnits(to));
    for (std::size_t at = 0; at < units;) {
        const std::size_t size = AL_PolygonChunkUnits(from->polygonList, at, units);
        if (!size) return;
        const std::uint32_t code = from->polygonList[at] & 0xFFu;
        if ((code == 65 || code == 66) && at + 3 < units && at + size <= units) {
            // Three units per vertex (index, u, v) plus the extra ones counted in the top two
            // bits; the low 14 bits count strips. 0x4002 means two strips of four-unit vertices.
            const std::size_t perVertex = 3 + (from->polygonList[at + 2] >> 14);
            std::uint32_t strips = from->polygonList[at + 2] & 0x3FFFu;
            std::size_t p = at + 3;
            const std::size_t end = at + size;
            while (strips-- > 0 && p < end) {
                // The sign of a strip's length is not part of the count, so -5 is five vertices.
                const int n = std::abs(static_cast<std::int16_t>(from->polygonList[p++]));
                for (int v = 0; v < n && p + perVertex <= end; ++v, p += perVertex) {
                    to->polygonList[p + 1] = static_cast<std::uint16_t>(
                        static_cast<int>(static_cast<std::int16_t>(from->polygonList[p + 1]) + record->u));
                    to->polygonList[p + 2] = static_cast<std::uint16_t>(
                        static_cast<int>(static_cast<std::int16_t>(from->polygonList[p + 2]) + record->v));
                }
            }
        }
        at += size;
    }
}
