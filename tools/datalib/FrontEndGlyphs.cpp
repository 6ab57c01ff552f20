// The front end's number glyphs in the sample data library: the texture list
// "texlist_advShareData" (fourteen textures of the archive "advShareData") and
// its frame table "advShareDataPvr" (digits 0 to 9, two time separators, two
// symbols). The menus centre the frames themselves.
#include "tools/datalib/writer/DataLibraryWriter.h"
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

namespace {

KwTexList texlist_advShareData = {AdvShareDataNames, 14};

KwTexAnim advShareDataPvr[14] = {
    {16, 24, 0, 0, 0, 0, 256, 256, 0, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 1, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 2, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 3, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 4, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 5, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 6, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 7, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 8, 0},  {16, 24, 0, 0, 0, 0, 256, 256, 9, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 10, 0}, {16, 24, 0, 0, 0, 0, 256, 256, 11, 0},
    {16, 24, 0, 0, 0, 0, 256, 256, 12, 0}, {16, 24, 0, 0, 0, 0, 256, 256, 13, 0},
};

}

// The file select's texture list "texlist_fileSelect" (six textures of the
// archives "fileSelect" and "fileSelect_e") and its 114-frame table
// "_fileSelectPvr": Japanese labels from frame 14, the English ones 13 frames
// lower, the row pieces, six character pictures (29 to 34), the side bar (38
// to 40), the last-stage pictures (41 to 72 Japanese, 74 to 105 English), the
// question panel (109) and the full-list variants (110 to 113). Each frame
// takes its own cell of its texture; the cells are laid out as
// tools/mksample/FrontEndPictures.cpp letters them (FileSelectCells).
namespace {

KwTexName FileSelectNames[6] = {
    {"fs_labels", 0, nullptr},     {"fs_labels_e", 0, nullptr}, {"fs_rows", 0, nullptr},
    {"fs_characters", 0, nullptr}, {"fs_stages", 0, nullptr},   {"fs_panel", 0, nullptr},
};

enum : short { FsLabels = 0, FsLabelsE = 1, FsRows = 2, FsCharacters = 3, FsStages = 4, FsPanel = 5 };

// A frame of `w` x `h` showing the texel cell {left, top, width, height} of a
// texture `side` texels across and `down` texels high.
void FileSelectFrameSet(KwTexAnim* frames, int i, short w, short h, short texture, const int (&cell)[4],
                        int side = 256, int down = 256) {
    frames[i] = {w, h, 0, 0, static_cast<std::int16_t>(cell[0] * 256 / side),
                 static_cast<std::int16_t>(cell[1] * 256 / down),
                 static_cast<std::int16_t>((cell[0] + cell[2]) * 256 / side),
                 static_cast<std::int16_t>((cell[1] + cell[3]) * 256 / down), texture, 0};
}

} // namespace

namespace {

KwTexList texlist_fileSelect = {FileSelectNames, 6};
// The export's name begins with an underscore, which C++ keeps for itself at
// namespace scope: the array is named here and exported under that name.
KwTexAnim FileSelectPvr[114] = {};
}

namespace {

struct FileSelectFrameTable {
    FileSelectFrameTable() {
        KwTexAnim* f = FileSelectPvr;
        // Frames the screen never draws show an empty corner of the row pieces.
        for (int i = 0; i < 114; ++i) FileSelectFrameSet(f, i, 16, 16, FsRows, {240, 240, 16, 16});
        // Labels (the Japanese frame, its cell of both label pictures, its size):
        // plate, answers 1 to 3, new row A and C, question, row labels, the
        // new rows' second pieces and the full list.
        struct Label {
            short frame;
            int cell[4];
        };
        static const Label labels[] = {{14, {0, 0, 64, 16}},    {15, {64, 0, 40, 16}},   {16, {104, 0, 40, 16}},
                                       {20, {144, 0, 40, 16}},  {19, {0, 16, 120, 16}},  {21, {120, 16, 80, 16}},
                                       {22, {0, 32, 80, 16}},   {17, {0, 48, 180, 30}},  {18, {0, 78, 180, 30}}};
        for (const Label& l : labels) {
            const auto w = static_cast<short>(l.cell[2]), h = static_cast<short>(l.cell[3]);
            FileSelectFrameSet(f, l.frame, w, h, FsLabels, l.cell);
            FileSelectFrameSet(f, l.frame - 13, w, h, FsLabelsE, l.cell);
        }
        FileSelectFrameSet(f, 26, 180, 30, FsLabels, {0, 138, 180, 30});
        FileSelectFrameSet(f, 27, 180, 30, FsLabels, {0, 138, 180, 30});
        FileSelectFrameSet(f, 110, 180, 30, FsLabels, {0, 108, 180, 30});
        FileSelectFrameSet(f, 111, 180, 30, FsLabels, {0, 138, 180, 30});
        FileSelectFrameSet(f, 112, 180, 30, FsLabelsE, {0, 108, 180, 30});
        FileSelectFrameSet(f, 113, 180, 30, FsLabelsE, {0, 138, 180, 30});
        FileSelectFrameSet(f, 35, 240, 80, FsRows, {0, 0, 240, 80});    // around a file row
        FileSelectFrameSet(f, 36, 200, 40, FsRows, {0, 80, 200, 40});   // around the new-file row
        FileSelectFrameSet(f, 28, 60, 24, FsRows, {0, 120, 60, 24});    // around an answer
        FileSelectFrameSet(f, 37, 10, 10, FsRows, {64, 120, 10, 10});   // a progress mark
        for (int i = 38; i <= 40; ++i)                                   // the side bar's top, middle, foot
            FileSelectFrameSet(f, i, 12, 60, FsRows, {80 + 16 * (i - 38), 120, 12, 60});
        for (int i = 29; i <= 34; ++i)
            FileSelectFrameSet(f, i, 40, 40, FsCharacters, {(i - 29) % 6 * 40, 0, 40, 40});
        // The stage pictures: 80 x 60 cells, twelve to a row of a 1024 x 512 picture.
        for (int i = 41; i <= 105; ++i)
            FileSelectFrameSet(f, i, 80, 60, FsStages, {(i - 41) % 12 * 80, (i - 41) / 12 * 60, 80, 60}, 1024, 512);
        FileSelectFrameSet(f, 109, 300, 160, FsPanel, {0, 0, 256, 256});
    }
};
const FileSelectFrameTable FileSelectTable;

} // namespace

// The records the library exports, under the names the game looks up.
namespace {
const datalib::Exported texlist_advShareDataExport{"texlist_advShareData", &texlist_advShareData, DataKind::TexList};
const datalib::Exported advShareDataPvrExport{"advShareDataPvr", advShareDataPvr, DataKind::TexAnim, 14};
const datalib::Exported texlist_fileSelectExport{"texlist_fileSelect", &texlist_fileSelect, DataKind::TexList};
const datalib::Exported FileSelectPvrExport{"_fileSelectPvr", FileSelectPvr, DataKind::TexAnim, 114};
} // namespace
