/*
 * Two managers, one owning movie players and the other stream voices, share a single sound kit
 * through process-wide user counts. Init brings the kit up if needed, and creating a player or
 * voice returns null while it is down. Server then advances the kit, updates the owned objects and
 * deletes those that are released or finished. Finish deletes whatever is left before giving up
 * its share of the kit, so the kit outlives the objects that use it.
 */
#include "platform/sound/SoundManager.h"

#include "platform/sound/SoundKit.h"

#include <vector>

namespace Runix::Sound {

namespace {

// The user is counted even when SetUp fails, so Finish stays balanced; a later Init by another
// manager tries the device again.
void SoundManagerKitInit(SDL_Window* window) {
    Kit::KitUsers() += 1;
    if (!Kit::IsUp()) Kit::SetUp(window);
}

void SoundManagerKitFinish() {
    Kit::KitUsers() -= 1;
    // With two managers the count goes 2, 1, 0, and only the second Finish shuts the kit down.
    // Resetting to 0 keeps an extra Finish from leaving -1, which would make a later user's Finish
    // shut the kit down too early.
    if (Kit::KitUsers() <= 0) {
        Kit::KitUsers() = 0;
        Kit::ShutDown();
    }
}

class SoundManagerImpl final : public SoundManager {
public:
    // Starting at the current tick lets a manager created late take part at once, since ServerStep
    // runs the kit only on equal ticks.
    SoundManagerImpl() : lastServerTick_(Kit::ServerTick()) {}
    ~SoundManagerImpl() override {
        for (auto& p : players_) {
            p.player->Destroy();
            delete p.player;
        }
    }

    void Init(AppInstanceHandle, SDL_Window* window) override {
        SoundManagerKitInit(window);
        // The movie layer comes up whether or not the kit did.
        if (Kit::MovieUsers()++ == 0) Movie::MovieLayerInit(kMovieDisplayRate);
    }

    void Finish() override {
        for (auto& p : players_) {
            p.player->Stop();
            p.player->Destroy();
            delete p.player;
        }
        players_.clear();
        if (--Kit::MovieUsers() <= 0) {
            // Init starts the movie layer only when it finds exactly 0, so a count left at -1
            // would make the next Init skip it.
            Kit::MovieUsers() = 0;
            Movie::MovieLayerFinish();
        }
        SoundManagerKitFinish();
    }

    void Server() override {
        if (!Kit::IsUp()) return;
        // With both managers at tick 0, the first to call runs the kit and moves to 1; the second
        // sees 0 against 1, only catches up, and the kit runs once per round.
        Kit::ServerStep(lastServerTick_);
        for (std::size_t i = 0; i < players_.size();) {
            Movie::MoviePlayer* p = players_[i].player;
            bool drop = players_[i].releaseRequested;
            if (!drop) {
                p->Update();
                drop = p->GetState() == Movie::kMovieEnded && (p->GetPlayFlags() & 2u);
            }
            if (drop) {
                p->Destroy();
                delete p;
                // The next entry slides into slot i, so i advances only when nothing was erased.
                players_.erase(players_.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }

    Movie::MoviePlayer* CreateMoviePlayer() override {
        if (!Kit::IsUp()) return nullptr;
        Movie::MoviePlayer* p = Movie::NewMoviePlayer();
        p->Init();
        players_.push_back({p, false});
        return p;
    }

    bool ReleaseMoviePlayer(Movie::MoviePlayer* player) override {
        if (!player) return false;
        for (auto& p : players_) {
            if (p.player == player) {
                // Only marks the entry: the player stays valid until the next Server pass with the
                // kit up, or until Finish.
                p.releaseRequested = true;
                return true;
            }
        }
        return false;
    }

    std::size_t PlayerCount() const override { return players_.size(); }

private:
    struct Entry {
        Movie::MoviePlayer* player;
        bool releaseRequested;
    };
    uint32_t lastServerTick_;
    std::vector<Entry> players_;
};

class StreamManagerImpl final : public StreamManager {
public:
    StreamManagerImpl() : lastServerTick_(Kit::ServerTick()) {}
    ~StreamManagerImpl() override {
        for (auto& v : voices_) {
            v.voice->Destroy();
            delete v.voice;
        }
    }

    void Init(AppInstanceHandle, SDL_Window* window) override { SoundManagerKitInit(window); }

    void Finish() override {
        for (auto& v : voices_) {
            v.voice->Stop();
            v.voice->Destroy();
            delete v.voice;
        }
        voices_.clear();
        SoundManagerKitFinish();
    }

    void Server() override {
        if (!Kit::IsUp()) return;
        Kit::ServerStep(lastServerTick_);
        for (std::size_t i = 0; i < voices_.size();) {
            StreamVoice* v = voices_[i].voice;
            bool drop = voices_[i].releaseRequested;
            if (!drop) {
                v->Update();
                // An ended voice without this flag stays in the list until ReleaseVoice; with it,
                // the caller's pointer dies in this pass.
                drop = v->GetState() == kVoiceEnded && (v->GetPlayFlags() & kPlayAutoRelease);
            }
            if (drop) {
                v->Destroy();
                delete v;
                voices_.erase(voices_.begin() + std::ptrdiff_t(i));
            } else {
                ++i;
            }
        }
    }

    StreamVoice* CreateVoiceFromFile(const std::string& path, const int32_t* params) override {
        if (!Kit::IsUp()) return nullptr;
        StreamVoice* v = NewStreamVoice();
        v->Init();
        // A voice joins the list only after it opens; on failure it is deleted here, so Server
        // never sees it.
        if (!v->OpenFile(path, params, false)) {
            v->Destroy();
            delete v;
            return nullptr;
        }
        voices_.push_back({v, false});
        return v;
    }

    StreamVoice* CreateVoice() override {
        if (!Kit::IsUp()) return nullptr;
        StreamVoice* v = NewStreamVoice();
        v->Init();
        voices_.push_back({v, false});
        return v;
    }

    StreamVoice* CreateVoiceFromMemory(const void* data, int32_t size, const int32_t* params) override {
        if (!Kit::IsUp()) return nullptr;
        StreamVoice* v = NewStreamVoice();
        v->Init();
        if (!v->OpenMemory(data, size, params)) {
            v->Destroy();
            delete v;
            return nullptr;
        }
        voices_.push_back({v, false});
        return v;
    }

    bool ReleaseVoice(StreamVoice* voice) override {
        if (!voice) return false;
        for (auto& v : voices_) {
            if (v.voice == voice) {
                v.releaseRequested = true;
                return true;
            }
        }
        return false;
    }

    std::size_t VoiceCount() const override { return voices_.size(); }

private:
    struct Entry {
        StreamVoice* voice;
        bool releaseRequested;
    };
    uint32_t lastServerTick_;
    std::vector<Entry> voices_;
};

} // namespace

SoundManager* CreateSoundManager() { return new SoundManagerImpl(); }
StreamManager* CreateStreamManager() { return new StreamManagerImpl(); }

} // namespace Runix::Sound
