// The speed family's effect texture lists and the choice of list and models.
#include "src/OBJECT/SpeedFx.h"

#include <gtest/gtest.h>

namespace {

// Checks the pure choice, with no player loaded. In these cases an 8 in either argument picks the
// girl's list and a 12 in either picks the metal double's, whatever the other argument says. The
// girl shares models 19 and 20 with the lead, while the metal double has models apart from the
// rival's.
TEST(SpeedEffectLists, TheChoiceFollowsTheCharacter) {
    struct Case {
        int characterId, modelKind, list, ball, dash;
    };
    const Case cases[] = {
        {0, 0, SpeedListLead, 19, 20},   {1, 1, SpeedListRival, 84, 85}, {0, 8, SpeedListGirl, 19, 20},
        {1, 12, SpeedListMetal, 436, 437}, {8, 0, SpeedListGirl, 19, 20}, {12, 1, SpeedListMetal, 436, 437},
        {2, 3, SpeedListRival, 84, 85},
    };
    for (const Case& c : cases) {
        const SpeedChoice got = SpeedChoiceOf(c.characterId, c.modelKind);
        EXPECT_EQ(got.list, c.list) << c.characterId << "/" << c.modelKind;
        EXPECT_EQ(got.ballModel, c.ball) << c.characterId << "/" << c.modelKind;
        EXPECT_EQ(got.dashModel, c.dash) << c.characterId << "/" << c.modelKind;
    }
}

} // namespace

#include "tests/spdfx/src/OBJECT/SpeedFxFixture.h"

#include <cstring>

namespace {

using spdfxtest::SpeedFxFixture;

// Watches list ownership from two sides: the holder tasks on level 0 and the texture memory
// itself. A list counts as held while a live "ManTex" task exists for it, and as loaded while its
// first texture has a memory entry.
class SpeedListsLoaded : public SpeedFxFixture {
protected:
    static int Holders() {
        int n = 0;
        Task* const head = TaskLevelHeads[0];
        // The level's tasks form a ring, so the walk ends when next comes back to the head. A task
        // whose exec is already TaskFree has ended though it is still linked, and is not counted.
        for (Task* t = head; t; t = t->next == head ? nullptr : t->next)
            if (t->name && std::strcmp(t->name, "ManTex") == 0 && t->exec != TaskFree) ++n;
        return n;
    }
    static bool Loaded(int list) { return SpeedList(list)->textures[0].memEntry != nullptr; }
};

// Both players the lead: one load, one holder; the list stays while either
// player lives and goes with the last one.
TEST_F(SpeedListsLoaded, BothPlayersTheLeadLoadTheListOnceAndReleaseItOnce) {
    // Taken as a baseline, since the count is by name and covers the holders of all lists; only
    // the difference shows what these loads added.
    const int before = Holders();
    Load(tavik::TavikLoad, 0);
    // The second Load replaces task_, so player 0's task has to be kept here to be freed first.
    Task* first = task_;
    Task* holder = SpeedListHolder(SpeedListLead);
    ASSERT_NE(holder, nullptr);
    EXPECT_TRUE(Loaded(SpeedListLead));
    Load(tavik::TavikLoad, 1);
    // The same pointer, not just a non-null one, shows that the second player joined the existing
    // holder instead of replacing it.
    EXPECT_EQ(SpeedListHolder(SpeedListLead), holder);
    EXPECT_EQ(Holders(), before + 1);
    EXPECT_EQ(SpeedEffectTexList(0), SpeedList(SpeedListLead));
    EXPECT_EQ(SpeedEffectTexList(1), SpeedList(SpeedListLead));

    TaskFree(first);
    EXPECT_EQ(SpeedListHolder(SpeedListLead), holder) << "player 1 still draws from it";
    EXPECT_TRUE(Loaded(SpeedListLead));
    TaskFree(task_);
    EXPECT_EQ(SpeedListHolder(SpeedListLead), nullptr);
    EXPECT_FALSE(Loaded(SpeedListLead));
    // With the last player gone the lookup for a player gives null, so a caller cannot count on
    // getting a list.
    EXPECT_EQ(SpeedEffectTexList(0), nullptr);
}

// The stage's end frees the holder, which gives the textures back.
TEST_F(SpeedListsLoaded, TheStagesEndReleasesTheList) {
    Load(tavik::NoctelLoad, 0);
    ASSERT_NE(SpeedListHolder(SpeedListRival), nullptr);
    EXPECT_TRUE(Loaded(SpeedListRival));
    // No player is freed by name here; the holder has to go as part of the general sweep and still
    // release its textures.
    TaskFreeAll();
    EXPECT_EQ(SpeedListHolder(SpeedListRival), nullptr);
    EXPECT_FALSE(Loaded(SpeedListRival));
}

// The girl and the metal double keep lists of their own, named as the lead's
// and the rival's.
TEST_F(SpeedListsLoaded, TheGirlAndTheMetalDoubleUseTheirOwnLists) {
    Load(YsaLoad, 0);
    EXPECT_NE(SpeedListHolder(SpeedListGirl), nullptr);
    // Checking that the lead's list has no holder shows that the girl's loader does not bring it
    // in as well, although the two share texture names.
    EXPECT_EQ(SpeedListHolder(SpeedListLead), nullptr);
    EXPECT_TRUE(Loaded(SpeedListGirl));
    EXPECT_EQ(SpeedEffectTexList(0), SpeedList(SpeedListGirl));
    Load(MetalTavikLoad, 1);
    EXPECT_NE(SpeedListHolder(SpeedListMetal), nullptr);
    EXPECT_EQ(SpeedListHolder(SpeedListRival), nullptr);
    EXPECT_EQ(SpeedEffectTexList(1), SpeedList(SpeedListMetal));
    EXPECT_STREQ(SpeedListArchive(SpeedListGirl), "YSA_EFFTEX");
    EXPECT_STREQ(SpeedListArchive(SpeedListMetal), "T_EFFTEX");
}

// Checks the name tables without loading anything. Entries 2 to 24 are the dash frames, numbered
// one below their entry, so entry 24 is dash23. Entries 25 and 26 are the charge pair: 01 and 02
// for the lead, 03 and 04 across the rival and the metal double.
TEST(SpeedEffectListNames, TheListsNameTheirTexturesInOrder) {
    struct Case {
        int list, entry;
        const char* name;
    };
    const Case cases[] = {
        {SpeedListLead, 0, "t_ball_a"},     {SpeedListLead, 1, "t_ball_b"},      {SpeedListLead, 2, "t_dash01"},
        {SpeedListLead, 24, "t_dash23"},    {SpeedListLead, 25, "lcharge01"},    {SpeedListLead, 26, "lcharge02"},
        {SpeedListRival, 0, "oc_ball_a"},   {SpeedListRival, 24, "oc_dash23"},   {SpeedListRival, 26, "lcharge04"},
        {SpeedListGirl, 2, "t_dash01"},     {SpeedListMetal, 25, "lcharge03"},   {SpeedListLead, 35, "vc_glight"},
        {SpeedListRival, 36, "vc_particle0"}, {SpeedListGirl, 37, "vc_ring"},    {SpeedListMetal, 38, "ef_firesum"},
    };
    for (const Case& c : cases) EXPECT_STREQ(SpeedListTextureName(c.list, c.entry), c.name) << c.list << "/" << c.entry;
    // Entry 38 is the last one, so 39 is the first past the end; it gives null, as does a list
    // number of 4.
    EXPECT_EQ(SpeedListTextureName(SpeedListLead, 39), nullptr);
    EXPECT_EQ(SpeedListTextureName(4, 0), nullptr);
}

} // namespace
