/*
 * Shows test panels for the ads that engine::Services reports: one that covers the screen, with a
 * countdown and a Close button, and one strip along the top or bottom edge. The first FrameUpdate
 * builds both panels, hidden. From then on each frame reads the list of ads afresh and shows,
 * hides and refills the panels from it. The list alone decides what is visible, so closing an ad
 * means asking the services to end it.
 */
#include "desktop/ad_overlay.h"

#include <cmath>

#include "engine/services.h"
#include "engine/ui.h"

namespace desktop {

namespace {

using engine::Vector2;

// With the anchors at opposite corners and a size of zero the object covers its parent, as the
// full-screen panel does; with both anchors on one point the size is the object's own.
engine::SceneObject* Rect(const std::string& name, engine::Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                          Vector2 size = {0, 0}, Vector2 position = {0, 0}) {
  engine::SceneObject* obj = engine::CreateObject(name, parent);
  auto* rt = obj->AddComponent<engine::RectTransform>();
  rt->setAnchorMin(anchorMin);
  rt->setAnchorMax(anchorMax);
  rt->setSizeDelta(size);
  rt->setAnchoredPosition(position);
  return obj;
}

engine::Image* Fill(engine::SceneObject* obj, engine::Color color, bool takesPointers) {
  auto* image = obj->AddComponent<engine::Image>();
  image->color = color;
  image->raycastTarget = takesPointers;
  return image;
}

engine::Text* Label(engine::SceneObject* obj, int size, engine::Color color = engine::Color::white()) {
  auto* text = obj->AddComponent<engine::Text>();
  text->fontSize = size;
  text->alignment = engine::TextAnchor::MiddleCenter;
  text->color = color;
  // Lets a tap on the word inside the Close button reach the button rather than stop at its label.
  text->raycastTarget = false;
  return text;
}

const char* Title(const std::string& format) {
  if (format == "rewarded") return "Test rewarded video";
  if (format == "rewarded_interstitial") return "Test rewarded interstitial";
  if (format == "app_open") return "Test app-open ad";
  return "Test interstitial";
}

// Any position not listed here puts the strip at the top.
bool AtBottom(engine::AdPosition p) {
  return p == engine::AdPosition::Bottom || p == engine::AdPosition::BottomLeft ||
         p == engine::AdPosition::BottomRight || p == engine::AdPosition::BottomCenter;
}

}  // namespace

void AdOverlay::SetText(engine::Text* text, const std::string& value) {
  // FrameUpdate calls this every frame while an ad is up, so text that has not changed is left
  // alone.
  if (text && text->text() != value) text->setText(value);
}

void AdOverlay::Build() {
  engine::SceneObject* root = engine::CreateObject("TestAdOverlay");
  // The panels are built once and must outlive the scene they were built in.
  engine::DontDestroyOnLoad(root);
  auto* canvas = root->AddComponent<engine::Canvas>();
  canvas->sortingOrder = 1000;  // over every canvas of the game
  root_ = root;

  engine::SceneObject* full = Rect("FullScreenAd", root->transform(), {0, 0}, {1, 1});
  Fill(full, {0.05f, 0.05f, 0.08f, 1.0f}, true);  // takes the taps meant for the game below
  title_ = Label(Rect("Title", full->transform(), {0.5f, 0.62f}, {0.5f, 0.62f}, {1600, 140}), 96);
  detail_ = Label(Rect("Detail", full->transform(), {0.5f, 0.5f}, {0.5f, 0.5f}, {1600, 60}), 36,
                  {0.7f, 0.7f, 0.75f, 1});
  countdown_ = Label(Rect("Countdown", full->transform(), {0.5f, 0.38f}, {0.5f, 0.38f}, {1200, 80}), 56,
                     {1, 0.85f, 0.3f, 1});
  engine::SceneObject* close = Rect("Close", full->transform(), {1, 1}, {1, 1}, {220, 100}, {-140, -80});
  Fill(close, {0.3f, 0.3f, 0.32f, 1}, true);
  // The click only tells the services; the panel itself goes when a later FrameUpdate finds no
  // full-screen ad in the list.
  close->AddComponent<engine::Button>()->onClick.Add(std::function<void()>([] { engine::Services::CloseFullScreenAd(); }));
  Label(Rect("Label", close->transform(), {0, 0}, {1, 1}), 44)->setText("Close");
  full->SetActive(false);
  fullScreen_ = full;

  engine::SceneObject* banner = Rect("Banner", root->transform(), {0, 1}, {1, 1}, {0, 120}, {0, -60});
  Fill(banner, {0.15f, 0.15f, 0.2f, 1}, true);
  bannerText_ = Label(Rect("Text", banner->transform(), {0, 0}, {1, 1}), 40);
  banner->SetActive(false);
  banner_ = banner;
}

void AdOverlay::FrameUpdate(float) {
  if (!root_) Build();
  const engine::AdOnScreen* full = nullptr;
  const engine::AdOnScreen* strip = nullptr;
  // full and strip point into this vector, so it must stay alive and unchanged until the end of
  // the call.
  std::vector<engine::AdOnScreen> ads = engine::Services::AdsOnScreen();
  for (const auto& ad : ads) {
    // The first ad of each kind is the one shown; further ones of that kind are passed over.
    if (ad.fullScreen && !full) full = &ad;
    if (!ad.fullScreen && !strip) strip = &ad;
  }
  if (fullScreen_->activeSelf() != (full != nullptr)) fullScreen_->SetActive(full != nullptr);
  if (full) {
    SetText(title_.get(), Title(full->format));
    SetText(detail_.get(), full->network + " network, unit " + full->unit);
    // Rounded up: 4.2 seconds left reads 5 s, and 0 s appears only when no time remains.
    int seconds = static_cast<int>(std::ceil(full->remaining));
    bool rewarded = full->format == "rewarded" || full->format == "rewarded_interstitial";
    SetText(countdown_.get(), (rewarded ? "Reward in " : "Ends in ") + std::to_string(seconds) + " s");
  }
  if (banner_->activeSelf() != (strip != nullptr)) banner_->SetActive(strip != nullptr);
  if (strip) {
    auto* rt = banner_->GetComponent<engine::RectTransform>();
    bool bottom = AtBottom(strip->position);
    rt->setAnchorMin({0, bottom ? 0.0f : 1.0f});
    rt->setAnchorMax({1, bottom ? 0.0f : 1.0f});
    // 60 is half the strip's height of 120, counted up from the bottom edge or down from the top
    // one.
    rt->setAnchoredPosition({0, bottom ? 60.0f : -60.0f});
    SetText(bannerText_.get(), std::string(strip->format == "mrec" ? "Test medium rectangle" : "Test banner") + " (" +
                                   strip->network + ", " + strip->unit + ")");
  }
}

}  // namespace desktop
