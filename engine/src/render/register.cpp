#include "engine/content.h"
#include "engine/render.h"

namespace engine {

void RegisterRenderTypes(ComponentRegistry& r) {
  RegisterCameraType(r);  // camera.h; physics registers it too, which is harmless
  r.RegisterAsset<Material>("Material");
  r.Register<MeshRenderer>("MeshRenderer");
  r.Register<MeshFilter>("MeshFilter");
  r.Register<Light>("Light");
  r.Register<LineRenderer>("LineRenderer");
}

}  // namespace engine
