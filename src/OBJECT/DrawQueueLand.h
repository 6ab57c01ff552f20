#pragma once
// The draw queue's land records after the land is set.
struct LandTable;

// The queued land records take their flags from the table's entries again,
// for a stage that marks the entries after its land is set (nothing when the
// table is not the queued one).
void EpLandRecordFlagsRefresh(const LandTable* table);
