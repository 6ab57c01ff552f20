// The sound-system singleton and the debug settings loader, which share the
// renderer's start-up and shut-down.
#include "graphics/kw/KwRenderer.h"

#include "platform/runix/base/IniFile.h"
#include "platform/runix/base/Path.h"
#include "platform/sound/SoundManager.h"

namespace {
// Keeps one SoundSystem for the program, made by the first GetInstance and torn down by Shutdown,
// and loads ini files through a normalised path. Exists tests the pointer without creating
// anything, and a GetInstance after Shutdown builds a new system.
SoundSystem* KwSoundSystemInstance = nullptr;
} // namespace

SoundSystem* SoundSystem::GetInstance() {
    if (!KwSoundSystemInstance) {
        KwSoundSystemInstance = new SoundSystem;
        KwSoundSystemInstance->soundManager = Runix::Sound::CreateSoundManager();
        KwSoundSystemInstance->moviePlayer = nullptr;
    }
    return KwSoundSystemInstance;
}

bool SoundSystem::Exists() { return KwSoundSystemInstance != nullptr; }

void SoundSystem::Shutdown() {
    SoundSystem* system = KwSoundSystemInstance;
    if (!system) return;
    // The player is handed back to the sound manager, so this must come before the manager is
    // finished and deleted.
    if (system->moviePlayer) {
        system->moviePlayer->Stop();
        if (system->soundManager) system->soundManager->ReleaseMoviePlayer(system->moviePlayer);
        system->moviePlayer = nullptr;
    }
    if (system->soundManager) {
        system->soundManager->Finish();
        delete system->soundManager;
        system->soundManager = nullptr;
    }
    delete system;
    KwSoundSystemInstance = nullptr;
}

// A null argument gives the same code as a missing file.
int IniFileLoad(const char* path, Runix::Base::IniFile* ini) {
    if (!path || !ini) return Runix::Base::IniFile::kFileMissing;
    return ini->Load(Runix::Base::NormalizePath(path));
}
