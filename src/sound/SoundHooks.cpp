/*
 * Gives the sound code's hooks their starting values, so that it can call each function hook
 * without a null test before the owning layer has set it. Most defaults do nothing or answer zero.
 */
#include "src/sound/SoundHooks.h"

#include "platform/app/FrameTimer.h"

namespace {

bool SoundHookNoView(int, SeListener*) { return false; }
int SoundHookNoGameState() { return 0; }
std::uint32_t SoundHookHowToPlayClosed() { return 0; }
int SoundHookNoStoryIntro() { return 0; }
void SoundHookNoReadErrorCheck() {}
void SoundHookNoCharacterBanks(int, int) {}
double SoundHookFrameClock() {
    FrameTimer* timer = FrameTimer::GetInstance();
    return timer ? timer->clock.ElapsedMs() : 0.0;
}

} // namespace

bool (*SeListenerViewHook)(int, SeListener*) = SoundHookNoView;
int (*SoundGameStateHook)() = SoundHookNoGameState;
std::uint32_t (*SoundHowToPlayOpenHook)() = SoundHookHowToPlayClosed;
int (*BgmStoryIntroStageHook)() = SoundHookNoStoryIntro;
void (*BgmReadErrorCheckHook)() = SoundHookNoReadErrorCheck;
void (*SeCharacterBanksHook)(int, int) = SoundHookNoCharacterBanks;
// Null until set, so readers must go by the count.
const char* const* BgmMusicFileList = nullptr;
int BgmMusicFileCount = 0;
double (*SeqClockMsHook)() = SoundHookFrameClock;
