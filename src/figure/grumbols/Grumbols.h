#pragma once
// The treasure hunters and their hunt. A hunting stage hides three pieces
// among the many hiding places its objects and enemies offer; the manager
// task chooses them by chance, spread over the stage, follows how near the
// players come (the radar beep, the close voice, the two-player bands) and
// declares the stage cleared, or the two-player winner, when the hunt is over.
#include "src/figure/grumbols/Hunt.h"

struct Task;

// ---- The hunt manager ---------------------------------------------------------------------

// Creates the manager when the stage and mission have a hunt and none runs.
void CreateHuntManager();
void SearchGemsGameManager(Task* task);
void HuntManagerDestroy(Task* task);
// Appends a candidate to one of the lists; false (and nothing changes) when
// the list is full or not allocated.
bool HuntCandidateAppend(HuntManagerWork& hunt, HuntList list, const HuntTarget& candidate);

// The three choosers. Each skips found slots, draws from the shared
// generator (after the frame-counter discard outside demos) and raises
// `remaining` for each slot it fills.
void HuntChooseTargets1P(HuntManagerWork& hunt);
void HuntChooseTargets2P(HuntManagerWork& hunt);
void HuntChooseSingleTarget2P(HuntManagerWork& hunt);

// The two picks every chooser makes with one drawn number r (0..32767): a
// uniform pick among n, and the far-half pick of a rank among n ranked
// entries (from the upper half, the larger values).
int HuntUniformPick(int n, int r);
int HuntFarHalfRank(int n, int r);

// Distance bands: 0 beyond 500, 1 beyond 300, 2 beyond 100, 3 within 100.
int HuntBandOf(float distance);
// The low bits of the stage frame counter that must be zero for a beep at
// this distance (63, 31, 15), or -1 beyond 500.
int HuntBeepMask(float distance);
// The close voice of a model kind (1286, 1287), or 0 for none.
int HuntCloseVoice(int modelKind);

// What the hunt state asks of the sound this update: the radar beep and a
// close voice per player (0 none).
struct HuntCues {
    bool beep;
    int voice[2];
};
// The hunt state's tracking of the players (the state may become 5 when a
// two-player game is won); the exec plays the cues it returns.
HuntCues HuntTrackPlayers(HuntManagerWork& hunt);

// STAND-IN until the radar and found-piece icons are built: draws nothing.
void HuntRadarDisplay(Task* task);
