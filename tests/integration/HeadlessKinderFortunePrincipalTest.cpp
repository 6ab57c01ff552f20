// The kindergarten's fortune teller and principal played headless the way the
// game reaches them: stage 90 at the lobby with the kept sample garden, player 1
// fetching the garden's pet "Puffin" from the neutral garden and carrying it
// back through the lobby's kindergarten gate. In the corridor the scripted
// player opens the fortune teller's door: she offers a name from her list,
// which is declined; writing a name is chosen and the name entry cancelled;
// the stars are read again and that name is taken (record bytes 18 to 24, the
// naming achievement asked for). Back in the corridor the principal's door:
// the greeting, listen, topic 0 read to its end, the list left with back, and
// leave. Pictures: the fortune teller talking, her name entry, the principal's
// topic page.
#include "src/Lumo/KinderFortune.h"
#include "src/Lumo/KinderPrincipal.h"
#include "src/Lumo/Lumo.h"
#include "src/c_colli/Collision.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/player/Player.h"
#include "src/player/PlayerCore.h"
#include "platform/steam/Achievements.h"
#include "platform/steam/OnlineSaveBlock.h"
#include "src/card/Card.h"
#include "tests/support/GameTree.h"
#include "tests/support/GardenRun.h"
#include "tests/support/LayoutPixels.h"
#include "tests/support/HeadlessGame.h"
#include "tests/support/TaskSearch.h"

#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace headlesskinderfp {
namespace {

using odytest::FindTask;

class HeadlessKinderRooms : public odytest::GardenRun {
protected:
    std::string Shot(const char* name) { return GardenRun::Shot(tree_.root(), name); }
    static bool WindowWaits(const AL_MsgWin* w) {
        return w && w->queueCount > 0 && (w->queue[0].kind == MsgCmdWait || w->queue[0].kind == MsgCmdWaitEnd);
    }
    // The teller's talk paged on with A until she asks (or `until` holds).
    bool TalkUntilAsked(const std::function<bool()>& until = nullptr) {
        for (int n = 0; n < 40; ++n) {
            KinderFortuneRoom* room = AL_KinderFortune;
            if (!room) return false;
            if (!FramesUntil([&] {
                    if (AL_KinderFortune != room) return true;
                    const bool done = until && until();
                    return done || WindowWaits(room->window) || (room->yes && !room->answered);
                }, 900))
                return false;
            if (AL_KinderFortune != room) return false;
            if ((room->yes && !room->answered) || (until && until())) return true;
            Tap(SDL_CONTROLLER_BUTTON_A);
        }
        return false;
    }
    void Answer(bool yes) {
        KinderFortuneRoom* room = AL_KinderFortune;
        ASSERT_NE(room, nullptr);
        ASSERT_EQ(room->answered, 0);
        Frames(2);
        if (!yes) Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        EXPECT_EQ(room->answer, yes ? 0 : 1);
        Tap(SDL_CONTROLLER_BUTTON_A);
        EXPECT_EQ(room->answered, 1);
    }
    odytest::GameTree tree_{{"TAVIK2B__ALF"}};
    odytest::ScopedCwd cwd_{tree_.root()};
};

using odytest::At;
using odytest::Pixel;

TEST_F(HeadlessKinderRooms, TheFortuneTellerNamesThePetAndThePrincipalReadsATopic) {
    ASSERT_NO_FATAL_FAILURE(StartTheGarden(tree_, nullptr, false));
    ASSERT_NO_FATAL_FAILURE(CarryFromTheGarden(ALW_Pet, AreaLobby));
    Frames(30);
    Task* gate = FindTask("ALO_LobbyGateKinderExecutor");
    ASSERT_NE(gate, nullptr) << "the kindergarten is open in the sample garden";
    KwVector at{};
    ColliShapeWorldPos(gate->work, 0, &at);
    PlayerSetPosition(0, at.x, gate->work->position.y, at.z);
    ASSERT_TRUE(InArea(AreaKinder));
    EXPECT_EQ(GardenPreviousArea, AreaLobby);
    ASSERT_TRUE(InRoom(1)) << "the hall hands over to the corridor";
    ASSERT_NE(AlgKinder.carriedPet, nullptr) << "the pet came along";
    std::uint8_t* record = AL_PetRecordOf(AlgKinder.carriedPet);
    ASSERT_NE(record, nullptr);

    // The fortune teller's door (door 4) faced and opened.
    ASSERT_NO_FATAL_FAILURE(Face(-78.0f, 17.0f, -87.0f, 15.3f));
    Frames(3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InRoom(8));
    ASSERT_NE(AL_KinderFortune, nullptr);
    EXPECT_EQ(AL_KinderFortune->pet, AlgKinder.carriedPet);
    EXPECT_NE(AL_KinderFortune->file, nullptr);
    EXPECT_GT(AL_KinderFortune->nameCount, 0u);

    // The pet is named already: "a new one?" yes; the stars read; her name declined.
    ASSERT_TRUE(TalkUntilAsked());
    EXPECT_EQ(AL_KinderFortune->step, 3u);
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    const std::string talking = (tree_.root() / "kinder-fortune-talk.png").string();
    float nearest = 18.0f;
    bool shot = false;
    ASSERT_TRUE(TalkUntilAsked([&] {
        nearest = std::min(nearest, AL_KinderFortune->cameraDepth);
        // The name said and asked about.
        if (!shot && AL_KinderFortune->step == 8) {
            ScreenshotRequestPath = talking;
            shot = true;
        }
        return false;
    }));
    EXPECT_LT(nearest, 13.0f) << "the camera leans in while she reads the name";
    EXPECT_EQ(AL_KinderFortune->step, 8u) << "asked about the name";
    ASSERT_NO_FATAL_FAILURE(Answer(false));
    // "Again?" no; "write one?" yes: the name entry, cancelled.
    ASSERT_TRUE(TalkUntilAsked());
    EXPECT_EQ(AL_KinderFortune->step, 10u);
    ASSERT_NO_FATAL_FAILURE(Answer(false));
    ASSERT_TRUE(TalkUntilAsked());
    EXPECT_EQ(AL_KinderFortune->step, 12u);
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    ASSERT_TRUE(FramesUntil([] { return AL_KinderFortune->entry.open != 0; }, 30));
    EXPECT_EQ(AL_KinderFortune->entry.sideRow, 2) << "the cursor starts on CANCEL";
    Frames(5);
    const std::string entryShot = Shot("kinder-fortune-name-entry.png");
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(AL_KinderFortune->entry.result, 2);
    // "Again?" yes: a new name from the list, taken.
    ASSERT_TRUE(TalkUntilAsked());
    EXPECT_EQ(AL_KinderFortune->step, 10u);
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    ASSERT_TRUE(TalkUntilAsked());
    ASSERT_EQ(AL_KinderFortune->step, 8u);
    const std::string offered(AL_KinderFortune->entry.name);
    ASSERT_FALSE(offered.empty());
    // Achievements count for the save's own user: the progress block made the signed-in user's.
    ASSERT_NE(SteamAccountId, 0u);
    const std::uint32_t owner = SaveBlockLive.owner;
    SaveBlockLive.owner = SteamAccountId;
    SaveBlockPublish();
    VKCWAchievement* achievements = VKCWAchievement::GetInstance();
    const bool achievedBefore = AchievementTable[0].achieved != 0;
    bool queued = false;
    watch_ = [&] {
        for (const AchievementRequestRecord& r : achievements->queue) queued = queued || r.index == 0;
    };
    ASSERT_NO_FATAL_FAILURE(Answer(true));
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(record + 18), strnlen(reinterpret_cast<const char*>(record + 18), 7)),
              offered);
    for (int i = 18 + static_cast<int>(offered.size()); i < 25; ++i) EXPECT_EQ(record[i], 0) << "byte " << i;
    Frames(2);
    EXPECT_TRUE(queued || (AchievementTable[0].achieved && !achievedBefore)) << "the naming achievement asked for";
    watch_ = nullptr;
    SaveBlockLive.owner = owner;
    SaveBlockPublish();
    EXPECT_FALSE(TalkUntilAsked()) << "no more questions";
    ASSERT_TRUE(InRoom(1));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.x, -78.0f, 1.0f) << "in front of the teller's door (entry 6)";

    // The principal's door (door 0): greeting, listen, topic 0 to its end.
    ASSERT_NO_FATAL_FAILURE(Face(0.0f, 80.0f, 0.0f, 88.3f));
    Frames(3);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InRoom(6));
    PrincipalRoomWork* w = AL_KinderPrincipal;
    ASSERT_NE(w, nullptr);
    ASSERT_NE(w->file, nullptr);
    for (int page = 0; page < 2; ++page) {
        ASSERT_TRUE(FramesUntil([w] { return WindowWaits(w->window); }, 600)) << "greeting page " << page;
        Tap(SDL_CONTROLLER_BUTTON_A);
    }
    ASSERT_TRUE(FramesUntil([w] { return w->state == 3 && w->menuWindow; }, 600)) << "the main menu";
    Frames(2);
    EXPECT_EQ(w->menuChoice, 0) << "listen first";
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(FramesUntil([w] { return w->state == 5 && w->listWindow; }, 600)) << "the topic list";
    EXPECT_EQ(w->listScroll, 0);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_EQ(w->state, 6u) << "topic 0 open";
    EXPECT_EQ(w->noTopic, 0);
    std::string page;
    for (int n = 0; n < 10 && w->topicStep < 3; ++n) {
        ASSERT_TRUE(FramesUntil([w] { return w->topicStep >= 3 || WindowWaits(w->page); }, 600));
        if (page.empty()) page = Shot("kinder-principal-topic.png");
        if (w->topicStep < 3) Tap(SDL_CONTROLLER_BUTTON_A);
    }
    ASSERT_EQ(w->topicStep, 3) << "topic 0 read to its end";
    EXPECT_EQ(w->navChoice, 2) << "exit lit";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(w->navChoice, 1) << "next";
    Tap(SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(w->navChoice, 1) << "no previous on topic 0";
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(w->navChoice, 2);
    Tap(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(w->noTopic, 1) << "exit closes the topic";
    ASSERT_TRUE(FramesUntil([w] { return w->state == 5 && w->listWindow; }, 600));
    Tap(SDL_CONTROLLER_BUTTON_B);
    EXPECT_EQ(w->listScroll, KinderTopicScrollLast) << "back jumps to the last row";
    Tap(SDL_CONTROLLER_BUTTON_B);
    ASSERT_TRUE(FramesUntil([w] { return w->state == 3 && w->menuWindow; }, 600)) << "back to the menu";
    Frames(2);
    Tap(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(w->menuChoice, 1);
    Tap(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(InRoom(1));
    EXPECT_NEAR(PlayerTaskWorks[0]->position.z, 80.0f, 1.0f) << "in front of the principal's door (entry 4)";

    // Pictures: the teller's purple room with the message strip; the name entry's
    // panel; the principal's page.
    ASSERT_TRUE(shot);
    if (const char* keep = std::getenv("ODYSSA2_KEEP_PICTURES"))
        std::filesystem::copy_file(talking, std::filesystem::path(keep) / "kinder-fortune-talk.png",
                                   std::filesystem::copy_options::overwrite_existing);
    const Pixel strip = At(talking, 320.0f, 430.0f);
    EXPECT_LT(strip.r + strip.g + strip.b, 200) << "the message strip";
    const Pixel panel = At(entryShot, 35.0f, 200.0f);
    EXPECT_GT(panel.r + panel.g + panel.b, 500) << "the name entry's light panel edge";
    const Pixel pageArea = At(page, 500.0f, 280.0f);
    EXPECT_GT(pageArea.r + pageArea.g + pageArea.b, 500) << "the light page";
}

} // namespace
} // namespace headlesskinderfp
