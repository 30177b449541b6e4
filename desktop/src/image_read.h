#pragma once
// Sprite pictures for the renderer, as RGBA rows with the top row first.
#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

// Empty when the file cannot be read as an image.
std::vector<uint8_t> ReadImageRgba(const std::string& path, int& width, int& height);

}  // namespace desktop
