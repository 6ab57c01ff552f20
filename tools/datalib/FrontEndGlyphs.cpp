// The front end's number glyphs in the sample data library: the texture list
// "texlist_advShareData" (fourteen textures of the archive "advShareData") and
// its frame table "advShareDataPvr" (digits 0 to 9, two time separators, two
// symbols). The menus centre the frames themselves.
#include "graphics/kw/KwSprite.h"

namespace {

KwTexName AdvShareDataNames[14] = {
    {"share_glyph_0", 0, nullptr},  {"share_glyph_1", 0, nullptr},  {"share_glyph_2", 0, nullptr},
    {"share_glyph_3", 0, nullptr},  {"share_glyph_4", 0, nullptr},  {"share_glyph_5", 0, nullptr},
    {"share_glyph_6", 0, nullptr},  {"share_glyph_7", 0, nullptr},  {"share_glyph_8", 0, nullptr},
    {"share_glyph_9", 0, nullptr},  {"share_glyph_10", 0, nullptr}, {"share_glyph_11", 0, nullptr},
    {"share_glyph_12", 0, nullptr}, {"share_glyph_13", 0, nullptr},
};

} // namespace

extern "C" {

__attribute__((visibility("default"))) KwTexList texlist_advShareData = {AdvShareDataNames, 14};

__attribute__((visibility("default"))) KwTexAnim advShareDataPvr[14] = {
    {16, 24, 0, 0, 0, 0, 256, 256, 0, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 1, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 2, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 3, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 4, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 5, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 6, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 7, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 8, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 9, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 10, 0}, {16, 24, 0, 0, 0, 0, 256, 256, 11, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 12, 0}, {16, 24, 0, 0, 0, 0, 256, 256, 13, 0},
};

}
