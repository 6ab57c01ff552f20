// The HUD's numbers are legible in a stage picture: stage 30 entered from
// start-up with a ring count set, its frame pictured, and each digit the HUD
// drew read back from the pixels of its cell (3 x 5 blocks of the sample
// pack's figures).
#include "src/OBJECT/Object.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "tests/support/HeadlessGame.h"
#include "tools/mksample/SampleGlyphs.h"
#include "tests/support/DrawRecording.h"

#include <stb/stb_image.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesshuddigits {
namespace {

class HeadlessHudDigitsRun : public odytest::HeadlessGame {
protected:
    void TearDown() override {
        huddraw::DrawLogRecord(false);
        HeadlessGame::TearDown();
        // The run ends inside the stage: its hooks are not taken back by its end.
        StageHooks = {};
    }
    odytest::ScopedCwd cwd_{odytest::SampleRoot()};
};

// The figure a drawn glyph cell shows: each of its 3 x 5 blocks lit or not,
// matched against the sample's figures; -1 when none matches.
int ReadGlyph(const std::vector<unsigned char>& rgb, int width, const huddraw::DrawRecord& r) {
    // The picture's 32-texel cell maps onto the drawn rectangle: blocks of 8 x 6
    // texels from texel (4, 1).
    const float sx = (r.x1 - r.x0) / 32.0f, sy = (r.y1 - r.y0) / 32.0f;
    char cells[5][4] = {};
    for (int row = 0; row < 5; ++row)
        for (int column = 0; column < 3; ++column) {
            const int x = static_cast<int>(r.x0 + (8.0f + 8.0f * static_cast<float>(column)) * sx);
            const int y = static_cast<int>(r.y0 + (4.0f + 6.0f * static_cast<float>(row)) * sy);
            const unsigned char* p = &rgb[static_cast<std::size_t>(3 * (y * width + x))];
            cells[row][column] = p[0] + p[1] + p[2] > 3 * 160 ? '#' : '.';
        }
    for (int glyph = 0; glyph < 10; ++glyph) {
        bool same = true;
        for (int row = 0; row < 5 && same; ++row) same = std::string(cells[row], 3) == mksample::SampleGlyphRows[glyph][row];
        if (same) return glyph;
    }
    return -1;
}

TEST_F(HeadlessHudDigitsRun, TheRingCounterReadsItsCountFromThePicture) {
    HeadlessControls controls;
    controls.stage = 30;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 600));
    FramesUntil([] { return false; }, 60);
    Rings[0] = 307;
    huddraw::DrawLogRecord(true);
    FramesUntil([] { return false; }, 1);
    huddraw::DrawLogClear();
    odytest::TempDir dir;
    const std::string path = (dir.path() / "hud.png").string();
    ScreenshotRequestPath = path;
    FramesUntil([] { return false; }, 1);
    // The glyph cells drawn in that frame, the ring counter's three among them.
    std::vector<huddraw::DrawRecord> glyphs;
    for (const huddraw::DrawRecord& r : huddraw::DrawLog)
        if (r.kind == huddraw::DrawKind::Glyph && r.list == huddraw::DrawList::Console) glyphs.push_back(r);
    int w = 0, h = 0, n = 0;
    unsigned char* pixels = stbi_load(path.c_str(), &w, &h, &n, 3);
    ASSERT_NE(pixels, nullptr);
    ASSERT_EQ(w, 640);
    const std::vector<unsigned char> rgb(pixels, pixels + 3 * w * h);
    stbi_image_free(pixels);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(path, std::filesystem::path(keep) / "hud_digits.png",
                                   std::filesystem::copy_options::overwrite_existing);
    // Each row of glyphs read left to right; the ring counter is the row that reads 307.
    std::vector<std::string> rows;
    std::vector<float> rowY;
    std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) {
        return a.y0 != b.y0 ? a.y0 < b.y0 : a.x0 < b.x0;
    });
    for (const huddraw::DrawRecord& r : glyphs) {
        if (rowY.empty() || rowY.back() != r.y0) {
            rowY.push_back(r.y0);
            rows.emplace_back();
        }
        const int digit = ReadGlyph(rgb, w, r);
        rows.back() += digit < 0 ? '?' : static_cast<char>('0' + digit);
    }
    bool found = false;
    for (const std::string& row : rows) found = found || row == "307";
    EXPECT_TRUE(found) << "rows read: " << ::testing::PrintToString(rows);
}

} // namespace
} // namespace headlesshuddigits
