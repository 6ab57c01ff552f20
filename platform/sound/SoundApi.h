#pragma once
// What the rest of the game calls of the sound and movie layer.
//
// Start-up and shut-down (application):
//   StreamSoundSystem::SetInitTarget(instance, window);   // optional
//   StreamSoundSystem::GetInstance()->Init();             // after the input set-up
//   soundManager = Runix::Sound::CreateSoundManager();     // held by the sound-system singleton
//   soundManager->Init(instance, window);
//   ... soundManager->Finish(); StreamSoundSystem::GetInstance()->Finish(); delete soundManager;
//   When no output device opens, "DirectSound Create Failed!" is shown once and
//   every voice or movie-player creation answers null: the game runs silent.
//
// Every frame (also on skipped frames): StreamSoundSystem::GetInstance()->streamManager->Server()
// while initialised, and soundManager->Server().
//
// Music and streams: channel n of StreamSoundSystem holds a Runix::Sound::StreamVoice made by
//   streamManager->CreateVoiceFromFile("./resource/gd_PC/ADX/" + name, nullptr) (or CreateVoice());
//   voice->Play(0), SetVolume(0.65f), Pause/Resume/Stop/Close, GetState();
//   streamManager->ReleaseVoice(voice) frees it at the next Server.
//   ADX loop points in the file header loop the music; streams decode ahead on their own
//   thread, so music keeps playing while the main thread waits on a load.
//
// Voice archives and raw stream players (the game's voice channels):
//   Runix::Sound::Kit::LoadAfsPartition(30, path); Kit::AfsPartitionStatus(30) (3 loaded, 4 failed);
//   Runix::Sound::AdxStream::Create(2, work, size) -> StartAfs(30, fileId), GetStatus(),
//   Stop(), Pause(on), SetOutVolume(tenthsDb); AdxStream::Destroy(stream).
//
// Movies: player = soundManager->CreateMoviePlayer(); player->OpenFile(path, nullptr);
//   player->Play(flags); each frame after soundManager->Server(), draw player->GetFrameTexture()
//   (render core hooked in through Runix::Movie::SetMovieTextureHooks) or the CPU frame
//   player->GetFrame(); soundManager->ReleaseMoviePlayer(player) when done.
#include "platform/sound/MoviePlayer.h"
#include "platform/sound/SoundKit.h"
#include "platform/sound/SoundManager.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/sound/StreamVoice.h"
