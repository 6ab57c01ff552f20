// The sound test's music table: every place holds a name of its own, the
// music the stages play by name (some in capitals) is found in it, so it can
// be heard and listed, and the line shown for a track is its name.
#include "tests/frontend/src/FrontEndTestSupport.h"

#include "src/adx/Bgm.h"

#include <cctype>
#include <cstring>
#include <set>
#include <string>

namespace soundtestnames {
namespace {

using fetest::FrontEndTest;

class SoundTestNames : public FrontEndTest {
protected:
    void SetUp() override {
        FrontEndTest::SetUp();
        std::memset(PersistentState, 0, sizeof PersistentState);
        SoundTestMusicListInstall();
    }
    void TearDown() override {
        FrontEndTest::TearDown();
        std::memset(PersistentState, 0, sizeof PersistentState);
    }
};

TEST_F(SoundTestNames, EveryPlaceHoldsANameOfItsOwn) {
    std::set<std::string> seen;
    for (int i = 0; i < MusicFileCount; ++i) {
        std::string name = MusicFileList()[i];
        for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        EXPECT_TRUE(seen.insert(name).second) << i << " repeats " << name << ": two tracks would share a heard mark";
    }
}

TEST_F(SoundTestNames, MusicPlayedByNameIsHeardUnderIt) {
    for (const char* played : {"A_RMO.ADX", "D_UNAVE.ADX", "ITEM_GET.ADX", "BOSS_03.ADX", "BOSS_04.ADX", "lumo_r_e.ADX",
                               "kart.adx", "t9_vorbe.adx", "d_sulv.adx"}) {
        BgmMarkHeard(played);
        EXPECT_EQ(BgmWasHeard(played), 1) << played;
    }
}

TEST_F(SoundTestNames, ATracksLineIsItsNameInCapitals) {
    struct Case {
        int music;
        const char* line;
    };
    const Case cases[] = {{0, "TITLE"}, {1, "ADVSNG 1"}, {MusicFileCount, ""}, {-1, ""}};
    for (const Case& c : cases) EXPECT_EQ(SoundTestTitle(c.music), c.line) << c.music;
}

} // namespace
} // namespace soundtestnames
