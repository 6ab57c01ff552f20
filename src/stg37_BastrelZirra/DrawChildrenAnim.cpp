/*
 * Draws a node's direct children, or one model at each of them, with texture coordinates moved by
 * an offset taken from the frame counter. The offset is worked out once per call; for each child
 * the matrix stack is pushed, the child's place and turn are applied, and the model's polygon list
 * is copied with shifted coordinates into one static buffer. The model points at that buffer only
 * during the draw call, so its own list stays unshifted. The plain draws use the same matrix steps
 * without the copy.
 */
#include "src/stg37_BastrelZirra/DrawChildrenAnim.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"
#include "src/land/Land.h"
#include "src/score/Score.h"
#include "src/stg38_BastrelGrumbols/DrawChildren.h"

#include <cstdlib>

namespace {

// The shared scratch list the shifted copies are drawn from (no allocation while drawing).
constexpr int UvScratchWords = 8192;
// Each shifted draw overwrites this buffer, so its content belongs to the draw in progress and two
// draws must not overlap.
std::uint16_t UvScratch[UvScratchWords];

// The push and pop keep one child's transform from reaching its siblings; with a null model
// nothing is drawn.
void AtNode(KwObject* node, KwModel* model) {
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, node->position.x, node->position.y, node->position.z);
    if (node->angles[2]) kwRotateMatrixZ(m, node->angles[2]);
    if (node->angles[1]) kwRotateMatrixY(m, node->angles[1]);
    if (node->angles[0]) kwRotateMatrixX(m, node->angles[0]);
    if (model) kwDrawChunkModel(model);
    kwPopMatrixStack();
}

// Draws the model from a shifted copy; the model's own list is put back.
void DrawShifted(KwModel* model, UvShift shift) {
    if (!model || !model->polygonList) return;
    // A polygonWords of 0 is taken as an unknown length, and the buffer size then bounds the
    // search for the end word.
    const int words = model->polygonWords ? static_cast<int>(model->polygonWords) : UvScratchWords;
    const int n = UvShiftCopy(model->polygonList, words, UvScratch, UvScratchWords, shift);
    if (n < 0) {
        kwDrawChunkModel(model);
        return;
    }
    std::uint16_t* own = model->polygonList;
    const std::uint32_t ownWords = model->polygonWords;
    model->polygonList = UvScratch;
    model->polygonWords = static_cast<std::uint32_t>(n);
    kwDrawChunkModel(model);
    model->polygonList = own;
    model->polygonWords = ownWords;
}

} // namespace

// The pattern repeats after 16 steps. Frame 27 with divisor 2 gives step 13, so u is 1 * 64 = 64
// and v is 3 * 64 = 192; a divisor of 0 counts as 1.
UvShift ChildrenAnimOffsets(std::uint32_t frame, std::uint32_t divisor) {
    const std::uint32_t step = frame / (divisor ? divisor : 1u);
    return {static_cast<std::int32_t>(step % 4u) * 64, static_cast<std::int32_t>((step / 4u) % 4u) * 64};
}

std::int16_t UvShiftCoordinate(std::int16_t value, std::int32_t offset) {
    // Adding 2 first lifts a value just short of a multiple: 254 becomes 256, while 253 falls to
    // 240.
    const std::int32_t v = (static_cast<std::int32_t>(value) + 2) / 16 * 16;
    return static_cast<std::int16_t>(v + offset);
}

int UvShiftCopy(const std::uint16_t* list, int listWords, std::uint16_t* out, int outWords, UvShift shift) {
    constexpr int Header = 11;
    if (!list || !out || listWords < Header + 1 || outWords < Header + 1) return -1;
    int i = 0;
    for (; i < Header; ++i) out[i] = list[i];
    while (i < listWords) {
        const std::uint16_t word = list[i];
        if (i >= outWords) return -1;
        out[i++] = word;
        // The end word is tested before it could be read as a count of 255, and it is already
        // copied, so the returned length includes it.
        if (word == 0x00FF) return i;
        // The sign does not alter the size: 0xFFFB is -5, so 5 entries, or 15 words, follow.
        const int entries = std::abs(static_cast<int>(static_cast<std::int16_t>(word)));
        if (i + 3 * entries > listWords || i + 3 * entries > outWords) return -1;
        for (int e = 0; e < entries; ++e, i += 3) {
            out[i] = list[i];
            out[i + 1] = static_cast<std::uint16_t>(UvShiftCoordinate(static_cast<std::int16_t>(list[i + 1]), shift.u));
            out[i + 2] = static_cast<std::uint16_t>(UvShiftCoordinate(static_cast<std::int16_t>(list[i + 2]), shift.v));
        }
    }
    return -1;
}

void CnkModelDrawUvShift(KwModel* model, std::int32_t uOffset, std::int32_t vOffset) {
    DrawShifted(model, {uOffset, vOffset});
}

void DrawChildrenAnimTexture(std::uint32_t mask, KwObject* object, std::uint32_t divisor) {
    if (!object || !(mask & LandBlockMask[0])) return;
    const UvShift shift = ChildrenAnimOffsets(ClockFrameCount, divisor);
    for (KwObject* child = object->child; child; child = child->sibling) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, child->position.x, child->position.y, child->position.z);
        if (child->angles[2]) kwRotateMatrixZ(m, child->angles[2]);
        if (child->angles[1]) kwRotateMatrixY(m, child->angles[1]);
        if (child->angles[0]) kwRotateMatrixX(m, child->angles[0]);
        DrawShifted(static_cast<KwModel*>(kwNodeConsoleModel(child)), shift);
        kwPopMatrixStack();
    }
}

void DrawModelAtChildrenAnimTexture(KwObject* object, KwModel* model) {
    if (!object || !model) return;
    // Gives the same cell as ChildrenAnimOffsets with divisor 2.
    const UvShift shift = {static_cast<std::int32_t>((ClockFrameCount / 2u) % 4u) * 64,
                           static_cast<std::int32_t>((ClockFrameCount / 8u) % 4u) * 64};
    for (KwObject* child = object->child; child; child = child->sibling) {
        kwPushMatrixStack();
        KwMatrix* m = kwGetCurrentMatrix();
        kwTranslateMatrix(m, child->position.x, child->position.y, child->position.z);
        if (child->angles[2]) kwRotateMatrixZ(m, child->angles[2]);
        if (child->angles[1]) kwRotateMatrixY(m, child->angles[1]);
        if (child->angles[0]) kwRotateMatrixX(m, child->angles[0]);
        DrawShifted(model, shift);
        kwPopMatrixStack();
    }
}

void DrawChildrenOwnModels(KwObject* object) {
    if (!object) return;
    for (KwObject* child = object->child; child; child = child->sibling) AtNode(child, static_cast<KwModel*>(kwNodeConsoleModel(child)));
}

void DrawNodeTexNumber(KwObject* node, int textureNumber) {
    if (!node) return;
    ChunkModelSetTexture(static_cast<KwModel*>(kwNodeConsoleModel(node)), textureNumber);
    AtNode(node, static_cast<KwModel*>(kwNodeConsoleModel(node)));
}
