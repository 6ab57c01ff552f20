// STAND-INS: see FrameSeams.h. Each body is a placeholder until the owning issue
// replaces its call site with the real service and deletes it.
#include "src/main_gc/FrameSeams.h"

namespace fseam {

void MessageFontsLoad() {}
void MessageFontsFree() {}

} // namespace fseam
