// The entrance menu's two title plates, children of the entrance menu manager:
// the left one names the destination (caption, icon, the destination's colour),
// the right one the menu level. A plate slides in, grows, fades its icon in and
// rests; asked to leave it waits, fades, shrinks, slides out and frees itself.
// While it moves it raises the menu's busy flag.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "src/misc/GameGlobals.h"

// Steps and draws two animated task children that share one state machine, PlateStep, and one
// drawing helper, PlateDraw. PlateCreate makes a zeroed record, the first step fills it from the
// menu level and the chosen destination, and later steps move offset, scale and alpha for the
// display functions to read. EntranceMenu supplies the level and the leave request, takes the busy
// flag and holds the pointers that keep a plate from being made twice. AL_EntPlateArtSet has to
// run before drawing shows anything, since the art pointers start out null.
EntranceMenuWork* EntranceMenu = nullptr;
std::int8_t EntranceDestination = 0;
EntPlateArt AL_EntPlateArt = {};

namespace {

// The order carries meaning: a zeroed record starts in PlateSetUp, and PlateStep takes the states
// below PlateLeaveWait as ones that can still be asked to leave.
enum : std::int8_t {
    PlateSetUp = 0, PlateWait, PlateSlideIn, PlateGrow, PlateFadeIn, PlateRest, PlateLeaveWait, PlateFadeOut,
    PlateShrink, PlateSlideOut, PlateEnd
};

void PlateSetState(EntPlateWork* p, std::int8_t state) {
    p->state = state;
    p->subState = 0;
}

// Runs in the first step. Caption and icon are entry numbers in CaptionTable and PlateTable: at
// level 1 with destination 2 the left plate gets caption 8 and icon 53. A case not listed keeps
// the zeroes of the fresh record.
void PlateInit(EntPlateWork* p, bool left) {
    const std::int32_t level = EntranceMenu ? EntranceMenu->level : 0;
    if (left) {
        static constexpr std::int32_t icons[6] = {47, 48, 53, 49, 50, 51}, captions[6] = {3, 6, 8, 11, 12, 14};
        if (level == 0) {
            p->caption = 0;
            p->icon = 46;
        } else if ((level == 1 || level == 2) && EntranceDestination >= 0 && EntranceDestination <= 5) {
            p->caption = captions[EntranceDestination];
            p->icon = icons[EntranceDestination];
        }
        p->offset = 700.0f;
    } else {
        if (level == 0 || level == 2) {
            p->caption = 2;
            p->icon = 52;
        } else if (level == 1) {
            p->caption = 1;
            p->icon = 54;
        }
        if (level == 0 || level == 1) p->baseX = 584.0f;
        else if (level == 2) p->baseX = 345.0f;
        p->offset = -700.0f;
    }
    // The display functions turn a scale of 0.75 to 1 into a sideways shift of the ring, so this
    // value, the lower end in PlateShrink and their formula have to change together.
    p->scale = 0.75f;
    p->alpha = 0.0f;
    PlateSetState(p, PlateWait);
}

// Takes the counter and adds 1: true once the value taken exceeds the wait.
bool PlateWaitDone(EntPlateWork* p) { return p->counter++ > p->wait; }

void PlateStep(Task* task, bool left) {
    EntPlateWork* p = AL_EntPlateWorkOf(task);
    switch (p->state) {
    case PlateSetUp:
        PlateInit(p, left);
        // The first step counts towards the wait too. With a wait of 0 the counter gives 0, which
        // fails, then 1, which passes, so the second step ends the wait.
        [[fallthrough]];
    case PlateWait:
        if (PlateWaitDone(p)) {
            // The same counter and wait serve the leave later; without this reset PlateLeaveWait
            // would pass at once.
            p->counter = 0;
            PlateSetState(p, PlateSlideIn);
        }
        break;
    case PlateSlideIn:
        if (left) {
            // Keeps 95 percent of the distance and takes off 2 more: 700, 663, 627.85. Without the
            // 2 the offset would creep towards 0 and not cross it, and the state would not end.
            p->offset = p->offset * 0.95f - 2.0f;
            if (p->offset < 0.0f) {
                p->offset = 0.0f;
                PlateSetState(p, PlateGrow);
            }
        } else {
            p->offset = p->offset * 0.95f + 2.0f;
            if (p->offset > 0.0f) {
                p->offset = 0.0f;
                PlateSetState(p, PlateGrow);
            }
        }
        break;
    case PlateGrow:
        if (p->scale < 1.0f) p->scale += 0.015f;
        if (p->scale >= 1.0f) {
            p->scale = 1.0f;
            PlateSetState(p, PlateFadeIn);
        }
        break;
    case PlateFadeIn:
        if (p->alpha < 1.0f) p->alpha += 0.04f;
        if (p->alpha >= 1.0f) {
            p->alpha = 1.0f;
            PlateSetState(p, PlateRest);
        }
        break;
    case PlateRest: break;
    case PlateLeaveWait:
        if (PlateWaitDone(p)) PlateSetState(p, PlateFadeOut);
        break;
    case PlateFadeOut:
        // From full alpha this takes 13 steps, and the next one sets exactly 0 and moves on. A
        // plate told to leave before its icon showed has alpha 0 already and passes in one step.
        if (p->alpha > 0.0f) {
            p->alpha -= 0.08f;
        } else {
            p->alpha = 0.0f;
            PlateSetState(p, PlateShrink);
        }
        break;
    case PlateShrink:
        if (p->scale > 0.75f) {
            p->scale -= 0.02f;
        } else {
            p->scale = 0.75f;
            PlateSetState(p, PlateSlideOut);
        }
        break;
    case PlateSlideOut:
        if (left) {
            // The 5 gets it moving from rest: 0, 5, 10.25. A plate still sliding in when told to
            // leave goes back from where it stands.
            p->offset = p->offset + p->offset * 0.05f + 5.0f;
            if (p->offset > 700.0f) PlateSetState(p, PlateEnd);
        } else {
            p->offset = p->offset + p->offset * 0.05f - 5.0f;
            if (p->offset < -700.0f) PlateSetState(p, PlateEnd);
        }
        break;
    default: break;
    }
    // Just the exec pointer changes here, so p can still be read in the rest of this step.
    if (p->state == PlateEnd) task->exec = TaskMarkFree;
    if (!EntranceMenu) return;
    const std::int8_t s = p->state;
    // Judged on the state after this step's move. The icon's fade in and the rest do not hold the
    // menu up; a waiting left plate does not either, but a waiting right plate does.
    const bool busy = left ? !(s == PlateWait || s == PlateFadeIn || s == PlateRest) : !(s == PlateFadeIn || s == PlateRest);
    if (busy) EntranceMenu->busy = 1;
    const std::int32_t request = EntranceMenu->request, level = EntranceMenu->level;
    // The left plate outlives some level changes: request 1 removes it at level 0 but not at level
    // 1. The right plate goes on 1 or 2 whatever the level.
    const bool leave = left ? (request == 1 && level == 0) || (request == 2 && level == 1) || request == 4
                            : request == 1 || request == 2;
    // The test on s makes a request count once, so it may stay set without restarting a leave
    // already under way.
    if (s < PlateLeaveWait && leave) PlateSetState(p, PlateLeaveWait);
}

// Returns null if the task or its work area is missing, so the caller can store the result in the
// menu's slot as it is. clear becomes the destructor that empties the slot again.
Task* PlateCreate(Task* parent, TaskFunc exec, TaskFunc display, TaskFunc full, TaskFunc clear, std::uint16_t wait) {
    Task* task = TaskCreateChild(TaskWithWork, exec, parent);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->display = display;
    task->displayLate = full;
    task->destructor = clear;
    EntPlateWork* p = AL_EntPlateWorkOf(task);
    *p = {};
    p->wait = wait;
    return task;
}

// ---- Drawing -------------------------------------------------------------------------------------

constexpr float PlateWhite[3] = {1.0f, 1.0f, 1.0f};

struct PlateColour {
    float rgb[3];
};

PlateColour PlateColourOf(const std::uint8_t rgb[3]) {
    return {{rgb[0] / 255.0f, rgb[1] / 255.0f, rgb[2] / 255.0f}};
}

void PlateBlend() {
    // Replaces the top six bits of the attributes and keeps the other 26. The display functions
    // call this before their first sprite.
    if (kwCurrentTextureContext)
        kwCurrentTextureContext->attributes = (kwCurrentTextureContext->attributes & 0x03FFFFFFu) | 0x94000000u;
}

void PlateDraw(int frame, KwTexList* list, KwTexAnim* table, int entries, float x, float y, float scale,
          const float rgb[3], float alpha, float depth, std::uint32_t flags) {
    if (!list || !table || frame < 0 || frame >= entries) return;
    // The order is alpha, red, green, blue. The colour is global and keeps its last value, so it
    // is written for each sprite.
    kwConstantMaterialColour[0] = alpha;
    kwConstantMaterialColour[1] = rgb[0];
    kwConstantMaterialColour[2] = rgb[1];
    kwConstantMaterialColour[3] = rgb[2];
    KwSprite sprite = {};
    sprite.position = {x, y, 0.0f};
    sprite.scaleX = sprite.scaleY = scale;
    sprite.texList = list;
    sprite.anim = table;
    kwDrawSprite2D(frame, &sprite, depth, flags);
}

// The caption's list and table by the text language.
int PlateCaptionSet() { return TextLanguage == 0 ? 0 : 1; }

// Whether the caption run goes on past an entry.
bool PlateRunContinues(const KwTexAnim& e) {
    return (e.height == 16 || e.height == 32) && e.centreX != 0 && e.centreX != -32;
}

void PlateDrawCaption(const EntPlateWork* p, float x, float y, const float rgb[3], float depth, bool run) {
    const int set = PlateCaptionSet();
    KwTexList* list = AL_EntPlateArt.captionList[set];
    KwTexAnim* table = AL_EntPlateArt.captionTable[set];
    const int entries = AL_EntPlateArt.captionEntries[set];
    // The loop reads table[n] for its attributes before PlateDraw can test the number, so the
    // range is checked here too.
    if (!list || !table || p->caption < 0 || p->caption >= entries) return;
    int n = p->caption;
    for (;;) {
        PlateDraw(n, list, table, entries, x, y, 1.0f, rgb, 1.0f, depth, static_cast<std::uint16_t>(table[n].attributes));
        if (!run || n + 1 >= entries || !PlateRunContinues(table[n + 1])) break;
        ++n;
    }
}

void PlateDrawIcon(const EntPlateWork* p, float x, float y, float depth) {
    KwTexAnim* table = AL_EntPlateArt.plateTable;
    // Entry 0 is the left plate's ring, which leaves 0 free to mean that no icon was chosen.
    if (!table || p->icon <= 0 || p->icon >= AL_EntPlateArt.plateEntries) return;
    PlateDraw(p->icon, AL_EntPlateArt.plateList, table, AL_EntPlateArt.plateEntries, x, y, 1.0f, PlateWhite, p->alpha, depth,
         static_cast<std::uint16_t>(table[p->icon].attributes));
}

// The plates' sprite tables, our own layout over the plate pictures (0 the
// banner, 1 a white block, 2 a ring and a disc side by side in its top half,
// 3 the nine icons in a 3 x 3 grid) and the caption pictures (four captions
// a picture, one under another). Left plate: 2 the banner and 4 its lower
// band (colour), 0 the ring and 1 the disc that grow, 3 the upper band;
// right plate: 7 the banner, 8 and 9 its bands, 6 the ring, 5 the disc.
constexpr int PlateEntries = 55, CaptionEntries = 15;
KwTexAnim PlateTable[PlateEntries];
KwTexAnim CaptionTable[CaptionEntries];

void PlateTablesFill() {
    using E = KwTexAnim;
    PlateTable[0] = E{40, 40, 20, 20, 0, 0, 128, 128, 2, 0x20};
    PlateTable[1] = E{30, 30, 15, 15, 128, 0, 256, 128, 2, 0x22};
    PlateTable[2] = E{300, 44, 40, 22, 0, 0, 256, 256, 0, 0};
    PlateTable[3] = E{300, 4, 40, 22, 0, 0, 256, 256, 1, 0x22};
    // A negative centre pushes the piece below the plate's line: the banner covers -22 to 22, and
    // this band, 6 high with centre -16, covers 16 to 22.
    PlateTable[4] = E{300, 6, 40, -16, 0, 0, 256, 256, 1, 0x22};
    PlateTable[5] = E{24, 24, 12, 12, 128, 0, 256, 128, 2, 0x20};
    PlateTable[6] = E{32, 32, 16, 16, 0, 0, 128, 128, 2, 0x22};
    PlateTable[7] = E{200, 36, 150, 18, 0, 0, 256, 256, 0, 0};
    PlateTable[8] = E{200, 5, 150, -13, 0, 0, 256, 256, 1, 0x22};
    PlateTable[9] = E{200, 4, 150, 18, 0, 0, 256, 256, 1, 0x22};
    for (int icon = 0; icon < 9; ++icon) {
        // 85 is a third of 256, rounded down. Entry 53 is icon 7 in column 1, row 2, so u runs
        // from 85 to 170 and v from 170 to 255.
        const auto u = static_cast<std::int16_t>(85 * (icon % 3)), v = static_cast<std::int16_t>(85 * (icon / 3));
        PlateTable[46 + icon] = E{28, 28, 14, 14, u, v, static_cast<std::int16_t>(u + 85), static_cast<std::int16_t>(v + 85), 3, 0x22};
    }
    for (int c = 0; c < CaptionEntries; ++c) {
        const auto v = static_cast<std::int16_t>(64 * (c % 4));
        // The right plate's captions (1 and 2) stand left of its icon.
        const bool right = c == 1 || c == 2;
        CaptionTable[c] = E{static_cast<std::int16_t>(right ? 120 : 150), 20, static_cast<std::int16_t>(right ? 140 : -30), 10,
                            0, v, 256, static_cast<std::int16_t>(v + 64), static_cast<std::int16_t>(c / 4), 0x22};
    }
}

} // namespace

void AL_EntPlateArtSet(KwTexList* plates, KwTexList* captions) {
    // The tables start zeroed, so the banner's width tells whether they have been filled.
    if (PlateTable[2].width == 0) PlateTablesFill();
    AL_EntPlateArt = {};
    // Null plates leave the art cleared, which switches drawing off. Without captions the rest of
    // a plate is still drawn.
    if (!plates) return;
    AL_EntPlateArt.plateList = plates;
    AL_EntPlateArt.plateTable = PlateTable;
    AL_EntPlateArt.plateEntries = PlateEntries;
    for (int set = 0; set < 2 && captions; ++set) {
        AL_EntPlateArt.captionList[set] = captions;
        AL_EntPlateArt.captionTable[set] = CaptionTable;
        AL_EntPlateArt.captionEntries[set] = CaptionEntries;
    }
}

EntPlateWork* AL_EntPlateWorkOf(Task* task) { return TaskWorkView<EntPlateWork>(task->work); }

void AL_EntPlateExecLeft(Task* task) { PlateStep(task, true); }
void AL_EntPlateExecRight(Task* task) { PlateStep(task, false); }

void AL_EntPlateClearLeft(Task* task) {
    // Compared first, so a plate that is not the one in the slot leaves it alone. An empty slot
    // lets AL_EntPlateCreateLeft make a plate again.
    if (EntranceMenu && EntranceMenu->leftPlate == task) EntranceMenu->leftPlate = nullptr;
}
void AL_EntPlateClearRight(Task* task) {
    if (EntranceMenu && EntranceMenu->rightPlate == task) EntranceMenu->rightPlate = nullptr;
}

void AL_EntPlateCreateLeft(Task* parent) {
    if (!EntranceMenu || EntranceMenu->leftPlate) return;
    EntranceMenu->leftPlate = PlateCreate(parent, AL_EntPlateExecLeft, AL_EntPlateDisplayPlain,
                                          AL_EntPlateDisplayFull, AL_EntPlateClearLeft, 0);
}

void AL_EntPlateCreateRight(Task* parent, std::uint16_t wait) {
    if (!EntranceMenu || EntranceMenu->rightPlate) return;
    EntranceMenu->rightPlate = PlateCreate(parent, AL_EntPlateExecRight, AL_EntPlateDisplaySideA,
                                           AL_EntPlateDisplaySideB, AL_EntPlateClearRight, wait);
}

void AL_EntPlateColourLeft(std::int32_t level, std::int32_t destination, std::uint8_t rgb[3]) {
    static constexpr std::uint8_t colours[6][3] = {{239, 124, 112}, {190, 96, 255}, {99, 202, 111},
                                                   {23, 171, 234},  {144, 53, 58},  {255, 95, 155}};
    rgb[0] = rgb[1] = rgb[2] = 255;
    int row = -1;
    if (level == 0) row = 0;
    else if ((level == 1 || level == 2) && destination >= 0 && destination <= 5) row = destination;
    if (row < 0) return;
    for (int i = 0; i < 3; ++i) rgb[i] = colours[row][i];
}

void AL_EntPlateColourRight(std::int32_t level, std::uint8_t rgb[3]) {
    static constexpr std::uint8_t colours[3][3] = {{190, 96, 255}, {181, 228, 114}, {248, 201, 58}};
    rgb[0] = rgb[1] = rgb[2] = 255;
    if (level < 0 || level > 2) return;
    for (int i = 0; i < 3; ++i) rgb[i] = colours[level][i];
}

void AL_EntPlateDisplay(Task* task, int pass) {
    const EntPlateWork* p = AL_EntPlateWorkOf(task);
    std::uint8_t bytes[3];
    AL_EntPlateColourLeft(EntranceMenu ? EntranceMenu->level : 0, EntranceDestination, bytes);
    const PlateColour c = PlateColourOf(bytes);
    const float x = p->offset + 60.0f, y = 64.0f, s = p->scale;
    // The ring starts to the right and closes up as it grows: the shift is 20 at scale 0.75, 10 at
    // 0.875 and 0 at 1.
    const float grownX = x + (1.0f - (s - 0.75f) * 4.0f) * 20.0f;
    KwTexList* list = AL_EntPlateArt.plateList;
    KwTexAnim* table = AL_EntPlateArt.plateTable;
    const int n = AL_EntPlateArt.plateEntries;
    PlateBlend();
    if (pass == 0) {
        PlateDraw(2, list, table, n, x, y, 1.0f, PlateWhite, 1.0f, -51.5f, 0);
        PlateDraw(4, list, table, n, x, y, 1.0f, c.rgb, 1.0f, -51.4f, 34);
        return;
    }
    PlateDraw(0, list, table, n, grownX, y, s, PlateWhite, 1.0f, -50.25f, 32);
    PlateDraw(3, list, table, n, x, y, 1.0f, c.rgb, 1.0f, -50.2f, 34);
    PlateDraw(1, list, table, n, grownX, y, s, c.rgb, 1.0f, -50.1f, 34);
    PlateDrawCaption(p, x, y, c.rgb, -50.0f, true);
    PlateDrawIcon(p, x, y, -50.0f);
}

void AL_EntPlateDisplayPlain(Task* task) { AL_EntPlateDisplay(task, 0); }
void AL_EntPlateDisplayFull(Task* task) { AL_EntPlateDisplay(task, 1); }

void AL_EntPlateDisplaySide(Task* task, int pass) {
    const EntPlateWork* p = AL_EntPlateWorkOf(task);
    std::uint8_t bytes[3];
    AL_EntPlateColourRight(EntranceMenu ? EntranceMenu->level : 0, bytes);
    const PlateColour c = PlateColourOf(bytes);
    const float x = p->baseX + p->offset, y = 104.0f, s = p->scale;
    // Mirrors the left plate with a shift of 12 to the left. Caption and icon use grownX too, so
    // here they travel with the ring.
    const float grownX = x - (1.0f - (s - 0.75f) * 4.0f) * 12.0f;
    KwTexList* list = AL_EntPlateArt.plateList;
    KwTexAnim* table = AL_EntPlateArt.plateTable;
    const int n = AL_EntPlateArt.plateEntries;
    PlateBlend();
    if (pass == 0) {
        PlateDraw(7, list, table, n, x, y, 1.0f, PlateWhite, 1.0f, -60.14f, 0);
        // The ring is drawn in both passes at the same depth and size, white here and in the
        // level's colour in the next.
        PlateDraw(6, list, table, n, grownX, y, s, PlateWhite, 1.0f, -50.1f, 34);
        PlateDraw(8, list, table, n, x, y, 1.0f, c.rgb, 1.0f, -60.13f, 34);
        return;
    }
    PlateDraw(5, list, table, n, grownX, y, s, PlateWhite, 1.0f, -51.25f, 32);
    PlateDraw(9, list, table, n, x, y, 1.0f, c.rgb, 1.0f, -51.2f, 34);
    PlateDraw(6, list, table, n, grownX, y, s, c.rgb, 1.0f, -50.1f, 34);
    PlateDrawCaption(p, grownX, y, c.rgb, -60.0f, false);
    PlateDrawIcon(p, grownX, y, -50.0f);
}

void AL_EntPlateDisplaySideA(Task* task) { AL_EntPlateDisplaySide(task, 0); }
void AL_EntPlateDisplaySideB(Task* task) { AL_EntPlateDisplaySide(task, 1); }
