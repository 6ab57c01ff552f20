#include "src/misc/Misc.h"

#include "src/Text/Message.h"
#include "src/Text/MsgWindow.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwViewport.h"
#include "platform/sound/SoundKit.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/sound/StreamVoice.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/OBJECT/Object.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/Sound.h"

#include <algorithm>
#include <string>

std::uint8_t ReadErrorCode = 0;
std::uint32_t GameStartedFlag = 0;
std::uint8_t DiscWarnFlags[2] = {0, 0};

namespace {
std::uint8_t ReadErrorSavedKind = 0;

// The music work has started its stream on channel 0 (playing, fading or paused
// since; a start still counting down has not).
bool ReadErrorMusicStarted() { return MusicWork && MusicWork->player && MusicWork->state != 0; }
} // namespace

void ReadErrorInstall() {
    BgmReadErrorCheckHook = ReadErrorCheck;
    GameStartedFlag = 1;
    DiscWarnFlags[0] = DiscWarnFlags[1] = 0;
    ReadErrorCode = 0;
}

void ReadErrorKindSet(int request) {
    if (CardWarningByte < 20 || CardWarningByte > 23) ReadErrorSavedKind = CardWarningByte;
    if (request == 11) {
        CardWarningByte = 22;
        ReadErrorCode = 236;
    } else if (CardWarningByte == 22) {
        ReadErrorCode = 236;
    }
}

std::int32_t StreamErrorTest() {
    std::int32_t failed = 0;
    if (ReadErrorMusicStarted()) {
        StreamSoundSystem* streams = StreamSoundSystem::GetInstance();
        Runix::Sound::StreamVoice* player = streams && streams->initialised ? streams->Channel(0) : nullptr;
        if (!player || player->GetState() == Runix::Sound::kVoiceError) failed = 1;
    }
    // The two voice channels that voices are played on. A handle keeps reporting its
    // error until it is stopped, which the warning does (VoiceStopAll) once shown.
    if (MusicWork) {
        for (int ch = 0; ch < 2; ++ch) {
            Runix::Sound::AdxStream* handle = MusicWork->voices[ch].handle;
            if (handle && handle->GetStatus() == Runix::Sound::kAdxStatusError) failed = 1;
        }
    }
    return failed;
}

void ReadErrorCheck() {
    const bool cutScene = GameMode == ModeCutScene && ModuleHookTable[10];
    const std::intptr_t cutState = cutScene && ModuleHookTable[11] ? ModuleHookTable[11](0) : 0;
    const int request = (StreamErrorTest() == 1 || cutState == 4) ? 11 : 6;
    ReadErrorKindSet(request);
    if (ReadErrorCode == 0) return;
    // A cut scene the error stopped is replayed from its loading.
    if (cutScene) EventInterruptRequest = 1;
    VibStopAll();
    SoundPause();
    if (cutScene) ModuleHookTable[10](1);
    if (request == 11) {
        ReadErrorKindSet(11);
        ReadErrorScreenDraw();
    }
    if (!DiscWarnFlags[0] && !DiscWarnFlags[1]) PadStateRefreshLite();
    if (cutScene && ModuleHookTable[13]) ModuleHookTable[13](0);
    ReadErrorCode = 0;
    CardWarningByte = ReadErrorSavedKind;
    if (cutScene) ModuleHookTable[10](0);
    if (request == 11) {
        // The music starts its file again; voices are not taken up again.
        if (ReadErrorMusicStarted()) StreamRestartAtVolume(0);
        VoiceStopAll();
    }
    SoundResume();
}

void ReadErrorScreenDraw() {
    // The warning draws on the whole screen with its own perspective (70 degrees,
    // 4:3); the screen set-up in use comes back afterwards.
    SaveViewport();
    ResetViewport();
    kwSetProjection(1.3333334f, 1.0f, 100000.0f, 12743);
    const char* text = MessageCardWarningText(20) ? MessageCardWarningText(20) : "";
    // A window of its own, centred on the screen; its layers at the depths of
    // the game's message window.
    constexpr float windowDepth = -1.2f;
    EfMsgTex window;
    EfMsgTexCreateOwnBuffer(&window, text, TextLanguage);
    if (window.pixels) {
        window.x = static_cast<std::uint16_t>(std::max(0, 320 - window.boxWidth / 2));
        window.y = static_cast<std::uint16_t>(std::max(0, 240 - window.boxHeight / 2));
        window.bandY = window.y;
        window.textColour = 0xFFE0E0E0u;
        window.shadeColour = 0xFF503010u;
        window.bandColour = 0xC0B46C28u;
        for (int i = 0; i < 2; ++i) EfMsgWndFrameDrawAt(&window, windowDepth);
    }
    EfMsgTexFreeOwnBuffer(&window);
    if (window.textureId) EfMsgTexIdFree(window.textureId);
    EfMsgTexRelease(&window);
    RestoreViewport();
}
