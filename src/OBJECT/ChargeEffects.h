#pragma once
// The swirl's vertex block and the charge effects' steps and draws the tests
// reach directly.
#include "src/Kwutil/KwPrimitives.h"

struct KwObject;
struct KwTexList;
struct Task;

constexpr int SwirlVertexCount = 32;
struct SwirlBlock {
    std::uint32_t spare;
    KwTexturedVertex vertices[SwirlVertexCount];
};

void SwirlInwardExec(Task* task);
void SwirlOutwardExec(Task* task);
void VorraControlExec(Task* task);
void VorraBurstExec(Task* task);
void MTJetExecutor(Task* task);
// The bursts at time t (0 .. 60) at a point: the rings drawn (0 outside 0 .. 60
// or without a list or ring model).
int VorraMoveBurstDraw(float t, const KwVector& at, KwTexList* list, KwObject* ring);
int VorraSecondBurstDraw(float t, const KwVector& at, float scale, KwTexList* list, KwObject* ring);

// The metal double's charge models: the glow scrolls its texture by the frame
// clock (v by this step a frame), the spinner is posed by its motion of this
// many frames at the frame clock modulo that.
constexpr int MetalGlowSlot = 530;
constexpr int MetalSpinSlot = 531;
constexpr std::int16_t MetalGlowScrollStep = 8;
constexpr std::uint32_t MetalSpinFrames = 17;
