// Message font files as the game start loads them: the input is each of the
// three font files (a length that is no whole number of glyphs, a font shorter
// than its width table), then texts are measured, drawn into pictures in the
// staging area and in a buffer of their own, and uploaded. The input's first
// bytes are drawn as a text too (cut lead bytes, colour codes at the end,
// two-byte codes past the rows), in the Japanese and a European font.
//
// A glyph's pixels are copied as they stand, so what matters of a font file is
// its length, not its bytes: the fuzz script keeps inputs to a few glyphs.
// Pictures are as wide as their text, so every text here is short: the
// one-byte codes are drawn sixteen at a time, the input choosing which sixteen,
// and its own text is its first 24 bytes.
#include "platform/loading/AsynDo.h"
#include "src/Text/MsgFont.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "tests/fuzz/FuzzGraphics.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace {

const char* const MsgFontFuzzFiles[] = {"resource/gd_PC/efmsgfont_kanji24.bin", "resource/gd_PC/efmsgfont_ascii24S.bin",
                                        "resource/gd_PC/efmsgfont_ascii24E.bin"};

// The one-byte codes a piece of the fixed text holds, and the longest input text.
constexpr int MsgFontFuzzPiece = 16;
constexpr std::size_t MsgFontFuzzTextBytes = 24;

// Measured, then drawn into a picture in the staging area and (when own) into
// a buffer of its own too; each picture is uploaded.
void MsgFontFuzzText(const char* text, int font, bool own) {
    std::uint16_t w = 0, h = 0;
    EfMsgTextMeasure(text, nullptr, font, &w, &h);
    if (EfMsgTex* picture = EfMsgTexCreate(text, font)) EfMsgTexFree(picture);
    if (!own) return;
    EfMsgTex buffer;
    EfMsgTexCreateOwnBuffer(&buffer, text, font);
    EfMsgTexIdFree(buffer.textureId);
    EfMsgTexRelease(&buffer);
    EfMsgTexFreeOwnBuffer(&buffer);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    // Reads run their loading job here: a worker thread for each costs more than the read.
    VKC_AsynDoRunOnCaller(true);
    fuzzsupport::StartNullGraphics();
    GameMemoryInstall();
    // The three fonts are one file under three names: an input is written once.
    fuzzsupport::WriteFile(MsgFontFuzzFiles[0], nullptr, 0);
    for (const char* file : {MsgFontFuzzFiles[1], MsgFontFuzzFiles[2]})
        std::filesystem::create_hard_link(MsgFontFuzzFiles[0], file);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzzsupport::WriteFile(MsgFontFuzzFiles[0], data, size);
    EfMsgFontLoad();
    // Sixteen one-byte codes, the full-width letters, a code past the two-byte
    // rows, a lead byte cut by the end and a colour code cut by the end.
    std::string piece;
    const int first = 1 + (size ? data[0] % ((255 + MsgFontFuzzPiece - 1) / MsgFontFuzzPiece) : 0) * MsgFontFuzzPiece;
    for (int c = first; c < first + MsgFontFuzzPiece && c < 256; ++c) piece += static_cast<char>(c);
    const std::string texts[] = {
        piece, "\x82\x60\x82\x81\x82\x9A\x9F\xFC\xEA\xA4", "\tA\nBB\n\x08" "80ff", "\x07Z\n\x81",
        std::string(reinterpret_cast<const char*>(data), size > MsgFontFuzzTextBytes ? MsgFontFuzzTextBytes : size)};
    // The fixed texts draw the same at every input but for the glyphs the
    // fonts hold: one picture each does; the input's text gets both kinds.
    for (int font : {0, 1}) {
        TextLanguage = font;
        for (const std::string& text : texts) MsgFontFuzzText(text.c_str(), font, &text == &texts[4]);
    }
    EfMsgFontFree();
    fuzzsupport::ResetTextures();
    fuzzsupport::EndInput();
    return 0;
}
