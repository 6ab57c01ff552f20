#pragma once
// Texture names as the texture lists link them: letters compare without case.

// Byte by byte, 'A'..'Z' folded to lower case (nothing else folded); equal when both
// end together. A null name equals nothing.
bool TexNameEqual(const char* a, const char* b);
