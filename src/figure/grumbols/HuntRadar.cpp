// The hunt's pictures on the screen: the radar at the bottom centre (one icon
// per piece still to find, telling how near the current one is and pulsing
// when near), the sign over the character's head when it is almost on the
// spot, and the found-piece icons at the top that shrink into place and shine.
// Every picture comes from the hunt's texture list.
#include "src/figure/grumbols/Grumbols.h"

#include "graphics/kw/KwMatrix.h"
#include "graphics/kw/KwWholeScreen.h"
#include "src/Camera/Camera.h"
#include "src/Kwutil/KwGeometry.h"
#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"

#include <cmath>

namespace {

// Lays out textured quads in 640x480 units from the state of CurrentHunt. HuntRadarDisplay picks
// the target being sought, turns its distance into a texture number and hands that to
// HuntRadarIconDraw, which derives the pulse from it. Found icons are separate tasks:
// GottenIconCreate packs their state into TaskWork, ExecDisplayGottenGemIcon steps it, and
// GottenIconDisplay and GottenIconGlowDraw read it back. In two-player mode CameraCurrentScreen
// decides whose pictures a draw shows.
constexpr float RadarTop = 408.0f;
constexpr float RadarBottom = 440.0f;
constexpr float IconY = 48.0f;
// Indexed by GottenIconPosition: 0 to 2 are the one-player slots, 3 and 4 the first player's
// finds, 5 and 6 the second's.
constexpr float IconX[7] = {288, 320, 352, 128, 160, 448, 480};
constexpr float IconXStage8[7] = {282, 320, 358, 128, 160, 448, 480};

KwTexList* RadarList() { return CurrentHunt ? CurrentHunt->textures : nullptr; }
// 1 on a 4:3 screen, above 1 on a wider one: 1280x720 gives 2 / 1.5 = 1.333.
float RadarAspect() { return (huddraw::ScreenWidth() / 640.0f) / (huddraw::ScreenHeight() / 480.0f); }
int RadarScreen() { return CameraCurrentScreen == 1 ? 1 : 0; }

// The hunt's pictures show only while the HUD shows and the stage plays on.
bool RadarVisible() { return HudVisible && StageCleared != 1 && !VictoryPoseMask; }

// The two-player offset of a radar icon on screen `screen`.
float RadarOffset(int screen) {
    const float a = RadarAspect();
    // At an aspect of 1.333 this moves the first screen's icon about 53 left and the other's 53
    // right; at 1 it adds nothing.
    float o = (a - 1.0f) * (screen == 0 ? -160.0f : 160.0f);
    if (huddraw::ScreenWidth() / huddraw::ScreenHeight() <= 1.6f) o += 30.0f;
    return o;
}

float RadarDistance(const HuntTarget& target, int player) {
    const TaskWork* work = PlayerTaskWorkAt(player);
    // Without a character the distance falls in the farthest band, so the icon stays plain and no
    // close sign is drawn.
    if (!work) return 1e9f;
    const float dx = target.position[0] - work->position.x;
    const float dy = target.position[1] - work->position.y;
    const float dz = target.position[2] - work->position.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

struct GottenIcon {
    int position;
    int slot;
    float x, y;
    float size, alpha, glow;
};
// The field mapping must match what GottenIconCreate stores and ExecDisplayGottenGemIcon steps:
// scale holds size, opacity and glow, not a real scale.
GottenIcon GottenIconOf(const TaskWork* work) {
    return {work->subMode, work->id, work->position.x, work->position.y, work->scale.x, work->scale.y, work->scale.z};
}

void GottenSprite(const char* what, int texture, float x, float y, float scale, float alpha, float depth) {
    const float half = 16.0f * scale;
    // The clamp is needed because an icon's alpha starts at -0.9 and may step slightly past 1;
    // unclamped, either would spoil the colour word.
    const auto a = static_cast<std::uint32_t>(std::lround(std::fmin(std::fmax(alpha, 0.0f), 1.0f) * 255.0f));
    dressdraw::Picture(what, RadarList(), texture, dressdraw::kWholeTexture, x - half, y - half, x + half, y + half,
                       (a << 24) | 0xFFFFFFu, depth, true);
}

} // namespace

// The limits are exclusive: a distance of exactly 100 still gives 10 + slot. In two-player mode
// model kind 15 gets the plain far picture from beyond 300 instead of 500, so it never sees 16 +
// slot.
int HuntRadarTexture(int slot, float distance, bool twoPlayer, int modelKind) {
    if (distance > 500.0f || (twoPlayer && modelKind == 15 && distance > 300.0f)) return 4 + slot;
    if (distance > 300.0f) return 16 + slot;
    if (distance > 100.0f) return 13 + slot;
    return 10 + slot;
}

int HuntRadarPulse(int texture, std::uint32_t counter) {
    // Runs 0 to 15, one step per two counts, so a pulse repeats every 32 counts. Textures 4 to 9
    // stay still.
    return texture >= 4 && texture <= 9 ? 0 : static_cast<int>((counter >> 1) & 15);
}

void HuntRadarIconDraw(int texture, int index, std::uint32_t counter) {
    const int p = HuntRadarPulse(texture, counter);
    float x0 = 264.0f + 40.0f * index;
    if (TwoPlayerMode) {
        const int screen = RadarScreen();
        x0 = (screen == 0 ? 112.0f : 432.0f) + 32.0f * index + RadarOffset(screen);
    }
    const float x1 = x0 + 32.0f;
    dressdraw::Picture("hunt.radar", RadarList(), texture, dressdraw::kWholeTexture, x0, RadarTop, x1, RadarBottom,
                       0xFFFFFFFFu, 0.90909f, true);
    if (texture < 10 || texture > 18) return;
    // The pulse fades as it spreads: p = 0 gives alpha 0xF0 at icon size, p = 15 gives alpha 0
    // with 15 units added on each side.
    const std::uint32_t colour = (static_cast<std::uint32_t>(15 - p) << 28) | 0xFFFFFFu;
    dressdraw::Picture("hunt.pulse", RadarList(), 19 + index, dressdraw::kWholeTexture, x0 - p, RadarTop - p,
                       x1 + p, RadarBottom + p, colour, 0.9091f, true);
}

void HuntCloseSignDraw() {
    const int player = TwoPlayerMode ? RadarScreen() : 0;
    const TaskWork* work = PlayerTaskWorkAt(player);
    const CharacterWork* cw = player >= 0 && player < PlayerArraySize ? PlayerCharacterWorks[player] : nullptr;
    if (!work || !cw || (work->mode >= 61 && work->mode <= 68)) return;
    const KwVector& point = cw->bodyPoints[6];
    const KwVector& direction = cw->bodyPoints[19];
    const KwVector anchor = {point.x + 10.0f * direction.x, point.y + 10.0f * direction.y,
                             point.z + 10.0f * direction.z};
    float screen[2] = {0.0f, 0.0f};
    kwProjectToScreen(&anchor, screen);
    float x = screen[0];
    float outerY = screen[1];
    if (TwoPlayerMode) {
        // Squeezes the full-width projection into one half: x = 400 becomes 200 on the first
        // screen, 520 on the second.
        x = x * 0.5f + (RadarScreen() == 1 ? 320.0f : 0.0f);
        outerY -= 8.0f;
    }
    dressdraw::Picture("hunt.close.outer", RadarList(), 0, dressdraw::kWholeTexture, x - 32.0f, outerY - 32.0f,
                       x + 32.0f, outerY + 32.0f, 0xFFFFFFFFu, 0.9f, true);
    dressdraw::Picture("hunt.close.inner", RadarList(), 22, dressdraw::kWholeTexture, x - 16.0f, screen[1] - 16.0f,
                       x + 16.0f, screen[1] + 16.0f, 0xFFFFFFFFu, 0.90001f, true);
}

void HuntRadarDisplay(Task*) {
    HuntManagerWork* hunt = CurrentHunt;
    if (!hunt || !RadarVisible()) return;
    // Laid out on the whole screen, each screen's own pictures at its side.
    const KwWholeScreen whole(SplitScreen != 0);
    const std::uint32_t counter = ClockFrameCount;
    if (!TwoPlayerMode) {
        // Only the first target neither found nor empty is measured. Later ones get 7 + s, which
        // never pulses. With slot 0 found, slot 1 shows the distance and slot 2 the plain texture
        // 9.
        bool current = true;
        for (int s = 0; s < HuntTargetSlots; ++s) {
            const HuntTarget& target = hunt->targets[s];
            if (target.kind == HuntSlotFound || target.kind == HuntSlotEmpty) continue;
            if (!current) {
                HuntRadarIconDraw(7 + s, s, counter);
                continue;
            }
            current = false;
            const float d = RadarDistance(target, 0);
            HuntRadarIconDraw(HuntRadarTexture(s, d, false, 0), s, counter);
            if (d < 30.0f) HuntCloseSignDraw();
        }
        return;
    }
    const int p = RadarScreen();
    const int found = HuntFoundBy(p);
    int s = 0;
    while (s < HuntTargetSlots && hunt->targets[s].kind == HuntSlotFound) ++s;
    // Both players seek the same first unfound target, but a player with two finds has no radar
    // any more.
    if (found >= 2 || s >= HuntTargetSlots || hunt->targets[s].kind == HuntSlotEmpty) return;
    const CharacterWork* cw = PlayerCharacterWorks[p];
    const float d = RadarDistance(hunt->targets[s], p);
    // The icon's place follows the player's own finds, not the slot, so it moves 32 units right
    // after the first.
    HuntRadarIconDraw(HuntRadarTexture(s, d, true, cw ? cw->modelKind : 0), found, counter);
    if (d < 30.0f) HuntCloseSignDraw();
}

// ---- Found-piece icons --------------------------------------------------------------------

int GottenIconPosition(int slot, int player, int foundByPlayer) {
    if (!TwoPlayerMode) return slot;
    // The count must already include the new piece: 1 gives the player's first place, 2 the
    // second.
    const int n = foundByPlayer - 1;
    return (player == 0 ? 3 : 5) + (n == 1 ? 1 : 0);
}

Task* GottenIconCreate(int slot, int player) {
    Task* task = TaskCreateWithWork(1, "ExecDisplayGottenGemIcon", ExecDisplayGottenGemIcon, TaskWithWork);
    if (!task) return nullptr;
    if (!task->work) {
        TaskFree(task);
        return nullptr;
    }
    TaskWork* work = task->work;
    const int index = GottenIconPosition(slot, player, HuntFoundBy(player));
    work->subMode = static_cast<std::uint8_t>(index);
    work->id = static_cast<std::uint8_t>(slot);
    const int at = index < 0 ? 0 : index > 6 ? 6 : index;
    work->position.x = (static_cast<std::int16_t>(StageNumber) == 8 ? IconXStage8 : IconX)[at];
    work->position.y = IconY;
    // Starts at eight times size, invisible, with full glow.
    work->scale = {8.0f, -0.9f, 1.0f};
    task->displayOverFade = GottenIconDisplay;
    return task;
}

// Size reaches 1 after 14 updates; only then does the glow run down, over about 50 more. Alpha
// passes 0 after about nine, so the icon appears at roughly 3.5 times size.
void ExecDisplayGottenGemIcon(Task* task) {
    TaskWork* work = task->work;
    if (!work) return;
    TaskVector& s = work->scale;
    if (s.x > 1.0f) {
        s.x -= 0.5f;
    } else {
        s.x = 1.0f;
        s.z -= 0.02f;
        if (s.z <= 0.0f) s.z = 0.0f;
    }
    if (s.y < 1.0f) s.y += 0.1f;
    else s.y = 1.0f;
    const HuntManagerWork* hunt = CurrentHunt;
    // The target must be marked found before the first update, or the icon frees itself at once.
    // The id is range-checked before it indexes targets.
    if (GameState == 11 || !hunt || work->id >= HuntTargetSlots || hunt->targets[work->id].kind != HuntSlotFound)
        TaskMarkFree(task);
}

void GottenIconDisplay(Task* task) {
    const TaskWork* work = task->work;
    if (!work || !CurrentHunt || !RadarVisible()) return;
    const GottenIcon icon = GottenIconOf(work);
    float x = icon.x;
    if (TwoPlayerMode) {
        const int screen = RadarScreen();
        const bool mine = screen == 0 ? (icon.position == 3 || icon.position == 4)
                                      : (icon.position == 5 || icon.position == 6);
        if (!mine) return;
        // GottenIconGlowDraw repeats this shift; the two must agree or the glow leaves its icon.
        x = (x - 320.0f) * (RadarAspect() - 1.0f) + x + 50.0f;
    }
    // Laid out on the whole screen, each screen's own pictures at its side.
    const KwWholeScreen whole(SplitScreen != 0);
    GottenSprite("hunt.found", 1 + icon.slot, x, icon.y, icon.size, icon.alpha, 2.0f);
    // The exact comparison holds because size falls in steps of 0.5 and is then set to 1. The glow
    // is drawn while the whole-screen object still lives.
    if (icon.size == 1.0f && icon.glow > 0.0f) GottenIconGlowDraw(task);
}

void GottenIconGlowDraw(Task* task) {
    const TaskWork* work = task->work;
    if (!work) return;
    const GottenIcon icon = GottenIconOf(work);
    float x = icon.x;
    if (TwoPlayerMode) x = (x - 320.0f) * (RadarAspect() - 1.0f) + x + 50.0f;
    // Grows as it fades: glow 0.5 draws at icon size, and near 0 at twice that.
    GottenSprite("hunt.glow", 19 + icon.slot, x, icon.y, (1.0f - icon.glow) * 2.0f, icon.glow, 1.99f);
}
