// The karate screens' text pictures: a message picture of a text in the text
// language, letter spacing 1 and line spacing 4, measured against itself.
#include "src/Lumo/Karate.h"
#include "src/Text/MsgFont.h"
#include "src/misc/GameGlobals.h"

namespace {
std::uint16_t karateTextHeight; // where the height goes when a width is asked for
}

EfMsgTex* KarateMenuTextCreate(const char* text, std::uint16_t* width) {
    if (width) *width = 0;
    if (!text) return nullptr;
    // With no free message texture there is nothing to measure: the caller
    // gets no picture and a width of 0, and draws nothing.
    EfMsgTex* picture = EfMsgTexCreate(text, TextLanguage, 1, 4);
    if (!picture) return nullptr;
    if (width) EfMsgTextMeasure(text, picture, TextLanguage, width, &karateTextHeight);
    return picture;
}
