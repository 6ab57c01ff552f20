#pragma once
// What the rest of the game uses of the object framework below the framework's
// own library (src/OBJECT/ObjectFramework.h): text pictures and their fonts,
// the message window, the fog state of a stage
// start, the explosion blasts' test hook, and the stage hook table. (The task
// system reaches the framework's depth-sorted draw queue through its hook
// table, TaskHooks, which the framework fills at program start.)
//
// STAND-IN: the text pictures, the message window and the fog reset are not
// built. ObjectStandIn.cpp answers for them: a
// text picture keeps its text and a measured size, and what would be drawn is
// recorded in the dressing draw log while a test records (DressingDraw.h).
// When they land their own code replaces that file; callers stay.
#include "src/OBJECT/CharacterEffects.h"

#include <cstdint>
#include <string>

// ---- Message fonts and text pictures ---------------------------------------------------
// A text picture: the text it shows and its size in pixels.
struct EfMsgTex {
    std::string text;
    std::uint16_t width = 0, height = 0;
};
// The three message fonts, loaded once by the game start-up and freed by its shut-down.
void EfMsgFontLoad();
void EfMsgFontFree();
// A new picture of the text in a font (the font index is the text language);
// letter and line spacing below 0 take the default.
EfMsgTex* EfMsgTexCreate(const std::string& text, int font, int letterSpacing = -1, int lineSpacing = -1);
void EfMsgTexFree(EfMsgTex* picture);
// The width of the widest line and the total height of a text as the picture
// (or the defaults, without one) would draw it.
void EfMsgTextMeasure(const std::string& text, const EfMsgTex* picture, int font, std::uint16_t* width,
                      std::uint16_t* height);
// A text drawn as a text picture at (x, y) in a colour at a depth; `what` names
// the draw for the draw log.
void EfMsgTexDrawText(const char* what, const std::string& text, float x, float y, std::uint32_t colour,
                      float depth);

// ---- Message window ---------------------------------------------------------------------
// A message window of the variant showing a text, one page for `pageTime` frames.
void EfMsgWnd0Create(int variant, const std::string& text, std::int32_t pageTime, int language);
// The window's band, shade and text drawn for a text picture someone else owns.
void EfMsgWndFrameDraw(const EfMsgTex* picture);

// ---- Fog ----------------------------------------------------------------------------------
// A stage start: the fog and light stage-number copy set to the stage, the
// three fog switches cleared.
void FogStageReset(int stage);

// ---- Explosion blasts ---------------------------------------------------------------------
struct KwVector;
// Installed by the blast manager while an explosion blast runs (null otherwise): whether a position
// lies inside a growing blast, nonzero for a hit.
extern std::int32_t (*BlastTestHook)(const KwVector* position);

// ---- Stage hook table --------------------------------------------------------------------
// Twelve spawners of shared objects that each stage start fills with the
// functions its stage uses and each stage end clears; player and character
// code call them through here and do nothing where a slot is empty (the
// stage does not have that thing). Zero at program start (StageHooks.cpp).
struct KwVector;
struct Task;
struct Particle;
struct StageHookTable {
    void (*scatterRings)(int player);                                                          // 0
    Particle* (*dust)(const KwVector* position, const KwVector* velocity, float size);          // 1
    void (*itemPanel)(int player, int item);                                                   // 2
    void (*gemPiece)(const KwVector* position, int targetKind, int targetId);                  // 3
    Task* (*gemFoundSign)(int player, int look);                                               // 4
    void (*explosion)(const KwVector* position);                                               // 5
    Task* (*skull)(const KwVector* position, float upwardSpeed);                               // 6
    void (*waterRipple)(const KwVector* position, const KwVector* parameters, float scale);     // 7
    void (*flash)(float x, float y, float z, float size, int sparks, float depthOffset);       // 8
    void (*splash)(const KwVector* position, const std::int32_t* angles, float size, float strength); // 9
    void (*fireSphere)(float radius, float t);                                                 // 10
    std::int32_t (*stageQuery)();                                                              // 11
};
extern StageHookTable StageHooks;
// A stage start fills a slot only while it is empty; a stage end clears a slot
// only while it still holds what that stage put there. So a slot filled by
// another module sharing the stage survives this stage's start and end.
template <class Slot>
void StageHookInstall(Slot& slot, Slot function) {
    if (!slot) slot = function;
}
template <class Slot>
void StageHookRemove(Slot& slot, Slot function) {
    if (slot == function) slot = nullptr;
}
// Whether the stage's hook table has a water-ripple spawner.
bool StageHasWaterRipple();

