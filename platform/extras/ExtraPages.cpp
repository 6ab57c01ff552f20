/*
 * Runs the interview movie, the how-to-play pictures and the controls picture, and hooks these
 * pages, the leaderboards, the credits and the achievements into the title and pause menus.
 * ExtraPagesRegister fills the menus' function tables, after which the menus drive each page
 * through its open, fade, draw and update functions. The three pages share MenuSubState: 0 starts
 * the fade-in, 1 waits for it, 2 handles input and 3 waits for the fade-out, so only one of them
 * can be open at a time. PauseExtrasFlag decides whether a page loads its own pictures and reports
 * its end to the pause menu, or relies on the front end's menu modules and returns to the main
 * menu itself.
 */
#include "platform/extras/ExtraPages.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwRenderer.h"
#include "graphics/kw/KwBackBuffer.h"
#include "platform/app/FrameTimer.h"
#include "platform/extras/Credits.h"
#include "platform/extras/PageSeams.h"
#include "platform/steam/SteamPause.h"
#include "platform/steam/Leaderboards.h"
#include "src/Event/Event.h"
#include "src/FrontEnd.h"
#include "src/main_gc/Game.h"
#include "src/misc/Misc.h"
#include "src/sound/SoundHooks.h"
#include "platform/resource/PakTexture.h"
#include "platform/resource/Resource.h"
#include "platform/sound/SoundManager.h"
#include "platform/sound/StreamSoundSystem.h"
#include "platform/steam/SteamApi.h"
#include "platform/steam/SteamClient.h"
#include "src/misc/GameGlobals.h"

PageFade InterviewFade;
PageFade HowToPlayFade;
PageFade ControlMapFade;
InterviewState Interview;
HowToPlayState HowToPlay;
// 1 from HowToPlayOpen to HowToPlayClose; the sound hook set in ExtraPagesRegister hands it to the
// game's sound.
std::uint32_t HowToPlayOpenWord = 0;
ControlMapState ControlMap;

namespace {

constexpr int kPagesSeLeave = 0x8009;
constexpr int kPagesMaxSubtitles = 512;
constexpr std::uint32_t kPagesMaxSubtitleFile = 256u * 1024u;
// Indexed by language number: language 4 picks 'g' and so reads VKC\interview_g.txt. Only 2 to 5
// are looked up.
const char kPagesLetters[] = "jefsgi";

ExtrasClockFunction g_pagesClock = nullptr;
// Holds a closing row from the start, so the table has an entry even before the first
// InterviewOpen.
std::vector<InterviewSubtitle> g_pagesSubtitles = {InterviewSubtitle{}};

// Milliseconds from an arbitrary start; the interview uses only differences. Without a clock or a
// timer it stays at 0, and so does the subtitle time.
double PagesNowMs() {
    if (g_pagesClock) return g_pagesClock();
    FrameTimer* timer = FrameTimer::GetInstance();
    return timer ? timer->clock.ElapsedMs() : 0.0;
}

// True when the pause menu opened the page. It decides who loads the pictures, which music channel
// plays and how the page ends.
bool PagesInGame() {
    return PauseExtrasFlag != 0;
}

// The same byte goes into all four channels, so colour and alpha fade together: 0.5 gives 127 and
// 0x7F7F7F7F.
std::uint32_t PagesFadeColour(float fade) {
    const std::uint32_t c = static_cast<std::uint32_t>(std::clamp(fade, 0.0f, 1.0f) * 255.0f) & 0xFFu;
    return c << 24 | c << 16 | c << 8 | c;
}

// Keeps the colour white and fades only the alpha in the low byte: 0.5 gives 0xFFFFFF7F.
std::uint32_t PagesWhiteAlpha(float fade) {
    return 0xFFFFFF00u | (PagesFadeColour(fade) & 0xFFu);
}

// The window's shape against 4:3: 1 for a 4:3 window, more for a wider one.
float PagesAspect() {
    // A window without a size counts as 4:3, which also keeps a zero height out of the division.
    // 1280 by 720 gives 2 / 1.5 = 1.333.
    if (ScreenWidth <= 0.0f || ScreenHeight <= 0.0f) return 1.0f;
    return (ScreenWidth / 640.0f) / (ScreenHeight / 480.0f);
}

// The library's constant material colour, which the pages set to their fade.
void PagesMaterialFade(float fade) {
    for (float& channel : kwConstantMaterialColour) channel = fade;
}

// The pages' own rows of the front end's menu modules carry their load and unload.
void PagesMenuRows() {
    MenuModule[MenuRowControls].load = ControlMapModuleLoad;
    MenuModule[MenuRowControls].unload = ControlMapModuleUnload;
    MenuModule[MenuRowHowToPlay].load = HowToPlayLoadPages;
    MenuModule[MenuRowHowToPlay].unload = HowToPlayFreePages;
}

// The front end's shared glyphs and backdrop with the page's own row.
void PagesModulesActivate(int pageRow) {
    // The load and unload functions are put in place before the activation that depends on them.
    PagesMenuRows();
    const int rows[3] = {MenuRowAdvShareData, MenuRowScreenEffect, pageRow};
    MenuModuleSetActivate(rows, 3);
}

// Back to the main menu from a page of the title menu.
void PagesBackToMainMenu() {
    MainMenuModulesActivate();
    NewMenuSetReturnState(4);
    MenuScreenId = 1;
}

// Only languages 2 to 5 have subtitles. Every failure gives a table of just the closing row, so
// callers need no separate error path.
std::vector<InterviewSubtitle> PagesReadSubtitles(int language) {
    if (language < 2 || language > 5) return {InterviewSubtitle{}};
    const std::string name = std::string("VKC\\interview_") + kPagesLetters[language] + ".txt";
    std::uint32_t size = 0;
    if (ResourceFileSize(name, &size) != 0 || size == 0 || size > kPagesMaxSubtitleFile) return {InterviewSubtitle{}};
    std::string text(size, '\0');
    std::uint32_t read = 0;
    if (ResourceFileRead(name, text.data(), size, &read) != 0) return {InterviewSubtitle{}};
    text.resize(read);
    return InterviewParseSubtitles(text);
}

// The pages as the pause menu runs them (PausePages).
std::int32_t PagesPauseBoardsStep() {
    VKCLB* boards = VKCLB::GetInstance();
    // The result is kept until after the draw, so the boards are still drawn on the frame that
    // ends them.
    const std::int32_t left = boards->UpdateScreen();
    boards->DrawScreen();
    return left;
}

std::int32_t PagesPauseCreditsStep() {
    const std::int32_t finished = CreditsUpdate();
    CreditsDraw();
    return finished;
}

void PagesPauseControlsOpen() {
    // In the pause menu ControlMapOpen does not activate the menu modules, so the pictures are
    // loaded here first.
    ControlMapLoadPictures(TextLanguage);
    TitlePictureLoad(TextLanguage);
    ControlMapOpen();
}

std::int32_t PagesPauseControlsStep() {
    ControlMapDraw();
    // The pad has to be refreshed and the fade stepped before ControlMapUpdate, which reads both
    // the new presses and the fading flag.
    PadStateRefreshLite();
    PagesBackdropStep();
    ControlMapFadeStep();
    return ControlMapUpdate();
}

void PagesPauseControlsClose() {
    // After a press of B, ControlMapUpdate has already called ControlMapClose, so that function
    // has to stay repeatable.
    ControlMapClose();
    ControlMapFreePictures();
    // The language title is loaded for this visit only.
    TextureHolderDelete(ControlMap.languageTitle);
    ControlMap.languageTitle = nullptr;
    // Puts back the clear colour that ControlMapOpen replaced with black.
    ControlMapRestoreBackground();
}

std::int32_t PagesPauseHowToPlayStep() {
    PadStateRefreshLite();
    HowToPlayFadeStep();
    HowToPlayDraw();
    return HowToPlayUpdate();
}

} // namespace

void ExtraPagesRegister() {
    PagesMenuRows();
    // Each entry lists fade step, draw, update and open, in that order. Index 0 is the controls
    // page, 1 the interview and 2 how to play.
    MenuPages[0] = {ControlMapFadeStep, ControlMapDraw, ControlMapUpdate, ControlMapOpen};
    MenuPages[1] = {InterviewStep, InterviewDraw, InterviewUpdate, InterviewOpen};
    MenuPages[2] = {HowToPlayFadeStep, HowToPlayDraw, HowToPlayUpdate, HowToPlayOpen};
    MenuLeaderboardPrepare = [] {
        if (VKCLB* boards = VKCLB::GetInstance()) boards->ResetScreen();
    };
    MenuPlatform.leaderboardClientPrepare = LeaderboardUploadRequest;
    MenuPlatform.leaderboardUpdate = [] {
        VKCLB* boards = VKCLB::GetInstance();
        // Without a boards object the update reports 1, the value the other pages use for
        // finished.
        return boards ? boards->UpdateScreen() : std::int32_t{1};
    };
    MenuPlatform.leaderboardDraw = [] {
        if (VKCLB* boards = VKCLB::GetInstance()) boards->DrawScreen();
    };
    MenuPlatform.achievementsOverlay = [] { ShowAchievementsOverlay(); };
    MenuPlatform.pauseActive = [] { return std::int32_t{SteamPauseActive() ? 1 : 0}; };
    MenuPlatform.pauseBegin = SteamPauseBegin;
    MenuPlatform.creditsOpen = CreditsOpen;
    MenuPlatform.creditsDraw = CreditsDraw;
    MenuPlatform.creditsUpdate = CreditsUpdate;
    MenuPlatform.creditsClose = CreditsClose;
    PausePages.boards = {[] { VKCLB::GetInstance()->ResetScreen(); }, PagesPauseBoardsStep, nullptr};
    PausePages.credits = {CreditsOpen, PagesPauseCreditsStep, CreditsClose};
    PausePages.controls = {PagesPauseControlsOpen, PagesPauseControlsStep, PagesPauseControlsClose};
    PausePages.howToPlay = {HowToPlayOpen, PagesPauseHowToPlayStep, HowToPlayClose};
    PausePages.achievements = AchievementsMenuEntry;
    // The game's sound keeps the pages' music going while how to play is open.
    SoundHowToPlayOpenHook = [] { return HowToPlayOpenWord; };
}

void PagesBackdropStep() {
    screenEffectExec(nullptr);
}

// The function must return milliseconds; null goes back to the frame timer. Change it only while
// no interview is open, or startMs and currentMs would come from two different clocks.
void SetExtrasClock(ExtrasClockFunction clock) {
    g_pagesClock = clock;
}

// Moves the fade by 1/30 a call towards 1 or 0, so a full fade takes about 30 calls. The fading
// flag changes only here, not when visible is set. This step must therefore run between a change
// of visible and the next update; otherwise the update would see the old 0 and take the fade as
// finished.
void PageFadeStep(PageFade& page) {
    page.fading = 0;
    if (ApproachValue(&page.fade, page.visible ? 1.0f : 0.0f, 1.0f / 30.0f)) page.fading = 1;
}

// ---- interview ---------------------------------------------------------------------------

std::vector<InterviewSubtitle> InterviewParseSubtitles(const std::string& text) {
    // Each line holds a start, an end and the words. Times are in sixtieths of a second, the unit
    // InterviewStep converts the clock to.
    std::vector<InterviewSubtitle> rows;
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    bool reported = false;
    while (std::getline(lines, line) && static_cast<int>(rows.size()) < kPagesMaxSubtitles) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        // Unlike in the credits table, '#' has to be the very first character; an indented one is
        // treated as a damaged line.
        if (line.empty() || line[0] == '#') continue;
        int start = 0, end = 0, used = 0;
        // sscanf does not count %n in its result, so 2 means both numbers were read. For "120 300
        // Hello" used becomes 8, and the text "Hello" shows from 2 to 5 seconds.
        if (std::sscanf(line.c_str(), "%d %d %n", &start, &end, &used) != 2 || start < 0 || end < start) {
            // One line for a damaged file, not one per line of it.
            if (!reported) std::fprintf(stderr, "Interview subtitles: line %d not understood; skipped\n", lineNumber);
            reported = true;
            continue;
        }
        InterviewSubtitle row;
        row.start = start;
        row.end = end;
        row.text = std::string(1, '\x07') + line.substr(static_cast<std::size_t>(used));
        rows.push_back(std::move(row));
    }
    // Added after the row limit, so a full table has one row more than kPagesMaxSubtitles and an
    // unusable text still gives one row.
    rows.push_back(InterviewSubtitle{});
    return rows;
}

const std::vector<InterviewSubtitle>& InterviewSubtitleTable() {
    return g_pagesSubtitles;
}

void InterviewOpen() {
    pages::MusicStopForPage(false);
    if (SoundSystem::Exists()) {
        SoundSystem* sound = SoundSystem::GetInstance();
        // A player left from before is reused; a second one would replace the pointer that
        // InterviewClose needs to release the first.
        if (sound->soundManager && !sound->moviePlayer) sound->moviePlayer = sound->soundManager->CreateMoviePlayer();
        if (sound->moviePlayer &&
            MovieOpen(TextLanguage == 0 ? "interview_jp.sfd" : "interview.sfd", 1280,
                              720))
            sound->moviePlayer->Play(0);
    }
    g_pagesSubtitles = PagesReadSubtitles(TextLanguage);
    MenuSubState = 0;
    InterviewFade.visible = 1;
    // Taken after the movie has been opened and started, so the time spent opening it does not
    // count as subtitle time.
    Interview.startMs = Interview.currentMs = PagesNowMs();
    Interview.subtitle = 0;
}

void InterviewStep() {
    PageFadeStep(InterviewFade);
    // Uses the time stored by the previous step; 5000 ms become 300 ticks.
    const double t = (Interview.currentMs - Interview.startMs) * 60.0 / 1000.0;
    if (Interview.subtitle < g_pagesSubtitles.size()) {
        const InterviewSubtitle& row = g_pagesSubtitles[Interview.subtitle];
        // Moves on by at most one row a call and stops at a row whose start is -1. The rows must
        // be in time order, because a row is only reached once the one before it has ended.
        if (row.start != -1 && row.end < t) ++Interview.subtitle;
    }
    // Refreshed last, so InterviewDraw, which runs after this step, works with the newer time.
    Interview.currentMs = PagesNowMs();
}

void InterviewDraw() {
    const float fade = InterviewFade.fade;
    if (fade == 0.0f) return;
    PagesMaterialFade(fade);
    const std::uint32_t c = PagesFadeColour(fade);
    const float r = PagesAspect();
    // A 4:3 or narrower window shows the movie as a 640 by 360 band with 60 units free above and
    // below. A wider one fills the whole height: at 16:9 r is 1.333, giving x = -106.7 and a width
    // of 853.3, centred on the 640-unit screen.
    if (r <= 1.0f) MovieDraw(0, 60, 640, 360, -10000.0f, c);
    else MovieDraw(-(r - 1.0f) * 320.0f, 0, r * 640.0f, 480, -10000.0f, c);
    if (TextLanguage < 2 || TextLanguage > 5 || Interview.subtitle >= g_pagesSubtitles.size()) return;
    const InterviewSubtitle& row = g_pagesSubtitles[Interview.subtitle];
    const double t = (Interview.currentMs - Interview.startMs) * 60.0 / 1000.0;
    // The start is exclusive and the end inclusive, which fits InterviewStep: it leaves a row only
    // once the time is past its end.
    if (row.start == -1 || !(row.start < t && t <= row.end)) return;
    const float position[3] = {340.0f, r > 1.0f ? 430.0f : 420.0f, -9000.0f};
    MenuTextDraw(row.text.c_str(), position);
}

std::int32_t InterviewUpdate() {
    switch (MenuSubState) {
    case 0:
        InterviewFade.visible = 1;
        MenuSubState = 1;
        break;
    case 1:
        if (!InterviewFade.fading) MenuSubState = 2;
        break;
    case 2: {
        Runix::Movie::MoviePlayer* player = nullptr;
        if (SoundSystem::Exists()) {
            SoundSystem* sound = SoundSystem::GetInstance();
            if (sound->soundManager) sound->soundManager->Server();
            player = sound->moviePlayer;
        }
        // Without a movie player only B ends the page.
        if ((player && player->GetState() == Runix::Movie::kMovieEnded) || (pages::FirstPadPressed() & PadB)) {
            // The movie is released at once, so state 3 has nothing left to do but wait for the
            // fade-out.
            InterviewClose();
            MenuSubState = 3;
            pages::SoundEffect(kPagesSeLeave);
        }
        break;
    }
    case 3:
        if (!InterviewFade.fading) PagesBackToMainMenu();
        break;
    default:
        break;
    }
    // Stays 0 to the end, because this page goes back to the main menu by itself.
    return 0;
}

void InterviewClose() {
    InterviewFade.visible = 0;
    if (!SoundSystem::Exists()) return;
    SoundSystem* sound = SoundSystem::GetInstance();
    // The player is stopped and the movie closed before it is released. Clearing the pointer makes
    // a second close do nothing here and lets the next InterviewOpen create a new player.
    if (Runix::Movie::MoviePlayer* player = sound->moviePlayer) {
        player->Stop();
        MovieClose();
        if (sound->soundManager) sound->soundManager->ReleaseMoviePlayer(player);
        sound->moviePlayer = nullptr;
    }
}

// ---- how-to-play ------------------------------------------------------------------------

std::int32_t HowToPlayLastPage() {
    // A zero-based index: 23 pages for language 0, 22 for the others.
    return TextLanguage == 0 ? 22 : 21;
}

void HowToPlayOpen() {
    HowToPlay.page = 0;
    HowToPlayOpenWord = 1;
    MenuSubState = 0;
    // In the pause menu the pictures are loaded directly and the music uses the second channel.
    // From the title menu the activated module row loads them through the same function.
    if (PagesInGame()) {
        HowToPlayLoadPages();
        pages::SecondChannelOpen("advsng_5.adx");
    } else {
        if (!InGameMenuFlag) pages::MusicStopForPage(true);
        PagesModulesActivate(MenuRowHowToPlay);
        pages::MusicPlayForPage("advsng_5.adx");
    }
    HowToPlayFade.visible = 1;
}

void HowToPlayFadeStep() {
    PageFadeStep(HowToPlayFade);
}

void HowToPlayDraw() {
    const float fade = HowToPlayFade.fade;
    // The page number is checked before it indexes the picture array.
    if (fade == 0.0f || HowToPlay.page < 0 || HowToPlay.page >= kHowToPlayPictures) return;
    // Takes the upper-left 959/1024 by 719/1024 of the picture and stretches it over the whole 640
    // by 480 screen.
    DrawScreenTexture(HowToPlay.pictures[HowToPlay.page], 0, 0, 640, 480, 1.0f / 9999.0f, 0, 0, 959.0f / 1024.0f,
                      719.0f / 1024.0f, PagesWhiteAlpha(fade));
}

std::int32_t HowToPlayUpdate() {
    switch (MenuSubState) {
    case 0:
        HowToPlayFade.visible = 1;
        MenuSubState = 1;
        break;
    case 1:
        if (!HowToPlayFade.fading) MenuSubState = 2;
        break;
    case 2: {
        const std::uint32_t pressed = pages::MenuPadPressed();
        // Paging stops at both ends instead of wrapping: in language 1, Right on page 21 stays on
        // 21.
        if (pressed & PadLeft) HowToPlay.page = std::max(0, HowToPlay.page - 1);
        if (pressed & PadRight) HowToPlay.page = std::min(HowToPlayLastPage(), HowToPlay.page + 1);
        if (pressed & PadB) {
            // The pause menu gets its 1 at once, without a fade-out, and the closing is left to
            // the close function registered in PausePages. The title menu closes here and then
            // waits in state 3.
            if (PagesInGame()) {
                pages::SoundEffect(kPagesSeLeave);
                return 1;
            }
            HowToPlayClose();
            MenuSubState = 3;
            pages::SoundEffect(kPagesSeLeave);
        }
        break;
    }
    case 3:
        if (!HowToPlayFade.fading && !PagesInGame()) PagesBackToMainMenu();
        break;
    default:
        break;
    }
    return 0;
}

void HowToPlayClose() {
    HowToPlayFade.visible = 0;
    HowToPlayOpenWord = 0;
    // From the title menu the pictures must outlast this call, since the fade-out still draws
    // them; the module row's unload function frees them.
    if (!PagesInGame()) return;
    HowToPlayFreePages();
    pages::SecondChannelClose();
}

void HowToPlayLoadPages() {
    // Makes repeated loads harmless. It also means that a changed language shows only after
    // HowToPlayFreePages has cleared the flag.
    if (HowToPlay.loaded) return;
    // Keeps the number in the file names within 0 to 5.
    const int language = std::clamp<int>(TextLanguage, 0, 5);
    char name[64];
    std::snprintf(name, sizeof name, "\\VKC\\%s%d.pak", "howtoplay", language);
    PakLoad(name);
    for (int page = 0; page < kHowToPlayPictures; ++page) {
        // Page files are numbered from 1: language 1, page 0 is /howtoplay1/xbla_01.dds. The pak
        // has to stay loaded until the last picture has been taken from it.
        std::snprintf(name, sizeof name, "/%s%d/%s_%02d.dds", "howtoplay", language, "xbla", page + 1);
        TextureHolderDelete(HowToPlay.pictures[page]);
        HowToPlay.pictures[page] = PakTextureLoad(name);
    }
    PakRelease();
    HowToPlay.loaded = 1;
}

void HowToPlayFreePages() {
    if (!HowToPlay.loaded) return;
    for (TextureHolder*& picture : HowToPlay.pictures) {
        TextureHolderDelete(picture);
        picture = nullptr;
    }
    HowToPlay.loaded = 0;
}

// ---- controls ----------------------------------------------------------------------------

void ControlMapOpen() {
    // Saved before black is set. Opening twice without ControlMapRestoreBackground in between
    // would save the black instead.
    ControlMap.savedClearColour = kwClearColor.word;
    kwSetClearColor(0, 0, 0);
    if (PagesInGame()) {
        pages::SecondChannelOpen("advsng_1.adx");
    } else {
        if (!InGameMenuFlag) pages::MusicStopForPage(true);
        PagesModulesActivate(MenuRowControls);
        pages::MusicPlayForPage("advsng_1.adx");
    }
    MenuSubState = 0;
    ControlMapFade.visible = 1;
    ScreenEffectState.head.shown = 1;
}

void ControlMapFadeStep() {
    PageFadeStep(ControlMapFade);
}

void ControlMapDraw() {
    // Comes before the fade test, so the backdrop is drawn in the pause menu even while the page
    // itself is at fade 0.
    if (PagesInGame()) ScreenEffectDrawBackdrop(nullptr);
    const float fade = ControlMapFade.fade;
    if (fade == 0.0f) return;
    PagesMaterialFade(fade);
    const std::uint32_t c = PagesFadeColour(fade);
    // Shrinks the title in an exact 4:3 window: about 229 by 29 units there, 342 by 43 in any
    // other shape.
    const float s = PagesAspect() == 1.0f ? 0.67f : 1.0f;
    const float depth = 1.0f / 7999.0f;
    // Languages 0 and 1 use the title from the pak. The others cut a strip, 350/1024 to 420/1024
    // of the height, out of their title-menu picture.
    if (TextLanguage == 0 || TextLanguage == 1)
        DrawScreenTexture(ControlMap.title, 57, 36, 0.667f * s * 512.0f, 0.667f * s * 64.0f, depth, 0, 0, 1, 1, c);
    else
        DrawScreenTexture(ControlMap.languageTitle, 59, 35, 468.1143f, 32, depth, 0, 350.0f / 1024.0f, 1,
                          420.0f / 1024.0f, PagesWhiteAlpha(fade));
    DrawScreenTexture(ControlMap.controls, 32, 96, 576, 288, depth, 0, 0, 1, 1, c);
    // The "back" strip of the menu-button picture.
    DrawScreenTexture(MenuButtonTexture, ButtonPromptX(TextLanguage, 2), 440, 256, 30, 0, 0, 120.0f / 1024.0f, 1,
                      178.0f / 1024.0f, c);
}

std::int32_t ControlMapUpdate() {
    switch (MenuSubState) {
    case 0:
        ControlMapFade.visible = 1;
        MenuSubState = 1;
        break;
    case 1:
        if (!ControlMapFade.fading) MenuSubState = 2;
        break;
    case 2:
        if (PagesInGame()) {
            StreamSoundSystem* streams = StreamSoundSystem::GetInstance();
            if (streams->initialised && streams->streamManager) streams->streamManager->Server();
        }
        if (pages::MenuPadPressed() & PadB) {
            ControlMapClose();
            MenuSubState = 3;
            pages::SoundEffect(kPagesSeLeave);
        }
        break;
    case 3:
        if (ControlMapFade.fading) break;
        // Unlike how to play, this page finishes its fade-out before it reports the end to the
        // pause menu.
        if (PagesInGame()) return 1;
        PagesBackToMainMenu();
        break;
    default:
        break;
    }
    return 0;
}

void ControlMapClose() {
    // The pictures and the black clear colour are left alone, because the fade-out still needs
    // them.
    ControlMapFade.visible = 0;
    ScreenEffectState.head.shown = 0;
    if (PagesInGame()) pages::SecondChannelClose();
}

void ControlMapRestoreBackground() {
    const std::uint32_t word = ControlMap.savedClearColour;
    // Bits 16 to 23, 8 to 15 and 0 to 7 become the three arguments and the top byte is dropped:
    // 0x00102030 gives 0x10, 0x20, 0x30.
    kwSetClearColor(static_cast<std::uint8_t>(word >> 16), static_cast<std::uint8_t>(word >> 8),
                    static_cast<std::uint8_t>(word));
}

void ControlMapLoadPictures(int number) {
    // Chosen once at load time, so a switch between pad and keyboard shows only after the next
    // load. With the keyboard and number 2 the picture is /controlmapK/controlmap_2.dds.
    const bool pad = InputWay[0] != 0;
    const char* folder = pad ? "controlmap" : "controlmapK";
    char name[64];
    std::snprintf(name, sizeof name, "\\VKC\\%s.pak", folder);
    PakLoad(name);
    std::snprintf(name, sizeof name, "/%s/controlmap_%d.dds", folder, number);
    TextureHolderDelete(ControlMap.controls);
    ControlMap.controls = PakTextureLoad(name);
    std::snprintf(name, sizeof name, "/%s/control_title.png", folder);
    TextureHolderDelete(ControlMap.title);
    ControlMap.title = PakTextureLoad(name);
    PakRelease();
    if (PagesInGame()) ScreenEffectLoadBackdrop(2);
}

void TitlePictureLoad(int number) {
    // Languages 0 and 1 have no separate title picture; theirs comes with ControlMapLoadPictures.
    if (number <= 1) return;
    char name[64];
    std::snprintf(name, sizeof name, "VKC\\titlemenu\\title_%d.dds", number);
    TextureHolderDelete(ControlMap.languageTitle);
    ControlMap.languageTitle = TextureLoadByPath(name);
}

// Leaves languageTitle alone; both callers delete it themselves.
void ControlMapFreePictures() {
    TextureHolderDelete(ControlMap.controls);
    TextureHolderDelete(ControlMap.title);
    ControlMap.controls = ControlMap.title = nullptr;
    if (PagesInGame()) ScreenEffectFreeBackdrop();
}

void ControlMapModuleLoad() {
    // The flag belongs to the title menu's module row only; the pause menu's open and close
    // neither test nor set it.
    if (ControlMap.loaded) return;
    ControlMapLoadPictures(TextLanguage);
    if (TextLanguage >= 2 && TextLanguage <= 5) TitlePictureLoad(TextLanguage);
    ControlMap.loaded = 1;
}

void ControlMapModuleUnload() {
    if (!ControlMap.loaded) return;
    // Runs before the shared free function, which does not cover this picture.
    TextureHolderDelete(ControlMap.languageTitle);
    ControlMap.languageTitle = nullptr;
    ControlMapFreePictures();
    ControlMap.loaded = 0;
}

// ---- achievements ------------------------------------------------------------------------

std::int32_t ShowAchievementsOverlay() {
    // Opens Steam's own achievements dialog over the game, so nothing is drawn here.
    SteamFriends()->ActivateGameOverlay("Achievements");
    pages::Log("overlay Achievements");
    return 0;
}

void AchievementsMenuEntry() {
    if (!SteamPauseActive()) ShowAchievementsOverlay();
    else SteamPauseBegin();
}
