// STAND-IN until the character effects land (object framework II): the
// glove's sparkle is not shown yet. Only this body goes when they do.
#include "src/figure/grumbols/GrumbolsInternal.h"

void GloveSparkleCreate(const KwVector*, int) {}
