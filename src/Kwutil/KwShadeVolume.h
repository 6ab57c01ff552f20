#pragma once
// Shade volumes: a closed body around the space a shade falls into, drawn
// into the stencil only, then the picture darkened where the body encloses
// what was already drawn (the land under a car, for example). The body is a
// hexahedron given by eight corners: bits 0, 1 and 2 of a corner's index pick
// its side along the body's three directions, so each face is the four
// corners that share one bit's value. The eye must stand outside the body.
//
// Public for other subsystems: everything in this header.
#include "graphics/kw/KwMatrix.h"

#include <cstdint>

inline constexpr int kKwShadeVolumeCorners = 8;

// Draws the body at the top matrix and darkens what it encloses with the
// translucent colour (ARGB); the stencil is left at 0 and every device state
// the pass changed is put back. Without a device, or without corners, nothing.
void kwDrawShadeVolume(const KwVector* corners, std::uint32_t argb);
