#pragma once
// What the direct network's full-screen formats share: an ordered list of ad unit ids
// worked through as a waterfall, the ready ad, and the reload after each show. The SDK's
// answers are queued to the main thread; an answer for a load that is no longer the current
// one is dropped.
#include <memory>
#include <string>
#include <vector>

#include "analytics/AnalyticsAdType.h"
#include "engine/object.h"
#include "engine/services.h"

class DirectFullScreenAd : public engine::Behaviour {
 public:
  std::shared_ptr<engine::DirectAd> AdView;  // the ready ad; set exactly when there is one
  std::vector<std::string> AdUnitID;         // waterfall order; [0] is reported to analytics
  int AdCount = 0;                           // index of the id being tried
  bool AdLoading = false;                    // loading, or loaded and not shown yet

  void Reflect(engine::Reflector& r) override;
  void OnDestroy() override;

  void LoadAd();
  bool HasAd() const { return AdView != nullptr; }

 protected:
  virtual engine::DirectFormat format() const = 0;
  virtual const char* formatName() const = 0;
  // The analytics kind of a paid impression; false for kinds analytics does not hear of.
  virtual bool AnalyticsType(AnalyticsAdType& type) const = 0;
  // Shows the ready ad (steps 1 and 2 of a show); false when there was none. `onReward`
  // is passed to the SDK for the rewarded kinds.
  bool ShowReady(std::function<void()> onReward, bool marksAdShown);
  void OnPaid(const engine::AdValue& value);

  int loadSerial_ = 0;  // which load an answer belongs to

 private:
  void OnLoadAnswer(int serial, std::shared_ptr<engine::DirectAd> ad, const std::string& error);
};

// A rewarded kind: the reward is flagged by the SDK's notification and run in the next frame
// step, once per show.
class DirectRewardedAd : public DirectFullScreenAd {
 public:
  std::function<void()> RewardHandle;  // the reward of the latest show

  void Update() override;
  void ShowAd(std::function<void()> reward);

 protected:
  virtual bool& rewardFlag() = 0;
  virtual bool marksAdShown() const = 0;

 private:
  int showSerial_ = 0;      // the show whose reward may still come
  bool rewardTaken_ = true;  // that show has given its reward already
};
