/*
 * Connects animation content and components to the engine. Asset loaders, registered by id prefix,
 * read the JSON file named after the id and pass it to the matching FromJson, while type
 * registration adds those loaders and the components with the methods callable by name.
 */
#include "animation/playback.h"
#include "engine/content.h"

namespace engine {

namespace anim {

std::unique_ptr<Asset> LoadAnimAsset(const std::string& id, std::string& error) {
  auto file = Content::Path(id + ".json");
  auto j = Content::ReadJson(file, error);
  if (!j) return nullptr;
  // Searching backwards from position 0 makes rfind a prefix test: "anim/clips/Walk" is a clip,
  // "anim/Guard" a controller.
  if (id.rfind("anim/clips/", 0) == 0) return AnimationClip::FromJson(*j, id, file.string(), error);
  return AnimatorController::FromJson(*j, id, file.string(), error);
}

std::unique_ptr<Asset> LoadTimelineAsset(const std::string& id, std::string& error) {
  auto file = Content::Path(id + ".json");
  auto j = Content::ReadJson(file, error);
  if (!j) return nullptr;
  return TimelineAsset::FromJson(*j, id, file.string(), error);
}

}  // namespace anim

void RegisterAnimationLoaders() {
  AssetDatabase::RegisterLoader("anim/", anim::LoadAnimAsset);
  AssetDatabase::RegisterLoader("timelines/", anim::LoadTimelineAsset);
}

void RegisterAnimationTypes(ComponentRegistry& r) {
  RegisterAnimationLoaders();
  r.Register<Animator>("Animator");
  TypeEntry& clips = r.Register<Animation>("Animation");
  // An object of another type fails the cast, and the call does nothing.
  clips.methods["Play"] = [](Object* o) {
    if (auto* a = dynamic_cast<Animation*>(o)) a->Play();
  };
  clips.Method("Stop", static_cast<void (Animation::*)()>(&Animation::Stop));
  r.Register<PlayableDirector>("PlayableDirector")
      .Method("Play", static_cast<void (PlayableDirector::*)()>(&PlayableDirector::Play))
      .Method("Stop", &PlayableDirector::Stop)
      .Method("Pause", &PlayableDirector::Pause)
      .Method("Resume", &PlayableDirector::Resume);
}

}  // namespace engine
