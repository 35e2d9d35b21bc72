#pragma once
// The top-down picture of the city for the minimap: roads, sidewalks, water, blocks and the park,
// north up, over the city's world rectangle.
#include <string>

#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "engine/render/Texture.h"

namespace Content::City {

// One pixel covers side / pixels metres; row 0 is the northern edge.
Engine::PixelImage DrawMinimap(const CityData& city, const Layout& layout, int pixels);
// The world rectangle the picture covers, as the minimap reads it:
// {"image": "minimap.png", "worldSpace": {"min": [x, z], "max": [x, z]}, "pixels": [w, h]}.
std::string MinimapRect(const CityData& city, int pixels, const std::string& imageName);

}  // namespace Content::City
