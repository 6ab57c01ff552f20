#pragma once
// The game's 37 leaderboards: every board is looked up (or created) once, each
// board's value is collected from the save block and the values are uploaded
// one board after the other, keeping the player's best. The leaderboard screen
// lives in the same object and reads the boards back (its members and steps
// are added with the screen).
//
// Public for other subsystems: VKCLB::GetInstance, VKCLB::UploadStep,
// VKCLB::FindNextBoard, VKCLB::StartUpload, VKCLB::StopUpload,
// VKCLB::DestroyInstance, LeaderboardUploadRequest.
#include <cstdint>

#include "platform/steam/SteamApi.h"

inline constexpr int kLeaderboardCount = 37;
// Times of 30 minutes (in hundredths of a second) or more are not uploaded.
inline constexpr int32_t kLeaderboardTimeLimit = 180000;

struct BoardSource {
    int32_t score;
    int32_t time;  // hundredths of a second
};

// The board names, index 0 to 36.
extern const char* const LeaderboardNames[kLeaderboardCount];

class VKCLB {
public:
    enum UploadState : uint32_t {
        UploadIdle = 0,
        UploadStarted = 1,
        UploadPick = 2,
        UploadSend = 3,
        UploadWaiting = 4,
        UploadNext = 5,
        UploadDone = 6,
        UploadEnded = 7,
    };

    static VKCLB* GetInstance();
    // The object when it exists, else null (never creates it).
    static VKCLB* Existing();
    // Destroys the object and clears its pointer (application shut-down).
    static void DestroyInstance();
    ~VKCLB();

    // 1 for boards 8 and 25, 2 for every other board.
    static int32_t BoardKind(int32_t board);
    // Time boards: 8, 25 and 31 to 36; the others are score boards.
    static bool IsTimeBoard(int32_t board);

    void FindNextBoard();
    void OnFindResult(LeaderboardFindResult_t* result, bool ioFailure);
    void CollectScores();
    // Once per frame.
    void UploadStep();
    void UploadCurrent();
    // Starts the upload chain when it is idle (no owner test).
    void StartUpload();
    // Stops a busy chain (what the screen does when it opens): the chain ends
    // through UploadDone, and the outstanding upload's result is not awaited.
    void StopUpload();
    void OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure);

    CCallResult<VKCLB, LeaderboardFindResult_t> findResult;
    CCallResult<VKCLB, LeaderboardScoresDownloaded_t> downloadResult;
    CCallResult<VKCLB, LeaderboardScoreUploaded_t> uploadResult;
    int32_t nextBoardToFind = 0;
    uint64_t boardHandles[kLeaderboardCount] = {};
    uint32_t lookupPending = 0;
    BoardSource sources[kLeaderboardCount] = {};
    int32_t uploadScore = 0;
    int32_t uploadDetails[2] = {0, 0};
    uint32_t uploadState = UploadIdle;
    int32_t uploadBoard = 0;

private:
    VKCLB();
};

// From the main menu each time it starts: starts the upload chain when the save
// block belongs to the signed-in user and the chain is idle.
void LeaderboardUploadRequest();
