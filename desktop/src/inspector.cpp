// The inspector overlay on Dear ImGui's SDL2 and OpenGL 3 backends. Without ImGui the class
// exists but never opens, so the game builds and runs the same, just without the overlay.
#include "desktop/inspector.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/scene.h"
#include "engine/time.h"

#if SNEAKOUT_HAVE_IMGUI
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#endif

namespace desktop {

#if SNEAKOUT_HAVE_IMGUI

namespace {

// Walks up the parents and puts each name in front, so the root comes first: a Lamp under Hall
// under House gives "House/Hall/Lamp".
std::string ObjectPath(const engine::SceneObject* o) {
  std::string path = o->name();
  for (const engine::Transform* t = o->transform()->parent(); t; t = t->parent())
    path = t->gameObject()->name() + "/" + path;
  return path;
}

bool IsMouseEvent(Uint32 type) {
  return type == SDL_MOUSEMOTION || type == SDL_MOUSEBUTTONDOWN || type == SDL_MOUSEBUTTONUP ||
         type == SDL_MOUSEWHEEL;
}

// Typed text arrives as its own event type, apart from the key press, so both count as keyboard
// here.
bool IsKeyboardEvent(Uint32 type) {
  return type == SDL_KEYDOWN || type == SDL_KEYUP || type == SDL_TEXTINPUT || type == SDL_TEXTEDITING;
}

}  // namespace

// The overlay's state between frames. In each Draw the tree sets `selected` and the details pane
// below reads it, so a click shows its object in the same frame.
struct Inspector::Impl {
  bool open = false;
  engine::Ref<engine::SceneObject> selected;
  // Last refusal per field ("component address/field"), shown under the field until it takes.
  std::map<std::string, std::string> errors;

  // Draws one object and, when its node is open, its children by recursion. An object inactive
  // through any parent is drawn in the disabled colour.
  void ObjectNode(engine::SceneObject* o) {
    const auto& children = o->transform()->children();
    ImGuiTreeNodeFlags flags = ImGuiTreeNodeFlags_OpenOnArrow | ImGuiTreeNodeFlags_SpanAvailWidth;
    if (children.empty()) flags |= ImGuiTreeNodeFlags_Leaf;
    if (selected.get() == o) flags |= ImGuiTreeNodeFlags_Selected;
    bool dim = !o->activeInHierarchy();
    if (dim) ImGui::PushStyleColor(ImGuiCol_Text, ImGui::GetStyle().Colors[ImGuiCol_TextDisabled]);
    // The object's address is the node's id, so objects with equal names open and close
    // separately. The "%s" keeps a percent sign in a name from being read as a format.
    bool expanded = ImGui::TreeNodeEx(static_cast<const void*>(o), flags, "%s", o->name().c_str());
    if (dim) ImGui::PopStyleColor();
    // A click on the arrow only opens or closes the node; a click elsewhere on the row selects.
    if (ImGui::IsItemClicked() && !ImGui::IsItemToggledOpen()) selected = o;
    // ImGui pushes a level only for a node that is open, so a closed one must return before
    // TreePop.
    if (!expanded) return;
    // A copy: toggling an object below may change the hierarchy's lists.
    std::vector<engine::Transform*> kids = children;
    for (engine::Transform* c : kids) ObjectNode(c->gameObject());
    ImGui::TreePop();
  }

  // Draws one field as plain text, a checkbox or a text box. Edits go through ApplyFieldValue or
  // ApplyFieldText, where an empty result means the value was taken.
  void Field(engine::Component* c, const engine::FieldInfo& f, const std::string& where) {
    // The address keeps the errors of two components of one type apart.
    std::string key = std::to_string(reinterpret_cast<uintptr_t>(c)) + "/" + f.name;
    ImGui::PushID(f.name);
    std::string error;
    bool edited = false;
    if (!IsEditableField(f)) {
      std::string text = FieldValueText(f);
      // Keeps the shown text at 160 bytes: a value of 200 is cut to 157 and gets three dots.
      if (text.size() > 160) text = text.substr(0, 157) + "...";
      ImGui::TextDisabled("%s", f.name);
      ImGui::SameLine();
      ImGui::TextWrapped("%s", text.c_str());
    } else if (f.typeName == "bool") {
      bool v = FieldValueText(f) == "true";
      if (ImGui::Checkbox(f.name, &v)) {
        error = ApplyFieldValue(f, nlohmann::json(v), where + " > " + f.name);
        edited = true;
      }
    } else {
      // The box shows the live value until edited; Enter (or leaving the box) applies it.
      std::string text = FieldValueText(f);
      char buf[512];
      // Filled afresh each frame. While the box is being edited ImGui shows its own copy of the
      // text, so the live value does not overwrite the typing.
      std::snprintf(buf, sizeof buf, "%s", text.c_str());
      ImGui::SetNextItemWidth(-160.0f);
      // Both tests concern the item just drawn, so no other widget may come between them. The `||`
      // applies an edit once even when Enter also ends the editing.
      if (ImGui::InputText(f.name, buf, sizeof buf, ImGuiInputTextFlags_EnterReturnsTrue) ||
          ImGui::IsItemDeactivatedAfterEdit()) {
        error = ApplyFieldText(f, buf, where + " > " + f.name);
        edited = true;
      }
      if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", f.typeName.c_str());
    }
    // `errors` changes only on a frame with an edit, which is why a refusal stays visible on the
    // frames after it.
    if (edited) {
      if (error.empty()) errors.erase(key);
      else errors[key] = error;
    }
    if (auto it = errors.find(key); it != errors.end())
      ImGui::TextColored(ImVec4(1.0f, 0.4f, 0.35f, 1.0f), "%s", it->second.c_str());
    ImGui::PopID();
  }

  // Shows the selected object and its components. Checkboxes write back only on the frame they are
  // clicked, so the setters are not called every frame.
  void Details(engine::SceneObject* o) {
    std::string path = ObjectPath(o);
    ImGui::TextUnformatted(path.c_str());
    bool active = o->activeSelf();
    if (ImGui::Checkbox("active", &active)) o->SetActive(active);
    std::string layerName = engine::LayerMask::LayerToName(o->layer());
    ImGui::Text("tag %s   layer %d %s", o->tag().c_str(), o->layer(), layerName.c_str());
    int index = 0;
    // By index: an edit may add or remove components through the object's own hooks.
    for (size_t i = 0; i < o->components().size(); ++i) {
      engine::Component* c = o->components()[i].get();
      if (!c) continue;
      // The number tells apart two components of one type, whose headers would otherwise share an
      // id and fold together.
      ImGui::PushID(index++);
      std::string type = c->typeName();
      bool openHeader = ImGui::CollapsingHeader(type.c_str(), ImGuiTreeNodeFlags_DefaultOpen);
      if (openHeader) {
        if (c->hasEnabledSwitch()) {
          bool on = c->enabledSwitch();
          if (ImGui::Checkbox("enabled", &on)) c->setEnabledSwitch(on);
        }
        // Collected again each frame, so the pane shows the fields as they are now.
        engine::FieldList fields;
        c->Reflect(fields);
        for (const engine::FieldInfo& f : fields.fields) Field(c, f, path + " > " + type);
        if (fields.fields.empty()) ImGui::TextDisabled("no fields");
      }
      ImGui::PopID();
    }
  }

  // Builds and draws one frame. It needs the context made by Open, and both backends must start
  // their frame before ImGui::NewFrame.
  void Draw() {
    ImGui_ImplOpenGL3_NewFrame();
    ImGui_ImplSDL2_NewFrame();
    ImGui::NewFrame();
    ImGuiIO& io = ImGui::GetIO();
    // Placed only on first use, so a window the user has moved stays there. With no layout file,
    // each new context starts from these values again.
    ImGui::SetNextWindowPos(ImVec2(8, 8), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowSize(ImVec2(420, io.DisplaySize.y * 0.9f), ImGuiCond_FirstUseEver);
    ImGui::SetNextWindowBgAlpha(0.85f);
    if (ImGui::Begin("Inspector")) {
      engine::Scene scene = engine::SceneManager::GetActiveScene();
      ImGui::Text("frame %d   time %.2f s   scene %s", engine::Time::frameCount, engine::Time::time,
                  scene.name.empty() ? "(none)" : scene.name.c_str());
      ImGui::SetNextItemWidth(120.0f);
      float scale = engine::Time::timeScale;
      // Dragging stays within 0 to 10, but a number typed into the box can leave that range: -1
      // becomes 0, while 20 is kept.
      if (ImGui::DragFloat("time scale", &scale, 0.01f, 0.0f, 10.0f, "%.2f")) engine::Time::timeScale = scale < 0 ? 0 : scale;
      ImGui::Separator();
      if (ImGui::BeginChild("objects", ImVec2(0, ImGui::GetContentRegionAvail().y * 0.4f), true)) {
        // Starts from the roots only, as ObjectNode reaches the rest; without the test a child
        // would be listed twice.
        for (engine::SceneObject* o : engine::AllSceneObjects())
          if (!o->transform()->parent()) ObjectNode(o);
      }
      ImGui::EndChild();
      if (ImGui::BeginChild("selected", ImVec2(0, 0), true)) {
        if (engine::SceneObject* o = selected.get()) Details(o);
        else ImGui::TextDisabled("pick an object above");
      }
      ImGui::EndChild();
    }
    // ImGui wants End and EndChild even when Begin or BeginChild returned false, so they stand
    // outside the ifs.
    ImGui::End();
    ImGui::Render();
    ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  }
};

bool Inspector::Available() { return true; }

// Needs the window's OpenGL context to be current. A second call while open changes nothing and
// succeeds. A failure undoes the steps already taken, so Open can be tried again.
bool Inspector::Open(SDL_Window* window, std::string& error) {
  if (impl_->open) return true;
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no layout file left in the working folder
  ImGui::StyleColorsDark();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, SDL_GL_GetCurrentContext())) {
    ImGui::DestroyContext();
    error = "the inspector could not hook the window";
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    error = "the inspector could not start on this OpenGL";
    return false;
  }
  impl_->open = true;
  return true;
}

// Shuts down in the reverse order of Open, since the backends still use the context. The selection
// and the errors are kept for the next Open.
void Inspector::Close() {
  if (!impl_->open) return;
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplSDL2_Shutdown();
  ImGui::DestroyContext();
  impl_->open = false;
}

// True means the overlay takes the event and the game should not see it. ImGui is given every
// event first; its capture flags date from the last frame drawn.
bool Inspector::Handle(const SDL_Event& event) {
  if (!impl_->open) return false;
  ImGui_ImplSDL2_ProcessEvent(&event);
  const ImGuiIO& io = ImGui::GetIO();
  // A button let go over the overlay still reaches the game, so a press there is not held.
  if (event.type == SDL_MOUSEBUTTONUP) return false;
  if (IsMouseEvent(event.type)) return io.WantCaptureMouse;
  // A key release is passed on too, so a key pressed in the game is not left held when the overlay
  // takes the keyboard.
  if (IsKeyboardEvent(event.type)) return io.WantCaptureKeyboard && event.type != SDL_KEYUP;
  return false;
}

void Inspector::Render() {
  if (impl_->open) impl_->Draw();
}

#else  // no Dear ImGui

// Empty, but it must exist: the constructor and destructor below are shared by both builds.
struct Inspector::Impl {};

bool Inspector::Available() { return false; }

bool Inspector::Open(SDL_Window*, std::string& error) {
  error = "this build has no inspector (Dear ImGui was not found; install libimgui-dev and rebuild)";
  return false;
}

void Inspector::Close() {}

bool Inspector::Handle(const SDL_Event&) { return false; }

void Inspector::Render() {}

#endif

// Made at once, so the other methods use `impl_` without a null check.
Inspector::Inspector() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr needs the whole Impl to delete it. It does not shut ImGui down;
// that is left to Close.
Inspector::~Inspector() = default;

}  // namespace desktop
