/*
 * Loads one banner view at a time, stepping through the configured ids when a load fails. ShowAd
 * stores size and position and starts at the first id; SDK answers are posted to the main thread
 * and matched to the current view by serial number. HideAd tears the view down and makes the next
 * ShowAd possible.
 */
#include "ads/BannerAd.h"

#include "ads/AdNetworkNames.h"
#include "engine/reflect.h"

void BannerAd::Reflect(engine::Reflector& r) {
  r.field("AdUnitID", AdUnitID);  // ad unit ids in waterfall order
}

void BannerAd::OnDestroy() { DestroyView(); }

void BannerAd::ShowAd(engine::AdPosition position, engine::AdSize size) {
  // AdLoading stays true after a successful load, so moving or resizing a visible banner takes a
  // HideAd first.
  if (AdLoading) return;
  BannerSize = size;
  BannerPos = position;
  AdHideCalled = false;
  AdCount = 0;
  LoadAd();
}

void BannerAd::HideAd() {
  AdHideCalled = true;
  AdLoading = false;
  DestroyView();
}

void BannerAd::DestroyView() {
  if (!AdView) return;
  // The callbacks go first, so the old view can no longer report to this object while it is
  // destroyed; they also hold references to it.
  AdView->loaded = nullptr;
  AdView->loadFailed = nullptr;
  AdView->paid = nullptr;
  AdView->Destroy();
  AdView.reset();
}

void BannerAd::LoadAd() {
  AdLoading = true;
  DestroyView();
  if (AdCount < 0 || AdCount >= static_cast<int>(AdUnitID.size())) {
    AdLoading = false;  // no ids configured
    AdCount = 0;
    return;
  }
  AdView = engine::Services::DirectAds().CreateBanner(AdUnitID[AdCount], BannerSize, BannerPos);
  if (!AdView) {
    AdLoading = false;
    return;
  }
  // Each view gets a new number, so an answer queued for a replaced view is dropped.
  int serial = ++serial_;
  engine::Ref<BannerAd> self(this);
  AdView->loaded = [self, serial] {
    engine::PostToMain([self, serial] {
      if (self) self->OnLoaded(serial);
    });
  };
  AdView->loadFailed = [self, serial](const std::string&) {
    engine::PostToMain([self, serial] {
      if (self) self->OnLoadFailed(serial);
    });
  };
  AdView->paid = [self](const engine::AdValue& value) {
    engine::PostToMain([value] {
      engine::AdRevenue report;
      report.monetizationNetwork = ads::kDirectNetwork;
      report.mediationNetwork = ads::kDirectNetwork;
      // Micros to whole currency units: 2500000 becomes 2.5.
      report.revenue = static_cast<float>(value.valueMicros) / 1000000.0f;
      report.currency = value.currencyCode;
      engine::Services::Attribution().TrackAdRevenue(report);
    });
  };
  AdView->Load();
}

void BannerAd::OnLoaded(int serial) {
  if (serial != serial_) return;
  // A hide asked for while it loaded: the banner goes as soon as it arrives.
  if (AdHideCalled) {
    AdLoading = false;
    DestroyView();
  }
}

void BannerAd::OnLoadFailed(int serial) {
  if (serial != serial_ || AdHideCalled) return;
  // With three ids, failures at index 0 and 1 move on to the next id; a failure at index 2 ends
  // the round.
  if (AdCount < static_cast<int>(AdUnitID.size()) - 1) {
    ++AdCount;
    LoadAd();
    return;
  }
  if (AdView) AdView->loadFailed = nullptr;
  AdLoading = false;
  AdCount = 0;
}
