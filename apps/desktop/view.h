#pragma once
// --view: a fixed camera for screenshots of a place, in place of the scene's main camera.
#include <string>

// `pose` is "x,y,z,pitch,yaw" (world units and degrees). Makes a camera there, tagged MainCamera,
// and untags the scene's own main cameras so the window shows this view. False with `error` set
// on a malformed pose.
bool PlaceViewCamera(const std::string& pose, std::string& error);
