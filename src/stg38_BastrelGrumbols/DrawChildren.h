#pragma once
// Stage 38's drawing of a node's children (its waterfalls and water sheets),
// which other stages' backgrounds use as well.

struct KwObject;
struct KwModel;

// For each child of the node (its first child, then that child's siblings):
// push; translate by the child's position; turn about Z, Y and X by the
// child's angles; the given chunk model; pop.
void DrawChildrenWithModel(KwObject* node, KwModel* model);
// For each child of the node: sets the texture number of the child's own model
// (ChunkModelSetTexture), then draws that model at the child as above. The
// number stays in the model after the call.
void DrawChildrenWithTexture(KwObject* node, int textureNumber);
// The texture step of DrawChildrenWithTexture: the texture-id word of the
// model's first texture chunk (the 16-bit word at byte 14 of its polygon list)
// becomes (word AND 0xC000) OR the number. A model without a polygon list, or
// whose measured list is too short to hold that word, is left alone.
void ChunkModelSetTexture(KwModel* model, int textureNumber);
