#pragma once
// Stage 37's drawing of a node's children with frame-driven texture
// animation, which other stages' backgrounds use as well: the texture is a
// 4 x 4 atlas of 16 cells, and a model is drawn with its texture coordinates
// moved into the cell of the frame.
#include <cstdint>

struct KwObject;
struct KwModel;

// The atlas offsets (multiples of 64) of the frame counter divided by the
// divisor: one cell along U per step, one row along V every four steps.
struct UvShift {
    std::int32_t u, v;
};
UvShift ChildrenAnimOffsets(std::uint32_t frame, std::uint32_t divisor);
// A coordinate moved into its cell: (value + 2) rounded toward zero to a
// multiple of 16, plus the offset.
std::int16_t UvShiftCoordinate(std::int16_t value, std::int32_t offset);
// Writes the model's polygon list with every strip entry's u and v moved:
// eleven header words as they are, then strips (signed count; index, u, v per
// entry) up to the end word 0x00FF. Bounded by both lists; returns the words
// written, or -1 when the list has no end within its words or does not fit.
int UvShiftCopy(const std::uint16_t* list, int listWords, std::uint16_t* out, int outWords, UvShift shift);
// The model drawn from such a copy (the shared scratch list, never kept); a
// model whose list does not fit is drawn as it is.
void CnkModelDrawUvShift(KwModel* model, std::int32_t uOffset, std::int32_t vOffset);

// When the mask shares a bit with the visible-block mask: each direct child
// of the object at its place and turn (Z, Y, X; no scale), its own model drawn
// shifted to the atlas cell of frame counter / divisor.
void DrawChildrenAnimTexture(std::uint32_t mask, KwObject* object, std::uint32_t divisor);
// The model at each direct child, from one copy shifted to the cell of
// ((frame / 2) mod 4, (frame / 8) mod 4).
void DrawModelAtChildrenAnimTexture(KwObject* object, KwModel* model);
// Each direct child's own model at the child.
void DrawChildrenOwnModels(KwObject* object);
// One node's own model with its first texture number set, at the node.
void DrawNodeTexNumber(KwObject* node, int textureNumber);
