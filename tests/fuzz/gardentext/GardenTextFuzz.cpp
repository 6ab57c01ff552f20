// Garden message files (expanded) as the garden reads them: every message of the
// offset run, each laid out with the garden's font into a window that types,
// scrolls and clears it; the input's bytes are also read as text codes in both
// modes and as a pet name.
//
// The font (its files, glyph cache picture and texture) is made once, as the
// garden makes it once for all its texts; each input starts from an empty
// glyph cache all the same.
#include "src/Lumo/Lumo.h"
#include "src/main_gc/GameMemory.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdint>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::EnterScratchTree();
    AL_MsgFontInit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::uint8_t> bytes(data, data + size);
    AL_MsgTable table{bytes.data(), bytes.size(), AL_MsgRunCount(bytes.data(), bytes.size())};
    AL_MsgFontInit();
    std::memset(AL_MsgFont.entries, 0, sizeof AL_MsgFont.entries);
    AL_MsgWin window{};
    AL_MsgWinInit(&window);
    window.width = 200.0f;
    window.height = 60.0f;
    for (int n = -1; n <= table.count && n < 64; ++n) {
        const char* text = AL_MsgTableText(&table, n);
        if (!text) continue;
        AL_MsgWinAddStr(&window, text, n & 1);
        AL_MsgWinAddStrEx(&window, 4 | 8 | 1, text, 1, 0.0f, 0.0f, 1.5f, 1.0f);
        for (int frame = 0; frame < 400 && AL_MsgWinExec(&window); ++frame) {
        }
        AL_MsgWinClear(&window);
        AL_MsgWinExec(&window);
    }
    AL_MsgWinFree(&window);
    std::vector<char> text(bytes.begin(), bytes.end());
    text.push_back(0);
    std::vector<std::uint16_t> codes(text.size() + 1);
    std::vector<char> back(2 * codes.size() + 4);
    for (int mode = 0; mode < 2; ++mode) {
        AL_MsgStrToCode(text.data(), mode, codes.data(), static_cast<int>(codes.size()));
        AL_MsgCodeToStr(codes.data(), mode, back.data(), static_cast<int>(back.size()));
        AL_MsgString laid{};
        AL_MsgFontMakeCodes(codes.data(), &laid, 100 + 50 * mode);
        AL_MsgFontFree(&laid);
    }
    AL_MsgNameToCode(reinterpret_cast<const std::uint8_t*>(text.data()), codes.data(), static_cast<int>(codes.size()));
    AL_MsgFontRelease();
    fuzzsupport::EndInput();
    return 0;
}
