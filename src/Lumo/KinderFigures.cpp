// The kindergarten's animated figures: the black market's keeper (one motion
// picked at the start and looped), the principal's and the health centre's
// figures (motions picked anew at each end, a longer sequence now and then),
// and the principal's swing. Their models are art of the area's data, drawn
// by name when the data library has them.
#include "src/Lumo/Kinder.h"

#include "graphics/kw/KwBasicTree.h"
#include "graphics/kw/KwMatrix.h"
#include "src/main_gc/DataDll.h"
#include "src/misc/GameRand.h"

#include <cmath>
#include <cstdlib>

namespace kinder_figures {

// Scales a random value to a fraction: 16384 gives 0.5.
float Draw() { return static_cast<float>(GameRand()) / 32768.0f; }

// An unknown name draws nothing. The push and pop keep the move and turn from reaching whatever is
// drawn next.
void DrawNamed(const char* name, float x, float y, float z, std::int32_t angle) {
    KwObject* object = DataDllLookupBasicObject(name);
    if (!object) return;
    kwPushMatrixStack();
    KwMatrix* m = kwGetCurrentMatrix();
    kwTranslateMatrix(m, x, y, z);
    if (angle) kwRotateMatrixY(m, angle);
    kwDrawBasicTree(object);
    kwPopMatrixStack();
}

template <class T>
void Free(Task* task) {
    // userData holds an untyped pointer, so the template supplies the type that delete needs.
    delete static_cast<T*>(task->userData.pointer);
    task->userData.pointer = nullptr;
}

void KeeperDisplay(Task* task) {
    const auto* f = static_cast<const KinderFigure*>(task->userData.pointer);
    if (!f) return;
    // Motion 2 is shown from a slightly shifted spot, x -5.2 and z -11.0, and turned; the other
    // motions share one unturned place.
    if (f->motion == 2) DrawNamed("object_al_kinder_hangyo", -5.4f + 0.2f, 0.0f, -11.5f + 0.5f, 0xEE38);
    else DrawNamed("object_al_kinder_hangyo", -5.4f, 0.0f, -11.5f, 0);
}

// Without task->work the figure is drawn at the origin, whereas HealthDisplay draws nothing in
// that case. No turn is applied here.
void PrincipalDisplay(Task* task) {
    const auto* f = static_cast<const KinderFigure*>(task->userData.pointer);
    if (f) DrawNamed("object_al_kinder_hangyo_pr", task->work ? task->work->position.x : 0.0f,
                     task->work ? task->work->position.y : 0.0f, task->work ? task->work->position.z : 0.0f, 0);
}

void HealthDisplay(Task* task) {
    const auto* f = static_cast<const KinderFigure*>(task->userData.pointer);
    if (f && task->work)
        DrawNamed("object_al_kinder_hangyo_he", task->work->position.x, task->work->position.y,
                  task->work->position.z, task->work->rotation[1]);
}

void SwingDisplay(Task* task) {
    if (task->work)
        DrawNamed("object_al_kinder_swing", task->work->position.x, task->work->position.y, task->work->position.z,
                  task->work->rotation[1]);
}

} // namespace kinder_figures

// Splits r into shares of 40, 40 and 20 percent: 0.39 gives motion 0, 0.5 gives 1, and 0.85 gives
// 2.
void KinderKeeperPick(KinderFigure* f, float r) {
    f->motion = r < 0.4f ? 0 : r < 0.8f ? 1 : 2;
    f->state = 1;
    f->frame = 0.0f;
}

// Each motion has its own speed and end. Motion 0 takes 0.3 a frame up to 16, about 54 frames,
// then starts again at 0; the motion itself is left as picked.
void KinderKeeperStep(KinderFigure* f) {
    static constexpr float Steps[3] = {0.3f, 0.15f, 0.1f}, Ends[3] = {16.0f, 8.0f, 16.0f};
    // Keeps the index inside the two tables; an unknown motion runs at the pace of motion 0.
    const int m = f->motion < 3 ? static_cast<int>(f->motion) : 0;
    f->frame += Steps[m];
    if (f->frame > Ends[m]) f->frame = 0.0f;
}

void KinderFigurePick(KinderFigure* f, float r) {
    // States 1 to 3 get 30 percent each and state 4 the last 10. State 4 is the long sequence and
    // plays on motion 1, the same as state 2.
    f->state = r < 0.3f ? 1 : r < 0.6f ? 2 : r < 0.9f ? 3 : 4;
    f->motion = f->state == 1 ? 0 : f->state == 3 ? 2 : 1;
    f->frame = 0.0f;
    // step and hold belong to state 4 and must start at 0, or a second long sequence would begin
    // in the middle.
    f->step = 0;
    f->hold = 0;
}

// draw is called only when a motion has ended, so no random number is spent on the frames between.
void KinderFigureStep(KinderFigure* f, int figure, float (*draw)()) {
    // Steps and ends of states 1 to 3 for the principal's (0) and the health centre's (1) figure.
    static constexpr float Steps[2][4] = {{0, 0.2f, 0.15f, 0.1f}, {0, 0.3f, 0.1f, 0.3f}};
    // Column 0 is filler so that the state can index the table directly. The principal's state 1
    // runs to 8 at 0.2 a frame, about 40 frames.
    static constexpr float Ends[2][4] = {{0, 8, 20, 20}, {0, 8, 16, 16}};
    const int who = figure ? 1 : 0;
    if (f->state >= 1 && f->state <= 3) {
        f->frame += Steps[who][f->state];
        if (f->frame > Ends[who][f->state]) KinderFigurePick(f, draw());
        return;
    }
    // Catches a state outside 1 to 4, such as the 0 of a new figure, by picking a motion.
    if (f->state != 4) {
        KinderFigurePick(f, draw());
        return;
    }
    if (who == 0) {
        // 0 -> 9, three times down to 8 and up to 9, up to 13, hold 90 frames, on to 20.
        switch (f->step) {
        case 0:
            if ((f->frame += 0.15f) >= 9.0f) f->step = 1;
            break;
        // Odd steps go down and even ones up. Each way is 1 unit at 0.05, about 20 frames, and
        // step 6 leads on to 7.
        case 1:
        case 3:
        case 5:
            if ((f->frame -= 0.05f) <= 8.0f) ++f->step;
            break;
        case 2:
        case 4:
        case 6:
            if ((f->frame += 0.05f) >= 9.0f) ++f->step;
            break;
        case 7:
            if ((f->frame += 0.15f) >= 13.0f) f->step = 8;
            break;
        case 8:
            // The frame stands still while hold counts.
            if (++f->hold >= 90) f->step = 9;
            break;
        default:
            if ((f->frame += 0.15f) > 20.0f) KinderFigurePick(f, draw());
            break;
        }
    } else {
        // Three times up to 7 and down to 0, a fourth time up to 7, then on to 16.
        if (f->step < 7) {
            // Steps 0, 2, 4 and 6 rise and 1, 3 and 5 fall, which makes four rises and three falls
            // before step 7 runs on to the end.
            if (f->step % 2 == 0) {
                if ((f->frame += 0.1f) >= 7.0f) ++f->step;
            } else if ((f->frame -= 0.1f) <= 0.0f) {
                // The subtraction can land a little below 0, so the frame is put back to exactly 0
                // before the next rise.
                f->frame = 0.0f;
                ++f->step;
            }
        } else if ((f->frame += 0.1f) > 16.0f) {
            KinderFigurePick(f, draw());
        }
    }
}

namespace kinder_figures {

// Returns null on the first call even though the work now exists, which tells the executor to pick
// a motion. It must then fetch the work from userData, as its own pointer is null.
KinderFigure* FirstFrame(Task* task, TaskFunc display) {
    auto* f = static_cast<KinderFigure*>(task->userData.pointer);
    if (f) return f;
    f = new KinderFigure{};
    task->userData.pointer = f;
    task->display = display;
    task->destructor = Free<KinderFigure>;
    return nullptr;
}

} // namespace kinder_figures

void ALO_KinderHangyoExecutor(Task* task) {
    using namespace kinder_figures;
    KinderFigure* f = FirstFrame(task, KeeperDisplay);
    if (!f) {
        KinderKeeperPick(static_cast<KinderFigure*>(task->userData.pointer), Draw());
        return;
    }
    // Stepping begins on the second call, so the first picked frame is shown unchanged.
    KinderKeeperStep(f);
}

void ALO_KinderHangyoPrExecutor(Task* task) {
    using namespace kinder_figures;
    KinderFigure* f = FirstFrame(task, PrincipalDisplay);
    if (!f) {
        KinderFigurePick(static_cast<KinderFigure*>(task->userData.pointer), Draw());
        return;
    }
    // The figure number chooses the row of speeds and ends: 0 here, 1 for the health centre.
    KinderFigureStep(f, 0, Draw);
}

void ALO_KinderHangyoHeExecutor(Task* task) {
    using namespace kinder_figures;
    KinderFigure* f = FirstFrame(task, HealthDisplay);
    if (!f) {
        KinderFigurePick(static_cast<KinderFigure*>(task->userData.pointer), Draw());
        return;
    }
    KinderFigureStep(f, 1, Draw);
}

// Rises to 0x8000 in eight steps of 0x1000, falls back in eight, then rests before the next round.
// An unknown state starts the rise.
void KinderSwingStep(KinderSwing* s, float r) {
    switch (s->state) {
    case 1:
        s->angle += 0x1000;
        if (s->angle >= 0x8000) {
            s->angle = 0x8000;
            s->state = 2;
        }
        break;
    case 2:
        s->angle -= 0x1000;
        if (s->angle <= 0) {
            s->angle = 0;
            s->state = 3;
            // The rest is at least 240 frames and grows with r: 0.5 gives 240 + 240 = 480, and r
            // near 1 comes close to 720.
            s->wait = static_cast<std::uint16_t>(std::lround(240.0f + r * 480.0f));
        }
        break;
    case 3:
        // The test for 0 comes first because wait is unsigned, and taking one from 0 would wrap it
        // to a very long rest.
        if (s->wait == 0 || --s->wait == 0) s->state = 1;
        break;
    default: s->state = 1; break;
    }
}

void ALO_KinderSwingExecutor(Task* task) {
    using namespace kinder_figures;
    auto* s = static_cast<KinderSwing*>(task->userData.pointer);
    if (!s) {
        task->userData.pointer = new KinderSwing{1, 0, 0};
        task->display = SwingDisplay;
        task->destructor = Free<KinderSwing>;
        return;
    }
    // A random number is drawn every frame, though it matters only on the frame when the fall
    // ends.
    KinderSwingStep(s, Draw());
}
