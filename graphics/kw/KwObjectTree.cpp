// The object-tree walk and the bounding-sphere view test.
#include "graphics/kw/KwObjectTree.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwModelDiagnostic.h"

#include <cstring>
#include <initializer_list>

namespace {

// Identity until a node with kKwObjectSaveBase is walked. It is not reset between walks, so a
// saved base stays in force until the next save.
KwMatrix gKwObjectTreeBase = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}};

// Nodes one walk may visit: a sibling chain that loops in memory ends here.
constexpr std::uint32_t kKwObjectTreeVisitLimit = 1u << 20;

// Draw-control bit 8: view culling by bounding sphere.
constexpr std::uint32_t kKwObjectTreeViewCulling = 1u << 8;

// One record is shared by all recursion levels, so visits counts the nodes of the whole tree and
// not of one chain.
struct KwObjectTreeWalk {
    KwModelDrawFunction draw;
    std::uint32_t visits = 0;
    const char* error = nullptr;
};

// Siblings are looped over and only children recurse, so depth measures child nesting and a long
// sibling chain costs no stack.
bool kwObjectTreeWalkChain(KwObjectTreeWalk& walk, KwObject* node, int depth) {
    if (depth > kKwObjectTreeDepthLimit) {
        walk.error = "object tree nests too deep";
        return false;
    }
    for (; node; node = node->sibling) {
        if (++walk.visits > kKwObjectTreeVisitLimit) {
            walk.error = "object tree visits too many nodes";
            return false;
        }
        const std::uint32_t flags = node->flags;
        // Applied before the draw and undone after the children, so both see this node's matrix
        // while the next sibling starts from the parent's.
        const bool pushed = kwPushObjectNodeTransform(node, &gKwObjectTreeBase);
        int culled = 0;
        // A hidden node, or one holding a basic model, is not drawn and leaves culled at 0, so
        // kKwObjectCullChildren does not skip its children.
        if (!(flags & kKwObjectHidden) && kwNodeConsoleModel(node) && walk.draw)
            culled = walk.draw(static_cast<KwModel*>(node->model));
        bool ok = true;
        if (!(flags & kKwObjectSkipChildren) && !((flags & kKwObjectCullChildren) && culled) && node->child)
            ok = kwObjectTreeWalkChain(walk, node->child, depth + 1);
        // Popped before the failure is passed up, so a stopped walk still undoes the pushes of all
        // its levels.
        if (pushed) kwPopMatrixStack();
        if (!ok) return false;
    }
    return true;
}

} // namespace

// Returns 0 for a finished walk, which includes a null root, and -1 for a stopped one. Nodes drawn
// before the stop stay drawn.
int kwWalkObjectTree(KwObject* root, KwModelDrawFunction draw) {
    KwObjectTreeWalk walk{draw};
    if (kwObjectTreeWalkChain(walk, root, 0)) return 0;
    kwModelDiagnostic("object tree walk stopped: %s", walk.error);
    return -1;
}

const KwMatrix& kwGetChunkBaseMatrix() { return gKwObjectTreeBase; }

// Overwrites the 3x3 part, and with it any scale gathered so far, but leaves the fourth column, so
// the translation is kept.
void kwUseBaseRotation(const KwMatrix& base) {
    KwMatrix* top = kwGetCurrentMatrix();
    if (!top) return;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) top->m[row * 4 + column] = base.m[row * 4 + column];
}

void kwUseSavedBaseRotation() { kwUseBaseRotation(gKwObjectTreeBase); }

// Applies translation, then rotation, then scale to the stack's top. The result tells the caller
// whether it owes a kwPopMatrixStack.
bool kwPushObjectNodeTransform(const KwObject* node, KwMatrix* base) {
    const std::uint32_t flags = node->flags;
    if (flags & kKwObjectSaveBase) {
        // Saved before the push and this node's own transform, so the base is the parent's matrix.
        // It happens even when the node has all three transforms switched off.
        if (const KwMatrix* top = kwGetCurrentMatrix()) *base = *top;
    }
    const bool transform = (flags & 7u) != 7u;
    const bool pushed = transform && kwPushMatrixStack() != 0;
    if (!transform) return false;
    if (!(flags & kKwObjectNoTranslate))
        kwTranslateMatrix(kwGetCurrentMatrix(), node->position.x, node->position.y, node->position.z);
    if (!(flags & kKwObjectNoRotate)) {
        if (flags & kKwObjectUseBase) {
            kwUseBaseRotation(*base);
        } else if (flags & kKwObjectQuaternion) {
            float xyz[3];
            // The angle fields hold float bits here, so they are copied as bytes; a plain
            // conversion would treat them as integers.
            std::memcpy(xyz, node->angles, sizeof xyz);
            kwRotateCurrentMatrixByQuaternion(xyz, node->w);
        } else {
            const KwAngles angles = {node->angles[0], node->angles[1], node->angles[2]};
            kwRotateCurrentMatrixByAngles(&angles, (flags & kKwObjectOrderYXZ) ? 1 : 0);
        }
    }
    if (!(flags & kKwObjectNoScale)) kwScaleCurrentMatrix(node->scale.x, node->scale.y, node->scale.z);
    return pushed;
}

void kwRotateCurrentMatrixByQuaternion(const float* xyz, float w) {
    KwMatrix* top = kwGetCurrentMatrix();
    if (!top || !xyz) return;
    KwMatrix44 rotation44;
    kwMakeQuaternionMatrix4x4(&rotation44, xyz[0], xyz[1], xyz[2], w);
    KwMatrix rotation;
    kwConvertMatrixFrom4x4(&rotation, &rotation44);
    kwMultiplyMatrix(top, top, &rotation);
}

void kwTransformPointCurrent(const KwMatrix* m, KwVector* output, const KwVector* input) {
    const KwMatrix* by = m ? m : kwGetCurrentMatrix();
    if (by && output && input) kwTransformPoint(by, output, input, 0);
}

// Takes its input first and its matrix last, the reverse of kwTransformPointCurrent; a null matrix
// means the current one in both.
void kwTransformVectorCurrent(const KwVector* input, KwVector* output, const KwMatrix* m) {
    const KwMatrix* by = m ? m : kwGetCurrentMatrix();
    if (by && output && input) kwTransformVector(input, output, by);
}

void kwRotateCurrentMatrixByAnglesFlagFirst(int flag, const KwAngles* angles) {
    kwRotateCurrentMatrixByAngles(angles, flag);
}

// The floats come as alpha, blue, green, red and land in bytes 3, 0, 1, 2, which a little-endian
// read sees as one ARGB word. Values are clamped and then truncated: 0.5 gives 127.
void kwColorFloatsToArgb(const float* colour, std::uint8_t* output) {
    auto toByte = [](float x) {
        if (!(x > 0.0f)) x = 0.0f;  // NaN counts as 0
        if (x > 1.0f) x = 1.0f;
        return static_cast<std::uint8_t>(x * 255.0f);
    };
    output[3] = toByte(colour[0]);
    output[0] = toByte(colour[1]);
    output[1] = toByte(colour[2]);
    output[2] = toByte(colour[3]);
}

void kwArgbToColorFloats(float* output, std::uint32_t argb) {
    output[0] = static_cast<float>((argb >> 24) & 0xFFu) / 255.0f;
    output[1] = static_cast<float>(argb & 0xFFu) / 255.0f;
    output[2] = static_cast<float>((argb >> 8) & 0xFFu) / 255.0f;
    output[3] = static_cast<float>((argb >> 16) & 0xFFu) / 255.0f;
}

// The view looks along negative z, so d is the depth of the sphere's farthest point. Using that
// depth for the side tests keeps spheres near an edge: with focalX 1, right 1, z -10 and radius 1,
// d is 11, so x 12 stays (11 > 11 fails) and x 13 is outside. The matrix moves only the centre;
// the radius is compared as given.
int kwIsSphereOutsideView(const KwMatrix* m, const KwVector* centre, float radius, const KwChunkViewValues& view) {
    KwVector c = *centre;
    if (m) kwTransformPoint(m, &c, centre, 0);
    const float r = radius;
    const float d = r - c.z;
    if (d <= view.nearClip) return 1;
    if (view.farClip < -c.z - r) return 1;
    if ((c.x - r) * view.focalX > view.right * d) return 1;
    if ((c.x + r) * view.focalX < view.left * d) return 1;
    // The y tests use the opposite sphere edges from the x tests: with a negative focalY, c.y + r
    // gives the smallest projected value, as c.x - r does with a positive focalX.
    if ((c.y + r) * view.focalY > view.bottom * d) return 1;
    if ((c.y - r) * view.focalY < view.top * d) return 1;
    return 0;
}

int kwIsSphereOutsideCurrentView(const KwVector* centre, float radius) {
    KwChunkViewValues view;
    kwGetChunkViewValues(&view);
    return kwIsSphereOutsideView(kwGetCurrentMatrix(), centre, radius, view);
}

// Tests the sphere whatever the draw-control bit and the sign of the radius say; a null model
// counts as inside.
int kwIsChunkModelOutsideView(const KwModel* model) {
    return model ? kwIsSphereOutsideCurrentView(&model->centre, model->radius) : 0;
}

namespace {

// Draw-control bit 8 with a positive radius: the model's sphere against the view.
int kwObjectTreeCulled(const KwModel* model) {
    if ((kwDrawControlFlags & kKwObjectTreeViewCulling) == 0 || model->radius <= 0.0f) return 0;
    return kwIsChunkModelOutsideView(model);
}

// The default object's cube: 24 vertices (position and normal, type 41), a
// white material chunk and one strip chunk (type 64) of six four-vertex strips.
struct KwDefaultCube {
    // Two header words, 24 vertices of six words and the end marker make 147. The chunk's size
    // field holds 145, the words between the first header word and the end marker.
    static constexpr std::uint32_t kVertexWords = 2 + 24 * 6 + 1;
    static constexpr std::uint32_t kPolygonWords = 4 + 3 + 6 * 5 + 1;
    std::uint32_t vertices[kVertexWords] = {};
    std::uint16_t polygons[kPolygonWords] = {};
    KwModel model{};
    KwObject node{};

    KwDefaultCube() {
        std::uint32_t* v = vertices;
        *v++ = 41u | ((kVertexWords - 2) << 16);
        *v++ = 24u << 16;
        std::uint16_t* p = polygons;
        // Material chunk: data words 0xFFFF 0xFFFF are opaque white.
        for (std::uint16_t word : {std::uint16_t{17}, std::uint16_t{2}, std::uint16_t{0xFFFF}, std::uint16_t{0xFFFF}})
            *p++ = word;
        *p++ = 64;
        *p++ = static_cast<std::uint16_t>(kPolygonWords - 6);
        *p++ = 6;
        // Face (axis k, side s): normal s x e_k, spanned by a x b = normal with
        // a, b the other two axes; corners in strip order (-a, +b), (-a, -b),
        // (+a, +b), (+a, -b).
        std::uint16_t index = 0;
        for (int k = 0; k < 3; ++k) {
            for (float side : {1.0f, -1.0f}) {
                // Swapping the axes flips the winding with the side: for k 0, side 1 uses y and z,
                // and y x z is +x; side -1 uses z and y, giving -x.
                const int a = side > 0 ? (k + 1) % 3 : (k + 2) % 3;
                const int b = side > 0 ? (k + 2) % 3 : (k + 1) % 3;
                *p++ = 4;
                static constexpr float kCorners[4][2] = {{-1.0f, 1.0f}, {-1.0f, -1.0f}, {1.0f, 1.0f}, {1.0f, -1.0f}};
                for (const auto& corner : kCorners) {
                    float position[3] = {};
                    float normal[3] = {};
                    position[k] = normal[k] = side;
                    position[a] = corner[0];
                    position[b] = corner[1];
                    // Vertex lists are 32-bit words, so each float is stored by its bits.
                    for (float f : position) std::memcpy(v++, &f, 4);
                    for (float f : normal) std::memcpy(v++, &f, 4);
                    *p++ = index++;
                }
            }
        }
        *v = kKwChunkEnd;
        *p = kKwChunkEnd;
        // The model points into this object's own arrays and the node at its model, so a copy
        // would still refer to the first instance.
        model.vertexList = vertices;
        model.polygonList = polygons;
        model.centre = {0.0f, 0.0f, 0.0f};
        // The distance from the centre to a corner at (1, 1, 1), the square root of 3, so the
        // sphere just encloses the cube.
        model.radius = 1.7320508f;
        model.vertexWords = kVertexWords;
        model.polygonWords = kPolygonWords;
        // With all three transforms off the walk pushes nothing, and the cube is drawn under the
        // matrix the caller has set.
        node.flags = kKwObjectNoTranslate | kKwObjectNoRotate | kKwObjectNoScale;
        node.model = &model;
        node.scale = {1.0f, 1.0f, 1.0f};
    }
};

} // namespace

// Returns nonzero only for a culled model, which the tree walk needs for kKwObjectCullChildren;
// the result of the list drawing is dropped.
int kwDrawChunkNodeCulled(KwModel* model) {
    if (!model) return 0;
    if (kwObjectTreeCulled(model)) return -1;
    kwDrawChunkModelLists(model);
    return 0;
}

int kwDrawChunkModelResetCulled(KwModel* model) {
    if (!model) return 0;
    // Tested before the reset, so a culled model leaves the draw state as it was.
    if (const int culled = kwObjectTreeCulled(model)) return culled;
    kwResetChunkDrawState();
    return kwDrawChunkModelLists(model);
}

// Resets the draw state once for the whole tree, where kwDrawChunkModelResetCulled does so for
// each model it draws.
void kwDrawChunkObject(KwObject* root) {
    kwResetChunkDrawState();
    kwWalkObjectTree(root, kwDrawChunkNodeCulled);
}

// Built on the first call and shared by all callers, who must not free it; a change to the node or
// its lists shows in later draws.
KwObject* kwDefaultChunkObject() {
    static KwDefaultCube cube;
    return &cube.node;
}

void kwDrawDefaultChunkObject() { kwDrawChunkObject(kwDefaultChunkObject()); }
