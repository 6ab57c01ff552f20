#pragma once
// What the offline online-services stand-in keeps between runs: users (id and
// name), achievements unlocked per user, and leaderboards with their entries
// (score and two detail values). Kept in SQLite in
// $XDG_DATA_HOME/odyssa2/online.sqlite (else ~/.local/share/odyssa2/). When
// that database cannot be opened, the store keeps everything in memory for
// this run and says so once on standard error; the game goes on.
//
// Main thread only. Every statement is prepared with bound values.
//
// Public for other subsystems: nothing; the stand-in service of SteamApi.h
// uses it, and tests use it to seed entries.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

class SteamLocalStore {
public:
    // Sort methods and upload methods as the leaderboard calls pass them.
    static constexpr int kSortAscending = 1;
    static constexpr int kSortDescending = 2;
    static constexpr int kUploadKeepBest = 1;
    static constexpr int kUploadForceUpdate = 2;
    // Detail values kept per entry.
    static constexpr int kDetailsKept = 2;

    struct Board {
        uint64_t handle = 0;
        std::string name;
        int sortMethod = 0;
        int displayType = 0;
    };
    struct Entry {
        uint64_t user = 0;
        int32_t globalRank = 0;
        int32_t score = 0;
        int32_t detailCount = 0;
        int32_t details[kDetailsKept] = {0, 0};
    };
    struct UploadOutcome {
        bool ok = false;             // the store answered (false: nothing changed)
        bool changed = false;        // the entry now holds the uploaded score
        int32_t newRank = 0;         // rank after the upload (0 when none)
        int32_t previousRank = 0;    // rank before the upload (0 when there was no entry)
    };

    // The folder the game keeps its own user data in (empty when neither
    // XDG_DATA_HOME nor HOME is set).
    static std::filesystem::path UserDataFolder();
    // Opens (creating as needed) the database in the folder; falls back to an
    // in-memory database with one diagnostic. Never null.
    static std::unique_ptr<SteamLocalStore> Open(const std::filesystem::path& folder);

    ~SteamLocalStore();
    SteamLocalStore(const SteamLocalStore&) = delete;
    SteamLocalStore& operator=(const SteamLocalStore&) = delete;

    bool InMemory() const { return inMemory_; }
    // False only when not even the in-memory database could be made.
    bool Usable() const { return db_ != nullptr; }

    bool RecordUser(uint64_t id, const std::string& name);
    std::optional<std::string> UserName(uint64_t id);

    // Achievement names this game defines (added once; unknown names are refused).
    bool DefineAchievement(const std::string& name);
    bool AchievementDefined(const std::string& name);
    // nullopt: unknown name or a read failure.
    std::optional<bool> AchievementUnlocked(uint64_t user, const std::string& name);
    // Marks every name unlocked for the user in one transaction; all or nothing.
    bool UnlockAchievements(uint64_t user, const std::vector<std::string>& names);

    // Finds the board by name or creates it; 0 on failure.
    uint64_t FindOrCreateBoard(const std::string& name, int sortMethod, int displayType);
    std::optional<Board> BoardByHandle(uint64_t handle);
    UploadOutcome UploadScore(uint64_t board, uint64_t user, int method, int32_t score, const int32_t* details,
                              int detailCount);
    int32_t EntryCount(uint64_t board);
    // Entries with global ranks first..last (1-based, inclusive), best first.
    std::vector<Entry> EntriesByRank(uint64_t board, int32_t first, int32_t last);
    std::optional<Entry> EntryOfUser(uint64_t board, uint64_t user);

private:
    SteamLocalStore() = default;
    bool CreateSchema();
    int32_t RankOf(const Board& board, int32_t score, int64_t stamp);

    sqlite3* db_ = nullptr;
    bool inMemory_ = false;
};
