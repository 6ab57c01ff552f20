// Motion evaluation and motion drawing.
#include "src/Kwutil/KwMotion.h"
#include "graphics/kw/KwModelChunks.h"
#include "graphics/kw/KwModelDiagnostic.h"
#include "graphics/kw/KwRenderer.h"

#include <cmath>
#include <cstring>
#include <vector>

// Evaluates keyframed motions over an object tree and draws the nodes' models in the resulting
// pose. A context is a cursor over a motion's per-node track tables: preparing it selects the
// evaluators, evaluating a node takes its tracks in order, and the cursor then steps to the next
// table. The tables must therefore lie in walk order: node, then children, then siblings. Blended
// walks move two contexts together, and shape walks use further contexts to morph vertex lists
// before drawing. The contexts, the draw function and the blend factors are shared globals, so set
// them up before a walk and run one walk at a time.
KwMotionContext* kwCurrentMotionContext = nullptr;
KwMotionContext* kwCurrentShapeContext = nullptr;
// Weight of the second motion: 0 gives the first motion's pose, 1 the second's.
float kwMotionBlendFactor = 0.0f;
float kwShapeBlendFactor = 0.0f;
// With a null function the walk still evaluates and steps through the nodes but draws no model.
KwModelDrawFunction kwCurrentModelDraw = nullptr;
KwNodeHook kwNodeHook = nullptr;

namespace {

// The main context holds a single motion or the first of a blended pair; the second context holds
// the other one of the pair.
KwMotionContext gKwMotionMain{};
KwMotionContext gKwMotionSecond{};
KwMotionContext gKwMotionShapeFirst{};
KwMotionContext gKwMotionShapeSecond{};

// Set by the caller through kwSetMorphBuffer and not freed here. Each morph writes from its start,
// so a morphed list lasts only until the next morph.
std::uint32_t* gKwMotionMorphBuffer = nullptr;
std::size_t gKwMotionMorphBytes = 0;
// A buffer of the list's own size for morphed lists that the game's buffer cannot hold.
std::vector<std::uint32_t> gKwMotionMorphOversize;

KwMotionContext& kwMotionCurrent() {
    if (!kwCurrentMotionContext) kwCurrentMotionContext = &gKwMotionMain;
    return *kwCurrentMotionContext;
}

// Points the context at the motion's first node table. A null motion or one without node data
// gives zero tracks and no type bits, so nodes keep their own pose. The position, angle,
// quaternion and scale evaluators are not touched here; kwPrepareMotion sets them.
void kwMotionFillContext(KwMotionContext& c, const KwMotion* motion, float frame) {
    static const KwMotion empty{nullptr, 0, 0, 0, 0};
    const KwMotion* m = motion ? motion : &empty;
    const std::uint32_t n = m->nodeData ? kwMotionTrackCount(m->trackWord) : 0;
    c.node = static_cast<std::uint8_t*>(m->nodeData);
    c.pointerBytes = n * sizeof(void*);
    c.tableBytes = kwMotionNodeTableBytes(n);
    c.keys = reinterpret_cast<void**>(c.node);
    // A node table is n key pointers followed by n key counts. With three tracks and 8-byte
    // pointers the counts start at byte 24.
    c.counts = c.node ? reinterpret_cast<std::uint32_t*>(c.node + c.pointerBytes) : nullptr;
    c.frame = frame;
    c.frameCount = m->frameCount;
    c.track = 0;
    c.typeBits = m->nodeData ? m->typeBits : 0;
    switch (kwMotionInterpolation(m->trackWord)) {
    case 1: c.vectorInterpolator = kwInterpolateVectorKeysSpline; break;
    case 2: c.vectorInterpolator = kwInterpolateVectorKeysPlanar; break;
    default: c.vectorInterpolator = kwInterpolateVectorKeysLinear; break;
    }
    c.angleInterpolator = kwInterpolateAngleKeys;
    c.singleAngleInterpolator = kwInterpolateSingleAngleKeys;
    c.trackCount = n;
    // A limit of 0 means the node count is unknown and turns the end-of-motion checks off.
    c.nodeLimit = m->nodeData ? m->nodeCount : 0;
    c.nodeIndex = 0;
    c.overrunReported = false;
}

// True when the context's current node table exists.
bool kwMotionNodeAvailable(KwMotionContext& c) {
    if (!c.node) return false;
    if (c.nodeLimit != 0 && c.nodeIndex >= c.nodeLimit) {
        // Reported once per fill of the context, not once per surplus node.
        if (!c.overrunReported) {
            c.overrunReported = true;
            kwModelDiagnostic("motion of %u nodes walked over a tree with more nodes; the rest keep their pose",
                              c.nodeLimit);
        }
        return false;
    }
    return true;
}

// Moves to the next node's table and restarts at its first track. With a limit of 3 the index goes
// 0, 1, 2, 3 and stays at 3, where kwMotionNodeAvailable refuses to read.
void kwMotionStepContext(KwMotionContext& c) {
    c.track = 0;
    if (!c.node) return;
    if (c.nodeLimit != 0 && c.nodeIndex >= c.nodeLimit) return;  // stays past the end, reads nothing
    ++c.nodeIndex;
    c.node += c.tableBytes;
    c.keys = reinterpret_cast<void**>(c.node);
    c.counts = reinterpret_cast<std::uint32_t*>(c.node + c.pointerBytes);
}

// The key array and count of the next track; false (index still advanced)
// for a missing track, a node past the motion's end or a track past the count.
bool kwMotionTakeTrack(KwMotionContext& c, const void** keys, std::uint32_t* count) {
    if (!kwMotionNodeAvailable(c) || c.track >= c.trackCount) {
        // The index advances even on failure so that the node's later tracks keep their places in
        // the table.
        ++c.track;
        return false;
    }
    const std::uint32_t t = c.track++;
    *keys = c.keys[t];
    *count = c.counts[t];
    // A null key array or a zero count marks a track this node does not have; the caller then uses
    // the node's own value.
    return *keys && *count;
}

// Works for the different key types because each begins with its 32-bit frame number; keySize is
// the stride between keys.
std::uint32_t kwMotionKeyFrame(const void* keys, std::size_t keySize, std::uint32_t i) {
    std::uint32_t frame;
    std::memcpy(&frame, static_cast<const std::uint8_t*>(keys) + keySize * i, 4);
    return frame;
}

template <class Key>
const Key& kwMotionKeyAt(const void* keys, std::uint32_t i) {
    return static_cast<const Key*>(keys)[i];
}

float kwMotionSwapFloat(float value, int swap) {
    if (!swap) return value;
    std::uint32_t bits;
    std::memcpy(&bits, &value, 4);
    bits = kwSwapBytes32(bits);
    std::memcpy(&value, &bits, 4);
    return value;
}

// Takes the rotation from the node's own pose. The form tells the caller how to read it: 0 is
// angles in Z, Y, X order, 1 is angles in Y, X, Z order, 2 is a quaternion with w first. A null
// quaternion pointer forces an angle form.
void kwMotionNodeRotation(const KwObject* node, std::int32_t* angles, float* quaternion, int* form) {
    if ((node->flags & kKwObjectQuaternion) && quaternion) {
        quaternion[0] = node->w;
        std::memcpy(quaternion + 1, node->angles, 12);
        *form = 2;
    } else {
        for (int i = 0; i < 3; ++i) angles[i] = node->angles[i];
        *form = (node->flags & kKwObjectOrderYXZ) ? 1 : 0;
    }
}

// Evaluates one node in the given context and steps that context to the next node. Tracks are
// taken in the order position, rotation, scale, which must match the table. Whatever the motion
// does not supply comes from the node's own pose. Returns the rotation form.
int kwMotionEvaluateIn(KwMotionContext& c, const KwObject* node, float* position, std::int32_t* angles,
                       float* quaternion, float* scale, bool quaternions) {
    KwMotionContext* saved = kwCurrentMotionContext;
    // The track evaluators read the current context and not a parameter, so it is switched for the
    // call and put back on both exits.
    kwCurrentMotionContext = &c;
    int form = 0;
    // A node with this flag has no table in the motion: it returns its own pose and the context is
    // not stepped. Stepping here would shift the tables of the nodes after it.
    if (node->flags & kKwObjectNoMotion) {
        position[0] = node->position.x; position[1] = node->position.y; position[2] = node->position.z;
        kwMotionNodeRotation(node, angles, quaternions ? quaternion : nullptr, &form);
        scale[0] = node->scale.x; scale[1] = node->scale.y; scale[2] = node->scale.z;
        kwCurrentMotionContext = saved;
        return form;
    }
    // A context that was never prepared has null evaluators; the no-track evaluator stands in and
    // the node's pose is used.
    const KwTrackEvaluator positionEval = c.position ? c.position : kwEvaluateNoTrack;
    if (!positionEval(position)) {
        position[0] = node->position.x; position[1] = node->position.y; position[2] = node->position.z;
    }
    if (c.angles || !quaternions) {
        const KwTrackEvaluator angleEval = c.angles ? c.angles : kwEvaluateNoTrack;
        if (angleEval(angles)) form = (node->flags & kKwObjectOrderYXZ) ? 1 : 0;
        else kwMotionNodeRotation(node, angles, quaternions ? quaternion : nullptr, &form);
    } else if (c.quaternion && c.quaternion(quaternion)) {
        form = 2;
    } else {
        kwMotionNodeRotation(node, angles, quaternion, &form);
    }
    const KwTrackEvaluator scaleEval = c.scale ? c.scale : kwEvaluateNoTrack;
    if (!scaleEval(scale)) {
        scale[0] = node->scale.x; scale[1] = node->scale.y; scale[2] = node->scale.z;
    }
    // Stepped once after the node's last track, whether or not the tracks were present.
    kwMotionStepContext(c);
    kwCurrentMotionContext = saved;
    return form;
}

// Multiplies the pose onto the top matrix as translation, then rotation, then scale. The order of
// the calls matters, as matrix products do not commute. Angles are read for forms 0 and 1, the
// quaternion for form 2, so the unused pointer may be null.
void kwMotionApply(const float* position, int form, const std::int32_t* angles, const float* quaternion,
                   const float* scale) {
    KwMatrix* top = kwGetCurrentMatrix();
    kwTranslateMatrix(top, position[0], position[1], position[2]);
    if (form == 2) {
        kwRotateCurrentMatrixByMotionQuaternion(quaternion);
    } else if (form == 1) {
        kwRotateMatrixY(top, angles[1]);
        kwRotateMatrixX(top, angles[0]);
        kwRotateMatrixZ(top, angles[2]);
    } else {
        kwRotateMatrixZ(top, angles[2]);
        kwRotateMatrixY(top, angles[1]);
        kwRotateMatrixX(top, angles[0]);
    }
    kwScaleCurrentMatrix(scale[0], scale[1], scale[2]);
}

// ---- Tree walks ------------------------------------------------------------------------------

enum class KwMotionWalk { Plain, Blended, Shape, BlendedShape };

void kwMotionWalkChain(KwObject* node, KwMotionWalk kind, int swapKeys, bool hook, int depth);

// Draws one node's model in a shape walk, through a model record whose
// vertex list is the morphed one: the shared model is never changed.
void kwMotionDrawShapeNode(KwObject* node, bool blended, int swapKeys) {
    KwModel* model = static_cast<KwModel*>(kwNodeConsoleModel(node));
    // A node with this flag has no table in the shape motion, so its model is drawn unmorphed and
    // the shape context is not stepped.
    if (node->flags & kKwObjectNoShape) {
        if (model && !(node->flags & kKwObjectHidden) && kwCurrentModelDraw) kwCurrentModelDraw(model);
        return;
    }
    // A hidden node or one without a model still owns a shape table, so the context steps although
    // nothing is drawn.
    if (!model || (node->flags & kKwObjectHidden)) {
        if (blended) kwStepBlendedShapeMotionContext();
        else if (kwCurrentShapeContext) kwMotionStepContext(*kwCurrentShapeContext);
        return;
    }
    // The morph must come before the step, because it reads the tables of the node the context
    // stands on.
    std::uint32_t* list = blended ? kwMorphBlendedModelVertices(model, swapKeys) : kwMorphModelVertices(model, swapKeys);
    if (blended) kwStepBlendedShapeMotionContext();
    else if (kwCurrentShapeContext) kwMotionStepContext(*kwCurrentShapeContext);
    // The copied record lives on the stack, so the draw function must not keep its address after
    // it returns.
    KwModel posed = *model;
    posed.vertexList = list;
    // The known word count belongs to the model's own list. With 0, kwMotionMorph for one falls
    // back to the general chunk-list maximum.
    if (list != model->vertexList) posed.vertexWords = 0;
    if (kwCurrentModelDraw) kwCurrentModelDraw(&posed);
}

// Handles one node and then its children, all under the node's matrix. The transform has to be
// applied before the hook and the draw, and the children are walked before the pop so that they
// inherit it.
void kwMotionWalkNode(KwObject* node, KwMotionWalk kind, int swapKeys, bool hook, int depth) {
    const bool pushed = kwPushMatrixStack() != 0;
    if (kind == KwMotionWalk::Plain || kind == KwMotionWalk::Shape) kwApplyMotionNodeTransform(node);
    else kwApplyBlendedMotionNodeTransform(node);
    // Runs with the node's matrix on top of the stack and before its model is drawn.
    if (hook && kwNodeHook) kwNodeHook(node);
    if (kind == KwMotionWalk::Shape || kind == KwMotionWalk::BlendedShape) {
        kwMotionDrawShapeNode(node, kind == KwMotionWalk::BlendedShape, swapKeys);
    } else if (kwNodeConsoleModel(node) && !(node->flags & kKwObjectHidden) && kwCurrentModelDraw) {
        kwCurrentModelDraw(static_cast<KwModel*>(node->model));
    }
    // Children get the hook in plain and blended walks. In shape walks they do not, even if the
    // parent did.
    if (node->child) kwMotionWalkChain(node->child, kind, swapKeys, kind == KwMotionWalk::Plain || kind == KwMotionWalk::Blended, depth + 1);
    // Popped only if the push succeeded, which keeps pushes and pops balanced when the stack is
    // full.
    if (pushed) kwPopMatrixStack();
}

// Walks a sibling chain, calling back into kwMotionWalkNode for the children. The depth limit and
// the limit of 1048576 siblings end the walk on a tree whose links form a loop.
void kwMotionWalkChain(KwObject* node, KwMotionWalk kind, int swapKeys, bool hook, int depth) {
    if (depth > kKwObjectTreeDepthLimit) {
        kwModelDiagnostic("motion walk: object tree nests too deep");
        return;
    }
    std::uint32_t visits = 0;
    for (; node; node = node->sibling) {
        if (++visits > (1u << 20)) {
            kwModelDiagnostic("motion walk: sibling chain too long");
            return;
        }
        kwMotionWalkNode(node, kind, swapKeys, hook, depth);
    }
}

// One vertex record of a shape-motion chunk: words per vertex and whether it
// carries a normal (0 words for types a shape motion does not know).
std::uint32_t kwMotionShapeVertexWords(std::uint32_t type, bool* normal) {
    *normal = false;
    // The first three words are the position. In the types with a normal, the next three words are
    // the normal, which is why kwMotionMorph reads it at offset 3.
    switch (type) {
    case 0x22: return 3;
    case 0x23: case 0x24: return 4;
    case 0x29: *normal = true; return 6;
    case 0x2A: case 0x2B: case 0x2C: *normal = true; return 7;
    default: return 0;
    }
}

// What one shape motion supplies for the current node. Null key pointers mean that the vertices
// keep their own positions or normals.
struct KwMotionMorphSide {
    const KwPointsKey* pointKeys = nullptr;
    std::uint32_t pointCount = 0;
    const KwPointsKey* normalKeys = nullptr;
    std::uint32_t normalCount = 0;
    KwMotionKeySearch points{};
    KwMotionKeySearch normals{};
};

// Takes the vertex track first and the normal track second, as the table holds them, and only for
// type bits that are set. The key search is done once here and its result is reused for the node's
// whole vertex list.
void kwMotionTakeShapeTracks(KwMotionContext* c, KwMotionMorphSide& side) {
    if (!c) return;
    const void* keys = nullptr;
    std::uint32_t count = 0;
    if (c->typeBits & kKwMotionVertices) {
        if (kwMotionTakeTrack(*c, &keys, &count)) {
            side.pointKeys = static_cast<const KwPointsKey*>(keys);
            side.pointCount = count;
            side.points = kwFindMotionKeys(keys, sizeof(KwPointsKey), count, c->frame);
        }
    }
    if (c->typeBits & kKwMotionNormals) {
        if (kwMotionTakeTrack(*c, &keys, &count)) {
            side.normalKeys = static_cast<const KwPointsKey*>(keys);
            side.normalCount = count;
            side.normals = kwFindMotionKeys(keys, sizeof(KwPointsKey), count, c->frame);
        }
    }
}

// value of side at vertex j, or own when the side has no such track.
void kwMotionMorphValue(const KwPointsKey* keys, const KwMotionKeySearch& s, std::uint32_t j, const float* own,
                        int swap, float* out) {
    if (!keys) {
        out[0] = own[0]; out[1] = own[1]; out[2] = own[2];
        return;
    }
    const KwVector* a = keys[s.first].points;
    const KwVector* b = keys[s.second].points;
    // A key may carry no point array; the vertex then keeps its own value instead of blending with
    // nothing.
    if (!a || !b) {
        out[0] = own[0]; out[1] = own[1]; out[2] = own[2];
        return;
    }
    const float t = s.fraction;
    const float av[3] = {kwMotionSwapFloat(a[j].x, swap), kwMotionSwapFloat(a[j].y, swap), kwMotionSwapFloat(a[j].z, swap)};
    const float bv[3] = {kwMotionSwapFloat(b[j].x, swap), kwMotionSwapFloat(b[j].y, swap), kwMotionSwapFloat(b[j].z, swap)};
    // Plain linear blend: with a = 2, b = 6 and t = 0.25 the result is 2 * 0.75 + 6 * 0.25 = 3.
    for (int i = 0; i < 3; ++i) out[i] = av[i] * (1.0f - t) + bv[i] * t;
}

// Builds a morphed copy of the model's vertex list from one side or two weighted sides. Returns
// the model's own list when no side has keys or when the list check refuses it, so the caller can
// compare pointers to see whether a copy was made.
std::uint32_t* kwMotionMorph(const KwModel* model, KwMotionMorphSide* sides, int sideCount, float blend, int swap) {
    bool any = false;
    for (int i = 0; i < sideCount; ++i) any = any || sides[i].pointKeys || sides[i].normalKeys;
    if (!any) return model->vertexList;

    const std::uint32_t* list = model->vertexList;
    KwChunkListInfo info;
    const std::size_t capacity = model->vertexWords ? model->vertexWords : kKwChunkListMaxWords;
    // The check also yields the list's length in words, which bounds the walk and sizes the
    // output. It must pass before a chunk header is trusted below.
    if (!kwCheckChunkVertexList(list, capacity, &info)) {
        kwModelDiagnostic("shape motion: vertex list refused (%s); drawn unmorphed", info.error ? info.error : "?");
        return model->vertexList;
    }
    std::uint32_t* out = gKwMotionMorphBuffer;
    // The length is in words and the buffer size in bytes, hence the factor 4. A list that does
    // not fit goes to the vector, which only grows and is reused by later morphs.
    if (!out || info.words * 4 > gKwMotionMorphBytes) {
        if (gKwMotionMorphOversize.size() < info.words) gKwMotionMorphOversize.resize(info.words);
        out = gKwMotionMorphOversize.data();
    }
    std::size_t at = 0;
    std::uint32_t j = 0;  // position / normal index through the whole model
    while (at < info.words) {
        const std::uint32_t header = list[at];
        out[at] = header;
        // The end marker is copied before the loop stops, so the output is a terminated list too.
        if ((header & 0xFFu) == kKwChunkEnd) break;
        // The upper half of the header is the chunk size without the header word. 0x00070029 gives
        // 8 words: header, count word and one vertex of 6 words.
        const std::size_t size = (header >> 16) + 1;
        bool hasNormal = false;
        const std::uint32_t per = kwMotionShapeVertexWords(header & 0xFFu, &hasNormal);
        // A chunk of fewer than two words has no count word to read, so it is copied like an
        // unknown type.
        if (per == 0 || size < 2) {
            std::memcpy(out + at, list + at, size * 4);  // not a shape chunk: copied as it stands
            at += size;
            continue;
        }
        out[at + 1] = list[at + 1];
        // The vertex count sits in the upper half of the word; the lower half travels along
        // unchanged in the copy above.
        const std::uint32_t count = list[at + 1] >> 16;
        std::size_t v = at + 2;
        // Words of the chunk past its vertices are copied as they stand.
        std::memcpy(out + v, list + v, (size - 2) * 4);
        // The second condition stops at the chunk's end if the count claims more vertices than the
        // chunk holds. The index j is not reset between chunks, since the key arrays number the
        // vertices across the whole model.
        for (std::uint32_t k = 0; k < count && v + per <= at + size; ++k, ++j, v += per) {
            float own[3], result[3] = {0, 0, 0};
            std::memcpy(own, list + v, 12);
            for (int s = 0; s < sideCount; ++s) {
                float value[3];
                kwMotionMorphValue(sides[s].pointKeys, sides[s].points, j, own, swap, value);
                // The weights of two sides add up to 1, and a side without keys contributes the
                // vertex's own value. With blend 0.25, own x = 4 on the first side and a key value
                // of 8 on the second, x becomes 4 * 0.75 + 8 * 0.25 = 5.
                const float w = sideCount == 1 ? 1.0f : (s == 0 ? 1.0f - blend : blend);
                for (int i = 0; i < 3; ++i) result[i] += value[i] * w;
            }
            std::memcpy(out + v, result, 12);
            if (hasNormal) {
                std::memcpy(own, list + v + 3, 12);
                float normal[3] = {0, 0, 0};
                for (int s = 0; s < sideCount; ++s) {
                    float value[3];
                    kwMotionMorphValue(sides[s].normalKeys, sides[s].normals, j, own, swap, value);
                    const float w = sideCount == 1 ? 1.0f : (s == 0 ? 1.0f - blend : blend);
                    for (int i = 0; i < 3; ++i) normal[i] += value[i] * w;
                }
                std::memcpy(out + v + 3, normal, 12);
            }
        }
        at += size;
    }
    return out;
}

} // namespace

KwMotionContext* kwMainMotionContext() { return &gKwMotionMain; }
KwMotionContext* kwSecondMotionContext() { return &gKwMotionSecond; }
KwMotionContext* kwFirstShapeContext() { return &gKwMotionShapeFirst; }
KwMotionContext* kwSecondShapeContext() { return &gKwMotionShapeSecond; }
void kwSetNodeHook(KwNodeHook hook) { kwNodeHook = hook; }

// The caller keeps ownership, and the buffer must stay valid while shape motions are drawn. A null
// buffer counts as 0 bytes, which sends morphs to the growing vector.
void kwSetMorphBuffer(void* buffer, std::size_t bytes) {
    gKwMotionMorphBuffer = static_cast<std::uint32_t*>(buffer);
    gKwMotionMorphBytes = buffer ? bytes : 0;
}
std::uint32_t* kwMorphBuffer() { return gKwMotionMorphBuffer; }
std::size_t kwMorphBufferBytes() { return gKwMotionMorphBytes; }
std::uint32_t kwMotionDiagnosticCount() { return kwModelDiagnosticCount(); }

// ---- Context ------------------------------------------------------------------------------------

void kwSetMotionContext(const KwMotion* motion, float frame) { kwMotionFillContext(kwMotionCurrent(), motion, frame); }

// Fills the current context and selects its evaluators from the motion's type bits, so the right
// context must be made current first. A type without its bit gets the no-track evaluator, which
// leaves the track index alone.
void kwPrepareMotion(const KwMotion* motion, float frame) {
    KwMotionContext& c = kwMotionCurrent();
    kwMotionFillContext(c, motion, frame);
    c.position = (c.typeBits & kKwMotionPosition) ? kwEvaluateVectorTrack : kwEvaluateNoTrack;
    // Angles win when both rotation bits are set. For a quaternion motion the angle evaluator must
    // be null, because kwMotionEvaluateIn tests it first to choose the rotation path.
    if (c.typeBits & kKwMotionAngles) {
        c.angles = kwEvaluateAngleTrack;
        c.quaternion = nullptr;
    } else if (c.typeBits & kKwMotionQuaternion) {
        c.angles = nullptr;
        c.quaternion = kwEvaluateQuaternionTrack;
    } else {
        c.angles = kwEvaluateNoTrack;
        c.quaternion = nullptr;
    }
    c.scale = (c.typeBits & kKwMotionScale) ? kwEvaluateVectorTrack : kwEvaluateNoTrack;
}

// Needs no evaluators: the morph takes the vertex and normal tracks from the context directly.
void kwSetShapeMotionContext(const KwMotion* shape, float frame) {
    if (!kwCurrentShapeContext) kwCurrentShapeContext = &gKwMotionShapeFirst;
    kwMotionFillContext(*kwCurrentShapeContext, shape, frame);
}

// Rewinds both shape contexts to the first node. A null pair leaves both empty, so models are
// drawn with their own vertices.
void kwSetBlendedShapeMotionContext(const KwMotionPair* shapes, float blend) {
    kwMotionFillContext(gKwMotionShapeFirst, shapes ? shapes->first : nullptr, shapes ? shapes->frameFirst : 0.0f);
    kwMotionFillContext(gKwMotionShapeSecond, shapes ? shapes->second : nullptr, shapes ? shapes->frameSecond : 0.0f);
    kwShapeBlendFactor = blend;
    kwCurrentShapeContext = &gKwMotionShapeFirst;
}

// Both contexts step together so that the two shapes describe the same node.
void kwStepBlendedShapeMotionContext() {
    kwMotionStepContext(gKwMotionShapeFirst);
    kwMotionStepContext(gKwMotionShapeSecond);
}

// ---- Track evaluators ------------------------------------------------------------------------

int kwEvaluateVectorTrack(void* out) {
    KwMotionContext& c = kwMotionCurrent();
    const void* keys;
    std::uint32_t count;
    // On failure the output is left untouched and 0 tells the caller to fill in its default.
    if (!kwMotionTakeTrack(c, &keys, &count)) return 0;
    c.vectorInterpolator(keys, count, c.frame, static_cast<float*>(out));
    return 1;
}

int kwEvaluateAngleTrack(void* out) {
    KwMotionContext& c = kwMotionCurrent();
    const void* keys;
    std::uint32_t count;
    if (!kwMotionTakeTrack(c, &keys, &count)) return 0;
    c.angleInterpolator(keys, count, c.frame, static_cast<std::int32_t*>(out));
    return 1;
}

int kwEvaluateSingleAngleTrack(void* out) {
    KwMotionContext& c = kwMotionCurrent();
    const void* keys;
    std::uint32_t count;
    if (!kwMotionTakeTrack(c, &keys, &count)) return 0;
    c.singleAngleInterpolator(keys, count, c.frame, static_cast<std::int32_t*>(out));
    return 1;
}

int kwEvaluateQuaternionTrack(void* out) {
    KwMotionContext& c = kwMotionCurrent();
    const void* keys;
    std::uint32_t count;
    if (!kwMotionTakeTrack(c, &keys, &count)) return 0;
    kwInterpolateQuaternionKeys(keys, count, c.frame, static_cast<float*>(out));
    return 1;
}

// Takes no track, unlike an evaluator that meets an empty one, because a type without its bit has
// no place in the table.
int kwEvaluateNoTrack(void*) { return 0; }

// ---- Key search and interpolation -------------------------------------------------------------

KwMotionKeySearch kwFindMotionKeys(const void* keys, std::size_t keySize, std::uint32_t count, float frame) {
    KwMotionKeySearch r{0, 0, 0.0f};
    // With no keys the result is index 0, so callers must check the count before they read a key.
    if (!keys || count == 0) return r;
    // Truncate toward zero as an unsigned number; negative (and NaN) frames
    // convert to 0 and huge ones to the largest frame, as a saturating
    // conversion does, instead of an undefined one.
    std::uint32_t k = 0;
    // The constant rounds to 4294967296 as a float, so the cast in the next branch sees only
    // values that fit in 32 bits.
    if (frame >= 4294967295.0f) k = 0xFFFFFFFFu;
    else if (frame > 0.0f) k = static_cast<std::uint32_t>(frame);
    std::uint32_t lo = 0;
    if (count > 1) {
        std::uint32_t hi = count;
        // Binary search for the last key at or before the frame; key frames must ascend. With keys
        // at 0, 10, 20 and frame 12.5, k is 12: mid 1 raises lo to 1, mid 2 lowers hi to 2, so the
        // first key is 1 and the second 2.
        while (hi - lo > 1) {
            const std::uint32_t mid = (lo + hi) / 2;
            if (kwMotionKeyFrame(keys, keySize, mid) <= k) lo = mid;
            else hi = mid;
        }
    }
    r.first = lo;
    // The last key pairs with key 0. A single key pairs with itself, so its value comes out
    // whatever the fraction is.
    r.second = lo < count - 1 ? lo + 1 : 0;
    const std::uint32_t a = kwMotionKeyFrame(keys, keySize, r.first);
    const std::int32_t d = static_cast<std::int32_t>(kwMotionKeyFrame(keys, keySize, r.second) - a);
    const float offset = frame - static_cast<float>(a);
    // Frame 12.5 between keys at 10 and 20 gives 2.5 / 10 = 0.25. After the wrap to key 0 the
    // difference is not positive, so the raw offset is used and no division by zero can occur;
    // exactly on the last key it is 0.
    r.fraction = d > 0 ? offset / static_cast<float>(d) : offset;
    return r;
}

void kwInterpolateVectorKeysLinear(const void* keys, std::uint32_t count, float frame, float* out) {
    const KwMotionKeySearch s = kwFindMotionKeys(keys, sizeof(KwVectorKey), count, frame);
    const auto& a = kwMotionKeyAt<KwVectorKey>(keys, s.first);
    const auto& b = kwMotionKeyAt<KwVectorKey>(keys, s.second);
    out[0] = a.x + s.fraction * (b.x - a.x);
    out[1] = a.y + s.fraction * (b.y - a.y);
    out[2] = a.z + s.fraction * (b.z - a.z);
}

// Interpolates as the linear version does and then forces z to 0, whatever the keys hold.
void kwInterpolateVectorKeysPlanar(const void* keys, std::uint32_t count, float frame, float* out) {
    kwInterpolateVectorKeysLinear(keys, count, frame, out);
    out[2] = 0.0f;
}

// Catmull-Rom curve through the keys: it passes through p1 at t = 0 and p2 at t = 1, while p0 and
// p3 shape the tangents.
void kwInterpolateVectorKeysSpline(const void* keys, std::uint32_t count, float frame, float* out) {
    const KwMotionKeySearch s = kwFindMotionKeys(keys, sizeof(KwVectorKey), count, frame);
    const std::uint32_t i = s.first;
    // Neighbours wrap around the key array: with 4 keys and i = 0 the previous key is 3. Adding
    // count before subtracting 1 keeps the unsigned value from going below zero.
    const auto& p0 = kwMotionKeyAt<KwVectorKey>(keys, (i + count - 1) % count);
    const auto& p1 = kwMotionKeyAt<KwVectorKey>(keys, i);
    const auto& p2 = kwMotionKeyAt<KwVectorKey>(keys, (i + 1) % count);
    const auto& p3 = kwMotionKeyAt<KwVectorKey>(keys, (i + 2) % count);
    const std::int32_t d = static_cast<std::int32_t>(p2.frame - p1.frame);
    const float offset = frame - static_cast<float>(p1.frame);
    const float t = d > 0 ? offset / static_cast<float>(d) : offset;
    const float t2 = t * t, t3 = t2 * t;
    // The four weights add up to 1. At t = 0.5 they are -0.0625, 0.5625, 0.5625 and -0.0625.
    const float w0 = (2 * t2 - t3 - t) / 2;
    const float w1 = 1.5f * t3 - 2.5f * t2 + 1;
    const float w2 = 2 * t2 - 1.5f * t3 + 0.5f * t;
    const float w3 = (t3 - t2) / 2;
    out[0] = w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x;
    out[1] = w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y;
    out[2] = w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z;
}

namespace {
std::int32_t kwMotionAngleLerp(std::int32_t a, std::int32_t b, float t) {
    // The difference is cut to 16 bits, so the angle turns the shorter way round. From 0xF000 to
    // 0x1000 the step is +0x2000, not -0xE000; halfway gives 0x10000, the same angle as 0. The
    // unsigned subtraction avoids signed overflow.
    const auto delta = static_cast<std::int16_t>(static_cast<std::uint32_t>(b) - static_cast<std::uint32_t>(a));
    return static_cast<std::int32_t>(static_cast<float>(delta) * t + static_cast<float>(a));
}
} // namespace

void kwInterpolateAngleKeys(const void* keys, std::uint32_t count, float frame, std::int32_t* out) {
    const KwMotionKeySearch s = kwFindMotionKeys(keys, sizeof(KwAngleKey), count, frame);
    const auto& a = kwMotionKeyAt<KwAngleKey>(keys, s.first);
    const auto& b = kwMotionKeyAt<KwAngleKey>(keys, s.second);
    out[0] = kwMotionAngleLerp(a.x, b.x, s.fraction);
    out[1] = kwMotionAngleLerp(a.y, b.y, s.fraction);
    out[2] = kwMotionAngleLerp(a.z, b.z, s.fraction);
}

void kwInterpolateSingleAngleKeys(const void* keys, std::uint32_t count, float frame, std::int32_t* out) {
    const KwMotionKeySearch s = kwFindMotionKeys(keys, sizeof(KwSingleAngleKey), count, frame);
    out[0] = kwMotionAngleLerp(kwMotionKeyAt<KwSingleAngleKey>(keys, s.first).angle,
                               kwMotionKeyAt<KwSingleAngleKey>(keys, s.second).angle, s.fraction);
}

void kwInterpolateQuaternionKeys(const void* keys, std::uint32_t count, float frame, float* out) {
    const KwMotionKeySearch s = kwFindMotionKeys(keys, sizeof(KwQuaternionKey), count, frame);
    const auto& a = kwMotionKeyAt<KwQuaternionKey>(keys, s.first);
    const auto& b = kwMotionKeyAt<KwQuaternionKey>(keys, s.second);
    // Reordered to real part first, the layout that kwBlendQuaternions output and the matrix
    // rotation share.
    const float qa[4] = {a.real, a.x, a.y, a.z};
    const float qb[4] = {b.real, b.x, b.y, b.z};
    kwBlendQuaternions(qa, qb, s.fraction, out);
}

// Normalised linear blend of two quaternions. The result is built in a local array first, so out
// may be the same array as either input.
void kwBlendQuaternions(const float* first, const float* second, float t, float* out) {
    const float dot = first[0] * second[0] + first[1] * second[1] + first[2] * second[2] + first[3] * second[3];
    // A quaternion and its negative are the same rotation. Flipping the second one when the dot
    // product is not positive blends along the shorter arc.
    const float sb = dot > 0.0f ? t : -t;
    float q[4];
    for (int i = 0; i < 4; ++i) q[i] = (1.0f - t) * first[i] + sb * second[i];
    const float length = std::sqrt(q[0] * q[0] + q[1] * q[1] + q[2] * q[2] + q[3] * q[3]);
    // A zero-length sum is passed on undivided, which avoids a division by zero.
    for (int i = 0; i < 4; ++i) out[i] = length > 0.0f ? q[i] / length : q[i];
}

// ---- Quaternion helpers -------------------------------------------------------------------------

void kwAnglesToQuaternion(const std::int32_t* angles, float* q) {
    // A quaternion is built from half angles. The result has w first and corresponds to form 0,
    // the Z, Y, X order of kwMotionApply.
    const Angle hx = angles[0] >> 1, hy = angles[1] >> 1, hz = angles[2] >> 1;
    const float sx = kwGetSine(hx), cx = kwGetCosine(hx);
    const float sy = kwGetSine(hy), cy = kwGetCosine(hy);
    const float sz = kwGetSine(hz), cz = kwGetCosine(hz);
    q[0] = cx * cy * cz + sx * sy * sz;
    q[1] = sx * cy * cz - cx * sy * sz;
    q[2] = cx * sy * cz + sx * cy * sz;
    q[3] = cx * cy * sz - sx * sy * cz;
}

void kwAnglesToQuaternionYXZ(const std::int32_t* angles, float* q) {
    // The same half-angle products with other signs, for form 1, the Y, X, Z order. Using the
    // wrong one of the two functions changes the pose as soon as more than one angle is non-zero.
    const Angle hx = angles[0] >> 1, hy = angles[1] >> 1, hz = angles[2] >> 1;
    const float sx = kwGetSine(hx), cx = kwGetCosine(hx);
    const float sy = kwGetSine(hy), cy = kwGetCosine(hy);
    const float sz = kwGetSine(hz), cz = kwGetCosine(hz);
    q[0] = cx * cy * cz + sx * sy * sz;
    q[1] = sx * cy * cz + cx * sy * sz;
    q[2] = cx * sy * cz - sx * cy * sz;
    q[3] = cx * cy * sz - sx * sy * cz;
}

void kwRotateCurrentMatrixByMotionQuaternion(const float* q) {
    KwMatrix* top = kwGetCurrentMatrix();
    if (!top || !q) return;
    KwMatrix44 r44;
    // Motion quaternions store w first, while this call takes x, y, z and then w.
    kwMakeQuaternionMatrix4x4(&r44, q[1], q[2], q[3], q[0]);
    KwMatrix r;
    kwConvertMatrixFrom4x4(&r, &r44);
    kwMultiplyMatrix(top, top, &r);
}

// ---- Node evaluation ------------------------------------------------------------------------------

int kwEvaluateMotionNode(const KwObject* node, float* position, std::int32_t* angles, float* quaternion, float* scale) {
    return kwMotionEvaluateIn(kwMotionCurrent(), node, position, angles, quaternion, scale, true);
}

// Variant for callers that want angles: with no quaternion buffer passed on, the returned form is
// 0 or 1.
int kwEvaluateMotionNodeAngles(const KwObject* node, float* position, std::int32_t* angles, float* scale) {
    return kwMotionEvaluateIn(kwMotionCurrent(), node, position, angles, nullptr, scale, false);
}

// Evaluates the node in both contexts, which steps both, and mixes the poses by
// kwMotionBlendFactor. The result is in quaternion form, so it returns 2.
int kwEvaluateBlendedMotionNode(const KwObject* node, float* position, float* scale, float* quaternion) {
    float pa[3], pb[3], sa[3], sb[3], qa[4], qb[4];
    std::int32_t aa[3], ab[3];
    const int formB = kwMotionEvaluateIn(gKwMotionSecond, node, pb, ab, qb, sb, true);
    const int formA = kwMotionEvaluateIn(gKwMotionMain, node, pa, aa, qa, sa, true);
    // The two motions may deliver different forms, and angles in different orders cannot be mixed
    // directly. Both are turned into quaternions first.
    if (formA == 0) kwAnglesToQuaternion(aa, qa);
    else if (formA == 1) kwAnglesToQuaternionYXZ(aa, qa);
    if (formB == 0) kwAnglesToQuaternion(ab, qb);
    else if (formB == 1) kwAnglesToQuaternionYXZ(ab, qb);
    const float b = kwMotionBlendFactor;
    for (int i = 0; i < 3; ++i) {
        position[i] = (1.0f - b) * pa[i] + b * pb[i];
        scale[i] = (1.0f - b) * sa[i] + b * sb[i];
    }
    kwBlendQuaternions(qa, qb, b, quaternion);
    kwCurrentMotionContext = &gKwMotionMain;
    return 2;
}

void kwApplyMotionNodeTransform(const KwObject* node) {
    float position[3], quaternion[4], scale[3];
    std::int32_t angles[3];
    const int form = kwEvaluateMotionNode(node, position, angles, quaternion, scale);
    kwMotionApply(position, form, angles, quaternion, scale);
}

void kwApplyBlendedMotionNodeTransform(const KwObject* node) {
    float position[3], quaternion[4], scale[3];
    kwEvaluateBlendedMotionNode(node, position, scale, quaternion);
    kwMotionApply(position, 2, nullptr, quaternion, scale);
}

// ---- Morphs ------------------------------------------------------------------------------------------

std::uint32_t* kwMorphModelVertices(const KwModel* model, int swapKeys) {
    if (!model || !model->vertexList) return nullptr;
    KwMotionMorphSide side;
    // Uses the current shape context and takes its tracks but does not step it; the walk does that
    // after the morph.
    kwMotionTakeShapeTracks(kwCurrentShapeContext, side);
    return kwMotionMorph(model, &side, 1, 0.0f, swapKeys);
}

std::uint32_t* kwMorphBlendedModelVertices(const KwModel* model, int swapKeys) {
    if (!model || !model->vertexList) return nullptr;
    KwMotionMorphSide sides[2];
    kwMotionTakeShapeTracks(&gKwMotionShapeFirst, sides[0]);
    kwMotionTakeShapeTracks(&gKwMotionShapeSecond, sides[1]);
    return kwMotionMorph(model, sides, 2, kwShapeBlendFactor, swapKeys);
}

// ---- Drawing -------------------------------------------------------------------------------------------

int kwDrawChunkModelCallback(KwModel* model) {
    // The vertices are moved into view space here, so the device's world
    // matrix must be the identity, whatever a screen-space draw (sprites, the
    // HUD) left there before this tree.
    kwUploadWorldMatrix(&kwIdentityMatrix4x4());
    return kwDrawChunkNodeCulled(model);
}

// Expects the main context to be prepared and kwCurrentModelDraw to be set. The walk leaves the
// context past the visited nodes, so prepare it again before another draw.
void kwDrawMotionObjectTree(KwObject* object) {
    kwCurrentMotionContext = &gKwMotionMain;
    kwMotionWalkChain(object, KwMotionWalk::Plain, 0, true, 0);
    kwCurrentMotionContext = &gKwMotionMain;
}

void kwDrawMotion(const KwMotion* motion, KwObject* object, float frame) {
    kwCurrentMotionContext = &gKwMotionMain;
    kwPrepareMotion(motion, frame);
    kwCurrentModelDraw = kwDrawChunkModelCallback;
    kwDrawMotionObjectTree(object);
}

// Resets the chunk draw state first, then draws through kwDrawChunkModelLists in place of the
// culling callback.
void kwDrawMotionUnculled(KwObject* object, const KwMotion* motion, float frame) {
    kwCurrentMotionContext = &gKwMotionMain;
    kwResetChunkDrawState();
    kwPrepareMotion(motion, frame);
    kwCurrentModelDraw = kwDrawChunkModelLists;
    kwDrawMotionObjectTree(object);
}

namespace {
// kwPrepareMotion works on the current context, so the pointer is moved to the second one and then
// back. The main context comes last so that it is current afterwards. A null pair prepares two
// empty motions.
void kwMotionPreparePair(const KwMotionPair* pair, float blend) {
    kwCurrentMotionContext = &gKwMotionSecond;
    kwPrepareMotion(pair ? pair->second : nullptr, pair ? pair->frameSecond : 0.0f);
    kwCurrentMotionContext = &gKwMotionMain;
    kwPrepareMotion(pair ? pair->first : nullptr, pair ? pair->frameFirst : 0.0f);
    kwMotionBlendFactor = blend;
}
} // namespace

void kwDrawBlendedMotionObjectTree(KwObject* object) {
    kwMotionWalkChain(object, KwMotionWalk::Blended, 0, true, 0);
    kwCurrentMotionContext = &gKwMotionMain;
}

// Prepares the pair, sets the draw function and then walks; the walk relies on both being in
// place.
void kwDrawBlendedMotion(const KwMotionPair* pair, KwObject* object, float blend, KwModelDrawFunction draw) {
    kwMotionPreparePair(pair, blend);
    kwCurrentModelDraw = draw;
    kwDrawBlendedMotionObjectTree(object);
}

void kwDrawBlendedChunkMotion(const KwMotionPair* pair, KwObject* object, float blend) {
    kwDrawBlendedMotion(pair, object, blend, kwDrawChunkModelCallback);
}

// Passes no hook permission to the top chain, so the node hook does not run in this walk. Both the
// motion and the shape context must be set beforehand.
void kwDrawShapeMotionObjectTree(KwObject* object, int swapKeys) {
    kwCurrentMotionContext = &gKwMotionMain;
    kwMotionWalkChain(object, KwMotionWalk::Shape, swapKeys, false, 0);
    kwCurrentMotionContext = &gKwMotionMain;
}

void kwDrawShapeMotion(const KwMotion* motion, KwObject* object, const KwMotion* shape, float frame,
                       KwModelDrawFunction draw, int swapKeys) {
    kwCurrentMotionContext = &gKwMotionMain;
    kwPrepareMotion(motion, frame);
    kwCurrentModelDraw = draw;
    // Without a shape this becomes the plain walk, in which the node hook runs for the nodes.
    if (!shape) {
        kwDrawMotionObjectTree(object);
        return;
    }
    // kwSetShapeMotionContext fills whichever shape context is current, so the first one is
    // selected here.
    kwCurrentShapeContext = &gKwMotionShapeFirst;
    kwSetShapeMotionContext(shape, frame);
    kwDrawShapeMotionObjectTree(object, swapKeys);
}

void kwDrawChunkShapeMotion(const KwMotion* motion, KwObject* object, const KwMotion* shape, float frame) {
    kwCurrentMotionContext = &gKwMotionMain;
    kwPrepareMotion(motion, frame);
    kwCurrentModelDraw = kwDrawChunkModelCallback;
    if (!shape) {
        kwDrawMotionObjectTree(object);
        return;
    }
    kwCurrentShapeContext = &gKwMotionShapeFirst;
    kwSetShapeMotionContext(shape, frame);
    // The top-level chain calls the node hook; the children walk without it.
    std::uint32_t visits = 0;
    // Walks the top siblings itself in order to pass the hook flag, with the same limit as
    // kwMotionWalkChain. The 1 asks for the shape keys' floats to be byte-swapped.
    for (KwObject* node = object; node && ++visits <= (1u << 20); node = node->sibling)
        kwMotionWalkNode(node, KwMotionWalk::Shape, 1, true, 0);
    kwCurrentMotionContext = &gKwMotionMain;
}

void kwDrawBlendedShapeMotion(const KwMotionPair* pair, KwObject* object, const KwMotionPair* shapes, float blend,
                              KwModelDrawFunction draw, int swapKeys) {
    kwMotionPreparePair(pair, blend);
    kwCurrentModelDraw = draw;
    if (!shapes) {
        kwDrawBlendedMotionObjectTree(object);
        return;
    }
    // The same blend factor weighs the poses and the shapes, and both shape contexts start at the
    // first node.
    kwSetBlendedShapeMotionContext(shapes, blend);
    kwMotionWalkChain(object, KwMotionWalk::BlendedShape, swapKeys, false, 0);
    kwCurrentMotionContext = &gKwMotionMain;
}

// ---- Camera motions -------------------------------------------------------------------------------------

void kwEvaluateCameraMotion(const KwMotion* motion, float frame, float* position, float* direction,
                            std::int32_t* roll, std::int32_t* viewAngle, const KwCamera* d) {
    kwCurrentMotionContext = &gKwMotionMain;
    // Only the cursor is needed: the evaluators are called directly below, and the motion's first
    // table is read without stepping. Tracks are taken as position, target or direction, roll,
    // view angle, with the others skipped in between.
    kwSetMotionContext(motion, frame);
    KwMotionContext& c = gKwMotionMain;
    const std::uint16_t bits = c.typeBits;
    // Falls back to the camera's position both when the motion has no position type and when the
    // track is empty. The fallback camera must not be null.
    if (!((bits & kKwMotionPosition) && kwEvaluateVectorTrack(position))) {
        position[0] = d->position.x; position[1] = d->position.y; position[2] = d->position.z;
    }
    // The camera has no use for these tracks, but they occupy table places, so the index must pass
    // over them.
    if (bits & kKwMotionAngles) ++c.track;
    if (bits & kKwMotionScale) ++c.track;
    bool haveDirection = false;
    if (bits & kKwMotionTarget) {
        if (kwEvaluateVectorTrack(direction)) {
            // A target is a point, so the evaluated position is subtracted: position (10, 0, 0)
            // and target (10, 0, -50) give direction (0, 0, -50). The position must therefore be
            // final before this step.
            for (int i = 0; i < 3; ++i) direction[i] -= position[i];
            haveDirection = true;
        }
    } else if (bits & kKwMotionDirection) {
        haveDirection = kwEvaluateVectorTrack(direction) != 0;
    }
    if (!haveDirection) {
        direction[0] = d->direction.x; direction[1] = d->direction.y; direction[2] = d->direction.z;
    }
    if (bits & kKwMotionVertices) ++c.track;
    if (bits & kKwMotionNormals) ++c.track;
    if (bits & kKwMotionRoll) {
        if (!kwEvaluateSingleAngleTrack(roll)) *roll = d->roll;
    }
    if (!((bits & kKwMotionViewAngle) && kwEvaluateSingleAngleTrack(viewAngle))) *viewAngle = d->viewAngle;
}

void kwSetViewFromCameraMotion(const KwCamera* camera, const KwMotion* motion, float frame) {
    if (!camera) return;
    // Works on a copy, so the caller's camera stays unchanged and also serves as the fallback for
    // missing tracks.
    KwCamera fresh = *camera;
    float position[3], direction[3];
    kwEvaluateCameraMotion(motion, frame, position, direction, &fresh.roll, &fresh.viewAngle, camera);
    fresh.position = {position[0], position[1], position[2]};
    fresh.direction = {direction[0], direction[1], direction[2]};
    *kwKeptCamera() = *camera;
    // The sign is flipped after evaluation, so it applies to a keyed roll and to the camera's own
    // roll alike. The kept camera above holds the roll unflipped.
    fresh.roll = -fresh.roll;
    kwSetViewFromCamera(&fresh);
}
