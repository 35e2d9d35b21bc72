#include "content/city/Facades.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

namespace Content::City {

using Engine::Color;
using Engine::Texture2D;
using Engine::Vector2;

namespace {

constexpr int kPanelPixels = kPanelBays * kFacadeCellPixels;
constexpr int kTexWidth = 2 * kPanelPixels;
constexpr int kTexHeight = kRows * kFacadeCellPixels;

// Colours stay at or below about 0.72, so a wall square to the sun (ambient and sun together
// reach 1.38) is not blown out to white.
Color Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, 1};
}

std::uint32_t Hash(std::uint32_t a, std::uint32_t b, std::uint32_t c = 0) {
  std::uint32_t h = a * 0x9e3779b1u ^ (b + 0x7f4a7c15u) * 0x85ebca6bu ^ (c + 0x165667b1u) * 0xc2b2ae35u;
  h ^= h >> 15, h *= 0x2c1b3c6du, h ^= h >> 12, h *= 0x297a2d39u, h ^= h >> 15;
  return h;
}

// One cell (a bay of one storey) of a panel, painted in cell pixels from its bottom-left corner.
class Cell {
 public:
  Cell(Texture2D& t, int panel, int bay, int row) : image_(t.Pixels()), panel_(panel), bay_(bay), row_(row) {}
  int Bay() const { return bay_; }
  int Row() const { return row_; }
  // A number fixed for this cell, to vary windows from one cell to the next.
  std::uint32_t Pick(std::uint32_t salt) const {
    return Hash(static_cast<std::uint32_t>(panel_ * 64 + bay_), static_cast<std::uint32_t>(row_), salt);
  }
  // x0..x1 and y0..y1 inclusive.
  void Fill(int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Put(x, y, c);
  }
  void Frame(int x0, int y0, int x1, int y1, Color c) {
    Fill(x0, y0, x1, y0, c), Fill(x0, y1, x1, y1, c), Fill(x0, y0, x0, y1, c), Fill(x1, y0, x1, y1, c);
  }
  // Glass with a little sky in its upper part.
  void Glass(int x0, int y0, int x1, int y1, Color c) {
    for (int y = y0; y <= y1; ++y) {
      const float t = y1 > y0 ? static_cast<float>(y - y0) / static_cast<float>(y1 - y0) : 0;
      const Color g{c.r + 0.08f * t, c.g + 0.09f * t, c.b + 0.1f * t, 1};
      Fill(x0, y, x1, y, g);
    }
  }
  void Put(int x, int y, Color c) {
    if (x < 0 || y < 0 || x >= kFacadeCellPixels || y >= kFacadeCellPixels) return;
    const int px = panel_ * kPanelPixels + bay_ * kFacadeCellPixels + x;
    const int py = row_ * kFacadeCellPixels + y;
    image_.SetPixel(px, kTexHeight - 1 - py, c);  // image rows run from the top
  }
  // Fine grain over the whole cell, so flat walls do not look printed.
  void Grain(float amount) {
    for (int y = 0; y < kFacadeCellPixels; ++y)
      for (int x = 0; x < kFacadeCellPixels; ++x) {
        const int px = panel_ * kPanelPixels + bay_ * kFacadeCellPixels + x;
        const int py = kTexHeight - 1 - (row_ * kFacadeCellPixels + y);
        Color c = image_.GetPixel(px, py);
        const float n =
            (static_cast<float>(Hash(static_cast<std::uint32_t>(px), static_cast<std::uint32_t>(py)) % 1000) / 1000.0f -
             0.5f) *
            amount;
        image_.SetPixel(
            px, py,
            {std::clamp(c.r + n, 0.0f, 1.0f), std::clamp(c.g + n, 0.0f, 1.0f), std::clamp(c.b + n, 0.0f, 1.0f), 1});
      }
  }

 private:
  Engine::PixelImage& image_;
  int panel_, bay_, row_;
};

Color Pick(const Cell& c, std::uint32_t salt, std::initializer_list<Color> choices) {
  return choices.begin()[c.Pick(salt) % choices.size()];
}

// Offices: a concrete grid of framed windows on the lower towers, a glass curtain wall on the
// tallest; shop fronts under a dark fascia, with a door every third bay.
void PaintDowntown(Cell& c, int panel) {
  const Color concrete = Rgb(150, 150, 146), dark = Rgb(52, 55, 60), mullion = Rgb(70, 76, 84);
  if (c.Row() == 0) {
    c.Fill(0, 0, 15, 15, panel == 0 ? concrete : mullion);
    c.Fill(0, 12, 15, 14, dark);
    if (c.Bay() % 3 == 1) {
      c.Glass(1, 0, 14, 10, Rgb(40, 55, 66));
      c.Fill(6, 0, 9, 9, Rgb(28, 32, 38));
      c.Put(8, 5, Rgb(150, 150, 140));
    } else {
      c.Glass(1, 1, 14, 10, Rgb(45, 62, 74));
      c.Frame(1, 1, 14, 10, dark);
    }
    c.Grain(0.03f);
    return;
  }
  if (panel == 0) {
    c.Fill(0, 0, 15, 15, concrete);
    const Color glass = Pick(c, 1, {Rgb(62, 82, 100), Rgb(72, 92, 110), Rgb(56, 72, 88), Rgb(110, 112, 104)});
    c.Glass(2, 3, 13, 12, glass);
    c.Frame(1, 2, 14, 13, Rgb(96, 100, 106));
    c.Fill(7, 3, 8, 12, Rgb(96, 100, 106));
  } else {
    const Color glass = Pick(c, 2, {Rgb(48, 86, 112), Rgb(54, 94, 120), Rgb(44, 78, 104)});
    c.Glass(0, 0, 15, 15, glass);
    c.Fill(0, 0, 15, 2, Rgb(40, 62, 80));  // the spandrel behind the glass
    c.Fill(0, 0, 0, 15, mullion);
    c.Fill(0, 0, 15, 0, mullion);
  }
  c.Grain(0.025f);
}

// Terraces: brick with framed sash windows and sills, rendered fronts with taller windows on the
// higher houses; small shops under striped awnings, and doors.
void PaintOldTown(Cell& c, int panel) {
  const Color brick = Rgb(146, 84, 62), render = Rgb(172, 148, 106), frame = Rgb(178, 174, 166);
  const Color wall = panel == 0 ? brick : render;
  c.Fill(0, 0, 15, 15, wall);
  if (panel == 0)
    for (int y = 1; y < 16; y += 4) c.Fill(0, y, 15, y, Rgb(130, 76, 58));  // mortar courses
  if (c.Row() == 0) {
    const Color awning = Pick(c, 3, {Rgb(50, 92, 62), Rgb(140, 52, 42), Rgb(52, 70, 112)});
    if (c.Bay() % 4 == 2) {
      c.Fill(5, 0, 10, 11, Rgb(86, 58, 40));
      c.Frame(4, 0, 11, 12, frame);
      c.Put(9, 5, Rgb(170, 150, 90));
    } else {
      c.Glass(2, 2, 13, 10, Rgb(48, 58, 64));
      c.Frame(1, 1, 14, 11, Rgb(86, 58, 40));
      for (int x = 0; x < 16; ++x) c.Fill(x, 12, x, 14, (x / 2) % 2 ? awning : Rgb(170, 164, 150));
    }
    c.Grain(0.04f);
    return;
  }
  const int top = panel == 0 ? 12 : 13, bottom = panel == 0 ? 4 : 3;
  c.Glass(6, bottom, 9, top - 1, Pick(c, 4, {Rgb(54, 64, 76), Rgb(60, 70, 80), Rgb(150, 136, 110)}));
  c.Frame(5, bottom - 1, 10, top, frame);
  c.Fill(5, (bottom + top) / 2, 10, (bottom + top) / 2, frame);  // the sash rail
  c.Fill(4, bottom - 2, 11, bottom - 2, frame);                  // the sill
  if (panel == 1) c.Fill(0, 0, 15, 0, frame);                    // a string course each storey
  c.Grain(0.05f);
}

// Houses: pale render with small shuttered windows, timber boarding on the larger ones; front doors
// and windows on the ground floor.
void PaintEastside(Cell& c, int panel) {
  const Color render = Rgb(178, 170, 148), frame = Rgb(176, 172, 164);
  if (panel == 0) {
    c.Fill(0, 0, 15, 15, render);
  } else {
    for (int y = 0; y < 16; ++y) c.Fill(0, y, 15, y, y % 3 == 0 ? Rgb(128, 100, 74) : Rgb(148, 118, 88));
  }
  const Color shutter = Pick(c, 5, {Rgb(70, 100, 72), Rgb(62, 80, 112), Rgb(120, 70, 52)});
  if (c.Row() == 0 && c.Bay() % 2 == 0) {
    c.Fill(6, 0, 9, 10, Pick(c, 6, {Rgb(110, 60, 46), Rgb(60, 70, 104), Rgb(70, 96, 70)}));
    c.Frame(5, 0, 10, 11, frame);
    c.Put(8, 5, Rgb(170, 150, 90));
    c.Grain(0.04f);
    return;
  }
  const int x0 = panel == 0 ? 5 : 4, x1 = panel == 0 ? 10 : 11;
  c.Glass(x0 + 1, 5, x1 - 1, 10, Rgb(58, 68, 80));
  c.Frame(x0, 4, x1, 11, frame);
  if (panel == 0) c.Fill(x0 - 2, 4, x0 - 1, 11, shutter), c.Fill(x1 + 1, 4, x1 + 2, 11, shutter);
  c.Grain(0.04f);
}

// Warehouses: corrugated sheet with a band of strip windows and a painted stripe, brick sheds with
// large many-paned windows; roller doors on the ground floor.
void PaintDocks(Cell& c, int panel) {
  if (panel == 0) {
    for (int x = 0; x < 16; ++x) c.Fill(x, 0, x, 15, x % 2 ? Rgb(128, 131, 127) : Rgb(110, 113, 110));
  } else {
    c.Fill(0, 0, 15, 15, Rgb(118, 70, 54));
    for (int y = 1; y < 16; y += 4) c.Fill(0, y, 15, y, Rgb(104, 62, 48));
  }
  if (c.Row() == 0) {
    if (c.Pick(7) % 3 != 0) {
      for (int y = 0; y <= 12; ++y) c.Fill(1, y, 14, y, y % 2 ? Rgb(150, 150, 140) : Rgb(124, 124, 118));
      c.Frame(0, 0, 15, 13, Rgb(80, 84, 88));
    } else {
      c.Fill(6, 0, 9, 9, Rgb(60, 80, 96));
      c.Frame(5, 0, 10, 10, Rgb(80, 84, 88));
    }
    c.Fill(0, 14, 15, 14, Rgb(176, 130, 40));  // the painted band over the doors
    c.Grain(0.04f);
    return;
  }
  if (panel == 0) {
    c.Glass(0, 9, 15, 12, Rgb(66, 82, 94));
    for (int x = 0; x < 16; x += 4) c.Fill(x, 9, x, 12, Rgb(80, 84, 88));
    c.Fill(0, 8, 15, 8, Rgb(80, 84, 88));
    if (c.Row() % 2 == 1) c.Fill(0, 3, 15, 3, Rgb(176, 130, 40));
  } else {
    c.Glass(2, 2, 13, 13, Rgb(70, 86, 92));
    for (int x = 2; x <= 13; x += 3) c.Fill(x, 2, x, 13, Rgb(60, 62, 60));
    for (int y = 2; y <= 13; y += 3) c.Fill(2, y, 13, y, Rgb(60, 62, 60));
  }
  c.Grain(0.04f);
}

using Painter = void (*)(Cell&, int);

Painter PainterOf(const std::string& name) {
  if (name == "Old Town") return PaintOldTown;
  if (name == "Eastside") return PaintEastside;
  if (name == "Docks") return PaintDocks;
  return PaintDowntown;
}

}  // namespace

const std::vector<FacadeStyle>& FacadeStyles() {
  static const std::vector<FacadeStyle> styles{{"Downtown", 3.0f, 3.6f, 5.0f, 60.0f},
                                               {"Old Town", 3.2f, 3.2f, 4.0f, 13.0f},
                                               {"Eastside", 3.5f, 3.0f, 3.0f, 10.0f},
                                               {"Docks", 6.0f, 4.5f, 5.0f, 13.0f}};
  return styles;
}

const FacadeStyle& FacadeStyleOf(std::string_view district) {
  for (const auto& s : FacadeStyles())
    if (s.name == district) return s;
  return FacadeStyles().front();
}

std::shared_ptr<Texture2D> FacadeTexture(const FacadeStyle& style) {
  static std::map<std::string, std::shared_ptr<Texture2D>> made;
  auto& t = made[style.name];
  if (t) return t;
  t = std::make_shared<Texture2D>(kTexWidth, kTexHeight, "Facade " + style.name);
  const Painter paint = PainterOf(style.name);
  for (int panel = 0; panel < 2; ++panel)
    for (int row = 0; row < kRows; ++row)
      for (int bay = 0; bay < kPanelBays; ++bay) {
        Cell cell(*t, panel, bay, row);
        paint(cell, panel);
      }
  return t;
}

std::vector<FacadeQuad> FacadeQuads(const FacadeStyle& style, float width, float height, float buildingHeight) {
  std::vector<FacadeQuad> out;
  if (!(width > 0) || !(height > 0)) return out;
  const int panel = buildingHeight >= style.tallFrom ? 1 : 0;
  // Whole bays and whole storeys: each is stretched a little to fit rather than cut at a corner or
  // under the roof.
  const int bays = std::max(1, static_cast<int>(std::lround(width / style.bay)));
  const float bayWidth = width / static_cast<float>(bays);
  int upper = 0;
  float groundHeight = height, storey = 0;
  if (height >= style.ground + style.storey * 0.5f) {
    upper = std::max(1, static_cast<int>(std::lround((height - style.ground) / style.storey)));
    groundHeight = style.ground;
    storey = (height - style.ground) / static_cast<float>(upper);
  }
  const float texel = 1.0f / kTexWidth, texelV = 1.0f / kTexHeight;
  const float cellU = static_cast<float>(kFacadeCellPixels) * texel;
  const float cellV = static_cast<float>(kFacadeCellPixels) * texelV;
  // Vertical pieces: the ground floor with up to kRows - 1 storeys above it, then the storeys
  // above that, kRows - 1 at a time, on the panel's upper rows.
  struct Band {
    float y0, y1;
    int row0, rows;
  };
  std::vector<Band> bands;
  {
    const int first = std::min(upper, kRows - 1);
    bands.push_back({0, groundHeight + storey * static_cast<float>(first), 0, 1 + first});
    for (int done = first; done < upper;) {
      const int n = std::min(upper - done, kRows - 1);
      const float y0 = groundHeight + storey * static_cast<float>(done);
      bands.push_back({y0, y0 + storey * static_cast<float>(n), 1, n});
      done += n;
    }
  }
  for (const Band& b : bands)
    for (int done = 0; done < bays;) {
      const int n = std::min(bays - done, kPanelBays);
      FacadeQuad q;
      q.x0 = bayWidth * static_cast<float>(done);
      q.x1 = done + n == bays ? width : bayWidth * static_cast<float>(done + n);
      q.y0 = b.y0;
      q.y1 = b.y1 > height ? height : b.y1;
      // Half a texel in from the edges, so the clamped, filtered picture never bleeds from the
      // next panel or row.
      q.u0 = static_cast<float>(panel * kPanelBays) * cellU + texel / 2;
      q.u1 = static_cast<float>(panel * kPanelBays + n) * cellU - texel / 2;
      q.v0 = static_cast<float>(b.row0) * cellV + texelV / 2;
      q.v1 = static_cast<float>(b.row0 + b.rows) * cellV - texelV / 2;
      out.push_back(q);
      done += n;
    }
  return out;
}

Vector2 PlainWallUv() {
  // The top-left pixel of the first upper storey's first bay in the left panel: wall in every style.
  return {0.5f / kTexWidth, (static_cast<float>(2 * kFacadeCellPixels) - 0.5f) / kTexHeight};
}

}  // namespace Content::City
