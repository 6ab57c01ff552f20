#pragma once
// The Vorras and ghosts of the sample stage, placed from the tool-built set
// file set0002_e4 by their own placement lists: rows 0 to 2 are "E VORRA",
// "E GHOST" and "E PATHGHOST"; a run of one family leaves the others' rows
// inert (placed once, then gone for good).
#include "src/Enemy/ghost/Ghost.h"
#include "src/Enemy/vorra/Vorra.h"
#include "src/player/PlayerCore.h"
#include "src/set/SetObject.h"
#include "tests/support/PlacedSetFile.h"

namespace enemy4stage {

inline constexpr ObjectListRow InertRow = {TaskWithWork, 2, ObjectClipFirstPass, 0.0f, ObjectDeletePermanent, "INERT"};

template <const ObjectListRow (&Rows)[3]>
struct Enemy4Placement {
    static constexpr ObjectList list = {3, Rows};
    static inline SetFile* file = nullptr;
    static bool Start() {
        return odytest::PlaceSetFile(file, "set0002_e4", list);
    }
    static void End() {
        odytest::RemoveSetFile(file);
    }
};

inline constexpr ObjectListRow VorraRows[3] = {VorraObjectRow, InertRow, InertRow};
inline constexpr ObjectListRow GhostRows[3] = {InertRow, GhostObjectRow, PathGhostObjectRow};
using VorraObjects = Enemy4Placement<VorraRows>;
using GhostObjects = Enemy4Placement<GhostRows>;

// Every task of a ring and its children, depth first.
inline void VisitTasks(Task* head, void (*visit)(Task*)) {
    for (Task* t = head; t; t = t->next == head ? nullptr : t->next) {
        visit(t);
        if (t->child) VisitTasks(t->child, visit);
    }
}
inline void VisitAllTasks(void (*visit)(Task*)) {
    for (int level = 0; level < TaskLevelCount; ++level) VisitTasks(TaskLevelHeads[level], visit);
}

// The lead's start of both runs: west of them all, facing +x, standing still.
inline void PlaceLead() {
    TaskWork* w = PlayerTaskWorks[0];
    PlayerVelocityView* v = PlayerVelocityOf(PlayerVelocityWorks[0]);
    w->position = {-60.0f, 0.0f, -20.0f};
    w->rotation[0] = w->rotation[1] = w->rotation[2] = 0;
    v->angles[1] = 0;
    v->velocity = {0.0f, 0.0f, 0.0f};
}

} // namespace enemy4stage
