// The file select (menu module fileSelect): the save files as a list of rows,
// each summing up one file, a row for a new file, a question panel for the
// confirmations and the side bar. The save-data screen fills the rows and
// moves the cursor; this module animates and draws them. Its texture list and
// frame table are objects of the data library.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwLibrary.h"
#include "src/Kwutil/KwChunkFile.h"
#include "platform/resource/PakTexture.h"
#include "src/card/Card.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

// Draws the save files as rows that slide in beside a bar, and eases its values toward what other
// code asks for. FileSelectState carries the requests (what is shown, the cursor, the message, the
// question) and FileSelectAnim the animated values. fileSelectCreate must run first, as it clears
// both and makes the task. From then on fileSelectExec steps the values and reports movement in
// head.busy, while fileSelectDisplay draws from both structures. Drawing waits for head.loaded,
// which fileSelectLoad sets and fileSelectUnload clears.
FileSelectBlock FileSelectState = {};
FileSelectValues FileSelectAnim = {};

namespace {

// Copied as a whole by fileSelectCreate. The list x starts at 0, so the first time the list is
// shown it travels from the left edge to its target.
constexpr FileSelectValues FileSelectStart = {0, 1.0f, 0, 0, 0, 0.0f};
// Owned by this module: fileSelectLoad fills it, fileSelectUnload deletes it and sets it back to
// null. While it is null, FileSelectLabelDraw draws nothing for languages 2 to 5.
TextureHolder* FileSelectLabelPicture = nullptr;

// Last-stage pictures of the Japanese set by stage number (-1 none).
const std::int8_t FileSelectStagePictures[60] = {
    -1, -1, -1, 45, 65, 46, 67, 48, 64, 43, 44, 57, 63, 41, 60, -1, 42, 47, 58, -1, //  0..19
    -1, 59, 55, 50, 53, 52, 61, 62, 51, -1, 56, 72, 54, -1, 71, 71, 71, 71, 71, -1, // 20..39
    70, -1, -1, 69, 68, -1, 0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  0,  // 40..59
};
// Indexed by character number 0 to 10; numbers may share a picture, as 0, 8 and 9 do with frame
// 32. FileSelectCharacterFrame does the range check.
const std::int8_t FileSelectCharacterPictures[11] = {32, 29, 33, 30, 34, 31, 33, 30, 32, 32, 29};

// Labels of the translated picture (text languages 2 to 5): widths per
// language and the texel rows; the height is the English frame's.
struct FileSelectLabel {
    // The search key: callers name a label by its Japanese frame in all languages.
    int japaneseFrame;
    // Indexed by TextLanguage - 2. The same number serves as width on screen and as texel width in
    // the picture.
    float widths[4];
    float top, bottom;
};
// The bands follow each other down the picture without gaps, from row 0 to 150. Each is 15 rows
// high except frame 110's, which takes 30.
const FileSelectLabel FileSelectLabels[] = {
    {14, {72, 84, 56, 82}, 0, 15},      {17, {176, 155, 127, 155}, 15, 30}, {15, {30, 30, 30, 30}, 30, 45},
    {16, {92, 102, 119, 90}, 45, 60},   {20, {91, 82, 91, 78}, 60, 75},     {19, {122, 109, 116, 133}, 75, 90},
    {110, {176, 197, 112, 148}, 90, 120}, {21, {74, 71, 60, 53}, 120, 135}, {22, {68, 73, 43, 68}, 135, 150},
};

// Both tables are looked up by name again at each call, so no pointer into the data library is
// kept here.
MenuFrameSet FileSelectFrames() {
    return {DataDllLookupTexList("texlist_fileSelect"), DataDllLookupTexAnims("_fileSelectPvr", FileSelectFrameCount),
            FileSelectFrameCount};
}

// These bounds keep TextLanguage - 2 inside the four widths of a label.
bool FileSelectTranslated() { return TextLanguage >= 2 && TextLanguage <= 5; }

void FileSelectFrameDraw(int frame, float x, float y, float depth, float scaleX, float scaleY,
                         std::uint32_t flags = 0x22u) {
    const float pos[3] = {x, y, depth};
    MenuFrameDraw(FileSelectFrames(), frame, pos, scaleX, scaleY, 0, flags);
}

// A frame of the label set in the text language: Japanese as given, English 13
// frames lower, the other languages a row of the translated picture.
void FileSelectLabelDraw(int japaneseFrame, float x, float y, float depth, float scale = 1.0f) {
    if (TextLanguage == 0) {
        FileSelectFrameDraw(japaneseFrame, x, y, depth, scale, scale);
        return;
    }
    // Frame 14 becomes 1 and 22 becomes 9. Frame 110 breaks the rule of 13, so its English frame
    // is given outright.
    const int english = japaneseFrame == 110 ? 112 : japaneseFrame - 13;
    if (!FileSelectTranslated()) {
        FileSelectFrameDraw(english, x, y, depth, scale, scale);
        return;
    }
    const FileSelectLabel* label = nullptr;
    // A frame without a row in the table leaves label null, and the check below then draws
    // nothing.
    for (const FileSelectLabel& l : FileSelectLabels)
        if (l.japaneseFrame == japaneseFrame) label = &l;
    const MenuFrameSet set = FileSelectFrames();
    if (!label || !set.frames || !FileSelectLabelPicture) return;
    const float width = label->widths[TextLanguage - 2];
    // The band of frame 110 stands for two English frames, 112 and 113, hence twice the height of
    // one.
    const float height = japaneseFrame == 110 ? 2.0f * static_cast<float>(set.frames[112].height)
                                               : static_cast<float>(set.frames[english].height);
    // Half the size is taken off because x, y name the middle of the label. For frame 15 in
    // language 2 the width is 30, so u runs from 0 to 30/256 and v from 30/256 to 45/256.
    MenuQuadQueue(FileSelectLabelPicture, x - width / 2.0f, y - height / 2.0f, width, height, 0.2f, 0.0f,
                  label->top / 256.0f, width / 256.0f, label->bottom / 256.0f, 0xFFFFFFFFu);
}

// The frame around a row (size 0), the new-file row (1) or an answer (2).
void FileSelectBoxDraw(int size, float x, float y, float colour) {
    static const int boxFrames[3] = {35, 36, 28};
    MenuMaterialScope::Set(colour);
    // The clamp keeps the index inside boxFrames. Depth -6 lies between the bar at -8 and the row
    // contents at -5.
    FileSelectFrameDraw(boxFrames[std::clamp(size, 0, 2)], x, y, -6.0f, 1.0f, 1.0f);
    // Colour goes back to full so that the shade of this box does not carry over to the next thing
    // drawn.
    MenuMaterialScope::Set(1.0f);
}

void FileSelectBarDraw(const FileSelectBlock& s) {
    const float x = static_cast<float>(FileSelectAnim.listX) - 5.0f;
    MenuMaterialScope::Set(0.8f);
    static const int bar[5] = {38, 39, 39, 39, 40};
    float y = 96.0f;
    for (int i = 0; i < 5; ++i) {
        FileSelectFrameDraw(bar[i], x, y, -8.0f, 1.0f, 0.99f);
        // The pieces land at y 96, 158.5, 221, 283.5 and 345.5; the last step is half a unit
        // shorter so that the end piece meets the one above.
        y += i == 3 ? 62.0f : 62.5f;
    }
    MenuMaterialScope::Set(1.0f);
    (void)s;
}

void FileSelectPlayTimeDraw(const FileEntry& e, float x, float y) {
    const float pos[3] = {x, y, -5.0f};
    // Times past 999 hours are shown as 999:59:59, so 1000:05:10 reads the same as the limit.
    if (e.hours > 999) {
        const std::int32_t full[3] = {999, 59, 59};
        ShareTimeDrawLong(pos, full, 0.5f);
    } else if (e.hours >= 100) {
        const std::int32_t time[3] = {e.hours, e.minutes, e.seconds};
        ShareTimeDrawLong(pos, time, 0.5f);
    } else {
        // Narrowing the hours to eight bits works because this branch has them below 100.
        const std::int8_t time[3] = {static_cast<std::int8_t>(e.hours), static_cast<std::int8_t>(e.minutes),
                                     static_cast<std::int8_t>(e.seconds)};
        ShareTimeDraw(pos, time, 0.5f);
    }
}

// All positions are offsets from x0, y0, so the row moves as one piece with the list. The entry
// must be a valid index, which fileSelectDisplay checks before calling.
void FileSelectRowDraw(const FileSelectBlock& s, int entry, float x0, float y0) {
    const FileEntry& e = s.entries[entry];
    MenuMaterialScope::Set(1.0f);
    FileSelectLabelDraw(14, x0, y0, -5.0f);
    const float number[3] = {x0 + 50.0f, y0, -5.0f};
    ShareNumberDraw(-2, number, e.fileNumber, 0.75f);
    FileSelectFrameDraw(FileSelectCharacterFrame(e.lastCharacter), x0 + 110.0f, y0 + 40.0f, -5.0f, 1.0f, 1.0f);
    FileSelectLabelDraw(21, x0 + 170.0f, y0 + 24.0f, -5.0f);
    FileSelectLabelDraw(22, x0 + 170.0f, y0 + 40.0f, -5.0f);
    const float glyph[3] = {x0 + 210.0f, y0 + 24.0f, -5.0f};
    ShareGlyphDraw(glyph, 13, 0.5f);
    for (int i = 0; i < 3; ++i) FileSelectFrameDraw(37, x0 + 230.0f + 16.0f * static_cast<float>(i), y0 + 60.0f, -5.0f, 0.65f, 0.6f);
    // A negative result means the stage has no picture, and that part of the row stays empty.
    const int stage = FileSelectStageFrame(e.lastStage, e.lastCharacter, TextLanguage);
    if (stage >= 0) FileSelectFrameDraw(stage, x0 + 300.0f, y0 + 40.0f, -5.0f, 0.55f, 0.55f);
    FileSelectPlayTimeDraw(e, x0 + 190.0f, y0 + 40.0f);
    const float count[3] = {x0 + 230.0f, y0 + 24.0f, -5.0f};
    ShareNumberDraw(0, count, e.emblems, 0.5f);
}

void FileSelectNewRowDraw(const FileSelectBlock& s) {
    // The new-file row takes the slot after the visible files, at most the third: y is 122 with no
    // file, 222 with one and 322 with two or more. These are the heights at which the file rows
    // have their boxes.
    const float y = 122.0f + 100.0f * static_cast<float>(std::min(s.fileCount, 2));
    const float x = static_cast<float>(FileSelectAnim.listX) - 3.0f;
    const bool chosen = s.newRowSelected && s.cursorShown;
    const float colour = chosen ? 1.0f : 0.5f;
    MenuMaterialScope::Set(colour);
    const int variant = FileSelectNewRowVariant(s);
    if (variant == 0) {
        if (TextLanguage == 0) {
            FileSelectFrameDraw(17, x, y, -5.0f, 1.0f, 1.0f);
            FileSelectFrameDraw(27, x, y, -5.0f, 1.0f, 1.0f);
        } else {
            FileSelectLabelDraw(17, x, y, -5.0f);
        }
    } else if (variant == 1) {
        if (TextLanguage == 0) {
            FileSelectFrameDraw(110, x, y, -5.0f, 1.0f, 1.0f);
            FileSelectFrameDraw(111, x, y, -5.0f, 1.0f, 1.0f);
        } else if (!FileSelectTranslated()) {
            FileSelectFrameDraw(112, x, y, -5.0f, 1.02f, 1.02f);
            FileSelectFrameDraw(113, x, y, -5.0f, 1.07f, 1.07f);
        } else {
            FileSelectLabelDraw(110, x, y, -5.0f);
        }
    } else if (TextLanguage == 0) {
        FileSelectFrameDraw(18, x, y, -5.0f, 1.0f, 1.0f);
        FileSelectFrameDraw(26, x, y, -5.0f, 1.0f, 1.0f);
    } else {
        FileSelectFrameDraw(5, x, y, -5.0f, 1.0f, 1.0f);
    }
    FileSelectBoxDraw(1, x, y, colour);
}

void FileSelectQuestionDraw(const FileSelectBlock& s) {
    MenuMaterialScope::Set(1.0f);
    FileSelectFrameDraw(109, 320.0f, 240.0f, -3.0f, 1.2f, 1.2f);
    FileSelectLabelDraw(19, 320.0f, 210.0f, -2.0f);
    struct Answer {
        int frame;
        float x, y;
    };
    static const Answer three[3] = {{15, 205, 260}, {16, 320, 260}, {20, 420, 260}};
    static const Answer two[2] = {{15, 245, 250}, {16, 380, 250}};
    // Kind 0 offers three answers, other kinds two. Table and count must be chosen together, since
    // the count bounds both the loop and the clamp.
    const Answer* answers = s.questionKind == 0 ? three : two;
    const int count = s.questionKind == 0 ? 3 : 2;
    for (int i = 0; i < count; ++i) FileSelectLabelDraw(answers[i].frame, answers[i].x, answers[i].y, -2.0f);
    // An answer beyond the last one marks the last: with two answers, 2 is treated as 1.
    const int chosen = std::clamp<int>(s.answer, 0, count - 1);
    FileSelectBoxDraw(2, answers[chosen].x, answers[chosen].y, 1.0f);
}

} // namespace

// True where the files leave the third slot free. With 5 files, top 3 shows files 3 and 4 and the
// new row below them; at top 2 three files fill the slots and the row is hidden.
bool FileSelectNewRowVisible(const FileSelectBlock& s, int top) {
    const int count = s.fileCount;
    if (count == 0) return true;
    if (count == 1 && top == 0) return true;
    if (top == count - 2) return true;
    return count == 10 && top > 7;
}

// canCreate wins over full, which counts when no file can be created.
int FileSelectNewRowVariant(const FileSelectBlock& s) { return s.canCreate ? 0 : s.full ? 1 : 2; }

int FileSelectStageFrame(int lastStage, int lastCharacter, int language) {
    int frame = -1;
    if (lastStage == 70) {
        // Stage 70 lies beyond the table, so it is handled apart, with a picture of its own for
        // character 5.
        frame = lastCharacter == 5 ? 66 : 49;
    } else if (lastStage >= 0 && lastStage < 60) {
        frame = FileSelectStagePictures[lastStage];
    }
    // The other languages' pictures sit 33 frames higher: stage 3 gives 45 in Japanese and 78
    // otherwise. Results of -1 and 0 are not shifted, so "none" stays negative.
    if (frame > 0 && language != 0) frame += 33;
    return frame;
}

// A file's bytes say which character was played last; numbers outside the
// table show the first character's picture.
int FileSelectCharacterFrame(int lastCharacter) {
    if (lastCharacter < 0 || lastCharacter > 10) lastCharacter = 0;
    return FileSelectCharacterPictures[lastCharacter];
}

void fileSelectCreate() {
    // This also wipes head.loaded, so creation must not happen while the pictures are loaded:
    // fileSelectUnload would then return early and leave them in memory.
    std::memset(&FileSelectState, 0, sizeof FileSelectState);
    FileSelectAnim = FileSelectStart;
    // Must follow the clearing, because 0 counts as a message to draw.
    FileSelectState.message = -1;
    if (Task* task = MenuTaskCreate("fileSelectExec", fileSelectExec, fileSelectDisplay, [](Task*) { fileSelectUnload(); }))
        task->displayLate = EmptyFunc;
    // Positions in the draw functions name the middle of a frame, which is why label quads are
    // centred by hand.
    if (KwTexAnim* frames = FileSelectFrames().frames) MenuFramesCentre(frames, 0, FileSelectFrameCount - 1);
}

void fileSelectLoad() {
    // MenuModuleSetActivate calls this for active modules even if they are loaded already; the
    // guard keeps the pictures from being loaded twice.
    if (FileSelectState.head.loaded) return;
    if (KwTexList* list = DataDllLookupTexList("texlist_fileSelect"))
        TexArchiveLoad(PictureLanguage < 1 ? "fileSelect" : "fileSelect_e", list);
    MenuLanguagePictureLoad(FileSelectLabelPicture, "VKC\\filesave_0%d\\filesave_0%d.dds");
    FileSelectState.head.loaded = 1;
}

void fileSelectUnload() {
    // Both the module table and the task's destructor lead here, so a second call must do nothing.
    if (!FileSelectState.head.loaded) return;
    if (KwTexList* list = DataDllLookupTexList("texlist_fileSelect")) kwReleaseTextureList(list);
    TextureHolderDelete(FileSelectLabelPicture);
    FileSelectLabelPicture = nullptr;
    FileSelectState.head.loaded = 0;
}

void fileSelectExec(Task*) {
    FileSelectBlock& s = FileSelectState;
    FileSelectValues& a = FileSelectAnim;
    s.head.busy = 0;
    // Hiding the module withdraws its show requests, so the card turns back and the card objects
    // fade by the same steps as usual.
    if (!s.head.shown) s.cardShown = s.listShown = s.questionShown = s.cardObjectsShown = 0;
    const std::int32_t angleTarget = s.cardShown ? 180 : 0;
    const std::int32_t angle = a.cardAngle;
    // Moves 6 a frame without overshooting, so 0 to 180 takes 30 frames. At the target the second
    // branch returns the target itself and cardMoving becomes 0.
    a.cardAngle = angle < angleTarget ? std::min(angle + 6, angleTarget) : std::max(angle - 6, angleTarget);
    s.cardMoving = a.cardAngle != angle ? 1 : 0;
    s.listMoving = 0;
    if (s.listShown) {
        const std::int32_t target = s.cardSlot == 0 ? 480 : 160;
        const std::int32_t x = a.listX;
        // The same clamped step with 21 a frame: from 480 to 160 takes 16 frames, the last one
        // shortened.
        a.listX = x < target ? std::min(x + 21, target) : std::max(x - 21, target);
        s.listMoving = a.listX != x ? 1 : 0;
        // The window holds pointers to listTop and listRow, so following the cursor updates the
        // animated values in place.
        MenuListWindow window{&a.listTop, &a.listRow, s.cursor, 2};
        MenuListFollow(&window);
    }
    const float brightness = (s.cursorShown || s.questionShown) ? 0.5f : 1.0f;
    // Stands outside the block above, so the brightness goes on changing while the list is hidden.
    // It adds to listMoving and must come after that is reset.
    if (ApproachValue(&a.listBrightness, brightness, 1.0f / 30.0f)) s.listMoving = 1;
    s.cardObjectsMoving = ApproachValue(&a.cardObjectsAlpha, s.cardObjectsShown ? 1.0f : 0.0f, 0.05f);
    // questionMoving is read here but not set by this function; the other three flags were worked
    // out above.
    s.head.busy = (s.cardMoving || s.listMoving || s.questionMoving || s.cardObjectsMoving) ? 1 : 0;
}

void fileSelectDisplay(Task*) {
    FileSelectBlock& s = FileSelectState;
    if (!s.head.loaded) return;
    const MenuMaterialScope saved;
    if (s.listShown) {
        FileSelectBarDraw(s);
        if (s.drawn < s.room) s.drawn = s.room;
        const int top = FileSelectAnim.listTop;
        // Stops at the third slot or the last file, whichever comes first.
        for (int i = 0; i < 3 && top + i < s.fileCount; ++i) {
            const int entry = top + i;
            if (entry < 0 || entry >= 11) continue;
            const float x0 = static_cast<float>(FileSelectAnim.listX) - 90.0f;
            const float y0 = 92.0f + 100.0f * static_cast<float>(i);
            FileSelectRowDraw(s, entry, x0, y0);
            const bool chosen = s.cursorShown && !s.newRowSelected && s.cursor == entry;
            // Adding 90 back puts the box at listX itself: with the list at 480 the contents start
            // at 390.
            FileSelectBoxDraw(0, x0 + 90.0f, y0 + 30.0f, chosen ? 1.0f : 0.5f);
        }
        if (FileSelectNewRowVisible(s, FileSelectAnim.listTop)) FileSelectNewRowDraw(s);
    }
    // Messages and questions do not depend on listShown and can appear without the list.
    if (s.message >= 0) {
        const float pos[3] = {0.0f, 400.0f, -1.0f};
        MenuMessageDraw(s.message, pos, 1.0f);
    }
    if (s.questionShown) FileSelectQuestionDraw(s);
}
