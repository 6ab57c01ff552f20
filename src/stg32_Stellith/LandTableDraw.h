#pragma once
// Drawing a land table of a stage's own (background scenery, far layers)
// straight from its entries, outside the land manager: no collision, no
// manager culling. Stage background displays call it.
#include "src/land/Land.h"

// Draws each entry's root-node chunk model under the current matrix: entries
// whose block bits miss the screen's visible blocks are skipped, entries at or
// beyond the table's draw distance unless flagged far (LandFlagFar), and entries
// wholly behind the viewer. The table's texture list is left current and the
// matrix stack as it was. A null table draws nothing (one diagnostic).
void LandTableDraw(const LandTable* table);

// Whether an entry passes the block, distance and behind tests at view depth d
// (the depth of its centre in front of the viewer) against the screen's mask.
bool LandTableEntryShown(const LandEntry& entry, float d, float drawDistance, std::uint32_t mask);
