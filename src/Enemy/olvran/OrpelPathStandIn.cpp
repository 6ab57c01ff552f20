// STAND-IN until OrpelAimLaser, PathEnemyLocalToWorld and PathEnemyTurnVector land (Enemies III: path enemy, ORPEL, QEV, OV, YOLM, GOLD)
#include "src/Enemy/e1000/EnemyAim.h"
#include "src/Enemy/olvran/Olvran.h"

#include "graphics/kw/KwMatrix.h"

namespace {

// Turns body-frame offsets and directions into world space and aims a shot at the player. One
// matrix, built from the work's three angles in the order z, x, y, serves both conversions, so
// they always agree; only a point also gets the body's position added. The aim reads its speed
// from the first velocity component and then overwrites the array.
KwMatrix OrpelPathTurn(const TaskWork* w) {
    KwMatrix m = kwIdentityMatrix();
    if (w->rotation[2]) kwRotateMatrixZ(&m, w->rotation[2]);
    if (w->rotation[0]) kwRotateMatrixX(&m, w->rotation[0]);
    if (w->rotation[1]) kwRotateMatrixY(&m, w->rotation[1]);
    return m;
}

} // namespace

KwVector PathEnemyLocalToWorld(const TaskWork* work, const KwVector& local) {
    const KwMatrix m = OrpelPathTurn(work);
    KwVector out;
    kwTransformPoint(&m, &out, &local, 1);
    return {out.x + work->position.x, out.y + work->position.y, out.z + work->position.z};
}

KwVector PathEnemyTurnVector(const TaskWork* work, const KwVector& local) {
    const KwMatrix m = OrpelPathTurn(work);
    KwVector out;
    kwTransformPoint(&m, &out, &local, 1);
    return out;
}

bool OrpelAimLaser(const KwVector* muzzle, const TaskWork* work, float* velocity) {
    KwVector d;
    if (!muzzle || !work || !velocity || !EnemyAimAtPlayer(*muzzle, 0.0f, &d)) return false;
    const float speed = velocity[0];
    Angle heading = work->rotation[1], pitch = 0;
    // A zero direction has no heading, so the shot then keeps the body's heading and a level
    // pitch.
    if (d.x * d.x + d.y * d.y + d.z * d.z > 0.0f) {
        heading = EnemyAngleWithin(EnemyAimHeading(d), work->rotation[1], 2048);
        pitch = EnemyAngleWithin(EnemyAimPitch(d, 0), 0, 6144);
    }
    EnemyShotVelocity(speed, pitch, heading, velocity);
    return true;
}
