// The sound test: the categories list only the music heard so far, a category
// without any is refused, and a track started plays until back stops it.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/adx/Bgm.h"

#include <cstring>
#include <set>
#include <string>

namespace soundtesttest {
namespace {

using fetest::FrontEndTest;

// Each test starts from a zeroed PersistentState and leaves it zeroed again, so music one test
// marks as heard cannot fill another test's lists. The order inside a test matters too: the music
// list is installed or activated, music is marked through Hear, and only then are the lists built
// and read.
class SoundTest : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::memset(PersistentState, 0, sizeof PersistentState);
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        std::memset(PersistentState, 0, sizeof PersistentState);
    }
    // Marking goes by file name, so the index is only a way to look the name up. It must lie in 0
    // to MusicFileCount - 1, as nothing here checks it.
    static void Hear(int music) { BgmMarkHeard(MusicFileList()[music]); }
};

TEST_F(SoundTest, ListsHoldTheHeardTracksInTheirCategoriesOrder) {
    SoundTestMusicListInstall();
    // The expected lists follow neither the hearing order nor the numbers: category 0 gives 13
    // before 6, against the numbers, and category 5 gives 2 before 4, though 4 was heard first.
    for (int music : {4, 2, 13, 6, 154}) Hear(music);
    SoundTestBuildLists();
    struct Case {
        int category;
        std::vector<int> music;
    };
    const Case cases[] = {{0, {13, 6}}, {1, {154}}, {2, {}}, {5, {2, 4}}};
    for (const Case& c : cases) {
        const SoundTestList& list = SoundTestLists[c.category];
        ASSERT_EQ(list.count, static_cast<int>(c.music.size())) << c.category;
        EXPECT_EQ(SoundTestState.categories[c.category].count, list.count);
        for (std::size_t i = 0; i < c.music.size(); ++i) {
            EXPECT_EQ(SoundTestListMusic(list, static_cast<int>(i)), c.music[i]) << c.category;
            // A list's track entry is a row of SoundTestTracks, not a music number;
            // SoundTestListMusic turns a place in the list into the music.
            const SoundTestTrack& row = SoundTestTracks[static_cast<std::size_t>(list.track[i])];
            EXPECT_EQ(list.rows[i][0], row.frameJapanese);
            EXPECT_EQ(list.rows[i][1], row.frameOther);
        }
        EXPECT_EQ(list.track[list.count], -1) << "packed: no gap before the end";
    }
    // Music heard since is listed when the lists are built again.
    Hear(45);
    SoundTestBuildLists();
    EXPECT_EQ(SoundTestLists[2].count, 1);
}

// Every music a category lists has its row, each row its own description,
// which the front-end text table gives as the track's line.
TEST_F(SoundTest, TheTrackTableDescribesEveryListedTrack) {
    SoundTestMusicListInstall();
    for (int music = 0; music < MusicFileCount; ++music) Hear(music);
    SoundTestBuildLists();
    int listed = 0;
    std::set<int> messages;
    for (const SoundTestList& list : SoundTestLists) {
        for (int i = 0; i < list.count; ++i) {
            const int row = list.track[i];
            // This has to stop the test, because the row is cast to an unsigned index next and -1,
            // the end mark, would read far outside the table.
            ASSERT_GE(row, 0);
            const SoundTestTrack& track = SoundTestTracks[static_cast<std::size_t>(row)];
            EXPECT_EQ(SoundTestTrackOf(track.music), row);
            EXPECT_TRUE(messages.insert(track.message).second) << "message " << track.message << " shared";
            EXPECT_EQ(std::string(FrontEndText(track.message)), "\t" + SoundTestTitle(track.music));
            ++listed;
        }
    }
    EXPECT_EQ(listed, 15 + 41 + 22 + 13 + 6 + 8);
    EXPECT_EQ(SoundTestTracks[SoundTestTrackRows - 1].music, -1) << "the table ends with its end row";
    // The end row's music is -1 as well, yet looking up -1 must report no row instead of finding
    // that end row.
    EXPECT_EQ(SoundTestTrackOf(-1), -1);
    EXPECT_EQ(SoundTestTrackOf(MusicFileCount), -1);
    // The texts of the other menus keep their numbers.
    EXPECT_STREQ(FrontEndText(164), "\tYou can now select scenes\nfrom the Hero story.");
    EXPECT_STREQ(FrontEndText(85), "Select a driver.");
    EXPECT_EQ(SoundTestDescriptionText(164), nullptr);
}

TEST_F(SoundTest, AnUnheardCategoryRefusesAndAHeardTrackPlaysUntilBack) {
    Enter();
    Hear(1);  // the hub's music, in category 5
    SoundTestModulesActivate();
    MenuScreenId = 8;
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 120));
    SoundTestState.category = 0;
    Press(PadA);
    EXPECT_EQ(MenuSubState, 3) << "nothing heard in category 0";
    // Six presses for five steps: the cursor has to stop at category 5, where a wrap over six
    // categories would bring it back to 0.
    for (int i = 0; i < 6; ++i) Press(PadDown);
    EXPECT_EQ(SoundTestState.category, 5);
    Press(PadA);
    ASSERT_EQ(MenuSubState, 4);
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 6; }, 120));
    Press(PadA);
    EXPECT_EQ(MenuSubState, 7);
    EXPECT_EQ(SoundTestPlaying, 1);
    EXPECT_EQ(SoundTestState.playing, 1);
    Press(PadB);
    EXPECT_EQ(MenuSubState, 6);
    EXPECT_EQ(SoundTestPlaying, 0);
    Press(PadB);
    // Leaving the track list passes through state 1 again, so the test waits for state 3 before
    // the next press.
    EXPECT_EQ(MenuSubState, 1) << "back to the categories";
    ASSERT_TRUE(FramesUntil([] { return MenuSubState == 3; }, 120));
    Press(PadB);
    ASSERT_TRUE(FramesUntil([] { return MenuScreenId == 1; }, 120));
    EXPECT_EQ(NewMenuState.pages[NewMenuPageExtras].shown, 1);
}

} // namespace
} // namespace soundtesttest
