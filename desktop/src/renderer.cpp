#include "desktop/renderer.h"

#include <epoxy/gl.h>
#include <stb/stb_easy_font.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <set>

#include "desktop/view.h"
#include "engine/camera.h"
#include "engine/indicator.h"
#include "engine/log.h"
#include "engine/navigation.h"
#include "engine/physics.h"
#include "engine/render.h"
#include "engine/ui.h"
#include "image_read.h"
#include "meshes.h"

namespace desktop {

using engine::Color;
using engine::Vector2;
using engine::Vector3;

// ---- text layout ----

std::string PrintableText(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c == '\n' || (c >= 32 && c < 127)) {
      out += static_cast<char>(c);
    } else if (c == '\t') {
      out += ' ';
    } else if (c >= 0xC0) {  // the lead byte of a UTF-8 sequence; its continuation bytes are skipped
      out += '?';
    } else if (c < 0x80) {
      // other control characters show nothing
    }
  }
  return out;
}

float TextWidth(const std::string& line) {
  if (line.empty()) return 0;
  std::string copy = line;
  return static_cast<float>(stb_easy_font_width(copy.data()));
}

std::vector<std::string> WrapText(const std::string& text, float maxWidth) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (true) {
    size_t nl = text.find('\n', start);
    std::string para = text.substr(start, nl == std::string::npos ? std::string::npos : nl - start);
    if (maxWidth <= 0 || TextWidth(para) <= maxWidth) {
      lines.push_back(para);
    } else {
      std::string line;
      size_t i = 0;
      while (i < para.size()) {
        size_t sp = para.find(' ', i);
        std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
        i = sp == std::string::npos ? para.size() : sp + 1;
        if (word.empty()) continue;
        std::string tryLine = line.empty() ? word : line + " " + word;
        if (!line.empty() && TextWidth(tryLine) > maxWidth) {
          lines.push_back(line);
          line = word;
        } else {
          line = tryLine;
        }
      }
      lines.push_back(line);
    }
    if (nl == std::string::npos) break;
    start = nl + 1;
  }
  return lines;
}

// ---- GL state ----

namespace {

const char* kMeshVs = R"(#version 330 core
layout(location = 0) in vec3 aPos;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat3 uNormal;
out vec3 vNormal;
out vec3 vWorld;
out vec4 vColor;
void main() {
  vec4 w = uModel * vec4(aPos, 1.0);
  vWorld = w.xyz;
  vNormal = uNormal * aNormal;
  vColor = aColor;
  gl_Position = uViewProj * w;
}
)";

const char* kMeshFs = R"(#version 330 core
in vec3 vNormal;
in vec3 vWorld;
in vec4 vColor;
uniform vec4 uColor;
uniform vec3 uAmbient;
uniform vec3 uCamera;
uniform int uUnlit;
uniform int uLightCount;
uniform vec4 uLightPos[8];    // w 0: xyz is the direction the light travels; w 1: a point
uniform vec3 uLightColor[8];  // colour times intensity
uniform float uLightRange[8];
out vec4 fragColor;
void main() {
  vec4 base = uColor * vColor;
  if (uUnlit != 0) { fragColor = base; return; }
  vec3 n = normalize(vNormal);
  if (dot(n, uCamera - vWorld) < 0.0) n = -n;  // two-sided: shapes are drawn without culling
  vec3 light = uAmbient;
  for (int i = 0; i < uLightCount; ++i) {
    vec3 l;
    float fall = 1.0;
    if (uLightPos[i].w == 0.0) {
      l = -normalize(uLightPos[i].xyz);
    } else {
      vec3 d = uLightPos[i].xyz - vWorld;
      float dist = length(d);
      l = d / max(dist, 1e-4);
      fall = clamp(1.0 - dist / max(uLightRange[i], 1e-4), 0.0, 1.0);
      fall *= fall;
    }
    light += uLightColor[i] * max(dot(n, l), 0.0) * fall;
  }
  fragColor = vec4(base.rgb * light, base.a);
}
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

const char* kUiFs = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTex;
out vec4 fragColor;
void main() { fragColor = texture(uTex, vUv) * vColor; }
)";

struct UiVertex {
  float x, y, u, v, r, g, b, a;
};

struct LineVertex {
  float px, py, pz, nx, ny, nz, r, g, b, a;
};

struct GpuMesh {
  GLuint vao = 0, vbo = 0;
  GLsizei count = 0;
};

struct Draw {
  const GpuMesh* mesh;
  Mat4 model;
  Color color;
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

// Muted colours for stand-in shapes, by the layer names the house uses for its surfaces.
Color StandInColor(const engine::SceneObject& obj) {
  std::string layer = engine::LayerMask::LayerToName(obj.layer());
  if (layer == "Grass") return {0.36f, 0.55f, 0.3f};
  if (layer == "Carpet") return {0.55f, 0.33f, 0.3f};
  if (layer == "Concrete") return {0.5f, 0.5f, 0.52f};
  if (layer == "Walls") return {0.78f, 0.72f, 0.62f};
  static const Color palette[] = {{0.62f, 0.55f, 0.45f}, {0.45f, 0.55f, 0.6f}, {0.6f, 0.6f, 0.45f},
                                  {0.5f, 0.45f, 0.58f}, {0.55f, 0.5f, 0.5f}};
  size_t h = std::hash<std::string>{}(obj.name());
  return palette[h % (sizeof palette / sizeof palette[0])];
}

}  // namespace

struct GlRenderer::Impl {
  bool ready = false, failed = false;
  int width = 1, height = 1;
  GLuint meshProgram = 0, uiProgram = 0;
  GLuint uiVao = 0, uiVbo = 0, lineVao = 0, lineVbo = 0, white = 0;
  std::map<std::string, GpuMesh> meshes;
  std::map<std::string, GLuint> textures;  // by file; 0 for files that could not be read
  std::set<std::string> warned;
  std::vector<UiVertex> ui;

  void Release() {
    if (!ready) return;
    ready = false;
    for (auto& [k, m] : meshes) {
      glDeleteBuffers(1, &m.vbo);
      glDeleteVertexArrays(1, &m.vao);
    }
    for (auto& [k, t] : textures)
      if (t) glDeleteTextures(1, &t);
    glDeleteBuffers(1, &uiVbo);
    glDeleteVertexArrays(1, &uiVao);
    glDeleteBuffers(1, &lineVbo);
    glDeleteVertexArrays(1, &lineVao);
    glDeleteTextures(1, &white);
    glDeleteProgram(meshProgram);
    glDeleteProgram(uiProgram);
    meshes.clear();
    textures.clear();
  }

  void WarnOnce(const std::string& what) {
    if (warned.insert(what).second) engine::Log::Warning(what);
  }

  bool Init() {
    std::string error;
    meshProgram = Link(kMeshVs, kMeshFs, error);
    if (meshProgram) uiProgram = Link(kUiVs, kUiFs, error);
    if (!meshProgram || !uiProgram) {
      engine::Log::Error("renderer: shaders did not build: " + error);
      return false;
    }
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
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(12));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(LineVertex), reinterpret_cast<void*>(24));
    glBindVertexArray(0);

    const unsigned char px[4] = {255, 255, 255, 255};
    glGenTextures(1, &white);
    glBindTexture(GL_TEXTURE_2D, white);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    return true;
  }

  const GpuMesh* Mesh(const std::string& key) {
    auto it = meshes.find(key);
    return it == meshes.end() ? nullptr : &it->second;
  }

  const GpuMesh* Upload(const std::string& key, const std::vector<meshes::Vertex>& verts) {
    GpuMesh m;
    m.count = static_cast<GLsizei>(verts.size());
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
    glDisableVertexAttribArray(2);
    glBindVertexArray(0);
    return &(meshes[key] = m);
  }

  const GpuMesh* Primitive(const std::string& name) {
    if (auto* m = Mesh(name)) return m;
    auto verts = meshes::ByName(name);
    if (verts.empty()) return nullptr;
    return Upload(name, verts);
  }

  const GpuMesh* CapsuleMesh(float radius, float height) {
    char key[64];
    std::snprintf(key, sizeof key, "capsule:%.3f:%.3f", radius, height);
    if (auto* m = Mesh(key)) return m;
    return Upload(key, meshes::Capsule(radius, height));
  }

  GLuint Texture(const engine::Sprite& sprite) {
    auto path = sprite.filePath();
    if (path.empty()) return 0;
    auto key = path.string();
    auto it = textures.find(key);
    if (it != textures.end()) return it->second;
    int w = 0, h = 0;
    auto data = ReadImageRgba(key, w, h);
    GLuint tex = 0;
    if (data.empty()) {
      WarnOnce("renderer: sprite image " + key + " could not be read; drawing its colour only");
    } else {
      glGenTextures(1, &tex);
      glBindTexture(GL_TEXTURE_2D, tex);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, data.data());
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    textures[key] = tex;
    return tex;
  }

  // ---- 3D ----

  void CollectStandIns(engine::SceneObject& obj, const Mat4& model, std::vector<Draw>& draws) {
    using namespace engine;
    Color col = StandInColor(obj);
    bool drewBody = false;
    for (auto& c : obj.components()) {
      auto* col3 = dynamic_cast<Collider*>(c.get());
      if (!col3 || !col3->enabled() || col3->isTrigger) continue;
      if (auto* cc = dynamic_cast<CharacterController*>(col3)) {
        draws.push_back({CapsuleMesh(cc->radius, std::max(cc->height, 2 * cc->radius)), model * Mat4::Translate(cc->center),
                         {0.3f, 0.45f, 0.85f}});
        drewBody = true;
      } else if (auto* box = dynamic_cast<BoxCollider*>(col3)) {
        draws.push_back({Primitive("Cube"), model * Mat4::Translate(box->center) * Mat4::Scale(box->size), col});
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

  void DrawScene() {
    using namespace engine;
    Camera* cam = Camera::main();
    if (!cam) {
      auto all = Camera::allCameras();
      if (!all.empty()) cam = all.front();
    }
    Color bg = cam ? cam->backgroundColor : Color::black();
    glClearColor(bg.r, bg.g, bg.b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (!cam) return;

    const auto& objects = Runtime::Get().objects();
    bool anyRenderer = false;
    for (SceneObject* o : objects)
      if (o && o->GetComponent<MeshRenderer>()) {
        anyRenderer = true;
        break;
      }
    bool standIns = standInMode == StandIns::On || (standInMode == StandIns::Auto && !anyRenderer);

    std::vector<Draw> draws;
    std::vector<Light*> lights;
    std::vector<LineRenderer*> lines;
    for (SceneObject* o : objects) {
      if (!o || !o->activeInHierarchy()) continue;
      if (auto* l = o->GetComponent<Light>(); l && l->isOn()) lights.push_back(l);
      if (((cam->cullingMask >> (o->layer() & 31)) & 1) == 0) continue;
      if (auto* lr = o->GetComponent<LineRenderer>(); lr && lr->isActiveAndEnabled()) lines.push_back(lr);
      Mat4 model = ModelMatrix(*o->transform());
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
        draws.push_back({mesh, model, mat ? mat->color : Color::white()});
      } else if (standIns && !cam->transform()->IsChildOf(o->transform())) {
        // The camera's own body (the player's capsule) would cover the whole view.
        CollectStandIns(*o, model, draws);
      }
    }

    glViewport(0, 0, width, height);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glUseProgram(meshProgram);
    Mat4 vp = ViewProjection(*cam, cam->aspect());
    glUniformMatrix4fv(glGetUniformLocation(meshProgram, "uViewProj"), 1, GL_FALSE, vp.m.data());
    Vector3 cp = cam->transform()->position();
    glUniform3f(glGetUniformLocation(meshProgram, "uCamera"), cp.x, cp.y, cp.z);
    glUniform1i(glGetUniformLocation(meshProgram, "uUnlit"), 0);
    SetLights(lights);

    GLint uModel = glGetUniformLocation(meshProgram, "uModel");
    GLint uNormal = glGetUniformLocation(meshProgram, "uNormal");
    GLint uColor = glGetUniformLocation(meshProgram, "uColor");
    // Opaque first; see-through surfaces after, far to near, over what is behind them.
    std::stable_partition(draws.begin(), draws.end(), [](const Draw& d) { return d.color.a >= 1.0f; });
    auto firstClear = std::find_if(draws.begin(), draws.end(), [](const Draw& d) { return d.color.a < 1.0f; });
    std::sort(firstClear, draws.end(), [&](const Draw& a, const Draw& b) {
      auto dist = [&](const Draw& d) {
        return Vector3::Distance(Vector3{d.model.at(0, 3), d.model.at(1, 3), d.model.at(2, 3)}, cp);
      };
      return dist(a) > dist(b);
    });
    for (auto it = draws.begin(); it != draws.end(); ++it) {
      if (it == firstClear) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
      }
      if (!it->mesh) continue;
      auto n = NormalMatrix(it->model);
      glUniformMatrix4fv(uModel, 1, GL_FALSE, it->model.m.data());
      glUniformMatrix3fv(uNormal, 1, GL_FALSE, n.data());
      glUniform4f(uColor, it->color.r, it->color.g, it->color.b, it->color.a);
      glBindVertexArray(it->mesh->vao);
      glVertexAttrib4f(2, 1, 1, 1, 1);
      glDrawArrays(GL_TRIANGLES, 0, it->mesh->count);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    DrawLines(lines, cp);
    glBindVertexArray(0);
  }

  void SetLights(const std::vector<engine::Light*>& lights) {
    using namespace engine;
    float pos[8 * 4] = {}, color[8 * 3] = {}, range[8] = {};
    int n = 0;
    for (Light* l : lights) {
      if (n == 8) break;
      auto* t = l->transform();
      Vector3 p = l->type == LightType::Directional ? t->forward() : t->position();
      pos[n * 4 + 0] = p.x;
      pos[n * 4 + 1] = p.y;
      pos[n * 4 + 2] = p.z;
      pos[n * 4 + 3] = l->type == LightType::Directional ? 0.0f : 1.0f;
      color[n * 3 + 0] = l->color.r * l->intensity;
      color[n * 3 + 1] = l->color.g * l->intensity;
      color[n * 3 + 2] = l->color.b * l->intensity;
      range[n] = l->range;
      ++n;
    }
    float ambient = 0.25f;
    if (n == 0) {  // no lights in the scene: a sun from above and behind the left shoulder
      Vector3 d = Quaternion::Euler(50, 30, 0) * Vector3::forward();
      pos[0] = d.x, pos[1] = d.y, pos[2] = d.z, pos[3] = 0;
      color[0] = color[1] = color[2] = 0.75f;
      n = 1;
      ambient = 0.35f;
    }
    glUniform3f(glGetUniformLocation(meshProgram, "uAmbient"), ambient, ambient, ambient);
    glUniform1i(glGetUniformLocation(meshProgram, "uLightCount"), n);
    glUniform4fv(glGetUniformLocation(meshProgram, "uLightPos"), 8, pos);
    glUniform3fv(glGetUniformLocation(meshProgram, "uLightColor"), 8, color);
    glUniform1fv(glGetUniformLocation(meshProgram, "uLightRange"), 8, range);
  }

  // Lines as ribbons turned to face the camera, unlit, in their start-to-end colours.
  void DrawLines(const std::vector<engine::LineRenderer*>& lines, Vector3 cameraPos) {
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
        auto v = [&](Vector3 p, Color c) { verts.push_back({p.x, p.y, p.z, 0, 1, 0, c.r, c.g, c.b, c.a}); };
        Vector3 a0 = a - side * w0, a1 = a + side * w0, b0 = b - side * w1, b1 = b + side * w1;
        v(a0, c0), v(a1, c0), v(b1, c1), v(a0, c0), v(b1, c1), v(b0, c1);
      }
    }
    if (verts.empty()) return;
    Mat4 identity;
    auto n = NormalMatrix(identity);
    glUniformMatrix4fv(glGetUniformLocation(meshProgram, "uModel"), 1, GL_FALSE, identity.m.data());
    glUniformMatrix3fv(glGetUniformLocation(meshProgram, "uNormal"), 1, GL_FALSE, n.data());
    glUniform4f(glGetUniformLocation(meshProgram, "uColor"), 1, 1, 1, 1);
    glUniform1i(glGetUniformLocation(meshProgram, "uUnlit"), 1);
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

  void Flush(GLuint texture) {
    if (ui.empty()) return;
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

  void DrawText(engine::Text& text, Color col) {
    using namespace engine;
    std::string s = PrintableText(text.text());
    if (s.empty()) return;
    std::array<Vector3, 4> c;
    text.rectTransform()->GetWorldCorners(c);
    Vector3 up3 = c[1] - c[0], right3 = c[3] - c[0];
    float w = right3.magnitude(), h = up3.magnitude();
    if (w <= 0 || h <= 0) return;
    Vector2 ex{right3.x / w, right3.y / w}, ey{-up3.x / h, -up3.y / h};  // font y runs down
    Canvas* canvas = text.canvas();
    float scale = (canvas ? canvas->scaleFactor() : 1.0f) * static_cast<float>(text.fontSize) / 10.0f;
    if (scale <= 0) return;
    auto lines = WrapText(s, w / scale);
    float blockH = static_cast<float>(lines.size()) * kFontLineHeight - 5.0f;
    int a = static_cast<int>(text.alignment);
    int row = a / 3, colIdx = a % 3;
    float top = row == 0 ? 0 : row == 1 ? (h / scale - blockH) * 0.5f : h / scale - blockH;

    // The bitmap font is thin: an outline when the object has one, else a soft shadow.
    Color shadow{0, 0, 0, 0.6f * col.a};
    Vector2 offset{1.0f, -1.0f};
    if (auto* ol = text.GetComponent<Outline>(); ol && ol->isActiveAndEnabled()) {
      shadow = ol->effectColor;
      if (ol->useGraphicAlpha) shadow.a *= col.a;
      offset = ol->effectDistance * (canvas ? canvas->scaleFactor() : 1.0f);
    }
    std::vector<char> buffer;
    for (int pass = 0; pass < 2; ++pass) {
      Color pc = pass == 0 ? shadow : col;
      Vector2 shift = pass == 0 ? offset : Vector2{};
      if (pc.a <= 0) continue;
      for (size_t i = 0; i < lines.size(); ++i) {
        std::string line = lines[i];
        if (line.empty()) continue;
        float lw = TextWidth(line);
        float left = colIdx == 0 ? 0 : colIdx == 1 ? (w / scale - lw) * 0.5f : w / scale - lw;
        buffer.assign(line.size() * 300 + 64, 0);
        unsigned char rgba[4] = {255, 255, 255, 255};
        int quads = stb_easy_font_print(left, top + kFontLineHeight * static_cast<float>(i), line.data(), rgba,
                                        buffer.data(), static_cast<int>(buffer.size()));
        const float* v = reinterpret_cast<const float*>(buffer.data());
        auto P = [&](int k) {
          float fx = v[k * 4 + 0] * scale, fy = v[k * 4 + 1] * scale;
          return Vector2{c[1].x + ex.x * fx + ey.x * fy + shift.x, c[1].y + ex.y * fx + ey.y * fy + shift.y};
        };
        for (int q = 0; q < quads; ++q) {
          Tri(P(q * 4), P(q * 4 + 1), P(q * 4 + 2), pc);
          Tri(P(q * 4), P(q * 4 + 2), P(q * 4 + 3), pc);
        }
      }
    }
    Flush(0);
  }

  void DrawIndicators() {
    using namespace engine;
    const Color gold{1.0f, 0.82f, 0.2f, 0.9f};
    for (const Indicator& ind : OffScreenIndicator::indicators()) {
      Vector2 p = ind.screenPosition;
      if (ind.kind == IndicatorKind::Box) {
        const float half = 32, t = 3;
        Rect({p.x - half, p.y - half}, {p.x + half, p.y - half + t}, gold);
        Rect({p.x - half, p.y + half - t}, {p.x + half, p.y + half}, gold);
        Rect({p.x - half, p.y - half}, {p.x - half + t, p.y + half}, gold);
        Rect({p.x + half - t, p.y - half}, {p.x + half, p.y + half}, gold);
      } else {
        float a = ind.angleDegrees * Mathf::Deg2Rad;
        Vector2 d{std::cos(a), std::sin(a)}, n{-d.y, d.x};
        Vector2 tip = p + d * 20.0f, back = p - d * 12.0f;
        Tri(tip, back + n * 16.0f, back - n * 16.0f, gold);
      }
    }
    Flush(0);
  }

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
        DrawImage(*img, col);
      } else if (auto* text = dynamic_cast<Text*>(g)) {
        DrawText(*text, col);
      }
    }
    DrawIndicators();
    glBindVertexArray(0);
    glDisable(GL_BLEND);
  }

  StandIns standInMode = StandIns::Auto;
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
