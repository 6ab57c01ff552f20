/*
 * Plays cues from loaded sheets through one stream player per index. Callers mostly record changes
 * in a player's command record, and SoundCueFrame applies the flagged ones once per frame, then
 * hands each player's settings to its stream. The pan, pause and stop calls that act at once skip
 * the record, so a change still recorded there takes effect after them. The players read cue bytes
 * straight from the sheets' memory, so they are stopped before a sheet is freed. The functions
 * that go through SoundCueManagerInstance do nothing while it is null.
 */
#include "src/sound/SoundCue.h"

#include "platform/sound/SoundKit.h"
#include "platform/sound/StreamVoice.h"
#include "src/adx/Bgm.h"
#include "src/file_ctl/FileCtl.h"
#include "src/misc/Diagnostic.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/EventSeq.h"

#include <algorithm>
#include <cmath>

SoundCueManager* SoundCueManagerInstance = nullptr;

// A cue player of the kit: a stream player started on a cue's ADX bytes, with the
// volume, pitch and pan the commands set, handed over at every update.
class SoundCuePlayer {
public:
    SoundCuePlayer() {
        stream_ = Runix::Sound::AdxStream::Create(2, work_, int(sizeof work_));
    }
    ~SoundCuePlayer() { Runix::Sound::AdxStream::Destroy(stream_); }

    void SetCue(int cue, const SoundCueSheet* sheet, int sheetNumber) {
        cue_ = cue;
        sheet_ = sheet;
        sheetNumber_ = sheetNumber;
    }
    // Plays the cue chosen by the last SetCue. When the sheet is empty or lacks that cue, the
    // stream is stopped, so the earlier cue does not go on sounding; the attempt still counts in
    // starts_.
    void Start() {
        ++starts_;
        paused_ = false;
        if (!stream_) return;
        stream_->Pause(0);
        const CueSheetEntry* e = sheet_ && sheet_->data ? sheet_->index.Find(cue_) : nullptr;
        if (!e) {
            stream_->Stop();
            return;
        }
        // Settings go over before the data does, so the new cue does not begin with the volume,
        // pitch or pan of the one before.
        Update();
        stream_->StartMemory(sheet_->data + e->offset, int(e->size));
    }
    void Stop() {
        if (stream_) stream_->Stop();
    }
    // The setters only store their value; the stream gets it at the next Update.
    void SetVolume(float v) { volume_ = v; }
    void SetPitch(float cents) { pitch_ = cents; }
    void SetPan(float angle, float spread) {
        pan_ = angle;
        spread_ = spread;
    }
    void SetSendLevel(float level) { sendLevel_ = level; }
    void Pause(bool on) {
        paused_ = on;
        if (stream_) stream_->Pause(on ? 1 : 0);
    }
    bool IsPaused() const { return paused_; }
    // 1 preparing, 2 playing, 0 otherwise.
    int Status() {
        if (!stream_) return 0;
        switch (stream_->GetStatus()) {
        case Runix::Sound::kAdxStatusHeader:
        case Runix::Sound::kAdxStatusPreparing: return 1;
        case Runix::Sound::kAdxStatusPlaying:
        case Runix::Sound::kAdxStatusDecodeEnd: return 2;
        default: return 0;
        }
    }
    // Hands the volume, pitch and pan over to the stream. Runs for every player every
    // frame, so only what changed since the last hand-over goes to the kit (each
    // setting takes the mixer's lock; a start or stop keeps them).
    void Update() {
        if (!stream_) return;
        if (!handed_ || volume_ != handedVolume_) {
            // The kit's level is a fraction of full scale; our mixer cannot go above it.
            stream_->SetOutVolume(Runix::Sound::VolumeToAttenuation(volume_));
            handedVolume_ = volume_;
        }
        if (!handed_ || pitch_ != handedPitch_) {
            stream_->SetPitch(0, int(std::lround(pitch_)));
            handedPitch_ = pitch_;
        }
        if (!handed_ || pan_ != handedPan_) {
            // The angle becomes a point on a circle of radius 128: 0 degrees gives (0, 128), 30
            // gives (64, 111) and -90 gives (-128, 0).
            const double rad = double(pan_) * M_PI / 180.0;
            stream_->Set3DPan(int(std::lround(std::sin(rad) * 128.0)), int(std::lround(std::cos(rad) * 128.0)));
            handedPan_ = pan_;
        }
        // Until this is set, all three settings go over even if they equal the initial handed
        // values.
        handed_ = true;
    }
    // Drops the cue sheet it points at (the sheet's data is about to go).
    void ForgetSheet(const SoundCueSheet* sheet) {
        // The manager reuses the same sheet object for the next file, but a player that let go of
        // it stays silent until SetCue points it there again.
        if (sheet_ == sheet) {
            Stop();
            sheet_ = nullptr;
        }
    }

    SoundCuePlayerView View() {
        SoundCuePlayerView v;
        v.cueSheet = sheetNumber_;
        v.cue = cue_;
        v.volume = volume_;
        v.pitchCents = pitch_;
        v.panAngle = pan_;
        v.panSpread = spread_;
        v.sendLevel = sendLevel_;
        v.paused = paused_;
        v.status = Status();
        v.starts = starts_;
        if (stream_) v.stream = stream_->GetSettings();
        return v;
    }

private:
    Runix::Sound::AdxStream* stream_ = nullptr;
    unsigned char work_[16] = {}; // the kit keeps its own buffers; it only asks for a work area
    const SoundCueSheet* sheet_ = nullptr;
    int sheetNumber_ = -1;
    int cue_ = -1;
    float volume_ = 1.0f;
    float pitch_ = 0.0f;
    float pan_ = 0.0f;
    float spread_ = 0.0f;
    float sendLevel_ = 0.0f;
    bool paused_ = false;
    int starts_ = 0;
    // What the last Update handed to the stream (a NaN never compares equal, so it is
    // handed over again each time, as before).
    bool handed_ = false;
    float handedVolume_ = 0.0f;
    float handedPitch_ = 0.0f;
    float handedPan_ = 0.0f;
};

namespace {

// Null covers a missing manager, an index out of range and a player not created, so callers need
// only one test.
SoundCuePlayer* SoundCuePlayerAt(int player) {
    SoundCueManager* m = SoundCueManagerInstance;
    if (!m || player < 0 || player >= SoundCuePlayerCount) return nullptr;
    return m->players[player];
}

CueCommand* SoundCueCommandAt(int player) {
    SoundCueManager* m = SoundCueManagerInstance;
    if (!m || player < 0 || player >= SoundCuePlayerCount) return nullptr;
    return &m->commands[player];
}

void SoundCueApplyPan(SoundCuePlayer& p, float angle, bool mono) {
    if (mono) p.SetPan(0.0f, 0.0f);
    else p.SetPan(angle, std::fabs(angle) / 90.0f);
}

void SoundCueStopAllPlayers(SoundCueManager* m) {
    for (auto* p : m->players)
        if (p) p->Stop();
}

} // namespace

void SoundCueManagerInit(SoundCueManager* m) {
    if (!m) return;
    namespace Kit = Runix::Sound::Kit;
    Kit::KitUsers() += 1;
    // Remembers that this manager holds one count of the kit's users, so that ending it twice
    // gives back only one.
    m->kitUser = true;
    if (!Kit::IsUp()) Kit::SetUp(nullptr); // no output: the players stay silent
    for (auto& p : m->players) p = new SoundCuePlayer();
}

// The order matters: players go first because their streams read the sheets' bytes, then the
// sheets, and the kit last, only when no other user is left. The manager itself is not deleted.
void SoundCueManagerEnd(SoundCueManager* m) {
    if (!m) return;
    SoundCueStopAllPlayers(m);
    for (auto& p : m->players) {
        delete p;
        p = nullptr;
    }
    for (auto& s : m->cueSheets) {
        if (s.data) FileFree(s.data);
        s = SoundCueSheet{};
    }
    if (m->kitUser) {
        namespace Kit = Runix::Sound::Kit;
        m->kitUser = false;
        Kit::KitUsers() -= 1;
        if (Kit::KitUsers() <= 0) {
            Kit::KitUsers() = 0;
            Kit::ShutDown();
        }
    }
}

void SoundCueSheetLoad(int number, const char* path) {
    SoundCueManager* m = SoundCueManagerInstance;
    if (!m || number < 0 || number >= SoundCueSheetCount || !path) return;
    // Nothing may still read the old data: stop every player (the kit's stop is
    // immediate) and let go of the sheet.
    SoundCueStopAllPlayers(m);
    SoundCueSheet& sheet = m->cueSheets[number];
    for (auto* p : m->players)
        if (p) p->ForgetSheet(&sheet);
    if (sheet.data) FileFree(sheet.data); // freed blocks stay readable a few frames
    sheet = SoundCueSheet{};
    std::size_t size = 0;
    void* data = FileLoad(path, &size);
    if (!data) return; // this cue sheet keeps no data
    CueSheetIndex index;
    if (!CueSheetDecode(static_cast<const std::uint8_t*>(data), size, index, path)) {
        // The sheet does not own the block yet, so it has to be freed here.
        FileFree(data);
        return;
    }
    sheet.data = static_cast<std::uint8_t*>(data);
    sheet.size = size;
    sheet.index = std::move(index);
}

// Both numbers are kept in a signed byte, so a cue must lie within -128..127 to arrive unchanged.
void SoundCueSet(int cueSheet, int player, int cue) {
    CueCommand* c = SoundCueCommandAt(player);
    if (!c) return;
    c->cueSheet = std::int8_t(cueSheet);
    c->cue = std::int8_t(cue);
    c->changeFlags |= CueChangeSheet | CueChangeCue;
}

void SoundCuePan(int pan, int player) {
    CueCommand* c = SoundCueCommandAt(player);
    if (!c) return;
    // The inverse of the sine in Update: pan 64 is stored as 30 degrees and reaches the stream as
    // 64 again. Beyond -128..128 asin gives NaN.
    c->panAngle = float(std::asin(double(pan) / 128.0) * 180.0 / M_PI);
    c->changeFlags |= CueChangePan;
}

void SoundCuePitch(int pitch, int player) {
    CueCommand* c = SoundCueCommandAt(player);
    if (!c) return;
    // 16384 stands for 200 cents, so 8192 is 100 cents, one semitone. Only the low 16 bits count,
    // with sign: 32768 would turn into -32768, or -400 cents.
    c->pitch = float(double(std::int16_t(pitch)) / 16384.0 * 200.0);
    c->changeFlags |= CueChangePitch;
}

void SoundCuePitchLimited(int pitch, int player) {
    // Keeps the bend just under 200 cents either way and rules out the 16-bit wrap.
    SoundCuePitch(std::clamp(pitch, -16383, 16383), player);
}

void SoundCueVolume(int player, int volume) {
    CueCommand* c = SoundCueCommandAt(player);
    if (!c) return;
    // The signed byte becomes -0.5 to just under 0.5; SoundCueFrame shifts and scales it to the
    // final volume.
    c->volume = float(std::int8_t(volume)) / 256.0f;
    c->changeFlags |= CueChangeVolume;
}

void SoundCueStop(int player) {
    CueCommand* c = SoundCueCommandAt(player);
    if (!c) return;
    c->changeFlags |= CueChangeStop;
    c->stopMark = 1;
}

// From player 38 up the sheet and cue are recorded here. Lower players ignore both arguments and
// start whatever an earlier SoundCueSet chose. Sheet 4, cue 100 on the upper players starts the
// event sequence instead and records nothing.
void SoundCueStart(int player, int cueSheet, int cue) {
    CueCommand* c = SoundCueCommandAt(player);
    if (!c) return;
    if (player >= 38) {
        if (cueSheet == 4 && cue == 100) {
            SeqStart();
            return;
        }
        SoundCueSet(cueSheet, player, cue);
    }
    c->changeFlags |= CueChangeStart;
    c->velocity = 1;
}

// Asks the stream, not the command record, so a start that SoundCueFrame has not applied yet still
// reads as finished.
bool SoundCueFinished(int player) {
    if (player < 35 || player > 42) return true;
    SoundCuePlayer* p = SoundCuePlayerAt(player);
    if (!p) return true;
    const int s = p->Status();
    return s != 1 && s != 2;
}

void SoundCuePanDirect(int player, float angle) {
    SoundCuePlayer* p = SoundCuePlayerAt(player);
    if (!p) return;
    SoundCueApplyPan(*p, angle, SoundCueManagerInstance->mono != 0);
    p->Update();
}

// Leaves the command record alone: a start already recorded will still sound at the next
// SoundCueFrame.
void SoundCueStopNow(int player) {
    if (SoundCuePlayer* p = SoundCuePlayerAt(player)) p->Stop();
}

void SoundCuePauseNow(int player, bool on) {
    SoundCuePlayer* p = SoundCuePlayerAt(player);
    if (!p) return;
    p->Pause(on);
    p->Update();
}

bool SoundCueIsPaused(int player) {
    SoundCuePlayer* p = SoundCuePlayerAt(player);
    return p && p->IsPaused();
}

void SoundCueFrame() {
    SoundCueManager* m = SoundCueManagerInstance;
    if (!m) return;
    Runix::Sound::Kit::ServerStep(m->lastServerTick);
    // Without a sequence, commands for players 43..58 are not applied and keep their flags until
    // one is active.
    const int served = m->sequenceActive ? SoundCuePlayerCount : SoundCueSePlayers;
    for (int i = 0; i < served; ++i) {
        SoundCuePlayer* p = m->players[i];
        CueCommand& c = m->commands[i];
        if (!p) {
            c.changeFlags = 0;
            continue;
        }
        const std::uint8_t f = c.changeFlags;
        if (f & (CueChangeSheet | CueChangeCue)) {
            const int sheet = c.cueSheet;
            // A sheet number out of range gives a null sheet, which makes the next Start silent.
            p->SetCue(c.cue, sheet >= 0 && sheet < SoundCueSheetCount ? &m->cueSheets[sheet] : nullptr, sheet);
        }
        if (f & CueChangeVolume) {
            // Without a sequence, a recorded volume of -128 gives 0, 0 gives 0.65 and 127 about
            // 1.3. With one, 127 gives about 0.35 and negative values end at 0.
            float v = m->sequenceActive ? c.volume * 0.7f : (c.volume + 0.5f) * 1.3f;
            // Written as a negated test so that NaN becomes 0 as well.
            if (!(v > 0.0f)) v = 0.0f;
            p->SetVolume(v);
        }
        if (f & CueChangePan) SoundCueApplyPan(*p, c.panAngle, m->mono != 0);
        if (f & CueChangePitch) p->SetPitch(c.pitch);
        // Stop comes before start, so when both are recorded in one frame the cue plays.
        if (f & CueChangeStop) p->Stop();
        if (f & CueChangeStart) {
            p->Stop();
            // During a sequence the velocity replaces a volume recorded in the same frame: 128
            // gives 0.35.
            if (m->sequenceActive) p->SetVolume(float(c.velocity) / 256.0f * 0.7f);
            p->Start(); // also unpauses
        }
        c.changeFlags = 0;
    }
    // Covers all players, not only those served above, so settings made outside the records reach
    // their streams too.
    for (int i = 0; i < SoundCuePlayerCount; ++i) {
        SoundCuePlayer* p = m->players[i];
        if (!p) continue;
        const int sheet = m->commands[i].cueSheet;
        if (m->ready && sheet >= 4 && sheet <= 6) p->SetSendLevel(m->level);
        p->Update();
    }
}

void SoundMonoToggle() {
    SoundCueManager* m = SoundCueManagerInstance;
    if (!m) return;
    if (m->mono) {
        m->mono = 0;
        MonoSound = 0;
        BgmSetTargetVolume(0);
    } else {
        // Centres cues that are already sounding. Switching back does not restore their old
        // angles; a player stays centred until its next pan.
        for (int i = 0; i < SoundCuePlayerCount; ++i) SoundCuePanDirect(i, 0.0f);
        m->mono = 1;
        MonoSound = 1;
        BgmSetTargetVolume(-55);
    }
}

void SoundMonoApply() {
    // Works from the MonoSound setting alone, so it needs no manager, and it leaves the players'
    // pans as they are.
    BgmSetTargetVolume(MonoSound ? -55 : 0);
}

SoundCuePlayerView SoundCueInspect(int player) {
    SoundCuePlayer* p = SoundCuePlayerAt(player);
    return p ? p->View() : SoundCuePlayerView{};
}
