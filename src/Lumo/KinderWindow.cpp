// The kindergarten's screen pieces drawn from its sprite sheet: framed windows
// with ornaments, buttons that light up and pulse while a watched byte holds
// their id, tiled panels in three styles and the message bar's "next" mark;
// the pop models that open on request (the corridor's doors, the hall's sign);
// the rooms' fixed and following cameras; the small pet-record helpers.
#include "src/Lumo/Kinder.h"

#include "src/Camera/Camera.h"
#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/DressingDraw.h"
#include "src/player/PlayerCore.h"

#include <cmath>
#include <cstdlib>

// Draws the kindergarten's 2D pieces and pop models as tasks, and moves its cameras. Each create
// function hangs a child task on a parent, gives it a heap copy of its description, and sets a
// display function that draws from that copy and a destructor that frees it. The 2D displays lay
// out rows of the sprite table and pass them to KinderDrawSprite. They share this tint, where 0
// means none, so a display sets it before drawing and puts it back to 0 afterwards. Camera
// requests wait in a pending slot until a camera function takes them.
std::uint32_t KinderSpriteColour = 0;
// Bit 1 of flags marks a request not yet taken. There is one slot, so a second request before the
// camera function runs replaces the first.
KinderPendingCamera AL_KinderPendingCamera = {};

// Code here picks rows by number, so their order is fixed: 0 to 3 are the frame's corners (top
// left, top right, bottom left, bottom right) and 4 its fill, 7 to 10 the panel's corners in the
// same order, 11 and 12 its edges, 13 to 15 the tiles of styles 0 to 2, 16 the emblem and 17 the
// next mark. Flag 0x20 in the last column lets a row take the tint.
const KinderSprite KinderWindowSpriteTable[KinderWindowSprites] = {
    {16, 16, 0, 0, 168, 8, 183, 23, 0, 34},    {16, 16, 0, 0, 192, 8, 207, 23, 0, 34},
    {16, 16, 0, 0, 168, 32, 183, 47, 0, 34},   {16, 16, 0, 0, 192, 32, 207, 47, 0, 34},
    {1, 1, 0, 0, 176, 15, 183, 23, 0, 34},     {24, 24, 0, 0, 224, 0, 247, 23, 0, 34},
    {16, 16, 0, 0, 176, 232, 192, 248, 0, 32}, {24, 24, 0, 0, 8, 120, 32, 144, 0, 34},
    {24, 24, 0, 0, 40, 120, 64, 144, 0, 34},   {24, 24, 0, 0, 8, 152, 32, 176, 0, 34},
    {24, 24, 0, 0, 40, 152, 64, 176, 0, 34},   {1, 8, 0, 0, 41, 121, 45, 128, 0, 34},
    {8, 1, 0, 0, 9, 153, 16, 157, 0, 34},      {8, 8, 0, 0, 72, 152, 80, 160, 0, 0},
    {8, 8, 0, 0, 72, 168, 80, 176, 0, 0},      {64, 64, 0, 0, 88, 120, 152, 184, 0, 0},
    {48, 48, 0, 0, 168, 120, 216, 168, 0, 32}, {24, 24, 0, 0, 112, 184, 136, 208, 1, 32},
    {16, 16, 0, 0, 152, 96, 168, 112, 1, 0},   {1, 16, 0, 0, 176, 96, 192, 112, 1, 0},
};

namespace kinder_window {

// For window tasks only: button and panel tasks keep other types behind the same pointer.
KinderWindowDesc* DescOf(Task* task) { return static_cast<KinderWindowDesc*>(task->userData.pointer); }

void FreeDesc(Task* task) {
    delete DescOf(task);
    task->userData.pointer = nullptr;
}

void FreeButton(Task* task) {
    delete static_cast<KinderButton*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

// The type must match the pair that ALO_KinderPanelCreate allocates, or the delete would be
// undefined.
void FreePanel(Task* task) {
    delete static_cast<std::pair<int, KinderWindowDesc>*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

void WindowDisplay(Task* task) {
    const KinderWindowDesc* d = DescOf(task);
    if (!d) return;
    KinderSetSpriteColor(d->colour);
    KinderWindowDrawFrame(nullptr, *d, 0.0f, d->depth);
    // Bit 1 asks for ornaments. The row number indexes the table, so one past its end draws none.
    if ((d->flags & 1) && d->ornamentRow < KinderWindowSprites) {
        const KinderSprite& s = KinderWindowSpriteTable[d->ornamentRow];
        const std::uint32_t keep = KinderSpriteColour;
        KinderSpriteColour = (s.flags & 0x20) ? d->ornamentColour : 0;
        const float k = d->ornamentScale;
        // Without bit 2 the ornaments stand at the four combinations of x0, x1 and y0, y1. With it
        // they sit inside the window's own corners: a 24-wide sprite in a window at x 100 and 200
        // wide goes at 100 and at 276.
        if (!(d->flags & 2)) {
            for (const auto& [x, y] : {std::pair{d->x0, d->y0}, {d->x1, d->y0}, {d->x0, d->y1}, {d->x1, d->y1}})
                KinderDrawSprite(s, x, y, k, k, d->depth + 0.5f, "kinder.ornament");
        } else {
            const float sw = s.width, sh = s.height;
            for (const auto& [x, y] : {std::pair{d->x, d->y}, {d->x + d->width - sw, d->y},
                                       {d->x + d->width - sw, d->y + d->height - sh}, {d->x, d->y + d->height - sh}})
                KinderDrawSprite(s, x, y, k, k, d->depth + 0.1f, "kinder.ornament");
        }
        KinderSpriteColour = keep;
    }
    KinderSpriteColour = 0;
}

void ButtonDisplay(Task* task) {
    const KinderButton* b = static_cast<const KinderButton*>(task->userData.pointer);
    if (!b) return;
    const KinderFrameParams params = {b->scale, b->scale};
    // A lit button is drawn twice: first a white frame 2 units larger on each side, then the face
    // in litColour over it, which leaves a white rim.
    if (b->flags & 1) {
        KinderSetSpriteColor(0xFFFFFFFFu);
        KinderWindowDrawFrame(&params, b->desc, 2.0f, b->desc.depth - 0.001f);
        KinderSetSpriteColor(b->desc.litColour);
    } else {
        KinderSetSpriteColor(b->desc.colour);
    }
    KinderWindowDrawFrame(&params, b->desc, 0.0f, b->desc.depth);
    KinderSpriteColour = 0;
}

void PanelDisplay(Task* task) {
    const auto* p = static_cast<const std::pair<int, KinderWindowDesc>*>(task->userData.pointer);
    if (!p) return;
    const int style = p->first;
    const KinderWindowDesc& d = p->second;
    const int row = 13 + style;
    // KinderPanelTiles stops when this array is full, and it fills from the top row down. With
    // 8-unit tiles, a 256 by 128 panel takes 32 x 16 less the four corners, 508 tiles.
    KinderPanelTile tiles[512];
    const int n = KinderPanelTiles(style, d, tiles, 512);
    KinderSpriteColour = 0;
    for (int i = 0; i < n; ++i) {
        // The tile drawn is a copy of its row, narrowed for the last column.
        KinderSprite tile = KinderWindowSpriteTable[row];
        // The cast drops fractions, and texelRight was cut the same way, so a narrowed 8-unit tile
        // still shows one texel per unit.
        tile.width = static_cast<std::int16_t>(tiles[i].width);
        tile.right = static_cast<std::int16_t>(tiles[i].texelRight);
        if (style != 2) tile.bottom = static_cast<std::int16_t>(tile.bottom - 1);
        KinderDrawSprite(tile, tiles[i].x, tiles[i].y, 1.0f, 1.0f, d.depth - 0.01f, "kinder.panel.tile");
    }
    // One tint per style, alpha in the top byte. It colours the frame rows 7 to 12, which carry
    // flag 0x20; the tiles drawn before have no such flag and keep their own colours.
    static constexpr std::uint32_t Colours[3] = {0xFFFF1DA7u, 0xFF0050A7u, 0xFF988E00u};
    KinderSetSpriteColor(Colours[style]);
    const auto& T = KinderWindowSpriteTable;
    const float x = d.x, y = d.y, w = d.width, h = d.height, z = d.depth;
    // A corner is 24 units drawn at 0.93, so 22.32 units. The right pair therefore starts about 23
    // units in from the edge instead of 24.
    const float rx = x - 0.1f + w - 24.0f + 1.1f, by = y - 0.1f + h - 24.0f + 1.3f;
    KinderDrawSprite(T[7], x - 0.1f, y - 0.1f, 0.93f, 0.93f, z, "kinder.panel.frame");
    KinderDrawSprite(T[8], rx, y - 0.1f, 0.93f, 0.93f, z, "kinder.panel.frame");
    KinderDrawSprite(T[10], rx + 0.2f, by, 0.93f, 0.93f, z, "kinder.panel.frame");
    KinderDrawSprite(T[9], x, by, 0.93f, 0.93f, z, "kinder.panel.frame");
    // Rows 11 and 12 are one unit thick along their length, so the scale is the strip's length in
    // units. At w 200 the top strip runs from x + 16 to x + 184 and its ends lie under the
    // corners. The lengths are positive only for a panel wider than 32 and taller than 42.
    KinderDrawSprite(T[11], x + 16.0f, y, w - 32.0f, 1.0f, z, "kinder.panel.frame");
    KinderDrawSprite(T[11], x + 16.0f, y + h - 5.0f, w - 32.0f, 1.0f, z, "kinder.panel.frame");
    KinderDrawSprite(T[12], x, y + 21.0f, 1.0f, h - 42.0f, z, "kinder.panel.frame");
    KinderDrawSprite(T[12], x + w - 5.0f, y + 21.0f, 1.0f, h - 42.0f, z, "kinder.panel.frame");
    // The emblem's row also carries flag 0x20, so without this reset it would take the panel's
    // tint.
    KinderSpriteColour = 0;
    if (style == 2) KinderDrawSprite(T[16], x + w / 2.0f - 32.0f, y + 8.0f, 1.0f, 1.0f, z, "kinder.panel.emblem");
    KinderSpriteColour = 0;
}

// The pop models of the area's data, kinds 5 and 7 empty: the sign tips up from
// lying flat as it opens; a door swings open on its hinge.
void ModelPopDisplay(Task* task) {
    const KinderModelPop* m = static_cast<const KinderModelPop*>(task->userData.pointer);
    static constexpr const char* Names[9] = {"object_al_kinder_pop_0", "object_al_kinder_pop_1",
                                             "object_al_kinder_pop_2", "object_al_kinder_pop_3",
                                             "object_al_kinder_pop_4", nullptr,
                                             "object_al_kinder_pop_6", nullptr,
                                             "object_al_kinder_pop_8"};
    // The range test comes before the lookup because the creator accepts any kind; an unknown or
    // empty one draws nothing.
    if (!m || m->kind > 8 || !Names[m->kind]) return;
    KwObject* object = DataDllLookupBasicObject(Names[m->kind]);
    if (!object) return;
    // Runs from 0 closed to 1 open, since the executor keeps frame within 0 to 7.
    const float open = m->frame / 7.0f;
    kwPushMatrixStack();
    KwMatrix* matrix = kwGetCurrentMatrix();
    kwTranslateMatrix(matrix, m->x, m->y, m->z);
    if (m->angle) kwRotateMatrixY(matrix, m->angle);
    if (m->kind == 0) {
        // 0x4000 is a quarter turn: frame 0 gives the full quarter, frame 3.5 gives 0x2000 and
        // frame 7 gives 0, upright.
        kwRotateMatrixX(matrix, static_cast<Angle>((1.0f - open) * 0x4000));
    } else {
        kwTranslateMatrix(matrix, -6.0f, 0.0f, 0.0f);
        kwRotateMatrixY(matrix, static_cast<Angle>(open * 0x4000));
    }
    kwDrawBasicTree(object);
    kwPopMatrixStack();
}

// The camera the rooms look through: set when a room asks, kept from then on.
KinderPendingCamera CurrentCamera = {};

// Writes the full position and angles on each call, so a change made elsewhere to these fields
// lasts only until the next one.
void WriteCamera() {
    CameraWorking.calc = 1;
    CameraWorking.collide = 0;
    CameraWorking.manualAllowed = 0;
    CameraWorking.pos = {CurrentCamera.x, CurrentCamera.y, CurrentCamera.z};
    CameraWorking.ang[0] = CurrentCamera.angle1;
    CameraWorking.ang[1] = CurrentCamera.angle2;
    CameraWorking.ang[2] = 0;
    CameraWorking.dist = 10.0f;
}

// Clearing the slot makes a request count once. The result tells the hall camera to jump to the
// new place instead of easing in that call.
bool TakePending() {
    if (!(AL_KinderPendingCamera.flags & 1)) return false;
    CurrentCamera = AL_KinderPendingCamera;
    AL_KinderPendingCamera = {};
    return true;
}

} // namespace

void KinderSetSpriteColor(std::uint32_t argb) { KinderSpriteColour = argb; }

// x and y are the top left corner, and the scales multiply the row's size, so for a one-unit row
// the scale is the drawn length. The tint applies only to rows with flag 0x20, and a tint of 0
// draws white.
void KinderDrawSprite(const KinderSprite& s, float x, float y, float sx, float sy, float depth, const char* what) {
    using namespace kinder_window;
    if (s.width <= 0 || s.height <= 0) return;
    const std::uint32_t colour = (s.flags & 0x20) && KinderSpriteColour ? KinderSpriteColour : 0xFFFFFFFFu;
    dressdraw::Picture(what, AL_KinderAdTex(), s.texture, dressdraw::AtlasRect(s.left, s.top, s.right, s.bottom), x, y,
                       x + s.width * sx, y + s.height * sy, colour, KinderDepth(depth), true);
}

// Fills out with six or seven pieces, so it needs room for seven. b widens the frame on each side,
// and null params mean scale 1.
int KinderWindowFramePieces(const KinderFrameParams* params, const KinderWindowDesc& d, float b,
                            KinderFramePiece* out) {
    const float sx = params ? params->scaleX : 1.0f, sy0 = params ? params->scaleY : 1.0f;
    const float W = d.width + 2.0f * b, H = d.height + 2.0f * b;
    float X = d.x - b, Y = d.y - b;
    if (sx != 1.0f || sy0 != 1.0f) {
        // Scaling keeps the window's centre in place, so a pulsing button grows evenly. With x
        // 100, width 80, b 2 and scale 1.1, W is 84 and X is 140 - 46.2 = 93.8. At scale 1 this
        // would equal d.x - b.
        X = d.x + d.width / 2.0f - W * sx / 2.0f;
        Y = d.y + d.height / 2.0f - H * sy0 / 2.0f;
    }
    int n = 0;
    out[n++] = {0, X, Y, sx, sy0};
    out[n++] = {1, X + (W - 16.0f) * sx, Y, sx, sy0};
    // The lower corners start 0.4 higher and are stretched by 0.02, so they overlap the middle
    // band and leave no seam.
    const float lowY = Y + (H - 16.0f) * sy0 - 0.4f;
    const float sy = sy0 + 0.02f;
    out[n++] = {3, X + (W - 16.0f) * sx, lowY, sx, sy};
    out[n++] = {2, X, lowY, sx, sy};
    // The fill row is 1 by 1, so its scales are sizes in units. Starting at 15 and not 16 overlaps
    // each corner by one unit: at W 100 the strip covers 15 to 85 and the corners 0 to 16 and 84
    // to 100.
    out[n++] = {4, X + 15.0f * sx, Y, (W - 30.0f) * sx, 16.0f * sy};
    out[n++] = {4, X + 15.0f * sx, Y + (H - 16.0f) * sy, (W - 30.0f) * sx, 16.0f * sy};
    // At a height of 30 or less the top and bottom rows already meet, and the band's size would be
    // zero or negative.
    if ((H - 30.0f) * sy > 0.0f) out[n++] = {4, X, Y + 15.0f * sy, W * sx, (H - 30.0f) * sy};
    return n;
}

// Rows 0 to 4 take the tint, so the caller sets the colour first.
void KinderWindowDrawFrame(const KinderFrameParams* params, const KinderWindowDesc& desc, float border, float depth) {
    using namespace kinder_window;
    KinderFramePiece pieces[7];
    const int n = KinderWindowFramePieces(params, desc, border, pieces);
    for (int i = 0; i < n; ++i)
        KinderDrawSprite(KinderWindowSpriteTable[pieces[i].row], pieces[i].x, pieces[i].y, pieces[i].sx, pieces[i].sy,
                         depth, "kinder.frame");
}

// Row 17 takes the tint: the mark is white unless a colour is set at the time.
void KinderDrawNextMark(float x, float y, float depth) {
    using namespace kinder_window;
    KinderDrawSprite(KinderWindowSpriteTable[17], x, y, 1.0f, 1.0f, depth, "kinder.next");
}

int KinderPanelTiles(int style, const KinderWindowDesc& d, KinderPanelTile* out, int capacity) {
    using namespace kinder_window;
    if (style < 0 || style > 2) return 0;
    const KinderSprite& row = KinderWindowSpriteTable[13 + style];
    const float step = style == 2 ? 64.0f : 8.0f;
    const float left = d.x + (style == 2 ? 4.0f : 0.0f), right = d.x + d.width, bottom = d.y + d.height;
    int rows = 0;
    // Counted by the same float steps as the drawing loop below, so the last row is recognised
    // exactly even when the steps round.
    for (float y = d.y; y < bottom; y += step) ++rows;
    int n = 0, r = 0;
    for (float y = d.y; y < bottom; y += step, ++r) {
        int columns = 0;
        for (float x = left; x < right; x += step) ++columns;
        int c = 0;
        for (float x = left; x < right && n < capacity; x += step, ++c) {
            const bool corner = (r == 0 || r == rows - 1) && (c == 0 || c == columns - 1);
            // Styles 0 and 1 leave out the four corner tiles, which would show outside the frame's
            // corner sprites. Style 2 keeps them.
            if (style != 2 && corner) continue;
            const float room = right - x;
            float width = step;
            int texelRight = row.right - (style != 2 ? 1 : 0);
            if (room < step) {
                // The last column is narrowed to what is left, never past the edge.
                width = room - 4.0f;
                // A width of 100 makes 13 columns of 8 and leaves 4 for the last, which is
                // dropped. A width of 103 leaves 7, so the tile is 3 wide and ends 3 texels from
                // the row's left. A dropped column still counts as the last for the corner test.
                if (width <= 0.0f) continue;
                texelRight = row.left + static_cast<int>(width);
            }
            out[n++] = {x, y, width, texelRight};
        }
    }
    return n;
}

// The description is copied, so the caller's may be a local. Later changes to it have no effect on
// the window.
Task* ALO_KinderWindowCreate(Task* parent, const KinderWindowDesc* desc) {
    using namespace kinder_window;
    if (!parent || !desc) return nullptr;
    Task* task = TaskCreateChild(0, EmptyFunc, parent);
    if (!task) return nullptr;
    task->userData.pointer = new KinderWindowDesc(*desc);
    task->display = WindowDisplay;
    task->destructor = FreeDesc;
    return task;
}

// Valid only for a task made by ALO_KinderButtonCreate, as the type isn't checked. The task keeps
// ownership, so the pointer must not be deleted or kept past it.
KinderButton* ALO_KinderButtonOf(Task* task) {
    using namespace kinder_window;
    return task && task->exec != TaskFree ? static_cast<KinderButton*>(task->userData.pointer) : nullptr;
}

Task* ALO_KinderButtonCreate(Task* parent, std::uint8_t id, const KinderWindowDesc* desc) {
    using namespace kinder_window;
    if (!parent || !desc) return nullptr;
    Task* task = TaskCreateChild(0, ALO_KinderButtonExec, parent);
    if (!task) return nullptr;
    auto* b = new KinderButton{};
    b->id = id;
    b->desc = *desc;
    b->scale = 1.0f;
    // Bit 1 means the button follows a watched byte. Without a pointer it is cleared and the
    // button never lights. With one, the byte must outlive the task, which reads it on each run.
    if (!b->desc.watched) b->desc.flags &= ~1u;
    // Lit from the start: it pulses only when it is lit anew.
    if ((b->desc.flags & 1) && *b->desc.watched == id) b->flags |= 1;
    task->userData.pointer = b;
    task->display = ButtonDisplay;
    task->destructor = FreeButton;
    return task;
}

// Unlit, it waits for the watched byte to equal its id. Lit, it first plays the pulse down and
// then checks whether the byte has moved on.
void ALO_KinderButtonExec(Task* task) {
    using namespace kinder_window;
    KinderButton* b = static_cast<KinderButton*>(task->userData.pointer);
    if (!b) return;
    const bool watching = (b->desc.flags & 1) && b->desc.watched;
    if (!(b->flags & 1)) {
        if (watching && *b->desc.watched == b->id) {
            b->flags |= 1;
            b->amplitude = 0.1f;
        }
        return;
    }
    if (b->amplitude > 0.0f) {
        // An eighth of a turn per run, so one swing takes eight. The scale goes 1.071, 1.09, and
        // so on as the amplitude shrinks by a tenth each time; from 0.1 it falls below 0.01 after
        // 22 runs, and the button rests at exactly 1.
        b->angle += 0x2000;
        b->scale = 1.0f + std::sin(static_cast<float>(b->angle) * (3.14159265f / 32768.0f)) * b->amplitude;
        b->amplitude *= 0.9f;
        if (b->amplitude < 0.01f) {
            b->angle = 0;
            b->amplitude = 0.0f;
            b->scale = 1.0f;
        }
    }
    // The size is reset here because an unlit button returns before the pulse code and would
    // otherwise stay at its mid-pulse size. The amplitude may stay, as lighting sets it anew.
    if (watching && *b->desc.watched != b->id) {
        b->scale = 1.0f;
        b->angle = 0;
        b->flags &= ~1;
    }
}

// Makes two children of the parent, the button and its text, and returns the text's task, so
// ALO_KinderButtonOf must not be used on the result.
Task* ALO_KinderTextButtonCreate(Task* parent, std::uint8_t id, const KinderWindowDesc* desc, const char* text) {
    using namespace kinder_window;
    if (!ALO_KinderButtonCreate(parent, id, desc)) return nullptr;
    KinderTextDesc t{};
    t.flags = 7;
    t.text = text;
    t.watched = desc->watched;
    // The text watches the same byte for the same id as the button, so both change together.
    // Without a watched byte bit 1 is dropped, as for the button.
    t.value = id;
    t.colour = 0xFF595959u;
    t.litColour = 0xFFFFFFFFu;
    t.x = desc->x + desc->width / 2.0f;
    t.y = desc->y + desc->height / 2.0f;
    t.depth = desc->depth + 0.02f;
    t.scale = 1.0f;
    t.maxWidth = desc->width;
    if (!t.watched) t.flags &= ~1;
    return AL_KinderPMessageCreate(parent, &t);
}

Task* ALO_KinderPanelCreate(Task* parent, int style, const KinderWindowDesc* desc) {
    using namespace kinder_window;
    // PanelDisplay uses the style unchecked as an index into its colours and the sprite rows, so a
    // bad one is refused here.
    if (!parent || !desc || style < 0 || style > 2) return nullptr;
    Task* task = TaskCreateChild(0, EmptyFunc, parent);
    if (!task) return nullptr;
    task->userData.pointer = new std::pair<int, KinderWindowDesc>(style, *desc);
    task->display = PanelDisplay;
    task->destructor = FreePanel;
    return task;
}

// ---- Pop models ------------------------------------------------------------------------------------

KinderModelPop* ALO_KinderModelPopOf(Task* task) {
    using namespace kinder_window;
    return task && task->exec != TaskFree ? static_cast<KinderModelPop*>(task->userData.pointer) : nullptr;
}

Task* ALO_KinderModelPopCreate(Task* parent, std::uint32_t kind, float x, float y, float z, std::int32_t angle) {
    using namespace kinder_window;
    if (!parent) return nullptr;
    Task* task = TaskCreateChild(0, ALO_KinderModelPopExecutor, parent);
    if (!task) return nullptr;
    // Starts closed and at rest, phase 0 and frame 0. It moves only once its phase is set from
    // outside.
    task->userData.pointer = new KinderModelPop{0, angle, kind, x, y, z, 0.0f};
    task->display = ModelPopDisplay;
    task->destructor = [](Task* t) {
        delete static_cast<KinderModelPop*>(t->userData.pointer);
        t->userData.pointer = nullptr;
    };
    return task;
}

// Phase 0 is closed, 1 opening, 2 open and 3 closing. Requests write 1 or 3; this moves the frame
// and ends the phase itself. A full opening takes 24 runs, as 24 x 0.3 passes 7, and the clamp
// keeps the model from turning too far. A request made halfway goes on from the current frame.
void ALO_KinderModelPopExecutor(Task* task) {
    using namespace kinder_window;
    KinderModelPop* m = static_cast<KinderModelPop*>(task->userData.pointer);
    if (!m) return;
    if (m->phase == 1) {
        m->frame += 0.3f;
        if (m->frame > 7.0f) {
            m->frame = 7.0f;
            m->phase = 2;
        }
    } else if (m->phase == 3) {
        m->frame -= 0.3f;
        if (m->frame < 0.0f) {
            m->frame = 0.0f;
            m->phase = 0;
        }
    }
}

// ---- Cameras ---------------------------------------------------------------------------------------

void AL_KinderSetCamera(float x, float y, float z) { AL_KinderPendingCamera = {1, x, y, z, 0, 0}; }

// Without a new request the last one stays in force, so the room's camera stands still.
void AL_KinderCameraFunc(CameraBlock*, CameraEntry*) {
    using namespace kinder_window;
    TakePending();
    WriteCamera();
}

void AL_KinderHallCameraFunc(CameraBlock*, CameraEntry*) {
    using namespace kinder_window;
    if (!TakePending()) {
        const TaskWork* player = PlayerTaskWorks[0];
        // The camera aims 40 beyond the player's z but never below 40, also without a player. Each
        // call closes a tenth of the gap: with the player at 25 the goal is 65, and a camera at 40
        // moves to 42.5. Only z follows.
        const float goal = player && player->position.z > 0.0f ? player->position.z + 40.0f : 40.0f;
        CurrentCamera.z += (goal - CurrentCamera.z) * 0.1f;
    }
    WriteCamera();
}

// ---- Pet records -----------------------------------------------------------------------------------

int AL_KinderFirstNegativeMarkOf(const std::uint8_t* record, int* mark) {
    static constexpr int Codes[6] = {3, 0, 4, 2, 5, 1};
    // Set before the null test, so the caller can rely on it after any return.
    if (mark) *mark = -1;
    if (!record) return -1;
    for (int i = 0; i < 6; ++i) {
        // The six bytes from 346 are read as signed, so 128 to 255 count as negative. The first
        // one found wins, and its place gives the code: place 1 gives 0, so 0 is a real result and
        // only -1 means none.
        if (static_cast<std::int8_t>(record[346 + i]) < 0) {
            if (mark) *mark = i;
            return Codes[i];
        }
    }
    return -1;
}

int AL_KinderTakeNegativeMarkOf(std::uint8_t* record) {
    int mark = -1;
    const int code = AL_KinderFirstNegativeMarkOf(record, &mark);
    // 100 is no longer negative, so the next call finds the following mark. With no record the
    // mark stays -1 and nothing is written.
    if (mark >= 0) record[346 + mark] = 100;
    return code;
}

int AL_KinderTakeNegativeMark(Task* pet) { return AL_KinderTakeNegativeMarkOf(AL_PetRecordOf(pet)); }

int AL_KinderPickParamCodeOf(const std::uint8_t* r, float (*draw)()) {
    if (!r) return -1;
    const auto b = [r](int at) { return static_cast<std::int8_t>(r[at]); };
    // The tests are strict, so 45 itself does not hold. They can overlap: 50 at 332 with -50 at
    // 331 makes both code 2 and code 12 candidates.
    const bool holds[7] = {b(332) > 45,  b(336) > 45, b(330) > 45,
                           b(341) > 45,  b(332) < -45, b(332) > 45 && b(331) < -45,
                           b(333) < -40};
    static constexpr int Codes[7] = {2, 4, 7, 8, 11, 12, 16};
    int code = -1;
    // Below any draw from 0 up, so a single condition wins even with a draw of 0. With even draws,
    // the conditions that hold share the chance about equally.
    float best = -1.0f;
    for (int i = 0; i < 7; ++i) {
        if (!holds[i]) continue;
        // Each condition that holds draws a number; a later one wins only with a greater one.
        const float r0 = draw();
        if (r0 > best) {
            best = r0;
            code = Codes[i];
        }
    }
    return code;
}

int AL_KinderPickParamCode(Task* pet) {
    // The mask and division give 0 up to just under 1, whatever larger range rand has.
    return AL_KinderPickParamCodeOf(AL_PetRecordOf(pet),
                                    [] { return static_cast<float>(std::rand() & 0x7FFF) / 32768.0f; });
}

int AL_KinderGetParamClass(Task* pet) {
    using namespace kinder_window;
    const std::uint8_t* r = AL_PetRecordOf(pet);
    // No record gives the same class as a byte of 6 or more, so 3 does not prove that a record
    // exists.
    if (!r) return 3;
    const std::uint8_t c = r[343];
    return c <= 1 ? 0 : c <= 3 ? 1 : c <= 5 ? 2 : 3;
}

int AL_KinderSetRecordByte132(Task* pet, std::int8_t value) {
    using namespace kinder_window;
    std::uint8_t* r = AL_PetRecordOf(pet);
    if (!r) return 0;
    r[132] = static_cast<std::uint8_t>(value);
    return 1;
}

// Returns the first spot in the list that lies within reach, not the nearest, so the order of
// spots matters. reachSq is the squared distance, and a point exactly on it is outside. faced is
// false when no spot is found.
int AL_KinderFacingTest(float x, float z, std::int32_t heading, const float (*spots)[2], int count, float reachSq,
                        bool* faced) {
    *faced = false;
    for (int i = 0; i < count; ++i) {
        const float dx = x - spots[i][0], dz = z - spots[i][1];
        if (dx * dx + dz * dz >= reachSq) continue;
        // The direction from the spot to the point, measured from the Z axis, with 65536 units to
        // a full turn.
        const auto a = static_cast<std::int32_t>(std::atan2(dx, dz) * 65536.0f / (2.0f * 3.14159265f));
        // The 16-bit casts wrap the difference into half a turn either way. With dx 0 and dz 5, a
        // is 0: heading 0xC000 gives 0, faced, and 0x4000 gives -32768, facing away. Up to just
        // under a quarter turn either side counts as faced.
        const auto turn = static_cast<std::int16_t>(static_cast<std::uint16_t>(0xC000 - a - heading));
        *faced = turn >= -16383 && turn <= 16383;
        return i;
    }
    return -1;
}

// A button newly pressed in either source counts, and a missing port record adds nothing.
std::uint32_t KinderPressed() { return PadStates[0].pressed | (PadPortRecord[0] ? PadPortRecord[0]->pressed : 0); }
