#pragma once
// Asynchronous loading: what other subsystems may call.
//
//   AsynDo.h        VKC_AsynDo, VKCThreadProcess, VKCJobFunction
//   LoadingHooks.h  the per-turn seams of the waits (events, main-thread queue,
//                   drawing, present) and GetLoadingHooks
//   this file       the two waits, DrawLoadingOverlay, the loading-screen words
//                   and the tips pictures (LoadTipsPictures)
//
// A loader packs its work into a job function and calls VKC_AsynDoWithNowLoading
// when NowLoadingMode is nonzero, else VKC_AsynDoWithCurrentFrame; both return
// once the job's function has returned. Call them on the main thread only, and
// never from inside a job. A job must not touch the render device itself: its
// device work goes through the render core's main-thread queue, which the waits
// drain every turn.
#include <cstdint>

#include "platform/loading/AsynDo.h"
#include "platform/loading/LoadingHooks.h"

// Words that the game's mode machine sets around its loads. They live here
// because the loaders read them. Main thread only.
extern std::int32_t NowLoadingMode;     // nonzero: loading screen; zero: keep the current frame (1 at start)
extern std::uint8_t CaptureFrameRequest; // the next still-frame wait captures the back buffer first (1 at start)
extern std::int32_t LoadingTipsShown;   // nonzero: the overlay shows the tips sprite and page
extern std::int32_t TipsTimer;          // 0..179, frames the current tips page has been shown

// The loading screen's own words.
extern std::int32_t LoadingActive;      // set by each wait; the frame end keeps drawing the overlay while set
extern std::int32_t LoadingFrames;      // frames drawn by the frame end since the last wait began
extern std::uint8_t NowLoadingIconShown; // nonzero: the overlay shows the icon and the loading text (1 at start)
extern std::int32_t TipsPage;           // 0..12
extern std::int32_t TipsSpriteFrame;    // 0..23
extern std::int32_t LoadingIconCounter;

// The two pictures of the tips pack (null until loaded; kept for the rest of the run).
struct TextureHolder;
extern TextureHolder* TipsSpriteTexture;
extern TextureHolder* TipsPageTexture;

// Row numbers of the tips picture: page p spans rows TipsRowTable[p] to
// TipsRowTable[p + 1], each row 30 texels of the picture's 1024.
extern const std::int32_t TipsRowTable[14];
constexpr std::int32_t kTipsPageCount = 13;
constexpr std::int32_t kTipsPageFrames = 180;

// Runs the job on its worker and draws the black loading screen with the
// overlay until the job is done.
void VKC_AsynDoWithNowLoading(VKCJobFunction function, void* argument);
// Runs the job on its worker and shows the still current frame with the
// overlay until the job is done (capturing it first when CaptureFrameRequest is set).
void VKC_AsynDoWithCurrentFrame(VKCJobFunction function, void* argument);
// The wait NowLoadingMode picks.
void VKC_AsynDoByLoadingMode(VKCJobFunction function, void* argument);

// Draws the overlay of the loading screen and advances its animations. The
// frame end calls it too while LoadingActive is set.
void DrawLoadingOverlay();

// Loads the tips pack of the text language ("\VKC\tips<language>.pak" with pad
// prompts, "\VKC\tipsK<language>.pak" with keyboard prompts, as player 1's
// InputWay says) and its two pictures, those not loaded yet. The logo screen
// calls it once. Main thread only.
void LoadTipsPictures(std::int32_t language);
// Deletes both tips pictures (tests and shut-down).
void FreeTipsPictures();
