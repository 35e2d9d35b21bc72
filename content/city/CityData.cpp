/*
 * Turns the JSON description of a city into a CityData, or throws a CityDataError that names the
 * file and the spot in it. LoadCity picks the file and reads it under a size limit, and ParseCity
 * builds a JsonTree and walks it through Entry, which pairs a node with its path and does the type
 * and range checks. The order of reading matters: bounds and sector grid come first, then roads
 * and junctions, whose network is checked as a whole before bridges look up their roads by name.
 * Places need the grid to find their sector. An error leaves no half-filled city behind, since the
 * CityData is returned only at the end.
 */
#include "content/city/CityData.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>

#include "content/settings/ProjectLayers.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/TextResources.h"
#include "game/foundation/serialization/JsonTree.h"

namespace Content::City {

using Engine::Vector2;
using Engine::Vector3;
using Game::GlobalComponent::JsonParseError;
using Game::GlobalComponent::JsonTree;
using Node = JsonTree::Node;
using Kind = JsonTree::Kind;

// Areas that don't overlap are no error here: they come back with min above max. For example, x
// 0..10 against 20..30 gives minX 20 and maxX 10, so a caller has to test the result before using
// its size.
Area Area::Intersect(const Area& o) const {
  return {std::max(minX, o.minX), std::max(minZ, o.minZ), std::min(maxX, o.maxX), std::min(maxZ, o.maxZ)};
}

// Adding both differences gives the true length only because ReadRoad refuses slanted lines, so
// one of the two is zero. The Vector2's y holds the world z.
float RoadData::Length() const { return std::abs(to.x - from.x) + std::abs(to.y - from.y); }

// Sectors are numbered row by row along x, in a square grid centred on the middle of the bounds,
// whatever size the bounds have. With the centre at 0, sectorSize 100 and 4 per side, the point
// (-150, 50) gives col floor(0.5) = 0 and row floor(2.5) = 2, so sector 0 + 4 * 2 = 8. The far
// edge is outside: x = 200 gives col 4 and so -1.
int CityData::SectorOf(float x, float z) const {
  const float side = sectorSize * static_cast<float>(sectorsPerSide);
  const float cx = (bounds.minX + bounds.maxX) / 2, cz = (bounds.minZ + bounds.maxZ) / 2;
  const float col = std::floor((x - cx + side / 2) / sectorSize);
  const float row = std::floor((z - cz + side / 2) / sectorSize);
  // Compared before the cast: a point far off (or not a number) must not overflow it.
  const auto n = static_cast<float>(sectorsPerSide);
  // Written as a negated "inside" test because comparisons with NaN are false. Turned round into
  // "col < 0 || ..." it would let NaN through to the cast.
  if (!(col >= 0 && row >= 0 && col < n && row < n)) return -1;
  return static_cast<int>(static_cast<std::int64_t>(col) +
                          std::int64_t{sectorsPerSide} * static_cast<std::int64_t>(row));
}

// The pointer leads into the roads vector, so it goes stale once a road is added. ParseCity tests
// it only for null while it still fills the list, and reads through it for bridges, when the list
// is complete.
const RoadData* CityData::FindRoad(std::string_view name) const {
  for (const auto& r : roads)
    if (r.name == name) return &r;
  return nullptr;
}

namespace {

namespace L = Limits;

std::string Quote(std::string_view s) {
  std::string out = "\"";
  // Bytes from 0x80 up are copied as they are, so UTF-8 text survives. The cast to unsigned char
  // in the control byte test is what ensures that: where char is signed, those bytes are negative
  // and would pass as below 0x20.
  for (char c : s) {
    // Only the backslash is added here. The character itself follows at the end of the loop body,
    // as neither of the two tests below catches it.
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    // Other control bytes as \u escapes, so the text stays JSON whatever the file's string held.
    if (static_cast<unsigned char>(c) < 0x20) {
      out += fmt::format("\\u{:04x}", static_cast<unsigned>(c));
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// One entry of the file with its path, so every complaint names where it is.
class Entry {
 public:
  // Node and file name are borrowed, not copied, so the tree and the string must outlive the entry
  // and those made from it. The path is owned, as it is built anew for each child.
  Entry(const Node* node, std::string path, const std::string* file)
      : node_(node), path_(std::move(path)), file_(file) {}

  // A message reads like "city.json: roads[2]: lane count 3 is odd (lanes run both ways)". Being
  // noreturn, it lets functions such as Number and LayerByName end in a failure without a dummy
  // return value.
  [[noreturn]] void Fail(std::string_view what) const {
    throw CityDataError(fmt::format("{}: {}: {}", *file_, path_.empty() ? "top level" : path_, what));
  }
  const std::string& Path() const { return path_; }
  const Node& node() const { return *node_; }

  // Null means the key is absent, which the readers with a fallback take as "use the default". A
  // key that is there with a JSON null is found, so it fails as the wrong type and doesn't fall
  // back.
  const Node* Find(std::string_view key) const {
    if (!node_->IsObject()) Fail("expected an object");
    for (const auto& c : node_->Children())
      if (c.Name() == key) return &c;
    return nullptr;
  }
  bool Has(std::string_view key) const { return Find(key) != nullptr; }
  Entry Member(std::string_view key) const {
    const Node* n = Find(key);
    if (!n) Fail(fmt::format("missing \"{}\"", key));
    return Child(n, std::string(key));
  }
  // The entries of a list; more than `most` is refused before any is read.
  std::vector<Entry> Elements(std::string_view key, std::size_t most) const {
    const Node* n = Find(key);
    // A list left out of the file reads as an empty one. Where a list is required, callers go
    // through Member instead, which fails.
    if (!n) return {};
    return Child(n, std::string(key)).Items(most);
  }
  // The size is checked before the reserve, so an oversized list costs no memory here. Indices in
  // the paths count from 0, so the third road is "roads[2]".
  std::vector<Entry> Items(std::size_t most) const {
    if (!node_->IsArray()) Fail("expected an array");
    if (node_->Children().size() > most) Fail(fmt::format("{} entries, at most {}", node_->Children().size(), most));
    std::vector<Entry> out;
    out.reserve(node_->Children().size());
    std::size_t i = 0;
    for (const auto& c : node_->Children()) out.push_back(Entry(&c, fmt::format("{}[{}]", path_, i++), file_));
    return out;
  }
  // Exactly `count` entries.
  std::vector<Entry> Tuple(std::size_t count) const {
    if (!node_->IsArray() || node_->Children().size() != count) Fail(fmt::format("expected {} numbers", count));
    return Items(count);
  }

  // The tree keeps three kinds of number, and this brings them together as a double. Doubles hold
  // whole numbers exactly up to 2^53, so the 32-bit ranges used for counts and seeds lose nothing.
  double Number() const {
    switch (node_->GetKind()) {
      case Kind::Integer:
        return static_cast<double>(node_->Integer());
      case Kind::Unsigned:
        return static_cast<double>(node_->Unsigned());
      case Kind::Float:
        if (!std::isfinite(node_->Float())) Fail("not a finite number");
        return node_->Float();
      default:
        Fail("expected a number");
    }
  }
  // A number in lo..hi, as a float (a double past the float range would not convert).
  float Real(double lo, double hi) const {
    const double v = Number();
    if (!(v >= lo && v <= hi)) Fail(fmt::format("{} is outside {}..{}", v, lo, hi));
    return static_cast<float>(v);
  }
  // What counts is the value and not the spelling: 4.0 passes as 4, while 4.5 fails. The range is
  // tested before the cast, which would be undefined for a double too large for the integer.
  std::int64_t Whole(std::int64_t lo, std::int64_t hi) const {
    const double v = Number();
    if (v != std::floor(v)) Fail("expected a whole number");
    if (!(v >= static_cast<double>(lo) && v <= static_cast<double>(hi)))
      Fail(fmt::format("{} is outside {}..{}", v, lo, hi));
    return static_cast<std::int64_t>(v);
  }
  std::string Text() const {
    if (!node_->IsString()) Fail("expected a text");
    return std::string(node_->Text());
  }
  bool Flag() const {
    if (node_->GetKind() != Kind::Boolean) Fail("expected true or false");
    return node_->Boolean();
  }

  // Only a value from the file is checked against lo..hi; the fallback is returned as given. A
  // member that is present but malformed is an error, not a reason to use the fallback.
  float Float(std::string_view key, float fallback, double lo, double hi) const {
    const Node* n = Find(key);
    return n ? Child(n, std::string(key)).Real(lo, hi) : fallback;
  }
  // The number of arguments decides whether a member is required: key, lo and hi mean it must be
  // there, while an added fallback before them makes it optional.
  float Float(std::string_view key, double lo, double hi) const { return Member(key).Real(lo, hi); }
  std::string String(std::string_view key, std::string fallback) const {
    const Node* n = Find(key);
    return n ? Child(n, std::string(key)).Text() : fallback;
  }
  std::string String(std::string_view key) const { return Member(key).Text(); }
  bool Bool(std::string_view key, bool fallback) const {
    const Node* n = Find(key);
    return n ? Child(n, std::string(key)).Flag() : fallback;
  }
  // The cast loses nothing because Whole has already held the value to lo..hi, which are ints.
  // Callers that pass the full int range do their own limits afterwards, to give a more telling
  // message.
  int Int(std::string_view key, int fallback, int lo, int hi) const {
    const Node* n = Find(key);
    return n ? static_cast<int>(Child(n, std::string(key)).Whole(lo, hi)) : fallback;
  }
  // Seeds are 32-bit; a negative one counts from the top, as it always has.
  std::uint32_t Seed(std::string_view key) const {
    const Node* n = Find(key);
    if (!n) return 1;
    // The range spans both signed and unsigned 32-bit values, and the cast wraps negative ones: -1
    // gives 4294967295, the same seed as writing that number out.
    return static_cast<std::uint32_t>(Child(n, std::string(key)).Whole(INT32_MIN, UINT32_MAX));
  }
  // This entry as [x, z] or [minX, minZ, maxX, maxZ], inside the coordinate bounds.
  Vector2 AsPoint2() const {
    // The second number is the world z but lands in the Vector2's y. Code that uses these points
    // therefore compares y with minZ and maxZ.
    auto v = Tuple(2);
    return {v[0].Real(-L::kCoordinate, L::kCoordinate), v[1].Real(-L::kCoordinate, L::kCoordinate)};
  }
  Area AsRect() const {
    auto v = Tuple(4);
    Area a{};
    // The order of these pointers is the order of the four numbers in the file, so changing it
    // would swap edges.
    float* out[] = {&a.minX, &a.minZ, &a.maxX, &a.maxZ};
    for (std::size_t i = 0; i < 4; ++i) *out[i] = v[i].Real(-L::kCoordinate, L::kCoordinate);
    if (a.Empty()) Fail("the rectangle is empty (min must lie below max)");
    return a;
  }
  Vector2 Point2(std::string_view key) const { return Member(key).AsPoint2(); }
  // [x, y, z]: x and z inside the coordinate bounds, y inside the height bounds.
  Vector3 Point3(std::string_view key) const {
    auto v = Member(key).Tuple(3);
    return {v[0].Real(-L::kCoordinate, L::kCoordinate), v[1].Real(-L::kHeight, L::kHeight),
            v[2].Real(-L::kCoordinate, L::kCoordinate)};
  }
  // A box's size: every side from the size floor to the length bound.
  Vector3 Size(std::string_view key) const {
    auto v = Member(key).Tuple(3);
    return {v[0].Real(L::kMinSize, L::kLength), v[1].Real(L::kMinSize, L::kLength), v[2].Real(L::kMinSize, L::kLength)};
  }
  Area Rect(std::string_view key) const { return Member(key).AsRect(); }
  // The members of an object, each value kept as a compact JSON text.
  std::map<std::string, std::string> Settings(std::string_view key) const {
    // Values keep their JSON form, so a text keeps its quotes. A member "a" holding [1, {"b":
    // true}] is stored under the key a as the text [1,{"b":true}]. A missing key gives an empty
    // map.
    std::map<std::string, std::string> out;
    const Node* n = Find(key);
    if (!n) return out;
    const Entry e = Child(n, std::string(key));
    if (!n->IsObject()) e.Fail("expected an object");
    if (n->Children().size() > L::kSettings)
      e.Fail(fmt::format("{} entries, at most {}", n->Children().size(), L::kSettings));
    for (const auto& c : n->Children()) {
      std::string text;
      // The value itself is level 1. The member's name is handed down unchanged through the
      // recursion, so an error deep inside still names the setting it belongs to.
      e.AppendText(c, 1, text, c.Name());
      out[std::string(c.Name())] = std::move(text);
    }
    return out;
  }

 private:
  Entry Child(const Node* n, std::string key) const { return Entry(n, Join(key), file_); }
  // The root entry has an empty path, so its members get no leading dot: "streets", and below it
  // "streets.laneWidth".
  std::string Join(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

  // A value as compact JSON text. The walk stops at Limits::kDepth levels, so a hostile nesting
  // costs an error rather than the stack.
  void AppendText(const Node& n, int depth, std::string& out, std::string_view member) const {
    // Plain values count as a level too, since the test comes before the switch. An array at level
    // kDepth passes only if it is empty, because its first element would already be one level
    // deeper.
    if (depth > L::kDepth)
      Fail(fmt::format("\"{}\" nests deeper than {} levels", Engine::NameForLog(member), L::kDepth));
    switch (n.GetKind()) {
      case Kind::Null:
        out += "null";
        return;
      case Kind::Boolean:
        out += n.Boolean() ? "true" : "false";
        return;
      case Kind::Integer:
        out += std::to_string(n.Integer());
        return;
      case Kind::Unsigned:
        out += std::to_string(n.Unsigned());
        return;
      case Kind::Float:
        // JSON has no spelling for infinity or NaN, so writing one would leave a text that no
        // parser takes back.
        if (!std::isfinite(n.Float()))
          Fail(fmt::format("\"{}\" holds a number that is not finite", Engine::NameForLog(member)));
        out += fmt::format("{}", n.Float());
        return;
      case Kind::String:
        out += Quote(n.Text());
        return;
      case Kind::Array:
      case Kind::Object: {
        const bool object = n.IsObject();
        out += object ? '{' : '[';
        bool first = true;
        for (const auto& c : n.Children()) {
          if (!first) out += ',';
          first = false;
          if (object) out += Quote(c.Name()) + ":";
          AppendText(c, depth + 1, out, member);
        }
        out += object ? '}' : ']';
        return;
      }
    }
    // Reached only by a kind the switch has no case for. It still writes a value, as an empty text
    // between two commas would break the JSON around it.
    out += "null";
  }

  const Node* node_;
  std::string path_;
  const std::string* file_;
};

std::string Named(std::string_view name) { return Engine::NameForLog(name); }

// The fallback covers only a missing key; an unknown name is an error at the member's own path,
// such as "structures[3].layer". ReadPlace passes -1 to mean that no layer was given.
int LayerByName(const Entry& e, std::string_view key, int fallback) {
  if (!e.Has(key)) return fallback;
  std::string name = e.String(key);
  for (const auto& l : kLayerNames)
    if (l.name == name) return l.layer;
  e.Member(key).Fail(fmt::format("unknown layer \"{}\"", Named(name)));
}

void CheckPositive(const Entry& e, float v, std::string_view what) {
  // Negated so that zero, negative numbers and NaN are all refused.
  if (!(v > 0)) e.Fail(fmt::format("{} {}", what, v));
}

RoadData ReadRoad(const Entry& e) {
  RoadData r;
  r.name = e.String("name");
  r.from = e.Point2("from");
  r.to = e.Point2("to");
  // Read over the whole int range so that the lane checks below, with their own messages, do the
  // refusing.
  r.lanes = e.Int("lanes", 2, INT32_MIN, INT32_MAX);
  r.limitKmh = e.Float("limit", 50, 1, 300);
  if (r.lanes <= 0) e.Fail(fmt::format("lane count {}", r.lanes));
  if (r.lanes % 2 != 0) e.Fail(fmt::format("lane count {} is odd (lanes run both ways)", r.lanes));
  if (r.lanes > L::kLanes) e.Fail(fmt::format("lane count {} is above {}", r.lanes, L::kLanes));
  // Length, RoadArmsAt and CheckNetwork depend on one coordinate being the same at both ends. It
  // also makes the swap below enough to put the ends in order, since only the other coordinate can
  // differ.
  if (r.from.x != r.to.x && r.from.y != r.to.y) e.Fail("the centre line must run east-west or north-south");
  if (r.Length() <= 0) e.Fail("the centre line has no length");
  // Ends in increasing order, so spans read the same whichever way the file wrote them.
  if (r.from.x > r.to.x || r.from.y > r.to.y) std::swap(r.from, r.to);
  return r;
}

// Height and lot are required pairs of [min, max], and equal values are allowed for a fixed size.
// Gap, setback and ledge fall back to the defaults of BuildingRules.
BuildingRules ReadRules(const Entry& e) {
  BuildingRules b;
  auto h = e.Member("height").Tuple(2);
  auto lot = e.Member("lot").Tuple(2);
  b.minHeight = h[0].Real(L::kMinSize, L::kHeight), b.maxHeight = h[1].Real(L::kMinSize, L::kHeight);
  b.minLot = lot[0].Real(L::kMinLot, L::kLength), b.maxLot = lot[1].Real(L::kMinLot, L::kLength);
  b.gap = e.Float("gap", b.gap, 0, 100);
  b.setback = e.Float("setback", b.setback, 0, 100);
  b.ledge = e.Float("ledge", b.ledge, 0, 10);
  if (!(b.minHeight <= b.maxHeight)) e.Fail(fmt::format("height range {}..{}", b.minHeight, b.maxHeight));
  if (!(b.minLot <= b.maxLot)) e.Fail(fmt::format("lot range {}..{}", b.minLot, b.maxLot));
  return b;
}

StructureData ReadStructure(const Entry& e) {
  StructureData s;
  s.name = e.String("name");
  std::string kind = e.String("kind");
  if (kind == "building")
    s.kind = StructureData::Kind::Building;
  else if (kind == "shell")
    s.kind = StructureData::Kind::Shell;
  else if (kind == "ramp")
    s.kind = StructureData::Kind::Ramp;
  else if (kind == "solid")
    s.kind = StructureData::Kind::Solid;
  else
    e.Member("kind").Fail(fmt::format("unknown kind \"{}\" (building, shell, ramp or solid)", Named(kind)));
  s.layer = LayerByName(e, "layer", Layer::ComplexStaticObject);
  s.material = e.String("material", s.material);
  // A ramp is described by its two ends, width and thickness, and returns early, so size, heading
  // and pitch keep their defaults. The other kinds need position and size instead.
  if (s.kind == StructureData::Kind::Ramp) {
    s.from = e.Point3("from");
    s.to = e.Point3("to");
    s.width = e.Float("width", L::kMinSize, L::kLength);
    s.thickness = e.Float("thickness", 1, L::kMinSize, L::kHeight);
    // The distance includes the height difference, so ends that lie above one another pass if they
    // are at least 0.5 apart.
    if ((s.to - s.from).Magnitude() < 0.5f) e.Fail("the ramp's ends are too close");
    // The midpoint of the ends: from (0, 0, 0) to (20, 4, 0) gives (10, 2, 0).
    s.position = (s.from + s.to) * 0.5f;
    return s;
  }
  s.position = e.Point3("position");
  s.size = e.Size("size");
  s.heading = e.Float("heading", 0, -L::kAngle, L::kAngle);
  s.pitch = e.Float("pitch", 0, -L::kAngle, L::kAngle);
  return s;
}

// Reads both places and zones, with the flag choosing the default group and clearance. The city's
// bounds and sector grid must already be filled in, because the sector is worked out from them.
PlaceData ReadPlace(const Entry& e, const CityData& city, bool zone) {
  PlaceData p;
  p.zone = zone;
  p.name = e.String("name");
  p.kind = e.String("kind");
  p.group = e.String("group", zone ? "Zones" : "Places");
  p.position = e.Point3("position");
  p.heading = e.Float("heading", 0, -L::kAngle, L::kAngle);
  // Has to be read before "clear", whose default depends on it: 0 for zones and rooftop places, 4
  // for the others.
  p.onRoof = e.Bool("onRoof", false);
  // Places on the ground keep a little room of their own, so no generated building swallows them.
  p.clear = e.Float("clear", zone || p.onRoof ? 0.0f : 4.0f, 0, L::kLength);
  for (const auto& c : e.Elements("children", L::kChildren)) p.children.push_back(c.Text());
  p.settings = e.Settings("settings");
  p.layer = LayerByName(e, "layer", -1);
  std::string shape = e.String("shape", "point");
  if (shape == "point") {
    p.shape = PlaceData::Shape::Point;
  } else if (shape == "box") {
    p.shape = PlaceData::Shape::Box;
    p.size = e.Size("size");
  } else if (shape == "sphere") {
    p.shape = PlaceData::Shape::Sphere;
    p.radius = e.Float("radius", L::kMinSize, L::kLength);
  } else {
    e.Member("shape").Fail(fmt::format("unknown shape \"{}\" (point, box or sphere)", Named(shape)));
  }
  int actual = city.SectorOf(p.position.x, p.position.z);
  // The sector always follows from the position; the number in the file is an optional
  // cross-check. Left out, it falls back to the computed one and matches. If a place is moved from
  // sector 8 to 9 and the file still says 8, reading fails.
  p.sector = e.Int("sector", actual, INT32_MIN, INT32_MAX);
  // Has to be tested apart from the comparison below: outside the grid the computed sector is -1,
  // and a missing "sector" would fall back to -1 and match.
  if (actual < 0) e.Fail("the position lies outside the sector grid");
  if (p.sector != actual) e.Fail(fmt::format("the position lies in sector {}, not in sector {}", actual, p.sector));
  return p;
}

// Tests only whether the point lies on one of the four edge lines, not whether it is within the
// other axis. That is enough for road ends, since ParseCity refuses roads that leave the bounds
// before this is asked.
bool OnEdge(const Area& b, Vector2 p) { return p.x == b.minX || p.x == b.maxX || p.y == b.minZ || p.y == b.maxZ; }

// Every junction joins at least two arms, only junctions of more than two arms are lit, every road
// end is a junction or the map edge, and roads meet nowhere else.
void CheckNetwork(const CityData& c, const Entry& root) {
  // The lists are read again only for their paths, so that an error can name the entry. Index i
  // fits both, because ParseCity adds exactly one junction or road per entry, in file order.
  auto junctions = root.Elements("junctions", L::kJunctions);
  auto roads = root.Elements("roads", L::kRoads);
  for (std::size_t i = 0; i < c.junctions.size(); ++i) {
    const auto& j = c.junctions[i];
    int arms = RoadArmsAt(c, j.at);
    if (arms < 2) junctions[i].Fail(fmt::format("({}, {}) joins {} road arm(s)", j.at.x, j.at.y, arms));
    if (j.lit && arms <= 2) junctions[i].Fail(fmt::format("({}, {}) is a corner and cannot be lit", j.at.x, j.at.y));
    for (std::size_t k = 0; k < i; ++k)
      if (c.junctions[k].at == j.at) junctions[i].Fail(fmt::format("a second junction at ({}, {})", j.at.x, j.at.y));
  }
  // Exact comparison of floats is meant: a junction and a road end match only if the file gives
  // them the same coordinates.
  auto isJunction = [&](Vector2 p) {
    for (const auto& j : c.junctions)
      if (j.at == p) return true;
    return false;
  };
  for (std::size_t i = 0; i < c.roads.size(); ++i) {
    const auto& r = c.roads[i];
    for (Vector2 end : {r.from, r.to})
      if (!isJunction(end) && !OnEdge(c.bounds, end))
        roads[i].Fail(fmt::format("the end at ({}, {}) meets no junction", end.x, end.y));
    for (std::size_t k = i + 1; k < c.roads.size(); ++k) {
      const auto& o = c.roads[k];
      if (r.NorthSouth() == o.NorthSouth()) {
        const bool sameLine = r.NorthSouth() ? r.from.x == o.from.x : r.from.y == o.from.y;
        const float a0 = r.NorthSouth() ? r.from.y : r.from.x, a1 = r.NorthSouth() ? r.to.y : r.to.x;
        const float b0 = o.NorthSouth() ? o.from.y : o.from.x, b1 = o.NorthSouth() ? o.to.y : o.to.x;
        // Strict comparisons let roads touch end to end: 0..100 and 100..200 pass because 100 <
        // 100 is false, while 0..100 and 90..200 overlap. This relies on ReadRoad having put the
        // ends in increasing order.
        if (sameLine && a0 < b1 && b0 < a1) roads[k].Fail(fmt::format("overlaps \"{}\"", Named(r.name)));
        continue;
      }
      const RoadData& ns = r.NorthSouth() ? r : o;
      const RoadData& ew = r.NorthSouth() ? o : r;
      // Two roads at right angles can meet in one point only: the x of the north-south one and the
      // z of the east-west one.
      Vector2 p{ns.from.x, ew.from.y};
      // The limits are inclusive, so a road that merely ends on another needs a junction as well.
      // A north-south road at x 50 with z 0..100 meets an east-west one at z 100 with x 0..200 in
      // (50, 100).
      if (p.x >= ew.from.x && p.x <= ew.to.x && p.y >= ns.from.y && p.y <= ns.to.y && !isJunction(p))
        roads[k].Fail(fmt::format("meets \"{}\" at ({}, {}) where there is no junction", Named(r.name), p.x, p.y));
    }
  }
}

}  // namespace

// A road that ends at the point adds one arm and a road that passes through adds two. So a
// crossing of two through roads has 4, a T has 3, a corner 2 and a dead end 1. Each road's ends
// must be in increasing order for the span test to hold.
int RoadArmsAt(const CityData& c, Vector2 p) {
  int arms = 0;
  for (const auto& r : c.roads) {
    const bool on = r.NorthSouth() ? (p.x == r.from.x && p.y >= r.from.y && p.y <= r.to.y)
                                   : (p.y == r.from.y && p.x >= r.from.x && p.x <= r.to.x);
    if (!on) continue;
    arms += (p == r.from || p == r.to) ? 1 : 2;
  }
  return arms;
}

CityData ParseCity(std::string_view text, std::string_view fileName) {
  // Entries point to this string for their messages, so it has to live as long as they do.
  const std::string file(fileName);
  // No text file holds a NUL, and one in the parser's complaint would cut it short.
  if (auto nul = text.find('\0'); nul != std::string_view::npos)
    throw CityDataError(fmt::format("{}: a NUL byte at offset {}, where a text file holds none", file, nul));
  // The lambda lets the tree be initialised inside a try and still stay in scope for the rest of
  // the function. Parser errors are turned into CityDataError, so callers have one type to catch.
  JsonTree tree = [&] {
    try {
      return JsonTree::Parse(text);
    } catch (const JsonParseError& e) {
      throw CityDataError(fmt::format("{}: {}", file, e.what()));
    }
  }();
  Entry root(&tree.Root(), "", &file);
  CityData c;
  c.file = file;
  c.seed = root.Seed("seed");
  // Bounds, sector size and sector count are settled before the lists, because roads are checked
  // against the bounds, districts against the number of sectors, and places against all three. A
  // member left out keeps the default of CityData.
  if (root.Has("bounds")) c.bounds = root.Rect("bounds");
  c.sectorSize = root.Float("sectorSize", c.sectorSize, L::kMinSectorSize, L::kLength);
  c.sectorsPerSide = root.Int("sectorsPerSide", c.sectorsPerSide, 1, L::kSectorsPerSide);
  if (root.Has("streets")) {
    Entry s = root.Member("streets");
    c.laneWidth = s.Float("laneWidth", c.laneWidth, L::kMinLaneWidth, L::kMaxLaneWidth);
    c.sidewalkWidth = s.Float("sidewalkWidth", c.sidewalkWidth, 0.5, 20);
    c.crossingWidth = s.Float("crossingWidth", c.crossingWidth, 0.5, 20);
    c.kerbHeight = s.Float("kerbHeight", c.kerbHeight, 0, 2);
  }
  if (root.Has("areas")) {
    Entry areas = root.Member("areas");
    if (!areas.node().IsObject()) areas.Fail("expected an object");
    if (areas.node().Children().size() > L::kAreas)
      areas.Fail(fmt::format("{} entries, at most {}", areas.node().Children().size(), L::kAreas));
    for (const auto& m : areas.node().Children()) {
      if (!m.IsString()) areas.Fail(fmt::format("area of \"{}\" must be a text", Named(m.Name())));
      c.areas[std::string(m.Name())] = std::string(m.Text());
    }
  }

  for (const auto& e : root.Elements("roads", L::kRoads)) {
    RoadData r = ReadRoad(e);
    // Searches the roads added so far, so the later of two equal names is the one reported.
    // Bridges refer to a road by name, which must therefore mean one road.
    if (c.FindRoad(r.name)) e.Fail(fmt::format("a second road named \"{}\"", Named(r.name)));
    if (!c.bounds.Contains(r.from.x, r.from.y) || !c.bounds.Contains(r.to.x, r.to.y))
      e.Fail("the centre line leaves the city bounds");
    c.roads.push_back(r);
  }
  for (const auto& e : root.Elements("junctions", L::kJunctions)) {
    JunctionData j;
    j.at = e.Point2("at");
    j.lit = e.Bool("lit", false);
    c.junctions.push_back(j);
  }
  // Needs both lists complete, since a road end is judged by the junctions and a junction by the
  // roads through it.
  CheckNetwork(c, root);
  for (const auto& e : root.Elements("bridges", L::kBridges)) {
    BridgeData b;
    b.name = e.String("name");
    b.road = e.String("road");
    auto span = e.Member("span").Tuple(2);
    // Positions along the road, not a length: z for a north-south road and x for an east-west one.
    // The file may give them in either order.
    const float s0 = span[0].Real(-L::kCoordinate, L::kCoordinate), s1 = span[1].Real(-L::kCoordinate, L::kCoordinate);
    b.from = std::min(s0, s1);
    b.to = std::max(s0, s1);
    b.deck = e.Float("deck", b.deck, -L::kHeight, L::kHeight);
    b.ramp = e.Float("ramp", b.ramp, L::kMinSize, L::kLength);
    b.thickness = e.Float("thickness", b.thickness, L::kMinSize, L::kHeight);
    const RoadData* road = c.FindRoad(b.road);
    if (!road) e.Fail(fmt::format("no road named \"{}\"", Named(b.road)));
    const float lo = road->NorthSouth() ? road->from.y : road->from.x;
    const float hi = road->NorthSouth() ? road->to.y : road->to.x;
    // The ramps lie outside the span, so they count towards the room needed. With a road from 0 to
    // 500 and a ramp of 30, the span 100..200 takes up 70..230 and fits, while 20..200 would begin
    // at -10 and fails.
    if (b.from - b.ramp < lo || b.to + b.ramp > hi) e.Fail("the span and its ramps leave the road");
    CheckPositive(e, b.to - b.from, "span length");
    c.bridges.push_back(b);
  }
  for (const auto& e : root.Elements("districts", L::kDistricts)) {
    DistrictData d;
    d.name = e.String("name");
    for (const auto& x : e.Member("extents").Items(L::kExtents)) d.extents.push_back(x.AsRect());
    if (d.extents.empty()) e.Fail("no extents");
    if (e.Has("buildings")) d.buildings = ReadRules(e.Member("buildings"));
    if (e.Has("mix")) {
      Entry mix = e.Member("mix");
      if (!mix.node().IsObject()) mix.Fail("expected an object");
      if (mix.node().Children().size() > L::kMix)
        mix.Fail(fmt::format("{} entries, at most {}", mix.node().Children().size(), L::kMix));
      for (const auto& m : mix.node().Children()) {
        // A text, flag or other unsuitable kind counts as 0, which the test below refuses, so one
        // message serves for wrong kinds and bad numbers alike. A float such as 3.0 passes as 3.
        const double w = m.GetKind() == Kind::Integer ? static_cast<double>(m.Integer())
                         : m.GetKind() == Kind::Float ? m.Float()
                                                      : 0;
        if (!(w >= 1 && w <= L::kMixWeight && w == std::floor(w)))
          mix.Fail(fmt::format("weight of \"{}\" must be a whole number from 1 to {}", Named(m.Name()), L::kMixWeight));
        d.mix[std::string(m.Name())] = static_cast<int>(w);
      }
    }
    d.seed = e.Seed("seed");
    // Squared in 64 bits. The result limits both the length of the sector list and the numbers in
    // it: 4 per side allows 0..15.
    const auto sectors = static_cast<std::int64_t>(c.sectorsPerSide) * c.sectorsPerSide;
    for (const auto& s : e.Elements("sectors", static_cast<std::size_t>(sectors))) {
      const double v = s.Number();
      if (v != std::floor(v) || v < 0 || v >= static_cast<double>(sectors))
        s.Fail(fmt::format("no such sector (the grid has 0..{})", sectors - 1));
      d.sectors.push_back(static_cast<int>(v));
    }
    c.districts.push_back(d);
  }
  for (const auto& e : root.Elements("water", L::kWater)) {
    WaterData w;
    w.name = e.String("name");
    w.extent = e.Rect("extent");
    w.surface = e.Float("surface", -L::kHeight, L::kHeight);
    w.floor = e.Float("floor", -L::kHeight, L::kHeight);
    w.towpath = e.Float("towpath", 0, 0, L::kLength);
    w.quayHeight = e.Float("quay", w.quayHeight, -L::kHeight, L::kHeight);
    w.towpathTop = e.Float("towpathTop", w.towpathTop, -L::kHeight, L::kHeight);
    if (!(w.floor < w.surface)) e.Fail(fmt::format("floor {} is not below the surface {}", w.floor, w.surface));
    // Twice the width must stay below the shorter side, so that some water remains in the middle.
    // On a basin 20 wide, a towpath of 10 is refused and one of 9 leaves 2.
    if (2 * w.towpath >= std::min(w.extent.Width(), w.extent.Depth()))
      e.Fail(fmt::format("towpath width {}", w.towpath));
    c.water.push_back(w);
  }
  for (const auto& e : root.Elements("parks", L::kParks)) {
    ParkData p;
    p.name = e.String("name");
    p.extent = e.Rect("extent");
    p.trees = e.Int("trees", 0, 0, L::kTrees);
    p.seed = e.Seed("seed");
    for (const auto& x : e.Elements("paths", L::kPaths)) p.paths.push_back(x.AsRect());
    c.parks.push_back(p);
  }
  for (const auto& e : root.Elements("plazas", L::kPlazas))
    c.plazas.push_back({e.String("name"), e.Rect("extent"), false});
  // Piers go into the same list as plazas and are told apart by the last field. Each of the two
  // lists in the file has the full limit to itself.
  for (const auto& e : root.Elements("piers", L::kPlazas))
    c.plazas.push_back({e.String("name"), e.Rect("extent"), true});
  for (const auto& e : root.Elements("structures", L::kStructures)) c.structures.push_back(ReadStructure(e));
  for (const auto& e : root.Elements("viaducts", L::kViaducts)) {
    ViaductData v;
    v.name = e.String("name");
    for (const auto& p : e.Member("points").Items(L::kViaductPoints)) {
      const Vector2 xy = p.AsPoint2();
      if (!v.points.empty() && v.points.back().x != xy.x && v.points.back().y != xy.y)
        p.Fail("legs must run east-west or north-south");
      // Needed besides the direction test above, which a repeated point passes because neither
      // coordinate differs.
      if (!v.points.empty() && v.points.back() == xy) p.Fail("the leg has no length");
      v.points.push_back(xy);
    }
    if (v.points.size() < 2) e.Fail("a viaduct needs two points");
    v.height = e.Float("height", v.height, -L::kHeight, L::kHeight);
    v.width = e.Float("width", v.width, L::kMinSize, L::kLength);
    v.thickness = e.Float("thickness", v.thickness, L::kMinSize, L::kHeight);
    v.pillarSpacing = e.Float("pillarSpacing", v.pillarSpacing, L::kMinPillarSpacing, L::kLength);
    // The underside has to be above height 0: a height of 8 with a thickness of 1 leaves 7.
    CheckPositive(e, v.height - v.thickness, "deck underside height");
    c.viaducts.push_back(v);
  }
  for (const auto& e : root.Elements("places", L::kPlaces)) c.places.push_back(ReadPlace(e, c, false));
  // Zones join the same vector as places, marked by their flag, so the name check at the end
  // covers both together.
  for (const auto& e : root.Elements("zones", L::kPlaces)) c.places.push_back(ReadPlace(e, c, true));
  for (const auto& e : root.Elements("kerbSeries", L::kKerbSeries)) {
    KerbSeriesData k;
    k.name = e.String("name");
    k.kind = e.String("kind");
    k.count = e.Int("count", 0, INT32_MIN, INT32_MAX);
    k.settings = e.Settings("settings");
    // A missing count reads as 0 and is refused here, which makes the member required in effect.
    if (k.count <= 0) e.Fail(fmt::format("count {}", k.count));
    if (k.count > L::kKerbCount) e.Fail(fmt::format("count {} is above {}", k.count, L::kKerbCount));
    c.kerbSeries.push_back(k);
  }
  if (root.Has("furniture")) {
    Entry f = root.Member("furniture");
    c.furniture.lampSpacing = f.Float("lampSpacing", c.furniture.lampSpacing, L::kMinLampSpacing, L::kLength);
    c.furniture.propSpacing = f.Float("propSpacing", c.furniture.propSpacing, L::kMinPropSpacing, L::kLength);
    // With a "furniture" object but no seed in it, the seed becomes 1; without the object, the
    // struct's own defaults stay.
    c.furniture.seed = f.Seed("seed");
    for (const auto& p : f.Elements("props", L::kProps)) c.furniture.props.push_back(p.Text());
  }
  // Names are what later code finds the markers by, so each may be used once.
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < c.places.size(); ++i) {
    const auto& p = c.places[i];
    // emplace reports false when the name is already there, so the later entry is the one refused.
    // Zones come after places, so a zone that reuses a place's name is reported under "zones".
    if (!seen.emplace(p.name, i).second)
      throw CityDataError(
          fmt::format("{}: {}: a second place named \"{}\"", file, p.zone ? "zones" : "places", Named(p.name)));
  }
  return c;
}

CityData LoadCity() {
  // The first content folder with anything at the path: a FIFO or a folder there is refused with
  // its reason, not passed over as missing.
  for (const auto& root : Engine::TextResources::ContentRoots()) {
    const std::filesystem::path file = root / "data/city/city.json";
    std::error_code ec;
    // symlink_status doesn't follow links, so a link to nowhere counts as present and its failure
    // is reported. The first folder with something at the path is final, even if reading it then
    // fails; a path whose status can't be read is passed over.
    if (std::filesystem::symlink_status(file, ec).type() != std::filesystem::file_type::not_found && !ec)
      return LoadCity(file);
  }
  throw CityDataError("city.json: the file is missing from the content folder");
}

// Messages carry only the escaped file name, not the folder it was found in. A read that fails
// without giving a reason is reported as a missing file.
CityData LoadCity(const std::filesystem::path& file) {
  const std::string name = Engine::EscapeForLog(file.filename().string());
  std::string error;
  auto text = Engine::ReadWholeFile(file, &error, Limits::kFileBytes);
  if (!text) throw CityDataError(fmt::format("{}: {}", name, error.empty() ? "the file is missing" : error));
  return ParseCity(*text, name);
}

}  // namespace Content::City
