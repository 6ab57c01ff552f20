#pragma once
// The third set's enemies on the sample stage, placed from the tool-built set
// file set0002_e3 by their own placement list (rows "E PATH", "E ORPEL",
// "E QEV", "E GOLD", "E OV", "E YOLM").
#include "src/Enemy/gold/Gold.h"
#include "src/Enemy/orpel/Orpel.h"
#include "src/Enemy/ov/Ov.h"
#include "src/Enemy/path/PathEnemy.h"
#include "src/Enemy/qev/Qev.h"
#include "src/Enemy/yolm/Yolm.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"
#include "tests/support/SampleStage.h"

#include <filesystem>
#include <string>

namespace enemy3stage {

inline constexpr ObjectListRow Enemy3Rows[] = {
    PathEnemyObjectRows[0],
    OrpelObjectRows[0],
    QevObjectRows[0],
    GoldObjectRows[0],
    OvObjectRows[0],
    YolmObjectRows[0],
};

struct Enemy3Objects {
    static constexpr ObjectList list = {sizeof(Enemy3Rows) / sizeof(Enemy3Rows[0]), Enemy3Rows};
    static inline SetFile* file = nullptr;
    static bool Start() { return odytest::PlaceSetFile(file, "set0002_e3", list); }
    static void End() { odytest::RemoveSetFile(file); }
};

// Copies the tool-built set file pair `name` into a run's resource folder.
inline void CopySetFiles(const std::filesystem::path& runDir, const char* name) {
    for (const char* suffix : {"_s.bin", "_u.bin"}) {
        const std::string file = std::string(name) + suffix;
        std::filesystem::copy_file(odytest::SampleRoot() / "resource" / "gd_PC" / file,
                                   runDir / "resource" / "gd_PC" / file);
    }
}

// Every task of every level and their children, depth first.
inline void VisitAllTasks(void (*visit)(Task*)) {
    struct Ring {
        static void Walk(Task* head, void (*v)(Task*)) {
            for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
                v(t);
                if (t->child) Walk(t->child, v);
            }
        }
    };
    for (int level = 0; level < TaskLevelCount; ++level) Ring::Walk(TaskLevelHeads[level], visit);
}

} // namespace enemy3stage
