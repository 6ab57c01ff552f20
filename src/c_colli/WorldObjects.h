#pragma once
// The world's object services that other subsystems may call: object collision,
// gravity and the simple object physics, and object placement from set files.
//
//   src/c_colli/Collision.h   CollisionShape / CollisionHit / CollisionRecord, ColliInit,
//                             ColliInitShared, ColliRegister, ColliFree, the shape setters,
//                             ColliStageInit, ColliUpdate (the pass, once per logic update after
//                             task levels 0..5), the target lists, the contact queries
//                             (ColliFindPlayerHit, ColliGetObjectHitTask, ...), the contact steps
//                             and the shape-pair tests
//   src/c_colli/Gravity.h     Gravity, Gravity2, CollisionUpAxis, GravityReset, GravitySetAngles,
//                             ObjectSetHoldClass, ObjectRotateVector, ObjectSharedStateReset,
//                             ObjectMoveWithGravity / Heavy / Tall
//   src/set/SetObject.h       SetEntry, SetFile, ObjectList / ObjectListRow, SetFileLoad /
//                             SetFileRead / SetFileFree, SetObjectInit, SetObjectKill,
//                             ObjectRangeCheck(Default), ObjectDeletePermanent, ObjectSetState,
//                             SetStatusRearm, SetStatusRestart, SetStatusRestartKeep,
//                             SetRingTotalCount
//   src/set/SetStatus.h       SetStatus and its flags
//
// Stage flow: at stage start ColliStageInit, GravityReset, ObjectSharedStateReset, the
// module's SetFileLoad + SetObjectInit, then SetStatusRearm; each logic update
// ColliUpdate after the task levels; at a restart SetStatusRestart (from the start) or
// SetStatusRestartKeep (from a save point), GravityReset, ObjectSharedStateReset; at the
// end SetObjectKill and SetFileFree, with a ColliUpdate before and after the stage's
// task levels are freed.
#include "src/c_colli/Collision.h"
#include "src/c_colli/Gravity.h"
#include "src/set/SetObject.h"
#include "src/set/SetStatus.h"
