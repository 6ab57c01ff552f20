#pragma once
// The player tests that listen: the game's sound and music task running, so
// that voices wait on the voice channels, effects in the slots and jingles in
// their tasks.
#include "tests/playercore/src/player/PlayerTestSupport.h"

#include "src/adx/Bgm.h"
#include "src/sound/SeSlot.h"
#include "src/sound/Sound.h"

#include <cstring>
#include <vector>

namespace playertest {

class PlayerSoundTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        SoundInit();
        // Every character effect id (table 3 and table 2) plays.
        static const SeDescriptor rows[256] = {};
        static const SeTable table = {256, rows};
        SeWorkData->tables[2] = SeWorkData->tables[3] = &table;
        ASSERT_EQ(BgmTaskCreate(), 1);
        Quiet();
    }
    void TearDown() override {
        BgmTaskEnd();
        TaskFreeAll();
        SoundShutdown();
        PlayerTest::TearDown();
    }
    static void Quiet() {
        SeSlotsClear();
        if (MusicWork)
            for (VoiceChannel& v : MusicWork->voices) v.requested = v.lastStatus = -1;
    }
    static std::vector<int> Voices() {
        std::vector<int> voices;
        for (const VoiceChannel& v : MusicWork->voices)
            if (v.requested >= 0) voices.push_back(v.requested);
        return voices;
    }
    static std::vector<int> Effects() {
        std::vector<int> ids;
        for (const SeSlot& slot : SeWorkData->slots)
            if (slot.id >= 0) ids.push_back(slot.id);
        return ids;
    }
    // Jingle tasks asked for this test, by name.
    static int Jingles(const char* name) {
        int n = 0;
        for (Task* t = TaskLevelHeads[2]; t;) {
            if (t->exec == JingleTask && t->userData.pointer &&
                std::strcmp(static_cast<const char*>(t->userData.pointer), name) == 0)
                ++n;
            t = t->next;
            if (t == TaskLevelHeads[2]) break;
        }
        return n;
    }
};

} // namespace playertest
