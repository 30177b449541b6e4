// Timelines and their player: tracks that pose, switch, voice and caption bound objects.
#include <cmath>

#include "animation/playback.h"
#include "engine/audio.h"
#include "engine/log.h"
#include "engine/ui.h"

namespace engine {

// Clips added through the returned track should be in order of start time. FromJson sorts them,
// but this path does not, and Apply takes the last started clip in list order as the current one.
TimelineTrack& TimelineAsset::AddTrack(const std::string& trackName, TimelineTrackType type) {
  TimelineTrack t;
  t.name = trackName;
  t.type = type;
  tracks.push_back(t);
  return tracks.back();
}

// Keeps an inline clip alive for the timeline and returns the plain pointer that TimelineClip
// stores. Growth of owned_ moves the smart pointers, not the clips.
const AnimationClip* TimelineAsset::Own(std::unique_ptr<AnimationClip> clip) {
  owned_.push_back(std::move(clip));
  return owned_.back().get();
}

// The latest end over all tracks, or 0 with no clips. FromJson uses it as the duration unless the
// file gives one.
double TimelineAsset::ContentEnd() const {
  double end = 0;
  for (const TimelineTrack& t : tracks)
    for (const TimelineClip& c : t.clips) end = std::max(end, c.end());
  return end;
}

namespace {


// Reads a time in seconds that must not be negative. When an optional key is absent the fallback
// is returned as it is, without that check.
double ReadTime(const nlohmann::json& obj, const char* key, bool required, double fallback, LoadContext& ctx) {
  const auto* v = LoadContext::Member(obj, key);
  if (!v) {
    if (required) ctx.Fail(std::string("missing \"") + key + "\"");
    return fallback;
  }
  LoadContext::Scope s(ctx, key);
  double t = ctx.Float(*v);
  if (t < 0) ctx.Fail("must not be negative");
  return t;
}

// Each track type accepts its own set of keys, so a "volume" on a subtitle is an error instead of
// being ignored. Inline animation clips are handed to the asset, which must outlive the returned
// clip.
TimelineClip ReadTimelineClip(const nlohmann::json& j, TimelineTrackType type, TimelineAsset& asset,
                              LoadContext& ctx) {
  if (!j.is_object()) ctx.Fail("expected a clip object with \"start\"");
  TimelineClip c;
  switch (type) {
    case TimelineTrackType::Animation: {
      ctx.OnlyKeys(j, {"start", "duration", "clip", "clipIn", "speed"});
      c.start = ReadTime(j, "start", true, 0, ctx);
      c.clipIn = ReadTime(j, "clipIn", false, 0, ctx);
      if (const auto* sp = LoadContext::Member(j, "speed")) {
        LoadContext::Scope s(ctx, "speed");
        c.speed = ctx.Float(*sp);
        // The default duration below divides by the speed, so zero must be refused here.
        if (c.speed <= 0) ctx.Fail("a clip's speed must be above 0");
      }
      {
        const auto* cl = LoadContext::Member(j, "clip");
        if (!cl) ctx.Fail("an animation clip needs \"clip\"");
        LoadContext::Scope s(ctx, "clip");
        // Uses asset.id, so the caller has to set the id before reading tracks. Inline clips of
        // one timeline all share this id.
        c.animation = anim::ReadClipRef(*cl, ctx, [&](std::unique_ptr<AnimationClip> owned) {
          owned->id = asset.id + "#inline";
          return asset.Own(std::move(owned));
        });
      }
      // A looping clip defaults to one full length and ignores clipIn; others run for what is left
      // after it. With length 4, clipIn 1 and speed 2 that is (4 - 1) / 2 = 1.5, or 4 / 2 = 2 when
      // looping. A clipIn past the end gives 0.
      double natural = c.animation->loop ? c.animation->length : std::max(0.0, c.animation->length - c.clipIn);
      c.duration = ReadTime(j, "duration", false, natural / c.speed, ctx);
      break;
    }
    case TimelineTrackType::Activation:
      ctx.OnlyKeys(j, {"start", "duration"});
      c.start = ReadTime(j, "start", true, 0, ctx);
      c.duration = ReadTime(j, "duration", true, 0, ctx);
      break;
    case TimelineTrackType::Audio: {
      ctx.OnlyKeys(j, {"start", "duration", "clip", "volume"});
      c.start = ReadTime(j, "start", true, 0, ctx);
      // The duration may be left out because playback looks only at the start: the sound is fired
      // once and not cut off by the track.
      c.duration = ReadTime(j, "duration", false, 0, ctx);
      const auto* cl = LoadContext::Member(j, "clip");
      if (!cl) ctx.Fail("an audio clip needs \"clip\" (an audio clip id)");
      {
        LoadContext::Scope s(ctx, "clip");
        c.audioClip = ctx.String(*cl);
        if (c.audioClip.empty()) ctx.Fail("an audio clip id must not be empty");
        std::string why;
        // Loaded up front so that a bad id fails the whole timeline with a message, not in the
        // middle of playback.
        c.audio = AudioClip::Load(c.audioClip, why);
        if (!c.audio) ctx.Fail("cannot load audio clip \"" + c.audioClip + "\": " + why);
      }
      if (const auto* v = LoadContext::Member(j, "volume")) {
        LoadContext::Scope s(ctx, "volume");
        c.volume = ctx.Float(*v);
        if (c.volume < 0) ctx.Fail("a volume must not be negative");
      }
      break;
    }
    case TimelineTrackType::Subtitle: {
      ctx.OnlyKeys(j, {"start", "duration", "text"});
      c.start = ReadTime(j, "start", true, 0, ctx);
      c.duration = ReadTime(j, "duration", true, 0, ctx);
      const auto* tx = LoadContext::Member(j, "text");
      if (!tx) ctx.Fail("a subtitle needs \"text\"");
      LoadContext::Scope s(ctx, "text");
      c.text = ctx.String(*tx);
      break;
    }
  }
  return c;
}

}  // namespace

// Reads the tracks first and the duration last, since the default duration comes from the clips.
// Errors are thrown by ctx.Fail and returned as null with the text in error.
std::unique_ptr<TimelineAsset> TimelineAsset::FromJson(const nlohmann::json& j, const std::string& id,
                                                       const std::string& file, std::string& error) {
  LoadContext ctx;
  ctx.file = file;
  try {
    if (!j.is_object()) ctx.Fail("expected a timeline object with \"tracks\"");
    ctx.OnlyKeys(j, {"duration", "tracks"});
    auto asset = std::make_unique<TimelineAsset>();
    asset->id = id;
    if (const auto* list = LoadContext::Member(j, "tracks")) {
      LoadContext::Scope s(ctx, "tracks");
      ctx.ForEach(*list, [&](const nlohmann::json& tj) {
        if (!tj.is_object()) ctx.Fail("expected a track {\"name\": ..., \"type\": ..., \"clips\": [...]}");
        ctx.OnlyKeys(tj, {"name", "type", "clips", "postPlayback"});
        const auto* n = LoadContext::Member(tj, "name");
        const auto* ty = LoadContext::Member(tj, "type");
        if (!n || !ty) ctx.Fail("a track needs \"name\" and \"type\"");
        std::string name;
        {
          LoadContext::Scope sn(ctx, "name");
          name = ctx.String(*n);
          if (name.empty()) ctx.Fail("a track needs a name (bindings find it by name)");
          // Names must be unique because bindings, remembered active states, shown subtitles and
          // cached clip bindings are all keyed by track name.
          for (const TimelineTrack& t : asset->tracks)
            if (t.name == name) ctx.Fail("track \"" + name + "\" is declared twice");
        }
        TimelineTrackType type;
        {
          LoadContext::Scope st(ctx, "type");
          std::string w = ctx.String(*ty);
          if (w == "animation") type = TimelineTrackType::Animation;
          else if (w == "activation") type = TimelineTrackType::Activation;
          else if (w == "audio") type = TimelineTrackType::Audio;
          else if (w == "subtitle") type = TimelineTrackType::Subtitle;
          else ctx.Fail("unknown track type \"" + w + "\"; expected \"animation\", \"activation\", \"audio\" or \"subtitle\"");
        }
        TimelineTrack track;
        track.name = name;
        track.type = type;
        if (const auto* pp = LoadContext::Member(tj, "postPlayback")) {
          LoadContext::Scope sp(ctx, "postPlayback");
          if (type != TimelineTrackType::Activation) ctx.Fail("only activation tracks have a post-playback state");
          std::string w = ctx.String(*pp);
          if (w == "leaveAsIs") track.postPlayback = ActivationPostPlayback::LeaveAsIs;
          else if (w == "active") track.postPlayback = ActivationPostPlayback::Active;
          else if (w == "inactive") track.postPlayback = ActivationPostPlayback::Inactive;
          else if (w == "revert") track.postPlayback = ActivationPostPlayback::Revert;
          else ctx.Fail("unknown post-playback state \"" + w + "\"; expected \"leaveAsIs\", \"active\", \"inactive\" or \"revert\"");
        }
        if (const auto* clips = LoadContext::Member(tj, "clips")) {
          LoadContext::Scope sc(ctx, "clips");
          ctx.ForEach(*clips, [&](const nlohmann::json& e) {
            track.clips.push_back(ReadTimelineClip(e, type, *asset, ctx));
          });
        }
        // Apply relies on ascending starts. The sort is stable, so of two clips with the same
        // start the one written later stays later and wins.
        std::stable_sort(track.clips.begin(), track.clips.end(),
                         [](const TimelineClip& a, const TimelineClip& b) { return a.start < b.start; });
        asset->tracks.push_back(std::move(track));
      });
    }
    // An explicit duration replaces the content end and may be shorter: with clips running to 8
    // and a duration of 5, playback ends at 5.
    asset->duration = asset->ContentEnd();
    if (const auto* d = LoadContext::Member(j, "duration")) {
      LoadContext::Scope s(ctx, "duration");
      asset->duration = ctx.Float(*d);
      if (asset->duration < 0) ctx.Fail("a timeline's duration must not be negative");
    }
    return asset;
  } catch (const std::exception& e) {
    error = DescribeError(e, file);
    return nullptr;
  }
}

// ---- the player ----

void PlayableDirector::Reflect(Reflector& r) {
  r.field("playableAsset", playableAsset);
  r.field("playOnAwake", playOnAwake);
  r.field("extrapolationMode", extrapolationMode);
  r.field("bindings", bindings);
}

void PlayableDirector::OnAttached() { Runtime::Get().GetSystem<anim::TimelineSystem>().Add(this); }

// Looks the system up without assuming it exists, unlike OnAttached. Remove only nulls the entry,
// so a director can be removed while the system is walking its list.
void PlayableDirector::OnRemoved() {
  if (auto* s = Runtime::Get().FindSystem<anim::TimelineSystem>()) s->Remove(this);
}

// The flag makes this a one-time start: disabling and enabling the component again does not replay
// the timeline.
void PlayableDirector::OnEnable() {
  if (awoken_) return;
  awoken_ = true;
  if (playOnAwake) Play();
}

double PlayableDirector::duration() const { return asset() ? asset()->duration : 0; }

// Only moves the clock; call Evaluate to pose the objects there. Negative times become 0, and
// there is no upper limit, so Play and Advance handle times past the end.
void PlayableDirector::setTime(double t) { time_ = std::max(0.0, t); }

// Returns the first binding for the track, or null when there is none or it holds no object.
// Callers check for null.
SceneObject* PlayableDirector::GetGenericBinding(const std::string& track) const {
  for (const DirectorBinding& b : bindings)
    if (b.track == track) return b.object.get();
  return nullptr;
}

// The cached clip bindings belong to the previous object, so they are dropped before the new one
// is stored.
void PlayableDirector::SetGenericBinding(const std::string& track, SceneObject* object) {
  clipBindings_.erase(track);
  for (DirectorBinding& b : bindings)
    if (b.track == track) {
      b.object = object;
      return;
    }
  bindings.push_back({track, object});
}

// Given the current asset, this is a plain Play and keeps the time, so a paused director resumes.
// For another asset, Stop comes before the swap so that post-playback works on the old tracks. The
// time is reset separately because Stop does nothing when already stopped.
void PlayableDirector::Play(TimelineAsset* a) {
  if (a != playableAsset.get()) {
    Stop();
    playableAsset = a;
    time_ = 0;
    clipBindings_.clear();
  }
  Play();
}

// Resuming from a pause only flips the state. A start from stopped also records what post-playback
// will need and poses the first frame at once. Without an asset nothing happens.
void PlayableDirector::Play() {
  const TimelineAsset* a = asset();
  if (!a) return;
  if (state_ == PlayState::Playing) return;
  if (state_ == PlayState::Paused) {
    state_ = PlayState::Playing;
    return;
  }
  // Finish rewinds to 0, so a stopped director gets here through setTime or an empty timeline.
  // Only Loop with a positive duration starts over.
  if (time_ >= a->duration) {
    if (extrapolationMode != DirectorWrapMode::Loop || a->duration <= 0) return;  // nothing left to run
    time_ = 0;
  }
  // Activity is recorded before Apply changes it, so that Revert can restore it. Resuming skips
  // this and keeps the original record.
  activeBefore_.clear();
  subtitleShown_.clear();
  for (const TimelineTrack& t : a->tracks) {
    if (t.type == TimelineTrackType::Activation)
      if (SceneObject* o = GetGenericBinding(t.name)) activeBefore_[t.name] = o->activeSelf();
    if (t.type == TimelineTrackType::Subtitle) subtitleShown_[t.name] = "";
  }
  // Set before Apply, because a subtitle listener called from there may pause or stop the
  // director, and a later assignment would overwrite that.
  state_ = PlayState::Playing;
  // Poses without firing cues. Those at the starting time come with the first Advance, whose range
  // includes its start.
  Apply(time_);
}

void PlayableDirector::Pause() {
  if (state_ == PlayState::Playing) state_ = PlayState::Paused;
}

void PlayableDirector::Resume() {
  if (state_ == PlayState::Paused) state_ = PlayState::Playing;
}

void PlayableDirector::Stop() {
  if (state_ == PlayState::Stopped) return;
  Finish();
}

// Works in any state and fires no audio or clip events.
void PlayableDirector::Evaluate() { Apply(time_); }

// The order matters: the state changes first, so a Stop made from a listener during post-playback
// returns early. The time is rewound before the stopped event, so a listener may call Play
// straight away and start from 0.
void PlayableDirector::Finish() {
  state_ = PlayState::Stopped;
  PostPlayback();
  time_ = 0;
  stopped.Invoke(this);
}

// Clears subtitles even on unbound tracks, so that listeners hear about it, then puts bound
// activation targets into their final state.
void PlayableDirector::PostPlayback() {
  const TimelineAsset* a = asset();
  if (!a) return;
  for (const TimelineTrack& t : a->tracks) {
    SceneObject* o = GetGenericBinding(t.name);
    // A line cut short by a skip does not stay on screen.
    if (t.type == TimelineTrackType::Subtitle) ShowSubtitle(t, "");
    if (t.type != TimelineTrackType::Activation || !o) continue;
    switch (t.postPlayback) {
      case ActivationPostPlayback::LeaveAsIs: break;
      case ActivationPostPlayback::Active: o->SetActive(true); break;
      case ActivationPostPlayback::Inactive: o->SetActive(false); break;
      case ActivationPostPlayback::Revert: {
        // An object bound only after Play started has no record, and is left as it is.
        auto it = activeBefore_.find(t.name);
        if (it != activeBefore_.end()) o->SetActive(it->second);
        break;
      }
    }
  }
}

// Apply calls this on each evaluation, so only a change of text goes further. The event fires even
// with no object bound, which lets a listener draw the captions itself.
void PlayableDirector::ShowSubtitle(const TimelineTrack& track, const std::string& text) {
  auto& shown = subtitleShown_[track.name];
  if (shown == text) return;
  // Stored before the event, so a listener that leads back here with the same text stops at the
  // check above.
  shown = text;
  if (SceneObject* o = GetGenericBinding(track.name)) {
    if (auto* label = o->GetComponent<Text>()) label->setText(text);
    else if (warnedEvents_.insert("text " + track.name).second)
      Log::Warning("Timeline \"" + asset()->id + "\": subtitle track \"" + track.name + "\" is bound to \"" +
                   o->name() + "\", which has no Text");
  }
  subtitleChanged.Invoke(track.name, text);
}

// Works out the state at t from the clips alone, not from the previous frame, so time may jump
// either way. Sounds and clip events are left to Cues.
void PlayableDirector::Apply(double t) {
  const TimelineAsset* a = asset();
  if (!a) return;
  const double end = a->duration;
  for (const TimelineTrack& track : a->tracks) {
    SceneObject* o = GetGenericBinding(track.name);
    switch (track.type) {
      case TimelineTrackType::Activation: {
        if (!o) break;
        // Overlapping ranges are combined. With a duration of 10, a range from 8 to 10 is still on
        // at t = 10 through the second test, while one from 4 to 6 is off at t = 6.
        bool on = false;
        for (const TimelineClip& c : track.clips)
          // At the timeline's very end a range that runs to the end still counts.
          on |= c.start <= t && (t < c.end() || (t >= end && c.end() >= end));
        o->SetActive(on);
        break;
      }
      case TimelineTrackType::Animation: {
        if (!o) break;
        // With clips in start order this ends as the latest one begun. It stays current through a
        // gap, which holds its last pose until the next clip starts.
        const TimelineClip* cur = nullptr;
        for (const TimelineClip& c : track.clips)
          if (c.start <= t) cur = &c;
        if (!cur || !cur->animation) break;  // before the first clip the object is left alone
        // Converts timeline time to clip time. For a clip from 2 to 5 at speed 2 with clipIn 0.5,
        // t = 4 gives (4 - 2) * 2 + 0.5 = 4.5; from t = 5 on it stays at 6.5. SampleTime then
        // wraps or clamps the result.
        double local = (std::min(t, cur->end()) - cur->start) * cur->speed + cur->clipIn;
        anim::ApplyClip(*cur->animation, o, anim::SampleTime(*cur->animation, local), false,
                        clipBindings_[track.name]);
        break;
      }
      case TimelineTrackType::Subtitle: {
        // Stays empty between lines, which clears the label. Where lines overlap, the later one in
        // the list is shown.
        std::string text;
        for (const TimelineClip& c : track.clips)
          if (c.start <= t && t < c.end()) text = c.text;
        ShowSubtitle(track, text);
        break;
      }
      case TimelineTrackType::Audio: break;  // cues fire as playback passes them
    }
  }
}

void PlayableDirector::PlayAudio(const TimelineTrack& track, const TimelineClip& c) {
  SceneObject* o = GetGenericBinding(track.name);
  if (!o) return;
  auto* source = o->GetComponent<AudioSource>();
  if (!source) {
    // insert reports true only the first time, so each warning is logged once. The "audio ", "text
    // " and "clip " prefixes keep the kinds apart in the shared set.
    if (warnedEvents_.insert("audio " + track.name).second)
      Log::Warning("Timeline \"" + asset()->id + "\": audio track \"" + track.name + "\" is bound to \"" +
                   o->name() + "\", which has no AudioSource");
    return;
  }
  // Clips from JSON arrive loaded. One built in code may carry only an id, which is then loaded
  // when the cue fires.
  AudioClip* clip = c.audio;
  if (!clip && !c.audioClip.empty()) {
    std::string why;
    clip = AudioClip::Load(c.audioClip, why);
    if (!clip) {
      if (warnedEvents_.insert("clip " + c.audioClip).second)
        Log::Warning("Timeline \"" + asset()->id + "\": " + why);
      return;
    }
  }
  if (clip) source->PlayOneShot(clip, c.volume);
}

// Audio starts and clip events passed between t0 and t1 ([t0, t1), or [t0, t1] at the end).
void PlayableDirector::Cues(double t0, double t1, bool includeEnd) {
  const TimelineAsset* a = asset();
  if (!a || t1 < t0) return;
  std::vector<const AnimationEvent*> passed;
  for (const TimelineTrack& track : a->tracks) {
    if (track.type == TimelineTrackType::Audio) {
      for (const TimelineClip& c : track.clips) {
        // For a step from 1 to 2 a cue at 1 plays, and one at 2 waits for the next step, so
        // neighbouring steps don't play it twice. At the timeline's end no step follows, so
        // includeEnd lets it play now.
        if (c.start < t0 || (c.start >= t1 && !(includeEnd && c.start <= t1))) continue;
        PlayAudio(track, c);
        // Sent even if the track has no object or no AudioSource.
        audioCue.Invoke(track.name, c.audioClip, c.volume);
      }
    } else if (track.type == TimelineTrackType::Animation) {
      SceneObject* o = GetGenericBinding(track.name);
      if (!o) continue;
      std::vector<anim::PendingEvent> events;
      for (const TimelineClip& c : track.clips) {
        if (!c.animation) continue;
        // Cuts the step down to the part inside this clip, then maps it to clip time. For a clip
        // starting at 2 with speed 2 and clipIn 0, a step from 1 to 3 becomes 2 to 3, which is 0
        // to 2 in the clip.
        double from = std::max(t0, c.start), to = std::min(t1, c.end());
        if (to <= from) continue;
        passed.clear();
        anim::CollectEvents(*c.animation, (from - c.start) * c.speed + c.clipIn, (to - c.start) * c.speed + c.clipIn,
                            passed);
        for (const AnimationEvent* e : passed) events.push_back({c.animation, e});
      }
      anim::FireEvents(o, events, warnedEvents_);
    }
  }
}

// Moves the clock by one frame. In each branch the time is set and the pose applied before the
// cues for the new position fire, so event methods see the current pose. Reaching the end is
// handled by the wrap mode.
void PlayableDirector::Advance(float dt) {
  if (state_ != PlayState::Playing || dt <= 0) return;
  const TimelineAsset* a = asset();
  if (!a) return;
  const double end = a->duration;
  double t0 = time_, t1 = t0 + dt;
  if (t1 < end) {
    time_ = t1;
    Apply(t1);
    Cues(t0, t1, false);
    return;
  }
  switch (extrapolationMode) {
    case DirectorWrapMode::None:
      time_ = end;
      Apply(end);
      Cues(t0, end, true);
      // A cue or subtitle listener may already have stopped or paused the director; finishing
      // again would send a second stopped event or override the pause.
      if (state_ == PlayState::Playing) Finish();
      break;
    case DirectorWrapMode::Hold:
      // The state stays Playing at the end. Without this return, cues placed exactly at the end
      // would fire again each frame.
      if (t0 >= end) return;
      time_ = end;
      Apply(end);
      Cues(t0, end, true);
      break;
    case DirectorWrapMode::Loop: {
      // The division below needs a positive length.
      if (end <= 0) return;
      Cues(t0, end, false);
      // Whole passes inside one frame (a timeline shorter than a frame) each cue once more.
      double over = t1 - end;
      // With a duration of 2, a time of 1.5 and a step of 5, t1 is 6.5 and over is 4.5, giving 2
      // whole passes and a new time of 0.5. Cues run for 1.5 to 2, twice for 0 to 2, then for 0 to
      // 0.5.
      double passes = std::floor(over / end);
      double t = over - passes * end;
      // The cap of 1000 passes bounds the work when the timeline is tiny compared with the step.
      // The new time is not affected by it.
      for (double i = 0; i < std::min(passes, 1000.0); ++i) Cues(0, end, false);
      time_ = t;
      Apply(t);
      Cues(0, t, false);
      break;
    }
  }
}

namespace anim {
void TimelineSystem::FrameUpdate(float dt) {
  // ForEach skips inactive and disabled directors, so their clocks stand still until they are
  // enabled again.
  ForEach([dt](PlayableDirector* d) { d->Advance(dt); });
}
}  // namespace anim

}  // namespace engine
