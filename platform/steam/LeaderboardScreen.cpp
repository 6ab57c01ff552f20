// The leaderboard screen: ten entries a page in three views (global from the
// top, friends, the global page holding the player's own entry), drawn in the
// 640 x 480 screen space over the front end's backdrop.
#include "platform/steam/Leaderboards.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "graphics/kw/KwDrawState.h"
#include "platform/extras/ExtrasFont.h"
#include "platform/extras/PageSeams.h"
#include "src/FrontEnd.h"
#include "src/misc/Misc.h"
#include "platform/resource/PakTexture.h"
#include "platform/steam/OnlineSaveBlock.h"
#include "platform/steam/SteamClient.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"

namespace {

constexpr float kLbDepth = 0.9f;
constexpr int kLbSeMove = 0x8000;
constexpr int kLbSeConfirm = 0x8001;
constexpr int kLbSeLeave = 0x8009;
constexpr int kLbSeBlocked = 0x800A;
// Depth comparison code "always".
constexpr int kLbCompareAlways = 7;

// A picture quad at the screen's depth; the source rectangle in 1/1024 of the
// picture's width and height.
void LbQuad(TextureHolder* picture, float x, float y, float width, float height, float s0, float t0, float s1,
            float t1, uint32_t colour) {
    // Callers give the source in 1/1024 steps, so a picture file of another size keeps working as
    // long as its layout keeps the same proportions.
    DrawScreenTexture(picture, x, y, width, height, kLbDepth, s0 / 1024.0f, t0 / 1024.0f, s1 / 1024.0f,
                      t1 / 1024.0f, colour);
}

// The target is a square of `size` whatever the glyph's own width, so a narrow glyph is stretched;
// the spacing between letters comes from the caller's pen instead.
void LbGlyph(TextureHolder* font, const ExtrasGlyph& glyph, float x, float y, float size, float depth,
             uint32_t colour) {
    DrawScreenTexture(font, x, y, size, size, depth, glyph.x / kExtrasFontPictureWidth,
                      glyph.y / kExtrasFontPictureHeight, (glyph.x + glyph.width) / kExtrasFontPictureWidth,
                      (glyph.y + kExtrasFontCell) / kExtrasFontPictureHeight, colour);
}

// The fade goes into all four bytes, so a picture loses brightness and opacity together. An alpha
// of 0.5 gives 127, thus 0x7F7F7F7F; the clamp keeps values outside 0 to 1 from spilling into the
// neighbouring bytes.
uint32_t LbFadeColour() {
    const float fade = std::clamp(ScreenEffectAlpha, 0.0f, 1.0f);
    const uint32_t c = static_cast<uint32_t>(fade * 255.0f) & 0xFFu;
    return c << 24 | c << 16 | c << 8 | c;
}

const char kLbLanguageLetters[] = "jefsgi";

// A language outside the six known ones falls back to 'e', so the picture names built from the
// letter stay well formed.
char LbLanguageLetter(int language) {
    return language >= 0 && language < 6 ? kLbLanguageLetters[language] : 'e';
}

} // namespace

// Fifteen characters pass unchanged; sixteen or more are cut to 14 plus three dots, so the longest
// result has 17.
std::string VKCLB::ShownName(const std::string& name) {
    return name.size() > 15 ? name.substr(0, 14) + "..." : name;
}

// The time counts hundredths of a second: 12345 gives 2 minutes, 123 % 60 = 3 seconds and 45
// hundredths, shown as "02:03:45". Minutes are not wrapped into hours.
std::string VKCLB::ShownTime(int32_t time) {
    char text[40];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d", time / 6000, (time / 100) % 60, time % 100);
    return text;
}

std::string VKCLB::TextPictureName(int language) {
    return std::string("VKC\\leaderboards\\leaderboard_text_") + LbLanguageLetter(language) + ".png";
}

std::string VKCLB::MessagePictureName(int language) {
    return std::string("VKC\\leaderboards\\leaderboard_message_") + LbLanguageLetter(language) + ".png";
}

// Clearing the pointers and picturesLoaded together lets a later ResetScreen load the set again.
void VKCLB::FreeScreenPictures() {
    for (TextureHolder** picture : {&backdropPicture, &textPicture, &messagePicture, &fontPicture}) {
        TextureHolderDelete(*picture);
        *picture = nullptr;
    }
    picturesLoaded = 0;
}

// Used both on opening and on leaving. It puts the state back to ScreenOpening, so the next
// UpdateScreen starts a new visit, while the pictures stay loaded between visits.
void VKCLB::ResetScreen() {
    board = 0;
    firstRank = 1;
    lastRank = 0;
    entriesOnPage = 0;
    cursor = 0;
    total = 0;
    screenState = ScreenOpening;
    view = ViewGlobal;
    rows.clear();
    screenActive = 0;
    // A page still on its way belongs to the old board and view; without the cancel its result
    // could fill the freshly reset screen.
    downloadResult.Cancel();
    if (picturesLoaded) return;
    backdropPicture = TextureLoadByPath("VKC\\leaderboards\\leaderboard_bg.png");
    textPicture = TextureLoadByPath(TextPictureName(TextLanguage).c_str());
    messagePicture = TextureLoadByPath(MessagePictureName(TextLanguage).c_str());
    fontPicture = TextureLoadByPath("VKC\\leaderboards\\leaderboard_font.png");
    picturesLoaded = 1;
    // The destructor frees the pictures through this hook, which is set once there are pictures to
    // free.
    releasePictures = [](VKCLB& boards) { boards.FreeScreenPictures(); };
}

namespace {

// What the screen shows when a board or view has nothing: the no-entries
// message. Also the way out when a board has no handle or a download failed,
// so the screen never waits without end.
void LbShowEmpty(VKCLB& lb) {
    // A lastRank one below firstRank describes an empty range, which keeps the paging sums in
    // UpdateScreen consistent. firstRank itself is left as it was.
    lb.rows.clear();
    lb.entriesOnPage = 0;
    lb.lastRank = lb.firstRank - 1;
    lb.cursor = 0;
    lb.total = 0;
    lb.screenState = VKCLB::ScreenEmpty;
}

} // namespace

// -1 marks "no entry of the player's own on this board"; ScreenRequestPage tests for it before
// working out a page.
void VKCLB::ResetOwnEntry() {
    ownRank = -1;
}

// An around-user range of 0 to 0 asks for the player's entry alone. Its rank is needed before the
// page is requested, because the around-player view derives its first rank from it.
void VKCLB::RequestOwnEntry() {
    const uint64_t handle = board >= 0 && board < kLeaderboardCount ? boardHandles[board] : 0;
    ISteamUserStats* stats = SteamUserStats();
    const SteamAPICall_t call =
        handle && stats ? stats->DownloadLeaderboardEntries(handle, k_LeaderboardRequestGlobalAroundUser, 0, 0)
                        : k_uAPICallInvalid;
    if (call == k_uAPICallInvalid) {
        ResetOwnEntry();
        LbShowEmpty(*this);
        return;
    }
    downloadResult.Set(call, this, &VKCLB::OnOwnEntryDownloaded);
}

void VKCLB::OnOwnEntryDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
    // A result that comes in after the screen was left must not move the state, which by then is
    // set for the next opening.
    if (!screenActive) return;
    ResetOwnEntry();
    if (ioFailure) {
        LbShowEmpty(*this);
        return;
    }
    LeaderboardEntry_t entry{};
    int32_t details[2] = {0, 0};
    if (result->entryCount >= 1 &&
        SteamUserStats()->GetDownloadedLeaderboardEntry(result->entries, 0, &entry, details, 2)) {
        ownRank = entry.globalRank;
        screenState = ScreenRequestPage;
        return;
    }
    // Having no entry leaves the around-player view with nothing to show, but the global and
    // friends views do not need it and go on to their page.
    if (view == ViewAroundPlayer) LbShowEmpty(*this);
    else screenState = ScreenRequestPage;
}

void VKCLB::RequestPage() {
    const uint64_t handle = board >= 0 && board < kLeaderboardCount ? boardHandles[board] : 0;
    ISteamUserStats* stats = SteamUserStats();
    // The around-player view also uses the plain global request: firstRank has already been set to
    // the page holding the player's rank.
    const int type = view == ViewFriends ? k_LeaderboardRequestFriends : k_LeaderboardRequestGlobal;
    const SteamAPICall_t call = handle && stats ? stats->DownloadLeaderboardEntries(handle, type, firstRank,
                                                                                  firstRank + kRowsPerPage - 1)
                                                : k_uAPICallInvalid;
    if (call == k_uAPICallInvalid) {
        LbShowEmpty(*this);
        return;
    }
    downloadResult.Set(call, this, &VKCLB::OnPageDownloaded);
}

void VKCLB::OnPageDownloaded(LeaderboardScoresDownloaded_t* result, bool ioFailure) {
    if (!screenActive) return;
    if (ioFailure) {
        LbShowEmpty(*this);
        return;
    }
    const int32_t count = result->entryCount;
    // A friends result holds the whole list, so the page is cut out of it here: 23 friends with
    // firstRank 21 leave 23 - 21 + 1 = 3 rows. A global result is already limited to the requested
    // ranks.
    const int32_t n = std::min(view == ViewFriends ? count - firstRank + 1 : count, kRowsPerPage);
    if (n <= 0) {
        LbShowEmpty(*this);
        return;
    }
    ISteamUserStats* stats = SteamUserStats();
    total = view == ViewFriends ? count : stats->GetLeaderboardEntryCount(boardHandles[board]);
    if (total <= 0) {
        LbShowEmpty(*this);
        return;
    }
    rows.clear();
    entriesOnPage = n;
    lastRank = firstRank + n - 1;
    // The cursor may have been set to 9 when paging up, or kept from a fuller page, so it is
    // pulled back onto the last row of this one.
    cursor = std::min(cursor, n - 1);
    // Ranks count from 1 and result entries from 0, so friends page two, firstRank 11, starts at
    // entry 10. A global result starts at its own entry 0.
    const int32_t start = view == ViewFriends ? firstRank - 1 : 0;
    const bool timeBoard = IsTimeBoard(board);
    for (int32_t i = 0; i < n; ++i) {
        LeaderboardEntry_t entry{};
        int32_t details[2] = {0, 0};
        // Stopping here leaves fewer rows than entriesOnPage, which is why drawing and the A
        // button go by rows.size().
        if (!stats->GetDownloadedLeaderboardEntry(result->entries, start + i, &entry, details, 2)) break;
        LeaderboardRow row;
        row.userId = entry.steamIdUser.ConvertToUint64();
        row.globalRank = entry.globalRank;
        row.name = SteamFriends()->GetFriendPersonaName(entry.steamIdUser);
        // This mirrors what UploadStep sends: a time board ranks by the time itself, while the
        // other boards rank by score and carry the time in details[0].
        row.time = timeBoard ? entry.score : details[0];
        row.score = timeBoard ? 0 : entry.score;
        rows.push_back(std::move(row));
    }
    screenState = ScreenShown;
}

// One frame of the screen; it returns 1 when the screen has been left and 0 while it stays open.
// Loading runs through request and wait states, with the download callbacks making the step out of
// each wait for a result.
int32_t VKCLB::UpdateScreen() {
    ISteamUser* user = SteamUser();
    if (!user || !user->BLoggedOn()) {
        ScreenEffectState.head.shown = 0;
        ResetScreen();
        return 1;
    }
    const bool inGame = PauseExtrasFlag != 0;
    screenEffectExec(nullptr);
    if (inGame) pages::PadRefresh();
    // Runs 0 to 59 and drives the blinking marks and the growing wait message in DrawScreen.
    frameCounter = (frameCounter + 1) % 60;

    switch (screenState) {
    case ScreenOpening:
        // The reset must come first, since it clears screenActive and sets the state back to
        // ScreenOpening; both are given their new values below.
        ResetScreen();
        ScreenEffectAlpha = 0.0f;
        ScreenEffectFreeBackdrop();
        ScreenEffectLoadBackdrop(1);
        // Picks up a lookup chain that had stopped early, at the board where it stopped.
        FindNextBoard();
        ScreenEffectState.head.shown = 1;
        screenActive = 1;
        screenState = ScreenStopUploads;
        break;
    case ScreenStopUploads:
        if (inGame) pages::SecondChannelRestart();
        // Cancels the outstanding upload too: a result arriving for the
        // stopped chain moves nothing (OnScoreUploaded).
        if (uploadState != UploadIdle) StopUpload();
        // StopUpload leaves the upload in UploadDone, not idle. UploadStep has to keep running
        // while the screen is open, or the next state waits forever.
        screenState = ScreenWaitIdle;
        break;
    case ScreenWaitIdle:
        // OnFindResult asks for the next board before it returns, so lookupPending reads as clear
        // here when the chain has ended, not between two boards.
        if (uploadState == UploadIdle && !lookupPending) screenState = ScreenRequestOwn;
        break;
    case ScreenRequestOwn:
        rows.clear();
        // The state is set before the call, because a refused request switches to ScreenEmpty
        // inside it and that must not be overwritten.
        screenState = ScreenWaitOwn;
        RequestOwnEntry();
        break;
    case ScreenRequestPage:
        if (view == ViewAroundPlayer) {
            if (ownRank == -1) {
                LbShowEmpty(*this);
                break;
            }
            // Rank 1 with the cursor at 0 is how resetPaging leaves things, so it means a fresh
            // view and not a page the player moved to. Rank 37 gives m = 7, firstRank 31 and
            // cursor 6; rank 40 gives m = 0, firstRank 31 and cursor 9.
            if (firstRank == 1 && cursor == 0) {
                const int32_t m = ownRank % kRowsPerPage;
                if (m == 0) {
                    firstRank = ownRank - 9;
                    cursor = 9;
                } else {
                    firstRank = ownRank - m + 1;
                    cursor = m - 1;
                }
            }
        }
        screenState = ScreenWaitPage;
        RequestPage();
        break;
    default:  // waiting, or shown
        break;
    }

    // Buttons are handled once a page or the empty message is up, so no new request is begun from
    // here while another is under way.
    if (screenState != ScreenShown && screenState != ScreenEmpty) return 0;
    const uint32_t pressed = pages::MenuPadPressed();
    // The player's rank differs from board to board, so a new board or view starts again from the
    // own-entry request.
    auto resetPaging = [this] {
        screenState = ScreenRequestOwn;
        total = 0;
        cursor = 0;
        firstRank = 1;
    };
    if (pressed & PadB) {
        const uint32_t owner = SaveBlockOwnerId(OnlineSaveBlockView());
        // Opening the screen stopped any running upload, so leaving it starts a new one from the
        // first board, provided the save belongs to the signed-in user.
        if (owner != 0 && owner == SteamAccountId) StartUpload();
        ScreenEffectState.head.shown = 0;
        ResetScreen();
        pages::SoundEffect(kLbSeLeave);
        return 1;
    }
    if (pressed & PadX) {
        view = (view + 1) % 3;
        resetPaging();
        pages::SoundEffect(kLbSeConfirm);
    } else if (pressed & PadUp) {
        // Going above the top row loads the previous page with the cursor on its last row, so the
        // movement reads as one continuous list.
        if (--cursor < 0) {
            if (firstRank == 1) {
                cursor = 0;
                pages::SoundEffect(kLbSeBlocked);
            } else {
                firstRank = std::max(1, firstRank - kRowsPerPage);
                cursor = 9;
                screenState = ScreenRequestOwn;
                pages::SoundEffect(kLbSeMove);
            }
        } else {
            pages::SoundEffect(kLbSeMove);
        }
    } else if (pressed & PadDown) {
        if (++cursor >= entriesOnPage) {
            // The next page, never past the page that holds the last entry.
            const int32_t lastPage = total > 0 ? (total - 1) / kRowsPerPage * kRowsPerPage + 1 : 1;
            // With 25 entries lastPage is 24 / 10 * 10 + 1 = 21. From 11 the next page is 21; from
            // 21 it is min(31, 21) = 21, which is no advance, so the move is blocked.
            const int32_t next = std::min(firstRank + kRowsPerPage, lastPage);
            if (lastRank < total && next > firstRank) {
                firstRank = next;
                cursor = 0;
                screenState = ScreenRequestOwn;
                pages::SoundEffect(kLbSeMove);
            } else {
                // On an empty page entriesOnPage is 0, and the max keeps the cursor at 0 instead
                // of -1.
                cursor = std::max(0, entriesOnPage - 1);
                pages::SoundEffect(kLbSeBlocked);
            }
        } else {
            pages::SoundEffect(kLbSeMove);
        }
    } else if (pressed & PadRight) {
        board = board + 1 >= kLeaderboardCount ? 0 : board + 1;
        resetPaging();
        pages::SoundEffect(kLbSeMove);
    } else if (pressed & PadLeft) {
        board = board <= 0 ? kLeaderboardCount - 1 : board - 1;
        resetPaging();
        pages::SoundEffect(kLbSeMove);
    } else if ((pressed & PadA) && screenState == ScreenShown && cursor >= 0 &&
               cursor < static_cast<int32_t>(rows.size())) {
        SteamFriends()->ActivateGameOverlayToUser("steamid", CSteamID(rows[static_cast<size_t>(cursor)].userId));
        pages::SoundEffect(kLbSeConfirm);
    }
    return 0;
}

// Characters without a glyph are skipped and leave no gap. The pen is brought back to a whole unit
// after each letter, while a space, colon or period adds its fraction as it is.
void VKCLB::DrawText(const char* text, float x, float y, uint32_t colour) {
    if (!text) return;
    float pen = std::floor(x);
    const float top = std::floor(y);
    constexpr float kSize = 12.8064f;
    for (const char* p = text; *p; ++p) {
        ExtrasGlyph glyph;
        if (ExtrasLetterGlyph(*p, &glyph)) {
            LbGlyph(fontPicture, glyph, pen, top, kSize, kLbDepth, colour);
            pen = std::floor(pen + glyph.advance * 0.5336f);
        } else if (*p == ' ') {
            LbGlyph(fontPicture, ExtrasSpaceCell(), pen, top, kSize, kLbDepth, colour);
            pen += kSize;
        } else if (*p == ':') {
            LbGlyph(fontPicture, ExtrasColonCell(), pen, top, kSize, kLbDepth, colour);
            pen += 5.8696f;
        } else if (*p == '.') {
            LbGlyph(fontPicture, ExtrasPeriodCell(), pen, top, kSize, kLbDepth, colour);
            pen += kSize;
        }
    }
}

// Padding sets a minimum length and cuts nothing: 42 with width 6 becomes "000042", and a
// seven-digit value keeps all its digits.
void VKCLB::DrawNumber(int32_t value, float x, float y, uint32_t colour, bool zeroPad, int32_t width) {
    std::string text = std::to_string(value);
    if (zeroPad && width > 0)
        while (static_cast<int32_t>(text.size()) < width) text.insert(text.begin(), '0');
    DrawText(text.c_str(), x, y, colour);
}

void VKCLB::DrawScreen() {
    kwSetDepthState(0, 0);
    // With the comparison always passing, the order of the calls decides what lies on top, so
    // frames come before the texts inside them.
    kwSetDepthFunc(kLbCompareAlways);
    ScreenEffectDrawBackdrop(nullptr);
    const uint32_t c = LbFadeColour();
    DrawButtonPromptsBoard(c);

    LbQuad(textPicture, 48, 32, 415.54f, 37.35f, 0, 6, 633, 62, c);
    // The marks on both sides of the board title show for 31 frames out of each 60.
    if (frameCounter <= 30) {
        LbQuad(backdropPicture, 97, 75, 21.34f, 24.68f, 10, 20, 42, 57, c);
        LbQuad(backdropPicture, 522, 75, 21.34f, 24.68f, 648, 20, 680, 57, c);
    }
    LbQuad(backdropPicture, 122, 70, 396.87f, 35.35f, 48, 12, 643, 65, c);
    LbQuad(backdropPicture, 47, 110, 545.61f, 280.14f, 10, 80, 828, 500, c);
    LbQuad(textPicture, 531, 57, 98.65f, 13.93f, 257, 103, 512, 139, c);
    LbQuad(textPicture, 81, 113, 133.4f, 24.68f, 0, 140, 200, 177, c);
    LbQuad(textPicture, 164, 113, 172.09f, 24.68f, 250, 140, 512, 177, c);
    LbQuad(textPicture, 367, 113, 133.4f, 24.68f, 0, 179, 200, 216, c);
    LbQuad(textPicture, 468, 113, 172.09f, 24.68f, 254, 179, 512, 216, c);
    // Board titles are strips 40 high in two columns of the text picture, the first twenty on the
    // left. Board 5 reads 420 to 460 on the left, board 25 reads 260 to 300 on the right.
    const int32_t i = std::clamp(board, 0, kLeaderboardCount - 1);
    if (i < 20)
        LbQuad(textPicture, 150, 73, 341.5f, 26.68f, 0, 220.0f + 40.0f * i, 512, 260.0f + 40.0f * i, c);
    else
        LbQuad(textPicture, 150, 73, 341.5f, 26.68f, 512, 60.0f + 40.0f * (i - 20), 1024, 100.0f + 40.0f * (i - 20),
               c);
    switch (view) {
    case ViewGlobal: LbQuad(textPicture, 458, 35, 133.4f, 24.01f, 0, 103, 200, 139, c); break;
    case ViewFriends: LbQuad(textPicture, 458, 35, 133.4f, 24.01f, 0, 63, 200, 99, c); break;
    default: LbQuad(textPicture, 458, 35, 170.09f, 24.01f, 257, 63, 512, 99, c); break;
    }

    // The range test depends on the order of the states in the enum, so the place given to a new
    // state decides whether the wait message shows.
    if (screenState >= ScreenStopUploads && screenState <= ScreenWaitPage) {
        static const float kBase[6] = {142, 142, 200, 164, 107, 206};
        const float base = TextLanguage >= 0 && TextLanguage < 6 ? kBase[TextLanguage] : kBase[1];
        // The width grows by 20 every 15 frames, 142, 162, 182, 202, and then starts over. The
        // same w sets the source and the target, so more of the message is uncovered without
        // stretching it.
        const float w = base + 20.0f * static_cast<float>(frameCounter / 15);
        LbQuad(messagePicture, 81, 149, w * 0.667f, 22.68f, 0, 0, w, 68, c);
    } else if (screenState == ScreenShown) {
        DrawNumber(total, 458, 57, c, true, 6);
        // Drawn before the rows so their text lies over the bar; its step of 24 must match the row
        // spacing below.
        LbQuad(backdropPicture, 67, 142.0f + 24.0f * cursor, 506.92f, 22.01f, 10, 510, 770, 543, c);
        const bool scoreBoard = !IsTimeBoard(board);
        for (size_t k = 0; k < rows.size(); ++k) {
            const LeaderboardRow& row = rows[k];
            const float y = 149.0f + 24.0f * static_cast<float>(k);
            DrawNumber(row.globalRank, 81, y, c, false, 0);
            DrawText(ShownName(row.name).c_str(), 164, y, c);
            DrawText(ShownTime(row.time).c_str(), 367, y, c);
            if (scoreBoard) DrawNumber(row.score, 468, y, c, true, 6);
        }
    } else if (screenState == ScreenEmpty) {
        DrawNumber(0, 458, 57, c, true, 6);
        static const float kRows[3][2] = {{68, 204}, {340, 476}, {204, 340}};
        // A view beyond the table reads its last row, in line with the default case above.
        const float* rowsOf = kRows[std::min<uint32_t>(view, 2)];
        LbQuad(messagePicture, 81, 149, 683.01f, 45.36f, 0, rowsOf[0], 1024, rowsOf[1], c);
    }
}
