/*
 * Walks one level of a node's tree and draws a model at each child under its own pushed matrix, so
 * one child's placement never leaks into the next. The node's own position and the children's
 * scales are not applied: a caller wanting them must set the matrix first.
 */
#include "src/stg38_BastrelGrumbols/DrawChildren.h"

#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwObject.h"

#include <cstdint>

namespace {

// The texture-id word's place in the polygon list, in 16-bit words (byte 14).
constexpr std::uint32_t TextureWordIndex = 7;

// Each child of the node at its own place and turn, drawn by `draw`.
template <class Draw>
void EachChildPlaced(KwObject* node, Draw&& draw) {
    if (!node) return;
    for (KwObject* child = node->child; child; child = child->sibling) {
        kwPushMatrixStack();
        kwTranslateMatrix(kwGetCurrentMatrix(), child->position.x, child->position.y, child->position.z);
        kwRotateMatrixZYX(child->angles[2], child->angles[1], child->angles[0], kwGetCurrentMatrix());
        draw(child);
        kwPopMatrixStack();
    }
}

} // namespace

void DrawChildrenWithModel(KwObject* node, KwModel* model) {
    EachChildPlaced(node, [&](KwObject*) { kwDrawChunkModel(model); });
}

void ChunkModelSetTexture(KwModel* model, int textureNumber) {
    if (!model || !model->polygonList) return;
    // A word count of 0 does not stop the write; counts 1 to 7 do, because index 7 needs at least
    // eight words.
    if (model->polygonWords != 0 && model->polygonWords <= TextureWordIndex) return;
    std::uint16_t& word = model->polygonList[TextureWordIndex];
    // 0x4005 with number 9 becomes 0x4009. Numbers must stay below 0x4000, or they spill into the
    // two kept bits.
    word = static_cast<std::uint16_t>((word & 0xC000u) | (static_cast<unsigned>(textureNumber) & 0xFFFFu));
}

void DrawChildrenWithTexture(KwObject* node, int textureNumber) {
    EachChildPlaced(node, [&](KwObject* child) {
        auto* model = static_cast<KwModel*>(kwNodeConsoleModel(child));
        if (!model) return;
        ChunkModelSetTexture(model, textureNumber);
        kwDrawChunkModel(model);
    });
}
