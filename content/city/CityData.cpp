#include "content/city/CityData.h"

#include <fmt/format.h>
#include <cmath>

#include "content/settings/ProjectLayers.h"
#include "engine/core/Layers.h"
#include "engine/storage/TextResources.h"
#include "game/foundation/serialization/JsonTree.h"

namespace Content::City {

using Engine::Vector2;
using Engine::Vector3;
using Game::GlobalComponent::JsonParseError;
using Game::GlobalComponent::JsonTree;
using Node = JsonTree::Node;
using Kind = JsonTree::Kind;

Area Area::Intersect(const Area& o) const {
  return {std::max(minX, o.minX), std::max(minZ, o.minZ), std::min(maxX, o.maxX), std::min(maxZ, o.maxZ)};
}

float RoadData::Length() const { return std::abs(to.x - from.x) + std::abs(to.y - from.y); }

int CityData::SectorOf(float x, float z) const {
  const float side = sectorSize * static_cast<float>(sectorsPerSide);
  const float cx = (bounds.minX + bounds.maxX) / 2, cz = (bounds.minZ + bounds.maxZ) / 2;
  int col = static_cast<int>(std::floor((x - cx + side / 2) / sectorSize));
  int row = static_cast<int>(std::floor((z - cz + side / 2) / sectorSize));
  if (col < 0 || row < 0 || col >= sectorsPerSide || row >= sectorsPerSide) return -1;
  return col + sectorsPerSide * row;
}

const RoadData* CityData::FindRoad(std::string_view name) const {
  for (const auto& r : roads)
    if (r.name == name) return &r;
  return nullptr;
}

namespace {

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (c == '\n') {
      out += "\\n";
      continue;
    }
    out += c;
  }
  return out + "\"";
}

// A compact JSON text of a value, for settings kept as text on the markers.
std::string ToText(const Node& n) {
  switch (n.GetKind()) {
    case Kind::Null:
      return "null";
    case Kind::Boolean:
      return n.Boolean() ? "true" : "false";
    case Kind::Integer:
      return std::to_string(n.Integer());
    case Kind::Unsigned:
      return std::to_string(n.Unsigned());
    case Kind::Float:
      return fmt::format("{}", n.Float());
    case Kind::String:
      return Quote(n.Text());
    case Kind::Array: {
      std::string out = "[";
      for (const auto& c : n.Children()) out += (out.size() > 1 ? "," : "") + ToText(c);
      return out + "]";
    }
    case Kind::Object: {
      std::string out = "{";
      for (const auto& c : n.Children()) out += (out.size() > 1 ? "," : "") + Quote(c.Name()) + ":" + ToText(c);
      return out + "}";
    }
  }
  return "null";
}

// One entry of the file with its path, so every complaint names where it is.
class Entry {
 public:
  Entry(const Node* node, std::string path, const std::string* file)
      : node_(node), path_(std::move(path)), file_(file) {}

  [[noreturn]] void Fail(std::string_view what) const {
    throw CityDataError(fmt::format("{}: {}: {}", *file_, path_.empty() ? "top level" : path_, what));
  }
  const std::string& Path() const { return path_; }
  const Node& node() const { return *node_; }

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
  std::vector<Entry> Elements(std::string_view key) const {
    std::vector<Entry> out;
    const Node* n = Find(key);
    if (!n) return out;
    if (!n->IsArray()) Child(n, std::string(key)).Fail("expected an array");
    std::size_t i = 0;
    for (const auto& c : n->Children()) out.push_back(Entry(&c, Join(fmt::format("{}[{}]", key, i++)), file_));
    return out;
  }
  std::vector<Entry> Items() const {
    std::vector<Entry> out;
    if (!node_->IsArray()) Fail("expected an array");
    std::size_t i = 0;
    for (const auto& c : node_->Children()) out.push_back(Entry(&c, fmt::format("{}[{}]", path_, i++), file_));
    return out;
  }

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
  std::string Text() const {
    if (!node_->IsString()) Fail("expected a text");
    return std::string(node_->Text());
  }
  bool Flag() const {
    if (node_->GetKind() != Kind::Boolean) Fail("expected true or false");
    return node_->Boolean();
  }

  float Float(std::string_view key, float fallback) const {
    const Node* n = Find(key);
    return n ? static_cast<float>(Child(n, std::string(key)).Number()) : fallback;
  }
  float Float(std::string_view key) const { return static_cast<float>(Member(key).Number()); }
  std::string String(std::string_view key, std::string fallback) const {
    const Node* n = Find(key);
    return n ? Child(n, std::string(key)).Text() : fallback;
  }
  std::string String(std::string_view key) const { return Member(key).Text(); }
  bool Bool(std::string_view key, bool fallback) const {
    const Node* n = Find(key);
    return n ? Child(n, std::string(key)).Flag() : fallback;
  }
  int Int(std::string_view key, int fallback) const {
    const Node* n = Find(key);
    if (!n) return fallback;
    double v = Child(n, std::string(key)).Number();
    if (v != std::floor(v) || std::abs(v) > 2e9) Child(n, std::string(key)).Fail("expected a whole number");
    return static_cast<int>(v);
  }
  std::vector<float> Numbers(std::string_view key, std::size_t count) const {
    Entry e = Member(key);
    std::vector<float> out;
    for (const auto& c : e.Items()) out.push_back(static_cast<float>(c.Number()));
    if (out.size() != count) e.Fail(fmt::format("expected {} numbers", count));
    return out;
  }
  Vector2 Point2(std::string_view key) const {
    auto v = Numbers(key, 2);
    return {v[0], v[1]};
  }
  Vector3 Point3(std::string_view key) const {
    auto v = Numbers(key, 3);
    return {v[0], v[1], v[2]};
  }
  Area Rect(std::string_view key) const {
    auto v = Numbers(key, 4);
    Area a{v[0], v[1], v[2], v[3]};
    if (a.Empty()) Member(key).Fail("the rectangle is empty (min must lie below max)");
    return a;
  }
  std::map<std::string, std::string> Settings(std::string_view key) const {
    std::map<std::string, std::string> out;
    const Node* n = Find(key);
    if (!n) return out;
    if (!n->IsObject()) Child(n, std::string(key)).Fail("expected an object");
    for (const auto& c : n->Children()) out[std::string(c.Name())] = ToText(c);
    return out;
  }

 private:
  Entry Child(const Node* n, std::string key) const { return Entry(n, Join(key), file_); }
  std::string Join(const std::string& key) const { return path_.empty() ? key : path_ + "." + key; }

  const Node* node_;
  std::string path_;
  const std::string* file_;
};

int LayerByName(const Entry& e, std::string_view key, int fallback) {
  if (!e.Has(key)) return fallback;
  std::string name = e.String(key);
  for (const auto& l : kLayerNames)
    if (l.name == name) return l.layer;
  e.Member(key).Fail(fmt::format("unknown layer \"{}\"", name));
}

void CheckPositive(const Entry& e, float v, std::string_view what) {
  if (!(v > 0)) e.Fail(fmt::format("{} {}", what, v));
}

RoadData ReadRoad(const Entry& e) {
  RoadData r;
  r.name = e.String("name");
  r.from = e.Point2("from");
  r.to = e.Point2("to");
  r.lanes = e.Int("lanes", 2);
  r.limitKmh = e.Float("limit", 50);
  if (r.lanes <= 0) e.Fail(fmt::format("lane count {}", r.lanes));
  if (r.lanes % 2 != 0) e.Fail(fmt::format("lane count {} is odd (lanes run both ways)", r.lanes));
  CheckPositive(e, r.limitKmh, "speed limit");
  if (r.from.x != r.to.x && r.from.y != r.to.y) e.Fail("the centre line must run east-west or north-south");
  if (r.Length() <= 0) e.Fail("the centre line has no length");
  // Ends in increasing order, so spans read the same whichever way the file wrote them.
  if (r.from.x > r.to.x || r.from.y > r.to.y) std::swap(r.from, r.to);
  return r;
}

BuildingRules ReadRules(const Entry& e) {
  BuildingRules b;
  auto h = e.Numbers("height", 2);
  auto lot = e.Numbers("lot", 2);
  b.minHeight = h[0], b.maxHeight = h[1];
  b.minLot = lot[0], b.maxLot = lot[1];
  b.gap = e.Float("gap", b.gap);
  b.setback = e.Float("setback", b.setback);
  b.ledge = e.Float("ledge", b.ledge);
  if (!(b.minHeight > 0 && b.minHeight <= b.maxHeight)) e.Fail(fmt::format("height range {}..{}", h[0], h[1]));
  if (!(b.minLot > 0 && b.minLot <= b.maxLot)) e.Fail(fmt::format("lot range {}..{}", lot[0], lot[1]));
  if (b.gap < 0 || b.setback < 0 || b.ledge < 0) e.Fail("gap, setback and ledge must not be negative");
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
    e.Member("kind").Fail(fmt::format("unknown kind \"{}\" (building, shell, ramp or solid)", kind));
  s.layer = LayerByName(e, "layer", Layer::ComplexStaticObject);
  s.material = e.String("material", s.material);
  if (s.kind == StructureData::Kind::Ramp) {
    s.from = e.Point3("from");
    s.to = e.Point3("to");
    s.width = e.Float("width");
    s.thickness = e.Float("thickness", 1);
    CheckPositive(e, s.width, "width");
    CheckPositive(e, s.thickness, "thickness");
    if ((s.to - s.from).Magnitude() < 0.5f) e.Fail("the ramp's ends are too close");
    s.position = (s.from + s.to) * 0.5f;
    return s;
  }
  s.position = e.Point3("position");
  s.size = e.Point3("size");
  if (!(s.size.x > 0 && s.size.y > 0 && s.size.z > 0)) e.Fail("size must be positive");
  s.heading = e.Float("heading", 0);
  s.pitch = e.Float("pitch", 0);
  return s;
}

PlaceData ReadPlace(const Entry& e, const CityData& city, bool zone) {
  PlaceData p;
  p.zone = zone;
  p.name = e.String("name");
  p.kind = e.String("kind");
  p.group = e.String("group", zone ? "Zones" : "Places");
  p.position = e.Point3("position");
  p.heading = e.Float("heading", 0);
  p.onRoof = e.Bool("onRoof", false);
  // Places on the ground keep a little room of their own, so no generated building swallows them.
  p.clear = e.Float("clear", zone || p.onRoof ? 0.0f : 4.0f);
  for (const auto& c : e.Elements("children")) p.children.push_back(c.Text());
  p.settings = e.Settings("settings");
  p.layer = LayerByName(e, "layer", -1);
  std::string shape = e.String("shape", "point");
  if (shape == "point") {
    p.shape = PlaceData::Shape::Point;
  } else if (shape == "box") {
    p.shape = PlaceData::Shape::Box;
    p.size = e.Point3("size");
    if (!(p.size.x > 0 && p.size.y > 0 && p.size.z > 0)) e.Fail("size must be positive");
  } else if (shape == "sphere") {
    p.shape = PlaceData::Shape::Sphere;
    p.radius = e.Float("radius");
    CheckPositive(e, p.radius, "radius");
  } else {
    e.Member("shape").Fail(fmt::format("unknown shape \"{}\" (point, box or sphere)", shape));
  }
  if (p.clear < 0) e.Fail(fmt::format("clearance {}", p.clear));
  int actual = city.SectorOf(p.position.x, p.position.z);
  p.sector = e.Int("sector", actual);
  if (actual < 0) e.Fail("the position lies outside the sector grid");
  if (p.sector != actual) e.Fail(fmt::format("the position lies in sector {}, not in sector {}", actual, p.sector));
  return p;
}

bool OnEdge(const Area& b, Vector2 p) { return p.x == b.minX || p.x == b.maxX || p.y == b.minZ || p.y == b.maxZ; }

// Every junction joins at least two arms, only junctions of more than two arms are lit, every road
// end is a junction or the map edge, and roads meet nowhere else.
void CheckNetwork(const CityData& c, const Entry& root) {
  auto junctions = root.Elements("junctions");
  auto roads = root.Elements("roads");
  for (std::size_t i = 0; i < c.junctions.size(); ++i) {
    const auto& j = c.junctions[i];
    int arms = RoadArmsAt(c, j.at);
    if (arms < 2) junctions[i].Fail(fmt::format("({}, {}) joins {} road arm(s)", j.at.x, j.at.y, arms));
    if (j.lit && arms <= 2) junctions[i].Fail(fmt::format("({}, {}) is a corner and cannot be lit", j.at.x, j.at.y));
    for (std::size_t k = 0; k < i; ++k)
      if (c.junctions[k].at == j.at) junctions[i].Fail(fmt::format("a second junction at ({}, {})", j.at.x, j.at.y));
  }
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
        if (sameLine && a0 < b1 && b0 < a1) roads[k].Fail(fmt::format("overlaps \"{}\"", r.name));
        continue;
      }
      const RoadData& ns = r.NorthSouth() ? r : o;
      const RoadData& ew = r.NorthSouth() ? o : r;
      Vector2 p{ns.from.x, ew.from.y};
      if (p.x >= ew.from.x && p.x <= ew.to.x && p.y >= ns.from.y && p.y <= ns.to.y && !isJunction(p))
        roads[k].Fail(fmt::format("meets \"{}\" at ({}, {}) where there is no junction", r.name, p.x, p.y));
    }
  }
}

}  // namespace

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
  const std::string file(fileName);
  JsonTree tree = [&] {
    try {
      return JsonTree::Parse(text);
    } catch (const JsonParseError& e) {
      throw CityDataError(fmt::format("{}: {}", file, e.what()));
    }
  }();
  Entry root(&tree.Root(), "", &file);
  CityData c;
  c.seed = static_cast<std::uint32_t>(root.Int("seed", 1));
  if (root.Has("bounds")) c.bounds = root.Rect("bounds");
  c.sectorSize = root.Float("sectorSize", c.sectorSize);
  c.sectorsPerSide = root.Int("sectorsPerSide", c.sectorsPerSide);
  if (root.Has("streets")) {
    Entry s = root.Member("streets");
    c.laneWidth = s.Float("laneWidth", c.laneWidth);
    c.sidewalkWidth = s.Float("sidewalkWidth", c.sidewalkWidth);
    c.crossingWidth = s.Float("crossingWidth", c.crossingWidth);
    c.kerbHeight = s.Float("kerbHeight", c.kerbHeight);
    CheckPositive(s, c.laneWidth, "lane width");
    CheckPositive(s, c.sidewalkWidth, "sidewalk width");
    CheckPositive(s, c.crossingWidth, "crossing width");
  }
  CheckPositive(root, c.sectorSize, "sector size");
  if (c.sectorsPerSide <= 0) root.Fail(fmt::format("sectors per side {}", c.sectorsPerSide));
  c.areas = root.Settings("areas");
  for (auto& [k, v] : c.areas) {
    if (v.size() < 2 || v.front() != '"') root.Member("areas").Fail(fmt::format("area of \"{}\" must be a text", k));
    v = v.substr(1, v.size() - 2);
  }

  for (const auto& e : root.Elements("roads")) {
    RoadData r = ReadRoad(e);
    if (c.FindRoad(r.name)) e.Fail(fmt::format("a second road named \"{}\"", r.name));
    if (!c.bounds.Contains(r.from.x, r.from.y) || !c.bounds.Contains(r.to.x, r.to.y))
      e.Fail("the centre line leaves the city bounds");
    c.roads.push_back(r);
  }
  for (const auto& e : root.Elements("junctions")) {
    JunctionData j;
    j.at = e.Point2("at");
    j.lit = e.Bool("lit", false);
    c.junctions.push_back(j);
  }
  CheckNetwork(c, root);
  for (const auto& e : root.Elements("bridges")) {
    BridgeData b;
    b.name = e.String("name");
    b.road = e.String("road");
    auto span = e.Numbers("span", 2);
    b.from = std::min(span[0], span[1]);
    b.to = std::max(span[0], span[1]);
    b.deck = e.Float("deck", b.deck);
    b.ramp = e.Float("ramp", b.ramp);
    b.thickness = e.Float("thickness", b.thickness);
    const RoadData* road = c.FindRoad(b.road);
    if (!road) e.Fail(fmt::format("no road named \"{}\"", b.road));
    const float lo = road->NorthSouth() ? road->from.y : road->from.x;
    const float hi = road->NorthSouth() ? road->to.y : road->to.x;
    if (b.from - b.ramp < lo || b.to + b.ramp > hi) e.Fail("the span and its ramps leave the road");
    CheckPositive(e, b.to - b.from, "span length");
    CheckPositive(e, b.ramp, "ramp length");
    CheckPositive(e, b.thickness, "deck thickness");
    c.bridges.push_back(b);
  }
  for (const auto& e : root.Elements("districts")) {
    DistrictData d;
    d.name = e.String("name");
    for (const auto& x : e.Member("extents").Items()) {
      auto v = std::vector<float>();
      for (const auto& n : x.Items()) v.push_back(static_cast<float>(n.Number()));
      if (v.size() != 4) x.Fail("expected 4 numbers");
      Area a{v[0], v[1], v[2], v[3]};
      if (a.Empty()) x.Fail("the rectangle is empty (min must lie below max)");
      d.extents.push_back(a);
    }
    if (d.extents.empty()) e.Fail("no extents");
    if (e.Has("buildings")) d.buildings = ReadRules(e.Member("buildings"));
    for (const auto& [k, v] : e.Settings("mix")) {
      int w = std::atoi(v.c_str());
      if (w <= 0 || std::to_string(w) != v) e.Member("mix").Fail(fmt::format("weight of \"{}\" is {}", k, v));
      d.mix[k] = w;
    }
    d.seed = static_cast<std::uint32_t>(e.Int("seed", 1));
    for (const auto& s : e.Elements("sectors")) {
      double v = s.Number();
      if (v != std::floor(v) || v < 0 || v >= c.sectorsPerSide * c.sectorsPerSide) s.Fail("no such sector");
      d.sectors.push_back(static_cast<int>(v));
    }
    c.districts.push_back(d);
  }
  for (const auto& e : root.Elements("water")) {
    WaterData w;
    w.name = e.String("name");
    w.extent = e.Rect("extent");
    w.surface = e.Float("surface");
    w.floor = e.Float("floor");
    w.towpath = e.Float("towpath", 0);
    w.quayHeight = e.Float("quay", w.quayHeight);
    w.towpathTop = e.Float("towpathTop", w.towpathTop);
    if (!(w.floor < w.surface)) e.Fail(fmt::format("floor {} is not below the surface {}", w.floor, w.surface));
    if (w.towpath < 0 || 2 * w.towpath >= std::min(w.extent.Width(), w.extent.Depth()))
      e.Fail(fmt::format("towpath width {}", w.towpath));
    c.water.push_back(w);
  }
  for (const auto& e : root.Elements("parks")) {
    ParkData p;
    p.name = e.String("name");
    p.extent = e.Rect("extent");
    p.trees = e.Int("trees", 0);
    p.seed = static_cast<std::uint32_t>(e.Int("seed", 1));
    if (p.trees < 0) e.Fail(fmt::format("tree count {}", p.trees));
    for (const auto& x : e.Elements("paths")) {
      std::vector<float> v;
      for (const auto& n : x.Items()) v.push_back(static_cast<float>(n.Number()));
      if (v.size() != 4 || Area{v[0], v[1], v[2], v[3]}.Empty()) x.Fail("expected a rectangle of 4 numbers");
      p.paths.push_back({v[0], v[1], v[2], v[3]});
    }
    c.parks.push_back(p);
  }
  for (const auto& e : root.Elements("plazas")) c.plazas.push_back({e.String("name"), e.Rect("extent"), false});
  for (const auto& e : root.Elements("piers")) c.plazas.push_back({e.String("name"), e.Rect("extent"), true});
  for (const auto& e : root.Elements("structures")) c.structures.push_back(ReadStructure(e));
  for (const auto& e : root.Elements("viaducts")) {
    ViaductData v;
    v.name = e.String("name");
    for (const auto& p : e.Member("points").Items()) {
      std::vector<float> xy;
      for (const auto& n : p.Items()) xy.push_back(static_cast<float>(n.Number()));
      if (xy.size() != 2) p.Fail("expected 2 numbers");
      if (!v.points.empty() && v.points.back().x != xy[0] && v.points.back().y != xy[1])
        p.Fail("legs must run east-west or north-south");
      v.points.push_back({xy[0], xy[1]});
    }
    if (v.points.size() < 2) e.Fail("a viaduct needs two points");
    v.height = e.Float("height", v.height);
    v.width = e.Float("width", v.width);
    v.thickness = e.Float("thickness", v.thickness);
    v.pillarSpacing = e.Float("pillarSpacing", v.pillarSpacing);
    CheckPositive(e, v.height - v.thickness, "deck underside height");
    CheckPositive(e, v.width, "width");
    CheckPositive(e, v.pillarSpacing, "pillar spacing");
    c.viaducts.push_back(v);
  }
  for (const auto& e : root.Elements("places")) c.places.push_back(ReadPlace(e, c, false));
  for (const auto& e : root.Elements("zones")) c.places.push_back(ReadPlace(e, c, true));
  for (const auto& e : root.Elements("kerbSeries")) {
    KerbSeriesData k;
    k.name = e.String("name");
    k.kind = e.String("kind");
    k.count = e.Int("count", 0);
    k.settings = e.Settings("settings");
    if (k.count <= 0) e.Fail(fmt::format("count {}", k.count));
    c.kerbSeries.push_back(k);
  }
  if (root.Has("furniture")) {
    Entry f = root.Member("furniture");
    c.furniture.lampSpacing = f.Float("lampSpacing", c.furniture.lampSpacing);
    c.furniture.propSpacing = f.Float("propSpacing", c.furniture.propSpacing);
    c.furniture.seed = static_cast<std::uint32_t>(f.Int("seed", 1));
    for (const auto& p : f.Elements("props")) c.furniture.props.push_back(p.Text());
    CheckPositive(f, c.furniture.lampSpacing, "lamp spacing");
    CheckPositive(f, c.furniture.propSpacing, "prop spacing");
  }
  // Names are what later code finds the markers by, so each may be used once.
  std::map<std::string, std::size_t> seen;
  for (std::size_t i = 0; i < c.places.size(); ++i) {
    const auto& p = c.places[i];
    if (!seen.emplace(p.name, i).second)
      throw CityDataError(
          fmt::format("{}: {}: a second place named \"{}\"", file, p.zone ? "zones" : "places", p.name));
  }
  return c;
}

CityData LoadCity() {
  auto text = Engine::TextResources::Load("data/city/city.json");
  if (!text) throw CityDataError("city.json: the file is missing from the content folder");
  return ParseCity(*text);
}

}  // namespace Content::City
