// The garden entered headless the way the game enters it: stage 90 with the
// entry selector at the lobby. The run asks for the neutral garden through
// module hook slot 8 (as the lobby's gates will), walks player 1 there, goes to
// the hero garden and back carrying nothing, and quits from the pause menu: the
// quit state runs the garden's own task until it leaves, and the garden file is
// written. A second run looks at the neutral garden from its start camera.
#include "graphics/kw/KwChunkDraw.h"
#include "src/Camera/Camera.h"
#include "src/Lumo/PetBody.h"
#include "src/Lumo/Entrance.h"
#include "src/Lumo/KinderMarket.h"
#include "src/Lumo/Lumo.h"
#include "src/card/Card.h"
#include "src/main_gc/PadRecords.h"
#include "src/land/Land.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace headlessgarden {
namespace {

class HeadlessGardenRun : public odytest::GardenRun {
protected:
    void SetUp() override {
        GardenRun::SetUp();
        FrameSaveClock();
    }
    // The file windows stay up for a second of the clock: the runs count it
    // in frames, so that a busy machine's slow frames do not shorten it.
    // Stage 90 entered as the game enters it, playing on the first save slot (so
    // the garden file is kept); waits for play in the lobby.
    void EnterTheLobby(bool nullDevice) {
        ASSERT_NO_FATAL_FAILURE(StartTheGarden(*tree_, nullptr, nullDevice));
        // A warning about the garden file waits for a button.
        const auto inLobby = [] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; };
        const auto waits = [] {
            const AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
            return slot.open && slot.window && slot.window->queueCount > 0 && slot.window->queue[0].kind == MsgCmdWait;
        };
        ASSERT_TRUE(FramesUntil([&] { return inLobby() || waits(); }, 900));
        if (waits()) Tap(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(FramesUntil(inLobby, 900));
    }
    // Asks for an area as the lobby's gates do, and waits until it is played.
    bool ChangeTo(std::int32_t area) {
        if (!ModuleHookTable[8]) return false;
        ModuleHookTable[8](area);
        return FramesUntil([area] { return GardenCurrentArea == area && GameState == StatePlay; }, 900);
    }
    std::unique_ptr<odytest::GameTree> tree_ = std::make_unique<odytest::GameTree>();
    odytest::ScopedCwd cwd_{tree_->root()};
};

TEST_F(HeadlessGardenRun, TheLobbyTheNeutralAndHeroGardensAndLeavingByThePauseMenu) {
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(true));
    EXPECT_EQ(CurrentModuleRecord, &LumoMainRecord);
    EXPECT_EQ(GardenPreviousArea, AreaNone);
    EXPECT_EQ(AL_LobbyVariant(), 0) << "a new garden";
    EXPECT_NE(LandManagerTask, nullptr) << "the lobby's land";
    EXPECT_EQ(AL_CountPetsInGarden(1), 2);
    EXPECT_TRUE(std::filesystem::exists(tree_->saveFolder() / "TAVIK2B__ALF")) << "a new garden file";
    ASSERT_NE(PlayerTaskWorks[0], nullptr);
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, 0.0f, 1.0f);

    // The neutral garden: its two eggs, the player at its start point.
    ASSERT_TRUE(ChangeTo(AreaNeut));
    EXPECT_EQ(GardenPreviousArea, AreaLobby);
    EXPECT_EQ(ALW_Counts[ALW_Egg], 2);
    EXPECT_EQ(ALW_Counts[ALW_Tree], TreesPerGarden);
    EXPECT_TRUE(AL_SaveFlagTest(0x04)) << "the kindergarten opened";
    const TaskVector start = PlayerTaskWorks[0]->position;
    EXPECT_NEAR(start.x, 59.0f, 3.0f);
    EXPECT_NEAR(start.z, -143.0f, 3.0f);

    // Twenty seconds of walking with the stick pushed.
    Axis(SDL_CONTROLLER_AXIS_LEFTY, -1.0f);
    float lowest = start.y;
    for (int i = 0; i < 1200; ++i) {
        Frames(1);
        lowest = std::fmin(lowest, PlayerTaskWorks[0]->position.y);
    }
    Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    const TaskVector walked = PlayerTaskWorks[0]->position;
    EXPECT_GT(std::hypot(walked.x - start.x, walked.z - start.z), 20.0f) << "player 1 walked";
    EXPECT_GE(lowest, -10.0f) << "the garden's height limits hold";
    EXPECT_EQ(GameState, StatePlay);

    // To the hero garden and back, carrying nothing.
    ASSERT_TRUE(ChangeTo(AreaHero));
    EXPECT_EQ(ALW_Counts[ALW_Egg], 1);
    EXPECT_EQ(CarryPetRecord, nullptr);
    ASSERT_TRUE(ChangeTo(AreaNeut));
    EXPECT_EQ(GardenPreviousArea, AreaHero);
    EXPECT_EQ(ALW_Counts[ALW_Egg], 2);
    EXPECT_EQ(CarryObjectCategory, -1);

    // Quit from the pause menu: five items, quit the last.
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 60));
    ASSERT_EQ(PauseItemCount, 5);
    while (PauseCursorPos != 4) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    bool quitState = false;
    watch_ = [&quitState] { quitState = quitState || GameState == StateGardenExit; };
    Tap(SDL_CONTROLLER_BUTTON_A);
    // The save window stays a second of the frame timer's clock: many unpaced frames.
    ASSERT_TRUE(FramesUntil([] { return GameMode != ModeStagePlay; }, 60000)) << "the garden left";
    watch_ = nullptr;
    EXPECT_TRUE(quitState) << "through the garden's quit state";
    EXPECT_EQ(GardenCurrentArea, AreaNone);

    // The garden file holds the garden at leaving, with a good checksum.
    std::ifstream in(tree_->saveFolder() / "TAVIK2B__ALF", std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), GardenFileSize);
    GardenBlock block;
    std::memcpy(block.bytes, file.data() + GardenFileBlockAt, GardenBlockSize);
    EXPECT_EQ(AL_SaveCheckChecksum(block.bytes), 1);
    EXPECT_EQ(GardenGet32(block.bytes + GardenOff::Flags) & 0x04u, 0x04u) << "the visit was kept";
}

TEST_F(HeadlessGardenRun, TheNeutralGardenFromItsStartCamera) {
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(false));
    ASSERT_TRUE(ChangeTo(AreaNeut));
    Frames(30);
    const std::string shot = (tree_->root() / "garden.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    auto near = [&](int x, int y, std::array<int, 3> rgb, int tolerance) {
        const stbi_uc* p = pixels + (y * w + x) * 4;
        for (int i = 0; i < 3; ++i)
            if (std::abs(p[i] - rgb[i]) > tolerance) return false;
        return true;
    };
    auto text = [&](int x, int y) {
        const stbi_uc* p = pixels + (y * w + x) * 4;
        return std::to_string(p[0]) + "," + std::to_string(p[1]) + "," + std::to_string(p[2]);
    };
    // The garden's black background above, its green field below.
    EXPECT_TRUE(near(w / 2, 4, {0, 0, 0}, 8)) << text(w / 2, 4);
    EXPECT_TRUE(near(w / 2, h - 20, {0x3C, 0x8C, 0x3C}, 40)) << text(w / 2, h - 20);
    EXPECT_TRUE(near(20, h - 20, {0x3C, 0x8C, 0x3C}, 40)) << text(20, h - 20);
    stbi_image_free(pixels);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

// Entered from the front end at the entrance (selector 1): area 8 with no area
// before it, and player 1 walks in from z 110 to z -30 at 0.52 a frame.
TEST_F(HeadlessGardenRun, TheEntranceWalksThePlayerIn) {
    GardenEntrySelector = 1;
    HeadlessControls controls;
    controls.stage = 90;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaEntrance && PlayerTaskWorks[0]; }, 900));
    EXPECT_EQ(GardenPreviousArea, AreaNone);
    ASSERT_TRUE(FramesUntil([] { return PlayerTaskWorks[0]->position.z > 100.0f; }, 60)) << "placed at z 110";
    int frames = 0;
    float last = PlayerTaskWorks[0]->position.z;
    bool steady = true;
    while (PlayerTaskWorks[0]->position.z > -30.0f && frames < 400) {
        Frames(1);
        ++frames;
        const float z = PlayerTaskWorks[0]->position.z;
        if (GameState == StatePlay && std::fabs(last - z - 0.52f) > 0.01f) steady = false;
        last = z;
    }
    EXPECT_NEAR(frames, 270, 12) << "from 110 to -30 at 0.52 a frame";
    EXPECT_TRUE(steady);
    Frames(30);
    EXPECT_LE(PlayerTaskWorks[0]->position.z, -29.0f) << "and stays there";
}

// A garden kept from an earlier visit: the sample garden file is read and its
// checksum (the sample builder's, from the same code) accepted; a damaged copy
// of it is refused and a new garden is played and never saved over it.
class HeadlessKeptGarden : public HeadlessGardenRun {
protected:
    void UseSampleGarden(bool damaged) {
        tree_.reset();
        tree_ = std::make_unique<odytest::GameTree>(std::initializer_list<const char*>{"TAVIK2B__ALF"});
        cwd_.~ScopedCwd();
        new (&cwd_) odytest::ScopedCwd(tree_->root());
        if (damaged) {
            std::fstream file(tree_->saveFolder() / "TAVIK2B__ALF", std::ios::in | std::ios::out | std::ios::binary);
            file.seekp(static_cast<std::streamoff>(GardenFileBlockAt + GardenOff::Pets + 700));
            file.put('x');
        }
    }
};

TEST_F(HeadlessKeptGarden, TheSampleGardensPetsAndFruitComeBack) {
    UseSampleGarden(false);
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(true));
    EXPECT_EQ(AL_SaveRequest, 1) << "the kept garden was accepted";
    EXPECT_EQ(AL_LobbyVariant(), 1) << "its kindergarten is open";
    EXPECT_EQ(GardenGet32(AL_SaveGetGardenId() + 4), 0x00C0FFEEu);
    ASSERT_TRUE(ChangeTo(AreaNeut));
    EXPECT_EQ(ALW_Counts[ALW_Pet], 1);
    EXPECT_EQ(ALW_Counts[ALW_Egg], 1);
    EXPECT_EQ(ALW_Counts[ALW_Fruit], 1);
}

TEST_F(HeadlessKeptGarden, ADamagedGardenFileIsNeitherUsedNorOverwritten) {
    UseSampleGarden(true);
    std::ifstream before(tree_->saveFolder() / "TAVIK2B__ALF", std::ios::binary);
    const std::vector<std::uint8_t> damaged{std::istreambuf_iterator<char>(before), {}};
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(true));
    EXPECT_EQ(AL_SaveRequest, 0);
    EXPECT_EQ(AL_LobbyVariant(), 0) << "a new garden";
    EXPECT_EQ(AL_CountPetsInGarden(1), 2);
    ASSERT_TRUE(ChangeTo(AreaNeut));
    std::ifstream after(tree_->saveFolder() / "TAVIK2B__ALF", std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(after), {}), damaged);
}

// The task of a name on a level (null none).
Task* FindTask(int level, const char* name) {
    Task* head = TaskLevelHeads[level];
    Task* t = head;
    while (t) {
        if (t->name && std::strcmp(t->name, name) == 0) return t;
        t = t->next;
        if (t == head) break;
    }
    return nullptr;
}

// The garden's drop shades as a point light of the frame (seen from a probe drawn late).
bool ShadeLightSeen = false;
void ShadeProbe(Task*) {
    for (int i = 0; i < PointLightCount; ++i)
        ShadeLightSeen = ShadeLightSeen || (PointLightList[i].kind == 2 && PointLightList[i].range == 60.0f);
}

// The kept garden's child in the neutral garden: the area's title card shows
// first; the pet stands blinking on its drop shade in front of the camera, its
// body in its colours with its eyes, mouth and head; the pond's water scrolls.
TEST_F(HeadlessKeptGarden, ThePetOnScreen) {
    UseSampleGarden(false);
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(false));
    ASSERT_TRUE(ChangeTo(AreaNeut));
    Task* card = FindTask(4, "ALO_StageTitleExec");
    ASSERT_NE(card, nullptr) << "the neutral garden's title card";
    ASSERT_NE(FindTask(1, "WaterManagerExecutor"), nullptr) << "the pond's water";
    Task* task = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(task, nullptr);
    PetWork* pet = AL_PetWorkOf(task);
    ASSERT_NE(pet, nullptr);
    ASSERT_NE(pet->shape.root, nullptr) << "the body was built from AL_RootObject";
    // The pet stands for its picture: scripted, it idles without deciding.
    pet->flags |= PetFlagScripted;
    AL_SetBehavior(task, AL_BehaviorIdle, -1);
    // Stand the pet 14 units in front of the camera, facing it: between the
    // camera and player 1, whom the garden camera trails 25 units behind.
    const CameraView* view = CameraViews[0];
    ASSERT_NE(view, nullptr);
    const float dx = view->dir.x, dz = view->dir.z, length = std::hypot(dx, dz);
    ASSERT_GT(length, 0.0f);
    pet->head.position.x = view->pos.x + dx / length * 14.0f;
    pet->head.position.z = view->pos.z + dz / length * 14.0f;
    pet->head.rotation[1] = static_cast<std::int32_t>(std::atan2(-dx, -dz) * 65536.0 / 6.283185307179586);
    bool blinked = false;
    for (int i = 0; i < 600 && !(blinked && !FindTask(4, "ALO_StageTitleExec")); ++i) {
        Frames(1);
        blinked = blinked || pet->face.closing > 0;
    }
    EXPECT_TRUE(blinked) << "the pet blinks";
    EXPECT_EQ(FindTask(4, "ALO_StageTitleExec"), nullptr) << "the title card has ended";
    // Its body is posed by the row of "al_motion_table" its behaviour plays:
    // the torso stands at the height that row's motion gives it.
    const KwMotion* posed = pet->shape.motion.motion;
    ASSERT_NE(posed, nullptr);
    EXPECT_NE(posed, AL_IdleMotion()) << "a row of the data library's motion table";
    EXPECT_EQ(posed, pet->mind.motion.motion);
    if (posed && posed->nodeData && posed->nodeCount > 1 && !(pet->shape.motion.flags & 2u)) {
        const PetMotionNode& torso = static_cast<const PetMotionNode*>(posed->nodeData)[1];
        if (torso.positionCount > 0) {
            EXPECT_NEAR(pet->points.body[1] - pet->head.position.y, torso.positions[0].y, 0.35f)
                << "row " << pet->mind.motion.currentRow;
        }
    }
    EXPECT_TRUE(pet->flags & 0x1000u) << "on screen";
    EXPECT_GT(AL_NoctelTexCount(), 0) << "its drop shade is listed";
    Task* probe = TaskCreate(5, EmptyFunc, "ShadeProbe");
    ASSERT_NE(probe, nullptr);
    probe->display = ShadeProbe;
    ShadeLightSeen = false;
    const std::string shot = (tree_->root() / "garden-pet.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    TaskFree(probe);
    EXPECT_TRUE(ShadeLightSeen) << "the shades reach the land as a projected light";
    int w = 0, h = 0, n = 0;
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden-pet.png",
                                   std::filesystem::copy_options::overwrite_existing);
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    // Below the horizon: the pet's sky-blue body (its body texture, in the
    // light's shade whichever way it faces; the lead behind it is a deeper
    // blue), its dark eyes and its grey parts over the green field; above its
    // head, the yellow head ball.
    int body = 0, eyes = 0, parts = 0, ball = 0;
    for (int y = h / 2; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = pixels + (y * w + x) * 4;
            body += p[2] > p[0] + 40 && p[1] > p[0] + 20 && p[2] < 2 * p[1];
            eyes += p[0] < 0x30 && p[1] < 0x30 && p[2] < 0x30;
            parts += p[0] == p[1] && p[1] == p[2] && p[0] > 0x30 && p[0] < 0x50;
        }
    for (int y = h / 4; y < h / 2 + 40; ++y)
        for (int x = w / 2 - w / 8; x < w / 2 + w / 8; ++x) {
            const stbi_uc* p = pixels + (y * w + x) * 4;
            ball += p[0] > 230 && p[1] > 200 && p[2] < 100;
        }
    EXPECT_GT(body, 150) << "the body in its colours";
    EXPECT_GT(eyes, 20) << "the eyes";
    EXPECT_GT(parts, 100) << "the parts";
    EXPECT_GT(ball, 5) << "the head mark";
    stbi_image_free(pixels);
}

// Pets of special looks stood in the neutral garden 14 units in front of the
// camera, facing it, after a picture of the scene without them: what the
// second picture gains is theirs. The kept pet waits behind the camera.
class HeadlessGardenLooks : public HeadlessKeptGarden {
protected:
    using Picture = std::vector<stbi_uc>;
    void Prepare(bool nullDevice = false) {
        UseSampleGarden(false);
        ASSERT_NO_FATAL_FAILURE(EnterTheLobby(nullDevice));
        ASSERT_TRUE(ChangeTo(AreaNeut));
        ASSERT_TRUE(FramesUntil([] { return FindTask(4, "ALO_StageTitleExec") == nullptr; }, 600));
        const CameraView* view = CameraViews[0];
        ASSERT_NE(view, nullptr);
        const float dx = view->dir.x, dz = view->dir.z, length = std::hypot(dx, dz);
        ASSERT_GT(length, 0.0f);
        fx_ = dx / length;
        fz_ = dz / length;
        camX_ = view->pos.x;
        camZ_ = view->pos.z;
        facing_ = static_cast<std::int32_t>(std::atan2(-dx, -dz) * 65536.0 / 6.283185307179586);
        if (Task* kept = ALW_GetTask(ALW_Pet, 0)) {
            PetWork* pet = AL_PetWorkOf(kept);
            ASSERT_NE(pet, nullptr);
            pet->flags |= PetFlagScripted;
            AL_SetBehavior(kept, AL_BehaviorIdle, -1);
            pet->head.position.x = camX_ - fx_ * 30.0f;
            pet->head.position.z = camZ_ - fz_ * 30.0f;
        }
        Frames(10);
    }
    // `side` units to the right of the view, 14 ahead, `up` above player 1's feet.
    void Ahead(float side, float up, float at[3]) const {
        at[0] = camX_ + fx_ * 14.0f - fz_ * side;
        at[1] = PlayerTaskWorks[0]->position.y + up;
        at[2] = camZ_ + fz_ * 14.0f + fx_ * side;
    }
    // A pet of this record `side` units to the right of the view, idling.
    Task* Stand(std::uint8_t* record, float side) {
        float at[3];
        Ahead(side, 0.0f, at);
        Task* task = CreateLumo(record, 1, nullptr, at, facing_);
        if (!task) return nullptr;
        AL_PetWorkOf(task)->flags |= PetFlagScripted;
        AL_SetBehavior(task, AL_BehaviorIdle, -1);
        return task;
    }
    Picture Shot(const char* name) {
        const std::string shot = HeadlessGame::Shot(tree_->root(), name);
        int h = 0, n = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &width_, &h, &n, 4);
        Picture out(pixels, pixels + (pixels ? width_ * h * 4 : 0));
        stbi_image_free(pixels);
        return out;
    }
    // Pixels of a colour in the second picture and not in the first, by third of the width.
    template <class Is>
    std::array<int, 3> Gained(const Picture& before, const Picture& after, Is is) const {
        std::array<int, 3> thirds{};
        if (before.size() != after.size() || width_ <= 0) return thirds;
        for (std::size_t i = 0; i < after.size(); i += 4) {
            const int x = static_cast<int>(i / 4 % static_cast<std::size_t>(width_));
            thirds[static_cast<std::size_t>(std::min(2, 3 * x / width_))] += is(&after[i]) && !is(&before[i]);
        }
        return thirds;
    }
    float fx_ = 0, fz_ = 0, camX_ = 0, camZ_ = 0;
    std::int32_t facing_ = 0;
    int width_ = 0;
};

// The challenge race's special rivals as the garden creates them from their
// templates: the runner (body kind 2) and the egg-bodied rival (kind 1), each
// drawn by the pet display as its chunk-model tree from the data library,
// posed by the pet's motion: the runner's orange chest, yellow legs and shoes
// and silver helmet on the left, the egg's light-blue shell on the right.
TEST_F(HeadlessGardenLooks, TheRunnerAndTheEggBodiedRival) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const Picture before = Shot("garden-no-runner.png");
    // Template 17 is the runner, 18 the egg-bodied rival.
    for (int k = 0; k < 2; ++k) {
        std::uint8_t record[PetRecordSize];
        OpponentRecordBuild(17 + k, record);
        ASSERT_EQ(record[PetOff::BodyKind], k == 0 ? 2 : 1);
        Task* rival = Stand(record, k == 0 ? -4.0f : 4.0f);
        ASSERT_NE(rival, nullptr);
        Frames(30);
        EXPECT_NE(AL_PetWorkOf(rival)->mind.motion.motion, nullptr) << "posed by a motion";
    }
    const Picture after = Shot("garden-runner.png");
    ASSERT_FALSE(before.empty());
    const auto chest = Gained(before, after, [](const stbi_uc* p) { return p[0] > 90 && p[0] > p[1] + 40 && p[1] > p[2] + 10; });
    const auto shoes = Gained(before, after, [](const stbi_uc* p) {
        return p[0] > 120 && p[1] > 100 && p[2] < p[1] / 2 && p[0] < p[1] + 50;
    });
    const auto helmet = Gained(before, after, [](const stbi_uc* p) {
        return p[0] > 90 && std::abs(p[0] - p[1]) < 12 && p[2] >= p[1] && p[2] < p[1] + 20;
    });
    const auto shell = Gained(before, after, [](const stbi_uc* p) { return p[2] > p[0] + 40 && p[1] > p[0] + 20; });
    EXPECT_GT(chest[0], 300) << "the runner's orange chest";
    EXPECT_GT(shoes[0], 40) << "its yellow legs and shoes";
    EXPECT_GT(helmet[0], 300) << "its silver helmet";
    EXPECT_GT(shell[2], 300) << "the egg-bodied rival's shell";
    EXPECT_LT(chest[2] + shoes[2], 20) << "nothing of the runner's colours on the egg's side";
}

// Head wear and the ghost body on pets of the garden: the pumpkin head (wear 1)
// on the left, the carved mask (wear 16) in the middle, a ghost on the right
// (its torso and tapering tail in the body colour, no feet).
TEST_F(HeadlessGardenLooks, HeadWearAndTheGhostBody) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const Picture before = Shot("garden-no-wear.png");
    const std::uint8_t hats[3] = {1, 16, 0};
    for (int k = 0; k < 3; ++k) {
        std::uint8_t record[PetRecordSize]{};
        record[PetOff::Type] = PetTypeChild;
        AL_ParamInitNew(record + PetOff::Genes);
        record[PetOff::Hat] = hats[k];
        record[PetOff::Ghost] = k == 2;
        ASSERT_NE(Stand(record, 4.5f * static_cast<float>(k - 1)), nullptr);
    }
    Frames(30);
    const Picture after = Shot("garden-wear.png");
    ASSERT_FALSE(before.empty());
    const auto orange = Gained(before, after, [](const stbi_uc* p) { return p[0] > 90 && p[0] > p[1] + 40 && p[1] > p[2] + 10; });
    const auto purple = Gained(before, after, [](const stbi_uc* p) { return p[2] > 45 && p[0] > p[1] + 20 && p[2] > p[1] + 30; });
    const auto body = Gained(before, after, [](const stbi_uc* p) { return p[2] > p[0] + 40 && p[1] > p[0] + 20 && p[2] < 2 * p[1]; });
    EXPECT_GT(orange[0], 300) << "the pumpkin head";
    EXPECT_GT(purple[1], 300) << "the carved mask";
    EXPECT_GT(body[2], 300) << "the ghost's body";
    EXPECT_LT(orange[2] + purple[0] + purple[2], 20) << "each in its place";
}

// The hero garden's sky: its dome and its two cloud layers are entries of the
// garden's land that the garden turns every frame (1, 4 and 2 angle units), so
// the land draws them turning; the picture from the garden shows the pale
// blue dome over the field and a white cloud layer under it.
TEST_F(HeadlessGardenRun, TheHeroGardensSkyTurnsOverIt) {
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(false));
    ASSERT_TRUE(ChangeTo(AreaHero));
    ASSERT_NE(LandCurrentTable, nullptr);
    const char* const parts[3] = {"object_ghero_nk_skydome_skydome", "object_ghero_nk_kumofront_kumofront",
                                  "object_ghero_nk_kumoback_kumoback"};
    const int steps[3] = {1, 4, 2};
    KwObject* sky[3];
    std::int32_t before[3];
    for (int i = 0; i < 3; ++i) {
        sky[i] = DataDllLookupBasicObject(parts[i]);
        ASSERT_NE(sky[i], nullptr) << parts[i];
        bool inLand = false;
        for (int e = 0; e < LandCurrentTable->entryCount; ++e) inLand |= LandCurrentTable->entries[e].object == sky[i];
        EXPECT_TRUE(inLand) << parts[i] << " is drawn by the land";
        before[i] = sky[i]->angles[1];
    }
    Frames(10);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sky[i]->angles[1] - before[i], 10 * steps[i]) << parts[i];
    ASSERT_TRUE(FramesUntil([] { return FindTask(4, "ALO_StageTitleExec") == nullptr; }, 600));
    const std::string shot = HeadlessGame::Shot(tree_->root(), "garden-hero-sky.png");
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    int dome = 0;
    for (int i = 0; i < w * h / 3; ++i) {
        const stbi_uc* p = pixels + static_cast<std::size_t>(i) * 4;
        dome += p[2] > 150 && p[2] > p[0] + 40 && p[1] > p[0] + 20;
    }
    stbi_image_free(pixels);
    EXPECT_GT(dome, w * h / 30) << "the sky over the upper third";
}

// The black market's small animals and drive items each have a model in the
// data library.
TEST_F(HeadlessGardenRun, TheMarketsAnimalsAndDriveItemsHaveModels) {
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(true));
    for (std::int8_t index = 0; index < 25; ++index)
        EXPECT_NE(KinderItemModel({static_cast<std::int8_t>(ALW_Minimal), index}), nullptr) << "item " << int(index);
}

// Every hat kind drawn by the hat's own display, lying before the camera, and
// by the pet display on a pet that wears it: the fifteen models are chunk
// trees of the data library, and the kinds of the library's chunk-object draw
// (4, 5, 7 and 9) go through it while the others go through the garden's.
TEST_F(HeadlessGardenLooks, EveryHatKindIsDrawnByItsOwnDrawer) {
    ASSERT_NO_FATAL_FAILURE(Prepare(true));
    struct Counts {
        std::uint32_t garden, library;
    };
    const auto counting = [](auto draw) {
        AL_DrawCounters = {};
        kwChunkDrawCounters() = {};
        draw();
        return Counts{AL_DrawCounters.models, kwChunkDrawCounters().stripChunks};
    };
    float at[3];
    Ahead(0.0f, 0.0f, at);
    std::uint8_t record[PetRecordSize]{};
    record[PetOff::Type] = PetTypeChild;
    AL_ParamInitNew(record + PetOff::Genes);
    Task* pet = Stand(record, 0.0f);
    ASSERT_NE(pet, nullptr);
    Frames(2);
    std::uint8_t* worn = AL_PetRecordOf(pet);
    worn[PetOff::Hat] = 0;
    const Counts bare = counting([&] { AL_DrawPet(pet); });
    ASSERT_GT(bare.garden, 0u) << "the pet is on screen";
    ASSERT_EQ(bare.library, 0u);
    // Worn, a hat takes the head's place: the garden-drawn ones (the skull
    // head, the CD box and the paper bag) add to what a pumpkin head leaves.
    worn[PetOff::Hat] = 1;
    const Counts pumpkin = counting([&] { AL_DrawPet(pet); });
    for (int kind = 1; kind < 16; ++kind) {
        const bool library = kind == 4 || kind == 5 || kind == 7 || kind == 9;
        Task* hat = ALO_ObakeHeadCreate(kind, at, facing_, nullptr, nullptr);
        ASSERT_NE(hat, nullptr);
        const Counts lying = counting([&] { hat->display(hat); });
        TaskFree(hat);
        EXPECT_EQ(lying.garden > 0, !library) << "hat kind " << kind << " through the garden draw";
        EXPECT_EQ(lying.library > 0, library) << "hat kind " << kind << " through the library's chunk draw";
        worn[PetOff::Hat] = static_cast<std::uint8_t>(kind);
        const Counts wearing = counting([&] { AL_DrawPet(pet); });
        if (kind == 2 || kind == 6 || kind == 8)
            EXPECT_GT(wearing.garden, pumpkin.garden) << "a pet wearing hat kind " << kind;
        else
            EXPECT_GT(wearing.library, 0u) << "a pet wearing hat kind " << kind;
    }
    worn[PetOff::Hat] = 0;
    // The seven seeds lying: chunk-model trees, every kind through the garden's draw.
    for (int kind = 0; kind < 7; ++kind) {
        Task* seed = ALO_SeedCreate(kind, at, nullptr, nullptr);
        ASSERT_NE(seed, nullptr);
        const Counts lying = counting([&] { seed->display(seed); });
        TaskFree(seed);
        EXPECT_GT(lying.garden, 0u) << "seed kind " << kind << " through the garden draw";
        EXPECT_EQ(lying.library, 0u) << "seed kind " << kind;
    }
    // The 24 fruits lying: chunk-model trees drawn by the library's chunk-object
    // draw under the garden objects' pictures.
    KwTexList* objects = AL_GardenTexList("AL_OBJECT");
    ASSERT_NE(objects, nullptr);
    for (int kind = 0; kind < 24; ++kind) {
        char name[32];
        std::snprintf(name, sizeof name, "object_al_fruit_%02d", kind);
        EXPECT_EQ(ALO_FruitModel(kind), DataDllLookupObject(name)) << name << " is a chunk tree of its own";
        Task* fruit = ALO_FruitCreate(kind, at, 0, nullptr, nullptr);
        ASSERT_NE(fruit, nullptr);
        kwSetTextureList(AL_GardenTexList("AL_BODY"));
        const Counts lying = counting([&] { fruit->display(fruit); });
        TaskFree(fruit);
        EXPECT_GT(lying.library, 0u) << "fruit kind " << kind << " through the library's chunk draw";
        EXPECT_EQ(lying.garden, 0u) << "fruit kind " << kind;
        EXPECT_EQ(kwCurrentTextureList(), objects) << "fruit kind " << kind;
    }
    // The black market's eggs, fruits and seeds take the same pictures.
    for (const ItemRef item : {ItemRef{ItemKindEgg, 2}, ItemRef{ItemKindFruit, 9}, ItemRef{ItemKindSeed, 5}}) {
        kwSetTextureList(AL_GardenTexList("AL_BODY"));
        KinderDrawItemModel(item);
        EXPECT_EQ(kwCurrentTextureList(), objects) << "market item of kind " << int(item.kind);
    }
}

// Fruits lying in the neutral garden before the camera: a purple one (kind
// 9) on the left and a sky-blue one (kind 11) on the right, each in its own
// skin from the garden objects' pictures.
TEST_F(HeadlessGardenLooks, FruitsLyingInTheGarden) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const Picture before = Shot("garden-no-fruit.png");
    const int kinds[2] = {9, 11};
    for (int k = 0; k < 2; ++k) {
        float at[3];
        Ahead(k == 0 ? -3.0f : 3.0f, 1.0f, at);
        ASSERT_NE(ALO_FruitCreate(kinds[k], at, facing_, nullptr, nullptr), nullptr);
    }
    Frames(40);
    const Picture after = Shot("garden-fruit.png");
    ASSERT_FALSE(before.empty());
    const auto purple = Gained(before, after, [](const stbi_uc* p) {
        return p[2] > 80 && p[0] > 50 && p[1] + 30 < p[0] && p[1] + 50 < p[2];
    });
    const auto blue = Gained(before, after, [](const stbi_uc* p) {
        return p[2] > 120 && p[1] > 70 && p[0] + 50 < p[1] && p[1] + 20 < p[2];
    });
    EXPECT_GT(purple[0], 60) << "the purple fruit on the left";
    EXPECT_GT(blue[2], 60) << "the blue fruit on the right";
    EXPECT_LT(purple[2] + blue[0], 30) << "each in its place";
}

// Hats lying in the neutral garden before the camera: the pumpkin (a garden
// hat) on the left, the can mask (a library hat: silver with a red band) in
// the middle, the paper bag mask (a garden hat) on the right, and a pet
// wearing the melon mask behind them on the left; between the hats, two
// purple seeds (kind 5).
TEST_F(HeadlessGardenLooks, HatsLyingInTheGarden) {
    ASSERT_NO_FATAL_FAILURE(Prepare());
    const Picture before = Shot("garden-no-hats.png");
    const int kinds[3] = {1, 5, 8};
    for (int k = 0; k < 3; ++k) {
        float at[3];
        Ahead(4.5f * static_cast<float>(k - 1), 2.0f, at);
        ASSERT_NE(ALO_ObakeHeadCreate(kinds[k], at, facing_, nullptr, nullptr), nullptr);
    }
    for (float side : {-2.25f, 2.25f}) {
        float at[3];
        Ahead(side, 1.0f, at);
        ASSERT_NE(ALO_SeedCreate(5, at, nullptr, nullptr), nullptr);
    }
    std::uint8_t record[PetRecordSize]{};
    record[PetOff::Type] = PetTypeChild;
    AL_ParamInitNew(record + PetOff::Genes);
    record[PetOff::Hat] = 11;
    Task* pet = Stand(record, 0.0f);
    ASSERT_NE(pet, nullptr);
    pet->work->position.x += fx_ * 2.0f + fz_ * 9.0f;
    pet->work->position.z += fz_ * 2.0f - fx_ * 9.0f;
    Frames(40);
    const Picture after = Shot("garden-hats.png");
    ASSERT_FALSE(before.empty());
    const auto orange = Gained(before, after, [](const stbi_uc* p) { return p[0] > 90 && p[0] * 10 > p[1] * 16 && p[1] > p[2] + 10; });
    const auto band = Gained(before, after, [](const stbi_uc* p) { return p[0] > 90 && p[0] > 2 * p[1] && p[0] > 2 * p[2] && p[1] < 0x50; });
    const auto brown = Gained(before, after, [](const stbi_uc* p) {
        return p[0] > 90 && p[0] * 10 > p[1] * 11 && p[0] * 10 < p[1] * 15 && p[1] * 10 > p[2] * 13;
    });
    EXPECT_GT(orange[0], 200) << "the pumpkin";
    EXPECT_GT(band[1], 100) << "the can's red band";
    EXPECT_GT(brown[2], 200) << "the paper bag";
    const auto purple = Gained(before, after, [](const stbi_uc* p) {
        return p[0] > 60 && p[2] > 80 && p[1] + 20 < p[0] && p[1] + 40 < p[2];
    });
    EXPECT_LT(orange[2] + band[0] + band[2], 40) << "each in its place";
    EXPECT_GT(purple[0] + purple[1] + purple[2], 60) << "the seeds";
}

// The neutral garden's pond from its bank: the pond's translucent water over
// its sunken bed, its texture scrolling from frame to frame, and a pet
// swimming in it where the garden's ground map holds water.
TEST_F(HeadlessKeptGarden, ThePondsWaterScrollsAndAPetSwimsInIt) {
    UseSampleGarden(false);
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(false));
    ASSERT_TRUE(ChangeTo(AreaNeut));
    ASSERT_TRUE(FramesUntil([] { return FindTask(4, "ALO_StageTitleExec") == nullptr; }, 600));
    const float pond[3] = {-70.0f, 0.0f, -100.0f};
    ASSERT_EQ(AL_GroundKindAt(pond), 9) << "the ground map's water";
    Task* task = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(task, nullptr);
    PetWork* pet = AL_PetWorkOf(task);
    ASSERT_NE(pet, nullptr);
    pet->flags |= PetFlagScripted;
    AL_SetBehavior(task, AL_BehaviorIdle, -1);
    // Player 1 on the far bank of the pond: the camera that trails him comes
    // to look over the water at him.
    PlayerSetPosition(0, -70.0f, 1.0f, -128.0f);
    PlayerTaskWorks[0]->rotation[1] = 0x8000;
    pet->head.position = {-70.0f, -1.0f, -112.0f};
    pet->head.rotation[1] = 0;
    Frames(60);
    const auto picture = [&](const char* name) {
        const std::string shot = HeadlessGame::Shot(tree_->root(), name);
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
        std::vector<stbi_uc> out(pixels, pixels + (pixels ? w * h * 4 : 0));
        stbi_image_free(pixels);
        return std::make_pair(out, std::array<int, 2>{w, h});
    };
    EXPECT_LT(pet->head.position.y, -2.0f) << "the pet stands on the pond's bed, under its surface";
    const auto [first, size] = picture("garden-pond.png");
    Frames(8);
    const auto [second, size2] = picture("garden-pond-later.png");
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(first.size(), second.size());
    (void)size2;
    int water = 0, moved = 0;
    for (std::size_t i = 0; i < first.size(); i += 4) {
        const stbi_uc* p = &first[i];
        const bool blue = p[2] > p[0] + 40 && p[2] > p[1];
        water += blue;
        moved += blue && (std::abs(p[0] - second[i]) + std::abs(p[1] - second[i + 1]) + std::abs(p[2] - second[i + 2])) > 12;
    }
    EXPECT_GT(water, size[0] * size[1] / 20) << "the pond's water";
    EXPECT_GT(moved, 50) << "its texture scrolls";
}

// The warning window's texts while it is open, by glyph count, in order.
struct WarningTexts {
    std::vector<const AL_MsgString*> known;
    std::vector<int> counts;
    void Look() {
        const AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
        if (!slot.open || !slot.window) return;
        for (int i = 0; i < slot.window->queueCount; ++i) {
            const AL_MsgWinCmd& c = slot.window->queue[i];
            if (c.kind != MsgCmdText || !c.string || std::find(known.begin(), known.end(), c.string) != known.end())
                continue;
            known.push_back(c.string);
            counts.push_back(c.string->count);
        }
    }
};

int WarningGlyphs(int n) {
    AL_MsgTable* table = AL_MsgFileLoad(TextLanguage, "MsgAlWarn");
    std::uint16_t codes[256];
    AL_MsgStrToCode(AL_MsgTableText(table, n), TextLanguage == 0, codes, 256);
    int count = 0;
    for (const std::uint16_t* c = codes; *c; ++c) count += *c > ' ';
    AL_MsgFileFree(table);
    return count;
}

bool WarningWaits() {
    const AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
    return slot.open && slot.window && slot.window->queueCount > 0 && slot.window->queue[0].kind == MsgCmdWait;
}

// The sample file's child pet and egg are made at start points of the neutral
// garden, and stand in its picture; leaving shows message 54 in the warning window
// and writes the file again.
TEST_F(HeadlessKeptGarden, TheFilesPetAndEggLiveInTheGardenAndLeavingSavesIt) {
    UseSampleGarden(false);
    ASSERT_NO_FATAL_FAILURE(EnterTheLobby(false));
    EXPECT_EQ(AL_SaveRequest, 1);
    ASSERT_TRUE(ChangeTo(AreaNeut));
    Task* pet = ALW_GetTask(ALW_Pet, 0);
    Task* egg = ALW_GetTask(ALW_Egg, 0);
    ASSERT_NE(pet, nullptr);
    ASSERT_NE(egg, nullptr);
    ASSERT_NE(AL_PetWorkOf(pet), nullptr);
    EXPECT_EQ(AL_PetRecordOf(pet), AL_PetRecord(AL_SaveActiveIndex(), 1));
    EXPECT_EQ(AL_PetRecordOf(egg), AL_PetRecord(AL_SaveActiveIndex(), 0));
    EXPECT_EQ(AL_PetRecordOf(pet)[PetOff::Type], PetTypeChild);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(AL_PetRecordOf(pet) + PetOff::Name), 6),
              std::string("\x30\x55\x46\x46\x49\x4e", 6));
    for (Task* t : {pet, egg}) {
        bool atStart = false;
        for (int i = 0; i < 16; ++i) {
            float spot[3];
            AL_PetStartPoint(AreaNeut, i, spot);
            atStart = atStart || (std::fabs(spot[0] - t->work->position.x) < 0.01f &&
                                  std::fabs(spot[2] - t->work->position.z) < 0.01f);
        }
        EXPECT_TRUE(atStart) << t->name;
    }
    EXPECT_GT(AL_PetWorkOf(pet)->frame, 0u) << "the pet runs";

    // Player 1 steps up to the pet; the picture shows the pet and the egg (the
    // pet scripted to stand idle for it).
    AL_PetWorkOf(pet)->flags |= PetFlagScripted;
    AL_SetBehavior(pet, AL_BehaviorIdle, -1);
    const TaskVector at = pet->work->position;
    PlayerSetPosition(0, at.x, at.y + 2.0f, at.z + 25.0f);
    // The garden camera trails player 1 at most 3 units a frame: time to come
    // along; then the pet and the egg stand beyond player 1 as the camera sees it.
    Frames(200);
    const NormalCameraWork* camera = AL_NormalCameraWorkOf(AL_NormalCameraTask);
    ASSERT_NE(camera, nullptr);
    // Along the camera's line of sight, 4 units beyond player 1 and to either
    // side of it, clear of player 1's body.
    const TaskVector p = PlayerTaskWorks[0]->position;
    const TaskVector c = camera->head.position;
    float dx = camera->lookAt.x - c.x, dz = camera->lookAt.z - c.z;
    const float l = std::hypot(dx, dz);
    dx /= l;
    dz /= l;
    const float reach = std::hypot(p.x - c.x, p.z - c.z) + 4.0f;
    const TaskVector q = {c.x + dx * reach, p.y, c.z + dz * reach};
    pet->work->position = {q.x - dz * 6.0f, at.y, q.z + dx * 6.0f};
    egg->work->position = {q.x + dz * 6.0f, at.y, q.z - dx * 6.0f};
    // The pet turned to the camera (its heading otherwise depends on the draws so far).
    pet->work->rotation[1] = static_cast<std::int32_t>(std::atan2(-dx, -dz) * 65536.0 / 6.283185307179586);
    Frames(5);
    const std::string shot = (tree_->root() / "garden_pets.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    int petPixels = 0, eggPixels = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = pixels + (y * w + x) * 4;
            petPixels += p[2] > 150 && p[0] < 140 && p[1] > 110 && p[1] < 210;
            // The egg's lit shell: its cream texture under the garden's light.
            eggPixels += p[0] > 140 && p[1] > 130 && p[2] > 100 && p[2] + 15 < p[1] && p[1] <= p[0];
        }
    stbi_image_free(pixels);
    // The lit faces of the pet's body (seen from behind and to the side here).
    EXPECT_GT(petPixels, 100) << "the sky-blue body";
    EXPECT_GT(eggPixels, 100) << "the cream egg";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden_pets.png",
                                   std::filesystem::copy_options::overwrite_existing);

    // Leave: message 54, the file written again with a good checksum.
    WarningTexts texts;
    bool pictured = false;
    const std::string window = (tree_->root() / "garden_saved.png").string();
    watch_ = [&texts, &pictured, &window] {
        texts.Look();
        const AL_MsgWarnSlot& slot = AL_MsgWarnSlots[0];
        if (!pictured && slot.open && slot.window && slot.window->lineCount == 1 && ScreenshotRequestPath.empty()) {
            ScreenshotRequestPath = window;
            pictured = true;
        }
    };
    Frames(120);
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 60)) << int(PauseForbidden) << " " << int(GameState);
    while (PauseCursorPos != 4) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GameMode != ModeStagePlay; }, 60000)) << "the garden left";
    watch_ = nullptr;
    ASSERT_EQ(texts.counts.size(), 1u);
    EXPECT_EQ(texts.counts[0], WarningGlyphs(54)) << "message 54";
    std::ifstream in(tree_->saveFolder() / "TAVIK2B__ALF", std::ios::binary);
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    ASSERT_EQ(file.size(), GardenFileSize);
    EXPECT_EQ(AL_SaveCheckChecksum(const_cast<std::uint8_t*>(file.data()) + GardenFileBlockAt), 1);
    EXPECT_EQ(file[GardenFileBlockAt + GardenOff::Pets + PetRecordSize + PetOff::Type], PetTypeChild);

    // The window's picture: its dark panel with the white text of message 54.
    ASSERT_TRUE(pictured);
    pixels = stbi_load(window.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    const auto at640 = [&](float x, float y) {
        return pixels + (static_cast<int>(y * h / 480.0f) * w + static_cast<int>(x * w / 640.0f)) * 4;
    };
    const stbi_uc* panel = at640(500.0f, 300.0f);
    EXPECT_LT(panel[0], 90);
    EXPECT_LT(panel[1], 110);
    EXPECT_GT(panel[2], 60) << int(panel[0]) << "," << int(panel[1]) << "," << int(panel[2]);
    int white = 0;
    for (float y = 136.0f; y < 164.0f; y += 1.0f)
        for (float x = 76.0f; x < 400.0f; x += 1.0f) {
            const stbi_uc* p = at640(x, y);
            white += p[0] > 200 && p[1] > 200 && p[2] > 200;
        }
    stbi_image_free(pixels);
    EXPECT_GT(white, 150) << "the text";
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(window, std::filesystem::path(keep) / "garden_saved.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

// A damaged file: messages 59 and 61 on entry, 61 again at leaving, and the file
// never written.
TEST_F(HeadlessKeptGarden, ADamagedFileIsToldAndKept) {
    UseSampleGarden(true);
    std::ifstream before(tree_->saveFolder() / "TAVIK2B__ALF", std::ios::binary);
    const std::vector<std::uint8_t> damaged{std::istreambuf_iterator<char>(before), {}};
    WarningTexts texts;
    watch_ = [&texts] { texts.Look(); };
    HeadlessControls controls;
    controls.stage = 90;
    controls.nullDevice = true;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(FramesUntil(WarningWaits, 900)) << "the player is told";
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; }, 900));
    ASSERT_EQ(texts.counts.size(), 2u);
    EXPECT_EQ(texts.counts[0], WarningGlyphs(59));
    EXPECT_EQ(texts.counts[1], WarningGlyphs(61));
    EXPECT_EQ(AL_GardenFileDamaged, 1);
    Frames(120);
    Tap(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePause; }, 60));
    while (PauseCursorPos != 4) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    Tap(SDL_CONTROLLER_BUTTON_A);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil(WarningWaits, 60000)) << "told again when leaving";
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GameMode != ModeStagePlay; }, 60000))
        << "the garden left " << AL_SaveRunning << " " << AL_MsgWarnPending() << " " << int(GameState) << " "
        << (LumoMainTask && LumoMainTask->work ? LumoMainTask->work->mode : -1) << " " << AL_AlwaysRunList.count;
    watch_ = nullptr;
    ASSERT_EQ(texts.counts.size(), 3u);
    EXPECT_EQ(texts.counts[2], WarningGlyphs(61)) << "told again when leaving";
    std::ifstream after(tree_->saveFolder() / "TAVIK2B__ALF", std::ios::binary);
    EXPECT_EQ(std::vector<std::uint8_t>(std::istreambuf_iterator<char>(after), {}), damaged);
}

} // namespace
} // namespace headlessgarden
