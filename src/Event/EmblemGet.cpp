// The emblem award module "EMBLEM_G": an empty task world with the common
// textures, in which the front end's award display runs until it has finished;
// then the mode machine goes back to the front end (next mode 2).
#include "src/Event/Event.h"

#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "src/FrontEnd.h"
#include "src/OBJECT/ObjectEffects.h"
#include "src/OBJECT/ObjectFramework.h"
#include "src/OBJECT/StageHuntObjects.h"
#include "src/adx/Bgm.h"
#include "src/land/Land.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

namespace {

ModuleRecord EmblemGetRecord = {{'E', 'M', 'B', 'L', 'E', 'M', '_', 'G'}, 5, EmblemGetStart, EmblemGetEnd,
                                EmblemGetFrame};

const TexArchivePair* EmblemGetArchives() {
    static const TexArchivePair archives[] = {{"efftex_common", &EffectCommonTexList},
                                              {"objtex_common", &ObjectCommonTexList},
                                              {nullptr, nullptr}};
    return archives;
}

} // namespace

void EmblemGetSelect() { ModuleRecordSet(&EmblemGetRecord); }

void EmblemGetStart() {
    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    TaskFreeAll();
    BgmTaskCreate();
    if (!ParticleTask) ParticleCoreCreate();
    FadeColor = 0;
    for (LightEntryEx& entry : LightTableEx) entry = {};
    // The cut-scene player's masks without the draw-control backup.
    ClearDisplayFlagMasks(4);
    TexArchiveListLoad(EmblemGetArchives(), nullptr);
    CreateGetEmblem();
    const KwFogSettings& fog = kwFogSettings();
    kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    ClockFrameCount = 0;
    ScreenEndByte = 1;
}

std::int32_t EmblemGetFrame() {
    PadStateRefresh();
    for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
    TaskDisplayAll();
    if (EmblemAwardBusy == 0) {
        NextMode = ModeToFrontEnd;
        return 1;
    }
    // The award and its congratulations step the screen fade themselves: a
    // fade-in here would hold the congratulations' fade-out for ever.
    return 0;
}

void EmblemGetEnd() {
    if (ParticleTask) ParticleCoreDelete();
    TexArchiveListFree(EmblemGetArchives(), nullptr);
    SeStopAll();
    SoundPaused = false;
    if (BgmTask) TaskFree(BgmTask);
    TaskFreeAll();
}

void EventRegister() {
    // The award scene's sparkles are the treasure hunt's.
    GetEmblemSparkle = [](const KwVector* position, const KwVector* velocity, float size) {
        SparklePtclCreate(position, velocity, size);
    };
    ModuleRegister("EVENT", nullptr, EventSelect);
    ModuleRegister("EMBLEMGET", nullptr, EmblemGetSelect);
}
