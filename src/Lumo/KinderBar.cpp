// The kindergarten's message bar (a dark strip at the bottom of the screen that
// fades one message in at a time and blinks a "next" mark while the room waits),
// its text labels that light up while a watched byte holds their value, and the
// 2D helpers the rooms draw their screens with.
#include "src/Lumo/Kinder.h"

#include "src/Text/MsgFont.h"
#include "src/main_gc/GameMemory.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"

#include <cmath>
#include <cstring>

// Holds the one live bar: creation refuses a second while this is set, and the destructor clears
// it.
Task* AL_KinderMessageBarTask = nullptr;
// The picture of the page on show, kept outside the bar's record; state 3 of the bar replaces it
// and the bar's destructor frees it.
EfMsgTex* AL_KinderMessageBarText = nullptr;

namespace kinder_bar {

std::uint16_t BarTextWidth = 0, BarTextHeight = 0;

} // namespace

// ---- 2D helpers ------------------------------------------------------------------------------------

float KinderVisibleLeft() { return (1.0f - dressdraw::AspectK()) * 320.0f; }

float KinderDepth(float depth) { return AL_SpriteDepth(depth); }

// The 2D pieces draw through the screen-quad path, which maps the 640 x 480
// screen onto the display, widened on wider displays, unlit and without fog.
void Setup2DProjection() {}
void Setup2DTexturedProjection() {}

void DrawSpriteRect2D(const SpriteRect& r, std::uint32_t rgba, int texture, float depth) {
    using namespace kinder_bar;
    // Texture windows come in 1/4096 of the texture, so uRight 2048 becomes 0.5 whatever the
    // texture's size.
    const dressdraw::TexRect uv = {r.uLeft / 4096.0f, r.vTop / 4096.0f, r.uRight / 4096.0f, r.vBottom / 4096.0f};
    dressdraw::Picture("kinder.rect", AL_KinderAdTex(), texture, uv, r.left, r.top, r.right, r.bottom,
                       KinderRgbaToArgb(rgba), KinderDepth(depth), true);
}

// Repeats each rectangle as a grid, stepping by its own width and height while the texture window
// stays the same. A rectangle from 0 to 64 has its third column at 128 to 192.
void DrawSpriteRectTiled2D(int count, const SpriteRect* rects, int columns, int rows, int texture) {
    using namespace kinder_bar;
    for (int i = 0; i < count; ++i) {
        const int w = rects[i].right - rects[i].left, h = rects[i].bottom - rects[i].top;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                SpriteRect r = rects[i];
                r.left = static_cast<std::int16_t>(r.left + column * w);
                r.right = static_cast<std::int16_t>(r.right + column * w);
                r.top = static_cast<std::int16_t>(r.top + row * h);
                r.bottom = static_cast<std::int16_t>(r.bottom + row * h);
                DrawSpriteRect2D(r, 0xFFFFFFFFu, texture);
            }
    }
}

void DrawMenuCursorFrame(float y, std::uint32_t rgba) {
    using namespace kinder_bar;
    // Left, right, top and bottom offsets of a hollow 280 x 46 frame: sides 16 wide, each in two
    // halves that meet at 23, joined by edges 4 high. The pieces touch without overlapping, so a
    // translucent colour keeps one strength throughout.
    static constexpr std::int16_t Pieces[6][4] = {{0, 16, 0, 23},   {16, 264, 0, 4},   {264, 280, 0, 23},
                                                  {0, 16, 23, 46},  {16, 264, 42, 46}, {264, 280, 23, 46}};
    const float left = KinderVisibleLeft() + 32.0f;
    for (const auto& p : Pieces)
        DrawColorRect2D(rgba, left + p[0], left + p[1], y + p[2], y + p[3], -1.0f);
}

void DrawMenuRowShades(const SpriteRect& rect, float y) {
    using namespace kinder_bar;
    const int h = rect.bottom - rect.top;
    for (int i = 0; i < 5; ++i) {
        SpriteRect r = rect;
        r.left = static_cast<std::int16_t>(r.left + 32);
        r.right = static_cast<std::int16_t>(r.right + 32);
        // The sum is made in floating point because of y and cut to 16 bits at the end. With top
        // 0, y 100 and a height of 46 the five rows start at 100, 146, 192, 238 and 284.
        r.top = static_cast<std::int16_t>(r.top + y + i * h);
        r.bottom = static_cast<std::int16_t>(r.bottom + y + i * h);
        DrawSpriteRect2D(r, 0xFFFFFF80u);
    }
}

SpriteRect SpriteRectLerp(const SpriteRect& delta, const SpriteRect& base, int t) {
    using namespace kinder_bar;
    // Walks the eight fields as one run of 16-bit values, so SpriteRect must keep eight members of
    // that type with nothing between them.
    const std::int16_t* d = &delta.left;
    const std::int16_t* b = &base.left;
    SpriteRect out{};
    std::int16_t* o = &out.left;
    // The product is an int, so it does not overflow 16 bits before the division. A delta of -5 at
    // t 8 gives -40 / 16 = -2, and t 16 gives exactly base plus delta.
    for (int i = 0; i < 8; ++i) o[i] = static_cast<std::int16_t>(b[i] + d[i] * t / 16);
    return out;
}

void DrawSpriteRectsLerp2D(const SpriteRect* deltas, const SpriteRect* bases, int t, int count, std::uint32_t rgba,
                           int texture) {
    for (int i = 0; i < count; ++i) DrawSpriteRect2D(SpriteRectLerp(deltas[i], bases[i], t), rgba, texture);
}

void DrawColorRect2D(std::uint32_t rgba, float left, float right, float top, float bottom, float depth) {
    using namespace kinder_bar;
    (void)depth;
    // The edges change order here, from left, right, top, bottom to left, top, right, bottom. The
    // colour goes on as 0xRRGGBBAA, without the conversion the textured rectangles need.
    AL_DrawRectColor(rgba, left, top, right, bottom, depth);
}

// ---- Message bar -----------------------------------------------------------------------------------

KinderMessageBar* AL_KinderMessageBarOf(Task* task) {
    using namespace kinder_bar;
    // A task whose exec has become TaskFree counts as gone, so callers must expect null even for a
    // task pointer they still hold.
    return task && task->exec != TaskFree ? static_cast<KinderMessageBar*>(task->userData.pointer) : nullptr;
}

Task* AL_KinderMessageBarCreate(Task* parent) {
    using namespace kinder_bar;
    if (AL_KinderMessageBarTask || !parent) return nullptr;
    Task* task = TaskCreateChild(0, AL_KinderMessageBarExec, parent);
    if (!task) return nullptr;
    auto* bar = new KinderMessageBar{};
    // Starting at 2 skips the delay and the fade-in; state 3 then sets the strip opaque. With no
    // messages yet the bar goes back and forth between 2 and 3 until a text can be made.
    bar->state = 2;
    bar->page = 255;
    for (std::int16_t& m : bar->messages) m = -1;
    task->userData.pointer = bar;
    task->display = AL_KinderMessageBarDisp;
    task->destructor = AL_KinderMessageBarDest;
    AL_KinderMessageBarTask = task;
    return task;
}

// Runs the bar one step a frame: 0 waits, 1 fades the strip in, 2 passes on, 3 builds the page's
// picture, 4 holds it until a change is requested, 5 fades the text out and returns to 3, 6 fades
// the strip out and ends the task. No step here leads into 0 or 6; they have to be set from
// outside.
void AL_KinderMessageBarExec(Task* task) {
    using namespace kinder_bar;
    KinderMessageBar* bar = static_cast<KinderMessageBar*>(task->userData.pointer);
    if (!bar) return;
    switch (bar->state) {
    case 0:
        // The test comes before the decrement, so a delay of 3 leaves this state on the fourth
        // run.
        if (bar->delay-- == 0) bar->state = 1;
        break;
    case 1:
        // Jumps to 255 before the byte could wrap: from 0 the alpha climbs by sevens to 245, and
        // the next step, 252, is over 247 and ends the fade.
        if (bar->alpha + 7 > 247) {
            bar->alpha = 255;
            bar->state = 2;
        } else {
            bar->alpha = static_cast<std::uint8_t>(bar->alpha + 7);
        }
        break;
    case 2: bar->state = 3; break;
    case 3: {
        bar->alpha = 255;
        // A pending request holds the page where it was put instead of stepping on. At the last
        // page or beyond, the page goes to 0, which also turns the starting 255 into a valid
        // index.
        if (bar->page < bar->count - 1) {
            if (!bar->changeRequest) ++bar->page;
        } else {
            bar->page = 0;
        }
        AL_KinderFreePicture(AL_KinderMessageBarText);
        AL_KinderMessageBarText = nullptr;
        // The bar's own text goes before the numbered messages and serves once: the bar owns the
        // string and frees it as soon as the picture is made, so it must come from an allocation
        // AL_KinderTextFree can release.
        if (bar->ownTextFlag) {
            AL_KinderMessageBarText = AL_KinderMakeTextPicture(bar->ownText, &BarTextWidth, &BarTextHeight);
            bar->ownTextFlag = 0;
            AL_KinderTextFree(bar->ownText);
            bar->ownText = nullptr;
        } else if (bar->page < 4) {
            AL_KinderMessageBarText = AL_KinderMakeMessagePicture(bar->messages[bar->page], bar->slots[bar->page] & 0xFF,
                                                                  &BarTextWidth, &BarTextHeight);
        }
        // The request is cleared only once a picture exists. Without one it stays pending and the
        // build is tried again every second run.
        if (AL_KinderMessageBarText) {
            bar->changeRequest = 0;
            bar->textX = 20.0f;
            bar->textAlpha = 255;
            // The text stays hidden until state 4 has counted these ten runs down.
            bar->textDelay = 10;
            bar->state = 4;
        } else {
            bar->state = 2;
        }
        break;
    }
    case 4:
        if (bar->textDelay > 0) --bar->textDelay;
        if (bar->changeRequest) bar->state = 5;
        break;
    case 5:
        // The alpha is signed so that it can pass below zero: 255 falls to 15 in twelve steps, and
        // the thirteenth gives -5, which is set to 0 and starts the next build.
        bar->textAlpha = static_cast<std::int16_t>(bar->textAlpha - 20);
        if (bar->textAlpha < 0) {
            bar->textAlpha = 0;
            bar->state = 3;
        }
        break;
    case 6:
        bar->nextMark = 0;
        // Stops before the byte wraps: 255 falls by eights to 7 in 31 runs, and the next run sets
        // 0 and marks the task for freeing.
        if (bar->alpha < 8) {
            bar->alpha = 0;
            TaskMarkFree(task);
        } else {
            bar->alpha = static_cast<std::uint8_t>(bar->alpha - 8);
        }
        break;
    default: break;
    }
}

void AL_KinderMessageBarDisp(Task* task) {
    using namespace kinder_bar;
    const KinderMessageBar* bar = static_cast<const KinderMessageBar*>(task->userData.pointer);
    if (!bar) return;
    const float left = KinderVisibleLeft();
    // The strip's colour is 0xRRGGBBAA, so the alpha in the low byte gives black at that strength.
    // The text colour below is 0xAARRGGBB and carries its alpha at the top.
    DrawColorRect2D(0x00000000u | bar->alpha, left, 640.0f - left, 368.0f, 438.0f, 0.1f);
    if (AL_KinderMessageBarText && bar->textDelay == 0) {
        // Narrower displays get 30 more units of margin: an AspectK of 1 gives 1.33 and the text
        // starts at 50, while 1.34 gives about 1.79 and it starts at 20.
        const float x = bar->textX + (dressdraw::AspectK() * 640.0f / 480.0f < 1.6f ? 30.0f : 0.0f);
        const std::uint32_t colour = static_cast<std::uint32_t>(bar->textAlpha & 0xFF) << 24 | 0x00FFFFFFu;
        AL_KinderDrawTextPicture(AL_KinderMessageBarText, &colour, x, 373.0f, 1.0f, 1.0f, 0.3f);
    }
    // The mark waits for fully opaque text, so it disappears as soon as a page starts to fade; it
    // shows for 15 frames of every 30.
    if (bar->textAlpha == 255 && bar->nextMark == 1 && GameFrameCount % 30 < 15) KinderDrawNextMark(580.0f, 404.0f, 0.4f);
}

void AL_KinderMessageBarDest(Task* task) {
    using namespace kinder_bar;
    auto* bar = static_cast<KinderMessageBar*>(task->userData.pointer);
    AL_KinderFreePicture(AL_KinderMessageBarText);
    AL_KinderMessageBarText = nullptr;
    if (bar) AL_KinderTextFree(bar->ownText);
    delete bar;
    task->userData.pointer = nullptr;
    // Compared first, so that destroying another task would leave the current bar's pointer alone.
    if (AL_KinderMessageBarTask == task) AL_KinderMessageBarTask = nullptr;
}

// Replaces the queue and raises a request, leaving the state alone: a bar holding text in state 4
// fades the old text out before it builds the new one.
void AL_KinderBarShow(int message) {
    using namespace kinder_bar;
    KinderMessageBar* bar = AL_KinderMessageBarOf(AL_KinderMessageBarTask);
    if (!bar) return;
    bar->messages[0] = static_cast<std::int16_t>(message);
    bar->slots[0] = 0;
    for (int i = 1; i < 4; ++i) bar->messages[i] = -1;
    // For -1, state 3 turns page 255 into 0, finds -1 there too and makes no picture, which leaves
    // the strip empty.
    bar->page = message < 0 ? 255 : 0;
    bar->count = 1;
    bar->changeRequest = 1;
    bar->nextMark = 0;
}

// ---- Labels ----------------------------------------------------------------------------------------

float AL_KinderLabelScale(std::uint8_t flags, float descScale, float maxWidth, float pictureWidth) {
    using namespace kinder_bar;
    if (!(flags & 8)) return descScale;
    // Fitting shrinks but does not enlarge: a 400 wide picture with a maximum of 200 gets 0.5, and
    // a description scale of 0.8 makes that 0.4. The test for a positive width keeps the division
    // from zero.
    float scale = maxWidth <= pictureWidth && pictureWidth > 0.0f ? maxWidth / pictureWidth : 1.0f;
    if (descScale != 0.0f && descScale != 1.0f) scale *= descScale;
    return scale;
}

KinderLabel* AL_KinderLabelOf(Task* task) {
    using namespace kinder_bar;
    return task && task->exec != TaskFree ? static_cast<KinderLabel*>(task->userData.pointer) : nullptr;
}

Task* AL_KinderPMessageCreate(Task* parent, const KinderTextDesc* desc) {
    using namespace kinder_bar;
    if (!desc) return nullptr;
    Task* task = parent ? TaskCreateChild(0, AL_KinderPMessageExec, parent)
                        : TaskCreate(2, AL_KinderPMessageExec, "AL_KinderPMessageExec");
    if (!task) return nullptr;
    std::uint16_t w = 0, h = 0;
    EfMsgTex* picture = (desc->flags & 4) ? AL_KinderMakeTextPicture(desc->text, &w, &h)
                                          : AL_KinderMakeMessagePicture(desc->message, desc->slot, &w, &h);
    if (!picture) {
        // The destructor and the label are not attached yet, so there is nothing but the task
        // itself to free.
        TaskFree(task);
        return nullptr;
    }
    auto* label = new KinderLabel{};
    label->picture = picture;
    // Without flag 1 the watched pointer stays null and the label keeps its plain colour.
    if (desc->flags & 1) {
        label->flags |= 0x200;
        label->watched = desc->watched;
        label->value = desc->value;
    }
    label->scale = AL_KinderLabelScale(desc->flags, desc->scale, desc->maxWidth, w);
    label->x = desc->x;
    label->y = desc->y;
    if (desc->flags & 2) {
        // Centres on the scaled size, so the scale must be settled first: x 320 with a 200 wide
        // picture at 0.5 starts at 270. The text sits 2 units below the true middle.
        label->x = desc->x - label->scale * w * 0.5f;
        label->y = desc->y - label->scale * h * 0.5f + 2.0f;
    }
    label->depth = desc->depth;
    label->colour = desc->colour;
    label->litColour = desc->litColour;
    label->width = w * label->scale;
    label->height = h * label->scale;
    task->userData.pointer = label;
    task->display = AL_KinderPMessageDisp;
    task->destructor = AL_KinderPMessageDest;
    // Run once now so that the first drawing already has the right colour.
    AL_KinderPMessageExec(task);
    return task;
}

void AL_KinderPMessageExec(Task* task) {
    using namespace kinder_bar;
    KinderLabel* label = static_cast<KinderLabel*>(task->userData.pointer);
    // The byte is read afresh on every run, so whatever holds it must outlive the label.
    if (!label || !(label->flags & 0x200) || !label->watched) return;
    if (*label->watched == label->value) label->flags |= 0x100;
    else label->flags &= ~0x100;
}

void AL_KinderPMessageDisp(Task* task) {
    using namespace kinder_bar;
    KinderLabel* label = static_cast<KinderLabel*>(task->userData.pointer);
    if (!label) return;
    const std::uint32_t colour = (label->flags & 0x100) ? label->litColour : label->colour;
    AL_KinderDrawTextPicture(label->picture, &colour, label->x, label->y, label->scale, label->scale, label->depth);
}

// The label owns its picture, and both go here; the cleared pointer makes a later run or drawing
// do nothing.
void AL_KinderPMessageDest(Task* task) {
    using namespace kinder_bar;
    auto* label = static_cast<KinderLabel*>(task->userData.pointer);
    if (label) AL_KinderFreePicture(label->picture);
    delete label;
    task->userData.pointer = nullptr;
}

void AL_KinderDrawTextPicture(EfMsgTex* picture, const std::uint32_t* colour, float x, float y, float sx, float sy,
                              float depth) {
    // A null colour further down falls back to the colour stored with the picture.
    if (!picture || !picture->list) return;
    dressdraw::PictureOfText("kinder.text", picture->list, picture->text, x, y, x + picture->texWidth * sx,
                             y + picture->texHeight * sy, colour ? *colour : picture->textColour, KinderDepth(depth));
}
