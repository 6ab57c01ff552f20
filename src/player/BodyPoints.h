#pragma once
// The world frame of the node being drawn. While a character's body is drawn,
// its node hook records points and axes of the body in world space, which the
// next update reads (attack spheres, held objects, jets, effects): the current
// matrix is taken back through the inverse of the view the draw began with.
#include "graphics/kw/KwMatrix.h"

struct BodyPointFrame {
    KwMatrix inverseView;

    // Takes the view the draw begins with: the current matrix, inverted.
    void Begin();
    // The current matrix in world space.
    KwMatrix World() const;
    // The node's origin in world space.
    KwVector Point() const;
    // A point of the node's own frame in world space.
    KwVector Point(KwVector local) const;
    // A direction of the node's own frame in world space (no translation).
    KwVector Axis(KwVector local) const;
};
