#pragma once
// What the renderer draws, described for it: renderers with their materials, mesh shapes, lights
// and lines. The headless runtime draws nothing but keeps every value, so the game and the tests
// see the same state the desktop renderer would draw. Cameras and the screen are in camera.h.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/camera.h"
#include "engine/content.h"
#include "engine/object.h"

namespace engine {

// Colour, texture and texture placement of a surface. Shared materials are assets
// (content/materials/<name>.json, {"type": "Material", "color": [...], "mainTexture": ...});
// a renderer's material() is its own copy.
class Material : public Asset {
 public:
  Color color = Color::white();
  std::string mainTexture;  // texture asset id, "" for none
  Vector2 mainTextureOffset;
  Vector2 mainTextureScale = Vector2::one();

  // Texture offsets by property name; "_MainTex" is mainTextureOffset.
  void SetTextureOffset(const std::string& property, Vector2 offset);
  Vector2 GetTextureOffset(const std::string& property) const;
  void SetColor(const std::string& property, Color c);  // "_Color" is color
  Color GetColor(const std::string& property) const;

  void Reflect(Reflector& r) override;
  // A copy with its own values, named after the original.
  std::unique_ptr<Material> Clone() const;

 private:
  std::map<std::string, Vector2> offsets_;
  std::map<std::string, Color> colors_;
};

// Draws the object's mesh (MeshFilter) with a material.
class MeshRenderer : public Behaviour {
 public:
  Ref<Material> sharedMaterial;  // the asset shared with other renderers; may be none

  // This renderer's own material: made on first use as a copy of sharedMaterial (or of a
  // plain white material), so changing it changes no other renderer. From then on the renderer
  // draws it instead of sharedMaterial.
  Material* material();
  bool hasOwnMaterial() const { return own_ != nullptr; }
  // What is drawn: the own material if one was made, else the shared one (may be null).
  const Material* drawnMaterial() const { return own_ ? own_.get() : sharedMaterial.get(); }

  void Reflect(Reflector& r) override;

 private:
  std::unique_ptr<Material> own_;
};

// The shape drawn: a built-in primitive or a mesh asset.
class MeshFilter : public Component {
 public:
  // "Cube", "Plane", "Sphere", "Capsule", "Cylinder", "Quad", or a mesh asset id ("meshes/Sofa").
  std::string mesh = "Cube";
  bool isPrimitive() const;
  static bool IsPrimitiveName(const std::string& name);

  void Reflect(Reflector& r) override;
  void OnAttached() override;
};

enum class LightType { Spot, Directional, Point };
template <>
struct EnumNames<LightType> {
  static const std::vector<std::string>& names() {
    static const std::vector<std::string> n{"Spot", "Directional", "Point"};
    return n;
  }
};

// A light; `enabled` (or its object's activity) switches it on and off.
class Light : public Behaviour {
 public:
  LightType type = LightType::Point;  // "lightType" in scene files
  Color color = Color::white();
  float intensity = 1.0f;
  float range = 10.0f;      // world units (point and spot)
  float spotAngle = 30.0f;  // degrees (spot)

  // On: enabled and on an active object.
  bool isOn() const { return isActiveAndEnabled(); }
  void Reflect(Reflector& r) override;
};

// A polyline through points, drawn with a width that runs from startWidth to endWidth.
class LineRenderer : public Behaviour {
 public:
  float startWidth = 0.1f;
  float endWidth = 0.1f;
  Color startColor = Color::white();
  Color endColor = Color::white();
  bool useWorldSpace = true;  // false: points are in the object's local space
  bool loop = false;          // joins the last point to the first
  Ref<Material> sharedMaterial;

  int positionCount() const { return static_cast<int>(positions_.size()); }
  // Grows with points at the origin, or drops points from the end.
  void setPositionCount(int count);
  // Index outside 0..positionCount-1: an error in the log, nothing changes (GetPosition: zero).
  void SetPosition(int index, Vector3 position);
  Vector3 GetPosition(int index) const;
  // Replaces every point (and the count).
  void SetPositions(const std::vector<Vector3>& positions);
  const std::vector<Vector3>& GetPositions() const { return positions_; }
  // The points in world space, whatever useWorldSpace says.
  std::vector<Vector3> WorldPositions() const;

  void Reflect(Reflector& r) override;

 private:
  std::vector<Vector3> positions_;
};

}  // namespace engine
