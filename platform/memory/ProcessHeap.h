#pragma once
// The process heap's policy: memory a load frees goes back to the system.
//
// Left to itself the C library raises its threshold for mapping big blocks to
// the size of the largest mapped block freed so far (up to 32 MiB), and keeps
// up to twice that free at the top of its heap. After the first big file
// buffers of the start-up are freed, a mode's loads (the title's menu
// pictures and their scratch buffers, some 20 MiB, most of it freed again a
// frame later) land in the heap, and what they free stays resident for the
// rest of the run: every game over that shows the title left the process
// 20 MB larger. Fixed thresholds keep big blocks mapped, so freeing one
// unmaps it, and keep the top of the heap trimmed.

// Fixes the thresholds; once per process (a second call changes nothing).
void ProcessHeapKeepLean();

// Gives the free pages inside the heap back to the system: after a mode's
// memory has been released (holes the next mode's blocks do not fill).
// Costs one walk of the heap's free lists.
void ProcessHeapGiveBack();
