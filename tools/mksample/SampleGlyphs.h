#pragma once
// The sample tree's block figures: 3 x 5 cells a glyph, "#" set. The digits
// 0-9, then the colon, the double quote, the slash and the dash.
namespace mksample {

inline constexpr const char* SampleGlyphRows[14][5] = {
    {"###", "#.#", "#.#", "#.#", "###"}, {".#.", "##.", ".#.", ".#.", "###"}, {"###", "..#", "###", "#..", "###"},
    {"###", "..#", "###", "..#", "###"}, {"#.#", "#.#", "###", "..#", "..#"}, {"###", "#..", "###", "..#", "###"},
    {"###", "#..", "###", "#.#", "###"}, {"###", "..#", "..#", "..#", "..#"}, {"###", "#.#", "###", "#.#", "###"},
    {"###", "#.#", "###", "..#", "###"}, {"...", ".#.", "...", ".#.", "..."}, {"#.#", "#.#", "...", "...", "..."},
    {"..#", "..#", ".#.", "#..", "#.."}, {"...", "...", "###", "...", "..."},
};
inline constexpr int SampleGlyphColon = 10, SampleGlyphDash = 13;

} // namespace mksample
