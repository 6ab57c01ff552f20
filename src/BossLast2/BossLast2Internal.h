#pragma once
// What the fight's files share inside their folder.
#include "src/BossLast2/BossLast2.h"

struct KwTexList;
struct KwObject;
struct KwMotion;

inline constexpr const char* LB2BossSource = "BossLast2\\boss_l2";

// The fight's texture lists (boss model, boss effects, second effects, title).
KwTexList* LB2EffectTexList();
KwTexList* LB2ModelTexList();
KwTexList* LB2TitleTexList();
void LB2TexturesLoad();
void LB2TexturesRelease();

// The program's boss body: a tree with the tracked nodes and its motions
// (0 intro 140 frames, 1 idle 64, 2 hurt 64, 3 defeat 160).
KwObject* LB2BossTree();
KwMotion* LB2BossMotion(int row);
// The tracked node entries at a motion frame, in the boss's own frame.
KwVector LB2NodeLocal(int entry, float frame);

// Nothing acts while play is frozen.
bool LB2Frozen();
float LB2Random();
// The active player's position (the origin without one).
KwVector LB2ActivePosition();
void LB2EndTask(Task*& task);
// An effect sound of the boss for some frames, its volume set after.
void LB2Sound(const void* owner, int id, int frames, int volume);
// Sound id at a point for 5 frames at a volume byte.
void LB2SoundAt(const void* owner, int id, const KwVector& at, int volume);
// A player at its start point of the fight, facing the boss.
void LB2PlayerToStart(int player);
