// The story synopsis (menu module arasuji): before a story resumes, a picture
// of the story's character and lines of text that crawl up the screen, each
// voiced as it passes a line on the screen. The summary screen shows it and
// waits for the done word or a button.
#include "src/FrontEndInternal.h"

#include "platform/resource/PakTexture.h"
#include "src/adx/Bgm.h"
#include "src/OBJECT/Object.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Shows a story recap as a menu task: a row is chosen from story column and episode, its picture
// is loaded, and its text lines then crawl upwards until the last has left the screen. This block
// holds the chosen row, the picture number, the menu flags and the done flag, while Arasuji holds
// brightness and crawl. The step fades the picture and moves the crawl, and display derives each
// line's position from it, starts voices and sets done. Choosing must come before loading, because
// the picture number is read at load time.
ArasujiBlock ArasujiState = {};
ArasujiValues Arasuji = {};

namespace {

// Size of the line texture array; the loops over a row's lines stop here even if lineCount were
// larger.
constexpr int ArasujiMaxLines = 10;
// Synopsis lines are front-end messages from 300 on: the row's own line, then
// the closing line of its story (350 + column).
constexpr int ArasujiFirstMessage = 300;

// Two lines a row, 40 units apart in every language slot.
struct ArasujiRowLines {
    ArasujiLine lines[2];
};
constexpr ArasujiRowLines ArasujiLinesOf(int row, int column) {
    return {{{static_cast<std::int16_t>(ArasujiFirstMessage + row), -1, {0, 0, 0, 0, 0, 0}},
             {static_cast<std::int16_t>(350 + column), -1, {40, 40, 40, 40, 40, 40}}}};
}
template <int... Rows>
struct ArasujiLineTable {
    // Static storage matters here: the rows of ArasujiRows keep pointers into this table. It is
    // indexed by row number, so the list of template arguments must run from 0 upwards without
    // gaps.
    static constexpr ArasujiRowLines rows[sizeof...(Rows)] = {ArasujiLinesOf(Rows, Rows < 24 ? 0 : Rows < 46 ? 1 : 2)...};
};
using ArasujiAllLines =
    ArasujiLineTable<0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                     26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48>;

// Picture names by index.
const char* const ArasujiPictureNames[11] = {"arasujiTavik",  "arasujiNoctel", "arasujiRusko", "arasujiVorbex",
                                             "arasujiGrumbols", "arasujiZirra", "arasujiRusko", "arasujiVorbex",
                                             "arasujiYsa",    "arasujiTavik",  "arasujiNoctel"};

// Rows 0 to 23, 24 to 45 and 46 to 48 form the three stories. Row 30, for example, is column 1
// with first = 6, so it starts at episode 12 and uses picture dark[0], which is 1.
constexpr ArasujiRow ArasujiRowOf(int row) {
    const int column = row < 24 ? 0 : row < 46 ? 1 : 2;
    const int first = column == 0 ? row : column == 1 ? row - 24 : row - 46;
    // Pictures take turns among the story's characters.
    const int hero[3] = {0, 2, 4};
    const int dark[3] = {1, 3, 5};
    const int picture = column == 0 ? hero[first % 3] : column == 1 ? dark[first % 3] : 9 + first % 2;
    return {static_cast<std::int8_t>(column), static_cast<std::int8_t>(first * 2), static_cast<std::int8_t>(picture),
            ArasujiAllLines::rows[row].lines, 2};
}

// The second picture is the right-hand part, loaded only for wide screens.
TextureHolder* ArasujiPictures[2] = {nullptr, nullptr};
EfMsgTex* ArasujiLineTextures[ArasujiMaxLines] = {};

// The clamp keeps a bad row number inside the table and away from the end marker, whose lines
// pointer is null.
const ArasujiRow& ArasujiChosenRow() {
    return ArasujiRows[std::clamp<int>(ArasujiState.row, 0, ArasujiRowCount - 1)];
}

float ArasujiAspect() { return MenuScreenAspect(); }

void ArasujiLinesMake() {
    const ArasujiRow& row = ArasujiChosenRow();
    for (int i = 0; i < row.lineCount && i < ArasujiMaxLines; ++i) {
        // Called every frame while input is on, so lines that already exist are skipped rather
        // than made again.
        if (ArasujiLineTextures[i]) continue;
        ArasujiLineTextures[i] = EfMsgTexCreate(FrontEndText(row.lines[i].message), TextLanguage);
    }
}

void ArasujiLinesFree() {
    for (EfMsgTex*& line : ArasujiLineTextures) {
        EfMsgTexFree(line);
        // Clearing the pointer lets ArasujiLinesMake build the line anew and makes a repeated free
        // harmless to this array.
        line = nullptr;
    }
}

} // namespace

// The extra last row with column -1 ends the search in ArasujiChoose.
const ArasujiRow ArasujiRows[ArasujiRowCount + 1] = {
    ArasujiRowOf(0),  ArasujiRowOf(1),  ArasujiRowOf(2),  ArasujiRowOf(3),  ArasujiRowOf(4),  ArasujiRowOf(5),
    ArasujiRowOf(6),  ArasujiRowOf(7),  ArasujiRowOf(8),  ArasujiRowOf(9),  ArasujiRowOf(10), ArasujiRowOf(11),
    ArasujiRowOf(12), ArasujiRowOf(13), ArasujiRowOf(14), ArasujiRowOf(15), ArasujiRowOf(16), ArasujiRowOf(17),
    ArasujiRowOf(18), ArasujiRowOf(19), ArasujiRowOf(20), ArasujiRowOf(21), ArasujiRowOf(22), ArasujiRowOf(23),
    ArasujiRowOf(24), ArasujiRowOf(25), ArasujiRowOf(26), ArasujiRowOf(27), ArasujiRowOf(28), ArasujiRowOf(29),
    ArasujiRowOf(30), ArasujiRowOf(31), ArasujiRowOf(32), ArasujiRowOf(33), ArasujiRowOf(34), ArasujiRowOf(35),
    ArasujiRowOf(36), ArasujiRowOf(37), ArasujiRowOf(38), ArasujiRowOf(39), ArasujiRowOf(40), ArasujiRowOf(41),
    ArasujiRowOf(42), ArasujiRowOf(43), ArasujiRowOf(44), ArasujiRowOf(45), ArasujiRowOf(46), ArasujiRowOf(47),
    ArasujiRowOf(48), {-1, 0, 0, nullptr, 0},
};

void ArasujiCreate() {
    MenuBlockClear(ArasujiState);
    Arasuji = {};
    // Freeing the task releases both the line textures and the pictures.
    MenuTaskCreate("arasujiExec", arasujiExec, ArasujiDisplay, [](Task*) {
        ArasujiLinesFree();
        ArasujiUnload();
    });
}

void ArasujiReset() {
    MenuBlockClear(ArasujiState);
    Arasuji.brightness = 0.0f;
    Arasuji.crawl = 0.0f;
    ArasujiLinesFree();
}

void ArasujiChoose(int column, int episode) {
    Arasuji.firstEpisode = episode == 0 ? 1 : 0;
    static const int starts[3] = {0, 24, 46};
    column = std::clamp(column, 0, 2);
    // Starts with the story's first row, which remains the choice if no row qualifies, as with a
    // negative episode.
    int chosen = starts[column];
    // Rows rise by episode within a story, so the last match is the latest one reached: column 0
    // with episode 7 ends on row 3, which starts at episode 6.
    for (int row = starts[column]; ArasujiRows[row].column != -1; ++row)
        if (ArasujiRows[row].column == column && ArasujiRows[row].firstEpisode <= episode) chosen = row;
    ArasujiState.row = chosen;
    // The first row of the third story uses picture 8 in place of the 9 its table row would give.
    ArasujiState.picture = chosen == 46 ? 8 : ArasujiRows[chosen].picture;
}

void ArasujiLoad() {
    // A picture chosen while one is loaded takes effect only after an unload.
    if (ArasujiState.head.loaded) return;
    const char* name = ArasujiPictureNames[std::clamp<int>(ArasujiState.picture, 0, 10)];
    char path[64];
    // A normal screen uses one picture; anything wider uses a left and a right part.
    if (ArasujiAspect() <= 1.01f) {
        std::snprintf(path, sizeof path, "VKC\\arasuji\\%s.dds", name);
        ArasujiPictures[0] = TextureLoadByPath(path);
    } else {
        std::snprintf(path, sizeof path, "VKC\\arasuji\\%s1280.dds", name);
        ArasujiPictures[0] = TextureLoadByPath(path);
        std::snprintf(path, sizeof path, "VKC\\arasuji\\%s1280_1.dds", name);
        ArasujiPictures[1] = TextureLoadByPath(path);
    }
    // Set even if a texture could not be had; ArasujiDisplay tests each pointer before drawing.
    ArasujiState.head.loaded = 1;
}

void ArasujiUnload() {
    if (!ArasujiState.head.loaded) return;
    for (TextureHolder*& picture : ArasujiPictures) {
        TextureHolderDelete(picture);
        picture = nullptr;
    }
    ArasujiState.head.loaded = 0;
}

void arasujiExec(Task*) {
    ArasujiBlock& s = ArasujiState;
    // Busy follows the fade's result, in steps of 1/30 a frame towards shown or hidden.
    s.head.busy = ApproachValue(&Arasuji.brightness, s.head.shown ? 1.0f : 0.0f, 1.0f / 30.0f);
    // Without input the crawl goes back to its start and the line textures are freed, so turning
    // input on again replays the synopsis from the beginning.
    if (!s.head.inputOn) {
        Arasuji.crawl = 0.0f;
        ArasujiLinesFree();
        s.done = 0;
        return;
    }
    Arasuji.crawl -= 1.0f;
    ArasujiLinesMake();
}

void ArasujiDisplay(Task*) {
    ArasujiBlock& s = ArasujiState;
    if (Arasuji.brightness != 0.0f) {
        const float r = ArasujiAspect();
        if (r <= 1.01f) {
            if (ArasujiPictures[0])
                DrawScreenTexture(ArasujiPictures[0], 0.0f, 0.0f, 640.0f, 480.0f, 0.000125f, 0.0f, 0.0f, 0.9375f,
                                  0.703125f, 0xFFFFFFFFu);
        } else {
            // The picture grows around x 320 and is split 80 to 20. For r = 1.25 the left part
            // covers -80 to 560 and the right part 560 to 720.
            const float left = (1.0f - r) * 320.0f;
            if (ArasujiPictures[0])
                DrawScreenTexture(ArasujiPictures[0], left, 0.0f, 0.8f * 640.0f * r, 480.0f, 0.000125f, 0.0f, 0.0f,
                                  1.0f, 1.0f, 0xFFFFFFFFu);
            if (ArasujiPictures[1])
                DrawScreenTexture(ArasujiPictures[1], left + 0.8f * 640.0f * r, 0.0f, 0.2f * 640.0f * r, 480.0f,
                                  0.000125f, 0.0f, 0.0f, 1.0f, 1.0f, 0xFFFFFFFFu);
        }
    }
    if (!s.head.inputOn) return;
    const ArasujiRow& row = ArasujiChosenRow();
    // Offsets go by the voice language, although the text itself is made in TextLanguage.
    const int slot = std::clamp<int>(VoiceLanguage, 0, 5);
    float lastY = 0.0f;
    for (int i = 0; i < row.lineCount && i < ArasujiMaxLines; ++i) {
        const ArasujiLine& line = row.lines[i];
        // At a crawl of -1 the first line stands at 479 and the second at 519.
        const float y = Arasuji.crawl + 480.0f + static_cast<float>(line.offsets[slot]);
        lastY = y;
        if (EfMsgTex* picture = ArasujiLineTextures[i])
            EfMsgTexDrawAs("menu.synopsis", picture, 50.0f, y, 0xFFFFFFFFu, -1.0f);
        // The window is one unit high and the crawl moves one unit a step, so a line is inside it
        // for a single step; the first line gets there at crawl -121. Changing the crawl speed
        // would need a different test.
        if (y >= 359.0f && y < 360.0f && line.voice >= 0) VoicePlay(line.voice);
    }
    // Judged by the last line: with its offset of 40 it passes -120 when the crawl reaches -641.
    if (row.lineCount > 0 && lastY < -120.0f) s.done = 1;
}

// Counts the line textures currently held, which is 0 after ArasujiLinesFree.
int ArasujiLinesLive() {
    int live = 0;
    for (const EfMsgTex* line : ArasujiLineTextures) live += line ? 1 : 0;
    return live;
}
