#include "image_read.h"

// The engine keeps its image reader private (static); the renderer has its own copy.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

namespace desktop {

std::vector<uint8_t> ReadImageRgba(const std::string& path, int& width, int& height) {
  int n = 0;
  unsigned char* data = stbi_load(path.c_str(), &width, &height, &n, 4);
  if (!data) return {};
  std::vector<uint8_t> out(data, data + static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  stbi_image_free(data);
  return out;
}

}  // namespace desktop
