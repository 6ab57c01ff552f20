/*
 * Runs the game's message window: a task that shows a text page by page over a coloured band, with
 * optional voices, and frees itself after the last page. Creation copies the text, renders the
 * first page into a texture and hangs a record on the task. Each step then goes by the sign of the
 * record's frame count: positive fades in and holds the page, zero turns it or waits for a button,
 * negative fades out and frees the task. Display draws the picture with the opacity the step left
 * in the task's work. The two frame-draw functions take any picture and share one layer routine.
 */
#include "src/Text/MsgWindow.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwTextShader.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/adx/Bgm.h"
#include "src/file_ctl/FileCtl.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/task/Task.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

// The window now alive, or null. Creation frees it before making another, because all windows use
// the same texture id.
Task* EfMsgWndCurrent = nullptr;

namespace {

const char MsgWindowSource[] = "..\\..\\src\\OBJECT\\ef_message.c";
// Lies outside the pool of ids 102 to 165, so a window neither allocates an id nor has to return
// one.
constexpr std::uint32_t MsgWindowTextureId = 100;
constexpr int MsgWindowBand = 52;
constexpr std::uint32_t MsgWindowConfirm = 4;  // the A button in the pressed-buttons word

// Global counter of the level-up pedestal's blinking page marker (0 to 39).
int MsgWindowMarkerBlink = 0;

// What the control codes before a page's text ask for. -1 means not given: no voice is requested,
// and the window's own page time applies.
struct MsgHeader {
    std::int32_t voice = -1;
    std::int32_t time = -1;
    bool d = false;
    std::size_t textStart = 0;  // first byte of the page's text
};

// Leaves i on the first byte after the digits; no digits give 0. Once n reaches 100,000,000
// further digits are skipped but not added, so the result stays at or below 999,999,999 and cannot
// overflow.
std::int32_t MsgHeaderNumber(const char* text, std::size_t& i) {
    std::int32_t n = 0;
    while (text[i] >= '0' && text[i] <= '9') {
        if (n < 100000000) n = n * 10 + (text[i] - '0');
        ++i;
    }
    return n;
}

// The header of the page starting at `at` (at its byte 12, or without one).
MsgHeader MsgHeaderRead(const char* text, std::size_t at, std::int32_t voiceBase) {
    MsgHeader h;
    h.textStart = at;
    if (text[at] != 12) return h;
    std::size_t i = at + 1;
    // Codes run up to the first space, colon or end of text, and unknown letters are passed over.
    // Byte 12 followed by "A12W90 Hello" with voiceBase 0 gives voice 12, time 90 and a textStart
    // at the H. A adds voiceBase to its number, S does not.
    while (text[i] && text[i] != ' ' && text[i] != ':') {
        const char c = text[i++];
        if (c == 'A') h.voice = voiceBase + MsgHeaderNumber(text, i);
        else if (c == 'S') h.voice = MsgHeaderNumber(text, i);
        else if (c == 'W') h.time = MsgHeaderNumber(text, i);
        else if (c == 'D' || c == 'd') h.d = true;
    }
    // Just one separator is swallowed; a second space belongs to the text.
    if (text[i] == ' ' || text[i] == ':') ++i;
    h.textStart = i;
    return h;
}

// The byte 12 of the next page after `from`, 0 when none.
std::size_t MsgNextPage(const char* text, std::size_t from) {
    // 0 can stand for "none" because the search starts behind the page's own header, so a real
    // mark is never at index 0.
    const char* mark = std::strchr(text + from, 12);
    return mark ? static_cast<std::size_t>(mark - text) : 0;
}

// The task's velocityWork pointer carries the window record here, hence the cast. It is null again
// once the destructor has run.
EfMsgWnd* MsgWindowRecord(const Task* task) {
    return task ? reinterpret_cast<EfMsgWnd*>(task->velocityWork) : nullptr;
}

void MsgWindowBandRules(Task* task, EfMsgWnd* w, bool measuredBelowBand) {
    EfMsgTex& p = w->picture;
    switch (w->variant) {
    case 3:
    case 4: break;
    case 2:
        // Moves a short text down so that its bottom meets the band's: at y 352 with a box height
        // of 28, y becomes 352 + 52 - 28 = 376. The band itself then gets its least height below,
        // as for the other variants except 3 and 4.
        if (measuredBelowBand) p.y = static_cast<std::uint16_t>(p.y + MsgWindowBand - p.boxHeight);
        [[fallthrough]];
    default: p.bandHeight = std::max<std::uint16_t>(p.bandHeight, MsgWindowBand); break;
    }
    (void)task;
}

// Renders the page whose header is at `at`; returns its header.
MsgHeader MsgWindowPage(Task* task, EfMsgWnd* w, std::size_t at, std::int32_t voiceBase) {
    const MsgHeader h = MsgHeaderRead(w->text, at, voiceBase);
    w->nextPage = MsgNextPage(w->text, h.textStart);
    // Ends the string at this page for the copy below. The byte 12 is put back afterwards, since
    // the next page's header is only recognised by it.
    if (w->nextPage) w->text[w->nextPage] = 0;
    EfMsgTex& p = w->picture;
    const std::string keep = w->text + h.textStart;
    // This first setup has no pixel buffer: it gives the measuring its spacings. The second one
    // uses the measured size and a real buffer.
    EfMsgTexInit(&p, 70, 352, 500, MsgWindowBand, MsgWindowTextureId, nullptr, w->letterSpacing, w->lineSpacing);
    std::uint16_t width = 0, height = 0;
    EfMsgTextMeasure(keep.c_str(), &p, w->language, &width, &height);
    EfMsgTexInit(&p, 70, 352, std::max<int>(width, 500), height, MsgWindowTextureId, FileStagingArea, w->letterSpacing,
                 w->lineSpacing);
    p.text = keep;
    EfMsgTextDraw(keep.c_str(), w->language, &p);
    EfMsgTexUpload(&p);
    p.pixels = nullptr;  // the staging area was only borrowed
    if (w->nextPage) w->text[w->nextPage] = 12;
    p.textColour = 0xFFFFFFFFu;
    p.shadeColour = 0xFF000000u;
    p.bandColour = 0x60003090u;
    MsgWindowBandRules(task, w, height < MsgWindowBand);
    return h;
}

// A negative page time means the page waits for a button, and the 15 frames are the shortest time
// before a press counts. Otherwise the header's W time wins over the window's page time.
std::int32_t MsgWindowFrames(const EfMsgWnd* w, const MsgHeader& h) {
    if (w->pageTime < 0) return 15;
    return h.time >= 0 ? h.time : w->pageTime;
}

std::uint8_t& MsgWindowOpacityOf(Task* task) { return task->work->subMode; }

void EfMsgWnd0Destruct(Task* task);
void EfMsgWnd0Disp(Task* task);

void MsgWindowPageOver(Task* task, EfMsgWnd* w) {
    if (w->pageTime < 0) {
        // Page time -1 waits for pad 0, -2 for pad 1. For an index of PadRecordCount or more the
        // page is never turned here. The frame count stays 0 meanwhile, so each step asks again.
        const int player = -w->pageTime - 1;
        if (player >= PadRecordCount || !(PadStates[player].pressed & MsgWindowConfirm)) return;
    }
    if (!w->nextPage) {
        // After the last page, -1 makes the next step begin the fade-out.
        w->frames = -1;
        return;
    }
    // Must come before the new page is rendered, because EfMsgTexUpload keeps a texture the
    // picture already has.
    EfMsgTexRelease(&w->picture);
    const MsgHeader h = MsgWindowPage(task, w, w->nextPage, static_cast<std::int32_t>(task->userData.word));
    w->frames = MsgWindowFrames(w, h);
    // A page without a voice lets the one from an earlier page play on; only a new voice cuts it
    // off.
    if (h.voice >= 0) {
        if (w->voiceChannel >= 0) VoiceStop(w->voiceChannel);
        w->voiceChannel = VoiceRequest(0, h.voice);
    }
}

void MsgWindowStep(Task* task, bool levelUpMarker) {
    EfMsgWnd* w = MsgWindowRecord(task);
    if (!w) return;
    std::uint8_t& opacity = MsgWindowOpacityOf(task);
    if (w->frames > 0) {
        // Variant 0 has no fade and does not count down, so a positive frame count stays as it is.
        if (w->variant == 0) {
            opacity = 255;
            return;
        }
        // The countdown starts only at full opacity. From 0 the fade-in takes seven steps: 40, 80,
        // and so on to 240, then 255.
        if (opacity < 255) opacity = static_cast<std::uint8_t>(std::min(255, opacity + 40));
        else --w->frames;
        return;
    }
    if (w->frames < 0) {
        if (w->variant == 0 || opacity < 24) {
            // The destructor reads opacity 0 as a completed fade-out and leaves the voice running,
            // so this must be set before TaskFree. From 255 ten steps of 24 lead to 15, and the
            // eleventh ends here. Nothing may use the record afterwards.
            opacity = 0;
            TaskFree(task);
            return;
        }
        opacity = static_cast<std::uint8_t>(opacity - 24);
        return;
    }
    // Reached only with a frame count of 0, so the marker shows once the page's time is up: 20
    // steps visible, 20 hidden.
    if (levelUpMarker) {
        MsgWindowMarkerBlink = (MsgWindowMarkerBlink + 1) % 40;
        if (MsgWindowMarkerBlink < 20) {
            const float h = static_cast<float>(w->picture.bandHeight) + 346.0f, z = -1.1f;
            // A triangle pointing down announces another page, a square the last one. With a band
            // height of 52, h is 398 and the marker spans 400 to 408.
            if (w->nextPage) {
                const KwColorVertex v[3] = {{532, h + 2, z, 0xFFFFFFFFu}, {548, h + 2, z, 0xFFFFFFFFu},
                                            {540, h + 10, z, 0xFFFFFFFFu}};
                kwDrawPolygon2D(0, 3, v);
            } else {
                const KwColorVertex v[4] = {{536, h + 2, z, 0xFFFFFFFFu}, {544, h + 2, z, 0xFFFFFFFFu},
                                            {536, h + 10, z, 0xFFFFFFFFu}, {544, h + 10, z, 0xFFFFFFFFu}};
                kwDrawPolygon2D(0, 4, v);
            }
        }
    }
    MsgWindowPageOver(task, w);
}

void EfMsgWnd0Exec(Task* task) { MsgWindowStep(task, false); }
void EfMsgWnd0Exec_LevelUpDai(Task* task) { MsgWindowStep(task, true); }

// Also runs when a window is freed early, by a replacement for instance; its opacity is then
// usually above 0 and the voice is stopped.
void EfMsgWnd0Destruct(Task* task) {
    EfMsgWnd* w = MsgWindowRecord(task);
    if (!w) return;
    EfMsgTexRelease(&w->picture);
    // A window that faded out completely lets its voice finish.
    if (w->voiceChannel >= 0 && task->work && MsgWindowOpacityOf(task) != 0) VoiceStop(w->voiceChannel);
    // The slot is cleared only if it still names this task, so a window the owner has stored there
    // since is kept.
    if (w->ownerSlot && *w->ownerSlot == task) *w->ownerSlot = nullptr;
    MemFree(w->text, MsgWindowSource, 620);
    if (EfMsgWndCurrent == task) EfMsgWndCurrent = nullptr;
    delete w;
    // With the record gone, a later call through MsgWindowRecord gets null and returns early.
    task->velocityWork = nullptr;
}

// Scales only the top byte, the alpha, rounding down: 0x60003090 at opacity 127 gives 96 * 127 /
// 255 = 47, so 0x2F003090.
std::uint32_t MsgAlphaScaled(std::uint32_t colour, int opacity) {
    const std::uint32_t a = (colour >> 24) * static_cast<std::uint32_t>(opacity) / 255;
    return (colour & 0xFFFFFFu) | a << 24;
}

void EfMsgWnd0Disp(Task* task) {
    EfMsgWnd* w = MsgWindowRecord(task);
    // Variant 5 runs and keeps its picture, but is not drawn here.
    if (!w || w->variant == 5) return;
    KwFogSettings& fog = kwFogSettings();
    fog.enable = 0;
    kwRefreshFog();
    const int opacity = MsgWindowOpacityOf(task);
    if (opacity == 255) {
        EfMsgWndFrameDraw(&w->picture);
    } else {
        // A copy whose colours fade with the window; it only borrows the texture.
        EfMsgTex copy;
        copy.x = w->picture.x, copy.y = w->picture.y;
        copy.mode = w->picture.mode;
        copy.scaleX = w->picture.scaleX, copy.scaleY = w->picture.scaleY;
        copy.shadeOffset = w->picture.shadeOffset;
        copy.texWidth = w->picture.texWidth, copy.texHeight = w->picture.texHeight;
        copy.bandX = w->picture.bandX, copy.bandY = w->picture.bandY, copy.bandHeight = w->picture.bandHeight;
        copy.textColour = MsgAlphaScaled(w->picture.textColour, opacity);
        copy.shadeColour = MsgAlphaScaled(w->picture.shadeColour, opacity);
        copy.bandColour = MsgAlphaScaled(w->picture.bandColour, opacity);
        copy.list = w->picture.list;
        copy.text = w->picture.text;
        // Variant 4 opens like a shutter. Up to half opacity a strip of a tenth of the height
        // grows to full width; after that the height grows to full. Opacity 200 gives a height
        // factor of about 0.80. Fading out runs the same curve backwards.
        if (w->variant == 4) {
            constexpr float halfTurn = 3.14159265f;
            const float t = static_cast<float>(opacity) / 255.0f;
            if (t > 0.5f) {
                copy.scaleY *= 0.1f + 0.9f * std::sin((t - 0.5f) * halfTurn);
            } else {
                copy.scaleX *= std::sin(t * halfTurn);
                copy.scaleY *= 0.1f;
            }
        }
        EfMsgWndFrameDraw(&copy);
    }
    fog.enable = 1;
    kwRefreshFog();
}

void MsgWindowLog(const char* what, float x0, float y0, float x1, float y1, std::uint32_t colour, float depth,
                  const std::string& text) {
    // The record is built only while a draw log listens, which spares the string copies otherwise.
    if (!dressdraw::DrawWatch.drawn) return;
    dressdraw::DrawRecord r;
    r.what = what;
    r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
    r.colour = colour;
    r.depth = depth;
    r.text = text;
    dressdraw::DrawWatch.drawn(std::move(r));
}

// Where the three layers of a framed picture go: the band's left edge and
// depth, the shade's and text's depths (as 1 / depth value), the text's shift
// right, whether the text switches the text shader constant, and the draw-log
// names of the layers.
struct MsgFrameLayout {
    // The defaults are those of the window frame. Band 1.3, shade 1.2 and text 1.1 put the text
    // nearest; bandZ is the same kind of distance with its sign turned.
    float bandLeft = 0.0f;
    float bandZ = -1.3f;
    float shadeDepth = 1.2f;
    float textDepth = 1.1f;
    float shift = 0.0f;
    bool textConstant = true;
    struct Names {
        const char* band;
        const char* shade;
        const char* text;
    } names = {"message.band", "message.shade", "message.frame"};
};

void MsgFrameLayers(const EfMsgTex* picture, const MsgFrameLayout& layout) {
    if (!picture || picture->mode == 1) return;
    const float right = picture->x + picture->texWidth * picture->scaleX;
    const float bottom = picture->y + picture->texHeight * picture->scaleY;
    // The flags changed here are put back at the end, so no return may be added in between.
    SaveDrawControlFlags();
    ClearDrawControlFlags(0x20);
    SetDrawControlFlags(0x10);
    if (picture->bandColour >> 24) {
        const float left = layout.bandLeft, z = layout.bandZ;
        const float bandRight = picture->bandX + 640.0f * picture->scaleX;
        // The band reaches 4 scaled pixels beyond its height on both sides: a height of 52 at
        // scale 1 gives 60.
        const float top = picture->bandY - 4.0f * picture->scaleY;
        const float bandBottom = picture->bandY + (picture->bandHeight + 4.0f) * picture->scaleY;
        MsgWindowLog(layout.names.band, left, top, bandRight, bandBottom, picture->bandColour, -z, "");
        const KwColorVertex band[4] = {{left, top, z, picture->bandColour},
                                       {bandRight, top, z, picture->bandColour},
                                       {left, bandBottom, z, picture->bandColour},
                                       {bandRight, bandBottom, z, picture->bandColour}};
        // Source alpha / inverse source alpha in the current material's blend fields.
        kwMaterialBlendWord = (kwMaterialBlendWord & 0x03FFFFFFu) | 0x94000000u;
        kwDrawPolygon2D(1, 4, band);
    }
    const float x0 = picture->x + layout.shift, x1 = right + layout.shift;
    if ((picture->shadeColour >> 24) && picture->list) {
        // The shade is the text picture drawn once more, shifted right and down. The shift follows
        // the scale, so it shrinks along with the picture.
        const float dx = picture->shadeOffset * picture->scaleX, dy = picture->shadeOffset * picture->scaleY;
        dressdraw::PictureOfText(layout.names.shade, picture->list, picture->text, x0 + dx, picture->y + dy, x1 + dx,
                                 bottom + dy, picture->shadeColour, layout.shadeDepth);
    }
    if (picture->textColour >> 24) {
        if (layout.textConstant) TextShaderConstant(0.0f);
        dressdraw::PictureOfText(layout.names.text, picture->list, picture->text, x0, picture->y, x1, bottom,
                                 picture->textColour, layout.textDepth);
        if (layout.textConstant) TextShaderConstant(1.0f);
    }
    RestoreDrawControlFlags();
}

} // namespace

Task* EfMsgWnd0CreateEx(int variant, const char* text, std::int32_t pageTime, int language, Task** ownerSlot,
                        int execKind) {
    bool replaced = false;
    // Done before anything is created, so the old window is gone even if creation then fails.
    if (EfMsgWndCurrent) {
        TaskFree(EfMsgWndCurrent);
        EfMsgWndCurrent = nullptr;
        replaced = true;
    }
    TaskFunc exec = execKind == 1 ? EfMsgWnd0Exec_LevelUpDai : EfMsgWnd0Exec;
    Task* task = TaskCreateWithWork(3, execKind == 1 ? "EfMsgWnd0Exec_LevelUpDai" : "EfMsgWnd0Exec", exec, TaskWithWork);
    if (!task) return nullptr;
    const char* source = text ? text : "";
    const std::size_t length = std::strlen(source);
    auto* w = new (std::nothrow) EfMsgWnd;
    // A writable copy of its own is needed because page rendering puts terminators into it. The
    // cleared spare bytes end the string.
    char* copy = static_cast<char*>(MemCalloc(1, length + 6, MsgWindowSource, 520));
    // The destructor is not set yet, so whatever was obtained is released by hand here.
    if (!task->work || !w || !copy) {
        delete w;
        if (copy) MemFree(copy, MsgWindowSource, 523);
        TaskFree(task);
        EfMsgWndCurrent = nullptr;
        return nullptr;
    }
    std::memcpy(copy, source, length);
    w->text = copy;
    w->language = language;
    w->pageTime = pageTime;
    w->variant = variant;
    task->velocityWork = reinterpret_cast<VelocityWork*>(w);
    task->userData.word = 0;
    const MsgHeader h = MsgWindowPage(task, w, 0, 0);
    w->frames = MsgWindowFrames(w, h);
    w->ownerSlot = ownerSlot;
    // EfMsgWndOf also recognises a message window by this pointer.
    task->destructor = EfMsgWnd0Destruct;
    task->displayTop = EfMsgWnd0Disp;
    std::uint8_t& opacity = MsgWindowOpacityOf(task);
    // A window that replaces another starts opaque, so successive messages change without a new
    // fade-in.
    opacity = replaced || variant == 0 ? 255 : 0;
    if (h.voice >= 0) w->voiceChannel = VoiceRequest(0, h.voice);
    if (ownerSlot) *ownerSlot = task;
    EfMsgWndCurrent = task;
    return task;
}

Task* EfMsgWnd0Create(int variant, const char* text, std::int32_t pageTime, int language) {
    return EfMsgWnd0CreateEx(variant, text, pageTime, language, nullptr, 0);
}

Task* EfMsgWndHook(int variant, const char* text, std::int32_t pageTime, int language) {
    return EfMsgWnd0Create(variant, text, pageTime, language);
}

EfMsgWnd* EfMsgWndOf(Task* task) {
    // Tasks of other kinds may keep something else in velocityWork, so the destructor is compared
    // before the cast.
    return task && task->destructor == EfMsgWnd0Destruct ? MsgWindowRecord(task) : nullptr;
}

// Does not check the kind of task: for one that is not a message window it returns whatever its
// subMode holds.
int EfMsgWndOpacity(const Task* task) { return task && task->work ? task->work->subMode : 0; }

// Looks at the first page only; a text that does not begin with byte 12 has no header and gives 0.
int EfMsgHeaderHasD(const char* text) {
    if (!text || text[0] != 12) return 0;
    return MsgHeaderRead(text, 0, 0).d ? 1 : 0;
}

void EfMsgWndFrameDraw(const EfMsgTex* picture) {
    const float a = dressdraw::AspectK();
    MsgFrameLayout layout;
    // Moves the band's left edge away from the screen centre at 320 as the aspect factor grows:
    // bandX 0 with a factor of 1.25 gives -80, and a factor of 1 leaves it alone.
    layout.bandLeft = picture ? picture->bandX + (a - 1.0f) * (picture->bandX - 320.0f) : 0.0f;
    // In two-player play the text keeps clear of the split's frame.
    if (TwoPlayerMode) layout.shift = a * 4.0f / 3.0f <= 1.6f ? 12.0f : 54.0f;
    MsgFrameLayers(picture, layout);
}

void EfMsgWndFrameDrawAt(const EfMsgTex* picture, float depth) {
    if (!picture || picture->mode == 1) return;
    // In front of the near plane the layers get a projection of their own whose
    // near plane lies just before them.
    const bool ownProjection = -depth < 1.0f;
    float aspect = 0.0f, nearZ = 0.0f, farZ = 0.0f;
    if (ownProjection) {
        kwGetPerspectiveParameters(&aspect, &nearZ, &farZ);
        // Stands in when no usable aspect has been set; the same value goes into the closing
        // kwSetPerspective call.
        if (aspect <= 0.0f) aspect = 4.0f / 3.0f;
        kwSetPerspective(aspect, -depth - 0.11f, 100000.0f);
    }
    const float a = dressdraw::AspectK();
    MsgFrameLayout layout;
    layout.bandLeft = picture->bandX - (a - 1.0f) * (picture->bandX - 320.0f);
    layout.bandZ = depth - 0.1f;
    layout.shadeDepth = -depth;
    layout.textDepth = -depth - 0.1f;
    layout.textConstant = false;
    layout.names = {"message.band.at", "message.shade.at", "message.text.at"};
    MsgFrameLayers(picture, layout);
    if (ownProjection) kwSetPerspective(aspect, 1.0f, 100000.0f);
}
