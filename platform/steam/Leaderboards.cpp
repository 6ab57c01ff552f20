/*
 * Looks up the Steam leaderboards one after another and uploads the player's times and scores from
 * the save block to them. The lookups form a chain in which each successful result stores its
 * handle and asks for the next board. Uploading is a state machine that UploadStep advances:
 * StartUpload takes a copy of the values, one board at a time is sent, and OnScoreUploaded lets
 * the chain go on. The leaderboard screen uses the same handles for its downloads and waits until
 * both chains are quiet.
 */
#include "platform/steam/Leaderboards.h"

#include <cstring>

#include "platform/steam/OnlineSaveBlock.h"

// The position in this table is the board number used for handles, sources and the screen's
// titles. The lookup creates a board that does not exist, so a changed name would lead to a new,
// empty board.
const char* const LeaderboardNames[kLeaderboardCount] = {
    "LBBOARD_HERO1",          "LBBOARD_HERO2",          "LBBOARD_HERO3",        "LBBOARD_HERO4",
    "LBBOARD_HERO5",          "LBBOARD_HERO6",          "LBBOARD_HERO7",        "LBBOARD_HERO8",
    "LBBOARD_HERO9",          "LBBOARD_HERO10",         "LBBOARD_HERO11",       "LBBOARD_HERO12",
    "LBBOARD_HERO13",         "LBBOARD_HERO14",         "LBBOARD_HERO15",       "LBBOARD_HERO16",
    "LBBOARD_DARK1",          "LBBOARD_DARK2",          "LBBOARD_DARK3",        "LBBOARD_DARK4",
    "LBBOARD_DARK5",          "LBBOARD_DARK6",          "LBBOARD_DARK7",        "LBBOARD_DARK8",
    "LBBOARD_DARK9",          "LBBOARD_DARK10",         "LBBOARD_DARK11",       "LBBOARD_DARK12",
    "LBBOARD_DARK13",         "LBBOARD_DARK14",         "LBBOARD_FINAL",        "LBBOARD_KART_BEGIN",
    "LBBOARD_KART_STANDARD",  "LBBOARD_KART_EXPERT",    "LBBOARD_BOSS_ATTACK_HERO",
    "LBBOARD_BOSS_ATTACK_DARK", "LBBOARD_BOSS_ATTACK_ALL",
};

namespace {

// Where each board's value comes from in the save block.
enum class LeaderboardSourceKind { Stage, StoryKart, KartCourse, BossAttack };
struct LeaderboardSourceRow {
    LeaderboardSourceKind kind;
    int number;  // stage number, story kart record (0 A, 1 B), course or boss record
};

// Must keep the order of LeaderboardNames, and the kart and boss rows must stay at the numbers
// IsTimeBoard tests: 8, 25 and 31 upward.
constexpr LeaderboardSourceRow kLeaderboardSources[kLeaderboardCount] = {
    {LeaderboardSourceKind::Stage, 13},     {LeaderboardSourceKind::Stage, 16},
    {LeaderboardSourceKind::Stage, 9},      {LeaderboardSourceKind::Stage, 10},
    {LeaderboardSourceKind::Stage, 3},      {LeaderboardSourceKind::Stage, 5},
    {LeaderboardSourceKind::Stage, 17},     {LeaderboardSourceKind::Stage, 7},
    {LeaderboardSourceKind::StoryKart, 0},  {LeaderboardSourceKind::Stage, 23},
    {LeaderboardSourceKind::Stage, 28},     {LeaderboardSourceKind::Stage, 25},
    {LeaderboardSourceKind::Stage, 24},     {LeaderboardSourceKind::Stage, 32},
    {LeaderboardSourceKind::Stage, 22},     {LeaderboardSourceKind::Stage, 30},
    {LeaderboardSourceKind::Stage, 11},     {LeaderboardSourceKind::Stage, 18},
    {LeaderboardSourceKind::Stage, 21},     {LeaderboardSourceKind::Stage, 14},
    {LeaderboardSourceKind::Stage, 26},     {LeaderboardSourceKind::Stage, 27},
    {LeaderboardSourceKind::Stage, 12},     {LeaderboardSourceKind::Stage, 8},
    {LeaderboardSourceKind::Stage, 4},      {LeaderboardSourceKind::StoryKart, 1},
    {LeaderboardSourceKind::Stage, 6},      {LeaderboardSourceKind::Stage, 44},
    {LeaderboardSourceKind::Stage, 43},     {LeaderboardSourceKind::Stage, 40},
    {LeaderboardSourceKind::Stage, 34},     {LeaderboardSourceKind::KartCourse, 0},
    {LeaderboardSourceKind::KartCourse, 1}, {LeaderboardSourceKind::KartCourse, 2},
    {LeaderboardSourceKind::BossAttack, 0}, {LeaderboardSourceKind::BossAttack, 1},
    {LeaderboardSourceKind::BossAttack, 2},
};

VKCLB* g_leaderboards = nullptr;

} // namespace

// If the Steam stats interface is not there yet, this does nothing and the screen tries again when
// it opens.
VKCLB::VKCLB() {
    FindNextBoard();
}

VKCLB::~VKCLB() {
    // The pending results point at this object, so they are cancelled before anything is taken
    // down.
    findResult.Cancel();
    downloadResult.Cancel();
    uploadResult.Cancel();
    if (releasePictures) releasePictures(*this);
}

VKCLB* VKCLB::GetInstance() {
    if (!g_leaderboards) g_leaderboards = new VKCLB();
    return g_leaderboards;
}

// Returns null when no object has been made, for callers that must not create one and start its
// lookups.
VKCLB* VKCLB::Existing() {
    return g_leaderboards;
}

void VKCLB::DestroyInstance() {
    delete g_leaderboards;
    g_leaderboards = nullptr;
}

int32_t VKCLB::BoardKind(int32_t board) {
    return board == 8 || board == 25 ? 1 : 2;
}

// On these boards the time is the ranked value, sorted ascending; the others rank a score, highest
// first.
bool VKCLB::IsTimeBoard(int32_t board) {
    return board >= 31 || BoardKind(board) == 1;
}

// One lookup runs at a time, because findResult holds a single call and OnFindResult takes its
// answer to be about nextBoardToFind.
void VKCLB::FindNextBoard() {
    if (lookupPending || nextBoardToFind < 0 || nextBoardToFind >= kLeaderboardCount) return;
    if (boardHandles[nextBoardToFind] != 0) return;
    ISteamUserStats* stats = SteamUserStats();
    if (!stats) return;
    const bool timeBoard = IsTimeBoard(nextBoardToFind);
    const SteamAPICall_t call = stats->FindOrCreateLeaderboard(
        LeaderboardNames[nextBoardToFind], timeBoard ? k_LeaderboardSortAscending : k_LeaderboardSortDescending,
        timeBoard ? k_LeaderboardDisplayTimeMilliSeconds : k_LeaderboardDisplayNumeric);
    if (call == k_uAPICallInvalid) return;
    findResult.Set(call, this, &VKCLB::OnFindResult);
    lookupPending = 1;
}

void VKCLB::OnFindResult(LeaderboardFindResult_t* result, bool ioFailure) {
    // Must be cleared before FindNextBoard is called below, which returns at once while it is set.
    lookupPending = 0;
    if (!result->found || ioFailure) return;  // the chain resumes from this board next time
    if (nextBoardToFind < 0 || nextBoardToFind >= kLeaderboardCount) return;
    ISteamUserStats* stats = SteamUserStats();
    const char* name = stats ? stats->GetLeaderboardName(result->board) : nullptr;
    // On a name that does not match, the handle stays 0 and the chain still moves on; uploads then
    // skip that board and the screen shows it as empty.
    if (name && std::strcmp(name, LeaderboardNames[nextBoardToFind]) == 0)
        boardHandles[nextBoardToFind] = result->board;
    ++nextBoardToFind;
    if (nextBoardToFind < kLeaderboardCount) FindNextBoard();
}

void VKCLB::CollectScores() {
    const OnlineSaveBlockBytes block = OnlineSaveBlockView();
    for (int board = 0; board < kLeaderboardCount; ++board) {
        const LeaderboardSourceRow& row = kLeaderboardSources[board];
        BoardSource& source = sources[board];
        // A source without a score or time keeps 0 there, and UploadPick passes over a board whose
        // time is 0.
        source = BoardSource{0, 0};
        switch (row.kind) {
        case LeaderboardSourceKind::Stage:
            source.score = SaveBlockStageScore(block, row.number);
            source.time = SaveBlockStageTime(block, row.number);
            break;
        case LeaderboardSourceKind::StoryKart:
            source.time = SaveBlockStoryKartTime(block, row.number);
            break;
        case LeaderboardSourceKind::KartCourse:
            source.time = SaveBlockKartCourseTime(block, row.number);
            break;
        case LeaderboardSourceKind::BossAttack:
            source.time = SaveBlockBossAttackTime(block, row.number);
            break;
        }
    }
}

// Makes one transition per call, so passing over a board without a time costs a call of its own.
void VKCLB::UploadStep() {
    switch (uploadState) {
    case UploadStarted:
        uploadState = UploadPick;
        break;
    case UploadPick: {
        if (uploadBoard >= kLeaderboardCount) {
            uploadState = UploadDone;
            break;
        }
        // A negative time can only come from a damaged record: it is not a time.
        const int32_t time = uploadBoard >= 0 ? sources[uploadBoard].time : 0;
        if (time > 0 && time < kLeaderboardTimeLimit) uploadState = UploadSend;
        else ++uploadBoard;
        break;
    }
    case UploadSend:
        if (uploadBoard < 0 || uploadBoard >= kLeaderboardCount) {
            uploadState = UploadNext;
            break;
        }
        if (IsTimeBoard(uploadBoard)) {
            uploadScore = sources[uploadBoard].time;
            uploadDetails[0] = sources[uploadBoard].time;
            uploadDetails[1] = 0;
        } else {
            uploadScore = sources[uploadBoard].score;
            // Both values travel in the details, time first; OnPageDownloaded reads the time back
            // from details[0], so this order must not change.
            uploadDetails[0] = sources[uploadBoard].time;
            uploadDetails[1] = sources[uploadBoard].score;
        }
        UploadCurrent();
        break;
    case UploadNext:
        if (uploadBoard >= kLeaderboardCount) {
            uploadState = UploadDone;
        } else {
            ++uploadBoard;
            uploadState = UploadPick;
        }
        break;
    // StopUpload also ends up here, and the screen's ScreenWaitIdle depends on this step back to
    // idle.
    case UploadDone:
    case UploadEnded:
        uploadState = UploadIdle;
        break;
    default:  // idle, or waiting for the upload result
        break;
    }
}

void VKCLB::UploadCurrent() {
    // A board whose lookup never succeeded is skipped; the boards after it
    // still get their values.
    if (boardHandles[uploadBoard] == 0) {
        uploadState = UploadNext;
        return;
    }
    ISteamUserStats* stats = SteamUserStats();
    // With keep-best Steam replaces a stored entry only by a better one, so sending an unchanged
    // value on each run does no harm to the ranking.
    const SteamAPICall_t call =
        stats ? stats->UploadLeaderboardScore(boardHandles[uploadBoard], k_LeaderboardUploadKeepBest, uploadScore,
                                              uploadDetails, 2)
              : k_uAPICallInvalid;
    if (call == k_uAPICallInvalid) {
        // No result will ever come for a refused call: end the chain instead of waiting.
        uploadState = UploadEnded;
        return;
    }
    uploadResult.Set(call, this, &VKCLB::OnScoreUploaded);
    uploadState = UploadWaiting;
}

// The values are copied once at the start, so a save that changes during the chain takes effect
// with the next run. A call while a chain is running is ignored.
void VKCLB::StartUpload() {
    if (uploadState != UploadIdle) return;
    CollectScores();
    uploadBoard = 0;
    uploadState = UploadStarted;
}

void VKCLB::StopUpload() {
    if (uploadState == UploadIdle) return;
    uploadResult.Cancel();
    uploadState = UploadDone;
}

void VKCLB::OnScoreUploaded(LeaderboardScoreUploaded_t* result, bool ioFailure) {
    // Only the upload the chain is waiting for moves it on: a result arriving
    // after the chain was stopped must not start it again.
    if (uploadState != UploadWaiting) return;
    // One failed upload ends the whole run; the boards after it wait for the next StartUpload,
    // which begins again at board 0.
    uploadState = !ioFailure && result->success ? UploadNext : UploadEnded;
}

void LeaderboardUploadRequest() {
    const uint32_t owner = SaveBlockOwnerId(OnlineSaveBlockView());
    // The test for 0 keeps a save without an owner from matching an account id that is itself
    // still 0.
    if (owner == 0 || owner != SteamAccountId) return;
    VKCLB::GetInstance()->StartUpload();
}
