// The title picture (menu module alphaTitle): the picture layer, the logo with
// its zoom-in intro and white flash, the blinking press-start prompt and the
// small sprites drifting up the screen.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "platform/resource/PakTexture.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/GameRand.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

#include <cstdio>
#include <cstring>

// Drives the title screen as a menu task: create sets up frames and sprites, load fetches
// pictures, the exec step moves the fades and positions, and display draws from them. This block
// holds the flags other menu code sets or reads (shown, inputOn, busy, loaded, kill), while
// AlphaTitle holds the animated values. Step and display share both, with titleAlpha gating the
// backdrop and flashAlpha the logo. Freeing the task unloads the pictures.
AlphaTitleBlock AlphaTitleState = {};
AlphaTitleValues AlphaTitle = {};
// Owned here and replaced by AlphaTitleLoad. They are drawn on wide screens only.
TextureHolder* AlphaTitlePictures[2] = {nullptr, nullptr};

namespace {

// The module's pictures: six pieces of the title picture, the prompt, the line
// shown while the title takes input, the logo and three drifting sprites.
KwTexName AlphaTitleNames[AlphaTitleFrameCount] = {
    {"title_bg_a", 0, nullptr},      {"title_bg_b", 0, nullptr},     {"title_bg_c", 0, nullptr},
    {"title_bg_d", 0, nullptr},      {"title_bg_e", 0, nullptr},     {"title_bg_f", 0, nullptr},
    {"title_press_start", 0, nullptr}, {"title_licensed", 0, nullptr}, {"title_logo", 0, nullptr},
    {"title_star_a", 0, nullptr},    {"title_star_b", 0, nullptr},   {"title_star_c", 0, nullptr},
};

// Frame sizes in screen units. The picture pieces are placed by their top left
// corner; the others are centred on their position.
struct AlphaTitleFrameSize {
    std::int16_t width, height;
    bool centred;
};
// Indexed by frame number, so the order must match AlphaTitleNames.
const AlphaTitleFrameSize AlphaTitleSizes[AlphaTitleFrameCount] = {
    {512, 512, false}, {128, 256, false}, {128, 256, false}, {512, 512, false}, {128, 256, false}, {128, 256, false},
    {256, 32, true},   {320, 16, true},   {320, 96, true},   {16, 16, true},    {16, 16, true},    {16, 16, true},
};
// With the sizes above, the six pieces tile an area 640 wide and 1024 high: a 512-wide column on
// the left and a 128-wide one on the right.
const float AlphaTitlePiecePositions[6][2] = {{0, 0}, {512, 0}, {512, 256}, {0, 512}, {512, 512}, {512, 768}};
// The third value is depth. The prompt has -4000, the input line -4500, the logo -5000, the
// drifting sprites -8000 and the picture pieces -10000.
const float AlphaTitlePromptPosition[3] = {320.0f, 354.0f, -4000.0f};
const float AlphaTitleInputOnPosition[3] = {320.0f, 440.0f, -4500.0f};
const float AlphaTitleLogoPosition[3] = {320.0f, 170.0f, -5000.0f};

// With scatter the sprite starts anywhere on the screen's height, for the first fill; without it,
// at y 600 below the screen.
void AlphaTitleDriftSpawn(AlphaTitleDrift& d, bool scatter) {
    d.z = -8000.0f;
    d.dz = 0.0f;
    // Gives sizes from 0.2 to just under 1.2.
    d.scale = static_cast<float>(GameRand() & 0xFF) / 256.0f + 0.2f;
    // Frames 9 to 11 are the three star pictures in AlphaTitleNames, so this depends on their
    // place in the table.
    d.frame = GameRand() % 3 + 9;
    d.x = static_cast<float>(GameRand() % 800 - 120);
    d.y = scatter ? static_cast<float>(GameRand() % 480) : 600.0f;
    d.dx = 0.0f;
    d.dy = -static_cast<float>(GameRand() % 6);
    // Rolls of 0 and 2 for the upward speed leave the slot inactive, so live sprites move at 1, 3,
    // 4 or 5 units a frame. AlphaTitleDriftStep rolls again for an inactive slot on its next pass.
    d.active = (d.dy == -2.0f || (d.dx == 0.0f && d.dy == 0.0f)) ? 0 : 1;
}

void AlphaTitleDriftStep() {
    for (AlphaTitleDrift& d : AlphaTitle.drift) {
        if (!d.active) {
            // A fresh sprite is not moved until the next step.
            AlphaTitleDriftSpawn(d, false);
            continue;
        }
        d.x += d.dx;
        d.y += d.dy;
        d.z += d.dz;
        // The lower limit equals the spawn height, and the test is strict, so a new sprite at 600
        // survives. At speed 5 it is retired on its 145th move, when y reaches -125.
        if (d.x < -120.0f || d.x > 760.0f || d.y < -120.0f || d.y > 600.0f) d.active = 0;
    }
}

void AlphaTitleDriftDraw() {
    for (const AlphaTitleDrift& d : AlphaTitle.drift) {
        if (!d.active) continue;
        const float pos[3] = {d.x, d.y, d.z};
        AlphaTitleSpriteDrawScaled(d.frame, pos, d.scale);
    }
}

// One frame of the intro. The logo shrinks in a straight line from nearly 3 times its size to 1;
// halfway through, the formula gives 2.
void AlphaTitleIntroStep(AlphaTitleBlock& s) {
    ++AlphaTitle.introFrame;
    AlphaTitle.logoScale =
        static_cast<float>(AlphaTitleIntroFrames - AlphaTitle.introFrame) * (3.0f - 1.0f) / AlphaTitleIntroFrames + 1.0f;
    ApproachValue(&AlphaTitle.flashAlpha, 1.0f, 1.0f / 60.0f);
    // Until the last frame, busy keeps the 1 that alphaTitleExec set just before the call.
    if (AlphaTitle.introFrame < AlphaTitleIntroFrames) return;
    AlphaTitle.logoScale = 1.0f;
    // Jumps straight to full instead of fading, so the backdrop appears together with the white
    // flash.
    AlphaTitle.titleAlpha = 1.0f;
    AlphaTitle.introRunning = 0;
    s.head.busy = 0;
    // The screen flashes white and fades back.
    FadeManagerState.colour = 0xFFFFFFFFu;
    FadeManagerLevel = 255;
    FadeManagerHold = 7;
}

// Sets a global shared with other drawing code; AlphaTitleDisplay saves it first and puts it back
// afterwards.
void AlphaTitleMaterial(float value) {
    for (float& channel : kwConstantMaterialColour) channel = value;
}

// The two sliding title pictures of a wide screen: each scrolls up one unit a
// frame; the one that reaches the top puts the other right below it.
void AlphaTitleWidePictures(float ratio) {
    // At ratio 1.5 a picture is 768 high and 960 wide and starts at x -160, which keeps it centred
    // on 320.
    const auto height = static_cast<std::int32_t>(512.0f * ratio);
    for (int i = 0; i < 2; ++i) {
        const float y = static_cast<float>(i == 0 ? AlphaTitle.slide1 : AlphaTitle.slide2);
        DrawScreenTexture(AlphaTitlePictures[i], -320.0f * (ratio - 1.0f), y, 640.0f * ratio,
                          static_cast<float>(height), 0.0001f, 0.0f, 0.0f, 0.625f, 1.0f, 0xFFFFFFFFu);
    }
    --AlphaTitle.slide1;
    --AlphaTitle.slide2;
    // Tested after both have moved. In the 768 example, when one picture stands at 1 the other is
    // put at 768, overlapping its last unit so no gap shows.
    if (AlphaTitle.slide2 == 1) AlphaTitle.slide1 = height;
    if (AlphaTitle.slide1 == 1) AlphaTitle.slide2 = height;
}

// The module's member of the menus' sprite-draw family: a frame of its table,
// turned by the frame's own angle (degrees).
void AlphaTitleSpriteQueue(int frame, const float* position, float scale, std::uint32_t flags) {
    if (frame < 0 || frame >= AlphaTitleFrameCount) return;
    // 65536 / 360 is about 182.04444, so a full turn in degrees becomes the full 16-bit angle
    // range.
    const Angle angle = static_cast<Angle>(AlphaTitleFrames[frame].attributes * 182.04444f);
    MenuFrameDraw({&AlphaTitleTexList, AlphaTitleFrames, AlphaTitleFrameCount}, frame, position, scale, scale, angle,
                  flags);
}

} // namespace

KwTexList AlphaTitleTexList = {AlphaTitleNames, AlphaTitleFrameCount};
KwTexAnim AlphaTitleFrames[AlphaTitleFrameCount] = {};

void AlphaTitleCreate() {
    std::memset(&AlphaTitleState, 0, sizeof AlphaTitleState);
    // The last callback runs the unload when the task is freed, so the pictures do not outlive it.
    MenuTaskCreate("alphaTitleExec", alphaTitleExec, AlphaTitleDisplay, [](Task*) { AlphaTitleUnload(); });
    for (int i = 0; i < AlphaTitleFrameCount; ++i) {
        const AlphaTitleFrameSize& size = AlphaTitleSizes[i];
        // Half the size serves as the centre offset for centred frames, and 0 keeps the others at
        // their top left corner. The texture number equals the frame number.
        AlphaTitleFrames[i] = {size.width, size.height, static_cast<std::int16_t>(size.centred ? size.width / 2 : 0),
                               static_cast<std::int16_t>(size.centred ? size.height / 2 : 0), 0, 0, 256, 256,
                               static_cast<std::int16_t>(i), 0};
    }
    AlphaTitle.titleAlpha = 0.0f;
    AlphaTitle.introRunning = 0;
    AlphaTitle.introFrame = 0;
    AlphaTitle.rotation = 0;
    AlphaTitle.flashAlpha = 0.0f;
    AlphaTitle.logoScale = 1.0f;
    // Seeded before the sprites are scattered, so their layout depends on the frame at which the
    // title was created.
    GameRandSeed(FrontEndFrameCounter);
    for (AlphaTitleDrift& d : AlphaTitle.drift) AlphaTitleDriftSpawn(d, true);
    AlphaTitleState.kill = 0;
}

void AlphaTitleLoad() {
    if (AlphaTitleState.head.loaded) return;
    // Language 0 has its own archive; all other languages share the "_e" one.
    TexArchiveLoad(TextLanguage != 0 ? "alphaTitle_e" : "alphaTitle", &AlphaTitleTexList);
    AlphaTitleState.head.loaded = 1;
    // The pack has to be loaded before the two PakTextureLoad calls and is released after them.
    PakLoad("\\VKC\\alphaTitle.pak");
    for (int i = 0; i < 2; ++i) {
        char name[48];
        std::snprintf(name, sizeof name, "alphaTitle\\DLC_title_menu_%d.png", i + 1);
        // Frees a picture left from before, since the next line overwrites the pointer.
        TextureHolderDelete(AlphaTitlePictures[i]);
        AlphaTitlePictures[i] = PakTextureLoad(name);
    }
    PakRelease();
    // These languages show the prompt as a separate picture; AlphaTitleDisplay uses the list's own
    // prompt frame for 0 and 1.
    if (TextLanguage >= 2 && TextLanguage <= 5) PressStartPictureLoad();
    AlphaTitle.slide1 = 0;
    // Within one picture height, so the second picture follows the first closely.
    AlphaTitle.slide2 = GameRand() % 512 + 1;
}

// The loaded flag makes a second call do nothing, which matters because the task's free callback
// calls this too.
void AlphaTitleUnload() {
    if (!AlphaTitleState.head.loaded) return;
    kwReleaseTextureList(&AlphaTitleTexList);
    for (TextureHolder*& picture : AlphaTitlePictures) {
        TextureHolderDelete(picture);
        picture = nullptr;
    }
    PressStartPictureFree();
    AlphaTitleState.head.loaded = 0;
}

// With titleAlpha at 0 the backdrop and drifting sprites stay hidden during the intro, and only
// the logo can show.
void AlphaTitleIntroStart() {
    AlphaTitle.introRunning = 1;
    AlphaTitle.logoScale = 1.0f;
    AlphaTitle.introFrame = 0;
    AlphaTitle.titleAlpha = 0.0f;
}

void alphaTitleExec(Task* task) {
    AlphaTitleBlock& s = AlphaTitleState;
    if (!AlphaTitle.introRunning) {
        AlphaTitle.rotation -= 2;
        // Keeps the value within 0 to 1023: from 0 the step gives -2, which wraps to 1022.
        if (AlphaTitle.rotation < 0) AlphaTitle.rotation += 1024;
        s.head.busy = 0;
        // Hidden fades to 0, shown without input dims to 0.3, and shown with input goes to full.
        const float target = !s.head.shown ? 0.0f : s.head.inputOn ? 1.0f : 0.3f;
        // A true result is treated as a fade still in progress: the module reports busy and the
        // blink count restarts.
        if (ApproachValue(&AlphaTitle.titleAlpha, target, 1.0f / 30.0f)) {
            s.head.busy = 1;
            s.blink = 0;
        }
        // Outside the intro the logo fades along with the backdrop.
        AlphaTitle.flashAlpha = AlphaTitle.titleAlpha;
    } else {
        s.head.busy = 1;
        AlphaTitleIntroStep(s);
    }
    if (AlphaTitle.titleAlpha != 0.0f) AlphaTitleDriftStep();
    // Comes last, so the step is finished before the task and, through its callback, the pictures
    // are released.
    if (s.kill) TaskFree(task);
}

void AlphaTitleDisplay(Task*) {
    const AlphaTitleBlock& s = AlphaTitleState;
    // Material colour and blend are globals, so both are saved here and restored after each
    // drawing block.
    const float savedColour[4] = {kwConstantMaterialColour[0], kwConstantMaterialColour[1],
                                  kwConstantMaterialColour[2], kwConstantMaterialColour[3]};
    const std::uint32_t savedBlend = kwMaterialBlendWord;
    if (AlphaTitle.titleAlpha != 0.0f) {
        AlphaTitleMaterial(1.0f);
        // Visible for counts 31 to 59 of every 60 frames. It is drawn at full brightness, before
        // titleAlpha is applied.
        if (s.head.inputOn && FrontEndFrameCounter % 60 > 30) {
            if (TextLanguage == 0 || TextLanguage == 1) AlphaTitleSpriteDraw(AlphaTitleFramePrompt, AlphaTitlePromptPosition, 0x20u);
            else AlphaTitlePressStartDraw(0);
        }
        AlphaTitleMaterial(AlphaTitle.titleAlpha);
        if (s.head.inputOn) AlphaTitleSpriteDraw(AlphaTitleFrameInputOn, AlphaTitleInputOnPosition, 0x22u);
        const float ratio = MenuScreenRatio();
        // A 4:3 screen (1.33) gets the six fixed pieces; 16:9 (1.78) gets the sliding pictures,
        // and those only while input is on, so their scrolling stops without it.
        if (ratio <= 1.4f) {
            for (int i = 0; i < 6; ++i) {
                const float pos[3] = {AlphaTitlePiecePositions[i][0], AlphaTitlePiecePositions[i][1], -10000.0f};
                AlphaTitleSpriteDraw(i, pos, 0x22u);
            }
        } else if (s.head.inputOn) {
            AlphaTitleWidePictures(ratio);
        }
        AlphaTitleMaterial(0.5f);
        AlphaTitleDriftDraw();
        std::memcpy(kwConstantMaterialColour, savedColour, sizeof savedColour);
        kwMaterialBlendWord = savedBlend;
    }
    // Separate from the titleAlpha block, because during the intro titleAlpha is 0 while the logo
    // must already be seen.
    if (AlphaTitle.flashAlpha != 0.0f) {
        AlphaTitleMaterial(AlphaTitle.flashAlpha);
        AlphaTitleSpriteDrawScaled(AlphaTitleFrameLogo, AlphaTitleLogoPosition, AlphaTitle.logoScale);
        std::memcpy(kwConstantMaterialColour, savedColour, sizeof savedColour);
        kwMaterialBlendWord = savedBlend;
    }
}

void AlphaTitleSpriteDraw(int frame, const float* position, std::uint32_t flags) {
    AlphaTitleSpriteQueue(frame, position, 1.0f, flags);
}

void AlphaTitleSpriteDrawScaled(int frame, const float* position, float scale) {
    AlphaTitleSpriteQueue(frame, position, scale, 0x22u);
}

// The picture is centred on x 320 and only its used part is sampled: a width of 256 gives x 192 to
// 448 and a right texture edge of 0.5. Immediate drawing places it at y 272, the queued form at
// the same 354 as the prompt frame.
void AlphaTitlePressStartDraw(int immediate) {
    if (!PressStartPicture) return;
    const float w = PressStartPictureWidth;
    if (immediate) {
        DrawScreenTexture(PressStartPicture, 320.0f - w / 2.0f, 272.0f, w, 32.0f, 0.0f, 0.0f, 0.0f, w / 512.0f, 1.0f,
                          0xFFFFFFFFu);
    } else {
        MenuQuadQueue(PressStartPicture, 320.0f - w / 2.0f, 354.0f, w, 32.0f, 1.0f / 2999.0f, 0.0f, 0.0f, w / 512.0f,
                      1.0f, 0xFFFFFFFFu);
    }
}
