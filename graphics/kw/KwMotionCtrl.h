#pragma once
// The motion controller: plays the rows of a motion table on one object tree.
// It advances the current row's frame by its speed every update, handles the
// end of the row's range by the row's mode (0 loop, 1 inclusive loop, 2 loop
// with a blended seam, 3 hold, 4 blend into the next row, 5 cut to the next
// row, 6 continue into the next row keeping the overshoot, 7 ping-pong) and
// cross-fades from one row to another.
//
// The controller knows its table's row count: a row index outside the table
// (a request, or a row's next row) is refused with one diagnostic and the
// controller keeps what it had.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwObject.h"

#include <cstdint>

struct MotionTableRow {
    KwMotion* motion;
    std::uint16_t mode;
    std::uint16_t tag;
    std::int32_t nextRow;       // -1 = none
    std::int32_t blendFrames;   // negative: 15 frames when requested, |n| when handed on by mode 4
    float start;
    float end;
    float speed;
};

// Controller flag bits.
inline constexpr std::uint16_t kMotionCtrlEnd = 1u << 0;
inline constexpr std::uint16_t kMotionCtrlBlending = 1u << 1;
inline constexpr std::uint16_t kMotionCtrlBothRun = 1u << 2;
inline constexpr std::uint16_t kMotionCtrlHeld = 1u << 3;
inline constexpr std::uint16_t kMotionCtrlSeam = 1u << 4;

struct MotionCtrl {
    std::uint16_t flags;
    std::uint16_t tag;
    std::int32_t currentRow;
    std::int32_t nextRow;
    float factor;
    float blendStep;
    float blend;
    std::uint16_t mode;
    float frame;
    float start;
    float end;
    float speed;
    KwMotion* motion;
    std::uint16_t nextMode;
    float nextFrame;
    float nextStart;
    float nextEnd;
    float nextSpeed;
    KwMotion* nextMotion;
    const MotionTableRow* table;
    std::int32_t rowCount;      // rows in the table
};

void InitMotionCtrl(MotionCtrl* ctrl, const MotionTableRow* table, std::int32_t rowCount);
void UpdateMotionCtrl(MotionCtrl* ctrl);
void SetMotionCtrlRow(MotionCtrl* ctrl, std::int32_t row);
void SetMotionCtrlRowKeepOvershoot(MotionCtrl* ctrl, std::int32_t row);
void RequestMotionCtrlChange(MotionCtrl* ctrl, std::int32_t row);
void RequestMotionCtrlChangeOver(MotionCtrl* ctrl, std::int32_t row, std::uint16_t frames);
void RequestMotionCtrlChangeSynced(MotionCtrl* ctrl, std::int32_t row);
void ChangeMotionCtrlToNext(MotionCtrl* ctrl);
void FinishMotionCtrlBlend(MotionCtrl* ctrl, std::int32_t row);
void ClampMotionCtrlFrame(MotionCtrl* ctrl, float frame);
int MotionCtrlTestEnd(const MotionCtrl* ctrl);
int MotionCtrlTestFlag8(const MotionCtrl* ctrl);
// Poses and draws a tree of chunk models with the controller's motion (or
// the blend of its two motions while it fades).
void DrawMotionCtrl(const MotionCtrl* ctrl, KwObject* object);
