// The pet selection menu: the manager, its windows of still pets, the entry
// ports of the two-player kinds and the parameter window of the one-player
// kinds. The windows only show the selection work; the garden core's input
// handlers move its cursor and end the selection.
#include "src/Lumo/LumoSelect.h"

#include "graphics/kw/KwDepthState.h"
#include "src/Lumo/PetMind.h"
#include "src/main_gc/GameMemory.h"

#include <algorithm>
#include <cstring>

LumoSelectSkin LumoSelectSkinCurrent = {};
std::int32_t LumoSelectRaceKind = 0;
Task* LumoSelectWindowTask = nullptr;
Task* AL_LumoParamWindowTask = nullptr;

namespace {

constexpr const char* SelSelectSource = "LumoSelectMenu";
constexpr std::uint32_t SelStillFlags = 0x8u | 0x2u | 0x10u | 0x80000u;
constexpr float SelCellOffsets[8][2] = {{-84, -8}, {-28, -8}, {28, -8}, {84, -8},
                                     {-84, 68}, {-28, 68}, {28, 68}, {84, 68}};

LumoSelectMenuWork* SelMenu() { return LumoSelectMenu; }

void SelSetBusy() {
    if (LumoSelectMenu) LumoSelectMenu->busy = 1;
}

// A still display model of a record at a screen point and depth. The window
// that shows it draws it over its own frame (AL_MenuPetDraw).
Task* SelStillPet(std::uint8_t* record, float sx, float sy, float depth, std::int32_t heading, std::uint32_t clear) {
    if (!record) return nullptr;
    const float screen[3] = {sx, sy, depth};
    float at[3];
    AL_ScreenPosTo3D(screen, at);
    return AL_MenuPetCreate(record, at, heading, clear);
}

void SelFreePet(Task*& pet) {
    if (pet && !TaskIsDying(pet)) TaskFree(pet);
    pet = nullptr;
}

std::uint8_t* SelCandidate(int side, int page, int cell) {
    if (side < 0 || side > 1 || page < 1 || page > 3 || cell < 0 || cell > 7) return nullptr;
    return AL_PetList[24 * side + 8 * (page - 1) + cell];
}

std::uint32_t SelRgba(int r, int g, int b, float alpha) {
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
    return static_cast<std::uint32_t>(r) << 24 | static_cast<std::uint32_t>(g) << 16 | static_cast<std::uint32_t>(b) << 8 | a;
}

// The windows stand behind the pets they show: the frame and the entry ports'
// plates at depth -34, the page sign, arrows and cursor just in front of the
// frame, the pets at -31 (the parameter window's at -33), the crosses over
// taken pets in front of everything.
constexpr float SelFrameDepth = -34.0f, SelEdgeDepth = -33.95f, SelSignDepth = -33.9f, SelMarkDepth = -33.85f,
                SelCursorDepth = -33.8f, SelCrossDepth = 0.909f;

// ---- The skin's pictures ---------------------------------------------------------------------------
// Each of the skin's sheets (window, parameter window, entry ports) is one
// 64 x 64 picture of the skin's list; the pieces below are texel rectangles
// of it. Window and parameter window: the frame cut in nine in the top left
// quarter (8-texel corners), the cursor's outline in the top right quarter,
// three strips in the bottom left (the page signs 1 to 3) and in the bottom
// right the page arrow (pointing left) and the cross over a taken pet, 16
// texels each, over the back item's cursor (32 x 16). The parameter
// window's bottom half holds 8 x 8-texel cells instead: row 0 the figures
// 0..7; row 1 the figures 8 and 9, the level label (two cells) and the three
// badges; row 2 the kind emblems 31..37; row 3 the five skill icons.
// Entry ports: the plate's left end, middle and right end over rows 0..23 and
// the port's label in rows 24..31, port 0 in the top half, port 1 below.
struct SelPieceUv {
    float u0, v0, u1, v1;
};
constexpr SelPieceUv SelArrowUv = {32, 32, 48, 48}, SelCrossUv = {48, 32, 64, 48}, SelBackCursorUv = {32, 48, 64, 64};

SelPieceUv SelParamCell(int row, int column, int cells = 1) {
    const float u = 8.0f * static_cast<float>(column), v = 32.0f + 8.0f * static_cast<float>(row);
    return {u, v, u + 8.0f * static_cast<float>(cells), v + 8.0f};
}
SelPieceUv SelParamFigure(int figure) {
    figure = (figure % 10 + 10) % 10;
    return SelParamCell(figure / 8, figure % 8);
}
constexpr int SelParamLabelRow = 1, SelParamLabelColumn = 2, SelParamBadgeColumn = 4, SelParamEmblemRow = 2,
              SelParamIconRow = 3;

void SelPiece(int sheet, SelPieceUv uv, std::uint32_t rgba, float x0, float y0, float x1, float y1, float z, bool flipU = false) {
    KwTexList* list = LumoSelectSkinCurrent.texList;
    if (!list || x1 <= x0 || y1 <= y0) return;
    AL_Sprite sprite = {0, x1 - x0, y1 - y0, uv.u0 * 4.0f, uv.v0 * 4.0f, uv.u1 * 4.0f, uv.v1 * 4.0f, list, sheet};
    if (flipU) std::swap(sprite.left, sprite.right);
    AL_SetSpriteColor(static_cast<float>(rgba & 0xFF) / 255.0f, static_cast<float>((rgba >> 8) & 0xFF) / 255.0f,
                      static_cast<float>((rgba >> 16) & 0xFF) / 255.0f, static_cast<float>(rgba >> 24) / 255.0f);
    // Tested against the models' depth, so the pets shown in the window stand in front of it.
    kwSetTranslucentDepthState();
    AL_DrawSpriteRect(&sprite, x0, y0, x1, y1, z);
    AL_SetSpriteColor(1.0f, 1.0f, 1.0f, 1.0f);
}

// The frame's nine pieces: corner pieces 44 wide outside the corner lines at
// x -/+ 12 x step, edge bands 24 high on the top and bottom lines.
void SelSkinFrame(int sheet, float x, float y, float height, int step, float z) {
    constexpr float Corner = 44.0f, Band = 12.0f;
    constexpr float Cuts[4] = {0, 8, 24, 32};
    const float c = 12.0f * static_cast<float>(step);
    const float xs[4] = {x - c - Corner, x - c, x + c, x + c + Corner};
    const float top = y - height / 2, bottom = y + height / 2;
    const float ys[4] = {top - Band, top + Band, bottom - Band, bottom + Band};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            SelPiece(sheet, {Cuts[column], Cuts[row], Cuts[column + 1], Cuts[row + 1]}, 0xFFFFFFFFu, xs[column], ys[row],
                     xs[column + 1], ys[row + 1], z);
}

// The opening frame: edges at y -/+ height / 2, corners 12 x step either side.
void SelDrawFrame(float x, float y, float height, int step, float halfWidth, float alpha, int sheet) {
    if (height <= 0.0f && step <= 0) return;
    if (LumoSelectSkinCurrent.texList) {
        SelSkinFrame(sheet, x, y, height, step, SelFrameDepth);
        return;
    }
    if (height <= 0.0f) return;
    const float half = std::min(halfWidth, 12.0f * static_cast<float>(step) * halfWidth / 72.0f);
    AL_DrawRectColor(SelRgba(24, 40, 96, 0.8f), x - half, y - height / 2, x + half, y + height / 2, SelFrameDepth);
    AL_DrawRectColor(SelRgba(240, 240, 255, std::max(alpha, 0.3f)), x - half, y - height / 2, x + half, y - height / 2 + 3,
                     SelEdgeDepth);
    AL_DrawRectColor(SelRgba(240, 240, 255, std::max(alpha, 0.3f)), x - half, y + height / 2 - 3, x + half, y + height / 2,
                     SelEdgeDepth);
}

// ---- Windows ---------------------------------------------------------------------------------------

struct LumoSelectWindowWork {
    std::uint8_t state, step;
    std::uint16_t timer;
    std::int32_t x, y;
    float alpha, height;
    std::int32_t delay, side;
    Task* pets[8];
    float arrow[2], pageAlpha[2];
    std::uint8_t marks;
};

LumoSelectWindowWork* SelWindowOf(Task* task) { return static_cast<LumoSelectWindowWork*>(task->userData.pointer); }

int SelFollowedSide(const LumoSelectWindowWork* w) {
    const std::int32_t kind = SelMenu() ? SelMenu()->mode : 0;
    return kind == 1 || kind == 3 || kind == 4 ? w->side : 0;
}

void SelWindowRefresh(LumoSelectWindowWork* w) {
    LumoSelectMenuWork* m = SelMenu();
    const int followed = SelFollowedSide(w);
    if (!m->pageChanged[followed]) return;
    bool any = false;
    for (Task*& pet : w->pets) {
        if (pet) any = true;
        SelFreePet(pet);
    }
    if (any) return; // the models go in one frame, the new page's come in the next
    const std::int32_t kind = m->mode;
    const int listSide = kind == 0 || kind == 2 ? AL_SaveActiveIndex() : w->side;
    w->marks = 0;
    for (int cell = 0; cell < 8; ++cell) {
        std::uint8_t* record = SelCandidate(listSide, m->page[followed], cell);
        if (!record) continue;
        w->pets[cell] = SelStillPet(record, static_cast<float>(w->x) + SelCellOffsets[cell][0],
                                 static_cast<float>(w->y) + SelCellOffsets[cell][1], -31.0f, -910, SelStillFlags);
        if (static_cast<std::int8_t>(record[PetOff::Presence]) >= 0) w->marks |= static_cast<std::uint8_t>(1u << cell);
    }
    m->pageChanged[followed] = 0;
}

// The open and close steps both windows share: a wait of `delay`, `steps`
// unfolding steps, the height grown to `full`, the fade in to state 4; on the
// menu's close request a wait, the fade out (then `faded`), the height back and
// the steps back. False once the window is done: the caller frees its task.
template <class W, class Faded>
bool SelWindowAnimate(W* w, const LumoSelectMenuWork* m, int steps, float full, Faded faded) {
    if (m->closeRequest && w->state < 6) {
        w->state = 6;
        w->timer = 0;
    }
    switch (w->state) {
    case 0:
        if (++w->timer > w->delay) w->state = 1;
        break;
    case 1:
        if (++w->step >= steps) w->state = 2;
        break;
    case 2:
        w->height += 20.0f;
        if (w->height > full) {
            w->height = full;
            w->state = 3;
        }
        break;
    case 3:
        w->alpha += 0.05f;
        if (w->alpha > 1.0f) {
            w->alpha = 1.0f;
            w->state = 4;
        }
        break;
    case 4:
    case 5: break;
    case 6:
        if (++w->timer > 80 - w->delay) w->state = 7;
        break;
    case 7:
        w->alpha -= 0.08f;
        if (w->alpha < 0.0f) {
            w->alpha = 0.0f;
            faded();
            w->state = 8;
        }
        break;
    case 8:
        w->height -= 20.0f;
        if (w->height <= 0.0f) {
            w->height = 0.0f;
            w->state = 9;
        }
        break;
    case 9:
        if (w->step > 0) --w->step;
        if (w->step == 0) w->state = 10;
        break;
    default: return false;
    }
    if (w->state <= 3 || (w->state >= 6 && w->state <= 9)) SelSetBusy();
    return true;
}

void LumoSelectWindowExecutor(Task* task) {
    LumoSelectWindowWork* w = SelWindowOf(task);
    LumoSelectMenuWork* m = SelMenu();
    if (!w || !m) {
        task->exec = TaskFree;
        return;
    }
    // Open: the window is ready and follows its page from the next step on.
    const bool wasOpen = w->state == 4 && !m->closeRequest;
    const bool open = SelWindowAnimate(w, m, 6, 208.0f, [w] {
        for (Task*& pet : w->pets) SelFreePet(pet);
        w->marks = 0;
    });
    if (!open) {
        task->exec = TaskFree;
        return;
    }
    if (wasOpen) {
        LumoSelectWindowReady = 1;
        SelWindowRefresh(w);
    }
    for (float& a : w->arrow) a = w->state >= 2 && w->state <= 7 ? std::min(a + 1.0f, 16.0f) : std::max(a - 1.0f, 0.0f);
    const std::int32_t page = m->page[SelFollowedSide(w)];
    const bool left = page == 1 ? AL_SaveFlagTest(0x10) != 0 : page == 3;
    const bool right = page == 1 ? AL_SaveFlagTest(0x40) != 0 : page == 2;
    w->pageAlpha[0] = std::clamp(w->pageAlpha[0] + (left ? 0.1f : -0.1f), 0.0f, 1.0f);
    w->pageAlpha[1] = std::clamp(w->pageAlpha[1] + (right ? 0.1f : -0.1f), 0.0f, 1.0f);
}

void LumoSelectWindowDisplay(Task* task) {
    const LumoSelectWindowWork* w = SelWindowOf(task);
    const LumoSelectMenuWork* m = SelMenu();
    if (!w || !m || w->state == 0) return;
    const float x = static_cast<float>(w->x), y = static_cast<float>(w->y);
    const int sheet = LumoSelectSkinCurrent.window;
    SelDrawFrame(x, y, w->height, w->step, 130.0f, w->alpha, sheet);
    if (w->alpha <= 0.0f) return;
    for (Task* pet : w->pets) AL_MenuPetDraw(pet);
    const std::int32_t page = m->page[SelFollowedSide(w)];
    const float top = y - w->height / 2;
    const bool skin = LumoSelectSkinCurrent.texList != nullptr;
    const std::uint32_t signTint = GardenCurrentArea == AreaKarateInside ? SelRgba(170, 80, 0, w->alpha) : SelRgba(255, 255, 255, w->alpha);
    const float arrowX[2] = {x - 91 - w->arrow[0] * 0.25f, x + 91 + w->arrow[1] * 0.25f};
    if (skin) {
        const float strip = 32.0f + 10.0f * static_cast<float>(std::clamp(page, 1, 3) - 1);
        SelPiece(sheet, {0, strip, 32, strip + 10}, signTint, x - 32, top - 10, x + 32, top + 10, SelSignDepth);
        for (int i = 0; i < 2; ++i)
            if (w->pageAlpha[i] > 0.0f)
                SelPiece(sheet, SelArrowUv, SelRgba(255, 255, 255, w->alpha * w->pageAlpha[i]), arrowX[i] - 12, top - 12,
                         arrowX[i] + 12, top + 12, SelMarkDepth, i == 1);
    } else {
        AL_DrawRectColor(signTint, x - 20, top - 10, x + 20, top + 10, SelSignDepth);
        for (int p = 0; p < page; ++p)
            AL_DrawRectColor(SelRgba(40, 80, 200, w->alpha), x - 14 + 10 * p, top - 4, x - 8 + 10 * p, top + 4, SelMarkDepth);
        for (int i = 0; i < 2; ++i)
            if (w->pageAlpha[i] > 0.0f)
                AL_DrawRectColor(SelRgba(255, 220, 60, w->alpha * w->pageAlpha[i]), arrowX[i] - 6, top - 8, arrowX[i] + 6,
                                 top + 8, SelMarkDepth);
    }
    const std::int32_t kind = m->mode;
    if (m->cursorShown && m->row < 2) {
        const int column = m->column - (kind == 1 || kind == 3 || kind == 4 ? 4 * w->side : 0);
        if (column >= 0 && column < 4) {
            const std::uint32_t tint = kind <= 1 ? SelRgba(255, 80, 180, w->alpha) : kind <= 3 ? SelRgba(255, 128, 128, w->alpha)
                                                                                              : SelRgba(255, 255, 255, w->alpha);
            const float cx = x - 84 + 56 * column, cy = y - 30 + 56 * m->row;
            if (skin) {
                SelPiece(sheet, {32, 0, 64, 32}, tint, cx - 28, cy - 28, cx + 28, cy + 28, SelCursorDepth);
            } else {
                AL_DrawRectColor(tint, cx - 28, cy - 28, cx + 28, cy - 24, SelCursorDepth);
                AL_DrawRectColor(tint, cx - 28, cy + 24, cx + 28, cy + 28, SelCursorDepth);
            }
        }
    }
    if (m->row == 2) {
        // The back item's cursor, under the window's bottom right corner.
        const std::uint32_t tint = SelRgba(255, 80, 180, w->alpha);
        if (skin) SelPiece(sheet, SelBackCursorUv, tint, x + 56, y + 80, x + 104, y + 104, SelCursorDepth);
        else AL_DrawRectColor(tint, x + 40, y + 84, x + 120, y + 100, SelCursorDepth);
    }
    // With no other player's garden loaded, the window of the side that is not
    // the player's own is crossed out whole while it is active.
    const std::uint32_t red = SelRgba(192, 0, 0, w->alpha);
    const auto cross = [&](float x0, float y0, float x1, float y1, float bar) {
        if (skin) {
            SelPiece(sheet, SelCrossUv, red, x0, y0, x1, y1, SelCrossDepth);
            return;
        }
        const float cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
        AL_DrawRectColor(red, x0, cy - bar, x1, cy + bar, SelCrossDepth);
        AL_DrawRectColor(red, cx - bar, y0, cx + bar, y1, SelCrossDepth);
    };
    if ((kind == 1 || kind == 3 || kind == 4) && w->state == 4 && !OtherGardenPresent &&
        w->side != AL_SaveActiveIndex())
        cross(x - 110, y - 88, x + 110, y + 88, 12);
    for (int cell = 0; cell < 8; ++cell) {
        if (!(w->marks & (1u << cell))) continue;
        const float cx = x - 84 + 56 * (cell % 4), cy = y - 30 + 56 * (cell / 4);
        cross(cx - 28, cy - 28, cx + 28, cy + 28, 3);
    }
}

void LumoSelectWindowDestructor(Task* task) {
    LumoSelectWindowWork* w = SelWindowOf(task);
    if (w) {
        for (Task*& pet : w->pets) SelFreePet(pet);
        MemFree(w, SelSelectSource, 1);
    }
    task->userData.pointer = nullptr;
    if (LumoSelectWindowTask == task) LumoSelectWindowTask = nullptr;
}

// ---- Entry ports -----------------------------------------------------------------------------------

struct EntryPortWork {
    std::uint8_t state;
    std::uint16_t timer;
    std::int32_t port;
    float x, y;
    Task* pet;
    float alpha;
};

EntryPortWork* SelPortOf(Task* task) { return static_cast<EntryPortWork*>(task->userData.pointer); }

void EntryPortExec(Task* task) {
    EntryPortWork* p = SelPortOf(task);
    LumoSelectMenuWork* m = SelMenu();
    if (!p || !m) {
        task->exec = TaskFree;
        return;
    }
    if (m->closeRequest && p->state <= 2) {
        p->state = 3;
        p->timer = 80;
    }
    switch (p->state) {
    case 0:
        if (p->timer > 0) --p->timer;
        else p->state = 1;
        break;
    case 1:
        p->alpha += 0.1f;
        if (p->alpha >= 1.0f) {
            p->alpha = 1.0f;
            p->state = 2;
        }
        break;
    case 2: {
        LumoSelectChoice& choice = m->choice[p->port & 3];
        if (choice.changed) {
            SelFreePet(p->pet);
            if (choice.record) p->pet = SelStillPet(choice.record, p->x, p->y, -31.0f, -910, SelStillFlags);
            choice.changed = 0;
        }
        break;
    }
    case 3:
        if (p->timer > 0) --p->timer;
        else {
            SelFreePet(p->pet);
            p->state = 4;
        }
        break;
    case 4:
        p->alpha -= 0.1f;
        if (p->alpha <= 0.0f) {
            p->alpha = 0.0f;
            p->state = 5;
        }
        break;
    default:
        task->exec = TaskFree;
        return;
    }
    if (p->state != 2) SelSetBusy();
}

void EntryPortDisplay(Task* task) {
    const EntryPortWork* p = SelPortOf(task);
    if (!p || p->state == 0 || p->alpha <= 0.0f) return;
    const float a = p->alpha;
    if (LumoSelectSkinCurrent.texList) {
        // The plate opens sideways with the alpha: ends at x -/+ 54a, the middle stretched between.
        const int sheet = LumoSelectSkinCurrent.port;
        const float v = (p->port & 1) ? 32.0f : 0.0f, x = p->x, y = p->y;
        const std::uint32_t white = SelRgba(255, 255, 255, 1.0f);
        SelPiece(sheet, {0, v, 16, v + 24}, white, x - 54 * a - 16, y - 40, x - 54 * a, y + 40, SelFrameDepth);
        SelPiece(sheet, {16, v, 48, v + 24}, white, x - 54 * a, y - 40, x + 54 * a, y + 40, SelFrameDepth);
        SelPiece(sheet, {48, v, 64, v + 24}, white, x + 54 * a, y - 40, x + 54 * a + 16, y + 40, SelFrameDepth);
        SelPiece(sheet, {0, v + 24, 64, v + 32}, white, x - 42 * a - 4, y - 52, x - 42 * a + 60, y - 36, SelEdgeDepth);
        AL_MenuPetDraw(p->pet);
        return;
    }
    AL_DrawRectColor(SelRgba(24, 40, 96, 0.8f * a), p->x - 54 * a, p->y - 40, p->x + 54 * a, p->y + 40, SelFrameDepth);
    AL_DrawRectColor(p->port == 0 ? SelRgba(240, 80, 80, a) : SelRgba(80, 120, 240, a), p->x - 42 * a, p->y - 40, p->x - 42 * a + 24,
                     p->y - 28, SelEdgeDepth);
    AL_MenuPetDraw(p->pet);
}

void EntryPortDestructor(Task* task) {
    if (EntryPortWork* p = SelPortOf(task)) {
        SelFreePet(p->pet);
        MemFree(p, SelSelectSource, 2);
    }
    task->userData.pointer = nullptr;
}

// ---- Parameter window ------------------------------------------------------------------------------

struct LumoParamWindowWork {
    std::uint8_t state, step;
    std::uint16_t timer;
    std::int32_t x, y;
    float alpha, height;
    std::int32_t delay;
    std::int32_t page, column, row;
    Task* pet;
    std::uint8_t* record;
};

LumoParamWindowWork* SelParamOf(Task* task) { return static_cast<LumoParamWindowWork*>(task->userData.pointer); }

void SelParamFollowCursor(LumoParamWindowWork* w, const LumoSelectMenuWork* m) {
    if (m->column == w->column && m->row == w->row && m->page[0] == w->page) return;
    w->column = m->column;
    w->row = m->row;
    w->page = m->page[0];
    SelFreePet(w->pet);
    w->record = nullptr;
    if (w->row < 0 || w->row > 1) return;
    std::uint8_t* record = SelCandidate(AL_SaveActiveIndex(), w->page, w->row * 4 + (w->column & 3));
    if (!record) return;
    w->record = record;
    const bool karate = GardenCurrentArea == AreaKarateInside || GardenCurrentArea == AreaKarate;
    w->pet = SelStillPet(record, static_cast<float>(w->x + 76), static_cast<float>(w->y - (karate ? 20 : 56)), -33.0f, -1820,
                      SelStillFlags);
}

void AL_LumoParamWindowExecutor(Task* task) {
    LumoParamWindowWork* w = SelParamOf(task);
    LumoSelectMenuWork* m = SelMenu();
    if (!w || !m) {
        task->exec = TaskFree;
        return;
    }
    const bool open = SelWindowAnimate(w, m, 9, 204.0f, [w] {
        SelFreePet(w->pet);
        w->record = nullptr;
    });
    if (!open) {
        task->exec = TaskFree;
        return;
    }
    if (w->state >= 3 && w->state <= 5) SelParamFollowCursor(w, m);
}

void AL_LumoParamWindowDisplay(Task* task) {
    const LumoParamWindowWork* w = SelParamOf(task);
    if (!w || w->state == 0) return;
    const float x = static_cast<float>(w->x), y = static_cast<float>(w->y);
    const int sheet = LumoSelectSkinCurrent.param;
    SelDrawFrame(x, y, w->height, w->step, 150.0f, w->alpha, sheet);
    if (w->alpha <= 0.0f) return;
    AL_MenuPetDraw(w->pet);
    const bool skin = LumoSelectSkinCurrent.texList != nullptr;
    const std::uint32_t white = SelRgba(255, 255, 255, w->alpha), cyan = SelRgba(0, 255, 255, w->alpha);
    for (int r = 0; r < 5; ++r) {
        // A row hangs from its line: the bar and the points from ry down, the
        // icon, label and level centred on the bar.
        const float ry = y - 34 + 33 * static_cast<float>(r), mid = ry + 7;
        const int points = w->record ? PetGet16(w->record, PetOff::SkillPoints + 2 * static_cast<std::size_t>(r)) : 0;
        const int level = w->record ? std::min<int>(w->record[PetOff::SkillLevel + r], 99) : 0;
        if (skin) {
            SelPiece(sheet, SelParamCell(SelParamIconRow, r), white, x - 138, mid - 9, x - 120, mid + 9, SelCursorDepth);
            SelPiece(sheet, SelParamCell(SelParamLabelRow, SelParamLabelColumn, 2), white, x - 114, mid - 6, x - 90, mid + 6,
                     SelCursorDepth);
            SelPiece(sheet, SelParamFigure(level / 10), cyan, x - 84, mid - 8, x - 72, mid + 8, SelCursorDepth);
            SelPiece(sheet, SelParamFigure(level % 10), cyan, x - 70, mid - 8, x - 58, mid + 8, SelCursorDepth);
        } else {
            AL_DrawRectColor(cyan, x - 130, mid - 6, x - 118, mid + 6, 0.94f);
        }
        AL_DrawParamGauge(points, x - 46, ry, 92.0f, 14.0f, w->alpha);
        AL_DrawParamValue(points, x + 50, ry - 3, w->alpha);
    }
    if (!w->record) return;
    const int kind = w->record[PetOff::Type];
    const int badge = AL_LumoParamBadge(kind), emblem = AL_LumoParamEmblem(kind);
    const std::uint32_t gold = SelRgba(255, 217, 128, w->alpha);
    // The kind's emblem and badge stand under the name, clear of the pet.
    if (skin) {
        if (emblem >= 31 && emblem <= 37)
            SelPiece(sheet, SelParamCell(SelParamEmblemRow, emblem - 31), gold, x - 100, y - 86, x - 76, y - 62, 0.93f);
        if (badge >= 0)
            SelPiece(sheet, SelParamCell(SelParamLabelRow, SelParamBadgeColumn + badge), gold, x - 70, y - 82, x - 54, y - 66,
                     0.93f);
    } else {
        if (emblem >= 0) AL_DrawRectColor(gold, x - 94, y - 80, x - 82, y - 68, 0.93f);
        if (badge >= 0) AL_DrawRectColor(gold, x - 70, y - 80, x - 60 + 6 * badge, y - 68, 0.93f);
    }
    AL_DrawName(-1, w->record + PetOff::Name, x - 100, y - 114, 22.0f, 0xFF00FFFFu);
}

void AL_LumoParamWindowDestructor(Task* task) {
    if (LumoParamWindowWork* w = SelParamOf(task)) {
        SelFreePet(w->pet);
        MemFree(w, SelSelectSource, 3);
    }
    task->userData.pointer = nullptr;
    if (AL_LumoParamWindowTask == task) AL_LumoParamWindowTask = nullptr;
}

// A level-3 task with its own zeroed record of type Work in the user word.
template <class Work>
Task* SelMenuPiece(const char* name, TaskFunc exec, TaskFunc display, TaskFunc destructor, Work** out) {
    Task* task = TaskCreateWithWork(3, name, exec, TaskWithWork);
    if (!task) return nullptr;
    auto* w = static_cast<Work*>(MemCalloc(1, sizeof(Work), SelSelectSource, 4));
    if (!task->work || !w) {
        if (w) MemFree(w, SelSelectSource, 5);
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = w;
    task->displayOverFade = display;
    task->destructor = destructor;
    *out = w;
    return task;
}

void LumoSelectMenuPiecesCreate(std::int32_t kind) {
    const int active = AL_SaveActiveIndex();
    switch (kind) {
    case 0:
        LumoSelectWindowCreate(active, 184, 280);
        AL_LumoParamWindowCreate(464, 248);
        break;
    case 1:
        LumoSelectWindowCreate(0, 320, 286);
        EntryPortCreate(140.0f, 114.0f, 0);
        EntryPortCreate(284.0f, 114.0f, 1);
        break;
    case 2:
        LumoSelectWindowCreate(active, 184, 288);
        AL_LumoParamWindowCreate(464, 250);
        break;
    case 3:
        LumoSelectWindowCreate(0, 320, 282);
        EntryPortCreate(104.0f, 136.0f, 0);
        EntryPortCreate(536.0f, 136.0f, 1);
        break;
    case 4:
        LumoSelectWindowCreate(0, 160, 272);
        LumoSelectWindowCreate(1, 480, 272);
        break;
    default: break;
    }
}

} // namespace

Task* AL_MenuPetCreate(std::uint8_t* record, const float at[3], std::int32_t heading, std::uint32_t clear) {
    Task* pet = CreateLumo(record, 0, nullptr, at, heading);
    if (PetWork* w = AL_PetWorkOf(pet)) {
        w->flags &= ~clear;
        pet->display = nullptr;
    }
    return pet;
}

void AL_MenuPetDraw(Task* pet) {
    if (pet && !TaskIsDying(pet) && AL_PetWorkOf(pet)) AL_LumoDisplay(pet);
}

int LumoSelectListMode(std::int32_t kind, std::int32_t raceKind) {
    if (kind == 4) return 3;
    if (kind == 2 || kind == 3) return raceKind == RaceDark ? 1 : raceKind == RaceHero ? 2 : 0;
    return 0;
}

int AL_LumoParamBadge(int kind) {
    // Kinds below 5 have no badge: their (kind - 5) mod 3 would be negative.
    if (kind < 5 || kind > PetTypeLast || (kind >= 23 && kind <= 25)) return -1;
    return (kind - 5) % 3;
}

int AL_LumoParamEmblem(int kind) {
    if (kind == 2) return 36;
    if (kind >= 20 && kind <= 22) return 37;
    if (kind >= 23 && kind <= 25) return -1;
    // The other kinds take 31 + (kind - 5) / 3, kept within the emblem pictures 31..35.
    return std::clamp(31 + (kind - 5) / 3, 31, 35);
}

Task* LumoSelectWindowCreate(int side, int x, int y) {
    LumoSelectWindowWork* w = nullptr;
    Task* task = SelMenuPiece("LumoSelectWindowExecutor", LumoSelectWindowExecutor, LumoSelectWindowDisplay,
                           LumoSelectWindowDestructor, &w);
    if (!task) return nullptr;
    w->x = x;
    w->y = y;
    w->delay = 10;
    w->side = side;
    LumoSelectWindowTask = task;
    return task;
}

Task* EntryPortCreate(float x, float y, int port) {
    EntryPortWork* p = nullptr;
    Task* task = SelMenuPiece("EntryPortExec", EntryPortExec, EntryPortDisplay, EntryPortDestructor, &p);
    if (!task) return nullptr;
    p->x = x;
    p->y = y;
    p->port = port;
    p->timer = static_cast<std::uint16_t>((port * 5 + 5) * 2);
    return task;
}

Task* AL_LumoParamWindowCreate(int x, int y) {
    if (AL_LumoParamWindowTask) return nullptr;
    LumoParamWindowWork* w = nullptr;
    Task* task = SelMenuPiece("AL_LumoParamWindowExecutor", AL_LumoParamWindowExecutor, AL_LumoParamWindowDisplay,
                           AL_LumoParamWindowDestructor, &w);
    if (!task) return nullptr;
    w->x = x;
    w->y = y;
    w->delay = 10;
    w->page = w->column = w->row = -1;
    AL_LumoParamWindowTask = task;
    return task;
}

void LumoSelectMenuSetBusy() { SelSetBusy(); }

void LumoSelectMenuManagerCreate(std::int32_t kind) {
    if (LumoSelectMenu) {
        // The menu and its windows exist: only the status word restarts.
        LumoSelectPhase = 0;
        return;
    }
    auto* work = static_cast<LumoSelectMenuWork*>(MemCalloc(1, sizeof(LumoSelectMenuWork), SelSelectSource, 6));
    if (!work) return;
    Task* task = TaskCreateWithWork(2, "LumoSelectMenuManager", LumoSelectMenuManager, TaskWithWork);
    if (!task || !task->work) {
        if (task) TaskFree(task);
        MemFree(work, SelSelectSource, 7);
        return;
    }
    task->destructor = LumoSelectMenuManagerDestructor;
    work->mode = kind;
    work->page[0] = work->page[1] = 1;
    work->cursorShown = 1;
    LumoSelectMenu = work;
    LumoSelectMenuTask = task;
    LumoSelectWindowReady = 0;
    LumoSelectMenuPiecesCreate(kind);
    LumoSelectPhase = 0;
}

void LumoSelectMenuManager(Task* task) {
    LumoSelectMenuWork* m = LumoSelectMenu;
    TaskWork* t = task->work;
    if (!m || !t) return;
    switch (t->mode) {
    case 0:
        if (m->busy) {
            m->busy = 0;
            break;
        }
        t->mode = 5;
        break;
    case 5:
        m->pageChanged[0] = m->pageChanged[1] = 1;
        AL_PetListBuild(LumoSelectListMode(m->mode, LumoSelectRaceKind));
        LumoSelectPhase = 1;
        t->mode = 6;
        break;
    case 6:
        if (auto input = AL_SelectMenuInput(m->mode)) input();
        break;
    case 7:
        if (LumoSelectPhase == 2) {
            m->closeRequest = 1;
            m->busy = 1;
            t->mode = 13;
        }
        break;
    case 12:
        m->closeRequest = 1;
        LumoSelectPhase = 2;
        m->busy = 1;
        t->mode = 13;
        break;
    case 13:
        if (m->busy) {
            m->busy = 0;
            break;
        }
        LumoSelectPhase = m->result;
        task->exec = TaskFree;
        break;
    default: break;
    }
}

void LumoSelectMenuManagerDestructor(Task* task) {
    if (LumoSelectMenuTask == task) {
        MemFree(LumoSelectMenu, SelSelectSource, 8);
        LumoSelectMenu = nullptr;
        LumoSelectMenuTask = nullptr;
        LumoSelectWindowReady = 0;
    }
}
