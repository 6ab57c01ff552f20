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
// question panel (109) and the full-list variants (110 to 113).
namespace {

KwTexName FileSelectNames[6] = {
    {"fs_labels", 0, nullptr},     {"fs_labels_e", 0, nullptr}, {"fs_rows", 0, nullptr},
    {"fs_characters", 0, nullptr}, {"fs_stages", 0, nullptr},   {"fs_panel", 0, nullptr},
};

enum : short { FsLabels = 0, FsLabelsE = 1, FsRows = 2, FsCharacters = 3, FsStages = 4, FsPanel = 5 };

void FileSelectFrameSet(KwTexAnim* frames, int i, short w, short h, short texture) {
    frames[i] = {w, h, 0, 0, 0, 0, 256, 256, texture, 0};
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
        for (int i = 0; i < 114; ++i) FileSelectFrameSet(f, i, 16, 16, FsRows);
        // Labels: plate, answers 1 to 3, new row A and C, question, row labels.
        const short labelSizes[][3] = {{14, 64, 16}, {15, 40, 16}, {16, 40, 16}, {17, 180, 30}, {18, 180, 30},
                                       {19, 120, 16}, {20, 40, 16}, {21, 96, 16}, {22, 96, 16}};
        for (const auto& l : labelSizes) {
            FileSelectFrameSet(f, l[0], l[1], l[2], FsLabels);
            FileSelectFrameSet(f, l[0] - 13, l[1], l[2], FsLabelsE);
        }
        FileSelectFrameSet(f, 26, 180, 30, FsLabels);
        FileSelectFrameSet(f, 27, 180, 30, FsLabels);
        FileSelectFrameSet(f, 28, 60, 24, FsRows);  // the frame around an answer
        FileSelectFrameSet(f, 35, 240, 80, FsRows); // around a file row
        FileSelectFrameSet(f, 36, 200, 40, FsRows); // around the new-file row
        for (int i = 29; i <= 34; ++i) FileSelectFrameSet(f, i, 48, 48, FsCharacters);
        FileSelectFrameSet(f, 37, 10, 10, FsRows);
        for (int i = 38; i <= 40; ++i) FileSelectFrameSet(f, i, 12, 60, FsRows);
        for (int i = 41; i <= 105; ++i) FileSelectFrameSet(f, i, 80, 60, FsStages);
        FileSelectFrameSet(f, 109, 300, 160, FsPanel);
        FileSelectFrameSet(f, 110, 180, 30, FsLabels);
        FileSelectFrameSet(f, 111, 180, 30, FsLabels);
        FileSelectFrameSet(f, 112, 180, 30, FsLabelsE);
        FileSelectFrameSet(f, 113, 180, 30, FsLabelsE);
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
