#pragma once
// The sample stage's treasure hunt: its own set file ("set0002_gem", see
// tools/mksample/GemSetFiles.h) with the gem pieces and a search box, placed through the
// stage's hunt object list, the stage's closed paths for travelling pieces
// (one square), and slots 3 and 4 of the stage hook table (run-time pieces
// and the gem-found sign), filled at the stage's start and cleared at its end.
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/set/SetObject.h"
#include "tools/mksample/GemSetFiles.h"
#include "tests/support/PlacedSetFile.h"

namespace samplestage {

struct GemObjects {
    static constexpr ObjectListRow rows[mksample::GemRowCount] = {
        {TaskWithWork, 2, ObjectClipGemPiece | ObjectClipFirstPass, 0.0f, ObjectGem, "GEM"},
        {TaskWithWork, 2, ObjectClipGemPiece | ObjectClipFirstPass | ObjectClipOwnDistance, 16000000.0f, ObjectGem,
         "GEM_F"},
        {TaskWithWork, 2, 0, 0.0f, SearchBoxInit, "SCHBOX"},
    };
    static constexpr ObjectList list = {mksample::GemRowCount, rows};
    // A square of side 80 round its centre, travelled by path pieces.
    static constexpr float squarePoints[4][3] = {{-40, 0, -40}, {40, 0, -40}, {40, 0, 40}, {-40, 0, 40}};
    static constexpr StagePath square = {0, 4, 320.0f, squarePoints};
    static constexpr const StagePath* paths[1] = {&square};
    static inline SetFile* file = nullptr;

    static bool Start() {
        EpTaskCreate(128, nullptr);
        ParticleCoreCreate();
        GemHooksInstall();
        StagePathTable = {1, paths};
        return odytest::PlaceSetFile(file, "set0002_gem", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
        StagePathTable = {-1, nullptr};
        GemHooksRemove();
    }
};

} // namespace samplestage
