// The maker-logo screen "OTHERPRINT": the maker's logo, then the team logo over
// black, each fading in and out, one menu voice line, and the loading-screen
// tips made ready. Also the two screen records no mode starts ("TITLE",
// "MCWARN"), which end at once.
#include "src/FrontEndInternal.h"

#include "graphics/kw/KwDrawState.h"
#include "graphics/kw/KwLibrary.h"
#include "graphics/kw/KwMisc.h"
#include "graphics/kw/KwRenderer.h"
#include "platform/loading/Loading.h"
#include "src/Kwutil/KwChunkFile.h"
#include "src/adx/Bgm.h"
#include "src/main_gc/GameMemory.h"
#include "src/main_gc/Game.h"
#include "src/misc/GameGlobals.h"
#include "src/misc/Misc.h"
#include "src/sound/SeSlot.h"
#include "src/task/Task.h"
#include "src/texture/TexArchive.h"

// Runs a short logo sequence as a module with start, per-pass and end functions. The start
// function clears the task list and creates one logo task. Each pass then runs the tasks, draws
// them and checks OtherPrintDone. The logo task steps a state number in its work block, while its
// draw callback shows the frame and fade that the step left behind. Freeing that task ends the
// screen, because its destructor raises OtherPrintDone.
std::uint32_t OtherPrintDone = 0;
float VektLogoFade = 0.0f;
std::int32_t VektLogoTimer = 0;
Task* VektLogoTask = nullptr;

namespace {

const char OtherPrintSource[] = "..\\..\\src\\otherprint.c";

KwTexName VektLogoNames[12] = {
    {"beta_vektlogo_l", 0, nullptr}, {"beta_vektlogo_us_l", 0, nullptr}, {"beta_teamlogo_l", 0, nullptr},
    {"beta_logo_3", 0, nullptr},     {"beta_logo_4", 0, nullptr},        {"beta_logo_5", 0, nullptr},
    {"beta_logo_6", 0, nullptr},     {"beta_logo_7", 0, nullptr},        {"beta_logo_8", 0, nullptr},
    {"beta_logo_9", 0, nullptr},     {"beta_logo_10", 0, nullptr},       {"title_licensed", 0, nullptr},
};
KwTexList VektLogoList = {VektLogoNames, 12};
KwTexAnim VektLogoFrames[4] = {
    {511, 511, 0, 0, 0, 0, 256, 256, 0, 0},
    {511, 511, 0, 0, 0, 0, 256, 256, 1, 0},
    {511, 511, 0, 0, 0, 0, 256, 256, 2, 0},
    {255, 31, 0, 0, 0, 0, 256, 256, 11, 0},
};

// The name field holds eight characters with no terminator, so the name is cut here, while
// registration passes it in full.
ModuleRecord OtherPrintRecord = {{'O', 'T', 'H', 'E', 'R', 'P', 'R', 'I'}, 4, OtherPrintInit, OtherPrintFree,
                                 OtherPrintExec};

// The screen modules of the table that no game mode starts.
std::int32_t OtherPrintEndsAtOnce() { return 1; }
// A result of 1 is also what OtherPrintExec returns when its sequence is over.
ModuleRecord TitleModuleRecord = {{'T', 'I', 'T', 'L', 'E', ' ', ' ', ' '}, 1, nullptr, nullptr, OtherPrintEndsAtOnce};
ModuleRecord CardWarningRecord = {{'M', 'C', 'W', 'A', 'R', 'N', ' ', ' '}, 1, nullptr, nullptr, OtherPrintEndsAtOnce};

VektLogoWork* VektLogoWorkOf(Task* task) { return static_cast<VektLogoWork*>(task->userData.pointer); }

} // namespace

void OtherPrintSelect() { ModuleRecordSet(&OtherPrintRecord); }

void OtherPrintRegister() {
    ModuleRegister("OTHERPRINT", &OtherPrintRecord, OtherPrintSelect);
    ModuleRegister("TITLE", &TitleModuleRecord);
    ModuleRegister("MCWARN", &CardWarningRecord);
}

void OtherPrintInit() {
    // Cleared before VektLogoStart, which sets it to 1 again when the start fails.
    OtherPrintDone = 0;
    LogicUpdateCount = 1;
    LogicUpdateIndex = 0;
    HalfRateCounter = 0;
    TaskFreeAll();
    BgmTaskCreate();
    MenuScreenSetUp();
    FadeColor = 0;
    const KwFogSettings& fog = kwFogSettings();
    kwSetFog(0, fog.nearZ, fog.farZ, fog.colour);
    // Only the maker-logo sequence exists; any other kind would wait for ever.
    if (OtherPrintKind == 1) VektLogoStart();
    else OtherPrintDone = 1;
}

void VektLogoStart() {
    // The centres start as zero in the table and are filled here by whole-number halving: 511
    // gives 255, 31 gives 15. Width and height stay untouched, so a second start gives the same
    // result.
    for (KwTexAnim& frame : VektLogoFrames) {
        frame.centreX = static_cast<std::int16_t>(frame.width / 2);
        frame.centreY = static_cast<std::int16_t>(frame.height / 2);
    }
    TexArchiveLoad("vektlogo", &VektLogoList);
    VektLogoFade = 0.0f;
    VektLogoTask = TaskCreate(2, execVektlogo, "execVektlogo");
    auto* work = static_cast<VektLogoWork*>(MemCalloc(1, sizeof(VektLogoWork), OtherPrintSource, 81));
    if (!VektLogoTask || !work) {
        // Without its task nothing would ever end the sequence.
        if (work) MemFree(work, OtherPrintSource, 84);
        if (VektLogoTask) TaskFree(VektLogoTask);
        kwReleaseTextureList(&VektLogoList);
        OtherPrintDone = 1;
        return;
    }
    VektLogoTask->userData.pointer = work;
    // From here on, freeing the task also releases the textures and the work block. The failure
    // path above runs before this and has to release them by hand.
    VektLogoTask->destructor = VektLogoEnd;
    work->state = 12;
}

// States run from 12 to 17: fade in, hold and fade out, once for each logo. A zero from
// ApproachValue is taken to mean that the target is reached.
void execVektlogo(Task* task) {
    VektLogoWork* work = VektLogoWorkOf(task);
    task->destructor = VektLogoEnd;
    constexpr float step = 1.0f / 30.0f;
    switch (work->state) {
    case 12:
        task->display = VektLogoDraw;
        work->frame = PictureLanguage == 1 ? 1 : 0;
        // Start completes only this first fade: the value is already at its target, so state 13
        // follows in the same pass. Both holds and the later fades still run in full.
        if (MenuPressed[0] & PadStart) VektLogoFade = 1.0f;
        if (!ApproachValue(&VektLogoFade, 1.0f, step)) {
            work->state = 13;
            VektLogoTimer = 0;
        }
        break;
    case 13:
        if (++VektLogoTimer >= 120) work->state = 14;
        break;
    case 14:
        if (!ApproachValue(&VektLogoFade, 0.0f, step)) {
            work->state = 15;
            // The picture changes only once the fade is at 0, so the swap is not seen.
            work->frame = 2;
        }
        break;
    case 15:
        if (!ApproachValue(&VektLogoFade, 1.0f, step)) {
            work->state = 16;
            // Both holds share this timer. Left at 120, it would count to 121 and end the second
            // hold on its first pass.
            VektLogoTimer = 0;
            MenuVoicePlay(17);
        }
        break;
    case 16:
        if (++VektLogoTimer >= 120) work->state = 17;
        break;
    case 17:
        if (!ApproachValue(&VektLogoFade, 0.0f, step)) {
            // The tips are loaded before the task is freed, so they are ready when the screen
            // reports its end. The work block must not be touched after TaskFree.
            LoadTipsPictures(TextLanguage);
            TaskFree(task);
        }
        break;
    default:
        break;
    }
}

void VektLogoDraw(Task* task) {
    // Both masks are kept and put back around the draw, so later drawing finds them as they were.
    // The colour is not kept: it is left at zero.
    const std::uint32_t andMask = kwConstantAttrAndMask;
    const std::uint32_t orMask = kwConstantAttrOrMask;
    for (float& channel : kwConstantMaterialColour) channel = VektLogoFade;
    KwSprite sprite{};
    sprite.position = {320.0f, 240.0f, 0.0f};
    sprite.scaleX = sprite.scaleY = 1.0f;
    sprite.texList = &VektLogoList;
    sprite.anim = VektLogoFrames;
    kwDrawSprite2D(VektLogoWorkOf(task)->frame, &sprite, 0.0f, 0x22u);
    kwConstantAttrAndMask = andMask;
    kwConstantAttrOrMask = orMask;
    for (float& channel : kwConstantMaterialColour) channel = 0.0f;
}

// Also reached when the tasks are freed from outside, before state 17. The global pointer is
// cleared only if it still names this task.
void VektLogoEnd(Task* task) {
    kwReleaseTextureList(&VektLogoList);
    OtherPrintDone = 1;
    if (task->userData.pointer) MemFree(task->userData.pointer, OtherPrintSource, 150);
    task->userData.pointer = nullptr;
    if (VektLogoTask == task) VektLogoTask = nullptr;
}

std::int32_t OtherPrintExec() {
    PadStateRefresh();
    for (int level = 0; level <= 5; ++level) TaskRunLevel(level);
    TaskDisplayAll();
    // Tested after the tasks have run, so a sequence that finishes in this pass ends the screen at
    // once, and ahead of a soft reset.
    if (OtherPrintDone) return 1;
    return SoftResetCheck() ? -2 : 0;
}

void OtherPrintFree() {
    SeStopAll();
    SoundPaused = false;
    // Freed through its own pointer before TaskFreeAll, while the task still exists.
    if (BgmTask) TaskFree(BgmTask);
    TaskFreeAll();
}
