// The real application start-up driven by a virtual game controller through
// the front end, on a copy of the sample tree whose save folder is the test's
// own: from the title a save is loaded (or a new one made), the hub leads to
// the stage map, and a mission the save allows is started, or to the story
// select, and a story is started: its first cut scene plays from the sample
// tree and saves, and its first stage, which has no module in this program,
// ends at once so that the front end comes back. Built stages are played as a
// player would, and left through the pause menu's quit.
#include "src/Event/Event.h"
#include "src/Event/EventInternal.h"
#include "src/FrontEndInternal.h"
#include "src/card/Card.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/stg05_Gravick/Stage05.h"
#include "src/stg13_Lorneck/Stage13.h"
#include "src/stg30_Orbitane/Stage30.h"
#include "src/task/Task.h"
#include "src/Text/MsgWindow.h"
#include "tests/support/HubRun.h"
#include "tests/support/LayoutPixels.h"

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace headlesswalk {
namespace {

class HeadlessMenuWalk : public odytest::HubRun {
protected:
    // From the title to the stage map with the file further on loaded (stages 13,
    // 3, 5, 7, 30 and 34 open); the map rests on stage 13's node.
    void ToTheStageMap() {
        ASSERT_NO_FATAL_FAILURE(StartOnTheHub({"TAVIK2B__S04"}));
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 4; }, 200));
        Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 3; }, 200));
        ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !StageMapState.brightnessMoved; }, 200));
        ASSERT_EQ(StageMapState.selected, 23);
    }
    // Mission 1 of the node reached by `rights` presses to the right started,
    // the stage played with the stick held forward for two seconds, and left
    // through the pause menu's quit: the map comes back on the node.
    void PlayFromTheMap(int rights, int stage, const ModuleRecord* module, int character) {
        for (int i = 0; i < rights; ++i) {
            Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
            // The map scrolls to the node's page before it takes the next press.
            ASSERT_TRUE(FramesUntil([] { return !StageMapState.head.busy; }, 200));
        }
        const int node = StageMapState.selected;
        ASSERT_EQ(StageMapNodes[node].stage, stage);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_EQ(MenuSubState, 3) << "the mission panel";
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStagePlay; }, 600));
        EXPECT_EQ(StageNumber, stage);
        EXPECT_EQ(PlayerCharacter[0], character);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && PlayerTaskWorks[0]; }, 900));
        EXPECT_EQ(CurrentModuleRecord, module);
        const TaskVector start = PlayerTaskWorks[0]->position;
        Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
        FramesUntil([] { return false; }, 120);
        Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
        ASSERT_NE(PlayerTaskWorks[0], nullptr);
        const TaskVector end = PlayerTaskWorks[0]->position;
        EXPECT_GT(std::abs(end.x - start.x) + std::abs(end.z - start.z), 10.0f) << "the player ran";
        EXPECT_EQ(GameState, StatePlay);

        // Pause, up to the last item (quit), yes, and the map again.
        Tap(SDL_CONTROLLER_BUTTON_START);
        ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 60));
        FramesUntil([] { return false; }, 10);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
        Tap(SDL_CONTROLLER_BUTTON_A);
        Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
        Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 3; }, 900));
        EXPECT_EQ(StageMapState.selected, node);
        EXPECT_EQ(PauseOwner, 0) << "quitting ends the pause";
    }
    void StartTheHeroStory();
    void Frame() { FramesUntil([] { return false; }, 1); }
};

TEST_F(HeadlessMenuWalk, ALoadedSaveLeadsThroughTheHubAndTheMapIntoAStageAndBackToTheMap) {
    StartOnTheTitle({"TAVIK2B__S01", "TAVIK2B__S02"});
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_EQ(MenuScreenId, 9) << "no save read yet: the save-data screen";
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 200));
    EXPECT_EQ(FileSelectState.fileCount, 2);
    EXPECT_EQ(FileSelectState.entries[0].fileNumber, 1);
    EXPECT_EQ(FileSelectState.entries[0].hours, 2);
    EXPECT_EQ(FileSelectState.entries[0].minutes, 5);
    EXPECT_EQ(FileSelectState.entries[0].seconds, 7);
    EXPECT_EQ(FileSelectState.cursor, 0);

    ASSERT_NO_FATAL_FAILURE(LoadTheChosenFile());
    EXPECT_EQ(SaveSlotSelected, 1);
    EXPECT_EQ(SaveBlockLive.storyProgress[0], 3);
    EXPECT_NE(ProgressFlagByte(ProgressStageSelectA), 0);

    // The hub: single player opens its list (story and stage select are enabled).
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 4; }, 200));
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(NewMenuState.pages[NewMenuPageSingle].cursor, 1);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 3; }, 200));

    // The map rests on stage 13's node; right goes to stage 3's.
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 2 && !StageMapState.brightnessMoved; }, 200));
    EXPECT_EQ(StageMapState.selected, 23);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(StageMapState.selected, 14);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(MenuSubState, 3) << "the mission panel";
    // Mission 3 needs mission 2 cleared: refused. Mission 2 needs mission 1: allowed.
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(MenuSubState, 3);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    ASSERT_EQ(StageMapState.missionCursor, 1);
    ASSERT_TRUE(FramesUntil([] { return !StageMapState.head.busy; }, 200));
    // The map's tiles paint one land: both its seas and its hills show below the panel.
    const std::string map = Shot("stage_map.png");
    EXPECT_TRUE(odytest::AnyIn(map, 0, 300, 640, 480, [](odytest::Pixel p) { return p.b > p.g + 60 && p.b > p.r + 60; }));
    EXPECT_TRUE(odytest::AnyIn(map, 0, 300, 640, 480, [](odytest::Pixel p) { return p.g > p.r + 60 && p.g > p.b + 60; }));

    struct HandOver {
        int stage = -1, character = -1, mission = -1;
        std::uint32_t next = 0;
        bool seen = false;
    } handOver;
    watch_ = [&handOver] {
        if (handOver.seen || GameMode != ModeEnterStage) return;
        handOver = {StageNumber, PlayerCharacter[0], MissionNumber, NextMode, true};
    };
    // Stage 3's module is taken out of this program's table: play ends at once
    // and the map comes back.
    ModuleUnregister("stg03");
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([&handOver] { return handOver.seen; }, 300));
    EXPECT_EQ(handOver.stage, 3);
    EXPECT_EQ(handOver.character, 0);
    EXPECT_EQ(handOver.mission, 1);
    EXPECT_EQ(handOver.next, static_cast<std::uint32_t>(ModeEnterStage));
    EXPECT_EQ(StorySequence, 0);

    // Without the module play ends and the map comes back on its node.
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeFrontEnd && MenuScreenId == 3; }, 300));
    EXPECT_EQ(StageMapState.selected, 14);
    EXPECT_EQ(StageMapState.missionCursor, 1);
}

// Rightwards from stage 13's node the open nodes are stages 7, 3, 5, 34 and
// 30: the lead's stage 30 and the hunter's stage 05, each entered from the map
// and played.
TEST_F(HeadlessMenuWalk, TheMapStartsStage30WithTheLeadWhoRunsAndQuitsBackToTheMap) {
    ASSERT_NO_FATAL_FAILURE(ToTheStageMap());
    ASSERT_NO_FATAL_FAILURE(PlayFromTheMap(5, 30, &Stage30Record, 0));
}

TEST_F(HeadlessMenuWalk, TheMapStartsStage05WithTheHunterWhoRunsAndQuitsBackToTheMap) {
    ASSERT_NO_FATAL_FAILURE(ToTheStageMap());
    ASSERT_NO_FATAL_FAILURE(PlayFromTheMap(3, 5, &Stage05Record, 4));
}

// From the title into the hero story: the save-data screen, the hub, the story select.
void HeadlessMenuWalk::StartTheHeroStory() {
    StartOnTheTitle({"TAVIK2B__S02"});
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 200));
    ASSERT_EQ(FileSelectState.fileCount, 1);
    ASSERT_NO_FATAL_FAILURE(LoadTheChosenFile());
    EXPECT_EQ(ProgressFlagByte(ProgressStageSelectA) | ProgressFlagByte(ProgressStageSelectB), 0);

    // Only the story is open: single player goes straight to the story select.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 2 && MenuSubState == 2; }, 300));
    EXPECT_EQ(StoryMainState.column, 0);
    // The hero story from its first step: no synopsis, the story sequence at once.
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeStory; }, 300));
    EXPECT_EQ(StorySequence, 1);
    EXPECT_EQ(StoryStep, 0);
    // Its first step is cut scene 0, played by the cut-scene module.
    ASSERT_TRUE(FramesUntil([] { return GameMode == ModeCutScene && EventPlayerState == 3; }, 60));
    EXPECT_EQ(EventCurrent, 0);
    ASSERT_TRUE(EventLoaded);
    EXPECT_EQ(EventLoaded->subtitles.size(), 2u);
}

TEST_F(HeadlessMenuWalk, TheHeroStoryPlaysItsFirstCutSceneSavesAndMovesOnToItsStage) {
    ASSERT_NO_FATAL_FAILURE(StartTheHeroStory());
    // 301 frames at half a frame per update: the clock stops at 300 in update 599.
    int updates = 0;
    while (EventPlayerState == 3 && updates < 700) {
        Frame();
        ++updates;
    }
    EXPECT_GE(updates, 598);
    EXPECT_LE(updates, 600);
    EXPECT_FLOAT_EQ(EventFrameClock.clock, 300.0f);
    // About a second of saving (the frames run unpaced), then the story's next step.
    ASSERT_TRUE(FramesUntil([] { return EventPlayerState == 7; }, 5));
    Frame();
    EXPECT_EQ(SaveStatus, 1) << "the save indicator shows";
    // Its picture: "Saving..." at the top right, the rest of the frame the
    // clear colour (the scene draws nothing while saving).
    const odytest::LayoutPicture picture(Shot("event_saving.png"));
    ASSERT_EQ(EventPlayerState, 7);
    ASSERT_TRUE(picture.Loaded());
    // "Saving..." in its light text colour over its dark teal shadow.
    auto near = [](int r, int g, int b) {
        return [=](odytest::Pixel p) { return std::abs(p.r - r) < 24 && std::abs(p.g - g) < 24 && std::abs(p.b - b) < 24; };
    };
    EXPECT_GT(picture.CountIn(520.0f, 40.0f, 610.0f, 72.0f, near(0xB0, 0xB0, 0xFF)), 40) << "the indicator's text";
    EXPECT_GT(picture.CountIn(520.0f, 40.0f, 610.0f, 72.0f, near(0x20, 0x4F, 0x60)), 5) << "the indicator's shadow";
    const odytest::Pixel left = picture.At(100.0f, 300.0f);
    EXPECT_LT(left.r + left.g + left.b, 30) << "the frame around it stays clear";
    ASSERT_TRUE(FramesUntil([] { return StoryStep == 1; }, kLongWait));
    EXPECT_EQ(EventWatchCounts[0], 1);
    EXPECT_EQ(EventFlags[0], 1);
    EXPECT_EQ(SaveBlockLive.storyProgress[0], 1) << "the save keeps the story's step";
    // Its first stage, 13, is entered through the module table and played.
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage13Record && GameState == StatePlay; }, 600));
    EXPECT_EQ(StageNumber, 13);
}

// The first cut scene as its timeline plays it: out of black, its subtitle,
// the lit cube under the camera's motion over the background colour with its
// reflection in a mirror plane and its shade cast, two slabs drawn with the
// point lights, the deforming object's two pieces rolling beside it, then
// dimmed to half at its end.
TEST_F(HeadlessMenuWalk, TheFirstCutScenePlaysItsSceneUnderItsTimeline) {
    ASSERT_NO_FATAL_FAILURE(StartTheHeroStory());
    Frame();
    EXPECT_EQ(EventTl.fadeColour, 0xFF000000u) << "it opens in black";
    bool subtitle = false, pieces = false, image = false;
    std::uint32_t fadeAt120 = 1;
    while (EventPlayerState == 3 && EventFrameClock.clock < 246.0f) {
        Frame();
        subtitle = subtitle || EfMsgWndCurrent != nullptr;
        for (Task* t = TaskLevelHeads[2]; t; t = t->next == TaskLevelHeads[2] ? nullptr : t->next) {
            const std::string name = t->name ? t->name : "";
            pieces = pieces || name == "singleModelEffectExec";
            image = image || name == "blareExec";
        }
        if (EventFrameClock.clock == 120.0f) fadeAt120 = EventTl.fadeColour;
    }
    ASSERT_EQ(EventPlayerState, 3);
    EXPECT_TRUE(subtitle) << "a subtitle line opened";
    EXPECT_TRUE(pieces) << "the flying pieces flew";
    EXPECT_TRUE(image) << "the cube left afterimages";
    EXPECT_EQ(fadeAt120 >> 24, 0u) << "faded in";
    EXPECT_EQ(EventTl.fadeColour, 0x80000000u) << "dimmed to half";
    EXPECT_EQ(EventShadesCast(), 1) << "the cube cast its shade";
    // The two slabs draw with the point lights that carry the cube's shade:
    // the one right of the cube posed by its motion (mode 6), the one in
    // front left swelling by its shape motion too (mode 7).
    {
        const EventScene& scene0 = EventSceneFileOf()->scenes[0];
        ASSERT_GE(scene0.entryCount, 4);
        EXPECT_EQ(EventEntryDrawMode(scene0.entries[1]), 6);
        EXPECT_EQ(EventEntryDrawMode(scene0.entries[2]), 7);
    }
    ASSERT_NE(EventDeformer(0), nullptr);
    EXPECT_NE(EventDeformer(1), nullptr);
    const odytest::LayoutPicture picture(Shot("event_scene.png"));
    ASSERT_TRUE(picture.Loaded());
    // The background 0x182840 at half.
    const odytest::Pixel back = picture.At(20.0f, 20.0f);
    EXPECT_NEAR(back.r, 0x0C, 6);
    EXPECT_NEAR(back.g, 0x14, 6);
    EXPECT_NEAR(back.b, 0x20, 6);
    // The cube in the middle: blue-green texture, lit, at half.
    const odytest::Pixel cube = picture.At(320.0f, 250.0f);
    EXPECT_GT(cube.b, back.b + 12) << cube.r << "," << cube.g << "," << cube.b;
    EXPECT_GT(cube.b, cube.r);
    // Its reflection in the floor's mirror plane below it, at half strength.
    const odytest::Pixel mirrored = picture.At(320.0f, 420.0f);
    EXPECT_GT(mirrored.b, back.b + 4) << mirrored.r << "," << mirrored.g << "," << mirrored.b;
    EXPECT_LT(mirrored.b, cube.b - 4);
    // The deforming object's two rolled pieces, left of the cube.
    const odytest::Pixel rolled = picture.At(160.0f, 230.0f);
    EXPECT_GT(rolled.b, back.b + 12) << rolled.r << "," << rolled.g << "," << rolled.b;
    // The slabs, lit: right of the cube and in front left.
    for (const auto& [x, y] : {std::pair{500.0f, 330.0f}, std::pair{60.0f, 360.0f}}) {
        const odytest::Pixel slab = picture.At(x, y);
        EXPECT_GT(slab.b, back.b + 12) << "slab at " << x << "," << y << ": " << slab.r << "," << slab.g << "," << slab.b;
    }
}

// The hero story resumed at its step 13 from a save on a 16:9 screen: movie
// 409 plays in its own loop between black side bars with its plane flying
// over it, and ends by itself, event 50 has no files and is skipped, the story saves
// and goes on to stage 5.
TEST_F(HeadlessMenuWalk, TheHeroStoryResumesAtItsMovieWhichEndsItselfThenGoesOnToStage05) {
    SDL_SetWindowSize(window_, 854, 480);
    ScreenWidth = 854.0f;
    StartOnTheTitle({"TAVIK2B__S05"});
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 200));
    ASSERT_NO_FATAL_FAILURE(LoadTheChosenFile());
    EXPECT_EQ(SaveBlockLive.storyProgress[0], 13);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 4; }, 200));
    Tap(SDL_CONTROLLER_BUTTON_A);
    for (int i = 0; i < 40 && GameMode != ModeCutScene; ++i) {
        Tap(SDL_CONTROLLER_BUTTON_A);
        FramesUntil([] { return GameMode == ModeCutScene; }, 20);
    }
    ASSERT_EQ(GameMode, ModeCutScene);
    EXPECT_EQ(StoryStep, 13);
    ASSERT_TRUE(FramesUntil([] { return EventLoaderState == 2 && EventLoaderEvent == 409; }, 20));
    const odytest::LayoutPicture picture(Shot("event_movie.png"));  // the whole movie plays inside this frame
    EXPECT_EQ(EventWatchCounts[409], 1);
    EXPECT_GT(EventMovieFramesShown, 4) << "the movie's frames were shown";
    EXPECT_EQ(EventMovieRunning, 0);
    ASSERT_TRUE(picture.Loaded());
    EXPECT_GT(EventPlaneFramesShown, 4) << "the plane was drawn over the movie";
    EXPECT_GT(picture.Width() * 3, picture.Height() * 5) << "a wide picture";
    const odytest::Pixel mid = picture.At(320.0f, 300.0f);
    EXPECT_GT(mid.r, 150) << "the movie's red frame";
    EXPECT_LT(mid.g, 90);
    // The plane: a pale box flying across the upper third of the picture, over
    // the movie's red.
    int pale = 0;
    for (float y = 96.0f; y < 136.0f; y += 4.0f)
        pale += picture.CountIn(picture.Left(), y, picture.Right(), y + 1.0f,
                                [](odytest::Pixel p) { return p.g > 150 && p.b > 150; });
    EXPECT_GT(pale, 100) << "the plane shows over the movie";
    // The bars: the sides outside the 4:3 picture stay black.
    for (const float x : {picture.Left() + 2.0f, -3.0f, 642.0f, picture.Right() - 3.0f}) {
        const odytest::Pixel p = picture.At(x, 300.0f);
        EXPECT_LT(p.r + p.g + p.b, 40) << "side bar at x " << x;
    }
    // Event 50 has no files: skipped; the story saves and moves on.
    ASSERT_TRUE(FramesUntil([] { return StoryStep == 14; }, kLongWait + 200));
    EXPECT_EQ(EventWatchCounts[50], 1);
    ASSERT_TRUE(FramesUntil([] { return CurrentModuleRecord == &Stage05Record && GameState == StatePlay; }, 900));
    EXPECT_EQ(StageNumber, 5);
    // The run ends inside the stage, whose end would free the hunt's hint file.
    HintMessageFree(CurrentHintFile);
    CurrentHintTable = nullptr;
}

TEST_F(HeadlessMenuWalk, StartEndsTheFirstCutSceneEarly) {
    ASSERT_NO_FATAL_FAILURE(StartTheHeroStory());
    for (int i = 0; i < 60; ++i) Frame();
    ASSERT_EQ(EventPlayerState, 3);
    const float clock = EventFrameClock.clock;
    EXPECT_GT(clock, 20.0f);
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return EventPlayerState == 7; }, 10));
    EXPECT_LT(EventFrameClock.clock, 60.0f);
    ASSERT_TRUE(FramesUntil([] { return StoryStep == 1; }, kLongWait));
}

// Event 207 queued after the first cut scene, which Start ends: in its cut 7
// the flagged entry right of the cube draws with the chunk drawer's blend
// switch, the cube of scene 0 in the middle and cut 7's other entries left.
TEST_F(HeadlessMenuWalk, EventTwoHundredSevenPlaysItsBlendedEntryAfterTheFirstCutScene) {
    ASSERT_NO_FATAL_FAILURE(StartTheHeroStory());
    StoryCutScenes[1] = 207;
    Frame();
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return EventCurrent == 207 && EventPlayerState == 3; }, 60));
    ASSERT_TRUE(FramesUntil([] { return EventSceneCurrent == 7 && EventFrameClock.clock >= 135.0f; }, 400));
    const odytest::LayoutPicture picture(Shot("event_207.png"));
    ASSERT_TRUE(picture.Loaded());
    const odytest::Pixel back = picture.At(20.0f, 20.0f);
    const odytest::Pixel cube = picture.At(320.0f, 250.0f);
    EXPECT_GT(cube.g, back.g + 30) << "the cube in its teal texture";
    // Cut 7's entries: the plain ones left, the blended one right.
    for (const float x : {150.0f, 550.0f}) {
        const odytest::Pixel entry = picture.At(x, 250.0f);
        EXPECT_GT(entry.g, back.g + 30) << "entry at x " << x;
    }
}

TEST_F(HeadlessMenuWalk, ANewFileIsWrittenToTheSaveFolderAndTheHubOpens) {
    StartOnTheTitle({});
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 200));
    EXPECT_EQ(FileSelectState.fileCount, 0);
    EXPECT_EQ(FileSelectState.newRowSelected, 1) << "with no file the cursor is on the new file";
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, kLongWait)) << MenuSubState;

    const std::string file = odytest::ReadFileBytes(tree_->save(1));
    ASSERT_EQ(file.size(), SaveFileSize);
    EXPECT_EQ(file.substr(0, 14), "TAVIK ODYSSA 2");
    EXPECT_EQ(file.substr(32, 7), "EMBLEM:");
    const auto* block = reinterpret_cast<const std::uint8_t*>(file.data()) + SaveFileBlockOffset;
    SaveBlock decoded{};
    ASSERT_TRUE(SaveBlockDecode(block, SaveBlockSize, decoded));
    EXPECT_EQ(decoded.checksum, SaveBlockChecksumOf(block));
    EXPECT_EQ(decoded.lives[0], 4);
    EXPECT_EQ(decoded.emblemCount, 0);
    EXPECT_EQ(decoded.stages[13].best[0][0].minutes, 30) << "a new game's best times";
    EXPECT_EQ(decoded.stages[13].grade[0], 0);
    EXPECT_EQ(SaveSlotSelected, 1);
    EXPECT_FALSE(std::filesystem::exists(odytest::SampleRoot() / "resource" / "gd_PC" / "SAVEDATA" / "TAVIK2B__S03"));
}

} // namespace
} // namespace headlesswalk
