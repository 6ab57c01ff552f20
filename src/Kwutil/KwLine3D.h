#pragma once
// 3D lines: any code adds segments or points to one of eight coloured lines
// per frame; a task created on the first point draws the line in its display
// pass and frees itself when a frame passes without points.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

struct Task;

inline constexpr int kLine3DCount = 8;
inline constexpr std::uint32_t kLine3DMaxPoints = 512;

struct Line3DRecord {
    std::uint32_t count;
    std::uint32_t kind;     // 0-2 lines, 3-5 points
    std::uint32_t colour;   // ARGB; also the line's key
    KwVector points[kLine3DMaxPoints];
};

// The eight line records and their task slots.
Line3DRecord* Line3DRecords();
Task** Line3DTasks();

// Adds a segment (kinds 0-2: points[0], points[1]) or a point (kinds 3-5) to
// the line of that colour and kind.
void AddLine3DPoint(const KwVector* points, const std::uint32_t* colour, std::uint32_t kind);
void DrawLine3DExec(Task* task);
void DrawLine3DLines(Task* task);
void DrawLine3DPoints(Task* task);
void DrawLine3DDestructor(Task* task);

// Fog for the line draw: 0 clears the fog-enable byte and refreshes the fog,
// 1 gives the byte back the value it had and refreshes again.
void kwLine3DSetFog(int on);
// The blend a kind draws with (1: the material's factors; 2: kwSetBlendFactor
// mode 8 for the source, destination field 1).
void kwLine3DBeginBlend(std::uint32_t kind);
// Sets the material's blend fields to source 4, destination 5.
void kwLine3DRestoreBlend();

// Defined by the game's view loop (the task system's display), which knows which
// view of a split screen is being drawn: true when the view being drawn is the
// frame's last (split screens draw once per view), and outside split-screen drawing.
bool kwLine3DIsLastView();
