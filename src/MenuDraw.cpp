// Shared menu drawing: the depth-sorted sprite queue and the quad ring that the
// overlay task's late pass draws, the glyph module advShareData with its
// numbers and times, the button-prompt strips and the press-start picture.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "platform/resource/PakTexture.h"
#include "platform/resource/SpriteQueue.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <utility>

// Collects the sprites and textured quads of a menu frame, draws them later, and builds numbers
// and times out of glyph sprites. Number functions split a value into digits, and each digit
// becomes a sprite handed to MenuSpriteDraw, which draws at once or stores a copy according to its
// flags. MenuSpriteFlush replays the stored sprites by depth and MenuQuadFlush the quads in the
// order added. Both stores have a fixed size and empty only on a flush or a discard, so one of
// these has to run each frame. Button prompts bypass both stores.
MenuBlockHead AdvShareDataState = {};
TextureHolder* PressStartPicture = nullptr;
float PressStartPictureWidth = 0.0f;

namespace {

// A full snapshot of one draw request. The caller's KwSprite may be a local that is gone by the
// flush, as in MenuGlyphQueue, and the global drawing state will have moved on.
struct MenuSpriteEntry {
    KwSprite sprite;
    KwTexAnim frame;          // the copied sprite's table points here: it is drawn as frame 0
    float depth;
    std::uint32_t flags;
    std::uint32_t attributes; // the constant-attribute word with the blend codes
    std::uint32_t andMask, orMask;
    float colour[4];
};
// Sorting swaps these small keys and leaves the entries in place. An entry must not move, because
// its sprite.anim points at the frame inside that same entry.
struct MenuSpriteKey {
    std::int32_t entry;
    float depth;
};
MenuSpriteEntry MenuSpriteEntries[MenuSpriteQueueSize];
MenuSpriteKey MenuSpriteKeys[MenuSpriteQueueSize];
int MenuSpriteQueueCount = 0;
bool MenuSpriteOverflowTold = false;

struct MenuQuad {
    TextureHolder* texture;
    float x, y, width, height, depth;
    float s0, t0, s1, t1;
    std::uint32_t colour;
};
// Never null: MenuSetRenderFunctions puts the default back when given null, so the draw code calls
// through both pointers without a test.
MenuSpriteRenderFunction MenuSpriteRender = kwDrawSprite2D;
MenuQuadRenderFunction MenuQuadRender = DrawScreenTexture;

// Filled from index 0 and emptied as a whole; it never wraps round to overwrite older quads.
MenuQuad MenuQuadRing[MenuQuadRingSize];
int MenuQuadRingCount = 0;
bool MenuQuadOverflowTold = false;

// Hoare's partition on the depths: ascending, equal depths in no particular order.
void MenuSpriteSort(MenuSpriteKey* keys, int first, int last) {
    while (first < last) {
        // Copied by value because the swaps may move the pivot's key. Depths 5, 1, 3 give pivot 1;
        // the first pass leaves 1, 5, 3, and the loop then sorts the last two into 3, 5.
        const float pivot = keys[(first + last) / 2].depth;
        int i = first;
        int j = last;
        while (i <= j) {
            while (keys[i].depth < pivot) ++i;
            while (keys[j].depth > pivot) --j;
            // Equal keys are swapped too, so both indexes always step on and the loop ends even
            // when all depths are the same.
            if (i <= j) {
                std::swap(keys[i], keys[j]);
                ++i;
                --j;
            }
        }
        // Recurses into the left part only; the right part is handled by going round the loop
        // again with a new first.
        if (first < j) MenuSpriteSort(keys, first, j);
        first = i;
    }
}

// Frames of the data library's glyph animation "advShareDataPvr".
constexpr std::uint32_t MenuGlyphFrameCount = 14;

// The glyph data of the data library, looked up at every draw.
bool MenuGlyphData(KwTexList** list, KwTexAnim** frames) {
    *list = DataDllLookupTexList("texlist_advShareData");
    *frames = DataDllLookupTexAnims("advShareDataPvr", MenuGlyphFrameCount);
    return *list && *frames;
}

void MenuGlyphQueue(float x, float y, float depth, int frame, float scaleX, float scaleY, std::uint32_t flags) {
    KwTexList* list = nullptr;
    KwTexAnim* frames = nullptr;
    if (!MenuGlyphData(&list, &frames)) return;
    KwSprite sprite{};
    sprite.position = {x, y, 0.0f};
    sprite.scaleX = scaleX;
    sprite.scaleY = scaleY;
    sprite.angle = 0;
    sprite.texList = list;
    sprite.anim = frames;
    // Out-of-range glyph numbers are held to the nearest valid frame, which matters because
    // MenuSpriteDraw has no upper bound to check against.
    MenuSpriteDraw(std::clamp(frame, 0, AdvShareGlyphCount - 1), &sprite, depth, flags);
}

// One decimal place of a value as a glyph number: digits that do not fit (or
// come from a negative value) are held to 9 and 0.
int MenuDigitAt(std::int64_t value, int place) {
    // Gives a true digit only once the higher places have been taken off by MenuPlaceRemainder: 47
    // at place 0 gives 9, while its remainder 7 gives 7.
    std::int64_t power = 1;
    for (int p = 0; p < place; ++p) power *= 10;
    return static_cast<int>(std::clamp<std::int64_t>(value / power, 0, 9));
}

std::int64_t MenuPlaceRemainder(std::int64_t value, int place) {
    std::int64_t power = 1;
    for (int p = 0; p < place; ++p) power *= 10;
    // A negative value passes on unchanged, so each later place is also held to 0 and the number
    // shows as zeros.
    return value < 0 ? value : value % power;
}

// Every group has a fixed width, which keeps the separators still as the time changes. With
// two-digit groups, scale 1 and x = 100, the groups start at 100, 169 and 238 and the separators
// stand at 146 and 215.
void MenuTimeDraw(const float* pos, const std::int32_t* parts, int groups, int firstDigits, int separator,
                  float startOffset, float scale) {
    // Offsets in glyph advances of 23: first group, separator, group, separator, group.
    float x = pos[0] + startOffset;
    for (int g = 0; g < groups; ++g) {
        const int digits = g == 0 ? firstDigits : 2;
        const float at[3] = {x, pos[1], pos[2]};
        // The negative count asks ShareNumberDraw for leading zeros, so 7 shows as 07.
        ShareNumberDraw(-digits, at, parts[g], scale);
        x += 23.0f * scale * static_cast<float>(digits);
        if (g + 1 < groups) {
            const float sep[3] = {x, pos[1], pos[2]};
            ShareGlyphDraw(sep, separator, scale);
            x += 23.0f * scale;
        }
    }
}

// Rows are text languages 0 to 5. Columns 0 to 2 place the first, second and third prompts, and 3
// and 5 those of the main menu.
const float MenuPromptPositions[6][6] = {
    {48, 254, 484, 50, 257, 496}, {48, 250, 484, 50, 257, 410}, {48, 240, 466, 35, 257, 410},
    {48, 240, 478, 35, 257, 425}, {48, 235, 463, 35, 270, 415}, {48, 240, 458, 35, 257, 415},
};

// v0 and v1 are rows of a 512-row texture, so the strip at rows 30 to 59 is read from 0.0586 to
// 0.1152.
void MenuPromptStrip(float x, float y, float depth, float v0, float v1, std::uint32_t colour) {
    MenuQuadRender(MenuButtonTexture, x, y, 256.0f, 30.0f, depth, 0.0f, v0 / 512.0f, 1.0f, v1 / 512.0f, colour);
}

} // namespace

// ---- sprite queue -----------------------------------------------------------------------------

void MenuSpriteDraw(int frame, const KwSprite* sprite, float depth, std::uint32_t flags) {
    if (!(flags & MenuSpriteQueued)) {
        MenuSpriteRender(frame, sprite, depth, flags);
        return;
    }
    // A request that cannot be copied is dropped without a message. The upper end of frame is the
    // caller's duty, since a KwSprite carries no frame count; MenuFrameDraw checks it against its
    // set.
    if (!sprite || !sprite->anim || frame < 0) return;
    if (MenuSpriteQueueCount >= MenuSpriteQueueSize) {
        if (!MenuSpriteOverflowTold)
            RuntimeDiagnostic("Menu sprite queue full (%d sprites); the rest of this frame's are not drawn.\n",
                              MenuSpriteQueueSize);
        MenuSpriteOverflowTold = true;
        return;
    }
    const int n = MenuSpriteQueueCount++;
    MenuSpriteEntry& entry = MenuSpriteEntries[n];
    // Copies the struct but not what texList points to, so the texture list has to stay alive
    // until the flush.
    entry.sprite = *sprite;
    entry.frame = sprite->anim[frame];
    entry.sprite.anim = &entry.frame;
    entry.depth = depth;
    entry.flags = flags;
    // The blend word, masks and colour are taken as they stand now, so a caller may change them
    // right after queueing without affecting this sprite.
    entry.attributes = kwMaterialBlendWord;
    entry.andMask = kwConstantAttrAndMask;
    entry.orMask = kwConstantAttrOrMask;
    std::memcpy(entry.colour, kwConstantMaterialColour, sizeof entry.colour);
    MenuSpriteKeys[n] = {n, depth};
}

void MenuSpriteFlush() {
    const int count = MenuSpriteQueueCount;
    // One or two sprites stay in the order queued.
    if (count >= 3) MenuSpriteSort(MenuSpriteKeys, 0, count - 1);
    const std::uint32_t andMask = kwConstantAttrAndMask;
    const std::uint32_t orMask = kwConstantAttrOrMask;
    for (int i = 0; i < count; ++i) {
        const MenuSpriteEntry& entry = MenuSpriteEntries[MenuSpriteKeys[i].entry];
        // Each sprite's depth goes to the platform queue before the sprite is drawn, which lets
        // quads added by MenuScreenQuadAdd come between menu sprites.
        SpriteQueueFlush(MenuSpriteKeys[i].depth);
        kwMaterialBlendWord = entry.attributes;
        kwConstantAttrAndMask = entry.andMask;
        kwConstantAttrOrMask = entry.orMask;
        std::memcpy(kwConstantMaterialColour, entry.colour, sizeof entry.colour);
        MenuSpriteRender(0, &entry.sprite, entry.depth, entry.flags);
    }
    // Reached even with no menu sprite stored, so quads added on their own through
    // MenuScreenQuadAdd still get their flush.
    SpriteQueueFlush(-1.0f);
    kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
    // Only the two masks go back to their earlier values. The material colour is left at zero and
    // the blend word at a fixed mode, so code that draws after the flush has to set its own.
    for (float& channel : kwConstantMaterialColour) channel = 0.0f;
    kwConstantAttrAndMask = andMask;
    kwConstantAttrOrMask = orMask;
    MenuSpriteQueueCount = 0;
    MenuSpriteOverflowTold = false;
}

int MenuSpriteCount() { return MenuSpriteQueueCount; }

// Sprites and quads already stored are drawn by whichever functions are set when the flush runs,
// not by those set when they were added.
void MenuSetRenderFunctions(MenuSpriteRenderFunction sprite, MenuQuadRenderFunction quad) {
    MenuSpriteRender = sprite ? sprite : kwDrawSprite2D;
    MenuQuadRender = quad ? quad : DrawScreenTexture;
}

// Empties both stores without drawing and allows the overflow messages again. Quads handed to the
// platform's sprite queue are not touched.
void MenuSpriteFlushDiscard() {
    MenuSpriteQueueCount = 0;
    MenuSpriteOverflowTold = false;
    MenuQuadRingCount = 0;
    MenuQuadOverflowTold = false;
}

// ---- module frames and the material colour -----------------------------------------------------

MenuMaterialScope::MenuMaterialScope()
    : blend(kwMaterialBlendWord), andMask(kwConstantAttrAndMask), orMask(kwConstantAttrOrMask) {
    std::memcpy(colour, kwConstantMaterialColour, sizeof colour);
}

// Runs on every way out of the enclosing block, so an early return cannot leak a changed colour or
// blend word. Nested scopes undo their changes in reverse order.
MenuMaterialScope::~MenuMaterialScope() {
    std::memcpy(kwConstantMaterialColour, colour, sizeof colour);
    kwMaterialBlendWord = blend;
    kwConstantAttrAndMask = andMask;
    kwConstantAttrOrMask = orMask;
}

void MenuMaterialScope::Set(float value) {
    for (float& channel : kwConstantMaterialColour) channel = value;
}

void MenuFrameDraw(const MenuFrameSet& set, int frame, const float* position, float scaleX, float scaleY,
                   Angle angle, std::uint32_t flags) {
    // The count in the set gives the upper bound that MenuSpriteDraw itself cannot check; a
    // missing table or bad frame draws nothing.
    if (!set.frames || frame < 0 || frame >= set.count) return;
    KwSprite sprite{};
    sprite.position = {position[0], position[1], 0.0f};
    sprite.scaleX = scaleX;
    sprite.scaleY = scaleY;
    sprite.angle = angle;
    sprite.texList = set.list;
    sprite.anim = set.frames;
    MenuSpriteDraw(frame, &sprite, position[2], flags);
}

// Only languages 2 to 5 have such a picture; for others the holder keeps what it had. The language
// number is passed twice, so the format may use it in both a folder and a file name.
void MenuLanguagePictureLoad(TextureHolder*& holder, const char* format) {
    if (TextLanguage < 2 || TextLanguage > 5) return;
    char path[80];
    std::snprintf(path, sizeof path, format, TextLanguage, TextLanguage);
    TextureHolderDelete(holder);
    holder = TextureLoadByPath(path);
}

// Both ends of the range are included. The table is changed in place, and an odd size rounds down:
// width 23 gives centre 11.
void MenuFramesCentre(KwTexAnim* frames, int first, int last) {
    for (int i = first; i <= last; ++i) {
        frames[i].centreX = static_cast<std::int16_t>(frames[i].width / 2);
        frames[i].centreY = static_cast<std::int16_t>(frames[i].height / 2);
    }
}

Task* MenuTaskCreate(const char* name, void (*exec)(Task*), void (*display)(Task*), void (*destructor)(Task*)) {
    Task* task = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!task) return nullptr;
    task->display = display;
    task->destructor = destructor;
    return task;
}

// ---- quad ring ---------------------------------------------------------------------------------

void MenuQuadQueue(TextureHolder* texture, float x, float y, float width, float height, float depth, float s0,
                   float t0, float s1, float t1, std::uint32_t colour) {
    // A full ring keeps what it holds: the frame's first quads are drawn, later ones dropped.
    if (MenuQuadRingCount >= MenuQuadRingSize) {
        if (!MenuQuadOverflowTold)
            RuntimeDiagnostic("Menu quad ring full (%d quads); the rest of this frame's are not drawn.\n",
                              MenuQuadRingSize);
        MenuQuadOverflowTold = true;
        return;
    }
    // Only the texture pointer is stored, so the texture has to outlive the next MenuQuadFlush.
    // The order of adding is the order of drawing, as depth is not sorted here.
    MenuQuadRing[MenuQuadRingCount++] = {texture, x, y, width, height, depth, s0, t0, s1, t1, colour};
}

void MenuQuadFlush() {
    for (int i = 0; i < MenuQuadRingCount; ++i) {
        const MenuQuad& q = MenuQuadRing[i];
        MenuQuadRender(q.texture, q.x, q.y, q.width, q.height, q.depth, q.s0, q.t0, q.s1, q.t1, q.colour);
    }
    MenuQuadRingCount = 0;
    MenuQuadOverflowTold = false;
}

int MenuQuadCount() { return MenuQuadRingCount; }

// Goes to the platform's queue and not to the ring, so MenuQuadCount does not include it and
// MenuSpriteFlush sends it out.
void MenuScreenQuadAdd(TextureHolder* texture, float x, float y, float width, float height, float depth, float s0,
                       float t0, float s1, float t1) {
    SpriteQueueAdd(x, y, width, height, depth, texture, s0, t0, s1, t1);
}

void MenuAlphaQuadDraw(TextureHolder* texture, float x, float y, float width, float height, float depth, float s0,
                       float t0, float s1, float t1, float alpha) {
    // Alpha runs from 0 to 255, not 0 to 1, and loses its fraction: 127.9 becomes 0x7F. It fills
    // the low byte here, unlike the fade colour, which has it on top.
    const std::uint32_t a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 255.0f));
    MenuQuadRender(texture, x, y, width, height, depth, s0, t0, s1, t1, 0xFFFFFF00u | a);
}

// ---- advShareData ----------------------------------------------------------------------------------

void AdvShareDataCreate() {
    std::memset(&AdvShareDataState, 0, sizeof AdvShareDataState);
    if (Task* task = TaskCreateWithWork(2, "advShareDataExec", EmptyFunc, TaskWithWork))
        task->destructor = [](Task*) { AdvShareDataUnload(); };
    KwTexList* list = nullptr;
    KwTexAnim* frames = nullptr;
    if (!MenuGlyphData(&list, &frames)) return;
    // Glyphs are drawn centred on their position.
    for (int i = 0; i < AdvShareGlyphCount; ++i) {
        frames[i].centreX = static_cast<std::int16_t>(frames[i].width / 2);
        frames[i].centreY = static_cast<std::int16_t>(frames[i].height / 2);
    }
}

void AdvShareDataLoad() {
    // The loaded flag pairs each archive load with one release, so repeated calls to load or
    // unload do nothing.
    if (AdvShareDataState.loaded) return;
    if (KwTexList* list = DataDllLookupTexList("texlist_advShareData")) TexArchiveLoad("advShareData", list);
    AdvShareDataState.loaded = 1;
}

void AdvShareDataUnload() {
    if (!AdvShareDataState.loaded) return;
    if (KwTexList* list = DataDllLookupTexList("texlist_advShareData")) kwReleaseTextureList(list);
    AdvShareDataState.loaded = 0;
}

void ShareGlyphDraw(const float* pos, int frame, float scale) {
    MenuGlyphQueue(pos[0], pos[1], pos[2], frame, scale, scale, 0x22u);
}

void ShareGlyphDrawStretched(const float* pos, float yScale) {
    MenuGlyphQueue(pos[0], pos[1], pos[2], 13, 1.0f, yScale, 0x20u);
}

void ShareNumberDraw(int digits, const float* pos, std::int32_t value, float scale) {
    float x = pos[0];
    const float advance = 23.0f * scale;
    std::int64_t rest = value;
    // A negative count means that many places with leading zeros: -3 draws 47 as 047. A value too
    // long for it has its first digit held to 9, so 123 in two places shows 93.
    if (digits < 0) {
        for (int place = -digits - 1; place >= 0; --place) {
            const float at[3] = {x, pos[1], pos[2]};
            ShareGlyphDraw(at, MenuDigitAt(rest, place), scale);
            rest = MenuPlaceRemainder(rest, place);
            x += advance;
        }
        return;
    }
    bool drawn = false;
    // Ten places cover the largest 32-bit value, 2147483647. The size of a positive count plays no
    // part here.
    for (int place = 9; place >= 0; --place) {
        const int digit = MenuDigitAt(rest, place);
        rest = MenuPlaceRemainder(rest, place);
        // Leading zeros are skipped without moving x, so the first digit drawn sits at pos. Place
        // 0 is exempt, which makes the value 0 show one digit.
        if (!drawn && digit == 0 && place != 0) continue;
        const float at[3] = {x, pos[1], pos[2]};
        ShareGlyphDraw(at, digit, scale);
        drawn = true;
        x += advance;
    }
}

// pos is where the last digit goes. With four places, scale 1 and x = 200 the places lie at 131,
// 154, 177 and 200, so 47 draws at the last two.
void ShareNumberDrawRight(const float* pos, std::int32_t value, int places, float scale) {
    const float advance = 23.0f * scale;
    float x = pos[0] - static_cast<float>(places - 1) * advance;
    std::int64_t rest = value;
    bool drawn = false;
    for (int place = places - 1; place >= 0; --place) {
        const int digit = MenuDigitAt(rest, place);
        rest = MenuPlaceRemainder(rest, place);
        if (drawn || digit != 0 || place == 0) {
            const float at[3] = {x, pos[1], pos[2]};
            ShareGlyphDraw(at, digit, scale);
            drawn = true;
        }
        // Moves on for skipped zeros as well, unlike ShareNumberDraw; that keeps the units digit
        // at pos.
        x += advance;
    }
}

void ShareTimeDraw(const float* pos, const std::int8_t* time, float scale) {
    const std::int32_t parts[3] = {time[0], time[1], time[2]};
    MenuTimeDraw(pos, parts, 3, 2, 10, 0.0f, scale);
}

void ShareTimeDrawAlt(const float* pos, const std::int8_t* time, float scale) {
    const std::int32_t parts[3] = {time[0], time[1], time[2]};
    MenuTimeDraw(pos, parts, 3, 2, 11, 0.0f, scale);
}

void ShareTimeDrawShort(const float* pos, const std::int8_t* time, float scale) {
    const std::int32_t parts[2] = {time[0], time[1]};
    MenuTimeDraw(pos, parts, 2, 2, 10, 0.0f, scale);
}

// Takes 32-bit parts, as three-digit minutes can exceed the 127 an int8 holds. At scale 1 and x =
// 100 the groups start at 88, 180 and 249.
void ShareTimeDrawLong(const float* pos, const std::int32_t* time, float scale) {
    // The minutes take three places; the start moves 12 units left, unscaled.
    MenuTimeDraw(pos, time, 3, 3, 10, -12.0f, scale);
}

// ---- button prompts and the press-start picture -------------------------------------------------------

float ButtonPromptX(int language, int column) {
    // An unknown language takes row 1 instead of the nearest row, while a column out of range is
    // held to the nearest one.
    if (language < 0 || language > 5) language = 1;
    return MenuPromptPositions[language][std::clamp(column, 0, 5)];
}

// A zero leaves its prompt out; the others keep their own columns and do not close the gap.
void DrawButtonPrompts(int first, int second, int third, std::uint32_t colour) {
    const int language = TextLanguage;
    if (first) MenuPromptStrip(ButtonPromptX(language, 0), 440.0f, 4.999999f, 0.0f, 29.0f, colour);
    if (second) MenuPromptStrip(ButtonPromptX(language, 1), 440.0f, 9.999998f, 30.0f, 59.0f, colour);
    if (third) MenuPromptStrip(ButtonPromptX(language, 2), 440.0f, 0.0f, 60.0f, 89.0f, colour);
}

void DrawButtonPromptsMainMenu() {
    const int language = TextLanguage;
    MenuPromptStrip(ButtonPromptX(language, 3), 415.0f, 4.999999f, 150.0f, 179.0f, 0xFFFFFFFFu);
    MenuPromptStrip(ButtonPromptX(language, 5), 415.0f, 0.0f, 120.0f, 149.0f, 0xFFFFFFFFu);
}

void DrawButtonPromptsBoard(std::uint32_t colour) {
    const int language = TextLanguage;
    MenuPromptStrip(ButtonPromptX(language, 0), 415.0f, 4.999999f, 300.0f, 327.5f, colour);
    // The second prompt stands 30 units right of its usual column. These strips stretch 27.5
    // texture rows over the same 30 units of height.
    MenuPromptStrip(ButtonPromptX(language, 1) + 30.0f, 415.0f, 9.999998f, 330.0f, 357.5f, colour);
    MenuPromptStrip(ButtonPromptX(language, 2), 415.0f, 0.0f, 270.0f, 297.5f, colour);
}

void PressStartPictureLoad() {
    // A picture already held is kept even if the language has changed, so PressStartPictureFree
    // has to come first to switch it.
    if (PressStartPicture) return;
    struct Picture {
        const char* path;
        float width;
    };
    static const Picture pictures[4] = {
        {"VKC\\pressstartFIGS\\pressstart_fr.dds", 340.0f},
        {"VKC\\pressstartFIGS\\pressstart_es.dds", 255.0f},
        {"VKC\\pressstartFIGS\\pressstart_ge.dds", 280.0f},
        {"VKC\\pressstartFIGS\\pressstart_it.dds", 250.0f},
    };
    const int language = TextLanguage;
    if (language < 2 || language > 5) return;
    // The table starts at language 2: language 4 reads index 2, the "ge" picture with width 280.
    PressStartPicture = TextureLoadByPath(pictures[language - 2].path);
    PressStartPictureWidth = pictures[language - 2].width;
}

void PressStartPictureFree() {
    TextureHolderDelete(PressStartPicture);
    PressStartPicture = nullptr;
}
