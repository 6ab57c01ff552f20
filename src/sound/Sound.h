#pragma once
// What other subsystems call of the game's sound.
//
//   src/sound/SeSlot.h     sound effects by effect id: SeRequest, SeRequestAt, SeLoop, SeLoopAt,
//                          SeRequestTimed, ..., SeLoopOnTask, SeRequestRing, SePlayToEnd, SeStop*,
//                          SeSet*, SeStopAll; SeUpdate (every frame); SoundPause, SoundResume,
//                          SoundActivate / SoundResumeOnFocus
//   src/sound/SoundBank.h  SoundInit / SoundShutdown; SeBankLoad (stage modules, with their
//                          table 5), SeBankStage, SeBankMenu, SeBankLoadEvent, SeBankLoadFull,
//                          SeBankLoadWithVoices, SeVoiceBankLoad, SeBankClear; the common tables
//   src/sound/SoundCue.h   the cue manager (players, commands, SoundCueFrame), SoundMonoToggle,
//                          SoundMonoApply
//   src/sound/EventSeq.h   the event sound sequencer (started by effect id 0 of a cut-scene bank)
//   src/adx/Bgm.h          music (BgmTaskCreate, BgmPlayIfNew, BgmPlayOrDefer, BgmChange, fades,
//                          pause), JinglePlay, voices (VoicePlay, VoiceRequest, VoiceStopAll),
//                          the stream channel helpers (StreamOpen, StreamClose,
//                          StreamStartChannel / StreamRestartAtVolume), heard-music bits
//   src/sound/SoundHooks.h the hooks the camera, game state, story openings, read-error
//                          warning, player and front end fill in
#include "src/adx/Bgm.h"
#include "src/sound/EventSeq.h"
#include "src/sound/SeSlot.h"
#include "src/sound/SoundBank.h"
#include "src/sound/SoundCue.h"
#include "src/sound/SoundHooks.h"
