// The kart camera (fly-in, countdown, follow, closing scene, tunnel ambience)
// and the HUD task "layoutExec".
#include "src/Cart/Cart.h"

#include "graphics/kw/KwSprite.h"
#include "graphics/kw/KwViewport.h"
#include "src/Camera/Camera.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameGlobals.h"
#include "src/score/Score.h"
#include "src/sound/SeSlot.h"

#include <cmath>
#include <cstdlib>

// Runs the race camera as a small state machine and draws the race's HUD. KartCameraSet installs
// KartCamera as a player's camera function; each call reads that player's kart and writes
// CameraWorking, while the entry's work record keeps the state between frames. Outside the story
// the camera also runs the countdown through the shared KartCountdown and calls StartRelease at
// its end. LayoutCreate starts a separate task whose draw hook brackets LayoutDrawAll with
// CartOverlayBegin and CartOverlayEnd.
std::int32_t KartCountdown = 3;

namespace {

// The camera entry's own state.
struct KartCameraWork {
    // 1 fly-in, 2 countdown, 3 and 4 following, 5 view held, 6 closing scene; 0 sets the camera up
    // again.
    std::int32_t subState;
    std::int32_t nextSubState;
    KwVector kart;
};

std::int32_t KartTunnelAmbience = -1;

Angle StepToward(Angle current, Angle target, Angle step) { return StepAngleToward(target, step, current); }

KwVector Lerp3(const KwVector& a, const KwVector& b, float t) {
    return {a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z)};
}

} // namespace

// Modes are popped first so that none is left above level 0, where KartCamera goes. RaceOver has
// to be cleared because KartCamera forces state 5 while it is set, which would hold the view from
// the first frame.
void KartCameraSet(int player) {
    while (CameraTopLevel(player) > 0) CameraPopMode(player);
    CameraSetUserFunc(player, 0, KartCamera);
    RaceOver = 0;
    // Two players race on screens stacked one above the other.
    if (TwoPlayerMode) CameraLayoutFlag = 1;
}

// For one player it answers true without saving a viewport, and CartOverlayEnd accordingly
// restores only for two. After false nothing was saved, so End must not follow.
bool CartOverlayBegin() {
    if (!TwoPlayerMode) return true;
    // Drawn once a frame, with the last screen, over the whole screen.
    if (CameraCurrentScreen != 1) return false;
    SaveViewport();
    ResetViewport();
    return true;
}

void CartOverlayEnd() {
    if (TwoPlayerMode) RestoreViewport();
}

void KartCamera(CameraBlock* block, CameraEntry* entry) {
    // The screen number is the block's place in CameraBlocks, so the block must be an element of
    // that array.
    const int screen = static_cast<int>(block - CameraBlocks);
    Task* kartTask = screen >= 0 && screen < 2 ? CartHumans[screen] : nullptr;
    KartWork* k = KartWorkOf(kartTask);
    if (!k) return;
    KartCameraWork* c = CameraWorkView<KartCameraWork>(entry);
    const TaskWork* w = kartTask->work;
    const KwVector kart = {w->position.x, w->position.y, w->position.z};
    const std::uint32_t timer = entry->frames;
    const bool two = TwoPlayerMode != 0;
    if (timer == 0) c->subState = 0;
    // Tested after the restart at frame 0, so RaceOver wins over every other state.
    if (RaceOver) c->subState = 5;
    CameraWork& cam = CameraWorking;
    if (c->subState == 0) {
        c->subState = 1;
        c->nextSubState = CartStory ? 3 : 2;
        if (!CartStory) KartCountdown = 3;
        cam.dist = 400.0f;
        cam.ang[0] = static_cast<std::uint16_t>(-9102);
        KartTunnelAmbience = -1;
    }
    switch (c->subState) {
    case 1: {
        cam.target = {kart.x, kart.y + 10.0f, kart.z};
        cam.ang[1] = static_cast<std::uint16_t>(w->rotation[1]);
        cam.ang[2] = 0;
        // The distance closes along a square, fast at first and gently at the end. For one player
        // it is 440 at frame 0, 140 at frame 150 (22500 / 90000 * 400 + 40) and 40 at frame 300,
        // the value state 3 then holds.
        const float t = 300.0f - static_cast<float>(timer);
        // The angle is stored as unsigned 16 bits (-9102 is held as 56434), so it is read back as
        // signed before it is stepped toward a negative target.
        const Angle pitch = static_cast<std::int16_t>(cam.ang[0]);
        if (two) {
            cam.ang[0] = static_cast<std::uint16_t>(StepToward(pitch, -910, 27));
            cam.dist = t * t / 90000.0f * 800.0f + 80.0f;
        } else {
            cam.ang[0] = static_cast<std::uint16_t>(StepToward(pitch, -1820, 24));
            cam.dist = t * t / 90000.0f * 400.0f + 40.0f;
        }
        cam.calc = 3;
        if (timer >= 300) c->subState = c->nextSubState;
        break;
    }
    case 2:
        // Feeding the view back as the pose keeps the picture still during the countdown. Calc 0
        // goes with a position and target given directly, calc 3 with a target, distance and
        // angles.
        cam.pos = block->view.pos;
        cam.target = block->view.target;
        cam.calc = 0;
        // Equality tests on the frame count: 3 stands until frame 360, 2 until 420, 1 until 480,
        // when the start is released.
        if (timer == 360) KartCountdown = 2;
        if (timer == 420) KartCountdown = 1;
        if (timer >= 480) {
            KartCountdown = 0;
            c->subState = 3;
            StartRelease();
        }
        break;
    case 3:
    case 4:
        cam.target = {kart.x, kart.y + 10.0f, kart.z};
        cam.ang[2] = 0;
        cam.calc = 3;
        cam.dist = c->subState == 4 || !two ? 40.0f : 80.0f;
        cam.ang[0] = static_cast<std::uint16_t>(c->subState == 4 || !two ? -1820 : -910);
        cam.ang[1] = static_cast<std::uint16_t>(c->subState == 4 ? w->rotation[1] : KartAngleHistory(screen));
        if (RaceGoal && c->subState == 3) {
            c->subState = 6;
            // State 6 measures from this position on its first frame, so it must be stored at the
            // switch.
            c->kart = kart;
        }
        break;
    case 5:
        cam.pos = block->view.pos;
        cam.target = block->view.target;
        cam.calc = 0;
        break;
    case 6: {
        KwVector m = kart;
        if (k->closingVehicle && k->closingVehicle->work) {
            const TaskVector& v = k->closingVehicle->work->position;
            // With a closing vehicle the scene aims at the point halfway between it and the kart,
            // otherwise at the kart itself.
            m = {(kart.x + v.x) * 0.5f, (kart.y + v.y) * 0.5f, (kart.z + v.z) * 0.5f};
        }
        const KwVector wantTarget = {50.0f, m.y - kart.y, m.z - kart.z};
        const KwVector wantPos = {350.0f, m.y - kart.y + 300.0f, m.z - kart.z - 300.0f};
        const KwVector pos = {block->view.pos.x - c->kart.x, block->view.pos.y - c->kart.y, block->view.pos.z - c->kart.z};
        const KwVector tgt = {block->view.target.x - c->kart.x, block->view.target.y - c->kart.y,
                              block->view.target.z - c->kart.z};
        // The offsets are measured from the kart's last position and added to its present one, so
        // the camera travels with the kart while it eases toward the wanted pose. At 0.002 a
        // frame, half the gap remains after about 346 frames.
        const KwVector p = Lerp3(pos, wantPos, 0.002f), t = Lerp3(tgt, wantTarget, 0.002f);
        cam.pos = {p.x + kart.x, p.y + kart.y, p.z + kart.z};
        cam.target = {t.x + kart.x, t.y + kart.y, t.z + kart.z};
        cam.calc = 0;
        c->kart = kart;
        break;
    }
    default: break;
    }
    if (!two) {
        const int tunnel = LeadKartInTunnel();
        // The loop is restarted only on a change; the -1 set at the start matches neither answer
        // and so starts the first one. Both sounds share owner 0x1C, so one stop ends whichever is
        // playing.
        if (tunnel != KartTunnelAmbience) {
            SeStopByOwner(reinterpret_cast<SeOwner>(static_cast<std::uintptr_t>(0x1C)));
            SeLoop(tunnel ? 0x1D : 0x1C, reinterpret_cast<SeOwner>(static_cast<std::uintptr_t>(0x1C)), -50);
            KartTunnelAmbience = tunnel;
        }
    }
}

// ---- HUD -----------------------------------------------------------------------------------

int LapDrawX(float x, float width, float height, float shift) {
    // A display of no size reads as the 640 x 480 screen.
    if (!(width > 0.0f) || !(height > 0.0f)) width = 640.0f, height = 480.0f;
    // Width beyond 4:3 pushes x away from the centre at 320. With x 460 and no shift, 640 x 480
    // gives 460, then 460 - 23 = 437; 1920 x 1080 gives a factor of 1.333, so 506, then 506 + 25 =
    // 531.
    const float wide = (width / 640.0f) / (height / 480.0f);
    const auto x1 = static_cast<int>(std::trunc(x + (wide - 1.0f) * (x - 320.0f)));
    const auto x2 = static_cast<int>(std::trunc(static_cast<float>(x1) - shift));
    return width / height <= 1.6f ? x2 - x2 / 20 : x2 + x2 / 20;
}

float CartHudX(float x, bool mirrored, float shift) { return mirrored ? x - shift : x + shift; }

namespace {

const KwTexAnim* CartHudSprites() { return DataDllLookupTexAnims("texanim_course", 30); }

void HudSprite(int number, float x, float y, bool mirrored = false) {
    const KwTexAnim* table = CartHudSprites();
    if (!table || !CartCourseTexList || number < 0 || number > 29) return;
    KwSprite sprite{{CartHudX(x, mirrored, HudOffsetX), y, 0.0f}, 1.0f, 1.0f, 0, CartCourseTexList,
                    const_cast<KwTexAnim*>(table)};
    kwDrawSprite2D(number, &sprite, 1.0f, 0x20);
}

// Two digits of a clock group (value clamped to its most).
void HudTwoDigits(int value, int most, float x, float y, bool mirrored) {
    if (value < 0) value = 0;
    if (value > most) value = most;
    // Sprites 7 to 16 are the digits 0 to 9, so 42 draws 11 and then 9.
    HudSprite(7 + value / 10, x, y, mirrored);
    HudSprite(7 + value % 10, x + 13.0f, y, mirrored);
}

void TimeDraw(float x, float y, const RaceClock& clock, bool mirrored = false) {
    const bool unset = clock.minutes < 0;
    HudTwoDigits(unset ? 0 : clock.minutes, 99, x - 4.0f, y, mirrored);
    HudTwoDigits(unset ? 0 : clock.seconds, 59, x + 37.0f, y, mirrored);
    HudTwoDigits(unset ? 0 : clock.hundredths, 99, x + 74.0f, y, mirrored);
}

void RankDraw(float x, float y, int rank) {
    if (rank < 1 || rank > 6) return;
    HudSprite(29, x + 26.0f, y + 20.0f);
    HudSprite(21 + rank, x + 26.0f, y - 6.0f);
    // Ranks 1 to 3 each have their own ending and 4 to 6 share one: rank 2 draws 23 and 19, rank 5
    // draws 26 and 21.
    HudSprite(rank <= 3 ? 17 + rank : 21, x + 76.0f, y + 10.0f);
}

// Mirrored, the counter's own place reads the negated shift as well.
void LapDraw(float x, float y, int lap, bool mirrored) {
    if (lap < 0) lap = 0;
    if (lap > 2) lap = 2;
    // LapDrawX takes this shift off and CartHudX puts it back in HudSprite, so the two cancel but
    // for the twentieth. Without the negation a mirrored counter would move by twice the shift.
    const float shift = mirrored ? -HudOffsetX : HudOffsetX;
    x = static_cast<float>(LapDrawX(x, huddraw::ScreenWidth(), huddraw::ScreenHeight(), shift));
    HudSprite(2, x, y, mirrored);
    // The lap counts from zero: 0 picks sprite 8, the digit 1, and the fixed sprite 10 is the
    // digit 3.
    HudSprite(8 + lap, x + 60.0f, y - 8.0f, mirrored);
    HudSprite(17, x + 90.0f, y - 8.0f, mirrored);
    HudSprite(10, x + 120.0f, y - 8.0f, mirrored);
}

void TimeLeftDraw(float x, float y, int seconds) {
    if (seconds < 0) seconds = 0;
    if (seconds > 99) seconds = 99;
    HudSprite(3, x, y);
    if (seconds / 10) HudSprite(7 + seconds / 10, x + 60.0f, y);
    HudSprite(7 + seconds % 10, x + 100.0f, y);
    HudSprite(4, x + 140.0f, y + 16.0f);
}

void LayoutExec(Task* task) { task->displayOverFade = LayoutDraw; }

} // namespace

void LayoutCreate() {
    RaceHudOff = 0;
    // The race draws its own HUD (the runtime's would stand over it).
    HudVisible = 0;
    TaskCreate(2, LayoutExec, "layoutExec");
}

void LayoutDraw(Task*) {
    // RaceHudOff is tested first so that no viewport is saved on a path that skips CartOverlayEnd.
    if (RaceHudOff || !CartOverlayBegin()) return;
    LayoutDrawAll();
    CartOverlayEnd();
}

void LayoutDrawAll() {
    const KartWork* k0 = KartWorkOf(CartKarts[0]);
    if (CartStory) {
        HudSprite(0, 16.0f, 40.0f);
        TimeDraw(92.0f, 43.0f, RaceClockNow);
        // Frames are rounded up to seconds: 61 shows 2, 1 still shows 1, and only 0 shows 0.
        TimeLeftDraw(16.0f, 64.0f, (RaceTimeLeft + 59) / 60);
        // The split times: the right-hand group.
        HudSprite(2, 460.0f, 37.0f, true);
        TimeDraw(520.0f, 40.0f, LapTimes[0][0], true);
        HudSprite(2, 460.0f, 53.0f, true);
        TimeDraw(520.0f, 56.0f, LapTimes[0][1], true);
        // Spreads the counter's low byte over the full 16-bit range, 255 giving 65535, so the
        // value comes round every 256 frames.
        RingsHudDrawKart(static_cast<std::uint16_t>((RaceFrameCounter & 0xFF) * 257), 0, 48.0f);
        // The story runs count lives: the counter shows the driver's icon.
        LivesHudDrawKart(CartVariant == 1 ? 5 : 6);
        return;
    }
    if (!TwoPlayerMode) {
        HudSprite(0, 16.0f, 47.0f);
        TimeDraw(92.0f, 48.0f, RaceClockNow);
        HudSprite(1, 16.0f, 63.0f);
        if (k0) RankDraw(0.0f, 116.0f, k0->rank);
        // The lap times and the lap counter: the right-hand group.
        for (int lap = 0; lap < 3; ++lap) {
            HudSprite(2, 460.0f, 39.0f + 16.0f * static_cast<float>(lap), true);
            TimeDraw(520.0f, 40.0f + 16.0f * static_cast<float>(lap), LapTimes[0][lap], true);
        }
        if (k0) LapDraw(460.0f, 96.0f, k0->bestLap, true);
        RingsHudDrawKart(static_cast<std::uint16_t>((RaceFrameCounter & 0xFF) * 257), 0, 32.0f);
        return;
    }
    for (int p = 0; p < 2; ++p) {
        const KartWork* k = KartWorkOf(CartKarts[p]);
        const float dy = p ? 240.0f : 0.0f;
        HudSprite(0, 16.0f, 40.0f + dy);
        TimeDraw(92.0f, 48.0f + dy, RaceClockNow);
        if (k) {
            RankDraw(16.0f, 108.0f + dy + (p ? 4.0f : 0.0f), k->rank);
            LapDraw(460.0f, 48.0f + dy + (p ? 8.0f : 0.0f), k->bestLap, false);
        }
        RingsHudDrawKart(static_cast<std::uint16_t>((RaceFrameCounter & 0xFF) * 257), p, p ? 262.0f : 16.0f);
    }
}
