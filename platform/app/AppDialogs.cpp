/*
 * Shows the two kinds of box the application needs through SDL: a plain error notice and a Yes/No
 * quit question whose answer is the pressed button's id.
 */
#include "platform/app/AppDialogs.h"

#include "platform/app/Language.h"
#include "platform/config/LaunchConfig.h"

#include <SDL.h>

#include <cstdio>

void ShowErrorBox(const char* text) {
    std::fputs(text, stderr);
    if (SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_WARNING, "ERROR", text, nullptr) != 0)
        std::fprintf(stderr, "(no message box: %s)\n", SDL_GetError());
}

int ShowQuitDialog(SDL_Window* window) {
    SDL_ShowCursor(SDL_ENABLE);  // stays shown after the dialog
    const char* text = QuitQuestionText(LaunchConfig::ReadLanguage());
    const SDL_MessageBoxButtonData buttons[] = {
        {0, kQuitAnswerYes, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, kQuitAnswerNo, "No"},
    };
    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_INFORMATION;
    data.window = window;
    data.title = "TAVIK ODYSSA 2";
    data.message = text;
    data.numbuttons = 2;
    data.buttons = buttons;
    int answer = -1;
    // A box that can't be shown gives 0, and one closed without a button gives -1; neither equals
    // kQuitAnswerYes (6) or kQuitAnswerNo (7).
    if (SDL_ShowMessageBox(&data, &answer) != 0) return 0;
    return answer;
}
