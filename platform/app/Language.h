#pragma once
// The launcher's language code (0 English, 1 German, 2 Spanish, 3 French,
// 4 Italian, 5 Japanese) mapped to the game's text, voice and picture
// languages, and the localised quit question.
#include <cstdint>

struct GameLanguages {
    uint8_t text;     // 0 Japanese, 1 English, 2 French, 3 Spanish, 4 German, 5 Italian
    uint8_t voice;    // 0 Japanese, 1 English
    uint8_t picture;  // 0 Japanese, 1 English, 2 European
};

// Any code outside 0..5 behaves as English.
GameLanguages LanguagesForLauncher(int32_t launcherLanguage);
// Writes TextLanguage, VoiceLanguage and PictureLanguage.
void ApplyLauncherLanguage(int32_t launcherLanguage);
// The quit question (UTF-8) for a launcher language.
const char* QuitQuestionText(int32_t launcherLanguage);
