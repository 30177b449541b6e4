#pragma once
// Whether a room lamp's light gets to a shape past the walls. Nothing casts shadows, so without
// this a lamp would light the next room's floor and ceiling through the wall between.
#include "desktop/view.h"
#include "engine/object.h"

namespace desktop {

// True when a straight line from `lamp`, unblocked by any solid collider, reaches one of the
// sample points of a face of the box [lo, hi] placed by `model` that both the lamp and the
// camera are outside of (a face it lights and the camera sees). The colliders of `self` and of
// the objects above it (her body around her figure's parts) do not block.
bool LampReachesASeenFace(engine::Vector3 lamp, engine::Vector3 camera, const Mat4& model, engine::Vector3 lo,
                          engine::Vector3 hi, const engine::SceneObject* self = nullptr);

}  // namespace desktop
