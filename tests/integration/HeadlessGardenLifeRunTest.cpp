// A pet's life in the running game: stage 90 with the sample garden that holds
// an old adult at the end of its life, and a minute in the neutral garden.
// Player 1 picks up the garden's egg, shakes it and sets it down; it comes to
// rest, shakes and hatches (its shell's crack heard), and the pet comes out on
// the egg's record; every effect of the garden has its cue in the sample. Player
// 1 picks the new pet up (the status balloon opens) and throws it; grown to
// its full size, it goes into its cocoon and turns adult. Meanwhile the old
// adult wraps itself in its cocoon (the picture shows the cocoon over it) and
// comes back as an egg on its own record. An old adult not liked enough for a
// rebirth dies in its cocoon instead, and its record slot is freed.
#include "src/Camera/Camera.h"
#include "src/Lumo/Lumo.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/Misc.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundCue.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/HeadlessGame.h"

#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>

namespace headlessgardenlife {
namespace {

// Whether effect `id` of `owner` has started on its cue player, and the sample's
// cue sheet holds the cue its garden table row names (else it starts silent).
bool EffectStarted(SeOwner owner, int id) {
    const SeDescriptor* row = SeDescriptorLookup(id);
    const int slot = SeFindSlot(owner, id);
    if (!row || slot < 0 || !SoundCueManagerInstance) return false;
    const SoundCuePlayerView player = SoundCueInspect(slot);
    const SoundCueSheet& sheet = SoundCueManagerInstance->cueSheets[row->cueSheet];
    return player.starts > 0 && player.cueSheet == row->cueSheet && player.cue == row->cue && sheet.data &&
           sheet.index.Find(row->cue);
}

class HeadlessPetLife : public odytest::GardenRun {
protected:
    void SetUp() override {
        GardenRun::SetUp();
        FrameSaveClock();
    }
    // One frame; a held object stays in player 1's arms, above the player.
    void Frame() {
        FramesUntil([] { return false; }, 1);
        if (held_ && held_->work && (held_->work->flags & 0x8000u)) {
            const TaskWork* p = PlayerTaskWorks[0];
            held_->work->position = {p->position.x, p->position.y + 6.0f, p->position.z};
        }
        if (grown_ && AL_PetWorkOf(grown_) && AL_CurrentBehavior(grown_) == AL_BehaviorEvolve) evolving_ = true;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }
    template <class F>
    bool Until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            Frame();
        }
        return done();
    }
    // Player 1 takes an object into its arms (what its pick-up leaves).
    void PickUp(Task* task) {
        held_ = task;
        PlayerTaskWorks[0]->flags |= PlayerStatusHolding;
        PlayerCharacterWorks[0]->heldObject = task;
        task->work->flags |= 0x8000u;
    }
    void Release() {
        PlayerReleaseHeldObject(0, PlayerTaskWorks[0]);
        held_ = nullptr;
    }
    Task* held_ = nullptr;
    // A child grown to its full size, and whether it has gone into its cocoon.
    Task* grown_ = nullptr;
    bool evolving_ = false;
    odytest::GameTree tree_{{"TAVIK2B__ALF_LIFE"}};
    odytest::ScopedCwd cwd_{tree_.root()};
};

TEST_F(HeadlessPetLife, AnEggHatchesAPetIsHeldAndThrownAndTheOldAdultIsRebornInItsCocoon) {
    std::filesystem::rename(tree_.saveFolder() / "TAVIK2B__ALF_LIFE", tree_.saveFolder() / "TAVIK2B__ALF");
    HeadlessControls controls;
    controls.stage = 90;
    controls.nullDevice = false;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; }, 900));
    ASSERT_NE(ModuleHookTable[8], nullptr);
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 900));

    // Every effect the garden asks for by id (its tables 1 and 4 and its pets'
    // voices, table 6) has its cue in the sample's common bank.
    for (const auto& [first, count] : {std::pair{0x1000, AL_CommonSeCount}, std::pair{0x4000, AL_GardenSeCount},
                                       std::pair{0x6000, AL_VoiceSeCount}})
        for (int id = first; id < first + count; ++id) {
            const SeDescriptor* row = SeDescriptorLookup(id);
            ASSERT_NE(row, nullptr) << std::hex << id;
            const SoundCueSheet& sheet = SoundCueManagerInstance->cueSheets[row->cueSheet];
            EXPECT_NE(sheet.index.Find(row->cue), nullptr) << "effect 0x" << std::hex << id;
        }
    // Nothing the run plays (effects, jingles) is missing from the sample.
    const unsigned diagnostics = RuntimeDiagnosticCount();

    // The garden's egg and its old adult.
    ASSERT_EQ(ALW_Counts[ALW_Egg], 1);
    Task* egg = ALW_GetTask(ALW_Egg, 0);
    std::uint8_t* eggRecord = AL_PetRecordOf(egg);
    ASSERT_NE(eggRecord, nullptr);
    Task* old = nullptr;
    for (int n = 0; n < ALW_Counts[ALW_Pet]; ++n)
        if (Task* t = ALW_GetTask(ALW_Pet, n); t && AL_PetRecordOf(t)[PetOff::Type] == 5) old = t;
    ASSERT_NE(old, nullptr) << "the old adult lives in the neutral garden";
    std::uint8_t* oldRecord = AL_PetRecordOf(old);
    const int succeed = PetGet16(oldRecord, PetOff::Succeed);
    // Player 1 far from the adult, so nothing of the player draws its attention.
    const TaskVector at = egg->work->position;
    PlayerSetPosition(0, at.x + 4.0f, at.y, at.z);
    Frames(60);

    // Player 1 picks up the egg and shakes it four times back and forth.
    PickUp(egg);
    Frames(2);
    EXPECT_EQ(AL_EggWorkOf(egg)->head.mode, 2) << "carried";
    for (int shake = 0; shake < 4; ++shake) {
        MoveWorkOf(egg)->acceleration = {0.3f, 0.0f, 0.0f};
        Frame();
        MoveWorkOf(egg)->acceleration = {0.0f, 0.0f, 0.0f};
        Frame();
    }
    EXPECT_EQ(AL_EggWorkOf(egg)->shakesNeeded, 0);
    Release();
    egg->work->position = {at.x, at.y + 1.0f, at.z};
    ASSERT_TRUE(Until([&] { return AL_EggWorkOf(egg)->head.mode == 0; }, 600)) << "it comes to rest";
    ASSERT_TRUE(Until([&] { return AL_EggWorkOf(egg)->head.mode == 3; }, 200)) << "and shakes";
    // The egg's shaking and hatching motions come from the garden's data.
    for (const char* motion : {"motion_al_egglumo_shake", "motion_al_egglumo_hatch1", "motion_al_egglumo_hatch2"})
        EXPECT_NE(DataDllLookupMotion(motion, 1), nullptr) << motion;
    {
        // Player 1 a little back from the rocking egg and to its side, so it
        // stands clear of the player in the picture.
        const TaskVector shaking = egg->work->position;
        PlayerSetPosition(0, shaking.x - 6.0f, shaking.y + 1.0f, shaking.z - 14.0f);
        PlayerTaskWorks[0]->rotation[1] = 0;
        Frames(6);
        const std::string shot = (tree_.root() / "garden-egg-shaking.png").string();
        ScreenshotRequestPath = shot;
        Frame();
        if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
            std::filesystem::copy_file(shot, std::filesystem::path(keep) / "garden-egg-shaking.png",
                                       std::filesystem::copy_options::overwrite_existing);
        int sw = 0, sh = 0, sn = 0, cream = 0;
        stbi_uc* pixels = stbi_load(shot.c_str(), &sw, &sh, &sn, 4);
        ASSERT_NE(pixels, nullptr);
        for (int i = 0; i < sw * sh; ++i) {
            const stbi_uc* c = pixels + i * 4;
            // The egg's shell: its cream texture, in light or shade (the
            // field is green, the banks olive, the player blue).
            cream += c[0] > 90 && c[1] <= c[0] && c[2] + 10 < c[1];
        }
        stbi_image_free(pixels);
        EXPECT_GT(cream, 100) << "the rocking egg drawn in its motion";
    }
    bool cracked = false;
    ASSERT_TRUE(Until(
        [&] {
            cracked = cracked || EffectStarted(egg, 0x1010);
            return ALW_Counts[ALW_Egg] == 0;
        },
        400))
        << "and hatches";
    EXPECT_TRUE(cracked) << "with the sound of its shell cracking";
    Task* child = nullptr;
    for (int n = 0; n < ALW_Counts[ALW_Pet]; ++n)
        if (Task* t = ALW_GetTask(ALW_Pet, n); t && AL_PetRecordOf(t) == eggRecord) child = t;
    ASSERT_NE(child, nullptr) << "the pet came out on the egg's record";
    EXPECT_EQ(eggRecord[PetOff::Type], PetTypeChild);
    const PetBehavior first = AL_CurrentBehavior(child);
    EXPECT_TRUE(first == AL_BehaviorHatchFirst || first == AL_BehaviorHatchSecond);
    ASSERT_TRUE(Until([&] { return AL_CurrentBehavior(child) != first; }, 400)) << "its first motion played";

    // Player 1 picks the new pet up: held, the balloon shows its name and
    // skills; then throws it. (The new pet is named after the old adult.)
    std::memcpy(eggRecord + PetOff::Name, oldRecord + PetOff::Name, 8);
    PlayerSetPosition(0, child->work->position.x + 3.0f, child->work->position.y, child->work->position.z);
    Frame();
    PickUp(child);
    Frames(2);
    const PetBehavior heldAs = AL_CurrentBehavior(child);
    EXPECT_TRUE(heldAs == AL_BehaviorHeldCalm || heldAs == AL_BehaviorHeldHappy || heldAs == AL_BehaviorHeldUnhappy)
        << "held";
    ASSERT_NE(AL_ParamFukidasiCurrent, nullptr) << "the balloon opened";
    Frames(40);
    EXPECT_EQ(AL_FukidasiWorkOf(AL_ParamFukidasiCurrent)->state, 4) << "and shows";
    const std::string balloonShot = (tree_.root() / "garden-pet-held.png").string();
    ScreenshotRequestPath = balloonShot;
    Frame();
    {
        // The name at the balloon's head, white over its grey.
        int bw = 0, bh = 0, bn = 0;
        stbi_uc* pixels = stbi_load(balloonShot.c_str(), &bw, &bh, &bn, 4);
        ASSERT_NE(pixels, nullptr);
        int label = 0;
        for (int y = 90 * bh / 480; y < 114 * bh / 480; ++y)
            for (int x = 40 * bw / 640; x < 200 * bw / 640; ++x) {
                const stbi_uc* p = pixels + (static_cast<std::size_t>(y) * bw + x) * 4;
                label += p[0] > 200 && p[1] > 200 && p[2] > 200;
            }
        stbi_image_free(pixels);
        EXPECT_GT(label, 20) << "the pet's name on the balloon";
    }
    Release();
    MoveWorkOf(child)->velocity = {0.6f, 0.5f, 0.0f};
    Frame();
    EXPECT_EQ(AL_CurrentBehavior(child), AL_BehaviorThrown) << "thrown";
    EXPECT_EQ(AL_ParamFukidasiCurrent, nullptr) << "the balloon closes";

    // The old adult: its cocoon over it, then an egg on its record.
    ASSERT_TRUE(Until([&] { return AL_CurrentBehavior(old) == AL_BehaviorDeath; }, 1200)) << "its end";
    // The thrown child, back on dry land where its egg lay and grown to its
    // full size, evolves of its own accord once it stands still, while the
    // old adult comes to its end.
    child->work->position = {at.x, at.y + 1.0f, at.z};
    if (MoveWork* move = MoveWorkOf(child)) move->velocity = {};
    PetPutF(eggRecord, PetOff::Growth, 1.0f);
    AL_SetBehavior(child, AL_BehaviorIdle, -1);
    grown_ = child;
    PetWork* oldWork = AL_PetWorkOf(old);
    ASSERT_TRUE(Until([&] { return oldWork->cocoon && oldWork->cocoon->work->scale.y > 0.9f; }, 2100));
    EXPECT_EQ(oldWork->cocoon->work->id, 1) << "the cocoon of a rebirth";
    // The cocoon in front of the camera.
    const CameraView* view = CameraViews[0];
    ASSERT_NE(view, nullptr);
    const float dx = view->dir.x, dz = view->dir.z, length = std::hypot(dx, dz);
    ASSERT_GT(length, 0.0f);
    old->work->position.x = view->pos.x + dx / length * 22.0f;
    old->work->position.z = view->pos.z + dz / length * 22.0f;
    Frames(2);
    const std::string shot = (tree_.root() / "garden-cocoon.png").string();
    ScreenshotRequestPath = shot;
    Frame();
    // The same view with the cocoon left out: what differs is the cocoon over the pet.
    const std::string bare = (tree_.root() / "garden-cocoon-bare.png").string();
    Task* cocoonTask = oldWork->cocoon;
    const TaskFunc draw = cocoonTask->display;
    cocoonTask->display = nullptr;
    ScreenshotRequestPath = bare;
    Frame();
    cocoonTask->display = draw;
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES")) {
        for (const char* name : {"garden-cocoon.png", "garden-cocoon-bare.png", "garden-pet-held.png"})
            std::filesystem::copy_file(tree_.root() / name, std::filesystem::path(keep) / name,
                                       std::filesystem::copy_options::overwrite_existing);
    }
    int w = 0, h = 0, n = 0, w2 = 0, h2 = 0;
    stbi_uc* with = stbi_load(shot.c_str(), &w, &h, &n, 4);
    stbi_uc* without = stbi_load(bare.c_str(), &w2, &h2, &n, 4);
    ASSERT_NE(with, nullptr);
    ASSERT_NE(without, nullptr);
    ASSERT_EQ(w, w2);
    int covered = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stbi_uc* a = with + (y * w + x) * 4;
            const stbi_uc* b = without + (y * w + x) * 4;
            const bool differs = std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > 40;
            const bool centre = x > w / 4 && x < 3 * w / 4 && y > h / 4 && y < 3 * h / 4;
            (centre ? covered : outside) += differs;
        }
    stbi_image_free(with);
    stbi_image_free(without);
    EXPECT_GT(covered, w * h / 20) << "the cocoon covers the pet in the middle of the picture";
    EXPECT_LT(outside, covered / 4) << "and nothing else changed";

    ASSERT_TRUE(Until([&] { return ALW_Counts[ALW_Egg] == 1; }, 1000)) << "reborn as an egg";
    Task* reborn = ALW_GetTask(ALW_Egg, 0);
    EXPECT_EQ(AL_PetRecordOf(reborn), oldRecord);
    EXPECT_EQ(AL_EggWorkOf(reborn)->kind, 2);
    EXPECT_EQ(oldRecord[PetOff::Type], PetTypeEgg);
    EXPECT_EQ(PetGet16(oldRecord, PetOff::Succeed), succeed + 1);

    // Meanwhile the grown child went into its cocoon, and turns adult in it.
    EXPECT_TRUE(evolving_) << "the child evolves";
    EXPECT_NE(AL_PetWorkOf(child)->cocoon, nullptr) << "in its cocoon";
    EXPECT_TRUE(Until([&] { return eggRecord[PetOff::Type] != PetTypeChild; }, 1200)) << "an adult";
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics);
}

// An old adult its keeper neither liked enough nor kept at ease dies: its
// cocoon is the death's and closes with its sound, the dead jingle plays while
// it is wrapped, the cocoon opens on nothing, its record slot is cleared and its
// task goes; no egg.
TEST_F(HeadlessPetLife, AnOldAdultThatCannotBeRebornDiesAndItsSlotIsFreed) {
    std::filesystem::rename(tree_.saveFolder() / "TAVIK2B__ALF_LIFE", tree_.saveFolder() / "TAVIK2B__ALF");
    HeadlessControls controls;
    controls.stage = 90;
    controls.nullDevice = false;
    ASSERT_NO_FATAL_FAILURE(Start(controls));
    SaveSlotSelected = 0;
    ASSERT_TRUE(FramesUntil([] { return GameState == StatePlay && GardenCurrentArea == AreaLobby; }, 900));
    ModuleHookTable[8](AreaNeut);
    ASSERT_TRUE(FramesUntil([] { return GardenCurrentArea == AreaNeut && GameState == StatePlay; }, 900));
    Task* old = nullptr;
    for (int n = 0; n < ALW_Counts[ALW_Pet]; ++n)
        if (Task* t = ALW_GetTask(ALW_Pet, n); t && AL_PetRecordOf(t)[PetOff::Type] == 5) old = t;
    ASSERT_NE(old, nullptr) << "the old adult lives in the neutral garden";
    std::uint8_t* record = AL_PetRecordOf(old);
    const unsigned diagnostics = RuntimeDiagnosticCount();
    PlayerSetPosition(0, 150.0f, 0.0f, -150.0f);
    // Liked just not enough for a rebirth (at ease it is).
    PetPut16(record, PetOff::Liking, 50);
    ASSERT_LT(PetEmotion(record, EmoStress), 700);
    const auto alive = [old] {
        for (int n = 0; n < ALW_Counts[ALW_Pet]; ++n)
            if (ALW_GetTask(ALW_Pet, n) == old) return true;
        return false;
    };

    ASSERT_TRUE(Until([&] { return AL_CurrentBehavior(old) == AL_BehaviorDeath; }, 2400)) << "its end";
    PetWork* work = AL_PetWorkOf(old);
    ASSERT_TRUE(Until([&] { return work->cocoon != nullptr; }, 400)) << "wrapped";
    Task* cocoon = work->cocoon;
    EXPECT_EQ(cocoon->work->id, 2) << "the cocoon of a death";
    ASSERT_TRUE(Until([&] { return cocoon->work->mode == 2; }, 60)) << "grown round the pet";
    EXPECT_TRUE(Until([&] { return EffectStarted(cocoon, 0x101C); }, 10)) << "the cocoon's closing sound";
    // The dead jingle, streamed from the sample, once the cocoon has closed.
    const auto dirge = [] {
        return MusicWork && MusicWork->interruptName && std::strcmp(MusicWork->interruptName, "lumo_g_dead.adx") == 0 &&
               BgmStatus() == 3;
    };
    ASSERT_TRUE(Until(dirge, 1900)) << "the dead jingle";
    EXPECT_EQ(work->mind.step, 3);
    EXPECT_EQ(work->flags & (0x200u | 0x100000u | 0x80000u), 0u) << "no longer drawn";
    EXPECT_EQ(record[PetOff::Type], 5) << "the record kept while the cocoon stays closed";
    ASSERT_TRUE(Until([&] { return !alive(); }, 2000)) << "the pet task goes";
    int left = 0;
    for (int i = 0; i < PetRecordUsed; ++i) left += record[i] != 0;
    EXPECT_EQ(left, 0) << "its record slot is free";
    for (int n = 0; n < ALW_Counts[ALW_Egg]; ++n)
        EXPECT_NE(AL_PetRecordOf(ALW_GetTask(ALW_Egg, n)), record) << "no rebirth";
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics) << "nothing of the death missing from the sample";
}

} // namespace
} // namespace headlessgardenlife
