#pragma once
// The game's 37 leaderboards: every board is looked up (or created) once, each
// board's value is collected from the save block and the values are uploaded
// one board after the other, keeping the player's best. The leaderboard screen
// lives in the same object and reads the boards back (LeaderboardScreen.cpp).
//
// Public for other subsystems: VKCLB::GetInstance, VKCLB::UploadStep,
// VKCLB::FindNextBoard, VKCLB::StartUpload, VKCLB::StopUpload,
// VKCLB::DestroyInstance, LeaderboardUploadRequest; the screen's
// VKCLB::ResetScreen, VKCLB::UpdateScreen, VKCLB::DrawScreen.
//
// The screen from a menu: ResetScreen each time the main menu's module set is
// activated; then, while the screen runs, once per frame UpdateScreen and
// DrawScreen (the title menu skips the draw in the frame UpdateScreen
// returned 1, which means "leave"). The pause menu sets PauseExtrasFlag
// (src/misc/Misc.h) first.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/steam/SteamApi.h"

inline constexpr int kLeaderboardCount = 37;
// Times of 30 minutes (in hundredths of a second) or more are not uploaded.
inline constexpr int32_t kLeaderboardTimeLimit = 180000;

struct BoardSource {
    int32_t score;
    int32_t time;  // hundredths of a second
};

// One entry of the screen's page. Score boards: time = the entry's first
// detail value, score = its score; time boards: time = its score, score 0.
struct LeaderboardRow {
    uint64_t userId = 0;
    int32_t globalRank = 0;
    std::string name;
    int32_t time = 0;  // hundredths of a second
    int32_t score = 0;
};

struct TextureHolder;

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

    // ---- the leaderboard screen ----------------------------------------------------
    enum ScreenState : uint32_t {
        ScreenOpening = 0,
        ScreenStopUploads = 1,
        ScreenWaitIdle = 2,
        ScreenRequestOwn = 3,
        ScreenWaitOwn = 4,
        ScreenRequestPage = 5,
        ScreenWaitPage = 6,
        ScreenShown = 7,
        ScreenEmpty = 8,
    };
    enum ScreenView : uint32_t { ViewGlobal = 0, ViewFriends = 1, ViewAroundPlayer = 2 };
    static constexpr int32_t kRowsPerPage = 10;

    // 1 when the screen is to be left (the caller resumes its menu), else 0.
    int32_t UpdateScreen();
    void DrawScreen();
    // Board 0, view 0, first rank 1, everything else 0, rows cleared, screen
    // inactive; the four pictures are loaded the first time only.
    void ResetScreen();
    // Font drawing at whole x and y in 640 x 480 units.
    void DrawText(const char* text, float x, float y, uint32_t colour);
    void DrawNumber(int32_t value, float x, float y, uint32_t colour, bool zeroPad, int32_t width);
    void RequestOwnEntry();
    void OnOwnEntryDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure);
    void ResetOwnEntry();
    void RequestPage();
    void OnPageDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure);
    // A row's name as drawn: longer than 15 characters, its first 14 and "...".
    static std::string ShownName(const std::string& name);
    // A time in hundredths as drawn: "mm:ss:hh".
    static std::string ShownTime(int32_t time);
    // The picture names for a text language (0..5; others as 1).
    static std::string TextPictureName(int language);
    static std::string MessagePictureName(int language);
    void FreeScreenPictures();
    // Frees the screen's pictures when the object goes. The screen sets it when
    // it loads them: the service below it draws nothing and holds no pictures
    // of its own.
    void (*releasePictures)(VKCLB& boards) = nullptr;

    TextureHolder* backdropPicture = nullptr;
    TextureHolder* textPicture = nullptr;
    TextureHolder* messagePicture = nullptr;
    TextureHolder* fontPicture = nullptr;
    uint8_t picturesLoaded = 0;
    uint32_t screenState = ScreenOpening;
    uint32_t view = ViewGlobal;
    int32_t board = 0;
    int32_t firstRank = 1;
    int32_t lastRank = 0;
    int32_t entriesOnPage = 0;
    int32_t cursor = 0;
    int32_t total = 0;
    int32_t ownRank = 0;
    int32_t frameCounter = 0;
    uint32_t screenActive = 0;
    std::vector<LeaderboardRow> rows;

private:
    VKCLB();
};

// From the main menu each time it starts: starts the upload chain when the save
// block belongs to the signed-in user and the chain is idle.
void LeaderboardUploadRequest();
