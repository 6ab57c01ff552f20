// The pet race played headless the way the game enters it: stage 90 at the
// lobby, the entrance's race choice filled (the beginner swim course at its
// last level, eight pets), area 4 requested through the garden's area-change
// hook. Player 1 presses A every 25 frames: the opening flies over the line-up,
// "ready" and "go" start the racers, the pets run, swim the water step and
// cross the goal, the ceremony rewards the winner and the race hands over to
// the entrance, with the level, the best time and the course record kept. A
// picture of the running race shows the racers on the course with the map,
// the place, the stamina gauge and the clock, and a race tree knocked ahead
// drops its fruit. Then the island course: its
// steering volume, its trees, a pitfall that traps a pet, and an answer panel
// that judges a delivered toy.
#include "graphics/kw/KwChunkDraw.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwTexTable.h"
#include "src/Camera/Camera.h"
#include "src/Lumo/Lumo.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace headlessgardenrace {
namespace {

using odytest::FindTask;

class HeadlessGardenRace : public odytest::GardenRun {
protected:
    // Eight new pets; the run skill of slot k grows with k, the swim skill is 100 (s 300).
    void Entrants() {
        for (int k = 0; k < 8; ++k) {
            std::uint8_t* r = records_[k];
            std::memset(r, 0, PetRecordSize);
            r[PetOff::Type] = PetTypeChild;
            AL_ParamInitNew(r + PetOff::Genes);
            PetPut16(r, PetOff::SkillPoints + 0, 100);
            PetPut16(r, PetOff::SkillPoints + 4, static_cast<std::uint16_t>(300 + 40 * k));
            PetPut16(r, PetOff::SkillPoints + 8, 200);
            RaceChoice.entrants[k] = r;
        }
    }
    void EnterTheRace(std::int32_t kind, std::int32_t course, std::int32_t level, bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, "TAVIK2B__ALF_GATES", nullDevice));
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaLobby && GameState == StatePlay; }, 900));
        RaceChoice = {kind, course, level, {}};
        Entrants();
        ASSERT_NE(ModuleHookTable[8], nullptr);
        ModuleHookTable[8](AreaRace);
        ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaRace && ALR_MasterTask != nullptr; }, 900));
    }
    // Frames with A pressed every 25th.
    bool PlayUntil(const std::function<bool()>& done, int limit) {
        for (int n = 0; n < limit; n += 25) {
            Tap(SDL_CONTROLLER_BUTTON_A);
            if (FramesUntil(done, 22)) return true;
        }
        return false;
    }
    odytest::GameTree tree_{{"TAVIK2B__ALF_GATES"}};
    odytest::ScopedCwd cwd_{tree_.root()};
    std::uint8_t records_[8][PetRecordSize]{};
};

TEST_F(HeadlessGardenRace, BeginnerSwimRaceRunsFromTheLineUpToTheEntrance) {
    ASSERT_NO_FATAL_FAILURE(EnterTheRace(RaceBeginner, 0, 2, true));
    EXPECT_EQ(ALR_CurrentCourse, 0u);
    EXPECT_EQ(ALR_Result.racers, 8u);
    ASSERT_NE(ALR_Slots[0].pet, nullptr);
    EXPECT_EQ(AL_PetWorkOf(ALR_Slots[0].pet)->landMode, 2);
    EXPECT_GT(ALR_CameraCellCount, 0);
    EXPECT_EQ(ALR_RaceState(), static_cast<std::uint32_t>(RaceOpening));

    // The introduction by beats: the start signal at 62 x 16 - 15.
    ASSERT_TRUE(Until([] { return FindTask("ALR_ADV_StartManagerExecutor") != nullptr; }, 1200));
    EXPECT_EQ(ALR_IntroTimer(), 977u);
    ASSERT_TRUE(Until([] { return ALR_RaceState() == RaceRunning; }, 200)) << "ready, then go";
    EXPECT_NE(FindTask("ALR_ADV_StaminaManagerExecutor"), nullptr) << "created at the opening's end";
    EXPECT_EQ(AL_CurrentBehavior(ALR_Slots[0].pet), &ALR_BhvRun);

    // Sprints, the water step and the goal.
    bool swam = false;
    watch_ = [&swam] {
        for (const RaceSlot& s : ALR_Slots)
            if (s.pet && AL_CurrentBehavior(s.pet) == &ALR_BhvSwim) swam = true;
    };
    ASSERT_TRUE(PlayUntil([] { return ALR_RaceState() >= RaceGoalState; }, 6000)) << "the player's pet finishes";
    watch_ = nullptr;
    EXPECT_TRUE(swam) << "a racer swam the water step";
    EXPECT_EQ(ALR_Slots[0].finished, 1u);
    EXPECT_NE(ALR_PlayerTime[0] + ALR_PlayerTime[1] + ALR_PlayerTime[2], 0);
    EXPECT_NE(ALR_Result.order[0], nullptr);

    // Ceremony, then the hand-over to the entrance.
    ASSERT_TRUE(PlayUntil([] { return ALR_RaceState() >= RaceCeremony; }, 600));
    ASSERT_TRUE(PlayUntil([] { return ALR_RaceState() >= RaceDone; }, 1200));
    EXPECT_EQ(GardenNextArea, AreaEntranceInside);
    const std::uint8_t* record = AL_RaceWorking + RaceRecordsAt;
    EXPECT_EQ(record[0], 1) << "the course record holds a time";
    const std::uint8_t* best = records_[0] + 0xE0;
    EXPECT_NE(best[0] + best[1] + best[2], 0) << "the pet's best time";
    if (ALR_Result.order[0] == ALR_Slots[0].pet) {
        EXPECT_EQ(static_cast<std::int8_t>(AL_RaceWorking[RaceLevelB]), 2) << "level 2 won";
    }
    ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaEntranceInside; }, 900));
}

// The two-player race: slots 2 to 5 are the players' pets, each with its place
// and gauge; player 1's A (pad 0, through the garden pad table) sprints slot 2
// alone and calls the first screen to it; the race runs until every racer is
// home, then the ceremony hands over to the entrance.
TEST_F(HeadlessGardenRace, ThePartyRaceRunsUntilEveryRacerIsHome) {
    ASSERT_NO_FATAL_FAILURE(EnterTheRace(RaceParty, 0, 0, true));
    EXPECT_EQ(RacePlayerCount, 4) << "the entrants of slots 2 to 5";
    EXPECT_EQ(ALR_Result.racers, 8u);
    ASSERT_TRUE(Until([] { return ALR_RaceState() == RaceRunning; }, 1400));
    for (const char* manager : {"ALR_ADV_RankManagerExecutor", "ALR_ADV_StaminaManagerExecutor"}) {
        Task* t = FindTask(manager);
        EXPECT_NE(t, nullptr) << manager;
    }
    bool slot2Sprinted = false, otherSprinted = false, calledToSlot2 = false;
    watch_ = [&] {
        for (int slot = 0; slot < 8; ++slot) {
            const PetWork* w = AL_PetWorkOf(ALR_Slots[slot].pet);
            if (!w || !(w->flags & 0x100u)) continue;
            (slot == 2 ? slot2Sprinted : otherSprinted) = true;
        }
        if (ALR_CameraRequest == 2 || ALR_CameraShown[0] == 2) calledToSlot2 = true;
    };
    ASSERT_TRUE(PlayUntil([] { return ALR_RaceState() >= RaceGoalState; }, 9000)) << "every racer finishes";
    watch_ = nullptr;
    EXPECT_TRUE(slot2Sprinted) << "player 1's pet sprints";
    EXPECT_FALSE(otherSprinted) << "no pad sprints the other pets";
    EXPECT_TRUE(calledToSlot2) << "the whistle calls the first screen";
    EXPECT_EQ(ALR_Result.finished, ALR_Result.racers);
    for (std::uint32_t place = 0; place < ALR_Result.racers; ++place)
        EXPECT_NE(ALR_Result.order[place], nullptr) << place;
    ASSERT_TRUE(PlayUntil([] { return ALR_RaceState() >= RaceDone; }, 2400));
    EXPECT_EQ(GardenNextArea, AreaEntranceInside);
    ASSERT_TRUE(Until([] { return GardenCurrentArea == AreaEntranceInside; }, 900));
}

TEST_F(HeadlessGardenRace, TheRunningRaceShowsRacersMapPlaceGaugeAndClock) {
    ASSERT_NO_FATAL_FAILURE(EnterTheRace(RaceBeginner, 0, 0, false));
    ASSERT_TRUE(Until([] { return ALR_RaceState() == RaceRunning; }, 1400));
    ASSERT_TRUE(PlayUntil([] { return AL_RaceClock[1] >= 6; }, 600));
    const std::string shot = (tree_.root() / "race_running.png").string();
    ScreenshotRequestPath = shot;
    FramesUntil([] { return false; }, 1);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    const auto at640 = [&](float x, float y) {
        const int px = static_cast<int>(x * w / 640.0f), py = static_cast<int>(y * h / 480.0f);
        const stbi_uc* p = pixels + (static_cast<std::size_t>(py) * w + px) * 4;
        return (static_cast<std::uint32_t>(p[0]) << 16) | (p[1] << 8) | p[2];
    };
    const auto channel = [](std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); };
    const std::uint32_t place = at640(270.0f, 62.0f), bar = at640(399.0f, 123.0f);
    EXPECT_GT(channel(place, 16), 0xC0) << "the place, in the place picture's yellow";
    EXPECT_LT(channel(place, 0), 0x80);
    EXPECT_GT(channel(bar, 16), 0xC0) << "the stamina bar (orange, or red where a sprint spends it)";
    EXPECT_LT(channel(bar, 0), 0x80);
    EXPECT_NE(at640(84.0f, 94.0f), at640(84.0f, 300.0f)) << "the map over the course";
    EXPECT_NE(at640(420.0f, 48.0f), at640(420.0f, 300.0f)) << "the clock";
    stbi_image_free(pixels);

    // A race tree beside the course ahead of the camera, knocked as a pet's
    // call knocks it: it shakes and its middle fruit drops from the crown; the
    // picture shows the tree with its two hanging fruits and the falling one.
    const CameraView* view = CameraViews[0];
    ASSERT_NE(view, nullptr);
    const float dx = view->dir.x, dz = view->dir.z, length = std::hypot(dx, dz);
    ASSERT_GT(length, 0.0f);
    Task* tree = TaskCreateWithWork(2, "OBJ TREE", EmptyFunc, TaskWithWork | TaskWithExtraWork);
    ASSERT_NE(tree, nullptr);
    // Far enough for the whole tree, to the left of the place picture.
    tree->work->position = {view->pos.x + (dx * 200.0f + dz * 35.0f) / length, ALR_Slots[0].pet->work->position.y,
                            view->pos.z + (dz * 200.0f - dx * 35.0f) / length};
    tree->work->rotation[1] = static_cast<std::int32_t>(std::atan2(-dx, -dz) * 65536.0 / 6.283185307179586);
    ALO_RaceTreeInit(tree);
    tree->work->mode = 1;
    tree->work->timer = 10;
    ASSERT_TRUE(Until([tree] { return AL_RaceObjects.entries[AL_RaceObjects.count - 1].fruit != nullptr; }, 20))
        << "the fruit drops";
    Frames(20);
    const std::string treeShot = Shot(tree_.root(), "race_tree.png");
    pixels = stbi_load(treeShot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    // The fruits' red is the picture's only red but the stamina bar's.
    int red = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * w + x) * 4;
            const bool bar = x >= 390 * w / 640 && y < 140 * h / 480;
            red += !bar && p[0] > 150 && p[1] < 90 && p[2] < 80;
        }
    stbi_image_free(pixels);
    EXPECT_GT(red, 40) << "the fruits";
}


// The hero and dark races run on their own lands: the land manager takes the
// land's table, and the land's set file dresses the running strip and the
// strip from the origin with every decoration model of the land's kind (twice
// each). Their later courses start at the origin: the dark race's third
// (JwlPow) keeps every racer on its track, running on along it; the hero
// race's second (JwlLng) is seen from behind the racers: its light-green land
// and the decorations' posts beside the strip.
class HeadlessGardenRaceLands : public HeadlessGardenRace {
protected:
    void OnItsLand(std::int32_t kind, std::int32_t level, std::uint32_t course, const char* land,
                   std::size_t decorations, bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(EnterTheRace(kind, 0, level, nullDevice));
        EXPECT_EQ(ALR_CurrentCourse, course);
        ASSERT_NE(LandCurrentTable, nullptr);
        EXPECT_EQ(LandCurrentTable, DataDllLookupLandTable(land));
        EXPECT_GT(ALR_CameraCellCount, 0) << "the course's camera file";
        ASSERT_TRUE(Until([] { return ALR_RaceState() >= RaceLineUp; }, 1400));
        EXPECT_EQ(odytest::TasksNamed("OBJ ETC").size(), decorations) << "every decoration is placed";
    }
};

TEST_F(HeadlessGardenRaceLands, TheDarkRace) {
    ASSERT_NO_FATAL_FAILURE(OnItsLand(RaceDark, 2, 7, "objLandTableRaceDark", 28, true));
    ASSERT_TRUE(Until([] { return ALR_RaceState() == RaceRunning; }, 1400));
    float from[8];
    for (int slot = 0; slot < 8; ++slot) {
        ASSERT_NE(AL_PetWorkOf(ALR_Slots[slot].pet), nullptr) << slot;
        from[slot] = AL_PetWorkOf(ALR_Slots[slot].pet)->mind.raceProgress;
    }
    Frames(240);
    for (int slot = 0; slot < 8; ++slot) {
        const PetWork* w = AL_PetWorkOf(ALR_Slots[slot].pet);
        EXPECT_GT(w->mind.raceProgress, from[slot] + 1.0f) << "racer " << slot << " runs along the track";
        EXPECT_GT(w->head.position.y, -2.0f) << "racer " << slot << " stays on the land";
        EXPECT_LT(std::fabs(w->head.position.x), 40.0f) << "racer " << slot << " keeps to the strip";
    }
}

// The dark race's water: its twelve sheets are chunk water tasks, each drawn
// with the one water list that the race filled with the dark kind's 23
// pictures; the stepping sheets move on through the list from frame to frame.
TEST_F(HeadlessGardenRaceLands, TheWaterSheetsDrawWithTheSharedWaterList) {
    ASSERT_NO_FATAL_FAILURE(OnItsLand(RaceDark, 2, 7, "objLandTableRaceDark", 28, true));
    KwTexList* water = ALR_WaterTexList();
    ASSERT_NE(water, nullptr);
    ASSERT_EQ(water->count, 23u);
    for (std::uint32_t i = 0; i < water->count; ++i)
        EXPECT_NE(water->textures[i].memEntry, nullptr) << "water picture " << i;
    const std::vector<Task*> sheets = odytest::TasksNamed("CnkWaterManagerExecutor");
    ASSERT_EQ(sheets.size(), 12u);
    // Each drawn sheet's picture, as its entry of the water list (-1 when not drawn).
    const auto pictures = [&] {
        std::vector<int> shown;
        for (Task* sheet : sheets) {
            kwSetTextureList(nullptr);
            kwChunkDrawCounters() = {};
            kwCurrentTextureContext->texture = nullptr;
            sheet->display(sheet);
            EXPECT_EQ(kwCurrentTextureList(), water) << "sheet " << int(sheet->work->id);
            EXPECT_EQ(kwChunkDrawCounters().badTextures, 0u) << "sheet " << int(sheet->work->id);
            int at = -1;
            for (std::uint32_t i = 0; i < water->count && kwChunkDrawCounters().stripChunks; ++i)
                if (water->textures[i].memEntry && water->textures[i].memEntry->surface == kwCurrentTextureSurface())
                    at = static_cast<int>(i);
            shown.push_back(at);
        }
        return shown;
    };
    const std::vector<int> first = pictures();
    Frames(10);
    const std::vector<int> later = pictures();
    int drawn = 0, stepped = 0;
    for (std::size_t i = 0; i < first.size(); ++i) {
        drawn += first[i] >= 0;
        stepped += first[i] >= 0 && later[i] >= 0 && first[i] != later[i];
    }
    EXPECT_GT(drawn, 0) << "the sheets draw";
    EXPECT_GT(stepped, 0) << "the ponds step through the water pictures";
}

TEST_F(HeadlessGardenRaceLands, TheHeroRace) {
    ASSERT_NO_FATAL_FAILURE(OnItsLand(RaceHero, 1, 9, "objLandTableRaceHero", 44, false));
    ASSERT_TRUE(Until([] { return ALR_RaceState() == RaceRunning; }, 1400));
    Frames(90);
    const PetWork* lead = AL_PetWorkOf(ALR_Slots[0].pet);
    ASSERT_NE(lead, nullptr);
    EXPECT_GT(lead->mind.raceProgress, 1.0f) << "the player's pet runs along the track";
    EXPECT_GT(lead->head.position.y, -2.0f) << "on the land";
    const std::string shot = Shot(tree_.root(), "race_hero_land.png");
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    int green = 0, posts = 0, water = 0;
    for (int i = 0; i < w * h; ++i) {
        const stbi_uc* p = pixels + static_cast<std::size_t>(i) * 4;
        green += p[1] > 120 && p[1] > p[0] + 30 && p[1] > p[2] + 40;
        // The course map at the top left shows the posts too.
        const bool map = i % w < w / 4 && i / w < h / 3;
        posts += !map && p[0] > 60 && p[0] < 200 && p[0] > p[1] + 15 && p[1] > p[2] + 10;
        // The hero water's blue over the green field.
        water += !map && p[2] > 140 && p[2] > p[0] + 70 && p[2] > p[1] + 10;
    }
    stbi_image_free(pixels);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "race_hero_land.png",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_GT(green, w * h / 20) << "the hero land's grass";
    EXPECT_GT(posts, 100) << "the decorations' posts";
    EXPECT_GT(water, 400) << "the ponds beside the field";
}

TEST_F(HeadlessGardenRace, TheIslandCourseSteersPlacesTreesAPitfallTrapsAndItsPanelJudges) {
    ASSERT_NO_FATAL_FAILURE(EnterTheRace(RaceJewel, 8, 0, true));
    EXPECT_EQ(ALR_CurrentCourse, 8u);
    EXPECT_NE(AL_PetWorkOf(ALR_Slots[0].pet)->flags & 0x4000u, 0u) << "no steering until the course's volume";
    ASSERT_TRUE(Until([] { return ALR_RaceState() == RaceRunning; }, 1400));
    EXPECT_EQ(AL_RaceObjects.count, 2) << "the two placed trees";
    EXPECT_TRUE(Until([] { return (AL_PetWorkOf(ALR_Slots[0].pet)->flags & 0x4000u) == 0; }, 600))
        << "the steering volume past the start";

    // A pet led over the row of pitfalls: one of them traps it (3 in 4 do).
    Task* pet = ALR_Slots[7].pet;
    PetWork* w = AL_PetWorkOf(pet);
    std::vector<Task*> pitfalls;
    for (Task* head : TaskLevelHeads) {
        if (!head) continue;
        Task* t = head;
        do {
            if (t->name && std::strcmp(t->name, "ALO_RacePitfallExecutor") == 0) pitfalls.push_back(t);
            t = t->next;
        } while (t && t != head);
    }
    ASSERT_EQ(pitfalls.size(), 8u);
    bool trapped = false;
    for (Task* pit : pitfalls) {
        w->flags = (w->flags & ~0x40u) | 0x80u;
        w->head.position = {pit->work->position.x, pit->work->position.y + 0.5f, pit->work->position.z};
        FramesUntil([pit] { return pit->work->mode != 0; }, 10);
        if (pit->work->mode == 2) {
            trapped = true;
            EXPECT_NE(AL_CurrentBehavior(pet), &ALR_BhvRun) << "stunned";
            break;
        }
        EXPECT_EQ(pit->work->mode, 1) << "missed for good";
    }
    EXPECT_TRUE(trapped);

    // The answer panels open after 1,800 frames; a delivered toy is judged.
    Task* panel = ALO_RacePanels[2].task;
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(Until([panel] { return panel->work->mode == 1; }, 1900));
    Task* carrier = ALR_Slots[6].pet;
    ALO_RacePanels[0].pet = ALO_RacePanels[1].pet = ALR_Slots[5].pet;
    ASSERT_EQ(ALO_RaceKarimonoAssignPanel(carrier), 1);
    EXPECT_EQ(ALO_RacePanels[2].pet, carrier);
    Task* toy = ALO_RaceKariToys[0];
    ASSERT_NE(toy, nullptr);
    const bool right = (toy->work->id & 3) == ALO_RaceKarimonoAnswer;
    // The carrier stands at its panel holding the toy: the test holds it each
    // frame as the garden's carrying behaviour would.
    AL_PetWorkOf(carrier)->flags &= ~0x10u;
    watch_ = [toy, carrier] {
        if (ALO_RaceKariToys[0] == toy) AL_HoldObject(toy, carrier);
    };
    AL_HoldObject(toy, carrier);
    ALO_RacePanels[2].delivered = 1;
    ASSERT_TRUE(Until([] { return ALO_RacePanels[2].verdicts == 1; }, 70));
    watch_ = nullptr;
    EXPECT_EQ(ALO_RacePanels[2].picture, right ? 1 : 2);
    if (!right) {
        EXPECT_NE(FindTask("FallObjectExecutor"), nullptr) << "a wrong toy brings the falling object";
    }
}

} // namespace
} // namespace headlessgardenrace
