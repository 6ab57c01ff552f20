#pragma once
// The sample stage's reading corner (its set file "set0002_msg", see
// tools/mksample/MessengerFiles.h): a hint box ahead of the runner's start and
// a guide messenger on a lane beside it. A
// test hangs Start and End on the stage's onStart and onEnd, and copies the
// files the corner reads into its folder with CopyFiles.
#include "src/OBJECT/HintBox.h"
#include "src/OBJECT/StageMessenger.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"
#include "tests/support/TestSupport.h"
#include "tools/mksample/MessengerFiles.h"
#include "tests/support/PlacedSetFile.h"

#include <filesystem>
#include <string>

namespace samplestage {

struct MessengerObjects {
    static constexpr ObjectListRow rows[3] = {
        {TaskWithWork, 2, 0, 0.0f, ObjectHintBox, "HINTBOX"},
        {TaskWithWork | TaskWithVelocityWork, 2, 0, 0.0f, ObjectMessenger, "MSGER"},
        {TaskWithWork | TaskWithVelocityWork, 2, 0, 0.0f, ObjectMessenger, "MSGER_F"},
    };
    static constexpr ObjectList list = {3, rows};
    static inline SetFile* file = nullptr;
    static inline bool started = false;
    static void Start() {
        started = odytest::PlaceSetFile(file, "set0002_msg", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
    }
    // The corner's set files, the stage's hint and messenger texts and the fonts,
    // from the sample tree into a test's resource folder.
    static void CopyFiles(const std::filesystem::path& gd) {
        namespace fs = std::filesystem;
        const fs::path from = odytest::SampleRoot() / "resource" / "gd_PC";
        const auto copy = [&](const std::string& name) {
            fs::create_directories((gd / name).parent_path());
            fs::copy_file(from / name, gd / name, fs::copy_options::overwrite_existing);
        };
        for (const char* name : {"set0002_msg_s.bin", "set0002_msg_u.bin", "bh0002e.prs", "efmsgfont_kanji24.bin",
                                 "efmsgfont_ascii24S.bin", "efmsgfont_ascii24E.bin", "sikake_02_128.GVR", "sikake_03_64.GVR",
                                 "sikake_04_64.GVR", "sikake_11_64.GVR", "sikake_12_64.GVR"})
            copy(name);
        for (const char* folder : {"Message/", "MessageK/"})
            for (const char* name : {"mhsyse.prs", "mhsysj.prs", "mh0002e.prs"}) copy(std::string(folder) + name);
    }
};

} // namespace samplestage
