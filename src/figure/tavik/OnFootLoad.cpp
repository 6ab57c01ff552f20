// What the sidekick's and the villain's loads and destructors share: the
// files every character on foot keeps.
#include "src/figure/tavik/OnFoot.h"

#include "src/main_gc/GameMemory.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/texture/TexArchive.h"

// The three file pointers are overwritten without freeing what they held; OnFootRelease is the
// counterpart that frees them and sets them to null.
void OnFootLoadFiles(CharacterWork* cw, int lifeIcon, TexList** textures, PlayerFile** model, PlayerFile** motion,
                     const char* textureArchive, const char* modelName, const char* motionName) {
    *textures = TexListFromArchive(textureArchive);
    huddraw::HudLifeIconLoad(lifeIcon);
    *model = PlayerModelFileLoad(modelName);
    *motion = PlayerMotionFileLoad(motionName);
    // The play state is reset after the motion file is loaded and before the first update, which
    // therefore starts from state 0.
    cw->motion.playState = 0;
    PlayerMotionUpdate(&cw->motion);
}

void OnFootRelease(Task* task, CharacterWork* cw, TexList** textures, PlayerFile** model, PlayerFile** motion,
                   const char* sourceFile) {
    PlayerTeardownWork(cw);
    // Sounds are stopped by their owner, the task's work, so a task without work skips this.
    if (task->work) SeStopByOwner(task->work);
    if (*textures) {
        // The list's textures are released while the list itself still exists; its memory goes
        // afterwards.
        TexListRelease(*textures);
        MemFree(*textures, sourceFile, 240);
        *textures = nullptr;
    }
    PlayerModelFileFree(*model);
    PlayerMotionFileFree(*motion);
    *model = nullptr;
    *motion = nullptr;
}
