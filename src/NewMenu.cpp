// The hub's pictures (menu module newMenu): pages of labelled buttons that fly
// in along an arc and out again. The hub screen decides which page shows,
// which labels and cursors they carry; this module moves and draws them.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwChunkFile.h"
#include "platform/resource/PakTexture.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Slides pages of buttons in and out and draws them with their labels. NewMenuCreate sets up the
// shared state, the frame and label tables and the task; NewMenuLoad brings in the pictures, and
// until then the display draws nothing. On each run newMenuExec moves every page's progress toward
// 180 or 0 according to its shown flag and places the buttons of pages that move. NewMenuDisplay
// then turns the same progress into brightness and scale and reads the stored positions. Cursors,
// highlights and per-button bytes live in the state block.
NewMenuBlock NewMenuState = {};
NewMenuProgress NewMenuPages[NewMenuPageCount] = {};
// Indexed by label, variant and highlight. The value is an index into NewMenuFrames, or -1 where
// the label has no frame.
std::int16_t NewMenuLabels[NewMenuLabelCount][2][2] = {};
KwTexAnim NewMenuFrames[NewMenuFrameCount] = {};

namespace {

// The order matters: the texIndex of each entry in NewMenuFrames counts into this list, and
// NewMenuTexList repeats its length of 12.
KwTexName NewMenuNames[12] = {
    {"mainmenu_button_all", 0, nullptr},    {"mainmenu_button_all_i", 0, nullptr},
    {"mainmenu_button_all_jp", 0, nullptr}, {"mainmenu_button_all_jp_i", 0, nullptr},
    {"mainmenu_button_maru", 0, nullptr},   {"mainmenu_button_maru_i", 0, nullptr},
    {"mainmenu_button_sikaku", 0, nullptr}, {"mainmenu_csol", 0, nullptr},
    {"mainmenu_screen", 0, nullptr},        {"menu_bottan", 0, nullptr},
    {"title_licensed", 0, nullptr},         {"mainmenu_button_all_ex", 0, nullptr},
};

// Owned here from NewMenuLoad to NewMenuUnload. It is loaded for languages 2 to 5;
// NewMenuLabelQuad skips a null picture.
TextureHolder* NewMenuLabelPicture = nullptr;
TextureHolder* NewMenuBonusPicture = nullptr;

// Button targets and fly-in angles of the six pages.
struct NewMenuButtonPlace {
    float x, y;
    // In the units of Angle, 182.04444 to a degree: 10922 is about 60 degrees, and -10922 is the
    // same turn the other way.
    std::int32_t angle;
};
// Places past `buttons` are zero and are not read.
struct NewMenuPageDef {
    int buttons;
    NewMenuButtonPlace places[7];
};
const NewMenuPageDef NewMenuPageDefs[NewMenuPageCount] = {
    {7,
     {{320, 86, 18204}, {320, 131, 27306}, {320, 176, 9102}, {320, 221, 36408}, {320, 266, 63715},
      {320, 311, 43690}, {320, 356, 56433}}},
    {4, {{160, 200, 10922}, {240, 300, 21845}, {400, 300, -10922}, {480, 200, -21845}}},
    {3, {{160, 200, 10922}, {320, 300, 21845}, {480, 200, -16384}}},
    {4, {{160, 200, 10922}, {240, 300, 21845}, {400, 300, -10922}, {480, 200, -21845}}},
    {0, {}},
    {6,
     {{320, 111, 14563}, {320, 156, 3640}, {320, 201, 25486}, {320, 246, -7281}, {320, 291, 36408},
      {320, 336, 47331}}},
};

// The labels the hub's entries carry: the top list, then the options list
// (the bonus entry is the bonus picture, label 20; locked it shows label 8).
const std::int8_t NewMenuTopLabels[7] = {1, 2, 3, 4, 5, 0, 6};
// The seventh entry is no button's own label: NewMenuDisplay reads it as bytes[6] to replace the
// label of the locked second entry.
const std::int8_t NewMenuOptionLabels[7] = {7, 20, 9, 10, 11, 12, 8};
// The button picture under each button of a page (the extras list's first two
// entries are never offered and share one).
const std::int8_t NewMenuButtonFrames[NewMenuPageCount][7] = {
    {2, 2, 2, 2, 2, 2, 2}, {7, 8, 9, 10}, {7, 8, 9}, {11, 11, 12, 13}, {}, {2, 2, 2, 2, 2, 2},
};
// Rows of the translated label picture (texels from its top) by label.
const std::int16_t NewMenuLabelRows[NewMenuLabelCount] = {0,   200, 280, 320, 360, 600, 640, 0,   40,
                                                          680, 760, 120, 0,   760, 0,   0,   0,   840,
                                                          920, 240, 0,   400, 440, 480, 520, 560};
constexpr float NewMenuLabelPictureHeight = 1024.0f;
constexpr float NewMenuBonusPictureHeight = 256.0f;

// Frame table: buttons, cursor and screen pieces first, then the labels of the
// four label textures, then those of the extra label texture.
void NewMenuFramesBuild() {
    // Covers one strip 16 texels high across 256: label row 3 runs from 48 to 64. The centres stay
    // 0 until the last loop of this function fills them.
    auto frame = [](int index, std::int16_t w, std::int16_t h, std::int16_t texture, std::int16_t row) {
        NewMenuFrames[index] = {w, h, 0, 0, 0, static_cast<std::int16_t>(row * 16), 256,
                                static_cast<std::int16_t>(row * 16 + 16), texture, 0};
    };
    frame(0, 64, 64, 4, 0);
    frame(1, 64, 64, 5, 0);
    frame(2, 300, 40, 6, 0);
    frame(3, 48, 48, 7, 0);
    frame(4, 640, 480, 8, 0);
    frame(5, 128, 32, 9, 0);
    frame(6, 256, 32, 10, 0);
    // The round buttons: cells of a quarter of the picture, four to a row.
    for (int i = 7; i < 14; ++i) {
        const auto cell = static_cast<std::int16_t>(i - 7);
        // Frame 12 is cell 5, so it starts at u = 64, v = 64. Frames 7 to 10 fill the first row
        // and 11 to 13 begin the second.
        const auto u = static_cast<std::int16_t>(cell % 4 * 64), v = static_cast<std::int16_t>(cell / 4 * 64);
        NewMenuFrames[i] = {96, 96, 0, 0, u, v, static_cast<std::int16_t>(u + 64), static_cast<std::int16_t>(v + 64), 4, 0};
    }
    // Four blocks of 15 follow each other from frame 14 to 73, one block a texture; label row 3 is
    // therefore frame 17, 32, 47 and 62. NewMenuLabelsBuild relies on these starting numbers.
    for (int label = 0; label < 15; ++label) {
        frame(14 + label, 280, 30, 0, label);
        frame(29 + label, 280, 30, 1, label);
        frame(44 + label, 280, 30, 2, label);
        frame(59 + label, 280, 30, 3, label);
    }
    for (int i = 0; i < 40; ++i) frame(74 + i, 280, 30, 11, i % 16);
    for (int i = 0; i < NewMenuFrameCount; ++i) {
        KwTexAnim& f = NewMenuFrames[i];
        const std::int16_t texture = f.texIndex;
        const bool labelPicture = texture <= 3 || texture == 9 || texture == 11;
        // Label pictures are centred 2 to the left of their middle: a width of 280 gives 138,
        // while the button of width 300 gives 150.
        f.centreX = static_cast<std::int16_t>(f.width / 2 - (labelPicture ? 2 : 0));
        f.centreY = static_cast<std::int16_t>(f.height / 2);
    }
}

// Fills each pair as normal, then highlighted. Label 1 gets frames 44 and 59 in variant 0, and 14
// and 29 in variant 1. Labels outside 1 to 24 keep -1, which NewMenuSpriteDraw ignores.
void NewMenuLabelsBuild() {
    for (int label = 0; label < NewMenuLabelCount; ++label) {
        for (int variant = 0; variant < 2; ++variant) NewMenuLabels[label][variant][0] = NewMenuLabels[label][variant][1] = -1;
        if (label >= 1 && label <= 14) {
            NewMenuLabels[label][0][0] = static_cast<std::int16_t>(43 + label);
            NewMenuLabels[label][0][1] = static_cast<std::int16_t>(58 + label);
            NewMenuLabels[label][1][0] = static_cast<std::int16_t>(13 + label);
            NewMenuLabels[label][1][1] = static_cast<std::int16_t>(28 + label);
        } else if (label >= 15 && label <= 24) {
            NewMenuLabels[label][0][0] = static_cast<std::int16_t>(94 + label - 15);
            NewMenuLabels[label][0][1] = static_cast<std::int16_t>(104 + label - 15);
            NewMenuLabels[label][1][0] = static_cast<std::int16_t>(74 + label - 15);
            NewMenuLabels[label][1][1] = static_cast<std::int16_t>(84 + label - 15);
        }
    }
    // Has to follow the main loop, which also fills labels 9 and 10. Both take frames of label 24,
    // regardless of variant: 9 its variant 0 pair, 10 its variant 1 pair.
    for (int variant = 0; variant < 2; ++variant) {
        NewMenuLabels[9][variant][0] = 103;
        NewMenuLabels[9][variant][1] = 113;
        NewMenuLabels[10][variant][0] = 83;
        NewMenuLabels[10][variant][1] = 93;
    }
}

void NewMenuPagesReset() {
    for (NewMenuProgress& page : NewMenuPages) page = {};
}

MenuFrameSet NewMenuFrameSet() { return {&NewMenuTexList, NewMenuFrames, NewMenuFrameCount}; }

// A quad of a label picture through the quad ring, its half chosen by the highlight.
void NewMenuLabelQuad(TextureHolder* picture, float x, float y, float w, float h, float row, float rowHeight,
                      float pictureHeight, bool highlight, float depth, float brightness) {
    if (!picture) return;
    // The left half of the picture holds the normal labels and the right half the highlighted
    // ones.
    const float s0 = highlight ? 0.5f : 0.0f;
    // Brightness becomes the colour's low byte: 0.5 gives 127. The clamp keeps a value above 1
    // from spilling into the other channels.
    const auto alpha = static_cast<std::uint32_t>(std::clamp(brightness, 0.0f, 1.0f) * 255.0f);
    MenuQuadQueue(picture, x, y, w, h, -1.0f / (depth + 1.0f), s0, row / pictureHeight, s0 + 0.5f,
                  (row + rowHeight) / pictureHeight, 0xFFFFFF00u | alpha);
}

bool NewMenuTranslated() { return TextLanguage >= 2 && TextLanguage <= 5; }

} // namespace

KwTexList NewMenuTexList = {NewMenuNames, 12};

void NewMenuBlockDefaults() {
    NewMenuBlock& s = NewMenuState;
    for (int i = 0; i < 7; ++i) {
        s.pages[NewMenuPageTop].bytes[i] = NewMenuTopLabels[i];
        s.pages[NewMenuPageOptions].bytes[i] = NewMenuOptionLabels[i];
    }
    // The first two extras are not offered, so the cursor starts on the third.
    s.pages[NewMenuPageExtras].cursor = 2;
}

// The block is cleared before the defaults go in, since clearing later would wipe them. Pictures
// are not loaded here, but the task is given NewMenuUnload as its last callback.
void NewMenuCreate() {
    MenuBlockClear(NewMenuState);
    MenuTaskCreate("newMenuExec", newMenuExec, NewMenuDisplay, [](Task*) { NewMenuUnload(); });
    NewMenuPagesReset();
    NewMenuBlockDefaults();
    NewMenuFramesBuild();
    NewMenuLabelsBuild();
}

// Does nothing while loaded, so a change of TextLanguage needs NewMenuUnload first to get the
// matching label picture.
void NewMenuLoad() {
    if (NewMenuState.head.loaded) return;
    TexArchiveLoad("newMenu", &NewMenuTexList);
    if (NewMenuTranslated()) {
        char path[48];
        std::snprintf(path, sizeof path, "\\PRS\\xbla_menu_%d\\xbla_menu_%d.dds", TextLanguage, TextLanguage);
        TextureHolderDelete(NewMenuLabelPicture);
        NewMenuLabelPicture = TextureLoadByPath(path);
    }
    TextureHolderDelete(NewMenuBonusPicture);
    NewMenuBonusPicture = TextureLoadByPath("\\VKC\\bonusmenu\\bonusmenu.dds");
    NewMenuState.head.loaded = 1;
}

void NewMenuUnload() {
    if (!NewMenuState.head.loaded) return;
    kwReleaseTextureList(&NewMenuTexList);
    TextureHolderDelete(NewMenuLabelPicture);
    TextureHolderDelete(NewMenuBonusPicture);
    // Nulling the pointers keeps the next load from deleting the same pictures twice.
    NewMenuLabelPicture = NewMenuBonusPicture = nullptr;
    NewMenuState.head.loaded = 0;
}

void NewMenuPagePlace(int page) {
    const NewMenuPageDef& def = NewMenuPageDefs[page];
    NewMenuProgress& progress = NewMenuPages[page];
    // On these pages a nonzero byte hides its button. On the top and options pages the bytes are
    // labels, so they must not be tested that way.
    const bool hides = page >= NewMenuPageSingle && page <= NewMenuPageExtras;
    progress.visible = 0;
    for (int i = 0; i < def.buttons; ++i) {
        // A hidden button keeps its index and its old position, so positions[i] still matches
        // button i in NewMenuDisplay.
        if (hides && NewMenuState.pages[page].bytes[i]) continue;
        ++progress.visible;
        const MenuArc arc = {def.places[i].x, def.places[i].y, 0, static_cast<Angle>(def.places[i].angle), -6.0f, 3.0f};
        MenuArcPoint(&arc, progress.progress, progress.positions[i]);
    }
}

void newMenuExec(Task*) {
    NewMenuBlock& s = NewMenuState;
    // Hiding the hub drops the flags of pages 0 to 4 so that they fly out; page 5 keeps its own
    // flag.
    if (!s.head.shown)
        for (int page = 0; page <= 4; ++page) s.pages[page].shown = 0;
    std::int32_t busy = 0;
    for (int page = 0; page < NewMenuPageCount; ++page) {
        NewMenuProgress& progress = NewMenuPages[page];
        const float target = s.pages[page].shown ? 180.0f : 0.0f;
        s.pages[page].moving = ApproachValue(&progress.progress, target, 6.0f);
        // A page at rest keeps its positions and visible count, so a byte changed then does not
        // affect them until the page moves again.
        if (s.pages[page].moving) NewMenuPagePlace(page);
        busy |= s.pages[page].moving;
    }
    s.head.busy = busy;
}

void NewMenuSpriteDraw(int frame, const float* position, float scale) {
    if (frame < 0 || frame >= NewMenuFrameCount) return;
    // The attributes field is taken as degrees: 90 gives 16384. NewMenuFramesBuild leaves it at 0,
    // which means no turn.
    const Angle angle = static_cast<Angle>(NewMenuFrames[frame].attributes * 182.04444f);
    MenuFrameDraw(NewMenuFrameSet(), frame, position, scale, scale, angle, 0x22u);
}

// A button: its label (a frame of the label set, a row of the translated label
// picture or the bonus picture), then the button's own frame at the same place.
void NewMenuButtonDraw(const float* position, int label, float brightness, float scale, bool highlight) {
    // Stays in force for the button frame that NewMenuDisplay draws right after this call.
    MenuMaterialScope::Set(brightness);
    const float x = position[0];
    const float y = position[1];
    // Labels get their own depth; the one in position is not used here.
    const float depth = label < 8 ? -9.0f : -5.0f;
    const int language = TextLanguage;
    if (label == 20) {
        // True for every language except 0. It picks a quad about 2 percent larger, and in both
        // cases the quad's middle lies 3 to the right of x.
        const bool english = !(language == 0);
        const float w = english ? 331.6275f : 325.125f;
        const float h = english ? 26.01f : 25.5f;
        const float left = english ? x - 162.81375f : x - 159.5625f;
        const float top = english ? y - 14.005f : y - 12.75f;
        static const float bonusRows[6] = {200, 0, 40, 160, 120, 80};
        NewMenuLabelQuad(NewMenuBonusPicture, left, top, w, h, bonusRows[std::clamp(language, 0, 5)], 40.0f,
                         NewMenuBonusPictureHeight, highlight, depth, brightness);
    } else if (label >= 0 && label < NewMenuLabelCount) {
        if (NewMenuTranslated()) {
            const float row = NewMenuLabelRows[label];
            // These labels have rows of 80 texels and a taller quad, the others rows of 40. Label
            // 17 spans 840 to 920 of the picture's 1024. Label 0 draws nothing.
            if (label >= 8 && label <= 18) {
                NewMenuLabelQuad(NewMenuLabelPicture, x - 135.7875f, y - 21.3f, 271.575f, 42.6f, row, 80.0f,
                                 NewMenuLabelPictureHeight, highlight, depth, brightness);
            } else if (label != 0) {
                NewMenuLabelQuad(NewMenuLabelPicture, x - 159.5625f, y - 14.75f, 325.125f, 25.5f, row, 40.0f,
                                 NewMenuLabelPictureHeight, highlight, depth, brightness);
            }
        } else {
            const int variant = NewMenuState.variant ? 1 : 0;
            const int frame = NewMenuLabels[label][variant][highlight ? 1 : 0];
            const float at[3] = {x, y, depth};
            NewMenuSpriteDraw(frame, at, scale);
        }
    }
}

void NewMenuDisplay(Task*) {
    const NewMenuBlock& s = NewMenuState;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    for (int page = 0; page < NewMenuPageCount; ++page) {
        const NewMenuProgress& progress = NewMenuPages[page];
        // Tests progress rather than the shown flag, so a page flying out is drawn until it
        // reaches 0.
        if (progress.progress == 0.0f) continue;
        const NewMenuPageState& state = s.pages[page];
        const NewMenuPageDef& def = NewMenuPageDefs[page];
        const float a = progress.progress / 180.0f;
        for (int i = 0; i < def.buttons; ++i) {
            const bool chosen = state.highlight && state.cursor == i;
            float brightness = a;
            float scale = a;
            int label = 0;
            if (page == NewMenuPageTop) {
                // Button 5 is skipped in the drawing alone; it keeps its place and its cursor
                // index.
                if (i == 5) continue;
                if (s.dimmed) brightness *= 0.5f;
                scale = 0.9f * a;
                label = state.bytes[i];
            } else if (page == NewMenuPageOptions) {
                scale = 0.9f * a;
                label = state.bytes[i];
                if (i == 1 && SaveBlockLive.totalPlayTime < 1080000u) {
                    brightness *= 0.5f;
                    label = state.bytes[6];
                }
            } else if (state.bytes[i]) {
                // The same hiding rule as in NewMenuPagePlace. Buttons that remain on these pages
                // carry label 0, which has no frame, so just the button picture appears.
                continue;
            }
            const float at[3] = {progress.positions[i][0], progress.positions[i][1], -10.0f};
            NewMenuButtonDraw(at, label, brightness, scale, chosen);
            NewMenuSpriteDraw(NewMenuButtonFrames[page][i], at, scale);
        }
    }
}
