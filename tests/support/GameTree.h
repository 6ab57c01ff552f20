#pragma once
// A working folder whose resource tree is the sample tree's except for its own
// save folder: the game reads the sample data through links, and the saves it
// makes or deletes there never reach the sample tree.
#include "platform/runix/base/PathResolver.h"
#include "tests/support/TestSupport.h"

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <string>

namespace odytest {

class GameTree {
public:
    // The sample saves named in `saves` ("TAVIK2B__S01", ...) are copied in.
    explicit GameTree(std::initializer_list<const char*> saves = {}) {
        namespace fs = std::filesystem;
        const fs::path sample = SampleRoot();
        const fs::path gd = root() / "resource" / "gd_PC";
        fs::create_directories(gd / "SAVEDATA");
        for (const fs::directory_entry& entry : fs::directory_iterator(sample / "resource" / "gd_PC")) {
            if (entry.path().filename() == "SAVEDATA") continue;
            fs::create_symlink(entry.path(), gd / entry.path().filename());
        }
        if (fs::exists(sample / "Config")) fs::create_directory_symlink(sample / "Config", root() / "Config");
        for (const char* save : saves)
            fs::copy_file(sample / "resource" / "gd_PC" / "SAVEDATA" / save, saveFolder() / save);
        Runix::Base::ForgetPathCache();
    }
    ~GameTree() { Runix::Base::ForgetPathCache(); }
    const std::filesystem::path& root() const { return dir_.path(); }
    std::filesystem::path saveFolder() const { return root() / "resource" / "gd_PC" / "SAVEDATA"; }
    std::filesystem::path save(int number) const {
        char name[16];
        std::snprintf(name, sizeof name, "TAVIK2B__S%02d", number);
        return saveFolder() / name;
    }

private:
    TempDir dir_;
};

} // namespace odytest
