// The race's screen managers: the "ready" and "go" signal that starts the
// racers, the goal, congratulation and try-again banners, the course map with
// the racers' markers, the place display, the stamina gauge with the sprint on
// button A, and the race clock with the course record. Each is a small task
// that reads the race state and the racer slots and draws frames of the race
// picture sheet.
#include "src/Lumo/Lumo.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwSprite.h"
#include "platform/texlist/TexList.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/PadRecords.h"
#include "src/misc/GameRand.h"
#include "src/sound/SeSlot.h"

#include <algorithm>
#include <cstring>

namespace {

// The sheet: textures of "AL_RACE_ADV_TEX" (0 places, 1 mark, 2/3 go, 4 goal,
// 5 ready, 6 congratulations, 7 try again, 8 labels, 9 digits, 10 gauge,
// 11/12 map markers); frames 0, 9 and 53 as the game gives them.
constexpr RaceSpriteFrame Place(int n) {
    // The numbers follow the field order that Sheet() copies: width, height, origin x and y, the
    // texture window as left, top, right and bottom, then texture and attributes. Each place moves
    // the window 8 to the right, so Place(2) spans 32 to 95.
    return {32, 40, 14, 20, static_cast<std::int16_t>(16 + 8 * n), 16, static_cast<std::int16_t>(79 + 8 * n), 95, 0, 34};
}
// Ten digits share one texture in cells 25 wide, so digit 7 spans 175 to 199. Digit 9 ends at 249,
// which leaves 250 to 255 for the separator, frames 29 and 41.
constexpr RaceSpriteFrame Digit(int d) {
    return {12, 16, 0, 8, static_cast<std::int16_t>(25 * d), 0, static_cast<std::int16_t>(25 * d + 24), 255, 9, 34};
}
// The argument is not used: the eight entries are identical and let a slot number be added to a
// base index, 53 for these and 61 for the Small ones.
constexpr RaceSpriteFrame Large(int) { return {12, 12, 6, 6, 0, 0, 80, 80, 11, 32}; }
constexpr RaceSpriteFrame Small(int) { return {8, 8, 4, 4, 0, 0, 80, 80, 12, 32}; }
constexpr RaceSpriteFrame Piece() { return {2, 2, 1, 1, 0, 0, 255, 255, 10, 34}; }

} // namespace

// The draw functions below use literal indices, so the order is fixed: 0 to 7 places, 8 the mark,
// 9 and 10 go, 11 goal, 12 and 13 ready, 14 and 15 congratulations, 16 try again, 17, 18 and 30
// labels, 19 to 28 and 31 to 40 digits, 29 and 41 separators, 42 to 52 gauge, 53 to 68 map
// markers. A row inserted in the middle would shift the frames after it.
const RaceSpriteFrame ALR_ADV_Frames[69] = {
    Place(0), Place(1), Place(2), Place(3), Place(4), Place(5), Place(6), Place(7),
    {24, 24, 0, 0, 0, 0, 255, 255, 1, 34},
    {256, 64, 144, 32, 0, 0, 256, 255, 2, 34},
    {256, 64, -112, 32, 0, 0, 256, 255, 3, 34},
    {256, 64, 128, 32, 0, 0, 256, 255, 4, 34},
    {192, 64, 192, 32, 0, 0, 256, 128, 5, 34},
    {192, 64, 0, 32, 0, 128, 256, 255, 5, 34},
    {256, 64, 256, 32, 0, 0, 256, 128, 6, 34},
    {256, 64, 0, 32, 0, 128, 256, 255, 6, 34},
    {320, 64, 160, 32, 0, 0, 256, 255, 7, 34},
    {48, 12, 0, 6, 0, 0, 256, 80, 8, 34},
    {48, 16, 0, 8, 0, 80, 256, 160, 8, 34},
    Digit(0), Digit(1), Digit(2), Digit(3), Digit(4), Digit(5), Digit(6), Digit(7), Digit(8), Digit(9),
    {6, 16, 0, 8, 250, 0, 255, 255, 9, 34},
    {48, 16, 0, 8, 0, 160, 256, 255, 8, 34},
    Digit(0), Digit(1), Digit(2), Digit(3), Digit(4), Digit(5), Digit(6), Digit(7), Digit(8), Digit(9),
    {6, 16, 0, 8, 250, 0, 255, 255, 9, 34},
    {2, 14, 0, 7, 0, 0, 255, 255, 10, 34},
    {164, 2, 0, 8, 0, 0, 255, 255, 10, 34},
    {2, 14, -162, 7, 0, 0, 255, 255, 10, 34},
    Piece(), Piece(), Piece(), Piece(), Piece(), Piece(), Piece(), Piece(),
    Large(0), Large(1), Large(2), Large(3), Large(4), Large(5), Large(6), Large(7),
    Small(0), Small(1), Small(2), Small(3), Small(4), Small(5), Small(6), Small(7),
};

namespace {

// Filled by Sheet() on the first draw and kept from then on. The size has to match ALR_ADV_Frames
// and the bound tested in Draw.
KwTexAnim SheetAnims[69];
bool SheetReady = false;
KwTexAnim* Sheet() {
    if (!SheetReady) {
        for (int i = 0; i < 69; ++i) {
            const RaceSpriteFrame& f = ALR_ADV_Frames[i];
            SheetAnims[i] = {f.width, f.height, f.ox, f.oy, f.left, f.top, f.right, f.bottom,
                             static_cast<std::int16_t>(f.texture), static_cast<std::int16_t>(f.attributes)};
        }
        SheetReady = true;
    }
    return SheetAnims;
}

// Colour arguments come alpha first, then red, green and blue, the order of
// kwConstantMaterialColour. The list is null until AL_RACE_ADV_TEX has been requested and again
// after the master's teardown; the call then does nothing. A frame outside 0 to 68 is dropped as
// well.
void Draw(int frame, float x, float y, float sx, float sy, float depth, float a = 1.0f, float r = 1.0f, float g = 1.0f,
          float b = 1.0f) {
    KwTexList* list = ALR_AdvTexList();
    if (!list || frame < 0 || frame >= 69) return;
    // The material colour is the draw's own: what was set before is put back.
    float kept[4];
    std::memcpy(kept, kwConstantMaterialColour, sizeof kept);
    kwConstantMaterialColour[0] = a;
    kwConstantMaterialColour[1] = r;
    kwConstantMaterialColour[2] = g;
    kwConstantMaterialColour[3] = b;
    KwSprite sprite = {};
    sprite.position = {x, y, 0.0f};
    sprite.scaleX = sx;
    sprite.scaleY = sy;
    sprite.texList = list;
    sprite.anim = Sheet();
    kwDrawSprite2D(frame, &sprite, depth, ALR_ADV_Frames[frame].attributes);
    std::memcpy(kwConstantMaterialColour, kept, sizeof kept);
}

// A banner's own fields.
struct BannerView {
    // One block type serves all the managers, and each task uses just the fields it needs.
    // Manager() clears it to zero, so a banner starts with alpha 0.
    float alpha, scale;
    std::int32_t beat;
    std::int32_t slot;
    SprintGauge gauge;
    float mapX, mapY;
    // Marker offsets in pixels from the map's corner, x then y; MapExec writes them and MapDisplay
    // adds mapX and mapY.
    float racers[8][2];
    // Same three-byte form as AL_RaceClock, so that TimeLine can draw either.
    std::uint8_t record[3];
    std::uint8_t recordShown;
};
constexpr const char* ManagerSource = "Lumo\\stg_race\\alr_adv";
BannerView* ViewOf(Task* task) { return static_cast<BannerView*>(task->userData.pointer); }

// Opens a banner: alpha is full after about ten calls, while scale climbs from 0.2 to 1 in about
// eight and then creeps on by 0.005 a call. Displays that must not grow past full size clamp the
// scale themselves.
void FadeStep(BannerView* v) {
    v->alpha = std::min(1.0f, v->alpha + 0.1f);
    v->scale += v->scale < 1.0f ? 0.1f : 0.005f;
}
// Fading out; true when the task has freed itself.
bool FadeOut(Task* task, BannerView* v) {
    // From full alpha this takes ten or eleven calls; TaskMarkFree then replaces the exec
    // function, so the fade does not run again.
    v->alpha -= 0.1f;
    v->scale += 0.005f;
    if (v->alpha < 0.0f) {
        task->exec = TaskMarkFree;
        return true;
    }
    return false;
}

void ManagerDestructor(Task* task) {
    MemFree(task->userData.pointer, ManagerSource, 0);
    task->userData.pointer = nullptr;
}

// Returns a task with its cleared BannerView, or null when a part of it could not be allocated.
// The destructor is set after the block exists, so the failure paths free a task that has no view
// to release. Callers that store a slot or position afterwards must test the result.
Task* Manager(const char* name, TaskFunc exec, TaskFunc display) {
    Task* task = TaskCreateWithWork(2, name, exec, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    task->userData.pointer = MemCalloc(1, sizeof(BannerView), ManagerSource, 0);
    if (!task->userData.pointer) {
        TaskFree(task);
        return nullptr;
    }
    // The drawing hangs on displayOverFade, so the ordinary display call has nothing to do.
    task->display = EmptyFunc;
    task->displayOverFade = display;
    task->destructor = ManagerDestructor;
    return task;
}

// ---- Start ----------------------------------------------------------------------------------------

void StartRunning() {
    // Slots without pet work are passed over, so a race with fewer than eight entrants starts in
    // the same way.
    for (const RaceSlot& s : ALR_Slots) {
        PetWork* w = AL_PetWorkOf(s.pet);
        if (!w) continue;
        AL_SetBehavior(s.pet, ALR_BhvRun, -1);
        // Sets 0x40 and clears 0x80; the master turns both round again in RaceFadeIn7.
        w->flags = (w->flags | 0x40u) & ~0x80u;
    }
}

// The modes run 0, 4, 5, 6: set-up, ready for one beat, go for one beat, fade out. The race begins
// at the change from 4 to 5. With a beat of 62 that is the 63rd call, since the set-up takes a
// call of its own.
void StartExec(Task* task) {
    TaskWork* w = task->work;
    BannerView* v = ViewOf(task);
    switch (w->mode) {
    case 0:
        v->beat = ALR_Beat(RaceChoice.kind);
        w->timer = static_cast<std::uint16_t>(v->beat);
        v->alpha = 0.0f;
        v->scale = 0.2f;
        w->mode = 4;
        break;
    case 4:
        FadeStep(v);
        // The timer is unsigned and lowered before the test, so it must start above 0; the beats
        // in Musics run from 57 to 65.
        if (--w->timer == 0) {
            w->timer = static_cast<std::uint16_t>(v->beat);
            v->alpha = 0.0f;
            v->scale = 0.2f;
            // The state change and the release of the racers belong to the same step, so the clock
            // and the sprint button start to count as the pets set off.
            ALR_SetRaceState(RaceRunning);
            StartRunning();
            w->mode = 5;
        }
        break;
    case 5:
        FadeStep(v);
        if (--w->timer == 0) w->mode = 6;
        break;
    default: FadeOut(task, v); break;
    }
}

void StartDisplay(Task* task) {
    const BannerView* v = ViewOf(task);
    const int mode = task->work->mode;
    if (mode == 4) {
        // The banner is two frames that meet at x 320: frame 12 has its origin at its right edge,
        // 192 of 192, and frame 13 at its left edge.
        Draw(12, 320, 220, v->scale, v->scale, -1.15f, v->alpha);
        Draw(13, 320, 220, v->scale, v->scale, -1.15f, v->alpha);
    } else if (mode == 5 || mode == 6) {
        // Mode 6 goes on drawing the go frames while FadeOut lowers their alpha.
        Draw(9, 320, 220, v->scale, v->scale, -1.15f, v->alpha);
        Draw(10, 320, 220, v->scale, v->scale, -1.15f, v->alpha);
    }
}

// ---- Goal, congratulations, try again ---------------------------------------------------------------

void GoalExec(Task* task) {
    TaskWork* w = task->work;
    BannerView* v = ViewOf(task);
    switch (w->mode) {
    case 0:
        v->alpha = 0.0f;
        v->scale = 0.2f;
        // Set-up, 180 frames and the fade come to about 192, so the banner is gone before the
        // master's goal wait of about 200 frames turns to white.
        w->timer = 180;
        w->mode = 1;
        break;
    case 1:
        FadeStep(v);
        if (--w->timer == 0) w->mode = 2;
        break;
    default: FadeOut(task, v); break;
    }
}
void GoalDisplay(Task* task) {
    const BannerView* v = ViewOf(task);
    if (task->work->mode == 0) return;
    // The scale keeps growing past 1 in both FadeStep and FadeOut; the clamp holds the banner at
    // full size.
    const float s = std::min(v->scale, 1.0f);
    Draw(11, 320, 220, s, s, -1.15f, v->alpha);
}

// An exec function receives nothing but the task, so the time on screen is a template argument and
// each banner gets a function of its own. The sequence is 570 frames of waiting, Show frames on
// screen, then the fade.
template <int Show>
void CeremonyBannerExec(Task* task) {
    TaskWork* w = task->work;
    BannerView* v = ViewOf(task);
    switch (w->mode) {
    case 0:
        w->timer = 570;
        w->mode = 1;
        break;
    case 1:
        if (--w->timer == 0) {
            v->alpha = 0.0f;
            v->scale = 0.2f;
            w->timer = Show;
            w->mode = 2;
        }
        break;
    case 2:
        FadeStep(v);
        if (--w->timer == 0) w->mode = 3;
        break;
    default: FadeOut(task, v); break;
    }
}
void CongraDisplay(Task* task) {
    const BannerView* v = ViewOf(task);
    // Modes 0 and 1 are the wait, when alpha and scale have not been set for the opening yet.
    if (task->work->mode < 2) return;
    const float s = std::min(v->scale, 1.0f);
    Draw(14, 320, 200, s, s, -11.25f, v->alpha);
    Draw(15, 320, 200, s, s, -11.25f, v->alpha);
}
void TryAgainDisplay(Task* task) {
    const BannerView* v = ViewOf(task);
    if (task->work->mode < 2) return;
    const float s = std::min(v->scale, 1.0f);
    // The height gets four fifths of the width's scale, so the 64-high frame is about 51 high at
    // full size.
    Draw(16, 320, 220, s, 0.8f * s, -11.25f, v->alpha);
}

// ---- Map ----------------------------------------------------------------------------------------------

void MapExec(Task* task) {
    BannerView* v = ViewOf(task);
    for (int slot = 0; slot < 8; ++slot) {
        const PetWork* w = AL_PetWorkOf(ALR_Slots[slot].pet);
        if (!w) continue;
        // World x and z become pixels at 0.112 a unit, with the map's margin added. The start of
        // BegRun, x 465 and z -690, gives 725 * 0.112 + 5 = 86.2 and -30 * 0.112 + 8 = 4.64.
        // Height plays no part.
        v->racers[slot][0] = (w->head.position.x + 260.0f) * 0.112f + 5.0f;
        v->racers[slot][1] = (w->head.position.z + 660.0f) * 0.112f + 8.0f;
    }
}
// The course map: its own two-entry list (the course's picture, then the
// whole-course picture "map_all") and its own two frames of 128 x 128.
constexpr const char* MapSource = "Lumo\\stg_race\\alr_adv_map";
KwTexName MapNames[2];
// Null means that the map pictures are not loaded; the load, the free and the manager's creation
// all test it.
KwTexList* MapList = nullptr;
// The ninth number selects the entry of MapNames, so frame 0 is the course's picture and frame 1
// the whole-course picture.
KwTexAnim MapFrames[2] = {{128, 128, 0, 0, 0, 0, 256, 256, 0, 32}, {128, 128, 0, 0, 0, 0, 256, 256, 1, 32}};

void DrawMap(int frame, float x, float y, float depth, std::uint32_t attributes, float shade) {
    float kept[4];
    std::memcpy(kept, kwConstantMaterialColour, sizeof kept);
    // The shade goes into all four components, so 0.5 lowers alpha along with the brightness.
    for (float& c : kwConstantMaterialColour) c = shade;
    KwSprite sprite = {};
    sprite.position = {x, y, 0.0f};
    sprite.scaleX = sprite.scaleY = 1.0f;
    sprite.texList = MapList;
    sprite.anim = MapFrames;
    kwDrawSprite2D(frame, &sprite, depth, attributes);
    std::memcpy(kwConstantMaterialColour, kept, sizeof kept);
}

void MapDisplay(Task* task) {
    const std::uint32_t state = ALR_RaceState();
    if (state != RaceLineUp && state != RaceRunning) return;
    const BannerView* v = ViewOf(task);
    // Each layer has a depth of its own: the whole-course picture -1.5, the course's picture -1.4,
    // slots 7 to 1 from -1.37 to -1.31 and slot 0 at -1.1. Markers that overlap therefore do not
    // share a depth.
    DrawMap(1, v->mapX, v->mapY, -1.5f, 34, 0.5f);
    DrawMap(0, v->mapX, v->mapY, -1.4f, 32, 1.0f);
    for (int slot = 0; slot < 8; ++slot) {
        if (!ALR_Slots[slot].pet) continue;
        const float x = v->mapX + v->racers[slot][0], y = v->mapY + v->racers[slot][1];
        if (slot == 0) Draw(53 + slot, x, y, 1.0f, 1.0f, -1.1f);
        else Draw(61 + slot, x, y, 1.0f, 1.0f, -1.3f - 0.01f * static_cast<float>(slot));
    }
}

// ---- Rank ---------------------------------------------------------------------------------------------

constexpr float PartyRank[6][2] = {{40, 90}, {40, 127}, {40, 370}, {40, 407}, {435, 90}, {435, 127}};

// True for rows 10 and 11 of the challenge table and for the last row of the dark and hero tables.
bool NoMark() {
    const std::int32_t k = RaceChoice.kind, l = RaceChoice.level;
    return (k == RaceChallenge && l >= 10) || ((k == RaceDark || k == RaceHero) && l == 3);
}
void RankDisplay(Task* task) {
    const int slot = ViewOf(task)->slot;
    const RaceSlot& s = ALR_Slots[slot];
    if (!s.pet) return;
    const std::uint32_t state = ALR_RaceState();
    // Places count from 1 and frames from 0; the clamp keeps a value outside 1 to 8 from selecting
    // some other picture of the sheet.
    const int frame = static_cast<int>(std::clamp<std::uint32_t>(s.shownPlace, 1, 8)) - 1;
    if (RaceChoice.kind == RaceParty) {
        if (state != RaceLineUp && state != RaceRunning) return;
        // The slot itself picks the row. Party players sit in slots 2 to 5, so slot 2 draws at 40,
        // 370 and slot 4 at 435, 90.
        Draw(frame, PartyRank[slot % 6][0], PartyRank[slot % 6][1], 0.7f, 0.7f, -0.1f);
        return;
    }
    if (state != RaceRunning) return;
    Draw(frame, 270, 60, 1.0f, 1.0f, -0.1f);
    if (!NoMark()) Draw(8, 294, 67, 1.0f, 1.0f, -0.1f);
}

// ---- Stamina and sprint ---------------------------------------------------------------------------------

constexpr int Whistles[4] = {0x4008, 0x4007, 0x4011, 0x4010};

// Reads the button, steps the gauge, then reacts to what the step changed. The step runs in every
// race state while the slot has a pet, so cooldown and drain go on after the button has stopped
// counting.
void StaminaExec(Task* task) {
    BannerView* v = ViewOf(task);
    Task* pet = ALR_Slots[v->slot].pet;
    if (!pet) return;
    bool press = false;
    if (ALR_RaceState() == RaceRunning) {
        std::uint32_t pressed = 0;
        // In a party race slots 2 and 3 read garden pads 0 and 1; for slots 4 and 5 no pad is read
        // and pressed stays 0.
        if (RaceChoice.kind != RaceParty) pressed = PadStates[0].pressed;
        else if (v->slot == 2 || v->slot == 3) pressed = AL_GardenPad[v->slot - 2].pressed;
        const PetBehavior now = AL_CurrentBehavior(pet);
        press = (pressed & PadA) && now != ALR_BhvGoalRun && now != ALR_BhvToPodium && now != ALR_BhvPodiumCheer;
        // Whistle and camera request follow the presses that ALR_StaminaStep is about to accept,
        // hence the same cooldown test. They must come before the step, which sets the cooldown to
        // 20. The whistle is also held back while a change of area is pending.
        if (press && v->gauge.cooldown == 0 && GardenCurrentArea == GardenNextArea)
            SeRequest(Whistles[v->slot % 4], nullptr, 0, 40);
        if (press && v->gauge.cooldown == 0) ALR_CameraRequest = v->slot;
    }
    // Taken before the step so that the moment 0x100 appears can be seen below. A press during a
    // sprint finds the bit already set and brings no new mark.
    const std::uint32_t before = AL_PetWorkOf(pet)->flags;
    ALR_StaminaStep(pet, &v->gauge, press && ALR_RaceState() == RaceRunning);
    PetWork* w = AL_PetWorkOf(pet);
    if ((w->flags & 0x100u) && !(before & 0x100u) && ALR_Stamina(pet) > 0) {
        AL_SetEmotionMark(pet, 1, 90);
        AL_SetEye(pet, -1, 1);
    }
}

// One lap of the bar is 160 pixels for 20000 units, or 125 units a pixel. Full laps show as a
// whole bar and the rest in the next colour: orange, yellow, green. 25000 units make 200 pixels, a
// full orange bar with 40 pixels of yellow. From 60000 units up nothing is drawn.
void Bars(std::int32_t current, std::int32_t target, float x0, float y0, float y1) {
    const int cur = current * 160 / 20000, tgt = target * 160 / 20000;
    const int laps = cur / 160, rest = cur % 160;
    int tRest = tgt % 160;
    // Red marks the stretch between target and current. With current 25000 and target 19000 the
    // rests are 40 and 152: the target lies in the lap below, so the red starts at the left end.
    if (tRest > rest) tRest = 0;
    if (laps == 0) {
        AL_DrawRect2D(0xFFFF9F00u, x0, y0, x0 + static_cast<float>(rest), y1, 0.858f);
    } else if (laps == 1) {
        AL_DrawRect2D(0xFFFF9F00u, x0, y0, x0 + 160.0f, y1, 0.859f);
        AL_DrawRect2D(0xFFFFFF00u, x0, y0, x0 + static_cast<float>(rest), y1, 0.858f);
    } else if (laps == 2) {
        AL_DrawRect2D(0xFFFFFF00u, x0, y0, x0 + 160.0f, y1, 0.859f);
        AL_DrawRect2D(0xFF00FF00u, x0, y0, x0 + static_cast<float>(rest), y1, 0.858f);
    }
    if (cur != 0 && laps < 3)
        AL_DrawRect2D(0xFFFF0000u, x0 + static_cast<float>(tRest), y0, x0 + static_cast<float>(rest), y1, 0.86f);
}

void StaminaDisplay(Task* task) {
    const BannerView* v = ViewOf(task);
    Task* pet = ALR_Slots[v->slot].pet;
    const PetWork* w = AL_PetWorkOf(pet);
    if (!w) return;
    const std::uint32_t state = ALR_RaceState();
    const bool sprint = (w->flags & 0x100u) != 0;
    float ox = 396.0f, oy = 123.0f, nameX = 405.0f, nameY = 87.0f;
    if (RaceChoice.kind == RaceParty) {
        if (state != RaceLineUp && state != RaceRunning) return;
        // A party gauge is placed from the same slot's place picture: slot 2 gives 64, 378, with
        // the name at 73, 356.
        ox = PartyRank[v->slot % 6][0] + 24.0f;
        oy = PartyRank[v->slot % 6][1] + 8.0f;
        nameX = ox + 9.0f;
        nameY = oy - 22.0f;
    } else if (state != RaceRunning) {
        return;
    }
    const std::uint8_t* name = w->record + PetOff::Name;
    if (name[0]) AL_DrawName(0, name, nameX, nameY, 18.0f, 0xFFFFFFFFu);
    if (RaceChoice.kind != RaceParty) Draw(17, 396, 110, 1.5f, 1.5f, -1.0f);
    Bars(ALR_Stamina(pet), ALR_StaminaTarget(pet), ox + 1.0f, oy - 5.0f, oy + 6.0f);
    for (int f = 42; f <= 44; ++f) {
        if (sprint) Draw(f, ox, oy, 1, 1, -1.0f, 1, 1, 1, 0);
        else Draw(f, ox, oy, 1, 1, -1.0f, 1, 0.2f, 0.6f, 1);
        Draw(f, ox + 1.0f, oy + 1.0f, 1, 1, -1.0f, 1, 0, 0, 0);
    }
}

// ---- Clock ----------------------------------------------------------------------------------------------

void TimeExec(Task* task) {
    if (ALR_RaceState() == RaceDone) task->exec = TaskMarkFree;
}

void TimeLine(int label, int separator, const std::uint8_t* t, float x, float y, float tint) {
    Draw(label, x, y, 1, 1, -1.15f, 1, tint, tint, tint);
    Draw(separator, x + 89, y, 1, 1, -1.15f, 1, tint, tint, tint);
    Draw(separator, x + 126, y, 1, 1, -1.15f, 1, tint, tint, tint);
    // The third byte counts sixtieths of a second. 45 gives 75 and 59 gives 98, so two digits are
    // enough.
    const int hundredths = t[2] * 100 / 60;
    const int digits[6] = {t[0] / 10, t[0] % 10, t[1] / 10, t[1] % 10, hundredths / 10, hundredths % 10};
    // The digit pairs leave gaps for the separators at 89 and 126.
    const float at[6] = {66, 79, 102, 115, 137, 150};
    for (int i = 0; i < 6; ++i) Draw(19 + digits[i], x + at[i], y, 1, 1, -1.15f, 1, tint, tint, tint);
}

void TimeDisplay(Task* task) {
    const std::uint32_t state = ALR_RaceState();
    if (state == RaceDone) return;
    const BannerView* v = ViewOf(task);
    // Relies on the numeric order of the states: from RaceFadeIn7 on both lines move down by 26,
    // from 48 and 66 to 74 and 92.
    const float drop = state >= RaceFadeIn7 ? 26.0f : 0.0f;
    TimeLine(18, 29, AL_RaceClock, 396, 48 + drop, 1.0f);
    if (v->recordShown) TimeLine(30, 41, v->record, 396, 66 + drop, 0.6f);
}

} // namespace

// Advances one racer's stamina by a step. A press lowers the target by 2000 at once and current
// then drains towards it; the sprint, flag 0x100, lasts while the two differ. From 10000 a single
// press sets the target to 8000, and the drain of 20, then 19, then 18 a step gets there in 109
// steps. Returns 1 while the sprint goes on.
int ALR_StaminaStep(Task* pet, SprintGauge* gauge, bool press) {
    PetWork* w = AL_PetWorkOf(pet);
    if (!w) return 0;
    // The words are stored unsigned. Seen as signed, target - 2000 can fall below 0 and be caught
    // by the max.
    auto& current = reinterpret_cast<std::int32_t&>(w->raceWords[0]);
    auto& target = reinterpret_cast<std::int32_t&>(w->raceWords[1]);
    // Presses during the cooldown are dropped, not kept for later.
    if (gauge->cooldown > 0) {
        --gauge->cooldown;
    } else if (press) {
        // An exhausted pet pays nothing and starts no cooldown, though its press is still counted;
        // the flag set here is cleared again further down.
        if (current > 0) {
            gauge->cooldown = 20;
            target = std::max(0, target - 2000);
        }
        w->flags |= 0x100u;
        ++gauge->pressed;
    }
    // Keeps target at or below current, so the drain is at least 18 and current cannot rise in
    // this function.
    if (current < target) target = current;
    const std::int32_t drain = (current - target) / 1000 + 18;
    // Exhaustion ends the sprint whatever the target is. Since the drain is at least 18, stamina
    // of 18 or less drops to 0 even without a press. While current stays 0 this branch repeats in
    // each step.
    if (current == 0 || drain >= current) {
        current = 0;
        w->flags &= ~0x100u;
        AL_SetEye(pet, -1, GameRand() < 16384 ? 1 : 3);
        AL_SetEmotionMark(pet, 5, -1);
    } else {
        // Stopping at the target means that a pet without a sprint under way loses nothing.
        current = std::max(target, current - drain);
    }
    if (current == target) w->flags &= ~0x100u;
    return (w->flags & 0x100u) ? 1 : 0;
}

void ALR_ADV_StartManagerCreate() { Manager("ALR_ADV_StartManagerExecutor", StartExec, StartDisplay); }
void ALR_ADV_GoalManagerCreate() { Manager("ALR_ADV_GoalManagerExecutor", GoalExec, GoalDisplay); }
void ALR_ADV_CongraManagerCreate() {
    Manager("ALR_ADV_CongraManagerExecutor", CeremonyBannerExec<360>, CongraDisplay);
}
void ALR_ADV_TryAgainManagerCreate() {
    Manager("ALR_ADV_TryAgainManagerExecutor", CeremonyBannerExec<300>, TryAgainDisplay);
}
void ALR_ADV_MapTextureLoad() {
    if (MapList) return;
    MapList = static_cast<KwTexList*>(MemCalloc(1, sizeof(KwTexList), MapSource, 0));
    if (!MapList) return;
    // Needs ALR_CurrentCourse, which AL_RaceMasterInit sets before it calls this.
    const RaceCourse& course = RaceCourseTable[ALR_CurrentCourse % RaceCourseCount];
    MapNames[0] = {course.map, 0, nullptr};
    MapNames[1] = {"map_all", 0, nullptr};
    *MapList = {MapNames, 2};
    TexListLoadByNames(MapList);
}
void ALR_ADV_MapTextureFree() {
    if (!MapList) return;
    // The textures go before the list that names them; the null pointer then lets the next race
    // load its own map.
    kwReleaseTextureList(MapList);
    MemFree(MapList, MapSource, 0);
    MapList = nullptr;
}
KwTexList* ALR_ADV_MapTexList() { return MapList; }

void ALR_ADV_MapManagerCreate() {
    // DrawMap uses MapList without a test, so no map task is made until the pictures have a list.
    if (!MapList) return;
    if (Task* t = Manager("ALR_ADV_MapManagerExecutor", MapExec, MapDisplay)) {
        ViewOf(t)->mapX = RaceChoice.kind == RaceParty ? 240.0f : 20.0f;
        ViewOf(t)->mapY = 30.0f;
    }
}
void ALR_ADV_RankManagerCreate(int slot) {
    if (Task* t = Manager("ALR_ADV_RankManagerExecutor", EmptyFunc, RankDisplay)) ViewOf(t)->slot = slot;
}
void ALR_ADV_StaminaManagerCreate(int slot) {
    // The mask keeps the index within the eight slots, and a slot without a pet gets no gauge.
    if (!ALR_Slots[slot & 7].pet) return;
    if (Task* t = Manager("ALR_ADV_StaminaManagerExecutor", StaminaExec, StaminaDisplay)) ViewOf(t)->slot = slot;
}
void ALR_ADV_TimeManagerCreate() {
    Task* t = Manager("ALR_ADV_TimeManagerExecutor", TimeExec, TimeDisplay);
    if (!t) return;
    if ((RaceChoice.kind == RaceBeginner || RaceChoice.kind == RaceJewel) && ALR_CurrentCourse <= 9) {
        std::uint8_t record[RaceRecordSize];
        AL_RaceGetRecord(static_cast<int>(ALR_CurrentCourse), record);
        BannerView* v = ViewOf(t);
        // Bytes 1 to 3 are the time and byte 0 is left out. Three zero bytes count as no record,
        // and the second line stays hidden.
        std::memcpy(v->record, record + 1, 3);
        v->recordShown = record[1] || record[2] || record[3];
    }
}

void ALR_ADV_ManagersCreate() {
    // Call this after the racers and the map list exist: the stamina manager passes over a slot
    // without a pet and the map manager does nothing without its list.
    ALR_ADV_TimeManagerCreate();
    ALR_ADV_MapManagerCreate();
    if (RaceChoice.kind == RaceParty) {
        for (int slot = 2; slot <= 5; ++slot) {
            if (!RaceChoice.entrants[slot]) continue;
            ALR_ADV_RankManagerCreate(slot);
            ALR_ADV_StaminaManagerCreate(slot);
        }
    } else {
        ALR_ADV_RankManagerCreate(0);
        ALR_ADV_StaminaManagerCreate(0);
    }
}
