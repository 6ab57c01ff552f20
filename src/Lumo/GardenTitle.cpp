// The area title card: the name of the area fades in over 64 frames, holds,
// and fades out over 64, one card at a time; and the ground-kind maps of the
// three gardens, which pets read for land, water and walk points.
#include "src/Lumo/Lumo.h"
#include "src/Lumo/LumoPetParts.h"

#include "src/main_gc/GameMemory.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/texture/TexArchive.h"

#include <cstdio>
#include <cstring>

namespace {

const char TitleSource[] = "Lumo\\alo_stagetitle";
// Set while a card exists. ALO_StageTitleCreate refuses a second one, and the destructor clears
// it.
std::int32_t TitleRunning = 0;

// The list points at the name inside this same record, so the record must not move or be freed
// before the list is released.
struct StageTitleWork {
    std::int32_t state, alpha, title, wait, hold;
    KwTexName name[1];
    KwTexList list;
};

StageTitleWork* TitleOf(Task* task) { return task ? static_cast<StageTitleWork*>(task->userData.pointer) : nullptr; }

void StageTitleDisplay(Task* task) {
    StageTitleWork* w = TitleOf(task);
    if (!w || w->alpha <= 0) return;
    AL_Sprite sprite{0, 256.0f, 64.0f, 0.0f, 0.0f, 256.0f, 256.0f, &w->list, 0};
    // The sprite colour is shared by other drawing, so it is put back afterwards. Alpha goes into
    // the top byte: 128 gives 0x80FFFFFF.
    const std::uint32_t saved = AL_SpriteColor;
    AL_SpriteColor = static_cast<std::uint32_t>(w->alpha) << 24 | 0xFFFFFFu;
    AL_DrawSprite(&sprite, 320.0f, 240.0f, 1.0f / 1.01f, 1.0f, 1.0f, 0, 0);
    AL_SpriteColor = saved;
}

void StageTitleDestructor(Task* task) {
    if (StageTitleWork* w = TitleOf(task)) {
        // The list has to be released before its record, which holds the texture name it refers
        // to.
        TexListRelease(&w->list);
        MemFree(w, TitleSource, 240);
        task->userData.pointer = nullptr;
    }
    TitleRunning = 0;
}

// The states are 0 load, 1 pass one frame, 2 fade in, 3 hold, 4 fade out and 5 done. The display
// draws nothing while alpha is 0, so the card stays unseen until state 2.
void ALO_StageTitleExec(Task* task) {
    StageTitleWork* w = TitleOf(task);
    if (!w) return;
    switch (w->state) {
    case 0: {
        static constexpr const char* Names[6] = {"lobby", "gneut", "ghero", "gdark", "race", "kinder"};
        char archive[48];
        // A title outside 0 to 5 uses the lobby's name. Title 1 in any language but 0 gives
        // al_stagetitle_gneut_e_tex.
        std::snprintf(archive, sizeof archive, "al_stagetitle_%s_%c_tex", Names[w->title < 0 || w->title > 5 ? 0 : w->title],
                      TextLanguage == 0 ? 'j' : 'e');
        task->destructor = StageTitleDestructor;
        task->display = StageTitleDisplay;
        TexArchiveLoad(archive, &w->list);
        w->state = 1;
        break;
    }
    case 1: w->state = 2; break;
    case 2:
        w->alpha += 4;
        // 63 steps reach 252 and the 64th would give 256, so it is set to 255, the most that fits
        // in the top byte.
        if (w->alpha > 254) {
            w->alpha = 255;
            w->state = 3;
        }
        break;
    case 3:
        if (++w->wait >= w->hold) w->state = 4;
        break;
    case 4:
        w->alpha -= 4;
        // Going down, 63 steps leave 3 and the 64th falls below zero, so it is set to 0 before the
        // task is marked free.
        if (w->alpha <= 0) {
            w->alpha = 0;
            w->state = 5;
            task->exec = TaskMarkFree;
        }
        break;
    default: break;
    }
}

// ---- Ground kinds ------------------------------------------------------------------------------
// Each garden's map: 40 rows of 32 cells, a cell 10 x 10 units; world x from
// (column - 16) x 10, z from (row - 20) x 10. The maps of the program's data
// follow the sample gardens' land: land inside the field, water in its pond,
// and the hero garden's far rows of kind 2.

constexpr int MapRows = 40, MapColumns = 32, WalkLists = 16, WalkCapacity = 512;
std::int32_t GroundMaps[3][MapRows][MapColumns];
struct WalkList {
    std::int32_t count;
    std::int32_t cells[WalkCapacity][2];
};
// One list of column and row pairs for each kind, filled by AL_GroundMapBuild for the current
// garden only.
WalkList AL_GroundLists[WalkLists];

bool BuildMaps() {
    for (int g = 0; g < 3; ++g)
        for (int r = 0; r < MapRows; ++r)
            for (int c = 0; c < MapColumns; ++c) {
                // Cells outside all the rectangles stay 0, which no list takes. The water test
                // must come before the land test, because in the first and third gardens the pond
                // lies inside the land rectangle.
                std::int32_t kind = 0;
                if (g == 0) {
                    // The neutral garden: its row 10 holds water in 5..12 and land in 13..24.
                    if (c >= 5 && c <= 12 && r >= 8 && r <= 11) kind = 9;
                    else if (c >= 1 && c <= 24 && r >= 1 && r <= 30) kind = 1;
                } else if (g == 1) {
                    // The hero garden: row 20 holds land in 1..15, water in 16..20, kind 2 in 22..29.
                    if (c >= 16 && c <= 20 && r >= 17 && r <= 22) kind = 9;
                    else if (c >= 22 && c <= 29 && r >= 18 && r <= 22) kind = 2;
                    else if (c >= 1 && c <= 15 && r >= 14 && r <= 25) kind = 1;
                } else {
                    if (c >= 12 && c <= 17 && r >= 22 && r <= 26) kind = 9;
                    else if (c >= 2 && c <= 29 && r >= 2 && r <= 37) kind = 1;
                }
                GroundMaps[g][r][c] = kind;
            }
    return true;
}
// The maps are filled during static initialisation, so AL_GroundKindAt can read them without
// AL_GroundMapBuild having run.
const bool MapsBuilt = BuildMaps();

} // namespace

Task* ALO_StageTitleCreate(int title, int hold) {
    if (TitleRunning) return nullptr;
    Task* task = TaskCreateWithWork(4, "ALO_StageTitleExec", ALO_StageTitleExec, 0);
    if (!task) return nullptr;
    auto* w = static_cast<StageTitleWork*>(MemCalloc(1, sizeof(StageTitleWork), TitleSource, 162));
    if (!w) {
        TaskFree(task);
        return nullptr;
    }
    // Set only when both task and record exist, so a failed attempt does not block later cards.
    TitleRunning = 1;
    w->title = title;
    w->hold = hold;
    w->name[0] = {"al_stagetitle", 0, nullptr};
    w->list = {w->name, 1};
    task->userData.pointer = w;
    // The destructor is set here and not only in state 0, so a card freed before its first run
    // still gives back its record and clears TitleRunning.
    task->destructor = StageTitleDestructor;
    return task;
}

int ALO_StageTitleAlpha(Task* task) {
    const StageTitleWork* w = TitleOf(task);
    return w ? w->alpha : -1;
}

void AL_AreaTitleShow(std::int32_t area, std::int32_t previous) {
    switch (area) {
    case AreaNeut: ALO_StageTitleCreate(1, 60); break;
    case AreaHero: ALO_StageTitleCreate(2, 60); break;
    case AreaDark: ALO_StageTitleCreate(3, 60); break;
    case AreaKinder: ALO_StageTitleCreate(5, 60); break;
    case AreaLobby: ALO_StageTitleCreate(0, 60); break;
    case AreaEntranceInside:
    case AreaEntrance:
        // The race card appears only when coming from the stadium, and holds for 30 frames instead
        // of 60.
        if (previous == AreaStadium) ALO_StageTitleCreate(4, 30);
        break;
    default: break;
    }
}

void AL_GroundMapBuild() {
    (void)MapsBuilt;
    // The lists are emptied before the area is checked, so leaving the gardens also removes the
    // last garden's points.
    for (WalkList& list : AL_GroundLists) list.count = 0;
    if (GardenCurrentArea < AreaNeut || GardenCurrentArea > AreaDark) return;
    const auto& map = GroundMaps[GardenCurrentArea - AreaNeut];
    for (int r = 0; r < MapRows; ++r)
        for (int c = 0; c < MapColumns; ++c) {
            const std::int32_t kind = map[r][c];
            if (kind < 1 || kind >= WalkLists) continue;
            WalkList& list = AL_GroundLists[kind];
            // Cells are taken row by row, so a kind with more than 512 of them keeps those met
            // first.
            if (list.count >= WalkCapacity) continue;
            list.cells[list.count][0] = c;
            list.cells[list.count][1] = r;
            ++list.count;
        }
}

int AL_GroundKindAt(const float point[3]) {
    const float x = point[0], z = point[2];
    if (GardenCurrentArea < AreaNeut || GardenCurrentArea > AreaDark) return 0;
    if (x < -150.0f || x > 150.0f || z < -200.0f || z > 150.0f) return 0;
    // Adding 100 makes the value positive before the cast, which cuts towards zero. For x = -5
    // this is 99.5, cut to 99, giving column 15, the cell from -10 to 0; without the shift, cells
    // on both sides of zero would fall together.
    const int column = static_cast<int>(x * 0.1f + 100.0f) - 84;
    const int row = static_cast<int>(z * 0.1f + 100.0f) - 80;
    if (column < 0 || column >= MapColumns || row < 0 || row >= MapRows) return 0;
    return GroundMaps[GardenCurrentArea - AreaNeut][row][column];
}

int AL_GroundListCount(int kind) { return kind >= 0 && kind < WalkLists ? AL_GroundLists[kind].count : 0; }

// Picks a cell of the kind, then a spot inside it. Only x and z are written, so the caller must
// supply the height itself; on a return of 0 the point is untouched.
int AL_GroundRandomPoint(int kind, float point[3]) {
    if (kind < 0 || kind >= WalkLists || AL_GroundLists[kind].count == 0) return 0;
    const WalkList& list = AL_GroundLists[kind];
    // The random number is scaled to the list length: 16384 with 100 cells picks index 49.
    const int n = static_cast<int>(static_cast<float>(GameRand()) / 32768.0f * (static_cast<float>(list.count) - 0.00001f));
    const float r1 = static_cast<float>(GameRand()) / 32768.0f, r2 = static_cast<float>(GameRand()) / 32768.0f;
    // The reverse of the column formula in AL_GroundKindAt: column 15 with r1 = 0.5 gives x = -5,
    // the middle of that cell.
    point[0] = (r1 + static_cast<float>(list.cells[n][0]) - 16.0f) * 10.0f;
    point[2] = (r2 + static_cast<float>(list.cells[n][1]) - 20.0f) * 10.0f;
    return 1;
}
