// The garden's 2D pieces: sprites and rectangles placed by screen position and a
// depth value (larger depths draw in front), the screen mask, screen points turned
// into world points for menus, and the small drawings shared by the status
// balloon, menus, race and karate screens: pet names, gauges, four-digit numbers,
// the level bar and the name plate over a held pet.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTargetTex.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwPrimitives.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>
#include <cmath>
#include <string_view>

std::uint32_t AL_SpriteColor = 0xFFFFFFFFu;

const std::uint32_t AL_GaugeColors[11] = {0xFF7F7F7Fu, 0xFF00FFFFu, 0xFF007FFFu, 0xFF0000FFu,
                                          0xFFC47FFFu, 0xFFC47FFFu, 0xFF6EFF00u, 0xFFFFA300u,
                                          0xFF0000FFu, 0xFF0000FFu, 0xFF0000FFu};

namespace {

constexpr float NameDepth = -1.2f;

float HalfFieldTangent() {
    const float angle = static_cast<float>(kwProjectionState().fieldOfView) * (3.14159265f / 32768.0f);
    return std::tan(angle * 0.5f);
}

std::uint32_t WithOpacity(std::uint32_t argb, std::uint8_t opacity) {
    return (argb & 0x00FFFFFFu) | static_cast<std::uint32_t>(opacity) << 24;
}

// A colour given as red, green, blue, alpha bytes (high to low) in ARGB.
std::uint32_t RgbaToArgb(std::uint32_t rgba) { return rgba >> 8 | (rgba & 0xFFu) << 24; }

void Rect(std::uint32_t argb, float x0, float y0, float x1, float y1) {
    kwDrawScreenTexture(nullptr, x0, y0, x1 - x0, y1 - y0, 0, 0, 1, 1, argb, (argb >> 24) != 0xFF);
}

// An untextured rectangle at its view depth, so the garden's models nearer than
// it stand in front of it (a pet shown inside a menu window) and pieces laid
// over one another keep their order.
void DepthRect(std::uint32_t argb, float x0, float y0, float x1, float y1, float z) {
    const float d = AL_SpriteDepth(z);
    const KwColorVertex strip[4] = {{x0, y0, d, argb}, {x0, y1, d, argb}, {x1, y0, d, argb}, {x1, y1, d, argb}};
    kwDrawPolygon2D((argb >> 24) != 0xFFu ? 1 : 0, 4, strip);
}

// The name sheet: 22 x 22-texel cells, 23 to a row, on a sheet 512 texels
// wide and 256 high (the 23 cells of a row, 506 texels, need the width).
dressdraw::TexRect NameCellUv(int code) {
    const float u0 = static_cast<float>(code % 23) * 22.0f / 512.0f, v0 = static_cast<float>(code / 23) * 22.0f / 256.0f;
    return {u0, v0, u0 + 22.0f / 512.0f, v0 + 22.0f / 256.0f};
}
KwTexList* NameSheet() {
    for (const TexGroupEntry& e : AL_TexGroup[0])
        if (e.name && std::string_view(e.name) == "AL_TEX_COMMON") return e.list;
    return nullptr;
}
void NameCell(int code, float x, float y, float size, std::uint32_t colour) {
    dressdraw::Picture("garden.name", NameSheet(), 0, NameCellUv(code), x, y, x + size, y + size, colour, NameDepth, true);
}

} // namespace

float AL_SpriteDepth(float z) { return z >= 0.0f ? -1.0f - 9.99999e-3f / (z + 1.0f) : z - 1.01f; }

void AL_ScreenToView(float x, float y, float d, float out[3]) {
    const float k = -d * HalfFieldTangent() / 320.0f;
    out[0] = k * (x - 320.0f);
    out[1] = k * (240.0f - y);
    out[2] = d;
}

void AL_SetSpriteColor(float a, float b, float g, float r) {
    const auto byte = [](float v) { return static_cast<std::uint32_t>(static_cast<std::uint8_t>(static_cast<int>(v * 255.0f))); };
    AL_SpriteColor = byte(a) << 24 | byte(r) << 16 | byte(g) << 8 | byte(b);
}

void AL_DrawSprite(const AL_Sprite* sprite, float x, float y, float z, float sx, float sy, std::int16_t alignX,
                   std::int16_t alignY) {
    if (!sprite) return;
    const float w = sprite->width * sx, h = sprite->height * sy;
    const float scale = sprite->unitMode == 0 ? 1.0f / 256.0f : 1.0f;
    if (alignX == 0) x -= w * 0.5f;
    else if (alignX == 1) x -= w;
    if (alignY == 0) y -= h * 0.5f;
    else if (alignY == 1) y -= h;
    dressdraw::Picture("garden.sprite", sprite->texList, sprite->texture,
                       {sprite->left * scale, sprite->top * scale, sprite->right * scale, sprite->bottom * scale}, x, y,
                       x + w, y + h, AL_SpriteColor, AL_SpriteDepth(z), true);
}

void AL_DrawSpriteUnscaled(const AL_Sprite* sprite, float x, float y, float z, std::int16_t alignX,
                           std::int16_t alignY) {
    AL_DrawSprite(sprite, x, y, z, 1.0f, 1.0f, alignX, alignY);
}

void AL_DrawSpriteRect(const AL_Sprite* sprite, float x0, float y0, float x1, float y1, float z) {
    if (!sprite) return;
    constexpr float s = 1.0f / 256.0f;
    dressdraw::Picture("garden.sprite", sprite->texList, sprite->texture,
                       {sprite->left * s, sprite->top * s, sprite->right * s, sprite->bottom * s}, x0, y0, x1, y1,
                       AL_SpriteColor, AL_SpriteDepth(z), true);
}

void AL_DrawRectColor(std::uint32_t rgba, float x0, float y0, float x1, float y1, float z) {
    DepthRect(RgbaToArgb(rgba), x0, y0, x1, y1, z);
}

void AL_DrawScreenMask(float d) {
    (void)d;
    Rect(0xFF000000u, 0.0f, 0.0f, 640.0f, 480.0f);
}

void AL_ScreenPosTo3D(const float screen[3], float out[3]) {
    float view[3];
    AL_ScreenToView(screen[0], screen[1], screen[2], view);
    const CameraView* camera = CameraCurrentScreen >= 0 && CameraCurrentScreen < CameraBlockCount
                                   ? CameraViews[CameraCurrentScreen]
                                   : nullptr;
    out[0] = view[0];
    out[1] = view[1] + (camera ? camera->pos.y : 0.0f);
    out[2] = (camera ? camera->pos.z : 0.0f) + screen[2];
}

// ---- Names, gauges, numbers, level bar ------------------------------------------------------------

int AL_NameLength(const std::uint8_t* name, int whole) {
    int n = 0;
    const int limit = whole ? 0x7FFF : 7;
    while (name && n < limit && name[n] != 0) ++n;
    return n;
}

void AL_DrawNameStr(int alignment, const std::uint8_t* name, float x, float y, float size, std::uint32_t colour,
                    int whole) {
    const int n = AL_NameLength(name, whole);
    const float step = size - 1.0f, total = step * static_cast<float>(n);
    if (alignment == 0) x -= total * 0.5f;
    else if (alignment == 1) x -= total;
    for (int i = 0; i < n; ++i) {
        const int code = name[i];
        if (code != 0 && code != 0x5F && code != 0xFF) NameCell(code, x, y, size, colour);
        x += step;
    }
}

void AL_DrawName(int alignment, const std::uint8_t* name, float x, float y, float size, std::uint32_t colour) {
    AL_DrawNameStr(alignment, name, x, y, size, colour, 0);
}

void AL_GaugeColorsOf(int value, std::uint32_t* back, std::uint32_t* front) {
    // The eleven colours cover 0..9,999: a value of 10,000 or more reads the last pair.
    const int v = value < 0 ? 0 : value > 9999 ? 9999 : value;
    if (back) *back = AL_GaugeColors[v / 1000];
    if (front) *front = AL_GaugeColors[v / 1000 + 1];
}

void AL_DrawGauge(int value, float x, float y, float width, float height, std::uint8_t opacity) {
    const int v = value < 0 ? 0 : value > 9999 ? 9999 : value;
    std::uint32_t back = 0, front = 0;
    AL_GaugeColorsOf(v, &back, &front);
    // The black box behind, the thousands' colour inset before it, the progress
    // through the thousand before that.
    DepthRect(WithOpacity(0xFF000000u, opacity), x, y, x + width, y + height, -1.2f);
    DepthRect(WithOpacity(back, opacity), x + 2.0f, y + 2.0f, x + width - 2.0f, y + height - 2.0f, -1.15f);
    DepthRect(WithOpacity(front, opacity), x + 2.0f, y + 2.0f,
              x + 2.0f + (width - 4.0f) * static_cast<float>(v % 1000) / 1000.0f, y + height - 2.0f, -1.1f);
}

// The digits are the name sheet's figure cells (codes 0x10 to 0x19, as a
// name's figures are coded), stretched to the digit's width and 20 high.
void AL_DrawDigit(int digit, float x, float y, float width, std::uint8_t opacity) {
    const int code = 0x10 + ((digit % 10) + 10) % 10;
    dressdraw::Picture("garden.digit", NameSheet(), 0, NameCellUv(code), x, y, x + width, y + 20.0f,
                       WithOpacity(0xFFFFFFFFu, opacity), NameDepth, true);
}

void AL_DrawNumber4(int value, float x, float y, std::uint8_t opacity) {
    int v = value % 10000;
    if (v < 0) v += 10000;
    const int digits[4] = {v / 1000, v / 100 % 10, v / 10 % 10, v % 10};
    for (int i = 0; i < 4; ++i) AL_DrawDigit(digits[i], x + 14.0f * i, y, 14.0f, opacity);
}

namespace {
std::uint8_t OpacityOf(float alpha) { return static_cast<std::uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f); }
int SkillPointsShown(int value) { return std::clamp(value, 0, 9999); }
} // namespace

void AL_DrawParamGauge(int value, float x, float y, float width, float height, float alpha) {
    AL_DrawGauge(SkillPointsShown(value), x, y, width, height, OpacityOf(alpha));
}

void AL_DrawParamValue(int value, float x, float y, float alpha) {
    // Four digits would wrap 12,000 points round to 2000.
    AL_DrawNumber4(SkillPointsShown(value), x, y, OpacityOf(alpha));
}

std::uint32_t AL_LevelBarColor(int segment, int before, int now, std::uint8_t opacity) {
    const bool b = segment < before, n = segment < now;
    const std::uint32_t rgb = b && n ? 0xFF5A5Au : b ? 0x0000FFu : n ? 0x00FFFFu : 0x7F7F7Fu;
    return WithOpacity(rgb, opacity);
}

void AL_DrawLevelBar(int before, int now, std::uint8_t opacity) {
    for (int i = 0; i < 10; ++i) {
        const float x = 9.0f * static_cast<float>(i);
        Rect(AL_LevelBarColor(i, before, now, opacity), x, 0.0f, x + 7.0f, 8.0f);
    }
}

// ---- The name plate over a held pet ------------------------------------------------------------------

namespace {

struct NamePlateWork {
    std::uint8_t state, timer;
    std::uint16_t frames;
    std::int32_t alpha;
    float size, grow, speed, width;
};

} // namespace

void AL_NamePlateExec(Task* task) {
    if (!task->extraWork) return;
    auto* w = TaskWorkView<NamePlateWork>(task->extraWork);
    const auto end = [task] { task->exec = TaskMarkFree; };
    const TaskWork* owner = task->parent ? task->parent->work : nullptr;
    const bool held = owner && (owner->flags & 0x8000u);
    switch (w->state) {
    case 0:
        *w = {};
        w->size = 3.0f;
        w->state = 1;
        break;
    case 1:
        w->speed = (w->speed + (1.0f - w->grow) * 0.4f) * 0.85f;
        if (w->speed > 0.1f) w->speed = 0.1f;
        w->grow += w->speed;
        if (w->speed * w->speed < 0.00001f && w->grow >= 0.999f && w->grow <= 1.001f) {
            w->grow = 1.0f;
            w->state = 2;
        }
        w->alpha = w->alpha + 15 > 255 ? 255 : w->alpha + 15;
        w->width = w->grow * 1.25f;
        w->size = w->grow * 2.5f + 3.0f;
        break;
    case 2:
        if (++w->frames > 150 || !held) w->state = 3;
        break;
    case 3:
        w->alpha -= 8;
        if (w->alpha < 5) return end();
        w->width -= 0.06f;
        if (w->width < 0.8f) w->state = 4;
        w->size -= 0.05f;
        break;
    default:
        w->alpha -= 8;
        w->width -= 0.06f;
        w->size -= 0.15f;
        if (w->alpha < 5 || w->width < 0.0f || w->size < 0.0f) return end();
        break;
    }
}
