/*
 * Paints the city top-down by filling axis-aligned rectangles into one image, where each later
 * fill covers the earlier ones. The order therefore carries meaning: ground first, then water,
 * then the piers and bridge decks that stand over it, then buildings and trees. Shapes come partly
 * from the finished layout and partly from the city data, and the rectangle text uses the same
 * bounds as the picture.
 */
#include "content/city/Minimap.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

namespace Content::City {

using Engine::Color;

namespace {

Color Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, 1};
}

Color ColorOf(Surface s) {
  switch (s) {
    case Surface::Road:
    case Surface::Crossing:
    case Surface::Deck:
      return Rgb(70, 72, 78);
    case Surface::Sidewalk:
      return Rgb(176, 172, 164);
    case Surface::Plaza:
    case Surface::Pier:
      return Rgb(204, 194, 172);
    case Surface::Path:
      return Rgb(210, 190, 150);
    case Surface::Park:
      return Rgb(104, 160, 84);
    case Surface::Towpath:
      return Rgb(160, 150, 130);
    case Surface::Lot:
      return Rgb(214, 212, 200);
  }
  return Rgb(214, 212, 200);
}

}  // namespace

Engine::PixelImage DrawMinimap(const CityData& city, const Layout& layout, int pixels) {
  const Area& b = city.bounds;
  // The background is the water colour, so whatever no later fill covers reads as water.
  Engine::PixelImage img(pixels, pixels, Rgb(40, 96, 150));
  const float sx = static_cast<float>(pixels) / b.Width(), sz = static_cast<float>(pixels) / b.Depth();
  auto fill = [&](const Area& a, Color c) {
    // Pixel centres inside the area; north is the top row.
    const int x0 = std::max(0, static_cast<int>(std::ceil((a.minX - b.minX) * sx - 0.5f)));
    // With 2 pixels to the metre, an area from 10 to 12 m gives x0 = ceil(19.5) = 20 and x1 =
    // floor(23.5) = 23, four pixels.
    const int x1 = std::min(pixels - 1, static_cast<int>(std::floor((a.maxX - b.minX) * sx - 0.5f)));
    const int r0 = std::max(0, static_cast<int>(std::ceil((b.maxZ - a.maxZ) * sz - 0.5f)));
    const int r1 = std::min(pixels - 1, static_cast<int>(std::floor((b.maxZ - a.minZ) * sz - 0.5f)));
    for (int r = r0; r <= r1; ++r)
      for (int x = x0; x <= x1; ++x) img.SetPixel(x, r, c);
  };
  for (const auto& g : layout.ground) fill(g.area, ColorOf(g.surface));
  // Towpaths lie along the longer sides, so just the shorter dimension shrinks: water 200 by 30
  // with a towpath of 3 is painted 24 wide.
  for (const auto& w : city.water) {
    Area inner = w.extent;
    if (w.towpath > 0) {
      // The towpaths are ground pieces already; keep them.
      if (inner.Depth() >= inner.Width())
        inner.minX += w.towpath, inner.maxX -= w.towpath;
      else
        inner.minZ += w.towpath, inner.maxZ -= w.towpath;
    }
    fill(inner, Rgb(40, 96, 150));
  }
  // The water pass may have covered the piers, so they are painted again.
  for (const auto& p : city.plazas)
    if (p.pier) fill(p.extent, ColorOf(Surface::Pier));
  // Bridge decks over the water, drawn as the road they carry.
  for (const auto& bridge : city.bridges) {
    const RoadData* road = city.FindRoad(bridge.road);
    // The corridor includes the sidewalks; it is then cut to the bridge's span along the road's
    // axis.
    Area c = CorridorOf(city, *road);
    if (road->NorthSouth())
      c.minZ = bridge.from, c.maxZ = bridge.to;
    else
      c.minX = bridge.from, c.maxX = bridge.to;
    fill(c, ColorOf(Surface::Deck));
  }
  for (const auto& bd : layout.buildings) {
    // Fills cannot turn, so a turned building gets the upright box around its footprint, with the
    // heading in degrees. A 20 by 10 footprint at 90 degrees gives hw = 5 and hd = 10.
    const float cs = std::abs(std::cos(bd.heading * 0.0174533f)), sn = std::abs(std::sin(bd.heading * 0.0174533f));
    const float hw = (bd.footprint.Width() * cs + bd.footprint.Depth() * sn) / 2;
    const float hd = (bd.footprint.Width() * sn + bd.footprint.Depth() * cs) / 2;
    const float cx = (bd.footprint.minX + bd.footprint.maxX) / 2, cz = (bd.footprint.minZ + bd.footprint.maxZ) / 2;
    fill({cx - hw, cz - hd, cx + hw, cz + hd}, Rgb(128, 124, 130));
  }
  for (const auto& f : layout.furniture)
    if (f.kind == "Tree")
      fill({f.position.x - 2, f.position.z - 2, f.position.x + 2, f.position.z + 2}, Rgb(60, 120, 56));
  return img;
}

std::string MinimapRect(const CityData& city, int pixels, const std::string& imageName) {
  const Area& b = city.bounds;
  // Doubled braces are fmt's escape for a single brace in the output.
  return fmt::format(
      "{{\n  \"image\": \"{}\",\n  \"worldSpace\": {{\"min\": [{}, {}], \"max\": [{}, {}]}},\n  \"pixels\": [{}, "
      "{}]\n}}\n",
      imageName, b.minX, b.minZ, b.maxX, b.maxZ, pixels, pixels);
}

}  // namespace Content::City
