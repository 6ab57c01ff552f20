#pragma once
// The real game played headless on the sample stage as a demo whose records
// script the first player's pad: a fresh program's modes, the sample stage
// module registered with the players connected as at program start, the demo
// file written into the test's working folder, and the frames played until
// the test's script says it is done.
#include <gtest/gtest.h>

#include "src/FrontEndInternal.h"
#include "src/main_gc/DataDll.h"
#include "src/main_gc/Game.h"
#include "src/figure/grumbols/Grumbols.h"
#include "src/figure/tavik/Tavik.h"
#include "src/player/PlayerCore.h"
#include "src/Text/MsgFile.h"
#include "tests/support/BarePlayer.h"
#include "tests/support/SampleStage.h"
#include "tests/support/TestSupport.h"

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace odytest {

// The legs of a scripted run: each lasts its frames; after the last the stage
// ends (game over). Advance() is called once per update and is true on the
// update a leg starts (the test then places the player for it).
inline bool DemoLegAdvance(int& leg, int& frame, int count, const std::function<int(int)>& framesOf) {
    ++frame;
    if (leg >= 0 && frame < framesOf(leg)) return false;
    ++leg;
    frame = 0;
    if (leg < count) return true;
    StageEndRequest = EndGameOver;
    return false;
}

// The demo records of a leg script: the two records before play, each leg's
// frames as `record(leg, frame)` makes them, then 200 still records.
template <class Leg, class Make>
std::vector<DemoRecord> DemoLegScript(const Leg* legs, int count, Make record) {
    std::vector<DemoRecord> records(2, DemoRecord{});
    for (int l = 0; l < count; ++l)
        for (int i = 0; i < legs[l].frames; ++i) records.push_back(record(legs[l], i));
    records.resize(records.size() + 200, DemoRecord{});
    return records;
}

struct DemoLegs {
    int leg = -1;
    int frame = 0;
    bool Advance(int count, const std::function<int(int)>& framesOf) {
        return DemoLegAdvance(leg, frame, count, framesOf);
    }
    bool Done(int count) const { return leg >= count; }
};

class DemoStageRun : public ::testing::Test {
protected:
    void SetUp() override {
        std::filesystem::create_directories(dir.path() / "resource" / "gd_PC");
        samplestage::Stage::Reset();
        samplestage::Stage::playerOnLand = true;
        samplestage::Register();
        FrontEndRegister();
        odytest::BarePlayerConnect();  // the stage's character loads make bare players,
        TavikConnect();   // the speed family's lead and rival as ids 0 and 1
        GameMode = 0;
        GameEndLatch = 0;
        DemoMode = 0;
        TitleSeen = TitleEntryKind = TitleReturnRequest = 0;
        AdvertiseCounter = AdvertiseSkip = 0;
        NextMode = 0;
        // An earlier run of this process may have left its stage without the
        // end, still holding that stage's hint texts in its own language.
        HintTextsFree();
        // Nor has it let go of that stage's table of hunt hints, through
        // which the sample stage's hunt would filter its hiding places.
        CurrentHintTable = nullptr;
        // Each run's bout is a fresh match's first.
        TwoPlayerBoutWins[0] = TwoPlayerBoutWins[1] = 0;
    }
    void TearDown() override {
        samplestage::Stage::Reset();
        samplestage::Unregister();
    }
    // Runs that exercise the player core's own moves play the bare player as
    // the lead, whose steps and rows they know, instead of the speed family.
    static void LeadIsBarePlayer() {
        PlayerHooks.loaders[0] = [](int slot) { BarePlayerLoad(0, slot); };
    }

    // The stage's demo file (demo02.bin) of these records.
    void WriteDemo(const std::vector<DemoRecord>& records) {
        std::copy(records.begin(), records.end(), DemoRecords);
        std::vector<std::uint8_t> image(records.size() * DemoFileRecordSize);
        DemoEncode(image.data(), static_cast<int>(records.size()));
        dir.write("resource/gd_PC/demo02.bin", std::string(image.begin(), image.end()));
    }

    // The game started in the test's folder (beforeEntry runs right after the
    // start-up), the sample stage entered as a demo, and frames played until
    // done() once play has begun, at most `limit`; then the game shut down.
    // False when the data library did not load or a frame failed.
    // `character` plays the first player. With `demo` false the stage is
    // entered for play instead (the test's frame hook then sets the sticks).
    bool Play(const std::function<bool()>& done, int limit, const std::function<void()>& beforeEntry = {},
              int character = 0, bool demo = true) {
        {
            ScopedCwd sample(SampleRoot());
            if (DataDllLoad() != 1) return false;
        }
        ScopedCwd cwd(dir.path());
        GameStartup();
        if (beforeEntry) beforeEntry();
        FrontEndQueueStage(samplestage::kSampleStageNumber, character, demo);
        bool played = false, ok = true;
        for (int frame = 0; frame < limit; ++frame) {
            if (GameRunFrame() != 0) {
                ok = false;
                break;
            }
            if (GameMode == ModeStagePlay || GameMode == ModeDemoPlay) played = true;
            if (played && done()) break;
        }
        GameShutdown();
        DataDllRelease();
        return ok;
    }

    TempDir dir;
};

} // namespace odytest
