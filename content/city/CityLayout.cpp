/*
 * Turns a CityData into a Layout: the ground, roads, bridges, buildings, furniture and places a
 * scene is built from. MakeLayout first gathers labelled rectangles for everything that shapes the
 * ground, then cuts the city into a grid along their edges and paints each cell with its strongest
 * label. Ground pieces, kerbs, generated buildings, street furniture and trees are all read back
 * from that grid, so the features must be complete before it is frozen and painted. Road segments
 * come before the paint, furniture and kerb series that walk along them, and buildings before the
 * places that look for a roof. Random choices come from generators seeded by the layout seed mixed
 * with a local seed, so the same city and seed repeat the same result, which Layout::Hash
 * condenses into one number.
 */
#include "content/city/CityLayout.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/Random.h"
#include "engine/core/math/Quaternion.h"

namespace Content::City {

using Engine::Quaternion;
using Engine::Vector2;
using Engine::Vector3;

const char* SurfaceName(Surface s) {
  switch (s) {
    case Surface::Road:
      return "Road";
    case Surface::Crossing:
      return "Crossing";
    case Surface::Sidewalk:
      return "Sidewalk";
    case Surface::Plaza:
      return "Plaza";
    case Surface::Pier:
      return "Pier";
    case Surface::Path:
      return "Path";
    case Surface::Park:
      return "Park";
    case Surface::Lot:
      return "Lot";
    case Surface::Towpath:
      return "Towpath";
    case Surface::Deck:
      return "Deck";
  }
  // Reached just for a value that is none of the enumerators, since each case above returns.
  return "Lot";
}

std::string AreaOf(const CityData& city, Surface s) {
  // The key is the surface's name, so the keys of the areas map have to be spelled exactly as
  // SurfaceName returns them. A surface with no entry is not an error and gets the default below.
  auto it = city.areas.find(SurfaceName(s));
  return it != city.areas.end() ? it->second : "Walkable";
}

namespace {
// Declared ahead because BoxOf needs it and the definition sits further down. Unnamed namespaces
// in one source file are the same namespace, so this and the later definition are one function.
PlacedBox Slab(Vector3 p0, Vector3 p1, float width, float thickness);
}

PlacedBox BoxOf(const StructureData& s) {
  // A ramp is described by the two ends of its top face, so its position, size, heading and pitch
  // are not read here.
  if (s.kind == StructureData::Kind::Ramp) return Slab(s.from, s.to, s.width, s.thickness);
  PlacedBox b;
  b.size = s.size;
  b.heading = s.heading;
  b.pitch = s.pitch;
  // The position is the middle of the base, while a box is kept by its middle. The half height is
  // turned with the box, so a pitched box pivots about its base point. With no pitch and a height
  // of 6 the centre lies 3 above the position.
  b.center = s.position + Quaternion::Euler(s.pitch, s.heading, 0) * Vector3{0, s.size.y / 2, 0};
  return b;
}

namespace {

// Cell labels in rising priority: where features overlap, the higher one wins.
enum Label : std::uint8_t {
  // Must stay the lowest value: Freeze fills the grid with it and Paint starts at the label above
  // it.
  kLot,
  // Below the real surfaces, so free room around a place or structure changes no road, park or
  // plaza. On bare lots it still becomes Lot ground, but the building generator skips it.
  kReserved,
  kPark,
  kPath,
  kPlaza,
  kSidewalk,
  kRoad,
  kCrossing,
  // Above the roads, so a road that crosses water leaves no ground there and the bridge pieces
  // carry it. Piers and towpaths rank higher still, or the water they lie in would swallow them.
  kWater,
  kPier,
  kTowpath
};

// A grid compressed to the edges of every feature, so that any union of rectangles is exact.
class Grid {
 public:
  // The bounds go in first, which gives both axes at least two lines and so at least one cell. The
  // file name is kept by reference and must outlive the grid.
  Grid(const Area& bounds, const std::string& file) : bounds_(bounds), file_(file) { Edge(bounds); }
  // Has to be called before Freeze for each area that is later painted or covered, because cells
  // can be told apart only along these lines. Parts outside the bounds are cut off, and an area
  // wholly outside adds nothing.
  void Edge(const Area& a) {
    Area c = a.Intersect(bounds_);
    if (c.Empty()) return;
    xs_.push_back(c.minX), xs_.push_back(c.maxX), zs_.push_back(c.minZ), zs_.push_back(c.maxZ);
  }
  void Freeze() {
    // Sorted, distinct lines are what the binary searches below rely on. Four distinct x values
    // make three columns.
    for (auto* v : {&xs_, &zs_}) {
      std::sort(v->begin(), v->end());
      v->erase(std::unique(v->begin(), v->end()), v->end());
    }
    // Checked before the cells are allocated, and multiplied in 64 bits so that the product cannot
    // wrap on a narrower size type.
    if (static_cast<std::uint64_t>(Nx()) * Nz() > Limits::kGridCells)
      throw CityDataError(fmt::format("{}: the features cut the ground into {} x {} cells, more than {}", file_, Nx(),
                                      Nz(), Limits::kGridCells));
    cells_.assign(Nx() * Nz(), kLot);
  }
  std::size_t Nx() const { return xs_.size() - 1; }
  std::size_t Nz() const { return zs_.size() - 1; }
  // Every cell takes the highest label of the features over it.
  void Paint(const std::vector<std::pair<Area, Label>>& features) {
    std::vector<Area> areas;
    // One coverage pass for each label in use. Because the labels rise and the cell keeps the
    // maximum, the order of the feature list has no influence on the result.
    for (int l = kLot + 1; l <= kTowpath; ++l) {
      areas.clear();
      for (const auto& [a, label] : features)
        if (label == l) areas.push_back(a);
      if (areas.empty()) continue;
      const auto covered = Coverage(areas);
      for (std::size_t i = 0; i < cells_.size(); ++i)
        if (covered[i]) cells_[i] = std::max<std::uint8_t>(cells_[i], static_cast<std::uint8_t>(l));
    }
  }
  // Which cells lie inside any of the areas. The areas' corners go into a difference table whose
  // running sums count the areas over each cell, so the cost is the cells once, however many areas
  // overlap (painting each area cell by cell would cost the areas times the cells).
  std::vector<bool> Coverage(const std::vector<Area>& areas) const {
    // One column and one row more than there are cells, so that the closing corners of an area
    // reaching the far edge still have a slot.
    const std::size_t w = Nx() + 1;
    std::vector<std::int32_t> count(w * (Nz() + 1), 0);
    for (const Area& a : areas) {
      Area c = a.Intersect(bounds_);
      if (c.Empty()) continue;
      auto [i0, i1] = Span(xs_, c.minX, c.maxX);
      auto [k0, k1] = Span(zs_, c.minZ, c.maxZ);
      if (i0 >= i1 || k0 >= k1) continue;
      // Adds one from the near corner on, takes it away past each far side, and puts back the
      // corner taken away twice. For columns 1 and 2 of row 0 that is +1 at (1,0), -1 at (3,0), -1
      // at (1,1) and +1 at (3,1), so the sums are 1 just in those two cells.
      ++count[k0 * w + i0], --count[k0 * w + i1], --count[k1 * w + i0], ++count[k1 * w + i1];
    }
    std::vector<bool> out(cells_.size(), false);
    for (std::size_t k = 0; k < Nz(); ++k)
      for (std::size_t i = 0; i < Nx(); ++i) {
        // Sums in place: the left and lower neighbours already hold their totals, and the diagonal
        // one is contained in both, so it is subtracted once. This needs rows and columns to be
        // visited in rising order.
        std::int32_t& v = count[k * w + i];
        if (i > 0) v += count[k * w + i - 1];
        if (k > 0) v += count[(k - 1) * w + i];
        if (i > 0 && k > 0) v -= count[(k - 1) * w + i - 1];
        out[k * Nx() + i] = v > 0;
      }
    return out;
  }
  Label At(float x, float z) const {
    // Ground outside the bounds counts as water, so a test for sidewalk or park fails there and no
    // lamp, prop or tree is put beyond the edge.
    if (!bounds_.Contains(x, z)) return kWater;
    std::size_t i = Index(xs_, x), k = Index(zs_, z);
    return static_cast<Label>(cells_[k * Nx() + i]);
  }
  Label Cell(std::size_t i, std::size_t k) const { return static_cast<Label>(cells_[k * Nx() + i]); }
  // The grid lines: x of column edge i (0..Nx) and z of row edge k (0..Nz).
  float X(std::size_t i) const { return xs_[i]; }
  float Z(std::size_t k) const { return zs_[k]; }

  // Greedy maximal rectangles over the cells that pass: runs along x, grown along z.
  template <class Pred>
  std::vector<Area> Merge(Pred pass) const {
    std::vector<Area> out;
    // Marks cells already given to a rectangle. This keeps the rectangles from overlapping, and
    // together they cover exactly the cells that pass.
    std::vector<bool> used(cells_.size(), false);
    auto ok = [&](std::size_t i, std::size_t k) { return !used[k * Nx() + i] && pass(i, k); };
    for (std::size_t k = 0; k < Nz(); ++k)
      for (std::size_t i = 0; i < Nx(); ++i) {
        if (!ok(i, k)) continue;
        std::size_t i1 = i;
        while (i1 + 1 < Nx() && ok(i1 + 1, k)) ++i1;
        std::size_t k1 = k;
        // Grows the run northwards a whole row at a time and stops at the first row with a cell
        // missing. An L of two cells below and one above gives a 2 x 1 rectangle and then a single
        // cell.
        for (;;) {
          if (k1 + 1 >= Nz()) break;
          bool whole = true;
          for (std::size_t x = i; x <= i1 && whole; ++x) whole = ok(x, k1 + 1);
          if (!whole) break;
          ++k1;
        }
        for (std::size_t z = k; z <= k1; ++z)
          for (std::size_t x = i; x <= i1; ++x) used[z * Nx() + x] = true;
        // Cell i spans lines i to i + 1, so the far edges are the lines after the last cell.
        out.push_back({xs_[i], zs_[k], xs_[i1 + 1], zs_[k1 + 1]});
      }
    return out;
  }

 private:
  static std::pair<std::size_t, std::size_t> Span(const std::vector<float>& e, float lo, float hi) {
    auto a = static_cast<std::size_t>(std::lower_bound(e.begin(), e.end(), lo) - e.begin());
    auto b = static_cast<std::size_t>(std::lower_bound(e.begin(), e.end(), hi) - e.begin());
    return {a, b};
  }
  static std::size_t Index(const std::vector<float>& e, float v) {
    auto it = std::upper_bound(e.begin(), e.end(), v);
    std::size_t i = it == e.begin() ? 0 : static_cast<std::size_t>(it - e.begin()) - 1;
    return std::min(i, e.size() - 2);
  }

  Area bounds_;
  const std::string& file_;
  std::vector<float> xs_, zs_;
  std::vector<std::uint8_t> cells_;
};

// Two lanes of 3 m give 3 m from the centre line to the kerb. With a 4 m sidewalk the half
// corridor below is 7 m.
float HalfCarriage(const CityData& c, const RoadData& r) { return static_cast<float>(r.lanes) * c.laneWidth / 2; }
float HalfCorridor(const CityData& c, const RoadData& r) { return HalfCarriage(c, r) + c.sidewalkWidth; }

// Compares coordinates exactly and takes both ends as part of the road. It expects the road to run
// from its lower to its higher coordinate; Vector2 holds z in y here.
bool OnRoad(const RoadData& r, Vector2 p) {
  return r.NorthSouth() ? (p.x == r.from.x && p.y >= r.from.y && p.y <= r.to.y)
                        : (p.y == r.from.y && p.x >= r.from.x && p.x <= r.to.x);
}

bool IsJunction(const CityData& c, Vector2 p) {
  for (const auto& j : c.junctions)
    if (j.at == p) return true;
  return false;
}

// Widest half-width of the other roads through a point, as picked by `half`.
template <class F>
float OthersAt(const CityData& c, const RoadData& self, Vector2 p, F half) {
  float w = 0;
  // The road itself is told apart by address, so self must be a reference into the city's own
  // list; a copy would count as another road. With no other road through the point the width is 0.
  for (const auto& o : c.roads)
    if (&o != &self && OnRoad(o, p)) w = std::max(w, half(c, o));
  return w;
}

// A strip along a road: `lo..hi` along its axis, `a..b` across (signed, from the centre line).
Area Strip(const RoadData& r, float lo, float hi, float a, float b) {
  // Positive offsets are east of a north-south road and north of an east-west one, the same
  // convention as OnGround. The caller passes a < b and lo < hi, or the area comes out empty.
  if (r.NorthSouth()) return {r.from.x + a, lo, r.from.x + b, hi};
  return {lo, r.from.y + a, hi, r.from.y + b};
}

// Lengthens a road that ends in a junction by the half-width of the widest road it meets, so the
// two strips fill the corner. Ending on a road of two 3 m lanes, a carriageway reaches 3 m
// further. An end that is no junction stays where it is.
std::pair<float, float> Extended(const CityData& c, const RoadData& r,
                                 float (*half)(const CityData&, const RoadData&)) {
  float lo = r.NorthSouth() ? r.from.y : r.from.x;
  float hi = r.NorthSouth() ? r.to.y : r.to.x;
  if (IsJunction(c, r.from)) lo -= OthersAt(c, r, r.from, half);
  if (IsJunction(c, r.to)) hi += OthersAt(c, r, r.to, half);
  return {lo, hi};
}

Vector3 OnGround(const RoadData& r, float along, float across, float y) {
  return r.NorthSouth() ? Vector3{r.from.x + across, y, along} : Vector3{along, y, r.from.y + across};
}

// A box whose top face runs from p0 to p1 (both at the centre of that face), `width` across.
PlacedBox Slab(Vector3 p0, Vector3 p1, float width, float thickness) {
  // The two ends must differ, because the direction is found by dividing by their distance.
  Vector3 d = p1 - p0;
  float len = d.Magnitude();
  Vector3 n = d / len;
  PlacedBox b;
  // The heading is measured from north towards east: 0 along +z and 90 along +x. The pitch is
  // negated, so a slab that rises from p0 to p1 has a negative pitch.
  b.heading = std::atan2(n.x, n.z) * 57.29578f;
  b.pitch = -std::asin(n.y) * 57.29578f;
  b.size = {width, thickness, len};
  Vector3 up = Quaternion::Euler(b.pitch, b.heading, 0) * Vector3{0, 1, 0};
  // Goes down half the thickness along the slab's own up direction, not the world's, so the top
  // face still runs through p0 and p1 when the slab slopes.
  b.center = (p0 + p1) * 0.5f - up * (thickness / 2);
  return b;
}

struct Hasher {
  std::uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, std::size_t n) {
    auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  void F(float v) {
    // Minus zero equals zero but has different bits, and the bits are what is hashed.
    if (v == 0) v = 0;  // one zero
    std::uint32_t u;
    std::memcpy(&u, &v, 4);
    Bytes(&u, 4);
  }
  void I(std::int64_t v) { Bytes(&v, 8); }
  void S(const std::string& s) {
    // The length goes in first so that neighbouring texts cannot run together: "ab" then "c"
    // differs from "a" then "bc".
    I(static_cast<std::int64_t>(s.size()));
    Bytes(s.data(), s.size());
  }
  void A(const Area& a) { F(a.minX), F(a.minZ), F(a.maxX), F(a.maxZ); }
  void V(Vector3 v) { F(v.x), F(v.y), F(v.z); }
  void B(const PlacedBox& b) { V(b.center), V(b.size), F(b.heading), F(b.pitch); }
};

// Joins the layout seed with the seed of a district, park or the furniture. The two fill separate
// halves of the starting value, so swapping them gives another start, and nearby seeds are spread
// far apart.
std::uint32_t Mix(std::uint32_t a, std::uint32_t b) {
  std::uint64_t x = (static_cast<std::uint64_t>(a) << 32) ^ b ^ 0x9e3779b97f4a7c15ull;
  x ^= x >> 30, x *= 0xbf58476d1ce4e5b9ull, x ^= x >> 27, x *= 0x94d049bb133111ebull, x ^= x >> 31;
  return static_cast<std::uint32_t>(x);
}

// Rounds to the nearest multiple of the step: 7.3 with a step of 0.5 becomes 7.5.
float Snap(float v, float step) { return std::round(v / step) * step; }

// Kerbs and edge lines come in pieces of at most this length, so each draws with its sector.
constexpr float kKerbPiece = 50;

// What the layout holds, counted before each piece is made, so that no file can make it (nor the
// scene built from it) hold more than Limits::kLayoutObjects.
class Budget {
 public:
  explicit Budget(const std::string& file) : file_(file) {}
  // Written as a subtraction so that a huge n cannot overflow a sum. The count used so far never
  // passes the limit, because Take checks before it adds.
  bool Has(std::size_t n) const { return n <= Limits::kLayoutObjects - used_; }
  void Take(std::size_t n = 1) {
    if (!Has(n)) Fail();
    used_ += n;
  }
  template <class T>
  void Put(std::vector<T>& list, T item) {
    // Counted before the item is stored, so the list does not grow when the limit is reached.
    Take();
    list.push_back(std::move(item));
  }
  [[noreturn]] void Fail() const {
    throw CityDataError(fmt::format(
        "{}: the layout would hold more than {} objects (ground pieces, buildings, furniture and places together)",
        file_, Limits::kLayoutObjects));
  }

 private:
  const std::string& file_;
  std::size_t used_ = 0;
};

// Splits a block into lots no longer than the largest lot side, at seeded places.
void SplitLots(const Area& a, const BuildingRules& rules, Engine::Random& rng, const Budget& budget,
               std::vector<Area>& out) {
  const float w = a.Width(), d = a.Depth();
  // Stops when both sides fit the largest lot, or when neither is long enough for two lots of the
  // smallest size. With minLot 15 and maxLot 20 a 25 x 25 block stays whole, since cutting it
  // would leave less than 15 on one side.
  if ((w <= rules.maxLot && d <= rules.maxLot) || (w < 2 * rules.minLot && d < 2 * rules.minLot)) {
    // Each lot may become a building.
    if (!budget.Has(out.size() + 1)) budget.Fail();
    out.push_back(a);
    return;
  }
  // After the test above the longer side is the one cut, and it is at least twice minLot.
  const bool alongX = w >= d ? w >= 2 * rules.minLot : d < 2 * rules.minLot;
  const float len = alongX ? w : d;
  float t = rng.Range(0.35f, 0.65f);
  float cut = Snap(len * t, 0.5f);
  // That length keeps the lower bound from passing the upper, as clamp requires. For a side of 24,
  // a minLot of 10 and t at 0.35 the cut is 8.4, snapped to 8.5 and raised to 10, leaving 14.
  cut = std::clamp(cut, rules.minLot, len - rules.minLot);
  Area first = a, second = a;
  if (alongX)
    first.maxX = second.minX = a.minX + cut;
  else
    first.maxZ = second.minZ = a.minZ + cut;
  // Both halves draw from the same generator, so the order of these two calls is part of the
  // result. Swapping them would move the lots for the same seed.
  SplitLots(first, rules, rng, budget, out);
  SplitLots(second, rules, rng, budget, out);
}

}  // namespace

Area CarriagewayOf(const CityData& c, const RoadData& r) {
  auto [lo, hi] = Extended(c, r, HalfCarriage);
  float h = HalfCarriage(c, r);
  return Strip(r, lo, hi, -h, h);
}

Area CorridorOf(const CityData& c, const RoadData& r) {
  auto [lo, hi] = Extended(c, r, HalfCorridor);
  float h = HalfCorridor(c, r);
  return Strip(r, lo, hi, -h, h);
}

Layout MakeLayout(const CityData& city) { return MakeLayout(city, city.seed); }

Layout MakeLayout(const CityData& c, std::uint32_t seed) {
  Layout out;
  out.seed = seed;
  Budget budget(c.file);

  // Everything that shapes the ground, with its label.
  std::vector<std::pair<Area, Label>> features;
  for (const auto& w : c.water) {
    features.push_back({w.extent, kWater});
    if (w.towpath > 0) {
      const Area& e = w.extent;
      // Picks the two long banks. A square water area gets its paths on the west and east.
      if (e.Depth() >= e.Width()) {
        features.push_back({{e.minX, e.minZ, e.minX + w.towpath, e.maxZ}, kTowpath});
        features.push_back({{e.maxX - w.towpath, e.minZ, e.maxX, e.maxZ}, kTowpath});
      } else {
        features.push_back({{e.minX, e.minZ, e.maxX, e.minZ + w.towpath}, kTowpath});
        features.push_back({{e.minX, e.maxZ - w.towpath, e.maxX, e.maxZ}, kTowpath});
      }
    }
  }
  for (const auto& r : c.roads) {
    features.push_back({CarriagewayOf(c, r), kRoad});
    auto [lo, hi] = Extended(c, r, HalfCorridor);
    float h0 = HalfCarriage(c, r), h1 = HalfCorridor(c, r);
    // The sidewalks run on through the junctions at corridor length. The carriageway label ranks
    // higher and cuts them open where the other road passes, which leaves the paved corners.
    features.push_back({Strip(r, lo, hi, -h1, -h0), kSidewalk});
    features.push_back({Strip(r, lo, hi, h0, h1), kSidewalk});
  }
  // Junctions, their arms and the zebra on each arm of a lit one.
  for (std::size_t ji = 0; ji < c.junctions.size(); ++ji) {
    const auto& j = c.junctions[ji];
    // Stored in the order of the city's junctions, because a crossing refers to its junction by
    // index.
    budget.Put(out.junctions, {j.at, j.lit, RoadArmsAt(c, j.at)});
    if (!j.lit) continue;
    for (std::size_t ri = 0; ri < c.roads.size(); ++ri) {
      const auto& r = c.roads[ri];
      if (!OnRoad(r, j.at)) continue;
      const float centre = r.NorthSouth() ? j.at.y : j.at.x;
      // Centres the zebra on the sidewalk band of the road being crossed. With a 3 m half
      // carriageway and a 4 m sidewalk, a 4 m zebra lies 3 to 7 m from the middle and a 3 m one
      // 3.5 to 6.5 m.
      const float d0 = OthersAt(c, r, j.at, HalfCarriage) + (c.sidewalkWidth - c.crossingWidth) / 2;
      const float h = HalfCarriage(c, r);
      for (int dir : {-1, 1}) {
        // A road has no arm beyond its own end, so a junction at the end gets one zebra from this
        // road and one along it gets two.
        const bool hasArm = dir < 0 ? !(j.at == r.from) : !(j.at == r.to);
        if (!hasArm) continue;
        float a = centre + static_cast<float>(dir) * d0, b = a + static_cast<float>(dir) * c.crossingWidth;
        Area z = Strip(r, std::min(a, b), std::max(a, b), -h, h);
        // Traffic keeps right: coming north on the east side, south on the west, east on the south
        // side and west on the north side.
        const float d = static_cast<float>(dir);
        // The last value is the zebra's outer edge, from which the stop line is measured later.
        // Cars on the northern arm (d = 1) drive south and so keep to the west, which is why the
        // side is -d on north-south roads.
        budget.Put(out.crossings, {static_cast<int>(ji), static_cast<int>(ri), z, d, r.NorthSouth() ? -d : d, b});
        features.push_back({z, kCrossing});
      }
    }
  }
  for (const auto& p : c.plazas) features.push_back({p.extent, p.pier ? kPier : kPlaza});
  for (const auto& p : c.parks) {
    features.push_back({p.extent, kPark});
    for (const auto& path : p.paths) features.push_back({path, kPath});
  }
  // Room kept free of generated buildings: around places and hand-placed structures.
  for (const auto& p : c.places)
    if (p.clear > 0)
      features.push_back(
          {{p.position.x - p.clear, p.position.z - p.clear, p.position.x + p.clear, p.position.z + p.clear},
           kReserved});
  // Measures how far the turned box reaches along x and z by trying its eight corners, because the
  // features are axis-aligned. A 10 x 6 box turned by 90 degrees reaches 3 m along x and 5 m along
  // z from its middle.
  for (const auto& s : c.structures) {
    PlacedBox b = BoxOf(s);
    Quaternion q = Quaternion::Euler(b.pitch, b.heading, 0);
    float ex = 0, ez = 0;
    for (int sx : {-1, 1})
      for (int sy : {-1, 1})
        for (int sz : {-1, 1}) {
          Vector3 v = q * Vector3{b.size.x / 2 * static_cast<float>(sx), b.size.y / 2 * static_cast<float>(sy),
                                  b.size.z / 2 * static_cast<float>(sz)};
          ex = std::max(ex, std::abs(v.x)), ez = std::max(ez, std::abs(v.z));
        }
    const float m = 2;
    features.push_back(
        {{b.center.x - ex - m, b.center.z - ez - m, b.center.x + ex + m, b.center.z + ez + m}, kReserved});
  }

  // Viaducts: deck legs and pillars, with the ground below kept free of buildings.
  for (const auto& v : c.viaducts) {
    // Counts across all legs of the viaduct, so the pillar names stay distinct.
    int pillar = 0;
    for (std::size_t i = 0; i + 1 < v.points.size(); ++i) {
      Vector2 a = v.points[i], b = v.points[i + 1];
      // A unit vector along the leg; two points in a row must not coincide.
      Vector2 d = (b - a) / Vector2::Distance(a, b);
      // Each leg reaches half a width past its points so the corners close.
      Vector2 a1 = a - d * (v.width / 2), b1 = b + d * (v.width / 2);
      const float y = v.height;
      PlacedBox deck = Slab({a1.x, y, a1.y}, {b1.x, y, b1.y}, v.width, v.thickness);
      budget.Put(out.solids, {"Structures", v.name + "/Deck " + std::to_string(i + 1), deck});
      Area foot{std::min(a1.x, b1.x), std::min(a1.y, b1.y), std::max(a1.x, b1.x), std::max(a1.y, b1.y)};
      // The leg's end points give an area without width, so it is widened across the leg's
      // direction.
      if (d.x != 0)
        foot.minZ -= v.width / 2, foot.maxZ += v.width / 2;
      else
        foot.minX -= v.width / 2, foot.maxX += v.width / 2;
      // A negative inset grows the area, here by 2 m on each side.
      features.push_back({foot.Inset(-2), kReserved});
      const float len = Vector2::Distance(a, b);
      // Later legs start one spacing in, so a corner does not get a second pillar when the leg
      // before ended with one. With legs of 80 m and a spacing of 40 the first has pillars at 0,
      // 40 and 80 and the next at 40 and 80. The small allowance keeps the last one despite
      // rounding.
      for (float t = i == 0 ? 0 : v.pillarSpacing; t <= len + 0.01f; t += v.pillarSpacing) {
        Vector2 p = a + d * t;
        // Pillars stand from level 0 to the underside of the deck: a deck top at 8 with a
        // thickness of 1 gives a 7 m pillar centred at 3.5.
        const float h = y - v.thickness;
        PlacedBox box{{p.x, h / 2, p.y}, {2, h, 2}, 0, 0};
        budget.Put(out.solids, {"Structures", v.name + "/Pillar " + std::to_string(++pillar), box});
      }
    }
  }

  Grid grid(c.bounds, c.file);
  // The district extents below are not painted, but their edges are needed too, or Coverage could
  // not match them to whole cells.
  for (const auto& [a, l] : features) grid.Edge(a);
  for (const auto& d : c.districts)
    for (const auto& e : d.extents) grid.Edge(e);
  grid.Freeze();
  grid.Paint(features);

  // Ground pieces, one per merged rectangle of a surface kind.
  struct Kind {
    Label label;
    Surface surface;
  };
  // Water has no entry and so leaves a hole in the ground. The order here is the order of the
  // ground list, and the hash depends on it.
  const Kind kinds[] = {{kRoad, Surface::Road},   {kCrossing, Surface::Crossing}, {kSidewalk, Surface::Sidewalk},
                        {kPlaza, Surface::Plaza}, {kPier, Surface::Pier},         {kPath, Surface::Path},
                        {kPark, Surface::Park},   {kLot, Surface::Lot},           {kTowpath, Surface::Towpath}};
  for (const auto& k : kinds) {
    auto rects = grid.Merge([&](std::size_t i, std::size_t z) {
      Label l = grid.Cell(i, z);
      return k.label == kLot ? (l == kLot || l == kReserved) : l == k.label;
    });
    budget.Take(rects.size());
    for (const auto& a : rects) {
      GroundPiece g{k.surface, a, 0, -1};
      if (k.surface == Surface::Sidewalk) g.top = c.kerbHeight;
      if (k.surface == Surface::Towpath) {
        const WaterData* w = nullptr;
        for (const auto& x : c.water)
          if (a.Inside(x.extent)) w = &x;
        // A merged towpath rectangle that no single water area contains falls back to the default
        // levels of WaterData. Where several contain it, the last one counts.
        g.top = w ? w->towpathTop : -0.2f;
        g.bottom = w ? w->floor : -6;
      }
      out.ground.push_back(g);
    }
  }

  // Kerbs wherever a sidewalk cell meets a carriageway or zebra cell: runs along the grid lines,
  // merged while the same pair continues and cut into pieces of at most kKerbPiece metres so each
  // draws with the sector it lies in.
  {
    const float width = 0.25f;
    auto kerbSide = [](Label a, Label b) { return a == kSidewalk && (b == kRoad || b == kCrossing); };
    auto put = [&](Area a, bool alongZ, Vector2 toRoad) {
      const float len = alongZ ? a.Depth() : a.Width();
      // A run of 120 m gives 2.4, rounded up to three pieces of 40 m. The last piece takes the
      // run's own end instead of a computed one, so rounding leaves no gap.
      const int pieces = std::max(1, static_cast<int>(std::ceil(len / kKerbPiece)));
      for (int p = 0; p < pieces; ++p) {
        Area piece = a;
        const float t0 = static_cast<float>(p) / static_cast<float>(pieces);
        const float t1 = static_cast<float>(p + 1) / static_cast<float>(pieces);
        if (alongZ)
          piece.minZ = a.minZ + len * t0, piece.maxZ = p + 1 == pieces ? a.maxZ : a.minZ + len * t1;
        else
          piece.minX = a.minX + len * t0, piece.maxX = p + 1 == pieces ? a.maxX : a.minX + len * t1;
        out.kerbs.push_back({piece, toRoad});
      }
    };
    // Lines between columns i - 1 and i, run along z.
    for (std::size_t i = 1; i < grid.Nx(); ++i) {
      const float x = grid.X(i);
      // The two directions are scanned apart so that a run does not continue where the sidewalk
      // changes sides. The kerb strip is laid on the sidewalk's side of the line and points
      // towards the road.
      for (int facing : {-1, 1}) {  // -1: the sidewalk is west of the line
        std::size_t k = 0;
        while (k < grid.Nz()) {
          auto on = [&](std::size_t z) {
            Label w = grid.Cell(i - 1, z), e = grid.Cell(i, z);
            return facing < 0 ? kerbSide(w, e) : kerbSide(e, w);
          };
          if (!on(k)) {
            ++k;
            continue;
          }
          std::size_t k1 = k;
          while (k1 + 1 < grid.Nz() && on(k1 + 1)) ++k1;
          put(facing < 0 ? Area{x - width, grid.Z(k), x, grid.Z(k1 + 1)}
                         : Area{x, grid.Z(k), x + width, grid.Z(k1 + 1)},
              true, {facing < 0 ? 1.0f : -1.0f, 0});
          k = k1 + 1;
        }
      }
    }
    // Lines between rows k - 1 and k, run along x.
    for (std::size_t k = 1; k < grid.Nz(); ++k) {
      const float z = grid.Z(k);
      for (int facing : {-1, 1}) {  // -1: the sidewalk is south of the line
        std::size_t i = 0;
        while (i < grid.Nx()) {
          auto on = [&](std::size_t x) {
            Label s = grid.Cell(x, k - 1), n = grid.Cell(x, k);
            return facing < 0 ? kerbSide(s, n) : kerbSide(n, s);
          };
          if (!on(i)) {
            ++i;
            continue;
          }
          std::size_t i1 = i;
          while (i1 + 1 < grid.Nx() && on(i1 + 1)) ++i1;
          put(facing < 0 ? Area{grid.X(i), z - width, grid.X(i1 + 1), z}
                         : Area{grid.X(i), z, grid.X(i1 + 1), z + width},
              false, {0, facing < 0 ? 1.0f : -1.0f});
          i = i1 + 1;
        }
      }
    }
  }

  // Road segments between the junctions along each road.
  for (std::size_t ri = 0; ri < c.roads.size(); ++ri) {
    const auto& r = c.roads[ri];
    // A road from -500 to 500 with junctions at -100 and 200 is cut into three segments: -500 to
    // -100, -100 to 200 and 200 to 500.
    std::vector<float> stops{r.NorthSouth() ? r.from.y : r.from.x, r.NorthSouth() ? r.to.y : r.to.x};
    for (const auto& j : c.junctions)
      if (OnRoad(r, j.at)) stops.push_back(r.NorthSouth() ? j.at.y : j.at.x);
    std::sort(stops.begin(), stops.end());
    // A junction at the road's end repeats a stop that is already there, which would make a
    // segment of no length.
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
      Vector3 a = OnGround(r, stops[i], 0, 0), b = OnGround(r, stops[i + 1], 0, 0);
      budget.Put(out.segments, {static_cast<int>(ri), {a.x, a.z}, {b.x, b.z}, HalfCarriage(c, r)});
    }
  }

  // Bridges: three strips of deck over the water and of ramp at each end, railings and a pier.
  std::vector<Area> bridgeZones;
  for (const auto& b : c.bridges) {
    // The bridge must name a road of this city, since the result is used without a test.
    const RoadData& r = *c.FindRoad(b.road);
    const float h0 = HalfCarriage(c, r), h1 = HalfCorridor(c, r);
    // Covers the ramps as well as the deck, because street furniture stands at kerb height and
    // would end up inside either.
    bridgeZones.push_back(Strip(r, b.from - b.ramp, b.to + b.ramp, -h1, h1));
    struct Lane {
      const char* name;
      float a, b;
      Surface s;
    };
    const Lane lanes[] = {{"Carriageway", -h0, h0, Surface::Road},
                          {"SidewalkLeft", -h1, -h0, Surface::Sidewalk},
                          {"SidewalkRight", h0, h1, Surface::Sidewalk}};
    for (const auto& l : lanes) {
      const float mid = (l.a + l.b) / 2, w = l.b - l.a;
      auto add = [&](const char* part, float s0, float y0, float s1, float y1) {
        budget.Put(out.bridgePieces, {b.name + "/" + part + l.name, l.s,
                                      Slab(OnGround(r, s0, mid, y0), OnGround(r, s1, mid, y1), w, b.thickness)});
      };
      add("RampIn", b.from - b.ramp, 0, b.from, b.deck);
      add("Deck", b.from, b.deck, b.to, b.deck);
      add("RampOut", b.to, b.deck, b.to + b.ramp, 0);
    }
    const float mid = (b.from + b.to) / 2;
    // Used when the middle of the span lies in none of the water areas.
    float floor = -6;
    for (const auto& w : c.water) {
      Vector3 p = OnGround(r, mid, 0, 0);
      if (w.extent.Contains(p.x, p.z)) floor = w.floor;
    }
    for (int side : {-1, 1}) {
      // The railing is 0.3 m wide, so moving it in by half of that puts its outer face flush with
      // the deck's edge. Its top is 1 m above the deck and it is 1 m thick, so it stands on the
      // deck.
      const float across = static_cast<float>(side) * (h1 - 0.15f);
      PlacedBox rail = Slab(OnGround(r, b.from, across, b.deck + 1), OnGround(r, b.to, across, b.deck + 1), 0.3f, 1);
      budget.Put(out.solids, {"Bridges", b.name + (side < 0 ? "/RailingLeft" : "/RailingRight"), rail});
    }
    const float underside = b.deck - b.thickness;
    // A slab 3 m long whose thickness spans from the deck's underside to the water floor. A deck
    // at 3 with a thickness of 1 over a floor of -6 gives a pier 8 m high.
    PlacedBox pier =
        Slab(OnGround(r, mid - 1.5f, 0, underside), OnGround(r, mid + 1.5f, 0, underside), 2 * h1, underside - floor);
    budget.Put(out.solids, {"Bridges", b.name + "/Pier", pier});
  }

  // Road paint, kept off the bridges (their ramps and decks stand over the ground line) and out of
  // the junctions' boxes.
  for (const auto& s : out.segments) {
    const RoadData& r = c.roads[static_cast<std::size_t>(s.road)];
    const bool ns = r.NorthSouth();
    const float lo = ns ? s.from.y : s.from.x, hi = ns ? s.to.y : s.to.x;
    std::vector<std::pair<float, float>> bridged;
    for (const auto& b : c.bridges)
      if (c.FindRoad(b.road) == &r) bridged.push_back({b.from - b.ramp, b.to + b.ramp});
    auto clear = [&](float t0, float t1) {
      for (const auto& [b0, b1] : bridged)
        if (t0 < b1 && b0 < t1) return false;
      return true;
    };
    // Dashed lines between the lanes: the centre line wider, lane dividers on wider roads.
    for (int lane = 1; lane < r.lanes; ++lane) {
      // Four lanes of 3 m give lines at -3, 0 and 3. The middle one is the wide one; with an odd
      // number of lanes no line falls on the centre, so all are narrow.
      const float across = -s.halfWidth + static_cast<float>(lane) * c.laneWidth;
      const float w = lane * 2 == r.lanes ? 0.3f : 0.15f;
      // Dashes are 3 m long with gaps of 6 m, and they keep the half-width plus 8 m away from both
      // ends of the segment.
      for (float t = lo + s.halfWidth + 8; t + 3 < hi - s.halfWidth - 8; t += 9)
        if (clear(t, t + 3))
          out.markings.push_back({Marking::Kind::LaneDash, Strip(r, t, t + 3, across - w / 2, across + w / 2)});
    }
    // Edge lines from the corner of one junction to the next, cut where a bridge begins.
    float a = lo, b = hi;
    if (IsJunction(c, s.from)) a += OthersAt(c, r, s.from, HalfCorridor);
    if (IsJunction(c, s.to)) b -= OthersAt(c, r, s.to, HalfCorridor);
    std::vector<std::pair<float, float>> runs;
    std::sort(bridged.begin(), bridged.end());
    // Walks the bridges in order, which is why they are sorted, and keeps what lies between them.
    // A stretch of 0 to 200 with a bridge from 60 to 120 leaves 0 to 60 and 120 to 200.
    for (const auto& [b0, b1] : bridged) {
      if (b0 > a) runs.push_back({a, std::min(b0, b)});
      a = std::max(a, b1);
    }
    if (a < b) runs.push_back({a, b});
    const float inset = 0.3f, w = 0.15f;
    for (const auto& [t0, t1] : runs) {
      // Drops scraps under a metre, and also runs whose end lies before their start, which arise
      // when a bridge lies beyond this segment.
      if (t1 - t0 < 1) continue;
      const int pieces = std::max(1, static_cast<int>(std::ceil((t1 - t0) / kKerbPiece)));
      for (int p = 0; p < pieces; ++p) {
        const float p0 = t0 + (t1 - t0) * static_cast<float>(p) / static_cast<float>(pieces);
        const float p1 = p + 1 == pieces ? t1 : t0 + (t1 - t0) * static_cast<float>(p + 1) / static_cast<float>(pieces);
        for (float sg : {-1.0f, 1.0f}) {
          const float e = sg * (s.halfWidth - inset);
          out.markings.push_back(
              {Marking::Kind::EdgeLine, Strip(r, p0, p1, std::min(e, e - sg * w), std::max(e, e - sg * w))});
        }
      }
    }
  }
  // A stop line across the incoming lanes half a metre before every zebra, from the centre line to
  // the edge line.
  for (std::size_t ci = 0; ci < out.crossings.size(); ++ci) {
    const Crossing& x = out.crossings[ci];
    const RoadData& r = c.roads[static_cast<std::size_t>(x.road)];
    const float h = HalfCarriage(c, r);
    // For a zebra that ends at 7 in the positive direction the line runs from 7.5 to 7.9. With a
    // half carriageway of 3 and side -1 it spans -2.7 to -0.2 across. The minima and maxima below
    // put these in order for negative directions.
    const float t0 = x.outer + x.dir * 0.5f, t1 = x.outer + x.dir * 0.9f;
    const float a0 = x.side * 0.2f, a1 = x.side * (h - 0.3f);
    out.markings.push_back({Marking::Kind::StopLine,
                            Strip(r, std::min(t0, t1), std::max(t0, t1), std::min(a0, a1), std::max(a0, a1)),
                            static_cast<int>(ci)});
  }

  // Quay walls: on the land side of every water edge that does not open onto more water.
  for (const auto& w : c.water) {
    const Area& e = w.extent;
    struct Edge {
      const char* name;
      bool alongX;
      float line, lo, hi, outward;
    };
    const Edge edges[] = {{"South", true, e.minZ, e.minX, e.maxX, -1},
                          {"North", true, e.maxZ, e.minX, e.maxX, 1},
                          {"West", false, e.minX, e.minZ, e.maxZ, -1},
                          {"East", false, e.maxX, e.minZ, e.maxZ, 1}};
    for (const auto& ed : edges) {
      std::vector<std::pair<float, float>> open;
      for (const auto& o : c.water) {
        if (&o == &w) continue;
        const Area& f = o.extent;
        // Two water areas are joined where their facing edges have exactly the same coordinate; a
        // slight difference leaves a wall between them.
        const bool touches = ed.alongX ? (ed.outward > 0 ? f.minZ == ed.line : f.maxZ == ed.line)
                                       : (ed.outward > 0 ? f.minX == ed.line : f.maxX == ed.line);
        if (touches) open.push_back(ed.alongX ? std::pair{f.minX, f.maxX} : std::pair{f.minZ, f.maxZ});
      }
      std::sort(open.begin(), open.end());
      float at = ed.lo;
      int part = 0;
      auto wall = [&](float lo, float hi) {
        if (hi - lo < 0.01f) return;
        // The wall stands from the water floor up to level 0: a floor of -6 gives a height of 6
        // centred at -3. It is 1 m thick and shifted half of that outwards, so it takes nothing
        // from the water.
        const float depth = -w.floor;
        const float across = ed.line + ed.outward * 0.5f;
        PlacedBox b;
        b.center = ed.alongX ? Vector3{(lo + hi) / 2, w.floor + depth / 2, across}
                             : Vector3{across, w.floor + depth / 2, (lo + hi) / 2};
        b.size = ed.alongX ? Vector3{hi - lo, depth, 1} : Vector3{1, depth, hi - lo};
        budget.Put(out.solids, {"Quays", w.name + "/Quay" + ed.name + std::to_string(part++), b});
      };
      for (const auto& [lo, hi] : open) {
        wall(at, std::max(at, lo));
        at = std::max(at, hi);
      }
      wall(at, ed.hi);
    }
  }

  // Buildings: the hand-placed ones, then the seeded ones of each district.
  for (const auto& s : c.structures) {
    if (s.kind != StructureData::Kind::Building) continue;
    Building b;
    b.name = s.name;
    // The footprint is the box before turning, and the heading is kept beside it. Code that reads
    // the footprint as it stands has to check for a heading first, as the roof search below does.
    b.footprint = {s.position.x - s.size.x / 2, s.position.z - s.size.z / 2, s.position.x + s.size.x / 2,
                   s.position.z + s.size.z / 2};
    b.heading = s.heading;
    b.height = s.size.y;
    b.handPlaced = true;
    for (const auto& d : c.districts)
      for (const auto& e : d.extents)
        if (e.Contains(s.position.x, s.position.z)) b.district = d.name;
    budget.Put(out.buildings, b);
  }
  for (const auto& d : c.districts) {
    if (!d.buildings) continue;
    const BuildingRules& rules = *d.buildings;
    // Each district has a generator of its own, so the number of draws in one does not shift the
    // buildings of the next.
    Engine::Random rng(Mix(seed, d.seed));
    // The extents' edges are grid lines, so a cell lies in the district exactly when its middle does.
    const std::vector<bool> inside = grid.Coverage(d.extents);
    auto inDistrict = [&](std::size_t i, std::size_t k) {
      // The cell must still be bare lot, which leaves out reserved room as well as roads, parks
      // and water.
      return grid.Cell(i, k) == kLot && inside[k * grid.Nx() + i];
    };
    int n = 0;
    for (const Area& block : grid.Merge(inDistrict)) {
      Area inner = block.Inset(rules.setback);
      if (inner.Empty()) continue;
      std::vector<Area> lots;
      SplitLots(inner, rules, rng, budget, lots);
      for (const Area& lot : lots) {
        // Each lot gives up half the gap on every side, so two neighbours end up a full gap apart.
        Area f = lot.Inset(rules.gap / 2);
        // With a minLot of 10 the least side is 5, so a 10 m lot with a gap of 4 still gets a 6 m
        // building. Lots that fall short are skipped before a number or a height is drawn for
        // them.
        const float least = std::max(4.0f, rules.minLot * 0.5f);
        if (f.Width() < least || f.Depth() < least) continue;
        Building b;
        b.district = d.name;
        b.name = d.name + " " + std::to_string(++n);
        b.footprint = f;
        b.height = Snap(rng.Range(rules.minHeight, rules.maxHeight), 0.5f);
        b.ledge = rules.ledge;
        budget.Put(out.buildings, b);
      }
    }
  }

  // Street furniture along the sidewalks, clear of bridges.
  auto onBridge = [&](float x, float z) {
    for (const auto& a : bridgeZones)
      if (a.Contains(x, z)) return true;
    return false;
  };
  {
    Engine::Random rng(Mix(seed, c.furniture.seed));
    // Lives outside the loops so that the turn of the props carries on from one segment and side
    // to the next.
    std::size_t nextProp = 0;
    for (const auto& s : out.segments) {
      const RoadData& r = c.roads[static_cast<std::size_t>(s.road)];
      const float lo = r.NorthSouth() ? s.from.y : s.from.x, hi = r.NorthSouth() ? s.to.y : s.to.x;
      for (int side : {-1, 1}) {
        const float sg = static_cast<float>(side);
        // Turns the furniture to face the road: on the east side it looks west (270), on the north
        // side south (180).
        const float heading = r.NorthSouth() ? (side > 0 ? 270.0f : 90.0f) : (side > 0 ? 180.0f : 0.0f);
        // Starting half a spacing in keeps lamps away from the junction. A 100 m segment with a
        // spacing of 40 gets them at 20 and 60.
        for (float t = lo + c.furniture.lampSpacing / 2; t < hi; t += c.furniture.lampSpacing) {
          Vector3 p = OnGround(r, t, sg * (s.halfWidth + 0.6f), c.kerbHeight);
          // The grid lookup rejects spots where the sidewalk is interrupted, such as the mouth of
          // a crossing road or water.
          if (grid.At(p.x, p.z) == kSidewalk && !onBridge(p.x, p.z))
            budget.Put(out.furniture, {"Lamp", p, heading, false});
        }
        if (c.furniture.props.empty()) continue;
        for (float t = lo + c.furniture.propSpacing / 3; t < hi; t += c.furniture.propSpacing) {
          // Props stand near the outer edge of the sidewalk while the lamps stand by the kerb, so
          // the two rows stay apart.
          Vector3 p = OnGround(r, t, sg * (s.halfWidth + c.sidewalkWidth - 0.8f), c.kerbHeight);
          if (grid.At(p.x, p.z) != kSidewalk || onBridge(p.x, p.z)) continue;
          // Mostly in turn, now and then a random kind, so the rows do not look stamped.
          std::size_t kind = rng.Value() < 0.3f
                                 ? static_cast<std::size_t>(rng.Range(0, static_cast<int>(c.furniture.props.size())))
                                 : nextProp++ % c.furniture.props.size();
          budget.Put(out.furniture, {c.furniture.props[kind], p, heading, true});
        }
      }
    }
  }
  // Trees in the parks, on open lawn only.
  for (const auto& p : c.parks) {
    Engine::Random rng(Mix(seed, p.seed));
    // The room kept free that reaches near the park, 2 m wider (a tree's spot is snapped, so it may
    // lie a little outside the park's edge).
    std::vector<Area> keepOut;
    const Area near = p.extent.Inset(-1);
    // The grid cannot answer this: park outranks reserved, so free room inside a park is painted
    // as park. The feature list still has it.
    for (const auto& [a, l] : features) {
      const Area wide = a.Inset(-2);
      if (l == kReserved && wide.minX <= near.maxX && near.minX <= wide.maxX && wide.minZ <= near.maxZ &&
          near.minZ <= wide.maxZ)
        keepOut.push_back(wide);
    }
    int placed = 0;
    // Limits the search when the lawn is too small or too broken up; the park then gets fewer
    // trees than asked. Ten trees allow 300 tries.
    const std::int64_t most = std::int64_t{p.trees} * 30;
    for (std::int64_t tries = 0; placed < p.trees && tries < most; ++tries) {
      float x = Snap(rng.Range(p.extent.minX, p.extent.maxX), 0.25f);
      float z = Snap(rng.Range(p.extent.minZ, p.extent.maxZ), 0.25f);
      bool lawn = true;
      // The spot and four points 3 m around it must all be lawn, which keeps trees away from paths
      // and the park's edge.
      for (auto [dx, dz] : {std::pair{0.0f, 0.0f}, {3.0f, 0.0f}, {-3.0f, 0.0f}, {0.0f, 3.0f}, {0.0f, -3.0f}})
        lawn = lawn && grid.At(x + dx, z + dz) == kPark;
      for (const Area& a : keepOut) {
        if (!lawn) break;
        lawn = !a.Contains(x, z);
      }
      if (!lawn) continue;
      budget.Put(out.furniture, {"Tree", {x, 0, z}, Snap(rng.Range(0.0f, 360.0f), 1), false});
      ++placed;
    }
  }

  // Places and zones, with roof heights resolved.
  for (const auto& p : c.places) {
    // Points into the caller's CityData, so the city must outlive the layout and its place list
    // must not change meanwhile. The kerb series below store a pointer in the same way.
    ResolvedPlace rp{&p, nullptr, p.name, p.position, p.heading};
    if (p.onRoof) {
      // On the roof under the point, or else in the middle of the nearest roof.
      const Building* best = nullptr;
      float bestDistance = 1e30f;
      for (const auto& b : out.buildings) {
        // A turned building is passed over because its footprint does not show where its roof
        // really lies.
        if (b.heading != 0) continue;
        const Area& f = b.footprint;
        // The distance from the point to the footprint along each axis, 0 when the point is
        // between its edges. The squares are enough, as they are just compared.
        const float dx = std::max({f.minX - p.position.x, 0.0f, p.position.x - f.maxX});
        const float dz = std::max({f.minZ - p.position.z, 0.0f, p.position.z - f.maxZ});
        const float dist = dx * dx + dz * dz;
        // Where footprints overlap above the point both distances are 0, and the taller building
        // wins.
        if (dist < bestDistance || (dist == bestDistance && best && b.height > best->height))
          best = &b, bestDistance = dist;
      }
      if (best) {
        // A point already over the roof keeps its x and z. If no building qualifies, the place
        // stays exactly as the file gives it.
        if (bestDistance > 0)
          rp.position.x = (best->footprint.minX + best->footprint.maxX) / 2,
          rp.position.z = (best->footprint.minZ + best->footprint.maxZ) / 2;
        rp.position.y = best->height;
      }
    }
    budget.Put(out.places, rp);
  }
  // Kerbside series: evenly spaced along the right-hand kerb lanes, away from junctions and bridges.
  for (const auto& k : c.kerbSeries) {
    struct Run {
      const RoadData* road;
      float lo, hi, across, heading;
    };
    std::vector<Run> runs;
    float total = 0;
    const float keep = 16;
    for (const auto& s : out.segments) {
      const RoadData& r = c.roads[static_cast<std::size_t>(s.road)];
      const float lo = (r.NorthSouth() ? s.from.y : s.from.x) + keep, hi = (r.NorthSouth() ? s.to.y : s.to.x) - keep;
      // Segments of 32 m or less have no room left between the two margins.
      if (hi <= lo) continue;
      for (int side : {-1, 1}) {
        // Traffic keeps right: the east side runs north, the north side runs west.
        const float heading = r.NorthSouth() ? (side > 0 ? 0.0f : 180.0f) : (side > 0 ? 270.0f : 90.0f);
        const float across = static_cast<float>(side) * (s.halfWidth - 1.2f);
        // Bridges split a run in two.
        std::vector<std::pair<float, float>> cuts;
        // Five metres more than the bridge with its ramps, so nothing is placed right at the foot
        // of a ramp.
        for (const auto& b : c.bridges)
          if (c.FindRoad(b.road) == &r) cuts.push_back({b.from - b.ramp - 5, b.to + b.ramp + 5});
        std::sort(cuts.begin(), cuts.end());
        float at = lo;
        for (const auto& [c0, c1] : cuts) {
          if (c0 > at) runs.push_back({&r, at, std::min(c0, hi), across, heading});
          at = std::max(at, c1);
        }
        if (at < hi) runs.push_back({&r, at, hi, across, heading});
      }
    }
    // A cut that reaches past the segment can leave a run whose end lies before its start; such
    // runs count as 0 here and in the loop below.
    for (const auto& run : runs) total += std::max(0.0f, run.hi - run.lo);
    const float step = total / static_cast<float>(k.count);
    float want = step / 2;
    int n = 0;
    float passed = 0;
    for (const auto& run : runs) {
      const float len = std::max(0.0f, run.hi - run.lo);
      // The runs are treated as one long line, and passed turns a distance on it into one within
      // the run. With runs of 60 and 40 m and a count of 2 the step is 50: the first place falls
      // at 25 in the first run, the second at 75, which is 15 m into the second.
      while (n < k.count && want < passed + len) {
        Vector3 p = OnGround(*run.road, Snap(run.lo + want - passed, 0.5f), run.across, 0);
        budget.Put(out.places, ResolvedPlace{nullptr, &k, fmt::format("{} {:02d}", k.name, ++n), p, run.heading});
        want += step;
      }
      passed += len;
    }
  }
  return out;
}

std::uint64_t Layout::Hash() const {
  Hasher h;
  // The seed goes in too, so it counts even where it changes no piece. Each list is hashed in the
  // order MakeLayout filled it and floats by their bits, so reordering a loop there or a change in
  // the last digit of a coordinate gives another hash.
  h.I(seed);
  for (const auto& g : ground) h.I(static_cast<int>(g.surface)), h.A(g.area), h.F(g.top), h.F(g.bottom);
  for (const auto& s : segments) h.I(s.road), h.F(s.from.x), h.F(s.from.y), h.F(s.to.x), h.F(s.to.y);
  for (const auto& c : crossings) h.I(c.junction), h.A(c.area);
  for (const auto& m : markings) h.I(static_cast<int>(m.kind)), h.A(m.area);
  for (const auto& k : kerbs) h.A(k.area), h.F(k.toRoad.x), h.F(k.toRoad.y);
  for (const auto& b : bridgePieces) h.S(b.name), h.B(b.box);
  for (const auto& q : solids) h.S(q.name), h.B(q.box);
  for (const auto& b : buildings) h.S(b.name), h.A(b.footprint), h.F(b.heading), h.F(b.height), h.F(b.ledge);
  for (const auto& f : furniture) h.S(f.kind), h.V(f.position), h.F(f.heading);
  for (const auto& p : places) h.S(p.name), h.V(p.position), h.F(p.heading);
  return h.h;
}

}  // namespace Content::City
