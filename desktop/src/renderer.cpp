#include "desktop/renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <unordered_map>

#include "desktop/font.h"
#include "desktop/lamp_reach.h"
#include "desktop/occlusion.h"
#include "desktop/view.h"
#include "engine/camera.h"
#include "engine/indicator.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/time.h"
#include "engine/ui.h"
#include "image_read.h"
#include "meshes.h"
#include "surfaces.h"

namespace desktop {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

namespace {

// ---- shaders ----

// Every shape is drawn instanced: one draw per mesh and set of room lights, each instance with
// its own placement, material colour, surface picture and texture offset. The light of the sky,
// the ground and the sun is worked out at the corners: it is the same across a flat face.
const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 iModel0;
layout(location = 3) in vec4 iModel1;
layout(location = 4) in vec4 iModel2;
layout(location = 5) in vec4 iModel3;
layout(location = 6) in vec3 iNormal0;
layout(location = 7) in vec3 iNormal1;
layout(location = 8) in vec3 iNormal2;
layout(location = 9) in vec4 iColor;
layout(location = 10) in vec4 iTex;    // texture offset xy, texture scale zw
layout(location = 11) in vec4 iScale;  // the object's scale xyz
uniform mat4 uViewProj;
uniform vec3 uCamera;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform vec3 uSunDir;    // the direction the sunlight travels
uniform vec3 uSunColor;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
out vec3 vLight;      // sky, ground and sun
out float vSunShine;  // the sun's highlight strength: none on faces turned from it
void main() {
  mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
  vec4 w = model * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vec3 n = normalize(mat3(iNormal0, iNormal1, iNormal2) * aNormal);
  if (dot(n, uCamera - w.xyz) < 0.0) n = -n;  // two-sided: planes and open shapes are lit on both faces
  vNormal = n;
  float nl = max(dot(n, -uSunDir), 0.0);
  vLight = mix(uGroundAmbient, uSkyAmbient, n.y * 0.5 + 0.5) + uSunColor * nl;
  vSunShine = nl > 0.0 ? 0.2 : 0.0;
  // Texture units follow world units on the object's own axes, across the face the corner is on.
  vec3 local = aPos * iScale.xyz;
  vec3 an = abs(aNormal);
  vec2 uv = an.x > an.y && an.x > an.z ? local.zy : an.y > an.z ? local.xz : local.xy;
  vUv = uv * iTex.zw + iTex.xy;
  vColor = iColor;
  gl_Position = uViewProj * w;
}
)";

// Blinn-Phong per pixel for the highlights and the room lights, compiled once for each number of
// room lights (LIGHTS, 0 to 4), with or without a surface picture (SURFACE), so that a software
// renderer runs no loop bookkeeping or branch per pixel.
const char* kMeshFs = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec3 vLight;
in float vSunShine;
uniform sampler2D uSurface;
uniform vec3 uCamera;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
#if LIGHTS > 0
uniform vec4 uLightPos[LIGHTS];    // xyz position, w one over the range
uniform vec3 uLightColor[LIGHTS];  // colour times intensity
#endif
out vec4 fragColor;
// The Blinn-Phong highlight, cos^32 by squaring (cheaper than pow for a software renderer).
float Shine(float c) {
  c = max(c, 0.0);
  c *= c; c *= c; c *= c; c *= c; c *= c;
  return c;
}
void main() {
  vec4 base = vColor;
#if SURFACE
  base *= texture(uSurface, vUv);
#endif
  vec3 n = vNormal;  // unit at the corners, so on a flat face everywhere
  vec3 v = normalize(uCamera - vWorld);
  vec3 light = vLight;
  vec3 specular = uSunColor * (Shine(dot(n, normalize(v - uSunDir))) * vSunShine);
#if LIGHTS > 0
  for (int i = 0; i < LIGHTS; ++i) {
    vec3 d = uLightPos[i].xyz - vWorld;
    float d2 = max(dot(d, d), 1e-8);
    float inv = inversesqrt(d2);
    float fall = max(1.0 - d2 * inv * uLightPos[i].w, 0.0);
    fall *= fall;
    vec3 l = d * inv;
    float nl = dot(n, l);
    vec3 c = uLightColor[i] * fall;
    light += c * max(nl, 0.0);
    specular += c * (Shine(dot(n, normalize(l + v))) * 0.25 * step(0.0, nl));
  }
#endif
  fragColor = vec4(base.rgb * light + specular, base.a);
}
)";

// The sky behind everything: the camera's background colour overhead, fading to a warm dusk
// glow at the horizon on the sun's side and to a darker ground below it.
const char* kSkyVs = R"(#version 330 core
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
uniform vec3 uSunDir;
out vec3 vDir;
out float vSunSide;
void main() {
  vec2 p = vec2(gl_VertexID == 1 ? 3.0 : -1.0, gl_VertexID == 2 ? 3.0 : -1.0);
  vDir = uForward + p.x * uRight + p.y * uUp;
  vec2 sun = normalize(-uSunDir.xz + vec2(1e-4));
  vSunSide = max(dot(sun, normalize(vDir.xz + vec2(1e-4))), 0.0);
  gl_Position = vec4(p, 1.0, 1.0);  // on the far plane: drawn only where nothing else is
}
)";

// Linear in the height of the view ray, so the pixel work stays small under software rendering.
const char* kSkyFs = R"(#version 330 core
in vec3 vDir;
in float vSunSide;
uniform vec3 uZenith;
uniform vec3 uHorizon;
uniform vec3 uGround;
out vec4 fragColor;
void main() {
  float y = vDir.y * inversesqrt(dot(vDir, vDir));
  vec3 horizon = uHorizon * (0.7 + 0.3 * vSunSide);
  vec3 sky = y >= 0.0 ? mix(horizon, uZenith, min(y * 1.6, 1.0)) : mix(horizon * 0.6, uGround, min(-y * 4.0, 1.0));
  fragColor = vec4(sky, 1.0);
}
)";

// Lines and the shapes drawn without light.
const char* kLineVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec4 aColor;
uniform mat4 uViewProj;
out vec4 vColor;
void main() {
  vColor = aColor;
  gl_Position = uViewProj * vec4(aPos, 1.0);
}
)";

const char* kLineFs = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vColor; }
)";

const char* kUiVs = R"(#version 330 core
layout(location = 0) in vec2 aPos;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUv;
out vec4 vColor;
void main() {
  vUv = aUv;
  vColor = aColor;
  gl_Position = vec4(aPos / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// Pictures (uText 0) or glyphs from the font's distance fields (uText 1), with an outline of
// uOutlineWidth (in field units) around the letters.
const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
uniform int uText;
uniform float uSmooth;
uniform float uOutlineWidth;
uniform vec4 uOutlineColor;
out vec4 fragColor;
void main() {
  if (uText == 0) { fragColor = texture(uTex, vUv) * vColor; return; }
  float d = texture(uTex, vUv).r;
  float fill = smoothstep(0.5 - uSmooth, 0.5 + uSmooth, d);
  if (uOutlineWidth <= 0.0) { fragColor = vec4(vColor.rgb, vColor.a * fill); return; }
  float edge = 0.5 - uOutlineWidth;
  float outline = smoothstep(edge - uSmooth, edge + uSmooth, d);
  vec4 o = vec4(uOutlineColor.rgb, uOutlineColor.a * outline);
  vec4 c = vec4(vColor.rgb, vColor.a * fill);
  float a = c.a + o.a * (1.0 - c.a);
  fragColor = vec4((c.rgb * c.a + o.rgb * o.a * (1.0 - c.a)) / max(a, 1e-4), a);
}
)";

// Room lights a frame lights with: those nearest the camera.
constexpr int kMaxLights = 8;
// Room lights one shape is lit by: the strongest of those that reach it.
constexpr int kShapeLights = 4;
// A light adding less than this to a shape's brightness where it is nearest changes no pixel.
constexpr float kFaintLight = 1.0f / 255.0f;

struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

struct LineVertex {
  float px, py, pz, r, g, b, a;
};

// What one drawn shape carries to the shader (attributes 2 to 11).
struct Instance {
  float model[16];
  float normal[9];
  float color[4];
  float tex[4];
  float scale[4];
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei count = 0;  // indices
  Vector3 min, max;  // local bounds
  bool closed = false;  // a solid whose inside is never seen: its far faces are not drawn
  bool box = false;     // the unit cube
};

struct Draw {
  const GpuMesh* mesh;
  Mat4 model;
  Color color;
  Surface surface = Surface::Plain;
  Vector2 offset, tiling{1, 1};
  float distance = 0;  // from the camera to the centre, for the order of see-through shapes
  float nearest = 0;   // from the camera to the box, for the order of solid ones
  int group = 0;       // the rank of its draw among the solid ones
  Bounds bounds;
  bool mirrored = false;  // a negative scale turns the shape's faces inside out
  const engine::SceneObject* object = nullptr;  // whose shape it is
  std::array<int8_t, kShapeLights> lights{-1, -1, -1, -1};  // the frame's room lights that reach it
  int LightCount() const {
    return static_cast<int>(std::find(lights.begin(), lights.end(), int8_t{-1}) - lights.begin());
  }
};

// The mesh program for one number of room lights, and where its uniforms are.
struct MeshProgram {
  GLuint id = 0;
  GLint viewProj = -1, camera = -1, skyAmbient = -1, groundAmbient = -1, sunDir = -1, sunColor = -1, lightPos = -1,
        lightColor = -1, surface = -1;
};

GLuint Compile(GLenum kind, const char* src, std::string& error) {
  GLuint s = glCreateShader(kind);
  glShaderSource(s, 1, &src, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetShaderInfoLog(s, sizeof log, nullptr, log);
    error = log;
    glDeleteShader(s);
    return 0;
  }
  return s;
}

GLuint Link(const char* vs, const char* fs, std::string& error) {
  GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
  if (!v) return 0;
  GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
  if (!f) {
    glDeleteShader(v);
    return 0;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, v);
  glAttachShader(p, f);
  glLinkProgram(p);
  glDeleteShader(v);
  glDeleteShader(f);
  GLint ok = 0;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024];
    glGetProgramInfoLog(p, sizeof log, nullptr, log);
    error = log;
    glDeleteProgram(p);
    return 0;
  }
  return p;
}

// An RGBA picture into `tex`, with its mipmaps, filtered smoothly up close.
void UploadMipmapped(GLuint tex, int w, int h, const unsigned char* rgba, GLint minFilter, GLint wrap) {
  glBindTexture(GL_TEXTURE_2D, tex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, minFilter);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

// Colours for stand-in shapes: by the surface the layer names, else muted colours by name.
Color StandInColor(const engine::SceneObject& obj, Surface surface) {
  switch (surface) {
    case Surface::Grass: return {0.36f, 0.6f, 0.3f};
    case Surface::Carpet: return {0.62f, 0.3f, 0.28f};
    case Surface::Tiles: return {0.62f, 0.62f, 0.64f};
    case Surface::Plaster: return {0.85f, 0.78f, 0.66f};
    case Surface::Wood: return {0.6f, 0.4f, 0.24f};
    default: break;
  }
  static const Color palette[] = {{0.62f, 0.55f, 0.45f}, {0.45f, 0.55f, 0.6f}, {0.6f, 0.6f, 0.45f},
                                  {0.5f, 0.45f, 0.58f}, {0.55f, 0.5f, 0.5f}};
  size_t h = std::hash<std::string>{}(obj.name());
  return palette[h % (sizeof palette / sizeof palette[0])];
}

}  // namespace

struct GlRenderer::Impl {
  bool ready = false, failed = false;
  int width = 1, height = 1;
  // By whether the shape shows a surface picture, then by its number of room lights.
  std::array<std::array<MeshProgram, kShapeLights + 1>, 2> meshPrograms;
  GLuint uiProgram = 0, skyProgram = 0, lineProgram = 0;
  GLuint uiVao = 0, uiVbo = 0, lineVao = 0, lineVbo = 0, skyVao = 0, instanceVbo = 0;
  GLuint white = 0, fontTexture = 0;
  std::array<GLuint, static_cast<size_t>(Surface::Count)> surfaces{};
  std::map<std::string, GpuMesh> meshes;
  std::map<std::string, GLuint> textures;  // by file; 0 for files that could not be read
  std::set<std::string> warned;
  std::vector<UiVertex> ui;
  std::vector<Instance> instances;
  std::vector<std::pair<Vector3, float>> lightSpheres;  // the lights of this frame: position, range
  std::array<float, kMaxLights * 4> lightPos{};    // position, one over the range
  std::array<float, kMaxLights * 3> lightColor{};  // colour times intensity
  std::unique_ptr<Font> font;
  std::string device;
  StandIns standInMode = StandIns::Auto;
  FrameStats stats;
  OcclusionBuffer occlusion;
  struct Reach {
    bool reaches = true;
    long long checked = -1, used = 0;
  };
  static constexpr long long kReachRecheckFrames = 30;
  std::unordered_map<size_t, Reach> reach;  // by lamp and shape placement
  long long reachSwept = 0;


  void Release() {
    if (!ready) return;
    ready = false;
    for (auto& [k, m] : meshes) {
      glDeleteBuffers(1, &m.vbo);
      glDeleteBuffers(1, &m.ibo);
      glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& [k, t] : textures)
      if (t) glDeleteTextures(1, &t);
    GLuint buffers[] = {uiVbo, lineVbo, instanceVbo};
    glDeleteBuffers(3, buffers);
    GLuint arrays[] = {uiVao, lineVao, skyVao};
    glDeleteVertexArrays(3, arrays);
    GLuint texs[] = {white, fontTexture};
    glDeleteTextures(2, texs);
    glDeleteTextures(static_cast<GLsizei>(surfaces.size()), surfaces.data());
    for (auto& row : meshPrograms)
      for (auto& mp : row) glDeleteProgram(mp.id);
    for (GLuint p : {uiProgram, skyProgram, lineProgram}) glDeleteProgram(p);
    meshes.clear();
    textures.clear();
  }

  void WarnOnce(const std::string& what) {
    if (warned.insert(what).second) engine::Log::Warning(what);
  }

  bool Init() {
    std::string error;
    for (int n = 0; n < 2 * (kShapeLights + 1) && error.empty(); ++n) {
      int pictured = n / (kShapeLights + 1), lightCount = n % (kShapeLights + 1);
      std::string fs = "#version 330 core\n#define SURFACE " + std::to_string(pictured) + "\n#define LIGHTS " +
                       std::to_string(lightCount) + "\n" + kMeshFs;
      MeshProgram& mp = meshPrograms[static_cast<size_t>(pictured)][static_cast<size_t>(lightCount)];
      mp.id = Link(kMeshVs, fs.c_str(), error);
      auto u = [&](const char* name) { return glGetUniformLocation(mp.id, name); };
      mp.viewProj = u("uViewProj"), mp.camera = u("uCamera"), mp.skyAmbient = u("uSkyAmbient");
      mp.groundAmbient = u("uGroundAmbient"), mp.sunDir = u("uSunDir"), mp.sunColor = u("uSunColor");
      mp.lightPos = u("uLightPos"), mp.lightColor = u("uLightColor"), mp.surface = u("uSurface");
    }
    if (error.empty()) uiProgram = Link(kUiVs, kUiFs, error);
    if (uiProgram) skyProgram = Link(kSkyVs, kSkyFs, error);
    if (skyProgram) lineProgram = Link(kLineVs, kLineFs, error);
    if (!lineProgram) {
      engine::Log::Error("renderer: shaders did not build: " + error);
      return false;
    }
    if (const auto* name = glGetString(GL_RENDERER)) device = reinterpret_cast<const char*>(name);

    glGenVertexArrays(1, &uiVao);
    glGenBuffers(1, &uiVbo);
    glBindVertexArray(uiVao);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(8));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex), reinterpret_cast<void*>(16));

    glGenVertexArrays(1, &lineVao);
    glGenBuffers(1, &lineVbo);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(12));
    glGenVertexArrays(1, &skyVao);
    glGenBuffers(1, &instanceVbo);
    glBindVertexArray(0);

    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // The surface pictures, mipmapped so distant floors do not shimmer; a plain 2D texture each,
    // which a software renderer samples faster than the layers of an array. Smooth up close, but
    // from the level that matches the pixel's size one texel is taken, not four: at that size
    // the mix of four is hardly seen, and it is a tenth of a software renderer's frame.
    const int size = 256;
    glGenTextures(static_cast<GLsizei>(surfaces.size()), surfaces.data());
    for (size_t l = 0; l < surfaces.size(); ++l) {
      auto pixels = MakeSurface(static_cast<Surface>(l), size);
      UploadMipmapped(surfaces[l], size, size, pixels.data(), GL_NEAREST_MIPMAP_NEAREST, GL_REPEAT);
    }

    std::string fontError;
    font = Font::LoadDefault(fontError);
    if (!font) engine::Log::Error("renderer: " + fontError + "; texts are not drawn");
    glGenTextures(1, &fontTexture);
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return true;
  }

  const GpuMesh* Mesh(const std::string& key) {
    auto it = meshes.find(key);
    return it == meshes.end() ? nullptr : &it->second;
  }

  // Shared corners are shaded once: the triangle list becomes indexed distinct vertices.
  const GpuMesh* Upload(const std::string& key, const std::vector<meshes::Vertex>& corners, bool closed) {
    GpuMesh m;
    m.closed = closed;
    std::vector<meshes::Vertex> verts;
    std::vector<uint32_t> indices;
    std::map<std::array<float, 6>, uint32_t> seen;
    for (const auto& v : corners) {
      std::array<float, 6> k{v.px, v.py, v.pz, v.nx, v.ny, v.nz};
      auto [it, fresh] = seen.emplace(k, static_cast<uint32_t>(verts.size()));
      if (fresh) verts.push_back(v);
      indices.push_back(it->second);
    }
    m.count = static_cast<GLsizei>(indices.size());
    m.min = {1e9f, 1e9f, 1e9f};
    m.max = {-1e9f, -1e9f, -1e9f};
    for (const auto& v : verts) {
      m.min = {std::min(m.min.x, v.px), std::min(m.min.y, v.py), std::min(m.min.z, v.pz)};
      m.max = {std::max(m.max.x, v.px), std::max(m.max.y, v.py), std::max(m.max.z, v.pz)};
    }
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(meshes::Vertex)), verts.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(meshes::Vertex), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(meshes::Vertex), reinterpret_cast<void*>(12));
    glGenBuffers(1, &m.ibo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(uint32_t)), indices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    for (GLuint a = 2; a <= 11; ++a) {
      glEnableVertexAttribArray(a);
      glVertexAttribDivisor(a, 1);
    }
    glBindVertexArray(0);
    return &(meshes[key] = m);
  }

  // Points the mesh's instance attributes at the run of instances starting at `first`.
  void BindInstances(const GpuMesh& mesh, size_t first) {
    glBindVertexArray(mesh.vao);
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    const auto stride = static_cast<GLsizei>(sizeof(Instance));
    auto at = [&](size_t floatOffset) {
      return reinterpret_cast<void*>(first * sizeof(Instance) + floatOffset * sizeof(float));
    };
    for (GLuint c = 0; c < 4; ++c) glVertexAttribPointer(2 + c, 4, GL_FLOAT, GL_FALSE, stride, at(c * 4));
    for (GLuint c = 0; c < 3; ++c) glVertexAttribPointer(6 + c, 3, GL_FLOAT, GL_FALSE, stride, at(16 + c * 3));
    glVertexAttribPointer(9, 4, GL_FLOAT, GL_FALSE, stride, at(25));
    glVertexAttribPointer(10, 4, GL_FLOAT, GL_FALSE, stride, at(29));
    glVertexAttribPointer(11, 4, GL_FLOAT, GL_FALSE, stride, at(33));
  }

  const GpuMesh* Primitive(const std::string& name) {
    if (auto* m = Mesh(name)) return m;
    auto verts = meshes::ByName(name);
    if (verts.empty()) return nullptr;
    // Planes and quads are seen from both sides; the other shapes are solids.
    const GpuMesh* m = Upload(name, verts, name != "Plane" && name != "Quad");
    meshes[name].box = name == "Cube";
    return m;
  }

  const GpuMesh* CapsuleMesh(float radius, float height) {
    char key[64];
    std::snprintf(key, sizeof key, "capsule:%.3f:%.3f", radius, height);
    if (auto* m = Mesh(key)) return m;
    return Upload(key, meshes::Capsule(radius, height), true);
  }

  GLuint Texture(const std::string& key) {
    auto it = textures.find(key);
    if (it != textures.end()) return it->second;
    int w = 0, h = 0;
    auto data = ReadImageRgba(key, w, h);
    GLuint tex = 0;
    if (data.empty()) {
      WarnOnce("renderer: sprite image " + key + " could not be read; drawing its colour only");
    } else {
      glGenTextures(1, &tex);
      UploadMipmapped(tex, w, h, data.data(), GL_LINEAR_MIPMAP_LINEAR, GL_CLAMP_TO_EDGE);
    }
    textures[key] = tex;
    return tex;
  }

  GLuint Texture(const engine::Sprite& sprite) {
    auto path = sprite.filePath();
    return path.empty() ? 0 : Texture(path.string());
  }

  // ---- 3D ----

  void CollectStandIns(engine::SceneObject& obj, const Mat4& model, std::vector<Draw>& draws) {
    using namespace engine;
    Surface surface = SurfaceFor("", "", LayerMask::LayerToName(obj.layer()), obj.name());
    Color col = StandInColor(obj, surface);
    bool drewBody = false;
    for (auto& c : obj.components()) {
      auto* col3 = dynamic_cast<Collider*>(c.get());
      if (!col3 || !col3->enabled() || col3->isTrigger) continue;
      if (auto* cc = dynamic_cast<CharacterController*>(col3)) {
        draws.push_back({CapsuleMesh(cc->radius, std::max(cc->height, 2 * cc->radius)), model * Mat4::Translate(cc->center),
                         {0.3f, 0.45f, 0.85f}});
        drewBody = true;
      } else if (auto* box = dynamic_cast<BoxCollider*>(col3)) {
        Draw d{Primitive("Cube"), model * Mat4::Translate(box->center) * Mat4::Scale(box->size), col, surface};
        draws.push_back(d);
      } else if (auto* sph = dynamic_cast<SphereCollider*>(col3)) {
        float d = sph->radius * 2;
        draws.push_back({Primitive("Sphere"), model * Mat4::Translate(sph->center) * Mat4::Scale({d, d, d}), col});
      } else if (auto* cap = dynamic_cast<CapsuleCollider*>(col3)) {
        Quaternion axis = cap->direction == 0   ? Quaternion::Euler(0, 0, 90)
                          : cap->direction == 2 ? Quaternion::Euler(90, 0, 0)
                                                : Quaternion::identity();
        draws.push_back({CapsuleMesh(cap->radius, std::max(cap->height, 2 * cap->radius)),
                         model * Mat4::Translate(cap->center) * Mat4::Rotate(axis), col});
      }
    }
    if (!drewBody)
      if (auto* agent = obj.GetComponent<NavMeshAgent>()) {
        float h = std::max(agent->height, 2 * agent->radius);
        draws.push_back({CapsuleMesh(agent->radius, h), model * Mat4::Translate({0, h * 0.5f - agent->baseOffset, 0}),
                         {0.85f, 0.35f, 0.35f}});
      }
  }

  static Instance MakeInstance(const Draw& d) {
    Instance in{};
    std::copy(d.model.m.begin(), d.model.m.end(), in.model);
    auto n = NormalMatrix(d.model);
    std::copy(n.begin(), n.end(), in.normal);
    in.color[0] = d.color.r, in.color[1] = d.color.g, in.color[2] = d.color.b, in.color[3] = d.color.a;
    in.tex[0] = d.offset.x, in.tex[1] = d.offset.y, in.tex[2] = d.tiling.x, in.tex[3] = d.tiling.y;
    // The object's scale along its own axes: the lengths of the model's columns.
    for (int c = 0; c < 3; ++c)
      in.scale[c] = std::sqrt(d.model.at(0, c) * d.model.at(0, c) + d.model.at(1, c) * d.model.at(1, c) +
                              d.model.at(2, c) * d.model.at(2, c));
    return in;
  }

  // Light the shader sees: the sky from the first directional light (or a default dusk sun), and
  // the room lights nearest the camera.
  void SetLights(const std::vector<engine::Light*>& lights, Vector3 cameraPos, Color background, Vector3& sunDir,
                 Color& sunColor) {
    using namespace engine;
    sunDir = (Quaternion::Euler(18, -60, 0) * Vector3::forward()).normalized();  // low in the west
    sunColor = {1.0f, 0.62f, 0.38f};
    float sunStrength = 0.85f;
    std::vector<std::pair<float, Light*>> points;
    bool haveSun = false;
    for (Light* l : lights) {
      if (l->type == LightType::Directional) {
        if (!haveSun) {
          sunDir = l->transform()->forward().normalized();
          sunColor = l->color;
          sunStrength = l->intensity;
          haveSun = true;
        }
        continue;
      }
      float reach = Vector3::Distance(l->transform()->position(), cameraPos) - l->range;
      points.emplace_back(reach, l);
    }
    std::sort(points.begin(), points.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    lightSpheres.clear();
    size_t n = 0;
    for (auto& [reach, l] : points) {
      if (n == kMaxLights) break;
      Vector3 p = l->transform()->position();
      float range = std::max(l->range, 0.01f);
      lightPos[n * 4 + 0] = p.x, lightPos[n * 4 + 1] = p.y, lightPos[n * 4 + 2] = p.z, lightPos[n * 4 + 3] = 1 / range;
      lightSpheres.emplace_back(p, range);
      lightColor[n * 3 + 0] = l->color.r * l->intensity;
      lightColor[n * 3 + 1] = l->color.g * l->intensity;
      lightColor[n * 3 + 2] = l->color.b * l->intensity;
      ++n;
    }
    stats.lights = static_cast<int>(n);
    Color sky = Color::Lerp(background, {0.55f, 0.5f, 0.62f}, 0.5f);
    for (const auto& row : meshPrograms)
      for (const MeshProgram& mp : row) {
        glUseProgram(mp.id);
        glUniform3f(mp.skyAmbient, sky.r * 0.7f, sky.g * 0.7f, sky.b * 0.7f);
        glUniform3f(mp.groundAmbient, 0.24f, 0.2f, 0.18f);
        glUniform3f(mp.sunDir, sunDir.x, sunDir.y, sunDir.z);
        glUniform3f(mp.sunColor, sunColor.r * sunStrength, sunColor.g * sunStrength, sunColor.b * sunStrength);
      }
  }

  // Whether the lamp at `lamp` gets past the walls to a face of the shape the camera sees, kept
  // while neither moves. Looked at again now and then, for a door that has opened or shut.
  bool Reaches(Vector3 lamp, Vector3 camera, const Draw& d) {
    Mat4 model = d.model;
    Vector3 lo = d.mesh->min, hi = d.mesh->max;
    if (!d.mesh->box) {  // a rounded shape: its bounds
      model = Mat4::Translate(d.bounds.center) * Mat4::Scale(d.bounds.extents * 2.0f);
      lo = {-0.5f, -0.5f, -0.5f}, hi = {0.5f, 0.5f, 0.5f};
    }
    size_t key = std::hash<float>{}(lamp.x) ^ (std::hash<float>{}(lamp.y) << 1) ^ (std::hash<float>{}(lamp.z) << 2);
    for (float f : model.m) key = key * 1000003u ^ std::hash<float>{}(f);
    key = key * 1000003u ^ std::hash<const void*>{}(d.object);
    key = key * 1000003u ^ std::hash<const void*>{}(d.mesh);
    // Which faces count depends on the side the camera is on, in the shape's own space.
    Vector3 e;
    if (IntoBoxSpace(model, camera, e))
      for (int k = 0; k < 3; ++k) key = key * 31u + static_cast<size_t>(e[k] < lo[k] ? 0 : e[k] > hi[k] ? 2 : 1);
    const long long frame = engine::Time::frameCount;
    auto& entry = reach[key];
    if (entry.checked < 0 || frame - entry.checked > kReachRecheckFrames) {
      entry.reaches = LampReachesASeenFace(lamp, camera, model, lo, hi, d.object);
      entry.checked = frame;
    }
    entry.used = frame;
    if (frame - reachSwept > 4 * kReachRecheckFrames) {
      for (auto it = reach.begin(); it != reach.end();) it = frame - it->second.used > kReachRecheckFrames ? reach.erase(it) : std::next(it);
      reachSwept = frame;
    }
    return entry.reaches;
  }

  // The program for the draw's number of room lights, with those lights' places and colours.
  void UseMeshProgram(const Draw& d) {
    bool pictured = d.surface != Surface::Plain;
    const MeshProgram& mp = meshPrograms[pictured ? 1 : 0][static_cast<size_t>(d.LightCount())];
    glUseProgram(mp.id);
    if (pictured) {
      glActiveTexture(GL_TEXTURE1);
      glBindTexture(GL_TEXTURE_2D, surfaces[static_cast<size_t>(d.surface)]);
      glActiveTexture(GL_TEXTURE0);
    }
    float pos[kShapeLights * 4], color[kShapeLights * 3];
    int k = 0;
    for (; k < d.LightCount(); ++k) {
      auto l = static_cast<size_t>(d.lights[static_cast<size_t>(k)]);
      std::copy_n(&lightPos[l * 4], 4, &pos[k * 4]);
      std::copy_n(&lightColor[l * 3], 3, &color[k * 3]);
    }
    if (k > 0) {
      glUniform4fv(mp.lightPos, k, pos);
      glUniform3fv(mp.lightColor, k, color);
    }
  }

  void DrawSky(const engine::Camera& cam, Color background, Vector3 sunDir, Color sunColor) {
    using namespace engine;
    auto* t = cam.transform();
    float tanY = std::tan(cam.fieldOfView * 0.5f * Mathf::Deg2Rad), tanX = tanY * cam.aspect();
    Vector3 r = t->right() * tanX, u = t->up() * tanY, f = t->forward();
    glUseProgram(skyProgram);
    auto loc = [&](const char* n) { return glGetUniformLocation(skyProgram, n); };
    glUniform3f(loc("uRight"), r.x, r.y, r.z);
    glUniform3f(loc("uUp"), u.x, u.y, u.z);
    glUniform3f(loc("uForward"), f.x, f.y, f.z);
    glUniform3f(loc("uZenith"), background.r, background.g, background.b);
    Color horizon = Color::Lerp(background, sunColor, 0.6f);
    glUniform3f(loc("uHorizon"), horizon.r, horizon.g, horizon.b);
    glUniform3f(loc("uGround"), background.r * 0.25f, background.g * 0.22f, background.b * 0.2f);
    glUniform3f(loc("uSunDir"), sunDir.x, sunDir.y, sunDir.z);
    glBindVertexArray(skyVao);
    // Drawn between the solid and the see-through shapes, where the last solid one may have
    // left its far faces culled: the sky's one triangle would be culled with them.
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
  }

  void DrawScene() {
    using namespace engine;
    stats = {};
    Camera* cam = Camera::main();
    if (!cam) {
      auto all = Camera::allCameras();
      if (!all.empty()) cam = all.front();
    }
    Color bg = cam ? cam->backgroundColor : Color::black();
    glViewport(0, 0, width, height);
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;

    const auto& objects = Runtime::Get().objects();
    // Auto: a stand-in for each solid thing that has no drawn shape of its own, above it or
    // below it (a wall of a development scene, not the mother whose figure is her child).
    std::set<const Transform*> drawnHere, drawnBelow;
    if (standInMode == StandIns::Auto)
      for (SceneObject* o : objects)
        if (o && o->GetComponent<MeshRenderer>()) {
          drawnHere.insert(o->transform());
          for (const Transform* t = o->transform(); t && drawnBelow.insert(t).second; t = t->parent()) {
          }
        }
    auto wantsStandIn = [&](SceneObject& o) {
      if (standInMode != StandIns::Auto) return standInMode == StandIns::On;
      // The boy has no figure: a stand-in would fill any view taken from where he stands.
      if (o.CompareTag("Player")) return false;
      if (drawnBelow.count(o.transform())) return false;
      for (const Transform* t = o.transform()->parent(); t; t = t->parent())
        if (drawnHere.count(t)) return false;
      return true;
    };

    Mat4 vp = ViewProjection(*cam, cam->aspect());
    Frustum frustum = Frustum::FromViewProjection(vp);
    Vector3 cp = cam->transform()->position();
    std::vector<Draw> draws;
    std::vector<Light*> lights;
    std::vector<LineRenderer*> lines;
    for (SceneObject* o : objects) {
      if (!o || !o->activeInHierarchy()) continue;
      if (auto* l = o->GetComponent<Light>(); l && l->isOn()) lights.push_back(l);
      if (((cam->cullingMask >> (o->layer() & 31)) & 1) == 0) continue;
      if (auto* lr = o->GetComponent<LineRenderer>(); lr && lr->isActiveAndEnabled()) lines.push_back(lr);
      auto* mr = o->GetComponent<MeshRenderer>();
      if (mr && mr->isActiveAndEnabled()) {
        auto* mf = o->GetComponent<MeshFilter>();
        if (!mf) continue;
        const GpuMesh* mesh = mf->isPrimitive() ? Primitive(mf->mesh) : nullptr;
        if (!mesh) {
          WarnOnce("renderer: mesh \"" + mf->mesh + "\" cannot be drawn yet (only built-in shapes)");
          continue;
        }
        const Material* mat = mr->drawnMaterial();
        Draw d{mesh, ModelMatrix(*o->transform()), mat ? mat->color : Color::white()};
        d.object = o;
        d.surface = SurfaceFor(mat ? mat->mainTexture : "", mat ? mat->id : "", LayerMask::LayerToName(o->layer()),
                               o->name());
        if (mat) {
          d.offset = mat->mainTextureOffset;
          d.tiling = mat->mainTextureScale;
        }
        draws.push_back(d);
      } else if (!cam->transform()->IsChildOf(o->transform()) && wantsStandIn(*o)) {
        // The camera's own body (the player's capsule) would cover the whole view.
        const size_t first = draws.size();
        CollectStandIns(*o, ModelMatrix(*o->transform()), draws);
        for (size_t k = first; k < draws.size(); ++k) draws[k].object = o;
      }
    }
    // What the camera cannot see is not drawn.
    stats.shapes = static_cast<int>(draws.size());
    draws.erase(std::remove_if(draws.begin(), draws.end(),
                               [&](Draw& d) {
                                 if (!d.mesh) return true;
                                 d.bounds = WorldBounds(d.model, d.mesh->min, d.mesh->max);
                                 d.distance = Vector3::Distance(d.bounds.center, cp);
                                 d.nearest = std::sqrt(d.bounds.SqrDistance(cp));
                                 d.mirrored = Determinant3(d.model) < 0;
                                 return !frustum.Sees(d.bounds);
                               }),
                draws.end());
    // Nor what the walls nearer the camera hide: the rooms beyond his. Near to far, so each
    // solid box hides what comes after it.
    std::sort(draws.begin(), draws.end(), [](const Draw& a, const Draw& b) { return a.nearest < b.nearest; });
    occlusion.Reset(vp, cp);
    size_t kept = 0;
    for (size_t i = 0; i < draws.size(); ++i) {
      const Draw& d = draws[i];
      if (occlusion.Hidden(d.bounds)) continue;
      if (d.mesh->box && d.color.a >= 1.0f) occlusion.AddBox(d.model, d.mesh->min, d.mesh->max);
      if (kept != i) draws[kept] = d;
      ++kept;
    }
    stats.hidden = static_cast<int>(draws.size() - kept);
    draws.resize(kept);
    stats.drawn = static_cast<int>(draws.size());

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    Vector3 sunDir;
    Color sunColor;
    SetLights(lights, cp, bg, sunDir, sunColor);
    for (const auto& row : meshPrograms)
      for (const MeshProgram& mp : row) {
        glUseProgram(mp.id);
        glUniformMatrix4fv(mp.viewProj, 1, GL_FALSE, vp.m.data());
        glUniform3f(mp.camera, cp.x, cp.y, cp.z);
        glUniform1i(mp.surface, 1);
      }
    // Only the lights that reach the shape are worked out for its pixels, the strongest there
    // first: not those out of range of its box, nor those too faint to change a pixel, nor, for
    // a box, those behind every face the camera sees (a lamp in the next room, seen on a wall).
    std::vector<std::pair<float, int8_t>> reaching;
    for (Draw& d : draws) {
      reaching.clear();
      for (size_t l = 0; l < lightSpheres.size(); ++l) {
        const auto& [p, r] = lightSpheres[l];
        float near = std::sqrt(d.bounds.SqrDistance(p));
        if (near >= r) continue;
        float fall = 1 - near / r;
        float most = std::max({lightColor[l * 3], lightColor[l * 3 + 1], lightColor[l * 3 + 2]}) * fall * fall;
        if (most < kFaintLight) continue;
        if (d.mesh->box && !LightsASeenFace(d.model, cp, p)) continue;
        if (!Reaches(p, cp, d)) continue;
        reaching.emplace_back(most, static_cast<int8_t>(l));
      }
      std::sort(reaching.begin(), reaching.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
      if (reaching.size() > kShapeLights) reaching.resize(kShapeLights);
      // In the frame's order, so shapes lit by the same lights share a draw.
      std::sort(reaching.begin(), reaching.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
      for (size_t k = 0; k < reaching.size(); ++k) d.lights[k] = reaching[k].second;
    }

    // Solid shapes drawn near to far, so that the pixels they hide are skipped before shading,
    // one draw for those sharing mesh, surface and room lights, the draw of the nearest first;
    // see-through ones after, far to near, one at a time over what is behind them.
    // The draws are near to far already (see the hiding above); the partition keeps that order.
    auto clear = std::stable_partition(draws.begin(), draws.end(), [](const Draw& d) { return d.color.a >= 1.0f; });
    auto sameDraw = [](const Draw& a, const Draw& b) {
      return a.mesh == b.mesh && a.mirrored == b.mirrored && a.surface == b.surface && a.lights == b.lights;
    };
    int groups = 0;
    for (auto it = draws.begin(); it != clear; ++it) {
      auto first = std::find_if(draws.begin(), it, [&](const Draw& o) { return sameDraw(o, *it); });
      it->group = first == it ? groups++ : first->group;
    }
    std::stable_sort(draws.begin(), clear, [](const Draw& a, const Draw& b) { return a.group < b.group; });
    std::sort(clear, draws.end(), [](const Draw& a, const Draw& b) { return a.distance > b.distance; });
    instances.clear();
    instances.reserve(draws.size());
    for (const Draw& d : draws) instances.push_back(MakeInstance(d));
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
    size_t opaque = static_cast<size_t>(clear - draws.begin());
    bool skyDrawn = false;
    for (size_t i = 0; i < draws.size();) {
      size_t j = i + 1;
      if (i < opaque)
        while (j < opaque && draws[j].group == draws[i].group) ++j;
      if (i == opaque) {
        // The sky after the solid shapes, so it costs only the pixels nothing covers, and before
        // the see-through ones, which it would hide.
        DrawSky(*cam, bg, sunDir, sunColor);
        skyDrawn = true;
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      // The faces turned away from the camera are hidden behind the solid's own near faces, so
      // they are not drawn at all: half the pixels a software renderer would test and shade.
      // The engine's space is left-handed, so a shape's outside faces wind clockwise on screen.
      if (i < opaque && draws[i].mesh->closed) {
        glEnable(GL_CULL_FACE);
        glFrontFace(draws[i].mirrored ? GL_CCW : GL_CW);
      } else {
        glDisable(GL_CULL_FACE);
      }
      UseMeshProgram(draws[i]);
      BindInstances(*draws[i].mesh, i);
      glDrawElementsInstanced(GL_TRIANGLES, draws[i].mesh->count, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(j - i));
      stats.triangles += static_cast<int>(j - i) * draws[i].mesh->count / 3;
      ++stats.batches;
      i = j;
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    if (!skyDrawn) DrawSky(*cam, bg, sunDir, sunColor);
    DrawLines(lines, cp, vp);
    glBindVertexArray(0);
  }

  // Lines as ribbons turned to face the camera, unlit, in their start-to-end colours.
  void DrawLines(const std::vector<engine::LineRenderer*>& lines, Vector3 cameraPos, const Mat4& vp) {
    using namespace engine;
    std::vector<LineVertex> verts;
    for (LineRenderer* lr : lines) {
      auto pts = lr->WorldPositions();
      if (lr->loop && pts.size() > 2) pts.push_back(pts.front());
      if (pts.size() < 2) continue;
      float total = 0;
      for (size_t i = 1; i < pts.size(); ++i) total += Vector3::Distance(pts[i - 1], pts[i]);
      float run = 0;
      for (size_t i = 1; i < pts.size(); ++i) {
        Vector3 a = pts[i - 1], b = pts[i];
        float seg = Vector3::Distance(a, b);
        float t0 = total > 0 ? run / total : 0, t1 = total > 0 ? (run + seg) / total : 1;
        run += seg;
        Vector3 dir = (b - a).normalized();
        Vector3 side = Vector3::Cross(dir, (cameraPos - (a + b) * 0.5f).normalized()).normalized();
        float w0 = Mathf::Lerp(lr->startWidth, lr->endWidth, t0) * 0.5f;
        float w1 = Mathf::Lerp(lr->startWidth, lr->endWidth, t1) * 0.5f;
        Color c0 = Color::Lerp(lr->startColor, lr->endColor, t0), c1 = Color::Lerp(lr->startColor, lr->endColor, t1);
        auto v = [&](Vector3 p, Color c) { verts.push_back({p.x, p.y, p.z, c.r, c.g, c.b, c.a}); };
        Vector3 a0 = a - side * w0, a1 = a + side * w0, b0 = b - side * w1, b1 = b + side * w1;
        v(a0, c0), v(a1, c0), v(b1, c1), v(a0, c0), v(b1, c1), v(b0, c1);
      }
    }
    if (verts.empty()) return;
    glUseProgram(lineProgram);
    glUniformMatrix4fv(glGetUniformLocation(lineProgram, "uViewProj"), 1, GL_FALSE, vp.m.data());
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(verts.size() * sizeof(LineVertex)), verts.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(verts.size()));
    glDisable(GL_BLEND);
  }

  // ---- UI ----

  void Flush(GLuint texture, bool text = false) {
    if (ui.empty()) return;
    glUniform1i(glGetUniformLocation(uiProgram, "uText"), text ? 1 : 0);
    glBindTexture(GL_TEXTURE_2D, texture ? texture : white);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(ui.size() * sizeof(UiVertex)), ui.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(ui.size()));
    ui.clear();
  }

  void Tri(Vector2 a, Vector2 b, Vector2 c, Color col, Vector2 ta = {}, Vector2 tb = {}, Vector2 tc = {}) {
    ui.push_back({a.x, a.y, ta.x, ta.y, col.r, col.g, col.b, col.a});
    ui.push_back({b.x, b.y, tb.x, tb.y, col.r, col.g, col.b, col.a});
    ui.push_back({c.x, c.y, tc.x, tc.y, col.r, col.g, col.b, col.a});
  }

  void Rect(Vector2 min, Vector2 max, Color col) {
    Tri(min, {min.x, max.y}, max, col);
    Tri(min, max, {max.x, min.y}, col);
  }

  // A point of the rectangle given as fractions (u right, v up) of its corners.
  static Vector2 At(const std::array<Vector3, 4>& c, float u, float v) {
    Vector3 p = c[0] + (c[3] - c[0]) * u + (c[1] - c[0]) * v;
    return {p.x, p.y};
  }

  void DrawImage(engine::Image& img, Color col) {
    using namespace engine;
    std::array<Vector3, 4> c;
    img.rectTransform()->GetWorldCorners(c);
    GLuint tex = img.sprite ? Texture(*img.sprite) : 0;
    auto vtx = [&](float u, float v) { return std::pair{At(c, u, v), Vector2{u, 1 - v}}; };
    auto quad = [&](float u0, float v0, float u1, float v1) {
      auto [p0, t0] = vtx(u0, v0);
      auto [p1, t1] = vtx(u0, v1);
      auto [p2, t2] = vtx(u1, v1);
      auto [p3, t3] = vtx(u1, v0);
      Tri(p0, p1, p2, col, t0, t1, t2);
      Tri(p0, p2, p3, col, t0, t2, t3);
    };
    float f = img.fillAmount();
    if (img.type != ImageType::Filled || f >= 1.0f) {
      quad(0, 0, 1, 1);
    } else if (f <= 0.0f) {
      return;
    } else if (img.fillMethod == FillMethod::Horizontal) {
      img.fillOrigin == 1 ? quad(1 - f, 0, 1, 1) : quad(0, 0, f, 1);
    } else if (img.fillMethod == FillMethod::Vertical) {
      img.fillOrigin == 1 ? quad(0, 1 - f, 1, 1) : quad(0, 0, 1, f);
    } else {
      RadialFill(img, f, vtx, col);
    }
    Flush(tex);
  }

  // A fan from the fill's centre (the middle, an edge's middle or a corner) sweeping from the
  // origin side through fillAmount of its full turn.
  template <class Vtx>
  void RadialFill(const engine::Image& img, float f, Vtx vtx, Color col) {
    using engine::FillMethod;
    const float pi = engine::Mathf::PI;
    int o = img.fillOrigin & 3;
    Vector2 center{0.5f, 0.5f};
    float sweep = 2 * pi, start = 0;  // clockwise start angle
    if (img.fillMethod == FillMethod::Radial360) {
      const float starts[] = {-pi / 2, 0, pi / 2, pi};  // bottom, right, top, left
      start = starts[o];
    } else if (img.fillMethod == FillMethod::Radial180) {
      sweep = pi;
      const Vector2 centers[] = {{0.5f, 0}, {0, 0.5f}, {0.5f, 1}, {1, 0.5f}};  // bottom, left, top, right
      const float starts[] = {pi, pi / 2, 0, -pi / 2};
      center = centers[o];
      start = starts[o];
    } else {
      sweep = pi / 2;
      const Vector2 centers[] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};  // bottom-left, top-left, ...
      const float starts[] = {pi / 2, 0, -pi / 2, pi};
      center = centers[o];
      start = starts[o];
    }
    float from = img.fillClockwise ? start : start - sweep;  // counter-clockwise: from the far end
    float a0 = img.fillClockwise ? from : from + sweep * (1 - f);
    float a1 = img.fillClockwise ? from - sweep * f : from + sweep;
    auto edge = [&](float a) {
      // Where the ray from the centre at angle a leaves the unit square.
      float dx = std::cos(a), dy = std::sin(a), t = 1e9f;
      if (dx > 1e-6f) t = std::min(t, (1 - center.x) / dx);
      if (dx < -1e-6f) t = std::min(t, -center.x / dx);
      if (dy > 1e-6f) t = std::min(t, (1 - center.y) / dy);
      if (dy < -1e-6f) t = std::min(t, -center.y / dy);
      return Vector2{center.x + dx * t, center.y + dy * t};
    };
    int steps = std::max(2, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (pi / 36))));
    auto [pc, tc] = vtx(center.x, center.y);
    for (int i = 0; i < steps; ++i) {
      Vector2 e0 = edge(a0 + (a1 - a0) * static_cast<float>(i) / static_cast<float>(steps));
      Vector2 e1 = edge(a0 + (a1 - a0) * static_cast<float>(i + 1) / static_cast<float>(steps));
      auto [p0, t0] = vtx(e0.x, e0.y);
      auto [p1, t1] = vtx(e1.x, e1.y);
      Tri(pc, p0, p1, col, tc, t0, t1);
    }
  }


  // A frame of `t` pixels around the rectangle, for images with an Outline.
  void Border(const std::array<Vector3, 4>& c, float t, Color col) {
    Vector2 min{c[0].x, c[0].y}, max{c[2].x, c[2].y};
    Rect({min.x - t, min.y - t}, {max.x + t, min.y}, col);
    Rect({min.x - t, max.y}, {max.x + t, max.y + t}, col);
    Rect({min.x - t, min.y}, {min.x, max.y}, col);
    Rect({max.x, min.y}, {max.x + t, max.y}, col);
  }

  void DrawText(engine::Text& text, Color col) {
    using namespace engine;
    if (!font || text.text().empty()) return;
    std::array<Vector3, 4> c;
    text.rectTransform()->GetWorldCorners(c);
    Vector3 up3 = c[1] - c[0], right3 = c[3] - c[0];
    float w = right3.magnitude(), h = up3.magnitude();
    if (w <= 0 || h <= 0) return;
    Vector2 ex{right3.x / w, right3.y / w}, ey{-up3.x / h, -up3.y / h};  // text rows run down
    Canvas* canvas = text.canvas();
    float canvasScale = canvas ? canvas->scaleFactor() : 1.0f;
    float size = canvasScale * static_cast<float>(text.fontSize);  // pixels
    if (size < 1) return;
    auto lines = font->Wrap(text.text(), size, w);
    float k = size / Font::kBakeSize;
    float lineH = font->LineHeight() * k;
    float blockH = static_cast<float>(lines.size()) * lineH;
    int a = static_cast<int>(text.alignment);
    int row = a / 3, colIdx = a % 3;
    float top = row == 0 ? 0 : row == 1 ? (h - blockH) * 0.5f : h - blockH;

    // Quads for every glyph; baking new glyphs first so the atlas is complete when uploaded.
    for (size_t i = 0; i < lines.size(); ++i) {
      const auto& line = lines[i];
      float lw = font->Width(line, size);
      float x = colIdx == 0 ? 0 : colIdx == 1 ? (w - lw) * 0.5f : w - lw;
      float baseline = top + lineH * static_cast<float>(i) + font->Ascent() * k;
      for (size_t g = 0; g < line.size(); ++g) {
        const Glyph& gl = font->Get(line[g]);
        if (gl.w > 0) {
          float x0 = x + gl.left * k, y0 = baseline + gl.top * k;
          float x1 = x0 + static_cast<float>(gl.w) * k, y1 = y0 + static_cast<float>(gl.h) * k;
          auto P = [&](float fx, float fy) {
            return Vector2{c[1].x + ex.x * fx + ey.x * fy, c[1].y + ex.y * fx + ey.y * fy};
          };
          const float inv = 1.0f / static_cast<float>(Font::kAtlasSize);
          Vector2 t0{static_cast<float>(gl.x) * inv, static_cast<float>(gl.y) * inv};
          Vector2 t1{static_cast<float>(gl.x + gl.w) * inv, static_cast<float>(gl.y + gl.h) * inv};
          Tri(P(x0, y0), P(x0, y1), P(x1, y1), col, t0, {t0.x, t1.y}, t1);
          Tri(P(x0, y0), P(x1, y1), P(x1, y0), col, t0, t1, {t1.x, t0.y});
        }
        x += gl.advance * k;
        if (g + 1 < line.size()) x += font->Kerning(line[g], line[g + 1]) * k;
      }
    }
    if (ui.empty()) return;
    glBindTexture(GL_TEXTURE_2D, fontTexture);
    if (font->TakeDirty())
      glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, Font::kAtlasSize, Font::kAtlasSize, 0, GL_RED, GL_UNSIGNED_BYTE,
                   font->atlas().data());
    // A distance step of one screen pixel, in field units (the field holds 0.1 per bake pixel).
    float pixel = 0.1f / std::max(k, 0.05f);
    glUniform1f(glGetUniformLocation(uiProgram, "uSmooth"), std::clamp(pixel * 0.7f, 0.01f, 0.25f));
    // The Outline's distance is its width; without one a faint dark rim keeps text readable.
    Color outline{0, 0, 0, 0.45f * col.a};
    float outlinePx = std::max(1.0f, size * 0.06f);
    if (auto* ol = text.GetComponent<Outline>(); ol && ol->isActiveAndEnabled()) {
      outline = ol->effectColor;
      if (ol->useGraphicAlpha) outline.a *= col.a;
      outlinePx = std::max(std::fabs(ol->effectDistance.x), std::fabs(ol->effectDistance.y)) * canvasScale;
    }
    glUniform1f(glGetUniformLocation(uiProgram, "uOutlineWidth"), std::min(outlinePx * pixel, 0.45f));
    glUniform4f(glGetUniformLocation(uiProgram, "uOutlineColor"), outline.r, outline.g, outline.b, outline.a);
    Flush(fontTexture, true);
  }

  // Around a target on screen, corner brackets; towards one off screen, an arrow at the edge.
  // Both are gold on a dark rim so they read on any wall.
  void DrawIndicators() {
    using namespace engine;
    const Color gold{1.0f, 0.82f, 0.2f, 0.95f}, rim{0.1f, 0.07f, 0.0f, 0.7f};
    for (const Indicator& ind : OffScreenIndicator::indicators()) {
      Vector2 p = ind.screenPosition;
      if (ind.kind == IndicatorKind::Box) {
        // Nearer targets get a bigger box.
        float half = std::clamp(60.0f / std::max(ind.distance, 0.5f), 18.0f, 48.0f), len = half * 0.45f;
        for (int pass = 0; pass < 2; ++pass) {
          float t = pass == 0 ? 6.0f : 3.0f, g = pass == 0 ? 1.5f : 0.0f;
          Color col = pass == 0 ? rim : gold;
          for (int sx = -1; sx <= 1; sx += 2)
            for (int sy = -1; sy <= 1; sy += 2) {
              Vector2 corner{p.x + sx * half, p.y + sy * half};
              Vector2 hx{corner.x - sx * len, corner.y}, vy{corner.x, corner.y - sy * len};
              Rect({std::min(corner.x, hx.x) - g, std::min(corner.y, corner.y - sy * t) - g},
                   {std::max(corner.x, hx.x) + g, std::max(corner.y, corner.y - sy * t) + g}, col);
              Rect({std::min(corner.x, corner.x - sx * t) - g, std::min(corner.y, vy.y) - g},
                   {std::max(corner.x, corner.x - sx * t) + g, std::max(corner.y, vy.y) + g}, col);
            }
        }
        Rect({p.x - 3, p.y - 3}, {p.x + 3, p.y + 3}, gold);
      } else {
        float ang = ind.angleDegrees * Mathf::Deg2Rad;
        Vector2 d{std::cos(ang), std::sin(ang)}, n{-d.y, d.x};
        for (int pass = 0; pass < 2; ++pass) {
          float grow = pass == 0 ? 4.0f : 0.0f;
          Color col = pass == 0 ? rim : gold;
          Vector2 tip = p + d * (22.0f + grow), back = p - d * (14.0f + grow * 0.5f), notch = p - d * (4.0f - grow);
          Tri(tip, back + n * (18.0f + grow), notch, col);
          Tri(tip, notch, back - n * (18.0f + grow), col);
        }
      }
    }
    Flush(0);
  }

  // Place for overlays drawn over the game's canvases (the test ad, developer tools): each is a
  // System with a later frame order than the renderer, so it draws after DrawUi.
  void DrawUi() {
    using namespace engine;
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(uiProgram);
    glUniform2f(glGetUniformLocation(uiProgram, "uScreen"), static_cast<float>(width), static_cast<float>(height));
    glUniform1i(glGetUniformLocation(uiProgram, "uTex"), 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(uiVao);
    for (Graphic* g : Canvas::GraphicsInDrawOrder()) {
      if (!g->rectTransform()) continue;
      Color col = g->color;
      col.a *= g->inheritedAlpha();
      if (col.a <= 0) continue;
      if (auto* img = dynamic_cast<Image*>(g)) {
        if (auto* ol = img->GetComponent<Outline>(); ol && ol->isActiveAndEnabled()) {
          std::array<Vector3, 4> c;
          img->rectTransform()->GetWorldCorners(c);
          Color oc = ol->effectColor;
          if (ol->useGraphicAlpha) oc.a *= g->inheritedAlpha();
          Canvas* canvas = img->canvas();
          Border(c, std::max(std::fabs(ol->effectDistance.x), std::fabs(ol->effectDistance.y)) *
                        (canvas ? canvas->scaleFactor() : 1.0f), oc);
          Flush(0);
        }
        DrawImage(*img, col);
      } else if (auto* text = dynamic_cast<Text*>(g)) {
        DrawText(*text, col);
      }
    }
    DrawIndicators();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }
};

GlRenderer::GlRenderer() : impl_(std::make_unique<Impl>()) {}
GlRenderer::~GlRenderer() = default;  // GL objects go with the context; ReleaseGl frees them earlier

void GlRenderer::ReleaseGl() {
  impl_->Release();
  impl_->failed = true;  // no context from here on
}

void GlRenderer::SetViewport(int width, int height) {
  impl_->width = std::max(1, width);
  impl_->height = std::max(1, height);
}

void GlRenderer::Finish() {
  if (impl_->ready) glFinish();
}

const std::string& GlRenderer::DeviceName() const { return impl_->device; }
const FrameStats& GlRenderer::LastFrame() const { return impl_->stats; }

void GlRenderer::Render() {
  if (!active || impl_->failed) return;
  if (!impl_->ready) {
    if (!impl_->Init()) {
      impl_->failed = true;
      return;
    }
    impl_->ready = true;
  }
  impl_->standInMode = standIns;
  impl_->DrawScene();
  impl_->DrawUi();
}

}  // namespace desktop
