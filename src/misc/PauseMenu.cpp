/*
 * Runs the in-game pause menu, its yes/no questions and its sub-screens, and draws the message
 * boxes shared with the online client's own pause. PauseTextsMake has to load the pictures first;
 * PauseMenuOpen then resets the cursor, level and questions, and PauseMenuStep is called once a
 * frame. In a menu state a step reads directions, wraps the cursor, draws, and then lets
 * PauseActions answer the buttons, so what a button changes is seen on the next frame. In states
 * 35 to 47 the step goes to PauseSubScreenStep instead, which drives a page through the PausePages
 * table. GameState is the link between the two: choosing an item writes a sub-screen state, and
 * the end of the page writes StatePause again.
 */
#include "src/misc/Misc.h"
#include "graphics/kw/KwDrawState.h"
#include "platform/resource/PakTexture.h"
#include "platform/steam/SteamClient.h"
#include "src/score/Score.h"
#include "src/card/Card.h"
#include "src/sound/SeSlot.h"

#include "src/adx/Bgm.h"
#include "src/main_gc/Game.h"
#include "src/misc/DressingDraw.h"
#include "src/OBJECT/Object.h"
#include "src/misc/GameGlobals.h"
#include "src/sound/Sound.h"

#include <cstdio>
#include <string>

std::int8_t PauseCursorPos = 0;
std::int8_t PauseItemCount = 6;
std::uint32_t PauseMenuLevel = 1;
std::uint32_t PauseQuitQuestion = 0, PauseRestartQuestion = 0;
std::uint32_t PauseYes = 0;
std::int16_t PauseStickRelease = 0;
std::int8_t PauseHidden = 0;
std::uint32_t PauseSettingsOpenFlag = 0;
std::uint8_t PausePlatformPage = 0;
std::uint32_t PauseExtrasFlag = 0;
std::uint32_t InGameMenuFlag = 0;
std::uint32_t PauseScreenReady = 0;

// Starts with null slots. PausePageCall and PausePageStep test for null, so the menu works before
// any page has registered.
PausePageTable PausePages = {};

namespace {

// The column is the item number that PauseChosenItem returns: 0 to 5 are the main level, 6 to 9
// the help level. Reordering a row means changing the switch in PauseActions and the mapping in
// PauseMenuDraw as well.
const char* const PauseItems[6][10] = {
    {"\x07 続ける", "\x07 はじめから", "\x07 ランキング", "\x07 実績", "\x07 遊び方 ＆ オプション", "\x07 ゲームを終了",
     "\x07 遊び方", "\x07 操作方法", "\x07 オプション", "\x07 クレジット"},
    {"\x07 RESUME GAME", "\x07 RESTART", "\x07 LEADERBOARDS", "\x07 ACHIEVEMENTS", "\x07 HELP & OPTIONS",
     "\x07 EXIT GAME", "\x07 HOW TO PLAY", "\x07 CONTROLS", "\x07 SETTINGS", "\x07 CREDITS"},
    {"\x07 REPRENDRE LE JEU", "\x07 RECOMMENCER", "\x07 CLASSEMENTS", "\x07 SUCCÈS", "\x07 AIDE ET OPTIONS",
     "\x07 QUITTER LE JEU", "\x07 COMMENT JOUER", "\x07 COMMANDES", "\x07 PARAMÈTRES", "\x07 CRÉDITS"},
    {"\x07 REANUDAR JUEGO", "\x07 REINICIAR", "\x07 MARCADORES", "\x07 LOGROS", "\x07 AYUDA Y OPCIONES",
     "\x07 SALIR DEL JUEGO", "\x07 CÓMO SE JUEGA", "\x07 CONTROLES", "\x07 CONFIGURACIÓN", "\x07 CRÉDITOS"},
    {"\x07 SPIEL FORTSETZEN", "\x07 NEUSTART", "\x07 BESTENLISTEN", "\x07 ERRUNGENSCHAFTEN", "\x07 HILFE UND OPTIONEN",
     "\x07 SPIEL VERLASSEN", "\x07 SO WIRD GESPIELT", "\x07 STEUERUNG", "\x07 EINSTELLUNGEN", "\x07 MITWIRKENDE"},
    {"\x07 RIPRENDI GIOCO", "\x07 RICOMINCIA", "\x07 CLASSIFICHE", "\x07 ACHIEVEMENT", "\x07 GUIDA E OPZIONI",
     "\x07 ESCI DAL GIOCO", "\x07 COME GIOCARE", "\x07 COMANDI", "\x07 IMPOSTAZIONI", "\x07 RICONOSCIMENTI"},
};

// Columns of PauseConfirms: 0 quit question, 1 restart question, 2 yes, 3 no, 4 a longer quit
// warning, 5 the single OK button, 6 missing game data, 7 the reboot question for a new control
// scheme. Line breaks are part of the strings, so a changed text has to be broken by hand to fit
// the box.
#define PAUSE_NO_DATA "No previous game data detected. \nPlease return to the title menu."
#define PAUSE_REBOOT_EN "Reboot to change the control scheme. \nYour unsaved progress will be lost."
const char* const PauseConfirms[6][8] = {
    {"ゲームをやめますか？セーブしていない部\n分の進行は失われます。",
     "このステージを始めから遊びますか？ここ\nまでの進行は失われます。", "はい", "いいえ",
     "ゲームを終了します。セーブし \nていない部分の進行は失われま \nす。本当にゲームを終了します\nか？", "はい",
     PAUSE_NO_DATA, PAUSE_REBOOT_EN},
    {"Are you sure you want to quit the\ngame? Your unsaved progress\nwill be lost.",
     "Are you sure you want to restart\nthe stage? Your unsaved progress will\nbe lost.", "Yes", "No",
     "This action will end the game. \nAny unsaved progress will be \nlost. Are you sure you want to \nquit?", "OK",
     PAUSE_NO_DATA, PAUSE_REBOOT_EN},
    {"Veux-tu vraiment quitter la partie ?\nToute progression non sauvegardée\nsera perdue.",
     "Veux-tu vraiment recommencer le\nniveau ? Toute progression non\nsauvegardée sera perdue.", "Oui", "Non",
     "Ceci terminera la partie. Toute \nprogression non sauvegardée sera \nperdue. Voulez-vous vraiment \nquitter ?",
     "OK", PAUSE_NO_DATA,
     "Il faut redémarrer le jeu pour rendre \nle changement de contrôle effectif. \nToute progression non "
     "sauvegardée \nsera perdue."},
    {"¿Seguro que quieres salir de la partida?\nSe perderá todo progreso no guardado.",
     "¿Seguro que quieres reiniciar la\nfase? Se perderá todo progreso no\nguardado.", "Sí", "No",
     "Esto terminará la partida. Todo \nprogreso no guardado se perderá. ?\nEstás seguro de que quieres \nabandonar?",
     "OK", PAUSE_NO_DATA,
     "Si cambias el tipo de control se \nvolverá a cargar el juego y perderás \nel progreso no guardado."},
    {"Willst du das Spiel wirklich verlassen?\nNicht gespeicherte Fortschritte\ngehen verloren.",
     "Willst du das Level wirklich neu\nstarten? Nicht gespeicherte\nFortschritte gehen verloren.", "Ja", "Nein",
     "Diese Aktion beendet das Spiel. \nUngespeicherter Fortschritt geht \nverloren. Das Spiel wirklich verlassen?",
     "OK", PAUSE_NO_DATA,
     " Neu starten, um die Steuerung zu \n ändern. Nicht gespeicherter \n Fortschritt geht verloren."},
    {"Sicuro di voler abbandonare la partita?\nI progressi non salvati andranno\nperduti.",
     "Sicuro di voler ricominciare la fase?\nI progressi non salvati andranno\nperduti.", "SÌ", "NO",
     "Questo terminerà la partita. I \nprogressi non salvati andranno \nperduti. Sicuro di voler abbandonare "
     "\nil gioco? ",
     "OK", PAUSE_NO_DATA,
     "Riavviare il gioco per cambiare il tipo \ndi controlli. I progressi non salvati \nandranno perduti."},
};
#undef PAUSE_NO_DATA
#undef PAUSE_REBOOT_EN

const char* const PauseBoxes[6][3] = {
    {"ネットワークの登録が必要です。", "再起動する", "再起動しない"},
    {"An internet connection is required.", "Reboot now", "Reboot later"},
    {"Une connexion internet est nécessaire.", "Redémarrer maintenant", "Redémarrer plus tard"},
    {"Se necesita conexión a Internet.", "Cambiar", "No cambiar"},
    {"Eine Verbindung zum Internet ist \nerforderlich.", "Jetzt neu starten", "Später neu starten"},
    {"È necessaria una connessione \ninternet.", "Riavvia ora", "Riavvia più tardi"},
};

// A language outside 0 to 5 falls back to 1, English, so the result can index the text tables
// directly.
int PauseLanguage() { return TextLanguage >= 0 && TextLanguage < 6 ? TextLanguage : 1; }

constexpr std::uint32_t PauseHighlight = 0xFFFFFFFF;
constexpr std::uint32_t PauseNormal = 0xFF5A7290;

// The pause pictures: the frames for six, five and four items, and the message box.
TextureHolder* PauseFramePictures[3] = {};
TextureHolder* PauseBoxPicture = nullptr;

// Has to follow each change of PauseBoxPicture, because PauseScreenReady is a copy of that state
// and not a live test.
void PauseScreenReadyUpdate() { PauseScreenReady = PauseBoxPicture ? 1u : 0u; }

void PauseFramePicturesFree() {
    // The loop variable is a reference to the array slot, so setting it to null clears the slot
    // itself and a later free cannot delete the same picture twice.
    for (TextureHolder*& picture : PauseFramePictures) {
        TextureHolderDelete(picture);
        picture = nullptr;
    }
}

void PauseBoxPictureFree() {
    TextureHolderDelete(PauseBoxPicture);
    PauseBoxPicture = nullptr;
    PauseScreenReadyUpdate();
}

// The frames of the text language's group (1 Japanese and English, 3 Spanish and
// Italian, 2 the others) and the message box, out of the pause pack.
void PausePicturesLoad() {
    PauseFramePicturesFree();
    PauseBoxPictureFree();
    // For German (4) this gives group 2, and the loop loads pausemenu_2_1.png to
    // pausemenu_2_3.png, the frames for six, five and four items in that order.
    const int group = (TextLanguage == 0 || TextLanguage == 1) ? 1 : (TextLanguage == 3 || TextLanguage == 5) ? 3 : 2;
    // The pack must stay loaded until the message box has been fetched too, so PakRelease comes
    // after the last PakTextureLoad.
    PakLoad("/VKC/PauseMenu.pak");
    for (int i = 0; i < 3; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "/PauseMenu/pausemenu_%d_%d.png", group, i + 1);
        PauseFramePictures[i] = PakTextureLoad(name);
    }
    PauseBoxPicture = PakTextureLoad("/PauseMenu/pausemenu_message_box.png");
    PakRelease();
    PauseScreenReadyUpdate();
}

// A pause picture drawn whole as the screen rectangle (x0, y0)-(x1, y1); while
// watched, the watch sees it even when the picture is missing.
void PauseDrawPicture(const char* what, TextureHolder* picture, float x0, float y0, float x1, float y1,
                      std::uint32_t colour, float depth) {
    if (dressdraw::DrawWatch.drawn) {
        dressdraw::DrawRecord r;
        r.what = what;
        r.x0 = x0, r.y0 = y0, r.x1 = x1, r.y1 = y1;
        r.colour = colour;
        r.depth = depth;
        dressdraw::DrawWatch.drawn(std::move(r));
    }
    // The callers give two corners but the draw call takes a size, hence the subtraction: the
    // message box from 85 to 597 becomes 512 wide.
    DrawScreenTexture(picture, x0, y0, x1 - x0, y1 - y0, depth, 0.0f, 0.0f, 1.0f, 1.0f, colour);
}

// Raised by PauseMenuOpen and used up by the first PauseActions, which saves PlayActive and clears
// it. Resume and restart put the saved value back.
bool PauseFirstFrame = false;
std::uint32_t PauseSavedPlayActive = 0;
bool PauseTextsReady = false;
bool PauseBoxReady = false;

// Buttons for PauseActions. Player 2's pad counts in a two-player game or in a garden entered from
// the menu; otherwise pad 1 alone is read.
std::uint32_t PausePressed() {
    std::uint32_t bits = PadPortRecord[0]->pressed;
    const bool onlyPlayer1 = !TwoPlayerMode && !GardenFromMenu;
    if (!onlyPlayer1) bits |= PadPortRecord[1]->pressed;
    return bits;
}
// Directions for the cursor. Unlike PausePressed, the one-player case also needs PauseOwner to be
// 1, otherwise no direction is reported.
std::uint32_t PauseMenuBits() {
    const bool onlyPlayer1 = !TwoPlayerMode && !GardenFromMenu;
    if (onlyPlayer1) return PauseOwner == 1 ? MenuPressed[0] : 0;
    return MenuPressed[0] | MenuPressed[1];
}

void PauseResume() {
    // Depends on PauseActions having saved PlayActive, which it does before looking at any button,
    // so even a resume on the very first frame restores the right value.
    GameState = StatePlay;
    PlayActive = PauseSavedPlayActive;
    PauseMenuLevel = 1;
    PauseOwner = 0;
    ScreenTintRestore();
    SoundResume();
}

void PauseMusicStop() {
    BgmStop();
    StreamStop(1);
    VoiceStopAll();
}

void PauseQuitYes() {
    const int stage = static_cast<std::int16_t>(StageNumber);
    if (stage == 90) {
        // The garden's own exit: outside its race course (area 4) the quit state runs
        // the garden's always-run tasks until it asks to leave; on the course it goes
        // back to the entrance (area 5) by a restart.
        const ModuleHook currentArea = ModuleHookTable[6];
        // A missing area hook also takes the restart branch, just as area 4 does.
        if (currentArea && currentArea(0) != 4) {
            GameState = StateGardenExit;
        } else {
            if (ModuleHookTable[8]) ModuleHookTable[8](5);
            GameState = StateRestartNoLoss;
            PlayStateReset();
        }
    } else {
        // The teardown runs while StageNumber still names the stage being left; the number is then
        // copied to PrevStageNumber before it is cleared. Swapping these steps would lose it.
        StageTeardown();
        FadeColor = 0xFF000000;
        kwSetClearColor(0, 0, 0);
        PrevStageNumber = StageNumber;
        StageNumber = 0;
        if (StageSelectFlag) StageSelectFlag = 0;
        NextStageNumber = 0;
        GameState = StateEndOfPlay;
    }
    // The pause ends here as surely as on resume: a pause owner left behind
    // would hold the clock of the next cut scene the story plays.
    PauseOwner = 0;
    PauseMusicStop();
}

void PauseRestartYes() {
    const int stage = static_cast<std::int16_t>(StageNumber);
    // From stages 34, 35, 37 and 38 a restart does not reload the current stage: it goes to stage
    // 36 as a next stage, with the chain and key flags cleared. Other stages restart in place.
    if (stage == 34 || stage == 35 || stage == 37 || stage == 38) {
        NextStageNumber = 36;
        ChainContinue = 0;
        LumoKeyTaken = 0;
        GameState = StateNextStage;
    } else {
        if (stage == 16 || stage == 41) kwSetClearColor(0, 0, 0);
        GameState = StateRestartTimeOut;
    }
    PlayStateReset();
    BgmStop();
    VoiceStopAll();
    // Written after PlayStateReset so that the value saved at the opening of the pause is the one
    // that stands.
    PlayActive = PauseSavedPlayActive;
}

// The item an A press chose: 0 resume, 1 restart, 2 leaderboards, 3 achievements,
// 4 help, 5 quit; in the help level 6 how to play, 7 controls, 8 settings, 9 credits.
int PauseChosenItem() {
    // The help level shows items 6 to 9, so cursor 2 there means 8, settings.
    if (PauseMenuLevel == 2) return 6 + PauseCursorPos;
    if (PauseItemCount == 5) {
        // The five-item menu leaves out restart, so cursor 1 means item 2, leaderboards.
        // PauseMenuDraw skips the same item when it picks the texts; the two mappings must agree,
        // or A would run something other than the highlighted line.
        static const int fiveItems[5] = {0, 2, 3, 4, 5};
        return PauseCursorPos >= 0 && PauseCursorPos < 5 ? fiveItems[PauseCursorPos] : 0;
    }
    return PauseCursorPos;
}

// A PC page of the help sub-menu: its first state opens it next frame.
void PauseSubScreenOpen(std::int16_t state) {
    GameState = state;
    PausePlatformPage = 1;
    PauseExtrasFlag = 1;
}

// The music of a sub-screen on the second stream channel, and its end.
void PauseSubMusicOpen(const char* file) {
    StreamOpen(file, 1);
    StreamStartChannel(1);
}
void PauseSubMusicClose() {
    StreamStop(1);
    StreamDestroy(1);
}

// Back from a sub-screen: the menu as it was left, its music still paused.
void PauseSubScreenReturn() {
    PauseExtrasFlag = 0;
    PausePlatformPage = 0;
    GameState = StatePause;
}

// Leaderboards and achievements need the online client; while its own pause is
// active (offline, or a pause of its own) that pause shows instead.
void PauseLeaderboardsOpen() {
    if (SteamPauseActive()) {
        SteamPauseBegin();
        return;
    }
    GameState = PauseStateBoards;
    PausePlatformPage = 1;
    PauseExtrasFlag = 1;
    // The screen starts the channel itself once it has stopped the uploads.
    StreamOpen("advsng_1.adx", 1);
    // The page is opened here and not in PauseSubScreenStep, which is why the leaderboards need a
    // single state while the other pages use three.
    if (PausePages.boards.open) PausePages.boards.open();
}

// One frame of a page; a page that is not there is done at once.
std::int32_t PausePageStep(const PausePage& page) { return page.step ? page.step() : 1; }
void PausePageCall(void (*call)()) {
    if (call) call();
}

// Settings, credits, controls and how to play share one pattern: the first state opens the page,
// the second steps it until it returns nonzero, the third closes it and returns to the menu. One
// state is handled per call, so an unregistered credits page still passes through 39, 40 and 41
// before the menu is back.
void PauseSubScreenStep() {
    switch (GameState) {
    case PauseStateSettings:
        PausePageCall(PausePages.settings.open);
        PauseSubMusicOpen("advsng_3.adx");
        GameState = PauseStateSettings + 1;
        break;
    case PauseStateSettings + 1:
        if (PausePageStep(PausePages.settings)) GameState = PauseStateSettings + 2;
        break;
    case PauseStateSettings + 2:
        PausePageCall(PausePages.settings.close);
        PauseSubMusicClose();
        PauseSettingsOpenFlag = 0;
        PauseSubScreenReturn();
        break;
    case PauseStateBoards:
        if (PausePageStep(PausePages.boards)) {
            // Stops the channel that PauseLeaderboardsOpen opened with StreamOpen.
            PauseSubMusicClose();
            PauseSubScreenReturn();
        }
        break;
    case PauseStateCredits:
        PausePageCall(PausePages.credits.open);
        PauseSubMusicOpen("advsng_1.adx");
        GameState = PauseStateCredits + 1;
        break;
    case PauseStateCredits + 1:
        if (PausePageStep(PausePages.credits)) GameState = PauseStateCredits + 2;
        break;
    case PauseStateCredits + 2:
        PausePageCall(PausePages.credits.close);
        PauseSubMusicClose();
        PauseSubScreenReturn();
        break;
    // Controls and how to play open no stream here, so their last states have none to close
    // either.
    case PauseStateControls:
        PausePageCall(PausePages.controls.open);
        GameState = PauseStateControls + 1;
        break;
    case PauseStateControls + 1:
        if (PausePageStep(PausePages.controls)) GameState = PauseStateControls + 2;
        break;
    case PauseStateControls + 2:
        PausePageCall(PausePages.controls.close);
        PauseSubScreenReturn();
        break;
    case PauseStateHowToPlay:
        PausePageCall(PausePages.howToPlay.open);
        GameState = PauseStateHowToPlay + 1;
        break;
    case PauseStateHowToPlay + 1:
        if (PausePageStep(PausePages.howToPlay)) GameState = PauseStateHowToPlay + 2;
        break;
    case PauseStateHowToPlay + 2:
        PausePageCall(PausePages.howToPlay.close);
        PauseSubScreenReturn();
        break;
    default:
        PauseSubScreenReturn();
        break;
    }
}

// Handles at most one action a frame, by priority: save retry, an open question, Start, A, then B.
// Each earlier case returns, so a press that answers a question cannot also choose the menu item
// behind it.
void PauseActions() {
    if (PauseFirstFrame) {
        PauseFirstFrame = false;
        PauseSavedPlayActive = PlayActive;
        PlayActive = 0;
    }
    // While a save retry is pending the menu ignores its buttons and calls SaveRetryOpen on each
    // frame.
    if (SaveRetryFlag || SaveSubState >= 4) {
        SaveRetryOpen();
        return;
    }
    const std::uint32_t pressed = PausePressed();
    if (PauseQuitQuestion) {
        if (pressed & (PadA | PadStart)) {
            // The question is closed before the answer is looked at, so "No" simply falls back to
            // the menu. The cursor has not moved, because up and down are not read while a
            // question is open.
            PauseQuitQuestion = 0;
            if (PauseYes) PauseQuitYes();
        } else if (pressed & PadB) {
            PauseQuitQuestion = 0;
        }
        return;
    }
    if (PauseRestartQuestion) {
        if (pressed & (PadA | PadStart)) {
            PauseRestartQuestion = 0;
            if (PauseYes) PauseRestartYes();
        } else if (pressed & PadB) {
            PauseRestartQuestion = 0;
        }
        return;
    }
    // Start resumes from the help level as well; PauseResume sets the level back to 1.
    if (pressed & PadStart) {
        SeRequest(0x8002, nullptr, 0, 0);
        PauseResume();
        return;
    }
    if (pressed & PadA) {
        SeRequest(0x8002, nullptr, 0, 0);
        switch (PauseChosenItem()) {
        case 0: PauseResume(); break;
        // The question starts on "No", so pressing A twice in a row cancels instead of losing
        // progress.
        case 1: PauseRestartQuestion = 1; PauseYes = 0; break;
        case 2: PauseLeaderboardsOpen(); break;
        case 3: PausePageCall(PausePages.achievements); break;
        // Level and count must change together: PauseChosenItem goes by the level, while the frame
        // picture and the cursor wrap go by the count.
        case 4: PauseMenuLevel = 2; PauseCursorPos = 0; PauseItemCount = 4; break;
        case 5: PauseQuitQuestion = 1; PauseYes = 0; break;
        case 6: PauseSubScreenOpen(PauseStateHowToPlay); break;
        case 7: PauseSubScreenOpen(PauseStateControls); break;
        // Settings raises its own flag instead of the two that PauseSubScreenOpen sets; the
        // closing state lowers it.
        case 8: GameState = PauseStateSettings; PauseSettingsOpenFlag = 1; break;
        case 9: PauseSubScreenOpen(PauseStateCredits); break;
        default: break;
        }
        return;
    }
    // At the main level B does nothing.
    if ((pressed & PadB) && PauseMenuLevel == 2) {
        SeRequest(0x8002, nullptr, 0, 0);
        PauseCursorPos = 0;
        PauseMenuLevel = 1;
        // The help level has overwritten the item count with 4, so it is worked out anew. With
        // lives 2 and 0, a two-player game gets five items, without restart, while a one-player
        // game gets six because the second counter is not looked at.
        const bool noLives =
            Lives[0] <= 0 || (TwoPlayerMode && (Lives[0] <= 0 || Lives[1] <= 0));
        PauseItemCount = (static_cast<std::int16_t>(StageNumber) == 90 || noLives) ? 5 : 6;
    }
}

// The position given is that of the black shadow; the coloured text lies 2 up and left of it.
// Callers that centre text therefore add 2 to x.
void PauseTextDrawTwice(const char* what, const std::string& text, float x, float y, std::uint32_t colour) {
    EfMsgTexDrawText("box.shade", text, x, y, 0xFF000000, 0.9998f);
    EfMsgTexDrawText(what, text, x - 2, y - 2, colour, 0.9999f);
}

float PauseTextWidth(const std::string& text) {
    std::uint16_t w = 0, h = 0;
    EfMsgTextMeasure(text, nullptr, TextLanguage, &w, &h);
    return w;
}

// A confirmation: the message-box picture, the question, "Yes" and "No".
void PauseConfirmDraw(int language) {
    PauseDrawPicture("box.picture", PauseBoxPicture, 85, 118, 85 + 512, 118 + 256, 0xFFFFFFFF, 0.9999f);
    const std::string question = PauseConfirms[language][PauseQuitQuestion ? 0 : 1];
    float w = PauseTextWidth(question);
    // Japanese text is placed differently: a measured width of 400 gives 320 - 180 - 10 = 130,
    // while in the other languages it gives 320 - 200 + 2 = 122, so the text proper starts at 120
    // and is centred on 320.
    if (language == 0) w -= 40;
    PauseTextDrawTwice("pause.question", question, 320 - w / 2 + (language == 0 ? -10 : 2), 130, 0xFFFFFFFF);
    const std::string yes = PauseConfirms[language][2], no = PauseConfirms[language][3];
    PauseTextDrawTwice("pause.yes", yes, 320 - PauseTextWidth(yes) / 2 + 2, 240, PauseYes ? PauseHighlight : PauseNormal);
    PauseTextDrawTwice("pause.no", no, 320 - PauseTextWidth(no) / 2 + 2, 267, PauseYes ? PauseNormal : PauseHighlight);
}

} // namespace

// The three text getters return pointers to static strings that the caller must not free. An index
// outside the table gives an empty string, which MessageBoxDrawYesNo takes as nothing to draw.
const char* PauseItemText(int language, int item) {
    if (language < 0 || language > 5 || item < 0 || item > 9) return "";
    return PauseItems[language][item];
}
const char* PauseConfirmText(int language, int entry) {
    if (language < 0 || language > 5 || entry < 0 || entry > 7) return "";
    return PauseConfirms[language][entry];
}
const char* PauseBoxText(int language, int entry) {
    if (language < 0 || language > 5 || entry < 0 || entry > 2) return "";
    return PauseBoxes[language][entry];
}

void PauseTextsMake() {
    PausePicturesLoad();
    PauseTextsReady = true;
    // The pack has normally supplied the box picture by now, so this call loads it by path only if
    // that failed, and then marks the box texts ready.
    MessageBoxTextsMake();
}
void PauseTextsFree() {
    PauseTextsReady = false;
    PauseFramePicturesFree();
    MessageBoxTextsFree();
}
void MessageBoxTextsMake() {
    if (!PauseBoxPicture) PauseBoxPicture = TextureLoadByPath("/VKC/PauseMenu/pausemenu_message_box.png");
    PauseScreenReadyUpdate();
    // Set even when the picture could not be loaded. PauseScreenReady is the flag that tells
    // whether the picture is there; this one only lets the message-box functions draw.
    PauseBoxReady = true;
}
void MessageBoxTextsFree() {
    PauseBoxPictureFree();
    PauseBoxReady = false;
}

void PauseScreenDrawNotice() { MessageBoxDrawOk(); }

void PauseScreenDrawChoice(int picture, int choice) {
    // A picture number other than the controller change draws nothing.
    if (picture != PauseChoiceControllerChange) return;
    MessageBoxDrawYesNo(PauseConfirmText(PauseLanguage(), 7), choice);
}

void PauseMenuOpen(int items) {
    PauseItemCount = static_cast<std::int8_t>(items);
    PauseCursorPos = 0;
    PauseCursor = 0;
    PauseMenuLevel = 1;
    PauseQuitQuestion = PauseRestartQuestion = 0;
    PauseYes = 0;
    // A nonzero value starts the wait in PauseMenuStep, so a stick still tilted from play does not
    // move the cursor at once.
    PauseStickRelease = StickReleaseWait ? 1 : 0;
    PauseFirstFrame = true;
}

void PauseMenuStep() {
    // A sub-screen takes the whole frame: the menu is neither drawn nor given input.
    if (GameState >= 35 && GameState <= 47) {
        PauseSubScreenStep();
        return;
    }
    PausedDisplay();
    const std::uint32_t held = PadPortRecord[0]->held;
    PauseHidden = (held & (PadX | PadY)) == (PadX | PadY) ? -1 : 0;
    bool readInput = true;
    if (RawStickStrength[0] <= 0.0f) {
        PauseStickRelease = 0;
    } else if (PauseStickRelease > 0) {
        // The count starts at 1 and grows each frame the stick stays tilted, so directions are
        // ignored for 239 frames and accepted again on the 240th, when it reaches 241. Centring
        // the stick ends the wait at once. Only directions wait; A, B and Start still reach
        // PauseActions.
        if (++PauseStickRelease > 240) PauseStickRelease = 0;
        else readInput = false;
    }
    if (readInput) {
        const std::uint32_t bits = PauseMenuBits();
        if (PauseQuitQuestion || PauseRestartQuestion) {
            // Left moves to "Yes" and Right to "No". Testing the present answer keeps the sound
            // from playing when nothing changes.
            if ((bits & PadLeft) && !PauseYes) {
                PauseYes = 1;
                SeRequest(0x8000, nullptr, 0, 0);
            } else if ((bits & PadRight) && PauseYes) {
                PauseYes = 0;
                SeRequest(0x8000, nullptr, 0, 0);
            }
        } else if (bits & PadUp) {
            --PauseCursorPos;
            SeRequest(0x8000, nullptr, 0, 0);
        } else if (bits & PadDown) {
            ++PauseCursorPos;
            SeRequest(0x8000, nullptr, 0, 0);
        }
    }
    // Wraps both ways: with six items, Down from 5 gives 6 and then 0, and Up from 0 gives -1 and
    // then 5. This relies on the cursor being signed, and has to come before the drawing and
    // PauseActions, which use it as an index.
    if (PauseCursorPos >= PauseItemCount) PauseCursorPos = 0;
    if (PauseCursorPos < 0) PauseCursorPos = static_cast<std::int8_t>(PauseItemCount - 1);
    // Hiding skips only the drawing; the cursor and the buttons keep working.
    if (!PauseHidden) PauseMenuDraw();
    PauseActions();
    // Copied last because PauseActions can reset the cursor when it enters or leaves the help
    // level.
    PauseCursor = PauseCursorPos;
}

void PauseMenuDraw() {
    dressdraw::FogOff fog;
    const int language = PauseLanguage();
    if (PauseQuitQuestion || PauseRestartQuestion) {
        PauseConfirmDraw(language);
        return;
    }
    const int count = PauseItemCount;
    // Japanese and English use a frame 256 wide, the other languages one 512 wide, in step with
    // the picture groups chosen in PausePicturesLoad.
    const float x = language <= 1 ? 191.0f : 168.0f;
    const float w = language <= 1 ? 256.0f : 512.0f;
    if (count == 6) PauseDrawPicture("pause.frame1", PauseFramePictures[0], x, 101, x + w, 101 + 256, 0xFFFFFFFF, 0.9999f);
    if (count == 5) PauseDrawPicture("pause.frame2", PauseFramePictures[1], x, 127, x + w, 127 + 256, 0xFFFFFFFF, 0.9999f);
    if (count == 4) PauseDrawPicture("pause.frame3", PauseFramePictures[2], x, 145, x + w, 145 + 256, 0xFFFFFFFF, 0.9999f);
    for (int i = 0; i < count; ++i) {
        int item = PauseMenuLevel == 2 ? 6 + i : i;
        // With five items, row 1 shows item 2 and row 4 shows item 5, matching fiveItems in
        // PauseChosenItem.
        if (PauseMenuLevel == 1 && count == 5 && i >= 1) item = i + 1; // no restart item
        const std::string text = PauseItemText(language, item);
        // The extra 10 moves the other languages 5 to the left: a measured width of 200 gives x =
        // 320 - 105 + 2 = 217.
        const float width = PauseTextWidth(text) + (language != 0 ? 10.0f : 0.0f);
        // Rows are 32 apart. Five items start at 240 - 80 + 2 = 162 and four at 178; six start at
        // 138, where the general formula would give 146.
        const float y = count == 6 ? 136.0f + 32 * i + 2 : 240.0f - count * 16 + 32 * i + 2;
        EfMsgTexDrawText("pause.item", text, 320 - width / 2 + 2, y, i == PauseCursorPos ? PauseHighlight : PauseNormal,
                    0.9999f);
    }
}

void MessageBoxDrawOk() {
    if (!PauseBoxReady) return;
    const int language = PauseLanguage();
    PauseDrawPicture("box.picture", PauseBoxPicture, 85, 118, 85 + 512, 118 + 256, 0xFFFFFFFF, 0.9999f);
    const std::string notice = PauseBoxText(language, 0);
    float w = PauseTextWidth(notice);
    if (language == 0) w -= 40;
    const float left = 320 - w / 2 + (language == 0 ? -10 : 2);
    PauseTextDrawTwice("box.message", notice, left, 130, 0xFFFFFFFF);
    // The button has a fixed x in all languages, unlike the centred buttons of
    // MessageBoxDrawYesNo, so a longer word would run off to the right.
    PauseTextDrawTwice("box.ok", PauseConfirmText(language, 5), 302, 267, 0xFFFFFFFF);
}

void MessageBoxDrawYesNo(const std::string& message, int choice) {
    if (!PauseBoxReady || message.empty()) return;
    const int language = PauseLanguage();
    PauseDrawPicture("box.picture", PauseBoxPicture, 85, 118, 85 + 512, 118 + 256, 0xFFFFFFFF, 0.9999f);
    float w = PauseTextWidth(message);
    if (language == 0) w -= 40;
    const float left = 320 - w / 2 + (language == 0 ? -10 : 2);
    PauseTextDrawTwice("box.message", message, left, 130, 0xFFFFFFFF);
    const std::string first = PauseBoxText(language, 1), second = PauseBoxText(language, 2);
    // The width is halved as an integer so the text lands on a whole coordinate: a width of 101
    // gives 320 - 50 = 270, not 269.5.
    const float l1 = 320 - static_cast<float>(static_cast<int>(PauseTextWidth(first)) / 2);
    const float l2 = 320 - static_cast<float>(static_cast<int>(PauseTextWidth(second)) / 2);
    // Choice 1 lights the upper answer and 0 the lower; with another value both stay in the normal
    // colour.
    PauseTextDrawTwice("box.first", first, l1 + 2, 240, choice == 1 ? PauseHighlight : PauseNormal);
    PauseTextDrawTwice("box.second", second, l2 + 2, 267, choice == 0 ? PauseHighlight : PauseNormal);
}
