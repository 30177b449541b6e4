#pragma once
// Game-wide flags of the ads layer that outlive every scene.
struct StaticVariableClass {
  // Set each time a rewarded ad is requested; while set, coming back to the foreground shows
  // no app-open ad. Cleared by the ads facade at a return that finds no ad of its own shown.
  static inline bool isComingFromRewardedVideo = false;
};
