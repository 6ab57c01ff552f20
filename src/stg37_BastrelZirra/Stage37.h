#pragma once
// Stage 37 (Bastrel, the hunter's part of the final base): three bands along z
// decide what is drawn (BgClip, from player 1 or from the fixed camera while
// a scene holds it), a poison pool and a fall zone are fixed colliders, the
// cover over the lower area opens in a 480-frame scene when switch 4 is
// thrown, and the clear switch starts the end sequence that clears the stage.
#include "src/main_gc/Game.h"
#include "src/set/SetObject.h"
#include "src/task/Task.h"

#include <cstdint>

struct KwVector;

extern ModuleRecord Stage37Record;
void Stage37Register();
void Stage37Select();
void Stage37Start();
void Stage37End();
std::int32_t Stage37Exec();
extern const ObjectList Stage37ObjectList;

// The band of a z coordinate: 2 from -330 up, 4 down to -700, else 8.
std::uint32_t Stage37BandBits(float z);
extern std::uint32_t Stage37Mask;
void Stage37BgClip(Task* task);
// The point BgClip reads: the camera while player 1's top camera level holds
// the fixed camera, else player 1; false without either.
bool Stage37ClipPoint(KwVector& at);

// The pillar hum's distance and volume from a view position: d is the
// distance to the pillar segment less 25; none beyond 300.
float Stage37PillarDistance(const KwVector& view);
bool Stage37PillarVolume(float d, std::int32_t& volume);

// The cover and the end sequence (state byte and counter of their tasks).
extern Task* Stage37Cover;
extern Task* Stage37Ending;
enum : std::uint8_t { CoverClosed = 0, CoverOpening = 1, CoverReleasing = 2, CoverOpen = 3 };
enum : std::uint8_t { EndingWaiting = 0, EndingFirstShot = 1, EndingSecondShot = 2, EndingDone = 3 };

// The bubbles (each spawn call makes one with a 5 % chance).
void BubbleCreateNear();
void BubbleCreateFar();
