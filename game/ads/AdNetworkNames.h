#pragma once
// The fixed names the revenue reports give the two networks.
namespace ads {
inline constexpr const char* kMediationPlatform = "Mediation";
inline constexpr const char* kDirectNetwork = "DirectNetwork";
}  // namespace ads
