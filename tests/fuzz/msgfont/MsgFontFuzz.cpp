// Message font files as the game start loads them: the input is written as each
// of the three font files (a length that is no whole number of glyphs, a font
// shorter than its width table), then texts are measured, drawn into pictures
// in the staging area and in a buffer of their own, and uploaded. The input's
// own bytes are drawn as a text too (cut lead bytes, colour codes at the end,
// two-byte codes past the rows), in the Japanese and a European font.
#include "src/Text/MsgFont.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <string>

namespace {

const char* const MsgFontFuzzFiles[] = {"resource/gd_PC/efmsgfont_kanji24.bin", "resource/gd_PC/efmsgfont_ascii24S.bin",
                                        "resource/gd_PC/efmsgfont_ascii24E.bin"};

void MsgFontFuzzText(const char* text, int font) {
    std::uint16_t w = 0, h = 0;
    EfMsgTextMeasure(text, nullptr, font, &w, &h);
    if (EfMsgTex* picture = EfMsgTexCreate(text, font)) EfMsgTexFree(picture);
    EfMsgTex own;
    EfMsgTexCreateOwnBuffer(&own, text, font);
    EfMsgTexIdFree(own.textureId);
    EfMsgTexRelease(&own);
    EfMsgTexFreeOwnBuffer(&own);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    fuzzsupport::StartNullGraphics();
    GameMemoryInstall();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    for (const char* file : MsgFontFuzzFiles) fuzzsupport::WriteFile(file, data, size);
    EfMsgFontLoad();
    // Every one-byte code, the full-width letters, a code past the two-byte
    // rows, a lead byte cut by the end and a colour code cut by the end.
    std::string every;
    for (int c = 1; c < 256; ++c) every += static_cast<char>(c);
    const std::string texts[] = {every, "\x82\x60\x82\x81\x82\x9A\x9F\xFC\xEA\xA4", "\tA\nBB\n\x08" "80ff", "\x07Z\n\x81",
                                 std::string(reinterpret_cast<const char*>(data), size > 600 ? 600 : size)};
    for (int font : {0, 1}) {
        TextLanguage = font;
        for (const std::string& text : texts) MsgFontFuzzText(text.c_str(), font);
    }
    EfMsgFontFree();
    fuzzsupport::ResetTextures();
    fuzzsupport::EndInput();
    return 0;
}
