#pragma once
// Shared set-up of the stage-dressing tests: the stage flow reset, the draw log
// cleared and the dressing state back to its start. The fixture records draws.
#include "tests/support/FlowTestSupport.h"

#include "graphics/kw/KwTexTable.h"
#include "src/Text/MissionText.h"
#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/OBJECT/Object.h"
#include "src/misc/MiniEvent.h"
#include "src/misc/Misc.h"

#include "src/score/Score.h"
#include "tests/support/DrawRecording.h"
#include "tests/support/TestSupport.h"
#include "tools/texture/TexArchiveBuild.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dressingtest {

inline void ResetDressing() {
    flowtest::ResetFlow();
    MissionTextFree();
    MiniEventReset();
    StoryReset();
    dressdraw::DrawLogClear();
    dressdraw::ArchivesAsked().clear();
    OverlayVisible = 1;
    TextLanguage = 1;
    KeyboardPrompts = 1;
}

// A texture pack "prs\<name>.pak" of `count` plain 4 x 4 pictures, global indices
// from firstIndex.
inline void DressingPackWrite(odytest::TempDir& dir, const std::string& name, std::uint32_t firstIndex, int count) {
    std::vector<texbuild::PakTextureRecord> records;
    std::vector<texbuild::TexturePackFile> files;
    for (int i = 0; i < count; ++i) {
        const std::string picture = name + "_" + std::to_string(i);
        records.push_back({picture, firstIndex + static_cast<std::uint32_t>(i), {}});
        files.push_back({picture + ".dds", texbuild::DdsArgb(4, 4, std::vector<std::uint32_t>(16, 0xFF808080u))});
    }
    dir.write("resource/gd_PC/prs/" + name + ".pak",
              texbuild::TexturePackImage(name, texbuild::PakTextureInfoTable(records), files));
}

// The dressing tests run in a folder holding the pictures of the title cards of
// stages 13 and 71 (stage 4 has none), the mission pictures of "TK" and "ZR" and the
// winner screen.
class Dressing : public ::testing::Test {
protected:
    void SetUp() override {
        // The dressing runs over the game's services, as after the game start.
        GameConnectLowerLayers();
        ResetDressing();
        kwInitTextureMemTable();
        kwInitTextureInfoTable();
        DressingPackWrite(pictures_, "stg_title13", 0x7000, 1);
        DressingPackWrite(pictures_, "stg_title71", 0x7010, 1);
        DressingPackWrite(pictures_, "MISSIONTEX_TK", 0x7020, 5);
        DressingPackWrite(pictures_, "MISSIONTEX_TK2", 0x7030, 1);
        DressingPackWrite(pictures_, "MISSIONTEX_ZR", 0x7040, 5);
        DressingPackWrite(pictures_, "MISSIONTEX_ZR2", 0x7050, 1);
        DressingPackWrite(pictures_, "GAME2PTEX", 0x7060, 1);
        if (!picturesCwd_) picturesCwd_ = std::make_unique<odytest::ScopedCwd>(pictures_.path());
    }
    void TearDown() override {
        ResetDressing();
        kwResetTextureTables();
        // The folder is left when the fixture ends, after any folder a derived fixture entered.
    }
    // One logic update and one drawing of every task level.
    static void Update(int times = 1) {
        for (int i = 0; i < times; ++i) {
            TaskRunLevels();
            TaskDisplayAll();
            MemDeferredRelease(0);
        }
    }
    odytest::DrawRecording recording_;
    odytest::TempDir pictures_;
    std::unique_ptr<odytest::ScopedCwd> picturesCwd_;
};

} // namespace dressingtest
