// Menu lists and strips, the theme colour the menus ease toward, and the
// options-and-TV module set.
#include "src/FrontEndInternal.h"

#include "src/adx/Bgm.h"
#include "src/card/Card.h"
#include "src/misc/GameGlobals.h"

#include <algorithm>

// Keeps a scrolling list's window on its cursor, draws the rows inside that window and plain rows
// of sprites, and eases a shared colour toward the chosen theme. MenuListFollow writes the top and
// row that DrawMenuList reads through the window's pointers, so it belongs before the draw in a
// frame. The eased colour is carried from call to call in this global.
float MenuThemeColour[4] = {1.0f, 1.0f, 1.0f, 1.0f};

namespace {

// {red, green, blue} of themes 0..12, in 1/256 steps.
const float MenuThemeColours[13][3] = {
    {1.0f, 1.0f, 1.0f},
    {1.0f, 160 / 256.0f, 160 / 256.0f},
    {60 / 256.0f, 210 / 256.0f, 255 / 256.0f},
    {128 / 256.0f, 128 / 256.0f, 128 / 256.0f},
    {255 / 256.0f, 144 / 256.0f, 0.0f},
    {255 / 256.0f, 80 / 256.0f, 0.0f},
    {100 / 256.0f, 180 / 256.0f, 32 / 256.0f},
    {255 / 256.0f, 160 / 256.0f, 245 / 256.0f},
    {160 / 256.0f, 0.0f, 0.0f},
    {0.0f, 210 / 256.0f, 180 / 256.0f},
    {0.0f, 128 / 256.0f, 255 / 256.0f},
    {255 / 256.0f, 200 / 256.0f, 0.0f},
    {192 / 256.0f, 192 / 256.0f, 192 / 256.0f},
};

} // namespace

// Moves one row a call, so a cursor that jumps further is caught up over several calls; cursor 0
// snaps to the top at once. With top 2, row 0 and cursor 1, row would drop to -1, so it stays 0
// and top becomes 1.
void MenuListFollow(MenuListWindow* window) {
    std::int32_t& top = *window->top;
    std::int32_t& row = *window->row;
    if (window->cursor == 0) {
        top = 0;
        row = 0;
    } else if (window->cursor < top + row) {
        if (--row < 0) {
            row = 0;
            --top;
        }
    } else if (window->cursor > top + row) {
        if (++row >= window->visible) {
            row = window->visible - 1;
            ++top;
        }
    }
}

void DrawMenuList(const MenuListDef* list, const MenuListWindow* window, float chosenScale) {
    const int top = *window->top;
    const bool translated = TextLanguage != 0;
    float pos[3] = {list->start[0], list->start[1], list->start[2]};
    // The second test ends a list shorter than its window before rows is read past itemCount.
    for (int i = 0; i < window->visible && top + i < list->itemCount; ++i) {
        const bool chosen = i == *window->row;
        // Column 0 holds the chosen row's frame and column 1 the normal one; -1 leaves the picture
        // out, but the row still takes up its step.
        const std::int32_t frame = list->rows[top + i][chosen ? 0 : 1];
        const float scale = chosen ? chosenScale : 1.0f;
        if (frame != -1) {
            if (list->form == 1) {
                const MenuListQuad& e = list->quads[list->frameOffset + frame];
                const float w = static_cast<float>(e.width) * scale;
                const float h = static_cast<float>(e.height) * scale;
                TextureHolder* texture = e.slot >= 0 && e.slot < 4 ? list->textures[e.slot] : nullptr;
                MenuQuadQueue(texture, pos[0] - w / 2.0f + 2.0f, pos[1] - h / 2.0f, w, h, -1.0f / (pos[2] + 1.0f),
                              static_cast<float>(e.left) / list->textureWidth,
                              static_cast<float>(e.top) / list->textureHeight,
                              static_cast<float>(e.right) / list->textureWidth,
                              static_cast<float>(e.bottom) / list->textureHeight, list->colour);
            } else if (list->draw) {
                list->draw(frame + (translated ? list->frameOffset : 0), scale, pos, 0x22u);
            }
        }
        const std::int32_t trailing = chosen ? list->chosenTrailing : list->normalTrailing;
        if (trailing != -1 && list->draw) {
            const float behind[3] = {pos[0], pos[1], pos[2] - 1.0f};
            list->draw(trailing, 1.0f, behind, 0x22u);
        }
        pos[0] += list->step[0];
        pos[1] += list->step[1];
        pos[2] = list->start[2];
    }
}

void DrawSpriteStrip(const MenuStrip* strip) {
    float x = strip->position[0];
    for (int i = 0; i < strip->count; ++i) {
        const int frame = strip->first + i;
        const float pos[3] = {x, strip->position[1], strip->position[2]};
        strip->draw(frame, 1.0f, pos, 0x22u);
        // Half of each neighbour plus a gap of one: widths 20 and 31 give 10 + 15 + 1 = 26. The
        // test keeps frames from being read past the strip's last one.
        if (i + 1 < strip->count)
            x += static_cast<float>(strip->frames[frame].width / 2 + strip->frames[frame + 1].width / 2 + 1);
    }
}

void MenuThemeColourUpdate() {
    // The clamp keeps the index inside the 13 rows: theme 20 uses row 12.
    const float* goal = MenuThemeColours[std::clamp<int>(MenuTheme, 0, 12)];
    MenuThemeColour[0] = 1.0f;
    for (int channel = 0; channel < 3; ++channel) ApproachValue(&MenuThemeColour[channel + 1], goal[channel], 1.0f / 30.0f);
}

void OptionsTvModulesActivate() {
    static const int rows[] = {8, 9, 17, 11};
    MenuModuleSetActivate(rows, 4);
    MenuSubState = 0;
}
