/*
 * Holds the data side of drawing: material properties, the material a renderer uses, mesh names,
 * light settings and line points. Reflect methods name the fields for a Reflector, and bad input
 * is logged and then ignored or replaced by a default. A renderer starts from a shared material
 * and gets a private clone on the first call to material(). Line points are stored as given and
 * are converted to world space when they are read through WorldPositions.
 */
#include "engine/render.h"

#include "engine/log.h"

namespace engine {

// ---- Material ----

namespace {
const char* kMainTex = "_MainTex";
const char* kColor = "_Color";
}  // namespace

// The main texture's offset lives in its own field, which Reflect also exposes; other names go to
// the map. GetTextureOffset must make the same split, or a value set here would not be found
// again.
void Material::SetTextureOffset(const std::string& property, Vector2 offset) {
  if (property == kMainTex) mainTextureOffset = offset;
  else offsets_[property] = offset;
}

Vector2 Material::GetTextureOffset(const std::string& property) const {
  if (property == kMainTex) return mainTextureOffset;
  auto it = offsets_.find(property);
  return it == offsets_.end() ? Vector2::zero() : it->second;
}

void Material::SetColor(const std::string& property, Color c) {
  if (property == kColor) color = c;
  else colors_[property] = c;
}

Color Material::GetColor(const std::string& property) const {
  if (property == kColor) return color;
  auto it = colors_.find(property);
  // A colour that was never set reads as white, and the lookup adds no entry to the map.
  return it == colors_.end() ? Color::white() : it->second;
}

void Material::Reflect(Reflector& r) {
  r.field("color", color);
  r.field("mainTexture", mainTexture);
  r.field("mainTextureOffset", mainTextureOffset);
  r.field("mainTextureScale", mainTextureScale);
}

// Copies field by field, so a member added to Material must be added here too or instances lose
// it. The id gains a suffix each time: "Wood" becomes "Wood (Instance)", and cloning that gives
// "Wood (Instance) (Instance)".
std::unique_ptr<Material> Material::Clone() const {
  auto m = std::make_unique<Material>();
  m->id = (id.empty() ? std::string("Default-Material") : id) + " (Instance)";
  m->color = color;
  m->mainTexture = mainTexture;
  m->mainTextureOffset = mainTextureOffset;
  m->mainTextureScale = mainTextureScale;
  m->offsets_ = offsets_;
  m->colors_ = colors_;
  return m;
}

// ---- MeshRenderer ----

Material* MeshRenderer::material() {
  // The clone is made once and kept. Later changes to sharedMaterial, or to the material it refers
  // to, do not reach a renderer that already has its own.
  if (!own_) own_ = sharedMaterial ? sharedMaterial->Clone() : Material().Clone();
  return own_.get();
}

void MeshRenderer::Reflect(Reflector& r) {
  Behaviour::Reflect(r);
  r.field("sharedMaterial", sharedMaterial);
}

// ---- MeshFilter ----

bool MeshFilter::IsPrimitiveName(const std::string& name) {
  return name == "Cube" || name == "Plane" || name == "Sphere" || name == "Capsule" || name == "Quad" ||
         name == "Cylinder";
}

bool MeshFilter::isPrimitive() const { return IsPrimitiveName(mesh); }

void MeshFilter::Reflect(Reflector& r) {
  Component::Reflect(r);
  r.field("mesh", mesh);
}

void MeshFilter::OnAttached() {
  // Mesh assets have ids with a folder ("meshes/Sofa"); a bare word must be a primitive.
  if (!mesh.empty() && !isPrimitive() && mesh.find('/') == std::string::npos)
    Log::Warning("MeshFilter on " + name() + ": \"" + mesh +
                 "\" is neither a primitive (Cube, Plane, Sphere, Capsule, Cylinder, Quad) nor a mesh id");
}

// ---- Light ----

void Light::Reflect(Reflector& r) {
  Behaviour::Reflect(r);
  r.field("lightType", type);  // "type" names the component in scene files
  r.field("color", color);
  r.field("intensity", intensity);
  r.field("range", range);
  r.field("spotAngle", spotAngle);
}

// ---- LineRenderer ----

void LineRenderer::setPositionCount(int count) {
  if (count < 0) {
    Log::Error("LineRenderer on " + name() + ": negative point count " + std::to_string(count));
    // A negative count goes on as 0, so it empties the line; cast to size_t unchanged, it would
    // ask for a huge array.
    count = 0;
  }
  // Growing keeps the old points and adds zeros, while shrinking drops points from the end.
  positions_.resize(static_cast<size_t>(count), Vector3::zero());
}

void LineRenderer::SetPosition(int index, Vector3 position) {
  // Setting a point never grows the line, so setPositionCount or SetPositions has to make room
  // first.
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer on " + name() + ": point " + std::to_string(index) + " out of range (count " +
               std::to_string(positionCount()) + ")");
    return;
  }
  positions_[static_cast<size_t>(index)] = position;
}

Vector3 LineRenderer::GetPosition(int index) const {
  if (index < 0 || index >= positionCount()) {
    Log::Error("LineRenderer on " + name() + ": point " + std::to_string(index) + " out of range (count " +
               std::to_string(positionCount()) + ")");
    return Vector3::zero();
  }
  return positions_[static_cast<size_t>(index)];
}

void LineRenderer::SetPositions(const std::vector<Vector3>& positions) { positions_ = positions; }

std::vector<Vector3> LineRenderer::WorldPositions() const {
  if (useWorldSpace) return positions_;
  std::vector<Vector3> out;
  out.reserve(positions_.size());
  // Points are transformed at the time of the call, so a result kept by the caller does not follow
  // later moves of the object.
  for (Vector3 p : positions_) out.push_back(transform()->TransformPoint(p));
  return out;
}

void LineRenderer::Reflect(Reflector& r) {
  Behaviour::Reflect(r);
  r.field("positions", positions_);
  r.field("startWidth", startWidth);
  r.field("endWidth", endWidth);
  r.field("startColor", startColor);
  r.field("endColor", endColor);
  r.field("useWorldSpace", useWorldSpace);
  r.field("loop", loop);
  r.field("sharedMaterial", sharedMaterial);
}

}  // namespace engine
