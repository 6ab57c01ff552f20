// The garden's trees and drive items in the running game: stage 90 with the
// sample garden file of planted trees, through the lobby's neutral gate. The saved spots come
// back as a planted seed, a young tree and a grown tree with three ripe fruits;
// the saved drive item hovers with its trail; the player carries it and lets it
// go; the player pulls the grown tree until a fruit falls.
#include "src/Lumo/Lumo.h"
#include "src/OBJECT/Trail.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace headlessgardentrees {
namespace {

class HeadlessGardenTrees : public odytest::GardenRun {
protected:
    void SetUp() override {
        GardenRun::SetUp();
        FrameSaveClock();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) GameRunFrame();
    }
    static Task* TreeOfKind(int kind) {
        for (int n = 0; ALW_GetEntry(ALW_Tree, n); ++n)
            if (GrowTreeWork* t = ALO_GrowTreeWorkOf(ALW_GetTask(ALW_Tree, n)); t && t->kind == kind) return ALW_GetTask(ALW_Tree, n);
        return nullptr;
    }
    static int Fruits() {
        int n = 0;
        while (ALW_GetEntry(ALW_Fruit, n)) ++n;
        return n;
    }
    void IntoTheTransporter();
    static int PetsOf(const std::uint8_t* record);
    // A picture of this frame, kept when asked.
    void Keep(const char* name) { Shot(tree_->root(), name); }
    std::uint8_t* record_ = nullptr;
    std::unique_ptr<odytest::GameTree> tree_ =
        std::make_unique<odytest::GameTree>(std::initializer_list<const char*>{"TAVIK2B__ALF_TREES"});
    odytest::ScopedCwd cwd_{tree_->root()};
};

TEST_F(HeadlessGardenTrees, TheSavedTreesGrowAndBearAndTheDriveItemHovers) {
    std::filesystem::rename(tree_->saveFolder() / "TAVIK2B__ALF_TREES", tree_->saveFolder() / "TAVIK2B__ALF");
    HeadlessControls controls;
    controls.stage = 90;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; }, 900));
    ASSERT_NE(ModuleHookTable[8], nullptr);
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 900));

    // The saved spots: a seed in the ground, a young tree, a grown one bearing.
    Task* seed = TreeOfKind(2);
    Task* young = TreeOfKind(3);
    Task* grown = TreeOfKind(1);
    ASSERT_TRUE(seed && young && grown);
    EXPECT_EQ(seed->work->mode, 1);
    EXPECT_EQ(young->work->mode, 4);
    ASSERT_EQ(grown->work->mode, 7);
    GrowTreeWork* g = ALO_GrowTreeWorkOf(grown);
    for (const GrowTreeFruit& f : g->fruit) EXPECT_GT(f.size, 1.7f) << "three ripe fruits";
    const float youngBefore = ALO_GrowTreeWorkOf(young)->growth;

    // The saved drive item, hovering above the ground.
    Task* drive = nullptr;
    for (int n = 0; ALW_GetEntry(ALW_Minimal, n); ++n)
        if (ALW_GetEntry(ALW_Minimal, n)->kind == 22) drive = ALW_GetTask(ALW_Minimal, n);
    ASSERT_NE(drive, nullptr);
    VorraDriveWork* d = ALO_VorraDriveWorkOf(drive);
    ASSERT_NE(d, nullptr);
    Frames(240);
    EXPECT_EQ(d->head.mode, 1);
    EXPECT_GT(d->head.position.y, 0.5f) << "it hovers";
    EXPECT_LT(d->head.position.y, 8.0f) << "where lift and gravity balance";
    EXPECT_GT(ALO_GrowTreeWorkOf(young)->growth, youngBefore) << "the young tree grows";

    // The picture: the grown tree with its fruit and the drive item before it.
    const TaskVector at = grown->work->position;
    PlayerSetPosition(0, at.x + 10.0f, at.y + 2.0f, at.z + 46.0f);
    PlayerTaskWorks[0]->rotation[1] = 0x8000;
    d->head.position = {at.x + 4.0f, at.y + 5.0f, at.z + 16.0f};
    d->settled = 0;
    if (MoveWork* move = MoveWorkOf(drive)) move->velocity = {-0.3f, 0.0f, 0.0f};
    Frames(40);
    ASSERT_NE(d->trail, nullptr);
    EXPECT_GT(d->trail->fill, 1) << "its trail follows it";
    const std::string shot = (tree_->root() / "garden-tree-fruit.png").string();
    ScreenshotRequestPath = shot;
    Frames(1);
    int w = 0, h = 0, n = 0;
    stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
    ASSERT_NE(pixels, nullptr);
    int leaves = 0, fruit = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* p = pixels + (y * w + x) * 4;
            leaves += p[1] > p[0] + 40 && p[1] > p[2] + 40 && p[1] < 200;
            fruit += p[0] > 150 && p[1] < 100 && p[2] < 100;
        }
    stbi_image_free(pixels);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden-tree-fruit.png",
                                   std::filesystem::copy_options::overwrite_existing);
    EXPECT_GT(leaves, 500) << "the crown";
    EXPECT_GT(fruit, 30) << "its fruit";

    // The player takes the drive item and lets it go: it hovers on.
    d->head.flags |= 0x8000u;
    Frames(2);
    EXPECT_EQ(d->head.mode, 2) << "in the player's hands";
    d->head.flags &= static_cast<std::uint16_t>(~0x8000u);
    Frames(2);
    EXPECT_EQ(d->head.mode, 1) << "let go, it hovers again";

    // The player pulls the tree and lets it spring back, again and again, as the
    // pulling hands push it, until a fruit falls.
    const int before = Fruits();
    bool fell = false;
    for (int pull = 0; pull < 60 && !fell; ++pull) {
        for (int f = 0; f < 20; ++f) {
            if (auto* v = TaskWorkView<ObjectPhysicsView>(grown->velocityWork); v && f < 10) v->acceleration = {1.0f, 0.0f, 0.0f};
            Frames(1);
        }
        fell = Fruits() > before;
    }
    ASSERT_TRUE(fell) << "a fruit fell";
    Task* fallen = ALW_GetTask(ALW_Fruit, Fruits() - 1);
    ASSERT_NE(fallen, nullptr);
    EXPECT_EQ(ALW_EntryOf(fallen)->kind, 3) << "the tree's fruit";
    EXPECT_LT(std::hypot(fallen->work->position.x - at.x, fallen->work->position.z - at.z), 15.0f) << "under the tree";
    int ripe = 0;
    for (const GrowTreeFruit& f : g->fruit) ripe += f.size > 0.9f;
    EXPECT_EQ(ripe, 2) << "one place starts again";
}

// Player 1 walks onto the transporter's panel with a pet in its arms: the hatch
// opens, the pet goes in, the screen fades to white and the transporter area
// follows, with its main menu.
void HeadlessGardenTrees::IntoTheTransporter() {
    std::filesystem::rename(tree_->saveFolder() / "TAVIK2B__ALF_TREES", tree_->saveFolder() / "TAVIK2B__ALF");
    HeadlessControls controls;
    controls.stage = 90;
    controls.nullDevice = false;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; }, 900));
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 900));
    Task* machine = ALCAM_FocusTask;
    ASSERT_NE(ALO_OdekakeMachineWorkOf(machine), nullptr);
    OdekakeMachineWork* m = ALO_OdekakeMachineWorkOf(machine);
    Task* pet = ALW_GetTask(ALW_Pet, 0);
    ASSERT_NE(pet, nullptr);
    record_ = AL_PetRecordOf(pet);
    Frames(30);
    EXPECT_EQ(machine->work->mode, 1) << "idle";
    PlayerTaskWorks[0]->flags |= PlayerStatusHolding;
    PlayerCharacterWorks[0]->heldObject = pet;
    pet->work->flags |= 0x8000u;
    const TaskVector at = machine->work->position;
    PlayerSetPosition(0, at.x, at.y + 1.0f, at.z);
    ASSERT_TRUE(FramesUntil([&] { return machine->work->mode == 2; }, 120)) << "taken in with the pet";
    EXPECT_EQ(OdekakePet.inTransporter, 1);
    EXPECT_EQ(OdekakePet.record, record_);
    ASSERT_TRUE(FramesUntil([&] { return m->hatchState == 3; }, 120)) << "the hatch opens";
    Keep("garden-transporter.png");
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaOdekake && GameState == StatePlay; }, 900))
        << "after the white fade, the transporter area";
    ASSERT_TRUE(FramesUntil([] { return AL_OdekakeMenuGetMode() == 3; }, 900)) << "the main menu's bars are in";
    EXPECT_EQ(OdekakeItemEnabled[0], 1) << "goodbye offered: a pet came along";
}

int HeadlessGardenTrees::PetsOf(const std::uint8_t* record) {
    int pets = 0;
    for (int n = 0; ALW_GetEntry(ALW_Pet, n); ++n) pets += AL_PetRecordOf(ALW_GetTask(ALW_Pet, n)) == record;
    return pets;
}

// Back from the transporter: the machine lets the pet out again.
TEST_F(HeadlessGardenTrees, TheMachineTakesThePlayerAndThePetAndLetsThePetOutOnReturn) {
    ASSERT_NO_FATAL_FAILURE(IntoTheTransporter());
    Keep("transporter-menu.png");
    {
        // The menu's pictures: the title bar's light body and the lower item's
        // plain bar stand out of the tiled background.
        const std::string shot = (tree_->root() / "transporter-menu.png").string();
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr);
        const auto at = [&](float x, float y) {
            return pixels + (static_cast<std::size_t>(y * h / 480.0f) * w + static_cast<std::size_t>(x * w / 640.0f)) * 4;
        };
        const stbi_uc* title = at(450.0f, 60.0f);
        const stbi_uc* bar = at(480.0f, 265.0f);
        const stbi_uc* ground = at(600.0f, 420.0f);
        EXPECT_GT(title[0] + title[1] + title[2], 600) << "the title bar";
        EXPECT_NE(bar[0] + bar[1] + bar[2], ground[0] + ground[1] + ground[2]) << "the lower item's bar";
        EXPECT_GT(bar[2], bar[0] + 80) << "in its plain blue";
        stbi_image_free(pixels);
    }
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(OdekakeMenuWorkPtr->cursor, 1);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 900));
    Task* machine = ALCAM_FocusTask;
    ASSERT_NE(ALO_OdekakeMachineWorkOf(machine), nullptr);
    EXPECT_LT(std::hypot(PlayerTaskWorks[0]->position.x - machine->work->position.x,
                         PlayerTaskWorks[0]->position.z - machine->work->position.z), 5.0f)
        << "the player comes back at the machine";
    ASSERT_TRUE(FramesUntil([] { return OdekakePet.inTransporter == 0; }, 600)) << "the pet comes out";
    EXPECT_EQ(PetsOf(record_), 1) << "once";
    ASSERT_TRUE(FramesUntil([&] { return machine->work->mode == 1; }, 900)) << "and the machine is idle again";
}

// The goodbye: two yes answers, and the pet is gone for good.
TEST_F(HeadlessGardenTrees, TheGoodbyeWithTwoYesAnswersLetsThePetGo) {
    ASSERT_NO_FATAL_FAILURE(IntoTheTransporter());
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return OdekakeMenuWorkPtr && OdekakeMenuWorkPtr->currentMenu == 1 &&
                                        AL_OdekakeMenuGetMode() == 2; }, 900))
        << "the goodbye menu";
    Frames(90); // the windows unfold
    EXPECT_NE(SayounaraWindowTask, nullptr);
    EXPECT_NE(LumoParamWindowTask, nullptr);
    Keep("transporter-goodbye.png");
    {
        // Both windows stand in their light frames.
        int w = 0, h = 0, n = 0;
        stbi_uc* pixels = stbi_load((tree_->root() / "transporter-goodbye.png").string().c_str(), &w, &h, &n, 4);
        ASSERT_NE(pixels, nullptr);
        for (const float x : {160.0f, 480.0f}) {
            const stbi_uc* edge = pixels + (static_cast<std::size_t>(362.0f * h / 480.0f) * w + static_cast<std::size_t>(x * w / 640.0f)) * 4;
            EXPECT_GT(edge[0] + edge[1] + edge[2], 550) << "the frame under the window at x " << x;
        }
        // The pet stands in the parameter window's open middle, above the skill
        // rows and below its name, where the window itself draws nothing.
        int body = 0;
        for (float y = 160.0f; y < 192.0f; y += 1.0f)
            for (float x = 205.0f; x < 242.0f; x += 1.0f) {
                const stbi_uc* p = pixels + (static_cast<std::size_t>(y * h / 480.0f) * w + static_cast<std::size_t>(x * w / 640.0f)) * 4;
                body += p[0] + p[1] + p[2] > 90;
            }
        EXPECT_GT(body, 200) << "the pet's body in the parameter window";
        stbi_image_free(pixels);
    }
    Tap(SDL_CONTROLLER_BUTTON_A);
    for (int question : {5, 8}) {
        // Each line waits for a press; the question's box comes after the last.
        for (int i = 0; i < 600 && AL_OdekakeMenuGetMode() != question; ++i) {
            if (AL_MsgWarnPending() > 0) Tap(SDL_CONTROLLER_BUTTON_A);
            else Frames(1);
        }
        ASSERT_EQ(AL_OdekakeMenuGetMode(), question) << "asked";
        EXPECT_EQ(YesNoBoxes[0].cursor, 1) << "on no";
        Tap(SDL_CONTROLLER_BUTTON_DPAD_UP);
        Tap(SDL_CONTROLLER_BUTTON_A);
        Frames(2);
        EXPECT_EQ(OdekakePet.inTransporter, 1) << "not yet";
    }
    for (int i = 0; i < 60 && GardenCurrentArea != AreaNeut; ++i) Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 900));
    EXPECT_EQ(OdekakePet.inTransporter, 0);
    EXPECT_EQ(record_[PetOff::Type], 0) << "its slot is free";
    Frames(200);
    EXPECT_EQ(PetsOf(record_), 0) << "it does not come out of the machine";
}

} // namespace
} // namespace headlessgardentrees
