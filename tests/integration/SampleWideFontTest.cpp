// The sample tree's two-byte font letters its full-width figures and Latin
// letters: Japanese texts show them, and Latin letters in the Japanese font
// take them, so a block there would leave such texts unreadable.
#include "src/Text/MsgFont.h"
#include "src/main_gc/GameMemory.h"
#include "tests/support/GameTree.h"
#include "tests/support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace samplewidefont {
namespace {

// The most changes between ink and nothing along one row of a drawn text: a
// letter's strokes give four or more, a block two.
int MostChangesAlongARow(const EfMsgTex& picture) {
    int most = 0;
    for (int y = 0; y < picture.texHeight; ++y) {
        int changes = 0;
        for (int x = 1; x < picture.texWidth; ++x) {
            const std::size_t at = static_cast<std::size_t>(y) * picture.texWidth + static_cast<std::size_t>(x);
            if ((picture.pixels[at] != 0) != (picture.pixels[at - 1] != 0)) ++changes;
        }
        most = std::max(most, changes);
    }
    return most;
}

TEST(SampleWideFont, FullWidthFiguresAndLettersAreLettered) {
    odytest::GameTree tree;
    odytest::ScopedCwd cwd(tree.root());
    GameMemoryInstall();
    EfMsgFontLoad();
    ASSERT_TRUE(EfMsgFontLoaded());
    // Codes of the Japanese font (0): a Latin capital and small letter, which
    // take the full-width letters, and Shift-JIS full-width letters and figures.
    for (const char* text : {"A", "b", "\x82\x60", "\x82\x57", "\x82\x4f"}) {
        std::vector<std::uint32_t> buffer(64 * 32 + 8, 0);
        EfMsgTex picture;
        EfMsgTexInit(&picture, 0, 0, 60, 30, 0, buffer.data(), 0, 0);
        EfMsgTextDraw(text, 0, &picture);
        EXPECT_GE(MostChangesAlongARow(picture), 4) << "text of codes " << std::hex
                                                     << static_cast<int>(static_cast<unsigned char>(text[0]));
    }
    EfMsgFontFree();
    MemDeferredRelease(1);
}

} // namespace
} // namespace samplewidefont
