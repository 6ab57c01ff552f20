/*
 * Turns the launcher's language code into the game's three language globals and into the quit
 * question. The launcher and the game number their languages differently, so a code has to pass
 * through LanguagesForLauncher before it reaches a global.
 */
#include "platform/app/Language.h"

#include "src/main_gc/Game.h"

GameLanguages LanguagesForLauncher(int32_t launcherLanguage) {
    // Voice has just two values, so the European languages other than English pair English voices
    // with European pictures: launcher code 3, French, gives text 2, voice 1, picture 2.
    switch (launcherLanguage) {
    case 0: return {1, 1, 1};  // English
    case 1: return {4, 1, 2};  // German
    case 2: return {3, 1, 2};  // Spanish
    case 3: return {2, 1, 2};  // French
    case 4: return {5, 1, 2};  // Italian
    case 5: return {0, 0, 0};  // Japanese
    default: return {1, 1, 1};
    }
}

void ApplyLauncherLanguage(int32_t launcherLanguage) {
    const GameLanguages languages = LanguagesForLauncher(launcherLanguage);
    TextLanguage = languages.text;
    VoiceLanguage = languages.voice;
    PictureLanguage = languages.picture;
}

// The source is UTF-8; so are the texts.
const char* QuitQuestionText(int32_t launcherLanguage) {
    // Uses the launcher's numbering, not TextLanguage. The results are string literals, so a
    // caller must not free them.
    switch (launcherLanguage) {
    case 0: return "Are you sure you want to quit TAVIK ODYSSA 2 ?\nYour progress will not be saved!";
    case 1: return "Sind Sie sicher, dass Sie TAVIK ODYSSA 2 beenden wollen?\nIhr Fortschritt wird nicht gespeichert.";
    case 2: return "¿Seguro que quieres salir de TAVIK ODYSSA 2 ?\nTu progreso no será guardado.";
    case 3: return "Êtes-vous sûr de vouloir quitter TAVIK ODYSSA 2 ?\nVotre progression ne sera pas sauvegardée !";
    case 4: return "Sei sicuro di voler uscire da TAVIK ODYSSA 2 ?\nI tuoi progressi non saranno salvati!";
    case 5: return "TAVIK ODYSSA 2を終了してもよろしいですか？\n進行状況は保存されません！";
    default: return "Are you sure you want to quit TAVIK ODYSSA 2?\nYour progress will not be saved!";
    }
}
