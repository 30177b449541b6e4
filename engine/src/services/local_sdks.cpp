/*
 * Simulates ad, remote configuration and analytics SDKs from a scripted configuration, and traces
 * what each one does. The calls queue events on the shared SimServices schedule. Tick runs the due
 * events on the main thread, first changing simulator state and then handing the collected
 * callbacks to one worker thread while it waits. Both ad simulators play full-screen ads through
 * PlayShow, and web fetches run on threads of their own whose answers Tick picks up. Events that
 * capture an object carry a lifetime token, a cancel flag or a strong reference, so they do not
 * run on a destroyed one.
 */
#include "local_sdks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "engine/time.h"
#include "engine/trace.h"
#include "http_fetch.h"

namespace engine {

namespace {

using Json = nlohmann::json;

void TraceAd(const std::string& network, const std::string& format, const std::string& unit,
             const std::string& op, Json extra = Json::object()) {
  Json fields = {{"network", network}, {"format", format}, {"unit", unit}, {"op", op}};
  // Extra fields are written last, so one named like a base field, such as "unit", replaces it.
  for (auto& [k, v] : extra.items()) fields[k] = v;
  Trace::Emit("ad", std::move(fields));
}

// Reads a scripted list by attempt number and repeats its last entry from then on: {false, true}
// gives false for index 0 and true for 1, 2 and 50. A negative index counts as 0. The list must
// hold at least one entry.
template <class T>
T Pick(const std::vector<T>& list, int index) {
  return list[std::min<size_t>(static_cast<size_t>(std::max(index, 0)), list.size() - 1)];
}

const char* OutcomeName(ShowOutcome o) {
  switch (o) {
    case ShowOutcome::Complete: return "complete";
    case ShowOutcome::EarlyClose: return "early_close";
    case ShowOutcome::Fail: return "fail";
  }
  return "complete";
}

const char* MediationFormatCode(const std::string& format) {
  if (format == "interstitial") return "INTER";
  if (format == "rewarded") return "REWARDED";
  if (format == "banner") return "BANNER";
  if (format == "mrec") return "MREC";
  // Any format not named above ends up here, so a new format needs its own line.
  return "APPOPEN";
}

const char* DirectFormatName(DirectFormat f) {
  switch (f) {
    case DirectFormat::Interstitial: return "interstitial";
    case DirectFormat::Rewarded: return "rewarded";
    case DirectFormat::RewardedInterstitial: return "rewarded_interstitial";
    case DirectFormat::AppOpen: return "app_open";
  }
  return "interstitial";
}

bool IsRewardedFormat(const std::string& format) {
  return format == "rewarded" || format == "rewarded_interstitial";
}

// A full-screen show as both simulators play it: the impression's revenue at once, then the
// end after the display time (with the reward when watched to the end) or the early close.
struct ShowPlan {
  std::string network, format, unit;
  AdUnitScript script;  // a copy: the configuration may change while the ad shows
  ShowOutcome outcome = ShowOutcome::Complete;
  std::weak_ptr<void> owner;
  std::function<void()> revenue;         // worker thread
  std::function<void()> reward;          // worker thread; empty for kinds without one
  std::function<void()> ended;           // worker thread: the SDK's "hidden"
  std::function<void()> onEndMain;       // main thread: the simulator's state
};

// Plays one show as a chain of scheduled events that share a cancel flag. The plan is taken by
// value and copied into the events, since they run after this function has returned.
void PlayShow(ShowPlan plan) {
  SimServices& sim = SimServices::Get();
  const AdUnitScript& script = plan.script;
  TraceAd(plan.network, plan.format, plan.unit, "show", {{"outcome", OutcomeName(plan.outcome)}});
  // A failed show puts nothing on screen and queues no revenue or reward. After 0.1 s the
  // simulator state is still released and the end callback still runs, so a game waiting for the
  // ad to close can go on.
  if (plan.outcome == ShowOutcome::Fail) {
    sim.Schedule(0.1, {0,
                       [plan] {
                         TraceAd(plan.network, plan.format, plan.unit, "display_failed");
                         if (plan.onEndMain) plan.onEndMain();
                       },
                       plan.ended, nullptr, plan.owner});
    return;
  }
  // Shared by the revenue, reward and end events below. Tick looks at it when an event falls due,
  // so setting it once drops all of them that are still queued.
  auto cancelled = std::make_shared<bool>(false);
  bool complete = plan.outcome == ShowOutcome::Complete;
  // An early close cannot come after the natural end: closeAfter 5 with displayTime 30 lasts 5 s,
  // while closeAfter 40 lasts 30 s.
  double duration = complete ? script.displayTime : std::min(script.closeAfter, script.displayTime);
  SimServices::ScreenEntry entry;
  entry.ad.network = plan.network;
  entry.ad.format = plan.format;
  entry.ad.unit = plan.unit;
  entry.ad.fullScreen = true;
  entry.until = sim.Now() + duration;
  // Common end for a full run and an early close. It runs as an event's main-thread step, so the
  // entry is gone and the state released before the end callback is sent.
  auto finish = [plan, &sim](int id, const char* how) {
    TraceAd(plan.network, plan.format, plan.unit, "hidden", {{"outcome", how}});
    sim.RemoveFromScreen(id);
    if (plan.onEndMain) plan.onEndMain();
  };
  int screenId = sim.AddToScreen(std::move(entry));
  // The player's close (desktop overlay): the end comes now and without a reward.
  auto closeEarly = [plan, cancelled, finish, screenId, &sim] {
    // Makes a second close harmless: without it each click would queue another end for the same
    // ad.
    if (*cancelled) return;
    *cancelled = true;
    // This event gets no cancel flag, because the shared one has just been set and would drop it
    // too. Going through the schedule keeps the end callback on the worker thread.
    sim.Schedule(0, {0, [finish, screenId] { finish(screenId, "early_close"); }, plan.ended, nullptr, plan.owner});
  };
  sim.SetCloseEarly(screenId, closeEarly);

  double revenue = script.revenue;
  // Due at once but run by Tick, not inside the caller's show call.
  sim.Schedule(0, {0,
                   [plan, revenue] {
                     TraceAd(plan.network, plan.format, plan.unit, "revenue",
                             {{"revenue", revenue}, {"source", plan.script.network}});
                   },
                   plan.revenue, cancelled, plan.owner});
  // The reward and the end below fall due at the same moment, so only the order of these two
  // Schedule calls can put the reward first.
  if (complete && plan.reward)
    sim.Schedule(duration, {0, [plan] { TraceAd(plan.network, plan.format, plan.unit, "reward"); }, plan.reward,
                            cancelled, plan.owner});
  sim.Schedule(duration, {0, [finish, screenId, complete] { finish(screenId, complete ? "complete" : "early_close"); },
                          plan.ended, cancelled, plan.owner});
}

// The simulators' SDK thread: it runs one batch of notifications at a time while the main
// thread waits. It lives for the whole program (never destroyed, since it may be waiting
// when the program ends).
class Worker {
 public:
  static Worker& Get() {
    static Worker* worker = new Worker();
    return *worker;
  }

  // Hands over a pointer, not a copy; the batch stays valid because the caller blocks here until
  // it is finished. There is one slot, so batches must come one at a time, and a job must not call
  // this itself: the worker would wait for its own batch.
  void RunAndWait(std::vector<std::function<void()>>& jobs) {
    std::unique_lock lock(mutex_);
    jobs_ = &jobs;
    pending_ = true;
    // Both sides wait on the same condition variable, each with its own predicate on pending_.
    wake_.notify_all();
    wake_.wait(lock, [this] { return !pending_; });
  }

 private:
  Worker() { std::thread([this] { Loop(); }).detach(); }

  void Loop() {
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [this] { return pending_; });
      std::vector<std::function<void()>>* jobs = jobs_;
      // The jobs run without the lock. pending_ stays true meanwhile, so a caller that wakes by
      // chance goes back to waiting and leaves the batch alone.
      lock.unlock();
      for (auto& job : *jobs) job();
      lock.lock();
      pending_ = false;
      wake_.notify_all();
    }
  }

  std::mutex mutex_;
  std::condition_variable wake_;
  std::vector<std::function<void()>>* jobs_ = nullptr;
  bool pending_ = false;
};

}  // namespace

// ---- the shared clock and schedule ----

SimServices& SimServices::Get() {
  static SimServices sim;
  return sim;
}

double SimServices::Now() const { return Time::unscaledTime; }

void SimServices::Reset() {
  // Comes first so that no request thread is still running when the state is cleared. It can block
  // until the running requests finish or time out. nextScreenId_ is left alone, so an id from
  // before the reset does not match a later entry.
  TakeUpHttp(true);
  config_ = ServicesConfig{};
  events_.clear();
  screen_.clear();
}

// Negative delays count as zero. Nothing runs here: even an event due now waits for Tick, or for
// the rest of the current one when another event's main-thread step queued it.
void SimServices::Schedule(double delay, Event event) {
  event.due = Now() + std::max(0.0, delay);
  events_.emplace(event.due, std::move(event));
}

// Works in two phases: it applies every due event on the main thread, then sends the collected
// callbacks as one batch. A callback therefore sees the state after the whole batch, not just
// after its own event.
void SimServices::Tick() {
  TakeUpHttp(false);
  std::vector<std::function<void()>> notifications;
  // Applying an event may schedule another that is due at once; it runs in this tick too.
  for (int guard = 0; guard < 100000 && !events_.empty(); ++guard) {
    auto it = events_.begin();
    // The small tolerance absorbs rounding in summed times: an event due at 0.30000000000000004
    // runs when the clock reads 0.3.
    if (it->first > Now() + 1e-9) break;
    Event e = std::move(it->second);
    // Moved out and erased before it is applied, since applying it may add events to the same
    // container.
    events_.erase(it);
    // Checked when the event falls due, so a flag set or an owner destroyed after scheduling still
    // stops it. An event without an owner skips the owner test.
    if (e.cancelled && *e.cancelled) continue;
    if (e.owner && e.owner->expired()) continue;
    if (e.apply) e.apply();
    if (e.notify) notifications.push_back(std::move(e.notify));
  }
  if (notifications.empty()) return;
  // Real SDKs call back from threads of their own; so do these, one batch per frame, while
  // the main thread waits so that runs repeat.
  Worker::Get().RunAndWait(notifications);
}

std::vector<AdOnScreen> SimServices::OnScreen() const {
  std::vector<AdOnScreen> out;
  for (auto& [id, e] : screen_) {
    AdOnScreen ad = e.ad;
    // Worked out per call for full-screen ads. It is held at 0 because an entry can pass its end
    // time before Tick removes it.
    if (ad.fullScreen) ad.remaining = std::max(0.0, e.until - Now());
    out.push_back(ad);
  }
  return out;
}

int SimServices::AddToScreen(ScreenEntry entry) {
  int id = nextScreenId_++;
  screen_[id] = std::move(entry);
  return id;
}

void SimServices::SetCloseEarly(int id, std::function<void()> close) {
  auto it = screen_.find(id);
  // An id that has already left the screen is ignored.
  if (it != screen_.end()) it->second.closeEarly = std::move(close);
}

void SimServices::RemoveFromScreen(int id) { screen_.erase(id); }

// Closes at most one ad per call. The entry stays until Tick runs the queued end, and a repeated
// call on it is stopped by the cancel flag.
void SimServices::CloseFullScreen() {
  for (auto& [id, e] : screen_)
    if (e.ad.fullScreen && e.closeEarly) {
      // Called through a copy, so the function stays alive even if its entry is erased during the
      // call.
      auto close = e.closeEarly;
      close();
      return;
    }
}

void SimServices::StartHttp(const std::string& url, double timeout, std::function<void(const HttpResult&)> onDone) {
  Http h;
  h.result = std::make_shared<HttpResult>();
  h.mutex = std::make_shared<std::mutex>();
  h.onDone = std::move(onDone);
  // The thread captures shared pointers to the result and its mutex, not the Http entry, because
  // entries move when http_ grows or shrinks. The body limit is 1 << 20, that is 1,048,576 bytes.
  h.thread = std::thread([url, timeout, result = h.result, mutex = h.mutex] {
    HttpResponse r = HttpGet(url, timeout, 1 << 20);
    std::lock_guard lock(*mutex);
    result->ok = r.ok;
    result->body = std::move(r.body);
    result->error = std::move(r.error);
    // Set under the same lock as the data, so a reader that sees done also sees the complete
    // answer.
    result->done = true;
  });
  http_.push_back(std::move(h));
}

// With wait false it takes up finished requests and skips the rest; with wait true it joins every
// thread and discards the answers.
void SimServices::TakeUpHttp(bool wait) {
  for (size_t i = 0; i < http_.size();) {
    Http& h = http_[i];
    bool done;
    {
      std::lock_guard lock(*h.mutex);
      done = h.result->done;
    }
    if (!done && !wait) {
      ++i;
      continue;
    }
    h.thread.join();
    // The result and callback are taken out before the erase, which invalidates h, and the
    // callback runs last because it may start another request and change http_. The index stays
    // put, since the next entry slides into this place.
    HttpResult result = *h.result;
    auto onDone = std::move(h.onDone);
    http_.erase(http_.begin() + static_cast<long>(i));
    // A reset drops the answer; otherwise it is taken up on the main thread.
    if (!wait && onDone) onDone(result);
  }
}

void LocalServicesTick() { SimServices::Get().Tick(); }

// ---- mediation ----

void LocalMediationSdk::SetHasUserConsent(bool consent) {
  consent_ = consent;
  TraceAd("mediation", "", "", "consent", {{"consent", consent}});
}

void LocalMediationSdk::SetSdkKey(const std::string& key) {
  TraceAd("mediation", "", "", "sdk_key", {{"key", key}});
}

void LocalMediationSdk::InitializeSdk() {
  TraceAd("mediation", "", "", "initialize", {{"consent", consent_ ? Json(*consent_) : Json(nullptr)}});
  // Repeated calls are traced but start nothing, so the initialized callback is queued once.
  if (initStarted_) return;
  initStarted_ = true;
  SimServices& sim = SimServices::Get();
  sim.Schedule(sim.config().mediation.initDelay,
               {0,
                [this] {
                  initialized_ = true;
                  TraceAd("mediation", "", "", "initialized", {{"consent", consent_ ? Json(*consent_) : Json(nullptr)}});
                },
                [cb = callbacks_.initialized] {
                  if (cb) cb();
                },
                nullptr, life_});
}

// Moves a unit from Idle to Loading, and after the delay to Ready or back to Idle. A request made
// before initialization is dropped, not queued, so the caller has to ask again.
void LocalMediationSdk::Load(const char* format, const std::string& unit) {
  Unit& u = UnitOf(format, unit);
  if (!initialized_) {
    TraceAd("mediation", format, unit, "load", {{"outcome", "not_initialized"}});
    return;
  }
  if (u.state == State::Showing) {
    // Asked while its ad is on screen: the next one loads once that ad has closed.
    u.reloadAfterShow = true;
    TraceAd("mediation", format, unit, "load", {{"outcome", "after_show"}});
    return;
  }
  if (u.state != State::Idle) {
    TraceAd("mediation", format, unit, "load", {{"outcome", "busy"}});
    return;
  }
  TraceAd("mediation", format, unit, "load");
  SimServices& sim = SimServices::Get();
  const AdUnitScript& script = sim.config().mediation.Unit(unit);
  // The counter advances only for loads that really start; busy or refused requests use up no
  // script entry. With fill {false, true} the first real load fails and the second succeeds.
  bool fill = Pick(script.fill, u.loads++);
  u.state = State::Loading;
  std::string f = format;
  // The event captures this, so it carries life_: once that token is gone, Tick discards the
  // event.
  sim.Schedule(script.loadDelay, {0,
                                  [this, f, unit, fill] {
                                    UnitOf(f.c_str(), unit).state = fill ? State::Ready : State::Idle;
                                    TraceAd("mediation", f, unit, fill ? "loaded" : "load_failed");
                                  },
                                  nullptr, nullptr, life_});
}

bool LocalMediationSdk::Ready(const char* format, const std::string& unit) {
  bool ready = initialized_ && UnitOf(format, unit).state == State::Ready;
  TraceAd("mediation", format, unit, "is_ready", {{"outcome", ready}});
  return ready;
}

// Uses up a ready ad: the unit stays Showing until the plan's main-thread end step makes it Idle,
// and another load is needed before the next show.
void LocalMediationSdk::Show(const char* format, const std::string& unit) {
  Unit& u = UnitOf(format, unit);
  if (!initialized_ || u.state != State::Ready) {
    TraceAd("mediation", format, unit, "show", {{"outcome", "not_ready"}});
    return;
  }
  SimServices& sim = SimServices::Get();
  const AdUnitScript& script = sim.config().mediation.Unit(unit);
  u.state = State::Showing;
  std::string f = format;
  ShowPlan plan;
  plan.network = "mediation";
  plan.format = f;
  plan.unit = unit;
  plan.script = script;
  // Counts started shows only, so a refused call does not advance the scripted outcomes.
  plan.outcome = Pick(script.show, u.shows++);
  plan.owner = life_;
  MediationAdInfo info{script.network, MediationFormatCode(f), script.revenue};
  plan.revenue = [cb = callbacks_.revenuePaid, unit, info] {
    if (cb) cb(unit, info);
  };
  // Other formats leave the reward empty, and PlayShow then queues no reward event.
  if (f == "rewarded")
    plan.reward = [cb = callbacks_.rewardReceived, unit] {
      if (cb) cb(unit);
    };
  auto hidden = f == "interstitial" ? callbacks_.interstitialHidden
                : f == "rewarded"   ? callbacks_.rewardedHidden
                                    : std::function<void(const std::string&)>();
  // Formats without a hidden handler get an empty function, which is tested before the call.
  plan.ended = [hidden, unit] {
    if (hidden) hidden(unit);
  };
  // Runs before the hidden callback of the same event, so a game that loads again from that
  // handler finds the unit Idle, or already Loading if a load was asked for during the show.
  plan.onEndMain = [this, f, unit] {
    Unit& ended = UnitOf(f.c_str(), unit);
    ended.state = State::Idle;
    if (ended.reloadAfterShow) {
      // Cleared before loading, so one request made during a show leads to one load.
      ended.reloadAfterShow = false;
      Load(f.c_str(), unit);
    }
  };
  PlayShow(std::move(plan));
}

void LocalMediationSdk::CreateView(const char* format, const std::string& unit, AdPosition position) {
  TraceAd("mediation", format, unit, "create", {{"position", static_cast<int>(position)}});
  // Only records the view; nothing reaches the screen until ShowView. The position is read when
  // the ad arrives, so a later CreateView can still move a pending one.
  Unit& u = UnitOf(format, unit);
  u.created = true;
  u.position = position;
}

void LocalMediationSdk::SetBannerExtraParameter(const std::string& unit, const std::string& key,
                                                const std::string& value) {
  TraceAd("mediation", "banner", unit, "extra", {{"key", key}, {"value", value}});
}

void LocalMediationSdk::ShowView(const char* format, const std::string& unit) {
  Unit& u = UnitOf(format, unit);
  if (!u.created || u.visible) {
    TraceAd("mediation", format, unit, "show", {{"outcome", u.visible ? "already_shown" : "no_view"}});
    return;
  }
  TraceAd("mediation", format, unit, "show");
  u.visible = true;
  SimServices& sim = SimServices::Get();
  const AdUnitScript& script = sim.config().mediation.Unit(unit);
  bool fill = Pick(script.fill, u.loads++);
  std::string f = format;
  MediationAdInfo info{script.network, MediationFormatCode(f), script.revenue};
  sim.Schedule(script.loadDelay,
               {0,
                [this, f, unit, fill, info] {
                  Unit& v = UnitOf(f.c_str(), unit);
                  // HideView may have been called during the load delay; checking on arrival keeps
                  // a hidden view from appearing on screen.
                  if (!v.visible) return;
                  if (!fill) {
                    TraceAd("mediation", f, unit, "load_failed");
                    return;
                  }
                  SimServices::ScreenEntry e;
                  e.ad = {"mediation", f, unit, false, 0.0, v.position};
                  v.screenId = SimServices::Get().AddToScreen(std::move(e));
                  TraceAd("mediation", f, unit, "revenue", {{"revenue", info.revenue}, {"source", info.networkName}});
                },
                [this, f, unit, fill, info, cb = callbacks_.revenuePaid] {
                  if (fill && cb) cb(unit, info);
                },
                nullptr, life_});
}

// Keeps the view created, so ShowView can bring it back without another CreateView. A screenId of
// 0 means that no entry is on screen.
void LocalMediationSdk::HideView(const char* format, const std::string& unit) {
  TraceAd("mediation", format, unit, "hide");
  Unit& u = UnitOf(format, unit);
  u.visible = false;
  if (u.screenId) SimServices::Get().RemoveFromScreen(u.screenId);
  u.screenId = 0;
}

// ---- direct network ----

class SimDirectAd : public DirectAd, public std::enable_shared_from_this<SimDirectAd> {
 public:
  SimDirectAd(DirectFormat format, std::string unit, std::shared_ptr<std::map<std::string, int>> shows)
      : format_(format), unit_(std::move(unit)), shows_(std::move(shows)) {}
  const std::string& unit() const override { return unit_; }

  // An ad object can be shown once: shown_ is never cleared, so another show needs another load.
  void Show(std::function<void()> onReward) override {
    const std::string format = DirectFormatName(format_);
    if (shown_) {
      TraceAd("direct", format, unit_, "show", {{"outcome", "already_shown"}});
      return;
    }
    shown_ = true;
    SimServices& sim = SimServices::Get();
    const AdUnitScript& script = sim.config().direct.Unit(unit_);
    // The plan's revenue callback holds this strong reference, so the ad lives until its queued
    // events are done, even if the game drops its own pointer.
    auto self = shared_from_this();
    ShowPlan plan;
    plan.network = "direct";
    plan.format = format;
    plan.unit = unit_;
    plan.script = script;
    // The count is kept per format and unit in a map shared by ad objects, so the script advances
    // from one loaded ad to the next instead of restarting with each.
    plan.outcome = Pick(script.show, (*shows_)[format + "/" + unit_]++);
    plan.owner = self;
    // Converts to millionths by rounding, not cutting off: a revenue of 0.0123 becomes 12300.
    AdValue value{std::llround(script.revenue * 1000000.0), script.currency};
    plan.revenue = [self, value] {
      if (self->paid) self->paid(value);
    };
    // A reward callback given for a format without rewards is dropped here.
    if (IsRewardedFormat(format) && onReward) plan.reward = onReward;
    PlayShow(std::move(plan));
  }

 private:
  DirectFormat format_;
  std::string unit_;
  std::shared_ptr<std::map<std::string, int>> shows_;
  bool shown_ = false;
};

class SimBannerView : public BannerView, public std::enable_shared_from_this<SimBannerView> {
 public:
  SimBannerView(std::string unit, AdSize size, AdPosition position, std::shared_ptr<std::map<std::string, int>> loads)
      : unit_(std::move(unit)), size_(size), position_(position), loads_(std::move(loads)) {}

  void Load() override {
    TraceAd("direct", "banner", unit_, "load", {{"size", {size_.width, size_.height}}, {"position", static_cast<int>(position_)}});
    if (destroyed_) return;
    SimServices& sim = SimServices::Get();
    const AdUnitScript& script = sim.config().direct.Unit(unit_);
    bool fill = Pick(script.fill, (*loads_)["banner/" + unit_]++);
    auto self = shared_from_this();
    AdValue value{std::llround(script.revenue * 1000000.0), script.currency};
    // Each load gets a flag of its own, which Destroy sets to stop the load while it is pending.
    cancelled_ = std::make_shared<bool>(false);
    // The callbacks hold the view strongly, so it survives the delay even if the caller lets go of
    // it. That is why no owner is passed and the cancel flag does the stopping.
    sim.Schedule(script.loadDelay,
                 {0,
                  [self, fill, value] {
                    if (!fill) {
                      TraceAd("direct", "banner", self->unit_, "load_failed");
                      return;
                    }
                    TraceAd("direct", "banner", self->unit_, "loaded");
                    SimServices::ScreenEntry e;
                    e.ad = {"direct", "banner", self->unit_, false, 0.0, self->position_};
                    self->screenId_ = SimServices::Get().AddToScreen(std::move(e));
                    // Traced in currency units, so the micros are divided back: 12300 is shown as
                    // 0.0123.
                    TraceAd("direct", "banner", self->unit_, "revenue", {{"revenue", value.valueMicros / 1e6}});
                  },
                  [self, fill, value] {
                    if (!fill) {
                      if (self->loadFailed) self->loadFailed("No fill");
                      return;
                    }
                    if (self->loaded) self->loaded();
                    if (self->paid) self->paid(value);
                  },
                  cancelled_, {}});
  }

  void Destroy() override {
    // A second Destroy does nothing, and a later Load is traced but has no effect.
    if (destroyed_) return;
    destroyed_ = true;
    TraceAd("direct", "banner", unit_, "destroy");
    if (cancelled_) *cancelled_ = true;
    if (screenId_) SimServices::Get().RemoveFromScreen(screenId_);
    screenId_ = 0;
  }

 private:
  std::string unit_;
  AdSize size_;
  AdPosition position_;
  std::shared_ptr<std::map<std::string, int>> loads_;
  std::shared_ptr<bool> cancelled_;
  bool destroyed_ = false;
  int screenId_ = 0;
};

void LocalDirectAdsSdk::Load(DirectFormat format, const std::string& unit,
                             std::function<void(std::shared_ptr<DirectAd>, const std::string&)> done) {
  const std::string f = DirectFormatName(format);
  TraceAd("direct", f, unit, "load");
  SimServices& sim = SimServices::Get();
  const AdUnitScript& script = sim.config().direct.Unit(unit);
  bool fill = Pick(script.fill, (*loads_)[f + "/" + unit]++);
  // The outcome is fixed and the ad built now, but the caller gets it only after the load delay;
  // without fill it receives a null pointer and the text "No fill".
  auto ad = fill ? std::make_shared<SimDirectAd>(format, unit, shows_) : nullptr;
  sim.Schedule(script.loadDelay, {0, [f, unit, fill] { TraceAd("direct", f, unit, fill ? "loaded" : "load_failed"); },
                                  [done, ad, fill] {
                                    if (done) done(ad, fill ? "" : "No fill");
                                  },
                                  nullptr, life_});
}

std::shared_ptr<BannerView> LocalDirectAdsSdk::CreateBanner(const std::string& unit, AdSize size, AdPosition position) {
  TraceAd("direct", "banner", unit, "create");
  return std::make_shared<SimBannerView>(unit, size, position, loads_);
}

// ---- remote configuration ----

void LocalRemoteConfig::SetConfigSettings(long long fetchTimeoutMs, long long minimumFetchIntervalMs) {
  TraceAd("remote_config", "", "", "settings",
          {{"fetchTimeoutMs", fetchTimeoutMs}, {"minimumFetchIntervalMs", minimumFetchIntervalMs}});
}

void LocalRemoteConfig::SetDefaultsAsync(const std::vector<std::pair<std::string, nlohmann::json>>& defaults,
                                         std::function<void()> done) {
  Json map = Json::object();
  Json inOrder = Json::array();  // the trace keeps the order they were given in
  for (auto& [k, v] : defaults) {
    // When a key is given twice the last value wins here, while the ordered list for the trace
    // keeps both.
    map[k] = v;
    inOrder.push_back({k, v});
  }
  // Replaces the earlier defaults as a whole and takes effect at once; only the done callback
  // waits for the next Tick.
  defaults_ = map;
  TraceAd("remote_config", "", "", "set_defaults", {{"defaults", inOrder}});
  SimServices::Get().Schedule(0, {0, [] { TraceAd("remote_config", "", "", "defaults_set"); },
                                  [done] {
                                    if (done) done();
                                  },
                                  nullptr, life_});
}

// Returns a pending operation at once, which FetchDone completes later on the main thread. The
// cache time is only traced: every call goes to its source.
std::shared_ptr<PendingOperation> LocalRemoteConfig::FetchAsync(double cacheExpirationSeconds) {
  SimServices& sim = SimServices::Get();
  const RemoteScript& remote = sim.config().remote;
  auto op = std::make_shared<PendingOperation>();
  // Indexed by the numeric value of the source, so the order must match the enumeration.
  static const char* kSources[] = {"none", "values", "file", "url"};
  TraceAd("remote_config", "", "", "fetch",
          {{"cacheExpiration", cacheExpirationSeconds}, {"source", kSources[static_cast<int>(remote.source)]}});
  std::weak_ptr<void> life = life_;
  auto fail = [this, op](const std::string& why) { FetchDone(op, std::nullopt, why); };
  // The scripted failure outranks the source, so it also applies when values, a file or a url are
  // set.
  if (remote.fail || remote.source == RemoteScript::Source::None) {
    std::string why = remote.fail ? "the fetch failed" : "no remote source (no network)";
    sim.Schedule(remote.fetchDelay, {0, [fail, why] { fail(why); }, nullptr, nullptr, life});
  } else if (remote.source == RemoteScript::Source::Values) {
    // Copied now, so later configuration changes do not affect this fetch. A file source differs:
    // its path is fixed now but its content is read when the delay is over.
    Json values = remote.values;
    sim.Schedule(remote.fetchDelay, {0, [this, op, values] { FetchDone(op, values, ""); }, nullptr, nullptr, life});
  } else if (remote.source == RemoteScript::Source::File) {
    std::filesystem::path file = remote.file;
    sim.Schedule(remote.fetchDelay, {0,
                                     [this, op, file] {
                                       std::ifstream in(file, std::ios::binary);
                                       if (!in) {
                                         FetchDone(op, std::nullopt, "cannot read " + file.string());
                                         return;
                                       }
                                       std::stringstream text;
                                       text << in.rdbuf();
                                       std::string error;
                                       auto values = ParseRemoteValues(text.str(), error);
                                       // The text is passed even when parsing succeeds; FetchDone
                                       // uses it only when there are no values.
                                       FetchDone(op, values, file.string() + ": " + error);
                                     },
                                     nullptr, nullptr, life});
  } else {
    std::string url = remote.url;
    // A web fetch bypasses the schedule, so fetchDelay does not apply, and Tick's owner check does
    // not cover it. The lifetime is therefore tested by hand before this is touched.
    sim.StartHttp(url, remote.timeout, [this, op, url, life](const SimServices::HttpResult& r) {
      if (life.expired()) return;
      if (!r.ok) {
        FetchDone(op, std::nullopt, url + ": " + r.error);
        return;
      }
      std::string error;
      auto values = ParseRemoteValues(r.body, error);
      FetchDone(op, values, url + ": " + error);
    });
  }
  return op;
}

// Fetched values are only set aside; GetValue does not see them until ActivateAsync runs. A failed
// fetch leaves earlier ones waiting, and Complete receives true for failure.
void LocalRemoteConfig::FetchDone(const std::shared_ptr<PendingOperation>& op, std::optional<nlohmann::json> values,
                                  const std::string& error) {
  if (values) {
    fetched_ = *values;
    TraceAd("remote_config", "", "", "fetched", {{"values", *values}});
  } else {
    TraceAd("remote_config", "", "", "fetch_failed", {{"outcome", error}});
  }
  op->Complete(!values.has_value());
}

void LocalRemoteConfig::ActivateAsync(std::function<void(bool)> done) {
  TraceAd("remote_config", "", "", "activate");
  // Carries the result from the main-thread step to the callback on the worker thread; both run
  // after this function has returned.
  auto changed = std::make_shared<bool>(false);
  SimServices::Get().Schedule(0, {0,
                                  [this, changed] {
                                    *changed = fetched_.has_value();
                                    if (fetched_) active_ = *fetched_;
                                    // Clearing the fetched set makes a second activation without a
                                    // new fetch report false, while the active values stay.
                                    fetched_.reset();
                                    TraceAd("remote_config", "", "", "activated", {{"changed", *changed}});
                                  },
                                  [done, changed] {
                                    if (done) done(*changed);
                                  },
                                  nullptr, life_});
}

ConfigValue LocalRemoteConfig::GetValue(const std::string& key) {
  // Activated values win over defaults, key by key. An unknown key gives null, which ConfigValue
  // reads as false or 0.0.
  Json value = active_.contains(key) ? active_[key] : defaults_.contains(key) ? defaults_[key] : Json();
  TraceAd("remote_config", "", key, "get_value", {{"outcome", value}});
  return ConfigValue(value);
}

// ---- remote services, session analytics, attribution ----

void LocalRemoteServices::CheckAndFixDependenciesAsync(std::function<void(const std::string&)> done) {
  TraceAd("remote_services", "", "", "check_dependencies");
  SimServices& sim = SimServices::Get();
  // The status is copied when the check starts, so a configuration change during the delay does
  // not alter the answer.
  std::string status = sim.config().bootstrap.status;
  sim.Schedule(sim.config().bootstrap.delay,
               {0, [status] { TraceAd("remote_services", "", "", "dependencies", {{"outcome", status}}); },
                [done, status] {
                  if (done) done(status);
                },
                nullptr, life_});
}

void LocalRemoteServices::SetAnalyticsCollectionEnabled(bool enabled) {
  TraceAd("remote_services", "", "", "collection", {{"enabled", enabled}});
}

void LocalRemoteServices::LogEvent(const std::string& name, const nlohmann::json& params) {
  // The "sdk" field tells these entries from those of the event analytics simulator, which uses
  // the same trace category.
  Trace::Emit("analytics", {{"sdk", "remote_services"}, {"name", name}, {"params", params}});
}

void LocalSessionAnalytics::Initialize() {
  TraceAd("session_analytics", "", "", "initialize");
  initialized_ = true;
}

void LocalAttribution::TrackAdRevenue(const AdRevenue& revenue) {
  TraceAd("attribution", "", "", "ad_revenue",
          {{"monetizationNetwork", revenue.monetizationNetwork},
           {"mediationNetwork", revenue.mediationNetwork},
           {"revenue", std::isfinite(revenue.revenue) ? Json(revenue.revenue) : Json(nullptr)},
           {"currency", revenue.currency},
           {"extra", revenue.extra}});
}

// ---- values ----

bool ConfigValue::BooleanValue() const {
  if (value_.is_boolean()) return value_.get<bool>();
  // Any number other than zero is true, so 0.5 counts as true.
  if (value_.is_number()) return value_.get<double>() != 0.0;
  if (value_.is_string()) {
    std::string t = value_.get<std::string>();
    // The cast through unsigned char is needed because tolower is undefined for negative values,
    // which bytes above 127 can be.
    for (char& c : t) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // The whole text must match: "TRUE" and "On" are true, while "1.0" and " true" are false.
    return t == "true" || t == "1" || t == "yes" || t == "on";
  }
  return false;
}

double ConfigValue::DoubleValue() const {
  if (value_.is_boolean()) return value_.get<bool>() ? 1.0 : 0.0;
  if (value_.is_number()) return value_.get<double>();
  if (value_.is_string()) {
    const std::string t = value_.get<std::string>();
    char* end = nullptr;
    double d = std::strtod(t.c_str(), &end);
    // Accepts a leading number and ignores what follows: "3.5s" gives 3.5. When nothing was read,
    // as with "abc", end still points at the start and the result is 0.0.
    return end != t.c_str() ? d : 0.0;
  }
  return 0.0;
}

}  // namespace engine
