#pragma once
// Stage 59's per-frame function, which stages 57 and 18 run as well.

// Keeps the fog manager alive: creates it (on the empty fog record) only when
// none exists, so the first update after the start makes it and any later
// update makes it again after it has been freed.
void FogtaskKeepAlive();
