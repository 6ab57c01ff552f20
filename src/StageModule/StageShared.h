#pragma once
// Object and drawing functions that the objects of several stage modules share.
// Each belongs to the stage that first needed it; the ones in
// StageSharedStandIn.cpp are first versions kept there until that stage lands.
#include <cstdint>

struct Task;
struct KwObject;
struct KwModel;
struct KwVector;
struct CollisionRecord;

// Range check, then the task's collision record entered in this frame's lists
// (declared with the zone objects in src/OBJECT/StageZones.h as well).
void ObjectRangeColliExec(Task* task);
// Range check, then flag 0x100 of the task's work set while a player is within
// 80 and cleared otherwise.
void LandNearActiveExec(Task* task);
// Draws the chunk model at every child node of the node (each at the child's
// own position and rotation, turned about Z, then Y, then X).
void DrawChildrenWithModel(KwObject* node, KwModel* model);
// Sets the texture number of a chunk model's first texture chunk (the top two
// bits of the texture field kept); nothing for a model without one.
void ChunkModelSetTexture(KwModel* model, int textureNumber);
// Draws each child node's own model at the child after setting the model's
// texture number (the top two bits of the texture field kept).
void DrawChildrenWithTexture(KwObject* node, int textureNumber);
// A module per-frame function that only keeps the fog task alive.
void FogtaskKeepAlive();
// A random point: the up vector of length range x r (mode 0) or range - 5 r
// (mode 1), r in [0, 1), turned by a random angle about Z and then about X.
void RandomSpherePoint(KwVector* out, float range, int mode);
// Exec of a spinning placed meteor.
void MeteorSpinExec(Task* task);
// Exec of holdable placed objects.
void PyramidExec(Task* task);
// 1 when the record has a hit this frame from that player, else 0.
int ColliTouchedByPlayer(CollisionRecord* record, int player);
// Draws a chunk model uniformly scaled by the factor, its bounding radius scaled
// for the culling and put back afterwards.
void DrawChunkModelScaled(KwModel* model, float factor);
