/*
 * Decides whether two texture names match by folding both bytes before comparing: "Sky" equals
 * "SKY", but "sky" and "sky2" differ where a terminator meets '2'.
 */
#include "src/texture/TexName.h"

namespace {
unsigned char TexNameFold(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}
} // namespace

bool TexNameEqual(const char* a, const char* b) {
    if (!a || !b) return false;
    for (;; ++a, ++b) {
        const unsigned char x = TexNameFold(static_cast<unsigned char>(*a));
        const unsigned char y = TexNameFold(static_cast<unsigned char>(*b));
        if (x != y) return false;
        if (x == 0) return true;
    }
}
