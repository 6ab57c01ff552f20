#pragma once
// Drawing a tree of basic models (data-library objects built of basic models).
struct KwObject;

// Draws a tree of basic models at the current matrix: each node translated and
// turned (z, y, x) from its parent, its model drawn unless hidden, then its
// children, then its siblings.
void kwDrawBasicTree(KwObject* node);
