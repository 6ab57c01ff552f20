#pragma once
// The pages the PC edition adds to the title menu's extras and to the pause
// menu: the interview movie with subtitles (title menu only), the how-to-play
// pages, the controls page and the achievements shortcut. Each page fades in,
// runs until B (or the movie's end) and fades out, then hands back to the main
// menu (title) or reports completion to the pause menu (update returns 1).
//
// Title menu: the front end runs a page as its screen 21 (controls), 22
// (interview) or 23 (how-to-play): XxxOpen once, then every frame the fade
// step, the draw and the update; the page switches the front end back to
// screen 1 itself.
// Pause menu: PauseExtrasFlag set (src/misc/Misc.h); the controls pictures
// loaded beforehand (ControlMapLoadPictures, TitlePictureLoad); XxxOpen; every
// frame fade step, draw, update until the update returns 1; then XxxClose,
// ControlMapFreePictures / HowToPlayFreePages, ControlMapRestoreBackground
// (controls), and the pause menu's own music.
//
// The interview's subtitles come with the resources: "VKC\interview_<letter>.txt"
// of the data folder for text languages 2 to 5 (f, s, g, i), one row a line:
//   start-frame end-frame text
// (frames at 60 a second; '#' lines are comments; at most 512 rows). A missing
// file shows no subtitles. Main thread only.
#include <cstdint>
#include <string>
#include <vector>

struct TextureHolder;

// Puts the pages into the front end: rows 22 (controls) and 24 (how-to-play)
// of its menu modules, the screens 21 to 23, and the leaderboard screen the hub
// prepares. The shell calls it once at start-up.
void ExtraPagesRegister();
// The front end's backdrop effect steps one frame (the pause menu's controls
// page; from the title path the front end's own task steps it).
void PagesBackdropStep();

// A page's fade: visible is the target (1 in, 0 out), fading is 1 when the
// fade moved in the last step, fade runs 0..1 by 1/30 a frame.
struct PageFade {
    std::uint32_t visible = 0;
    std::uint32_t fading = 0;
    float fade = 0.0f;
};
void PageFadeStep(PageFade& page);

extern PageFade InterviewFade;
extern PageFade HowToPlayFade;
extern PageFade ControlMapFade;

// Milliseconds of the frame timer's clock (the interview's time base); tests
// may point it at a clock of their own, null restores the frame timer.
using ExtrasClockFunction = double (*)();
void SetExtrasClock(ExtrasClockFunction clock);

// ---- interview ---------------------------------------------------------------------------
struct InterviewSubtitle {
    std::int32_t start = -1;  // -1 ends a table
    std::int32_t end = -1;
    std::string text;          // begins with the printer code 0x07
};
// The rows of a subtitle file's text, ended by a row with start -1.
std::vector<InterviewSubtitle> InterviewParseSubtitles(const std::string& text);
// The current text language's table (read when the interview opens).
const std::vector<InterviewSubtitle>& InterviewSubtitleTable();
struct InterviewState {
    double startMs = 0.0;
    double currentMs = 0.0;
    std::uint32_t subtitle = 0;
};
extern InterviewState Interview;
void InterviewOpen();
void InterviewStep();
void InterviewDraw();
std::int32_t InterviewUpdate();
void InterviewClose();

// ---- how-to-play ------------------------------------------------------------------------
inline constexpr int kHowToPlayPictures = 23;
struct HowToPlayState {
    std::int32_t page = 0;
    TextureHolder* pictures[kHowToPlayPictures] = {};
    std::uint32_t loaded = 0;
};
extern HowToPlayState HowToPlay;
// Nonzero from HowToPlayOpen until HowToPlayClose (the game's sound resume on
// regaining focus then resumes only the second stream channel).
extern std::uint32_t HowToPlayOpenWord;
// The last page index: 22 for text language 0, 21 for the others.
std::int32_t HowToPlayLastPage();
void HowToPlayOpen();
void HowToPlayFadeStep();
void HowToPlayDraw();
// 1 when the page was left in game.
std::int32_t HowToPlayUpdate();
void HowToPlayClose();
void HowToPlayLoadPages();
void HowToPlayFreePages();

// ---- controls ----------------------------------------------------------------------------
struct ControlMapState {
    TextureHolder* controls = nullptr;
    TextureHolder* title = nullptr;
    TextureHolder* languageTitle = nullptr;
    std::uint32_t loaded = 0;
    std::uint32_t savedClearColour = 0;  // 0x00RRGGBB
};
extern ControlMapState ControlMap;
void ControlMapOpen();
void ControlMapFadeStep();
void ControlMapDraw();
// 1 when the page was left in game.
std::int32_t ControlMapUpdate();
void ControlMapClose();
void ControlMapRestoreBackground();
void ControlMapLoadPictures(int number);
void TitlePictureLoad(int number);
void ControlMapFreePictures();
void ControlMapModuleLoad();
void ControlMapModuleUnload();

// ---- achievements ------------------------------------------------------------------------
// Opens the platform overlay on its achievements page; returns 0.
std::int32_t ShowAchievementsOverlay();
// What a menu does when the player picks its achievements entry: the overlay
// while the online client is not paused, else the client's pause.
void AchievementsMenuEntry();
