#pragma once
// A banner of the direct network (the banner and the medium rectangle are two of these).
// It works through its unit ids as a waterfall; the SDK shows a loaded banner by itself.
#include <memory>
#include <string>
#include <vector>

#include "engine/object.h"
#include "engine/services.h"

class BannerAd : public engine::Behaviour {
 public:
  std::shared_ptr<engine::BannerView> AdView;  // the banner view, loading or shown
  std::vector<std::string> AdUnitID;           // waterfall order
  int AdCount = 0;
  bool AdLoading = false;  // loading or showing: further shows are ignored until a hide
  engine::AdSize BannerSize = engine::AdSize::SmartBanner();
  engine::AdPosition BannerPos = engine::AdPosition::Top;
  bool AdHideCalled = false;

  void Reflect(engine::Reflector& r) override;
  void OnDestroy() override;

  void ShowAd(engine::AdPosition position, engine::AdSize size);
  void HideAd();
  void LoadAd();

 private:
  void DestroyView();
  void OnLoaded(int serial);
  void OnLoadFailed(int serial);
  int serial_ = 0;  // which view an answer belongs to
};
