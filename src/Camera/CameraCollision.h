#pragma once
// Camera collision with the land: a small sphere swept from last update's camera
// position to the new one is pushed out of the land polygons it meets; a ray query
// reports the nearest land polygon hit.
#include "src/Camera/Camera.h"
#include "src/land/Land.h"

// One polygon of the sweep's log: the land hit and its triangle.
struct CameraPolygonLogRecord {
    LandSphereHit hit;
    LandHitTriangle triangle;
};
constexpr int CameraPolygonLogRoom = 384;
constexpr int CameraSweepLogMax = 128;
constexpr float CameraLongestQuerySq = 90000.0f;

void CameraCollisionLogAlloc();
void CameraCollisionLogFree();
int CameraPolygonLogCount();
const CameraPolygonLogRecord* CameraPolygonLog();

// The world-collision step for the current screen.
void CameraCollide();
// Swept-sphere query with push-out; the number of push-out passes (0 = no contact).
int CameraSweep(CameraCast* cast);
// The same, logging every polygon met.
int CameraSweepAll(CameraCast* cast);
// Ray query: 1 with the nearest hit in result, hitAngles, hitNormal, hitLandFlags.
int CameraCastNearest(CameraCast* cast);
// Triangle test of a cut point p of the segment from f with direction e.
bool CameraPointInPolygon(const KwVector& a, const KwVector& b, const KwVector& c, const KwVector& p,
                          const KwVector& f, const KwVector& e);
// 1 when the ray from the player's head (1 unit behind along its facing) to the point hits land.
int CameraViewBlocked(const KwVector& point, int player);
