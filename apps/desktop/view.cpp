/*
 * Turns the pose text into five floats and, only once that has worked, changes the scene: its main
 * cameras lose their tag and a new camera takes over. The scene must already be loaded.
 */
#include "view.h"

#include <sstream>
#include <vector>

#include "engine/camera.h"
#include "engine/object.h"

bool PlaceViewCamera(const std::string& pose, std::string& error) {
  std::vector<float> v;
  std::stringstream in(pose);
  for (std::string part; std::getline(in, part, ',');) {
    try {
      size_t used = 0;
      v.push_back(std::stof(part, &used));
      if (used != part.size()) v.clear();
    } catch (const std::exception&) {
      v.clear();
      break;
    }
  }
  if (v.size() != 5) {
    error = "--view expects x,y,z,pitch,yaw, such as 5,1.6,3,10,-90";
    return false;
  }
  // Stays black when no camera has the tag; with several, the last one's background is kept.
  engine::Color sky = engine::Color::black();
  for (engine::Camera* c : engine::Camera::allCameras())
    if (c->CompareTag("MainCamera")) {
      sky = c->backgroundColor;
      c->gameObject()->setTag("Untagged");
    }
  engine::SceneObject* view = engine::CreateObject("View");
  view->setTag("MainCamera");
  view->transform()->SetPositionAndRotation({v[0], v[1], v[2]}, engine::Quaternion::Euler(v[3], v[4], 0));
  auto* camera = view->AddComponent<engine::Camera>();
  camera->fieldOfView = 60;
  camera->nearClipPlane = 0.05f;
  camera->backgroundColor = sky;
  // A high depth draws this view after cameras of lower depth.
  camera->depth = 100;
  return true;
}
