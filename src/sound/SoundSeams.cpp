/*
 * Defines the pointers through which sound code reaches other subsystems, each function hook
 * starting on a local default. These report no view, zero or nothing done, except the clock, which
 * reads the frame timer.
 */
#include "src/sound/SoundSeams.h"

#include "platform/app/FrameTimer.h"

namespace {

bool SoundSeamNoView(int, SeListener*) { return false; }
int SoundSeamNoGameState() { return 0; }
std::uint32_t SoundSeamHowToPlayClosed() { return 0; }
int SoundSeamNoStoryIntro() { return 0; }
void SoundSeamNoReadErrorCheck() {}
void SoundSeamNoCharacterBanks(int, int) {}
double SoundSeamFrameClock() {
    FrameTimer* timer = FrameTimer::GetInstance();
    // Time stands at 0 while no frame timer exists.
    return timer ? timer->clock.ElapsedMs() : 0.0;
}

} // namespace

bool (*SeListenerViewHook)(int, SeListener*) = SoundSeamNoView;
int (*SoundGameStateHook)() = SoundSeamNoGameState;
std::uint32_t (*SoundHowToPlayOpenHook)() = SoundSeamHowToPlayClosed;
int (*BgmStoryIntroStageHook)() = SoundSeamNoStoryIntro;
void (*BgmReadErrorCheckHook)() = SoundSeamNoReadErrorCheck;
void (*SeCharacterBanksHook)(int, int) = SoundSeamNoCharacterBanks;
const char* const* BgmMusicFileList = nullptr;
int BgmMusicFileCount = 0;
double (*SeqClockMsHook)() = SoundSeamFrameClock;
