// Mission texts (lookup, the checked formatter, loading from a tool-built file, the
// displayer's timing) and the stage title card (archives, children, timing).
#include "tests/support/DressingTestSupport.h"
#include "src/OBJECT/Object.h"
#include "src/misc/Diagnostic.h"
#include "tests/support/TestSupport.h"

#include "src/Text/SafeFormat.h"
#include "tools/mission/MissionBuild.h"
#include "tests/support/DrawRecording.h"

#include <optional>
#include <string>
#include <vector>

namespace dressingtest {

// In an ordinary file the index is stage * 5 + mission: 13 * 5 + 0 = 65, 30 * 5 + 1 = 151. The EX_
// files place their stages separately, also in blocks of five: stage 54 starts at 5 and stage 47
// at 25, so mission 4 there is 29. The language picks the last letter of the file name, and
// keyboard 0 the MessageK folder.
TEST(MissionTextLookup, StageMissionAndLanguageGiveFileAndIndex) {
    struct Case {
        int stage, mission, language, keyboard, character;
        const char* file;
        int index;
    };
    // Stage 70 goes by character instead: 95 + 3 = 98 for character 2, and 100 + 0 for character
    // 5.
    const Case cases[] = {
        {13, 0, 1, 1, 0, "Message/MISSIONE.PRS", 65},
        {13, 0, 1, 0, 0, "MessageK/MISSIONE.PRS", 65},
        {52, 2, 0, 1, 0, "Message/EX_MISSIONJ.PRS", 2},
        {54, 0, 2, 1, 0, "Message/EX_MISSIONF.PRS", 5},
        {47, 4, 5, 1, 0, "Message/EX_MISSIONI.PRS", 29},
        {30, 1, 4, 1, 0, "Message/MISSIONG.PRS", 151},
        {70, 3, 3, 1, 2, "Message/MISSIONS.PRS", 98},
        {70, 0, 1, 1, 5, "Message/MISSIONE.PRS", 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        const MissionTextPlace p = MissionTextLocate(c.stage, c.mission, c.language, c.keyboard, c.character);
        ASSERT_TRUE(p.valid);
        EXPECT_EQ(p.file, c.file);
        EXPECT_EQ(p.index, c.index);
    }
    EXPECT_FALSE(MissionTextLocate(70, 0, 1, 1, 0).valid); // kart texts only for 2, 5, 6
}

TEST(SafeFormatTest, OnlyTheNamedConversionsAreAccepted) {
    // Two integers are offered to each format. Using fewer is accepted, asking for a third is
    // refused, and so is %c here because neither argument is a character.
    const std::vector<SafeFormatArg> two = {{'i', 5}, {'i', 0}};
    struct Case {
        const char* format;
        std::optional<std::string> out;
    };
    const Case cases[] = {
        {"Finish within %d:%02d", "Finish within 5:00"},
        {"%i min %u s, 100%%", "5 min 0 s, 100%"},
        {"%d only", "5 only"},
        {"plain", "plain"},
        {"%s", std::nullopt},
        {"%n%n", std::nullopt},
        {"%d %d %d", std::nullopt},
        {"%c", std::nullopt},
        {"%999d", std::nullopt},
        {"%-5d", std::nullopt},
        {"%ld", std::nullopt},
        {"trailing %", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        EXPECT_EQ(SafeFormat(c.format, two), c.out);
    }
    EXPECT_EQ(SafeFormat("Card in slot %c", {{'c', 'A'}}), std::optional<std::string>("Card in slot A"));
    EXPECT_EQ(SafeFormat("%d", {{'c', 'A'}}), std::nullopt);
}

// Puts a packed English mission file in a temporary tree and runs the loader from there. cwd is
// declared after dir and so destroyed first, while the directory it was made from still exists.
class MissionFiles : public Dressing {
protected:
    void SetUp() override {
        Dressing::SetUp();
        // 92 stages of five missions each. An entry left as nullopt is stored as offset 0, which
        // differs from the present but empty text of stage 26.
        std::vector<std::optional<std::string>> texts(92 * 5, std::nullopt);
        texts[65] = "Reach the goal";
        texts[25 * 5 + 3] = "Clear it in %d:%02d";
        texts[2 * 5 + 3] = "Hurry: %d:%02d";
        texts[9 * 5 + 3] = "Evil %s%n%n";
        texts[26 * 5] = "";
        dir.write("resource/gd_PC/Message/MISSIONE.PRS", Bytes(missionbuild::Packed(texts)));
        cwd = std::make_unique<odytest::ScopedCwd>(dir.path());
    }
    static std::string Bytes(const std::vector<std::uint8_t>& b) { return std::string(b.begin(), b.end()); }
    odytest::TempDir dir;
    std::unique_ptr<odytest::ScopedCwd> cwd;
};

// Each case frees the last picture first, so a null afterwards is the loader's answer and not a
// leftover. Text is filled in when it passes as a time-limit format: stage 25 gets 5:00, stage 2
// has no row and falls back to 1:00, and stage 9 keeps its percent signs.
TEST_F(MissionFiles, TextsAreLoadedAndTimeLimitsFormatted) {
    struct Case {
        int stage, mission;
        const char* text; // null: no picture
    };
    const Case cases[] = {
        {13, 0, "Reach the goal"},
        {25, 3, "Clear it in 5:00"},
        {2, 3, "Hurry: 1:00"},      // no time-limit row
        {9, 3, "Evil %s%n%n"},      // not a time-limit format: shown as it stands
        {26, 0, nullptr},           // empty entry
        {14, 0, nullptr},           // offset 0
        {61, 0, nullptr},           // no mission texts from stage 61 on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        MissionTextFree();
        StageNumber = static_cast<std::uint16_t>(c.stage);
        MissionNumber = static_cast<std::int8_t>(c.mission);
        MissionTextLoad();
        if (!c.text) {
            EXPECT_EQ(MissionTextPicture, nullptr);
        } else {
            ASSERT_NE(MissionTextPicture, nullptr);
            EXPECT_EQ(MissionTextPicture->text, c.text);
        }
    }
    MissionTextFree();
    StageNumber = 13;
    MissionNumber = 0;
    // Two-player kind 2 loads no mission text even though stage 13 has one; kind 1 does load it.
    TwoPlayerMode = 1;
    TwoPlayerKind = 2;
    MissionTextLoad();
    EXPECT_EQ(MissionTextPicture, nullptr);
    TwoPlayerKind = 1;
    MissionTextLoad();
    EXPECT_NE(MissionTextPicture, nullptr);
}

TEST_F(MissionFiles, TheWindowShowsTheTextFromThe22ndUpdateAndEndsAtThe138th) {
    StageNumber = 13;
    MissionTextLoad();
    ASSERT_NE(MissionTextPicture, nullptr);
    MissionTextShow();
    int firstShown = 0, lastAlive = 0;
    // 150 updates leave room past the expected end. The draw log is cleared before each one, so a
    // text draw found afterwards belongs to that update.
    for (int update = 1; update <= 150; ++update) {
        dressdraw::DrawLogClear();
        Update();
        if (!firstShown && !dressdraw::DrawsOf("mission.text").empty()) firstShown = update;
        // Keeps the last update after which level 0 still had a task; 137 means the displayer went
        // during update 138.
        if (TaskLevelHeads[0]) lastAlive = update;
    }
    EXPECT_EQ(firstShown, 22);
    EXPECT_EQ(lastAlive, 137);
    EXPECT_EQ(MissionTextPicture, nullptr); // the displayer's destructor freed it
    EXPECT_EQ(EfMsgTexIdsInUse(), 0);
}

TEST_F(Dressing, TitleCardArchivesAndCharacterCodes) {
    struct Case {
        int stage, character;
        bool twoPlayer;
        const char* digits;
        const char* code;
    };
    // Digits are padded to two places, and stage 70 with character 5 asks for 71. The code does
    // not follow from the character alone: 5 gives ZR at stage 70 but GB in two-player stage 5,
    // and stage 36 gives TK for character 2.
    const Case cases[] = {
        {15, 0, false, "", "TK"},  {70, 5, false, "71", "ZR"}, {70, 2, false, "70", "RS"},
        {36, 2, false, "36", "TK"}, {3, 1, false, "03", "OC"},  {90, 7, false, "90", "VX"},
        {54, 6, true, "54", "RS"},  {5, 5, true, "05", "GB"},   {33, 3, false, "", "VX"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(TitleCardDigits(c.stage, c.character), c.digits);
        EXPECT_STREQ(TitleCardCharacterCode(c.stage, c.character, c.twoPlayer), c.code);
    }
    // A stage without digits has no card: the start returns 0, with no task made and no archive
    // asked for.
    StageNumber = 15;
    EXPECT_EQ(StageNameDisplayStart(), 0);
    EXPECT_EQ(TaskLevelHeads[0], nullptr);
    EXPECT_TRUE(dressdraw::ArchivesAsked().empty());

    StageNumber = 70;
    PlayerCharacter[0] = 5;
    EXPECT_EQ(StageNameDisplayStart(), 1);
    EXPECT_EQ(dressdraw::ArchivesAsked(),
              (std::vector<std::string>{"stg_title71", "MISSIONTEX_ZR", "MISSIONTEX_ZR2"}));
}

TEST_F(Dressing, TitleCardTimingChildrenAndRelease) {
    StageNumber = 13;
    const int listsBefore = dressdraw::ListsLive();
    ASSERT_EQ(StageNameDisplayStart(), 1);
    // The title list holds the archive's texture; the mission lists theirs.
    ASSERT_NE(TitleCardList, nullptr);
    ASSERT_EQ(TitleCardList->count, 1u);
    ASSERT_NE(TitleCardList->textures[0].memEntry, nullptr);
    EXPECT_EQ(TitleCardList->textures[0].memEntry->surface->globalIndex, 0x7000);
    ASSERT_NE(TitleMissionList1.textures[4].memEntry, nullptr);
    EXPECT_EQ(TitleMissionList1.textures[5].memEntry, nullptr);
    // One title texture, the five in TitleMissionList1 (indexes 0 to 4) and one more.
    EXPECT_EQ(kwTextureSurfacesInUse(), 1 + 5 + 1);
    Task* card = TitleCardTask;
    ASSERT_NE(card, nullptr);
    int children = 0;
    // Siblings form a ring, so the walk ends when next is the first child again, not at null.
    for (Task* c = card->child; c; c = c->next == card->child ? nullptr : c->next) ++children;
    EXPECT_EQ(children, 6);
    int arrived = 0, request = 0, updates = 0;
    // The cap of 1000 ends the loop if the card does not finish. card->work is read just until
    // arrived is set, which matters because a later Update frees the card.
    while (TitleCardTask && updates < 1000) {
        ++updates;
        Update();
        EXPECT_EQ(PauseForbidden, TitleCardTask ? 1 : 0);
        if (!arrived && card->work->mode == 2) arrived = updates;
        if (!request && StageEndRequest == EndTitleCardDone) request = updates;
    }
    EXPECT_EQ(request - arrived, 92);
    EXPECT_EQ(TitleCardTask, nullptr);
    EXPECT_EQ(dressdraw::ListsLive(), listsBefore);
    EXPECT_EQ(TitleCardList, nullptr);
    EXPECT_EQ(kwTextureSurfacesInUse(), 0); // every picture released
    EXPECT_EQ(PauseForbidden, 0);
}

TEST_F(Dressing, TwoPlayerTitleCardHasOnlyTheNamePlate) {
    StageNumber = 13;
    TwoPlayerMode = 1;
    TwoPlayerKind = 2;
    ASSERT_EQ(StageNameDisplayStart(), 1);
    Task* card = TitleCardTask;
    ASSERT_NE(card->child, nullptr);
    // A lone child is its own next in the ring.
    EXPECT_EQ(card->child->next, card->child);
    TaskFree(card);
    EXPECT_EQ(TitleCardTask, nullptr);
}

// A missing archive costs one diagnostic, not the card: the start still returns 1 and the list
// exists with zero textures, so the updates run on an empty list. Freeing the card early, by hand,
// has to release that list as well.
TEST_F(Dressing, MissingTitleArchiveRunsTheCardWithoutItsPictures) {
    const int listsBefore = dressdraw::ListsLive();
    const unsigned diagnostics = RuntimeDiagnosticCount();
    StageNumber = 4; // no "stg_title04" in the folder
    ASSERT_EQ(StageNameDisplayStart(), 1);
    ASSERT_NE(TitleCardList, nullptr);
    EXPECT_EQ(TitleCardList->count, 0u);
    EXPECT_EQ(RuntimeDiagnosticCount(), diagnostics + 1);
    Update(20);
    TaskFree(TitleCardTask);
    EXPECT_EQ(TitleCardTask, nullptr);
    EXPECT_EQ(TitleCardList, nullptr);
    EXPECT_EQ(dressdraw::ListsLive(), listsBefore);
}

} // namespace dressingtest
