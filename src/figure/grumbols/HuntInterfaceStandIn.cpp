// STAND-IN until the hint texts and the found-piece icons (hunters II) and the
// message header test (object framework IV) land. Without hint rows the
// two-player filter lets every candidate pass; no icon is shown.
// Delete this file when they land; callers keep their calls.
#include "src/figure/grumbols/Grumbols.h"

const char* HintTextFirst(std::uint8_t, std::uint8_t) { return nullptr; }
int EfMsgHeaderHasD(const char*) { return 1; }
void GottenIconCreate(int, int) {}
