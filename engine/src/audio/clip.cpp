// Clips and the "clips/" loader: the manifest content/audio/clips.json names every clip.
// A clip without a "file" takes <name>.wav from the manifest's "generated" folder (under audio/)
// when that file exists: sounds made at build time, never kept in the source tree.
#include <filesystem>

#include "audio/audio_internal.h"
#include "audio/sound_file.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/reflect.h"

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
  LoadContext ctx;
  ctx.file = file.string();
  ManifestCache read{file, stamp, nullptr, ""};
  try {
    ctx.Object(*j, "{\"generated\": folder, \"clips\": {clip id: {\"file\", \"length\"}}}");
    ctx.OnlyKeys(*j, {"comment", "generated", "clips"});
    ctx.Required(*j, "clips", "missing: an object of clip id to {\"file\", \"length\"}", [&](const nlohmann::json& c) {
      read.clips = ctx.Object(c, "an object of clip id to {\"file\", \"length\"}");
    });
    ctx.IfMember(*j, "generated", [&](const nlohmann::json& g) {
      if (!g.is_string()) ctx.Expect("the folder (under audio/) of the sounds made at build time", g);
      read.generated = g.get<std::string>();
    });
  } catch (const std::exception& e) {
    error = DescribeError(e, ctx.file);
    return nullptr;
  }
  cache = std::move(read);
  return &cache;
}

// Seconds of a clip: a number, 0 or more.
float Length(const nlohmann::json& v, LoadContext& ctx) {
  if (!v.is_number() || v.get<double>() < 0) ctx.Expect("a length in seconds, 0 or more", v);
  return ctx.Float(v);
}

std::string NameOf(const std::string& id) {
  auto slash = id.find_last_of('/');
  return slash == std::string::npos ? id : id.substr(slash + 1);
}

// The sound file of an entry, when it has one that can be read; false with `error` when not.
bool TakeSoundFile(AudioClip& clip, const std::filesystem::path& path, std::string& error) {
  audio::SoundInfo info;
  if (!audio::ReadSoundInfo(path.string(), info, error)) return false;
  clip.length = info.length;
  clip.frequency = info.frequency;
  clip.channels = info.channels;
  return true;
}

std::unique_ptr<Asset> ReadClip(const std::string& id, const nlohmann::json& e, const ManifestCache& manifest,
                                LoadContext& ctx) {
  ctx.Object(e, "{\"file\": ..., \"length\": seconds}");
  // "text" and "voice" are for the sound generator (what a spoken line says, and who says it).
  ctx.OnlyKeys(e, {"file", "length", "text", "voice"});
  for (const char* said : {"text", "voice"}) ctx.IfMember(e, said, [&](const nlohmann::json& v) { ctx.String(v); });
  auto clip = std::make_unique<AudioClip>();
  clip->name = NameOf(id);
  bool haveLength = ctx.IfMember(e, "length", [&](const nlohmann::json& v) { clip->length = Length(v, ctx); });
  const bool haveFile = ctx.IfMember(e, "file", [&](const nlohmann::json& v) {
    if (!v.is_string() || v.get<std::string>().empty()) ctx.Expect("a path under audio/", v);
    clip->file = "audio/" + v.get<std::string>();
  });
  if (haveFile) {
    std::filesystem::path path = Content::Path(clip->file);
    if (!std::filesystem::exists(path)) {
      if (!haveLength) ctx.Fail("sound file " + path.string() + " not found and no \"length\"");
    } else if (std::string fileError; TakeSoundFile(*clip, path, fileError)) {
      haveLength = true;
    } else if (haveLength) {
      Log::Warning("clip \"" + id + "\": " + fileError + "; using the listed length");
    } else {
      throw std::runtime_error("clip \"" + id + "\": " + fileError);
    }
  } else if (!manifest.generated.empty()) {
    std::string rel = "audio/" + manifest.generated + "/" + clip->name + ".wav";
    std::filesystem::path path = Content::Path(rel);
    if (std::filesystem::exists(path)) {
      if (std::string fileError; TakeSoundFile(*clip, path, fileError)) {
        clip->file = rel;
        haveLength = true;
      } else {
        Log::Warning("clip \"" + id + "\": " + fileError + "; playing silence for its listed length");
      }
    }
  }
  if (!haveLength) ctx.Fail("needs a \"file\" or a \"length\"");
  return clip;
}

std::unique_ptr<Asset> LoadClip(const std::string& id, std::string& error) {
  const ManifestCache* manifest = Manifest(error);
  if (!manifest) {
    error = "clip \"" + id + "\": " + error;
    return nullptr;
  }
  auto it = manifest->clips.find(id);
  if (it == manifest->clips.end()) {
    error = "clip \"" + id + "\" is not listed in " + manifest->file.string();
    return nullptr;
  }
  LoadContext ctx;
  ctx.file = manifest->file.string();
  ctx.path = {"clips", "[\"" + id + "\"]"};
  try {
    return ReadClip(id, *it, *manifest, ctx);
  } catch (const std::exception& e) {
    error = e.what();  // a content error names file and path; an unreadable sound file its clip
  }
  return nullptr;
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
