// Clips and the "clips/" loader: the manifest content/audio/clips.json names every clip.
// A clip without a "file" takes <name>.wav from the manifest's "generated" folder (under audio/)
// when that file exists: sounds made at build time, never kept in the source tree.
#include <filesystem>

#include "audio/audio_internal.h"
#include "audio/sound_file.h"
#include "engine/audio.h"
#include "engine/log.h"

namespace engine {

namespace {

const char* kManifest = "audio/clips.json";

// The manifest is read once and read again only when the file (or the content root) changes.
struct ManifestCache {
  std::filesystem::path file;
  std::filesystem::file_time_type stamp;
  nlohmann::json clips;
  std::string generated;  // folder under audio/ of the files made at build time; "" for none
};

const ManifestCache* Manifest(std::string& error) {
  static ManifestCache cache;
  std::filesystem::path file = Content::Path(kManifest);
  std::error_code ec;
  auto stamp = std::filesystem::last_write_time(file, ec);
  if (ec) {
    error = file.string() + ": cannot open the clip manifest";
    return nullptr;
  }
  if (cache.file == file && cache.stamp == stamp && !cache.clips.is_null()) return &cache;
  auto j = Content::ReadJson(file, error);
  if (!j) return nullptr;
  if (!j->is_object() || !j->contains("clips") || !(*j)["clips"].is_object()) {
    error = file.string() + ": $.clips: expected an object of clip id to {\"file\", \"length\"}";
    return nullptr;
  }
  std::string generated;
  if (j->contains("generated")) {
    if (!(*j)["generated"].is_string()) {
      error = file.string() + ": $.generated: expected the folder (under audio/) of the sounds made at build time";
      return nullptr;
    }
    generated = (*j)["generated"].get<std::string>();
  }
  cache = {file, stamp, (*j)["clips"], generated};
  return &cache;
}

std::string NameOf(const std::string& id) {
  auto slash = id.find_last_of('/');
  return slash == std::string::npos ? id : id.substr(slash + 1);
}

std::unique_ptr<Asset> LoadClip(const std::string& id, std::string& error) {
  const ManifestCache* manifest = Manifest(error);
  if (!manifest) {
    error = "clip \"" + id + "\": " + error;
    return nullptr;
  }
  const std::string where = Content::Path(kManifest).string() + ": $.clips[\"" + id + "\"]";
  const nlohmann::json* clips = &manifest->clips;
  auto it = clips->find(id);
  if (it == clips->end()) {
    error = "clip \"" + id + "\" is not listed in " + Content::Path(kManifest).string();
    return nullptr;
  }
  const nlohmann::json& e = *it;
  if (!e.is_object()) {
    error = where + ": expected {\"file\": ..., \"length\": seconds}";
    return nullptr;
  }
  // "text" and "voice" are for the sound generator (what a spoken line says, and who says it).
  for (auto& [k, _] : e.items())
    if (k != "file" && k != "length" && k != "text" && k != "voice") {
      error = where + ": unknown key \"" + k + "\" (expected \"file\", \"length\", \"text\" and \"voice\")";
      return nullptr;
    }
  auto clip = std::make_unique<AudioClip>();
  clip->name = NameOf(id);
  bool haveLength = false;
  if (e.contains("length")) {
    if (!e["length"].is_number() || e["length"].get<double>() < 0) {
      error = where + ".length: expected a length in seconds, 0 or more";
      return nullptr;
    }
    clip->length = e["length"].get<float>();
    haveLength = true;
  }
  if (e.contains("file")) {
    if (!e["file"].is_string() || e["file"].get<std::string>().empty()) {
      error = where + ".file: expected a path under audio/";
      return nullptr;
    }
    clip->file = "audio/" + e["file"].get<std::string>();
    std::filesystem::path path = Content::Path(clip->file);
    if (!std::filesystem::exists(path) && !haveLength) {
      error = where + ": sound file " + path.string() + " not found and no \"length\"";
      return nullptr;
    }
    if (std::filesystem::exists(path)) {
      audio::SoundInfo info;
      std::string fileError;
      if (audio::ReadSoundInfo(path.string(), info, fileError)) {
        clip->length = info.length;
        clip->frequency = info.frequency;
        clip->channels = info.channels;
        haveLength = true;
      } else if (haveLength) {
        Log::Warning("clip \"" + id + "\": " + fileError + "; using the listed length");
      } else {
        error = "clip \"" + id + "\": " + fileError;
        return nullptr;
      }
    }
  }
  if (!e.contains("file") && !manifest->generated.empty()) {
    std::string rel = "audio/" + manifest->generated + "/" + clip->name + ".wav";
    std::filesystem::path path = Content::Path(rel);
    audio::SoundInfo info;
    std::string fileError;
    if (std::filesystem::exists(path)) {
      if (audio::ReadSoundInfo(path.string(), info, fileError)) {
        clip->file = rel;
        clip->length = info.length;
        clip->frequency = info.frequency;
        clip->channels = info.channels;
        haveLength = true;
      } else {
        Log::Warning("clip \"" + id + "\": " + fileError + "; playing silence for its listed length");
      }
    }
  }
  if (!haveLength) {
    error = where + ": needs a \"file\" or a \"length\"";
    return nullptr;
  }
  return clip;
}

}  // namespace

namespace audio {
void RegisterClipLoader() { AssetDatabase::RegisterLoader("clips/", LoadClip); }
}  // namespace audio

AudioClip* AudioClip::Create(const std::string& id, float length) {
  auto clip = std::make_unique<AudioClip>();
  clip->id = id;
  clip->name = NameOf(id);
  clip->length = length < 0 ? 0 : length;
  return static_cast<AudioClip*>(AssetDatabase::Add(std::move(clip)));
}

AudioClip* AudioClip::Load(const std::string& id, std::string& error) {
  audio::RegisterClipLoader();
  Asset* a = AssetDatabase::Load(id, error);
  if (!a) return nullptr;
  auto* clip = dynamic_cast<AudioClip*>(a);
  if (!clip) error = "asset \"" + id + "\" is not an audio clip";
  return clip;
}

}  // namespace engine
