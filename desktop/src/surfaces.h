#pragma once
// The house's surfaces as small pictures made in code: carpet, concrete tiles, grass, wood,
// plaster. A material names one by its texture ("textures/carpet"); without one, the layer of
// the object says what it is standing on (the same layers the footsteps read).
#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

enum class Surface { Plain = -1, Carpet = 0, Tiles, Grass, Wood, Plaster, Count };

// By texture id ("textures/carpet", "textures/tiles" or "textures/concrete", "textures/grass",
// "textures/wood", "textures/plaster"), else by layer name ("Carpet", "Concrete", "Grass",
// "Walls"), else by object name (a "Door" is wood); Plain when none says.
// A material named for a surface ("materials/Carpet", "materials/Door", "materials/Wall") is one.
Surface SurfaceFor(const std::string& textureId, const std::string& materialId, const std::string& layerName,
                   const std::string& objectName);
// A tileable RGBA picture of `size` by `size` pixels in greys around 0.9 (the material's colour
// gives the hue); one tile covers one world unit.
std::vector<uint8_t> MakeSurface(Surface surface, int size);

}  // namespace desktop
