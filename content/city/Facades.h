#pragma once
// The look of the city's walls: a style per district (bay width, storey heights, a picture of its
// windows, shop fronts and doors painted by code), and the mapping of a wall of any size onto that
// picture so that windows keep their size whatever the building, with whole bays and whole storeys
// up to the roof.
//
// Each style's texture holds two panels side by side, the district's lower buildings on the left
// and its taller ones on the right; each panel is kPanelBays bays wide and kRows storeys high, the
// ground floor in the bottom row. Textures are clamped, so a wall wider or taller than a panel is
// drawn as several quads, each within one panel.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/Texture.h"

namespace Content::City {

struct FacadeStyle {
  std::string name;       // the district whose walls it draws
  float bay = 3;          // nominal bay width, metres
  float storey = 3.5f;    // nominal height of an upper storey
  float ground = 4.5f;    // nominal height of the ground floor
  float tallFrom = 1e9f;  // buildings this high and above take the right-hand panel
};

// The style of a district's walls; an unknown or empty name gets Downtown's.
const FacadeStyle& FacadeStyleOf(std::string_view district);
// Every style, in a fixed order.
const std::vector<FacadeStyle>& FacadeStyles();

// The style's picture, painted on first use and shared by every caller for the rest of the run.
std::shared_ptr<Engine::Texture2D> FacadeTexture(const FacadeStyle& style);

inline constexpr int kFacadeCellPixels = 16;
inline constexpr int kPanelBays = 8;
inline constexpr int kRows = 16;  // the ground floor and 15 upper storeys

// A quad of a wall: x along the wall from its left end (seen from outside), y up from its foot,
// and the texture rectangle it shows.
struct FacadeQuad {
  float x0, x1, y0, y1;
  float u0, u1, v0, v1;
};

// The quads of a wall `width` long and `height` high on a building `buildingHeight` tall.
std::vector<FacadeQuad> FacadeQuads(const FacadeStyle& style, float width, float height, float buildingHeight);

// A texel of plain wall in the left panel, for faces that show the wall's material without a window.
Engine::Vector2 PlainWallUv();

}  // namespace Content::City
