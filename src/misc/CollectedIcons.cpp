/*
 * Keeps and draws the rows of collected icons. ExtraAdd puts an icon into the record chosen by the
 * player's character, Extra_Exec advances the first two records once per run, and ExtraDisplay
 * decides whether ExtraDraw shows player 0's row. The parts meet only in ExtraRecords: the life
 * values set when an icon is added decide when it appears, how large it is and how far it has
 * fallen. Stepping does not depend on the display conditions, so a hidden row keeps moving.
 */
#include "src/misc/Misc.h"

#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/MiniEvent.h"
#include "src/player/Player.h"
#include "src/score/Score.h"
#include "src/sound/Sound.h"
#include "src/task/Task.h"

#include <cmath>
#include <string>

// Records 0 and 1 belong to the two character groups. Record 2 takes the icons of an absent
// player, and is neither stepped nor reset here.
ExtraRecord ExtraRecords[3] = {};
const std::int32_t ExtraIconTextures[25] = {140607, 140594, 140603, 140597, 140592, 140599, 140601, 140609, 140595,
                                            140600, 140606, 140596, 140608, 140604, 140590, 140605, 140598, 140591,
                                            140593, 140610, 140602, 140611, 140614, 140613, 140612};

namespace {

float ExtraAspectQ() { return dressdraw::AspectK(); }

void ExtraRecordStep(ExtraRecord& r) {
    // The row counts as busy while its newest icon or the newest departing one still has life.
    // With an empty row both tests read entry 9.
    const bool busy = r.entries[9 + r.count].life > 0 || r.entries[9].life > 0;
    if (!busy && r.scroll <= 0) {
        if (r.holdTimer > 0) {
            --r.holdTimer;
            r.slideSpeed = 0;
        } else if (r.slide > -0.3f) {
            // The row leaves with growing speed. A slide of 1 is the resting place and 0 is
            // already past the right edge; the fall stops near -0.3.
            r.slideSpeed -= 0.001f;
            r.slide += r.slideSpeed;
        }
        return;
    }
    r.slide += 0.1f;
    // Lives run down only once the row is fully in, so a new icon waits for the slide to finish.
    if (r.slide >= 1.0f) {
        r.slide = 1.0f;
        for (int e = 10; e < 20; ++e)
            if (r.entries[e].life > 0) --r.entries[e].life;
        for (int k = 9; k >= 0; --k) {
            // Each departing icon starts at 60 and all fall together, so older entries never
            // outlive newer ones and the first expired one ends the walk.
            if (r.entries[k].life <= 0) break;
            --r.entries[k].life;
        }
    }
    // A backlog of several places shrinks by 4 percent per step; the last place closes evenly in
    // about 25 steps.
    if (r.scroll > 1.0f) {
        r.scroll *= 0.96f;
    } else {
        r.scroll -= 0.04f;
        if (r.scroll < 0) r.scroll = 0;
    }
    r.holdTimer = 60;
}

void ExtraTaskDestroy(Task* task) {
    if (ExtraTask == task) ExtraTask = nullptr;
}

// An icon's picture: a translucent strip of its global texture.
void ExtraIcon(const char* what, int icon, float depth, const float (&xy)[8]) {
    const std::int32_t texture = icon >= 0 && icon < 25 ? ExtraIconTextures[icon] : -1;
    dressdraw::GlobalTextureStrip(what, texture, xy, 0xFFFFFFFFu, depth);
}

// The backing behind an icon: an untextured opaque strip.
void ExtraBacking(const char* what, float depth, const float (&xy)[8]) {
    dressdraw::FlatStrip(what, xy, 0xFFFFFFFFu, depth);
}

} // namespace

ExtraRecord* ExtraRecordOfPlayer(std::uint32_t player) {
    if (player > 1 || !PlayerTasks[player]) return &ExtraRecords[2];
    const std::int32_t id = PlayerCharacter[player];
    return (id == 0 || id == 2 || id == 4 || id == 6 || id == 8) ? &ExtraRecords[0] : &ExtraRecords[1];
}

void ExtraAdd(std::uint32_t player, std::int32_t icon) {
    ExtraRecord& r = *ExtraRecordOfPlayer(player);
    if (r.count >= 10) {
        // Shifting the whole array moves the oldest row icon from entry 10 to 9, where it departs.
        // The added scroll hides the jump: an icon at place 5 is now at 4, but 4 + 1 draws at the
        // same spot.
        for (int e = 0; e < 19; ++e) r.entries[e] = r.entries[e + 1];
        r.count = 9;
        r.entries[9].life = 60;
        r.scroll += 1.0f;
    } else {
        r.scroll = 0;
    }
    r.entries[10 + r.count] = {icon, 30};
    ++r.count;
    float position[3] = {0, 0, 0};
    if (Task* task = PlayerTaskAt(static_cast<int>(player)); task && task->work) {
        position[0] = task->work->position.x;
        position[1] = task->work->position.y;
        position[2] = task->work->position.z;
    }
    SeRequestAt(icon < 21 ? 0x800F : 0x8011, position, nullptr, 0, 120);
}

void ExtraReset() {
    // A count of zero is enough to empty the row, whatever the entries still hold.
    for (int i = 0; i < 2; ++i) {
        ExtraRecords[i].slide = 0;
        ExtraRecords[i].count = 0;
        ExtraRecords[i].scroll = 0;
    }
}

void Extra_Exec(Task* task) {
    if (task->work && task->work->mode == 0) {
        task->display = ExtraDisplay;
        task->destructor = ExtraTaskDestroy;
        task->work->mode = 1;
    }
    ExtraRecordStep(ExtraRecords[0]);
    ExtraRecordStep(ExtraRecords[1]);
}

void ExtraDisplay(Task*) {
    if (GardenFromMenu || !OverlayVisible || StageCleared == 1 || LonePlayerIndex != 0 ||
        MiniEventRunning == 1)
        return;
    if (GameState == StatePause && PadPortRecord[0] && (PadPortRecord[0]->held & (PadX | PadY)) == (PadX | PadY)) return;
    if (TwoPlayerMode) return;
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage == 19 || stage == 20 || stage == 29 || stage == 33 || stage == 42 || (stage >= 60 && stage <= 67) ||
        stage == 70 || stage == 71)
        return;
    ExtraDraw(0, (ExtraAspectQ() - 1) * 320, 424, 640);
}

void ExtraDraw(std::uint32_t player, float x0, float y0, float width) {
    const ExtraRecord& r = *ExtraRecordOfPlayer(player);
    const float q = ExtraAspectQ();
    const int count = static_cast<int>(r.count > 10 ? 10 : r.count);
    if (GameState == StatePause) {
        for (int i = count - 1; i >= 0; --i) {
            const int e = 10 + i;
            // The paused row stands at its resting places without slide or scroll. At width 640
            // and x0 = 0 the oldest icon is at 620, and each newer one 40 further left.
            const float X = (1.09375f - (i + 2) * 0.0625f) * width + x0;
            const float Xp = X - (X - 320) * (q - 1);
            const float h = width * 0.5f * 0.05f;
            const float T = (q - 1) * (Xp + h - 320);
            const float v[8] = {Xp - h + T, y0 - h, Xp - h + T, y0 + h, Xp + h + T, y0 - h, Xp + h + T, y0 + h};
            ExtraIcon("icons.picture", r.entries[e].value, 0.98f + e * 0.001f, v);
        }
        return;
    }
    if (static_cast<std::int16_t>(StageNumber) == 90) return;
    for (int i = count - 1; i >= 0; --i) {
        const int e = 10 + i;
        const std::int32_t life = r.entries[e].life;
        // An icon at 30 has not started to appear. From 29 down to 0 its half size shrinks from
        // about 24 to 16 at width 640.
        if (life >= 30) continue;
        const float X = (1.09375f - (i + 2 + r.scroll) * r.slide * 0.0625f) * width + x0;
        const float s = life > 0 ? 0.05f + life / 1200.0f : 0.05f;
        const float h = width * 0.5f * s;
        const float Xp = X - (X - 320) * (q - 1);
        const float C = Xp + (q - 1) * (Xp - 320);
        const float b[8] = {C - (h - 2), y0 - (h - 2), C - (h - 2), y0 + (h - 2),
                            C + (h - 2), y0 - (h - 2), C + (h - 2), y0 + (h - 2)};
        ExtraBacking("icons.backing", 0.9f + e * 0.001f, b);
        const float v[8] = {C - h, y0 - h, C - h, y0 + h, C + h, y0 - h, C + h, y0 + h};
        ExtraIcon("icons.picture", r.entries[e].value, 0.9f + e * 0.001f, v);
    }
    for (int k = 9; k >= 0; --k) {
        const std::int32_t life = r.entries[k].life;
        if (life <= 0) break;
        // Entry 9 with scroll 1 gives the factor 2, the place the oldest icon has just left, so it
        // departs without a jump.
        const float X = (1.09375f - (k - 8 + r.scroll) * r.slide * 0.0625f) * width + x0;
        const float C = X + (q - 1) * (X - 320);
        const float Y = y0 + (60 - life) * width * 0.00625f;
        // Life 60 gives 8192, an eighth of a turn, which sets the corners as an upright square.
        // Each step then turns it by 768.
        const std::uint16_t a = static_cast<std::uint16_t>(54272 - 768 * life);
        const float radians = a * (6.2831853f / 65536.0f);
        const float d = width * 0.5f * 1.4142135f * 0.05f;
        const float sn = std::sin(radians) * d, cs = std::cos(radians) * d;
        const float b[8] = {C + (sn - 2), Y - (cs - 2), C - (cs - 2), Y - (sn - 2),
                            C + (cs - 2), Y + (sn - 2), C - (sn - 2), Y + (cs - 2)};
        ExtraBacking("icons.departing.backing", 0.9f + k * 0.001f, b);
        const float v[8] = {C + sn, Y - cs, C - cs, Y - sn, C + cs, Y + sn, C - sn, Y + cs};
        ExtraIcon("icons.departing", r.entries[k].value, 0.98f + k * 0.001f, v);
    }
}
