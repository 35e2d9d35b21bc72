#include "content/city/CityBuilder.h"

#include <fmt/format.h>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "content/city/CityMarkers.h"
#include "content/city/Facades.h"
#include "content/settings/ProjectLayers.h"
#include "content/templates/Pedestrians.h"
#include "engine/core/Log.h"
#include "engine/core/math/Quaternion.h"
#include "engine/navigation/NavMeshModifier.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture.h"
#include "game/city/traffic/PrefabDistribution.h"

namespace Content::City {

using namespace Engine;

namespace {

Color Rgb(int r, int g, int b) {
  return {static_cast<float>(r) / 255, static_cast<float>(g) / 255, static_cast<float>(b) / 255, 1};
}

// The city's shared materials, made once per build. Colours stay at or below about 0.72 (ambient
// and sun together light a face square to the sun 1.38 times), so sunlit paint is not blown out.
// Paving, asphalt and grass are not one flat colour up close: a grain of light and dark specks
// and soft blotches, painted once, repeated every kGrainTile metres and multiplied into the colour.
constexpr float kGrainTile = 2;

bool Grained(const std::string& material) {
  static const std::set<std::string, std::less<>> grained{"Road", "Crossing", "Sidewalk", "Plaza",     "Park",
                                                          "Lot",  "Path",     "Towpath",  "Deck",      "Quay",
                                                          "Pier", "Concrete", "Kerb",     "WaterFloor"};
  return grained.contains(material);
}

std::shared_ptr<Texture2D> GroundGrain() {
  static const std::shared_ptr<Texture2D> grain = [] {
    constexpr int kSize = 64;
    auto t = std::make_shared<Texture2D>(kSize, kSize, "City Ground Grain");
    t->SetWrapMode(TextureWrapMode::Repeat);
    std::uint32_t state = 0x9e3779b9u;
    const auto next = [&state] {
      state ^= state << 13, state ^= state >> 17, state ^= state << 5;
      return static_cast<float>(state & 0xffffu) / 65535.0f;
    };
    PixelImage& image = t->Pixels();
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        // Blotches that wrap with the tile, and specks over them.
        const float a = 6.2831853f * static_cast<float>(x) / kSize, b = 6.2831853f * static_cast<float>(y) / kSize;
        const float blotch = 0.03f * (std::sin(a * 2 + std::cos(b * 3)) + std::cos(b * 2 - std::sin(a)));
        const float v = std::clamp(0.9f + blotch + 0.1f * (next() - 0.5f), 0.75f, 1.0f);
        image.SetPixel(x, y, Color(v, v, v, 1));
      }
    return t;
  }();
  return grain;
}

class Palette {
 public:
  std::shared_ptr<Material> Get(const std::string& name) {
    auto& m = materials_[name];
    if (!m) m = Make(name);
    return m;
  }

 private:
  static std::shared_ptr<Material> Make(const std::string& name) {
    if (name == "Water") {
      // The shader's own tint, deep colour and ripples; the depth fade set to the shallowest body.
      auto m = Material::Create("Water");
      m->SetName("City Water");
      m->SetFloat("_DepthFade", 2.5f);
      return m;
    }
    auto m = Material::Create("Standard");
    m->SetName("City " + name);
    if (name.starts_with("Building ")) {
      // The picture carries the colour; each building's tint comes with its vertices.
      m->SetColor(Color::White());
      m->SetMainTexture(FacadeTexture(FacadeStyleOf(name.substr(9))));
      return m;
    }
    m->SetColor(ColorOf(name));
    if (Grained(name)) m->SetMainTexture(GroundGrain());
    return m;
  }
  static Color ColorOf(const std::string& name) {
    static const std::map<std::string, Color> colors{
        {"Road", Rgb(58, 60, 64)},        {"Crossing", Rgb(58, 60, 64)},   {"Sidewalk", Rgb(150, 147, 140)},
        {"Kerb", Rgb(176, 174, 168)},     {"Plaza", Rgb(166, 158, 142)},   {"Pier", Rgb(120, 94, 70)},
        {"Path", Rgb(168, 150, 118)},     {"Park", Rgb(84, 132, 66)},      {"Lot", Rgb(116, 120, 106)},
        {"Towpath", Rgb(142, 132, 114)},  {"Deck", Rgb(90, 90, 96)},       {"LaneMark", Rgb(184, 184, 176)},
        {"Zebra", Rgb(186, 186, 182)},    {"WaterFloor", Rgb(62, 66, 52)}, {"Quay", Rgb(124, 119, 112)},
        {"Concrete", Rgb(140, 140, 136)}, {"Metal", Rgb(110, 115, 125)},   {"Lamp", Rgb(50, 52, 56)},
        {"Prop", Rgb(170, 76, 40)},       {"TreeTrunk", Rgb(96, 70, 46)},  {"TreeCrown", Rgb(52, 110, 50)},
        {"Roof", Rgb(168, 164, 156)}};
    auto it = colors.find(name);
    return it != colors.end() ? it->second : Rgb(150, 150, 150);
  }
  std::map<std::string, std::shared_ptr<Material>> materials_;
};

// Static render geometry gathered per (layer, material, sector) and made into one mesh each. UVs
// and vertex colours are kept only for the batches that use them.
class Batcher {
 public:
  Batcher(const CityData& city, Palette& palette) : city_(city), palette_(palette) {}

  void Box(const PlacedBox& b, int layer, const std::string& material, Color tint = Color::White()) {
    Quaternion q = Quaternion::Euler(b.pitch, b.heading, 0);
    Vector3 e = b.size * 0.5f;
    Vector3 c[8];
    for (int i = 0; i < 8; ++i)
      c[i] = b.center + q * Vector3{i & 1 ? e.x : -e.x, i & 2 ? e.y : -e.y, i & 4 ? e.z : -e.z};
    auto& m = For(layer, material, b.center);
    Face(m, c[0], c[1], c[5], c[4], q * Vector3{0, -1, 0}, tint);
    Face(m, c[2], c[3], c[7], c[6], q * Vector3{0, 1, 0}, tint);
    Face(m, c[0], c[2], c[6], c[4], q * Vector3{-1, 0, 0}, tint);
    Face(m, c[1], c[3], c[7], c[5], q * Vector3{1, 0, 0}, tint);
    Face(m, c[0], c[1], c[3], c[2], q * Vector3{0, 0, -1}, tint);
    Face(m, c[4], c[5], c[7], c[6], q * Vector3{0, 0, 1}, tint);
  }
  // A flat quad facing up at height y, over an area.
  void Top(const Area& a, float y, int layer, const std::string& material) {
    auto& m = For(layer, material, {(a.minX + a.maxX) / 2, y, (a.minZ + a.maxZ) / 2});
    Face(m, {a.minX, y, a.minZ}, {a.minX, y, a.maxZ}, {a.maxX, y, a.maxZ}, {a.maxX, y, a.minZ}, {0, 1, 0});
  }
  // A quad of four corners in turn, at the batch of its middle.
  void Side(int layer, const std::string& material, const Vector3 (&p)[4], Vector3 normal) {
    Face(For(layer, material, (p[0] + p[2]) * 0.5f), p[0], p[1], p[2], p[3], normal);
  }
  // A quad with its texture rectangle and tint: corners in turn, uv[i] at corner i.
  void Quad(int layer, const std::string& material, const Vector3 (&p)[4], const Vector2 (&uv)[4], Vector3 normal,
            Color tint) {
    auto& m = For(layer, material, (p[0] + p[2]) * 0.5f);
    const int base = static_cast<int>(m.vertices.size());
    Face(m, p[0], p[1], p[2], p[3], normal, tint);
    m.uvs.resize(static_cast<std::size_t>(base));  // faces without a picture sample its corner
    for (const Vector2& t : uv) m.uvs.push_back(t);
  }

  int Emit(Transform* parent) {
    int n = 0;
    for (auto& [key, m] : batches_) {
      auto& [layer, material, sector] = key;
      auto mesh = std::make_shared<Mesh>(material + " " + std::to_string(sector));
      const std::size_t count = m.vertices.size();
      mesh->SetVertices(std::move(m.vertices));
      mesh->SetNormals(std::move(m.normals));
      if (!m.uvs.empty()) {
        m.uvs.resize(count);
        mesh->SetUV(std::move(m.uvs));
      }
      if (m.tinted) mesh->SetColors(std::move(m.colors));
      mesh->SetTriangles(std::move(m.triangles));
      GameObject* go =
          GameObject::Create(Layers::LayerToName(layer) + " " + material + " " + std::to_string(sector), parent);
      go->SetLayer(layer);
      if (material == "TreeCrown") go->SetTag(std::string(Tag::CameraTransparent));
      go->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
      auto* r = go->AddComponent<MeshRenderer>();
      r->SetSharedMaterial(palette_.Get(material));
      if (material == "Water" || material == "LaneMark" || material == "Zebra")
        r->SetShadowCasting(ShadowCastingMode::Off);
      ++n;
    }
    batches_.clear();
    return n;
  }

 private:
  struct Geometry {
    std::vector<Vector3> vertices, normals;
    std::vector<Vector2> uvs;
    std::vector<Color> colors;
    std::vector<int> triangles;
    bool tinted = false;
    // Its faces take their picture's coordinates from where they lie, in tiles of the grain.
    bool grained = false;
  };
  Geometry& For(int layer, const std::string& material, Vector3 at) {
    int sector = city_.SectorOf(at.x, at.z);
    auto [it, made] = batches_.try_emplace({layer, material, sector});
    if (made) it->second.grained = Grained(material);
    return it->second;
  }
  static void Face(Geometry& m, Vector3 a, Vector3 b, Vector3 c, Vector3 d, Vector3 n, Color tint = Color::White()) {
    int base = static_cast<int>(m.vertices.size());
    for (Vector3 v : {a, b, c, d}) m.vertices.push_back(v), m.normals.push_back(n);
    if (m.grained) {
      // Projected along the face's main axis, so tops, ends and sides all keep the grain's size.
      const float ax = std::fabs(n.x), ay = std::fabs(n.y), az = std::fabs(n.z);
      for (Vector3 v : {a, b, c, d}) {
        const Vector2 w = ay >= ax && ay >= az ? Vector2{v.x, v.z} : ax >= az ? Vector2{v.z, v.y} : Vector2{v.x, v.y};
        m.uvs.push_back(w / kGrainTile);
      }
    }
    const bool white = tint.r == 1 && tint.g == 1 && tint.b == 1 && tint.a == 1;
    if (!white && !m.tinted) m.tinted = true, m.colors.assign(static_cast<std::size_t>(base), Color::White());
    if (m.tinted)
      for (int i = 0; i < 4; ++i) m.colors.push_back(tint);
    // Front faces wind clockwise seen from the front: the cross product of the edges is outward.
    bool outward = Vector3::Dot(Vector3::Cross(b - a, c - a), n) >= 0;
    const int t[6] = {0, 1, 2, 0, 2, 3};
    const int f[6] = {0, 2, 1, 0, 3, 2};
    for (int i : outward ? t : f) m.triangles.push_back(base + i);
  }

  const CityData& city_;
  Palette& palette_;
  std::map<std::tuple<int, std::string, int>, Geometry> batches_;
};

GameObject* Group(const std::string& name, Transform* parent) { return GameObject::Create(name, parent); }

// A district's pedestrian mix as a marker at the middle of its largest extent: each faction's weight
// is shared by its pedestrian templates, and a faction without any is left out. A district whose
// mix names no faction with pedestrians gets no marker.
void PlacePedestrianMix(const DistrictData& d, Transform* parent) {
  if (d.extents.empty()) return;
  Game::Traffic::PrefabDistribution mix;
  for (const auto& [faction, weight] : d.mix) {
    const std::vector<GameObject*> templates = PedestrianTemplatesOf(faction);
    for (GameObject* t : templates)
      mix.Chances.push_back({t, static_cast<float>(weight) / static_cast<float>(templates.size())});
  }
  if (mix.Chances.empty()) return;
  const Area* largest = &d.extents.front();
  for (const Area& a : d.extents)
    if (a.Width() * a.Depth() > largest->Width() * largest->Depth()) largest = &a;
  GameObject* go = GameObject::Create(d.name, parent);
  go->transform()->SetPosition({(largest->minX + largest->maxX) * 0.5f, 0, (largest->minZ + largest->maxZ) * 0.5f});
  go->AddComponent<Game::Traffic::CivilianWeightObject>()->Distribution = std::move(mix);
}

GameObject* StaticBox(const std::string& name, Transform* parent, const PlacedBox& b, int layer) {
  GameObject* go = GameObject::Create(name, parent);
  go->SetLayer(layer);
  go->transform()->SetPosition(b.center);
  go->transform()->SetRotation(Quaternion::Euler(b.pitch, b.heading, 0));
  go->AddComponent<BoxCollider>()->SetSize(b.size);
  return go;
}

void SetArea(GameObject* go, const CityData& city, Surface s) {
  go->AddComponent<NavMeshModifier>()->SetArea(AreaOf(city, s));
}

std::string Fmt(float v) { return fmt::format("{}", v); }

// A building's own shade of its district's walls, fixed by its name, so a street is not one colour.
Color TintOf(const Building& b) {
  std::uint32_t h = 2166136261u;
  for (char ch : b.name) h = (h ^ static_cast<unsigned char>(ch)) * 16777619u;
  auto part = [&](int shift) { return 0.86f + 0.14f * static_cast<float>((h >> shift) & 255u) / 255.0f; };
  const float base = part(0);
  return {base * (0.97f + 0.03f * part(8)), base * (0.97f + 0.03f * part(16)), base * (0.97f + 0.03f * part(24)), 1};
}

// The four walls of a building of `size` (footprint x, height y, footprint z) standing on `foot`,
// each cut into facade quads with their picture, and its flat roof, plain wall darkened.
void Facade(Batcher& batch, const FacadeStyle& style, Vector3 foot, Quaternion q, Vector3 size, float height,
            const std::string& material, Color tint) {
  const float hx = size.x / 2, hz = size.z / 2;
  struct Wall {
    Vector3 left, right;  // the foot of its ends, seen from outside
    Vector3 normal;
  };
  const Wall walls[] = {{{-hx, 0, -hz}, {hx, 0, -hz}, {0, 0, -1}},
                        {{hx, 0, -hz}, {hx, 0, hz}, {1, 0, 0}},
                        {{hx, 0, hz}, {-hx, 0, hz}, {0, 0, 1}},
                        {{-hx, 0, hz}, {-hx, 0, -hz}, {-1, 0, 0}}};
  for (const Wall& w : walls) {
    const Vector3 along = w.right - w.left;
    const float width = along.Magnitude();
    const Vector3 dir = along / width;
    const Vector3 n = q * w.normal;
    for (const FacadeQuad& f : FacadeQuads(style, width, height, height)) {
      auto at = [&](float x, float y) { return foot + q * (w.left + dir * x + Vector3{0, y, 0}); };
      const Vector3 p[4] = {at(f.x0, f.y0), at(f.x0, f.y1), at(f.x1, f.y1), at(f.x1, f.y0)};
      const Vector2 uv[4] = {{f.u0, f.v0}, {f.u0, f.v1}, {f.u1, f.v1}, {f.u1, f.v0}};
      batch.Quad(Layer::ComplexStaticObject, material, p, uv, n, tint);
    }
  }
  const Vector2 plain = PlainWallUv();
  const Vector3 r[4] = {foot + q * Vector3{-hx, height, -hz}, foot + q * Vector3{-hx, height, hz},
                        foot + q * Vector3{hx, height, hz}, foot + q * Vector3{hx, height, -hz}};
  const Vector2 uv[4] = {plain, plain, plain, plain};
  batch.Quad(Layer::ComplexStaticObject, material, r, uv, q * Vector3{0, 1, 0},
             {tint.r * 0.5f, tint.g * 0.5f, tint.b * 0.5f, 1});
}

}  // namespace

GameObject* BuildCity(const CityData& city, const Layout& layout, CityStats* stats) {
  CityStats st;
  // The physics merges the static colliders per sector: cells of the sector size from the sectors'
  // south-west corner, as CityData::SectorOf counts them.
  const float grid = city.sectorSize * static_cast<float>(city.sectorsPerSide);
  if (PhysicsWorld* physics = Physics::Current())
    physics->SetStaticCells(city.sectorSize, {(city.bounds.minX + city.bounds.maxX) / 2 - grid / 2, 0,
                                              (city.bounds.minZ + city.bounds.maxZ) / 2 - grid / 2});
  Palette palette;
  Batcher batch(city, palette);
  GameObject* root = GameObject::Create("City");
  Transform* R = root->transform();

  // Ground: boxes whose tops are the surfaces, each with its navigation area.
  GameObject* ground = Group("Ground", R);
  int n = 0;
  for (const auto& g : layout.ground) {
    const float cx = (g.area.minX + g.area.maxX) / 2, cz = (g.area.minZ + g.area.maxZ) / 2;
    PlacedBox b{{cx, (g.top + g.bottom) / 2, cz}, {g.area.Width(), g.top - g.bottom, g.area.Depth()}, 0, 0};
    GameObject* go = StaticBox(std::string(SurfaceName(g.surface)) + " " + std::to_string(++n), ground->transform(), b,
                               Layer::Terrain);
    SetArea(go, city, g.surface);
    batch.Top(g.area, g.top, Layer::Terrain, SurfaceName(g.surface));
    if (g.surface == Surface::Sidewalk || g.surface == Surface::Towpath)
      batch.Box(b, Layer::Terrain, SurfaceName(g.surface));
  }
  st.groundPieces = n;
  // Kerb stones along the sidewalks' road edges, drawn only: a strip a little proud of the
  // sidewalk, its face a centimetre out over the road so it does not fight the sidewalk's side.
  {
    const float top = city.kerbHeight + 0.03f;
    for (const Kerb& k : layout.kerbs) {
      const Area& a = k.area;
      batch.Top(a, top, Layer::Terrain, "Kerb");
      // The face toward the road.
      const float out = 0.01f;
      const Vector3 normal{k.toRoad.x, 0, k.toRoad.y};
      Vector3 p[4];
      if (k.toRoad.x != 0) {
        const float x = k.toRoad.x > 0 ? a.maxX + out : a.minX - out;
        p[0] = {x, 0, a.minZ}, p[1] = {x, top, a.minZ}, p[2] = {x, top, a.maxZ}, p[3] = {x, 0, a.maxZ};
      } else {
        const float z = k.toRoad.y > 0 ? a.maxZ + out : a.minZ - out;
        p[0] = {a.minX, 0, z}, p[1] = {a.minX, top, z}, p[2] = {a.maxX, top, z}, p[3] = {a.maxX, 0, z};
      }
      batch.Side(Layer::Terrain, "Kerb", p, normal);
    }
  }

  // Roads: a marker per segment, lane marks, and the junctions with their zebras.
  GameObject* roads = Group("Roads", R);
  std::map<int, GameObject*> roadObjects;
  for (std::size_t i = 0; i < layout.segments.size(); ++i) {
    const auto& s = layout.segments[i];
    const RoadData& road = city.roads[static_cast<std::size_t>(s.road)];
    GameObject*& ro = roadObjects[s.road];
    if (!ro) ro = Group(road.name, roads->transform());
    GameObject* seg = Group("Segment " + std::to_string(ro->transform()->ChildCount() + 1), ro->transform());
    seg->transform()->SetPosition({(s.from.x + s.to.x) / 2, 0, (s.from.y + s.to.y) / 2});
    auto* m = seg->AddComponent<CityMarker>();
    m->kind = "RoadSegment";
    m->settings = {{"from", fmt::format("[{},{}]", s.from.x, s.from.y)},
                   {"to", fmt::format("[{},{}]", s.to.x, s.to.y)},
                   {"lanes", std::to_string(road.lanes)},
                   {"limit", Fmt(road.limitKmh)},
                   {"laneWidth", Fmt(city.laneWidth)}};
    m->sector = city.SectorOf(seg->transform()->Position().x, seg->transform()->Position().z);
  }
  // Paint: lane and edge lines just over the road, stop lines with the zebras just over them.
  for (const auto& mk : layout.markings)
    batch.Top(mk.area, mk.kind == Marking::Kind::StopLine ? 0.012f : 0.01f, Layer::Terrain,
              mk.kind == Marking::Kind::StopLine ? "Zebra" : "LaneMark");
  st.roadSegments = static_cast<int>(layout.segments.size());
  GameObject* junctions = Group("Junctions", roads->transform());
  for (const auto& j : layout.junctions) {
    GameObject* go = Group(fmt::format("Junction ({}, {})", j.at.x, j.at.y), junctions->transform());
    go->transform()->SetPosition({j.at.x, 0, j.at.y});
    auto* m = go->AddComponent<CityMarker>();
    m->kind = "Junction";
    m->settings = {{"lit", j.lit ? "true" : "false"}, {"arms", std::to_string(j.arms)}};
    m->sector = city.SectorOf(j.at.x, j.at.y);
  }
  st.junctions = static_cast<int>(layout.junctions.size());
  for (const auto& c : layout.crossings) {
    const RoadData& road = city.roads[static_cast<std::size_t>(c.road)];
    // Stripes run along the road, side by side across it.
    const bool ns = road.NorthSouth();
    const float lo = ns ? c.area.minX : c.area.minZ, hi = ns ? c.area.maxX : c.area.maxZ;
    for (float t = lo + 0.3f; t + 0.5f <= hi; t += 1.0f) {
      Area a = ns ? Area{t, c.area.minZ, t + 0.5f, c.area.maxZ} : Area{c.area.minX, t, c.area.maxX, t + 0.5f};
      batch.Top(a, 0.012f, Layer::Terrain, "Zebra");
    }
  }
  st.crossings = static_cast<int>(layout.crossings.size());

  // A light head for the traffic coming in on every arm of a lit junction, with its stop box on
  // "TrafficPseudoObstacles" 4 m before the zebra across the incoming lanes. East-west heads start
  // green and north-south heads red, so the two directions alternate.
  GameObject* lights = Group("Traffic Lights", R);
  for (const auto& c : layout.crossings) {
    const RoadData& road = city.roads[static_cast<std::size_t>(c.road)];
    const auto& j = layout.junctions[static_cast<std::size_t>(c.junction)];
    const bool ns = road.NorthSouth();
    const float dir = c.dir, side = c.side;
    const float half = static_cast<float>(road.lanes) * city.laneWidth / 2;
    const float stopAt = c.outer + dir * 4;
    const Vector3 head = ns ? Vector3{road.from.x + side * (half + 0.5f), 0, stopAt}
                            : Vector3{stopAt, 0, road.from.y + side * (half + 0.5f)};
    // Facing the oncoming traffic.
    const float heading = ns ? (dir > 0 ? 0.0f : 180.0f) : (dir > 0 ? 90.0f : 270.0f);
    GameObject* jg = lights->transform()->Find(fmt::format("Junction ({}, {})", j.at.x, j.at.y))
                         ? lights->transform()->Find(fmt::format("Junction ({}, {})", j.at.x, j.at.y))->gameObject()
                         : Group(fmt::format("Junction ({}, {})", j.at.x, j.at.y), lights->transform());
    GameObject* go = GameObject::Create(road.name + (dir > 0 ? (ns ? " north" : " east") : (ns ? " south" : " west")),
                                        jg->transform());
    go->transform()->SetPosition(head);
    go->transform()->SetRotation(Quaternion::Euler(0, heading, 0));
    auto* m = go->AddComponent<CityMarker>();
    m->kind = "TrafficLight";
    m->settings = {{"red", "20"}, {"yellow", "4"}, {"green", "20"}, {"RedFirst", ns ? "true" : "false"}};
    m->sector = city.SectorOf(head.x, head.z);
    GameObject* stop = GameObject::Create("StopBox", go->transform());
    stop->SetLayer(Layer::TrafficPseudoObstacles);
    const float depth = 2;
    const Vector3 at = ns ? Vector3{road.from.x + side * half / 2, 1, stopAt + dir * depth / 2}
                          : Vector3{stopAt + dir * depth / 2, 1, road.from.y + side * half / 2};
    stop->transform()->SetPosition(at);
    auto* box = stop->AddComponent<BoxCollider>();
    box->SetIsTrigger(true);
    box->SetSize(ns ? Vector3{half, 2, depth} : Vector3{depth, 2, half});
  }

  // Bridges: decks and ramps are ground; railings and piers are structure.
  GameObject* bridges = Group("Bridges", R);
  for (const auto& p : layout.bridgePieces) {
    GameObject* go = StaticBox(p.name, bridges->transform(), p.box, Layer::Terrain);
    SetArea(go, city, p.surface);
    batch.Box(p.box, Layer::Terrain, p.surface == Surface::Road ? "Deck" : "Sidewalk");
  }
  GameObject* quays = Group("Quays", R);
  GameObject* structures = Group("Structures", R);
  for (const auto& q : layout.solids) {
    Transform* parent = q.group == "Bridges" ? bridges->transform()
                        : q.group == "Quays" ? quays->transform()
                                             : structures->transform();
    StaticBox(q.name, parent, q.box, Layer::ComplexStaticObject);
    batch.Box(q.box, Layer::ComplexStaticObject, q.group == "Quays" ? "Quay" : "Concrete");
  }

  // Water: the volume's origin is the surface, and the trigger reaches down to the floor.
  GameObject* water = Group("Water", R);
  for (const auto& w : city.water) {
    const float cx = (w.extent.minX + w.extent.maxX) / 2, cz = (w.extent.minZ + w.extent.maxZ) / 2;
    const float depth = w.surface - w.floor;
    GameObject* go = GameObject::Create(w.name, water->transform());
    go->SetLayer(Layer::Water);
    go->transform()->SetPosition({cx, w.surface, cz});
    auto* trigger = go->AddComponent<BoxCollider>();
    trigger->SetIsTrigger(true);
    trigger->SetSize({w.extent.Width(), depth, w.extent.Depth()});
    trigger->SetCenter({0, -depth / 2, 0});
    // The volume marks the ground inside it as water, so sharks path and autopilots tell it apart.
    auto* area = go->AddComponent<NavMeshModifier>();
    area->SetArea(city.areas.count("Water") ? city.areas.at("Water") : "Water");
    area->includeTriggers = true;
    area->applyToChildren = false;
    // The surface the player sees, drawn with the water shader over the bed; it has no collider,
    // so only the trigger above decides what is in the water.
    GameObject* surface = GameObject::Create("Surface", go->transform());
    surface->SetLayer(Layer::Water);
    auto mesh = std::make_shared<Mesh>(w.name + " surface");
    const float hw = w.extent.Width() / 2, hd = w.extent.Depth() / 2;
    mesh->SetVertices({{-hw, 0, -hd}, {-hw, 0, hd}, {hw, 0, hd}, {hw, 0, -hd}});
    mesh->SetNormals({{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}});
    // In metres, so ripples keep their size on the harbour and on the lake.
    mesh->SetUV({{-hw, -hd}, {-hw, hd}, {hw, hd}, {hw, -hd}});
    mesh->SetTriangles({0, 1, 2, 0, 2, 3});
    surface->AddComponent<MeshFilter>()->SetSharedMesh(mesh);
    auto* r = surface->AddComponent<MeshRenderer>();
    r->SetSharedMaterial(palette.Get("Water"));
    r->SetShadowCasting(ShadowCastingMode::Off);
    PlacedBox floor{{cx, w.floor - 0.5f, cz}, {w.extent.Width(), 1, w.extent.Depth()}, 0, 0};
    GameObject* f = StaticBox("Floor", go->transform(), floor, Layer::Terrain);
    f->AddComponent<NavMeshModifier>()->ignoreFromBuild = true;
    batch.Top(w.extent, w.floor, Layer::Terrain, "WaterFloor");
  }

  // Hand-placed structures that are not buildings.
  for (const auto& s : city.structures) {
    if (s.kind == StructureData::Kind::Building) continue;
    PlacedBox b = BoxOf(s);
    if (s.kind == StructureData::Kind::Shell) {
      // Three walls and a roof, open on the side the heading faces.
      GameObject* shell = Group(s.name, structures->transform());
      shell->transform()->SetPosition(s.position);
      shell->transform()->SetRotation(Quaternion::Euler(0, s.heading, 0));
      const float t = 0.4f;
      const Vector3 sz = s.size;
      struct Part {
        const char* name;
        Vector3 at, size;
      };
      const Part parts[] = {{"Back", {0, sz.y / 2, -sz.z / 2 + t / 2}, {sz.x, sz.y, t}},
                            {"Left", {-sz.x / 2 + t / 2, sz.y / 2, 0}, {t, sz.y, sz.z}},
                            {"Right", {sz.x / 2 - t / 2, sz.y / 2, 0}, {t, sz.y, sz.z}},
                            {"Roof", {0, sz.y - t / 2, 0}, {sz.x, t, sz.z}}};
      Quaternion q = Quaternion::Euler(0, s.heading, 0);
      for (const auto& p : parts) {
        PlacedBox pb{s.position + q * p.at, p.size, s.heading, 0};
        StaticBox(p.name, shell->transform(), pb, s.layer);
        batch.Box(pb, s.layer, s.material);
      }
      continue;
    }
    GameObject* go = StaticBox(s.name, structures->transform(), b, s.layer);
    if (s.layer == Layer::Terrain) SetArea(go, city, Surface::Plaza);
    batch.Box(b, s.layer, s.material);
  }

  // Buildings: a solid box with a parapet drawn round the roof, and the volume inset by half a metre that keeps
  // characters out of the walls.
  GameObject* buildings = Group("Buildings", R);
  std::map<std::string, GameObject*> districtGroups;
  for (const auto& b : layout.buildings) {
    GameObject*& dg = districtGroups[b.district.empty() ? "Other" : b.district];
    if (!dg) dg = Group(b.district.empty() ? "Other" : b.district, buildings->transform());
    const float cx = (b.footprint.minX + b.footprint.maxX) / 2, cz = (b.footprint.minZ + b.footprint.maxZ) / 2;
    const Vector3 size{b.footprint.Width(), b.height, b.footprint.Depth()};
    GameObject* go = GameObject::Create(b.name, dg->transform());
    go->SetLayer(Layer::ComplexStaticObject);
    go->transform()->SetPosition({cx, 0, cz});
    go->transform()->SetRotation(Quaternion::Euler(0, b.heading, 0));
    auto* body = go->AddComponent<BoxCollider>();
    body->SetSize(size);
    body->SetCenter({0, b.height / 2, 0});
    GameObject* vol = GameObject::Create("DontGoTrowBuilding", go->transform());
    vol->SetLayer(Layer::ComplexStaticObject);
    auto* v = vol->AddComponent<BoxCollider>();
    v->SetIsTrigger(true);
    v->SetSize({std::max(0.1f, size.x - 1), std::max(0.1f, size.y - 1), std::max(0.1f, size.z - 1)});
    v->SetCenter({0, b.height / 2, 0});
    const std::string district = b.district.empty() ? std::string("Downtown") : b.district;
    const std::string wall = "Building " + std::string(FacadeStyleOf(district).name);
    const Color tint = TintOf(b);
    Quaternion q = Quaternion::Euler(0, b.heading, 0);
    const Vector3 c{cx, 0, cz};
    Facade(batch, FacadeStyleOf(district), c, q, size, b.height, wall, tint);
    if (b.ledge > 0) {
      // The parapet round the roof edge is drawn only: the roof's edge is the ledge climbers and
      // vaults take, and four more colliders a building would double the static count. It stands
      // out a little over the wall and reaches a little down it, a cornice along the roof line.
      const float t = 0.3f, over = 0.15f, drop = 0.35f;
      const float h = b.ledge + drop, y = b.height - drop + h / 2;
      const float w = size.x + 2 * over, d = size.z + 2 * over, thick = t + over;
      const Color stone = Color::Lerp(tint, Color::White(), 0.5f);
      batch.Box({c + q * Vector3{0, y, size.z / 2 + over - thick / 2}, {w, h, thick}, b.heading, 0},
                Layer::ComplexStaticObject, "Roof", stone);
      batch.Box({c + q * Vector3{0, y, -size.z / 2 - over + thick / 2}, {w, h, thick}, b.heading, 0},
                Layer::ComplexStaticObject, "Roof", stone);
      batch.Box({c + q * Vector3{size.x / 2 + over - thick / 2, y, 0}, {thick, h, d - 2 * thick}, b.heading, 0},
                Layer::ComplexStaticObject, "Roof", stone);
      batch.Box({c + q * Vector3{-size.x / 2 - over + thick / 2, y, 0}, {thick, h, d - 2 * thick}, b.heading, 0},
                Layer::ComplexStaticObject, "Roof", stone);
    }
  }
  st.buildings = static_cast<int>(layout.buildings.size());

  // Street furniture and trees on "SimpleStaticObject".
  GameObject* furniture = Group("Furniture", R);
  n = 0;
  for (const auto& f : layout.furniture) {
    Quaternion q = Quaternion::Euler(0, f.heading, 0);
    if (f.kind == "Tree") {
      PlacedBox trunk{f.position + Vector3{0, 1.5f, 0}, {0.5f, 3, 0.5f}, f.heading, 0};
      StaticBox("Tree " + std::to_string(++n), furniture->transform(), trunk, Layer::SimpleStaticObject);
      batch.Box(trunk, Layer::SimpleStaticObject, "TreeTrunk");
      batch.Box({f.position + Vector3{0, 4.5f, 0}, {4, 3, 4}, f.heading, 0}, Layer::SimpleStaticObject, "TreeCrown");
      continue;
    }
    const bool lamp = f.kind == "Lamp";
    const Vector3 size = lamp ? Vector3{0.25f, 6, 0.25f} : Vector3{0.8f, 0.9f, 0.8f};
    PlacedBox b{f.position + Vector3{0, size.y / 2, 0}, size, f.heading, 0};
    GameObject* go =
        StaticBox(f.kind + " " + std::to_string(++n), furniture->transform(), b, Layer::SimpleStaticObject);
    batch.Box(b, Layer::SimpleStaticObject, lamp ? "Lamp" : "Prop");
    if (lamp)
      batch.Box({f.position + q * Vector3{0, 6, 0.8f}, {0.3f, 0.2f, 1.6f}, f.heading, 0}, Layer::SimpleStaticObject,
                "Lamp");
    if (f.prop) go->AddComponent<CityMarker>()->kind = "PseudoDynamicObject";
  }
  st.furniture = n;

  // Markers of the named places and zones, grouped as the file groups them.
  GameObject* placesRoot = Group("Places", R);
  std::map<std::string, GameObject*> groups;
  for (const auto& p : layout.places) {
    const std::string groupName = p.data ? p.data->group : p.series->name;
    GameObject*& g = groups[groupName];
    if (!g) g = Group(groupName, placesRoot->transform());
    GameObject* go = GameObject::Create(p.name, g->transform());
    go->transform()->SetPosition(p.position);
    go->transform()->SetRotation(Quaternion::Euler(0, p.heading, 0));
    auto* m = go->AddComponent<CityMarker>();
    m->sector = city.SectorOf(p.position.x, p.position.z);
    if (p.series) {
      m->kind = p.series->kind;
      m->settings = p.series->settings;
      ++st.places;
      continue;
    }
    const PlaceData& d = *p.data;
    m->kind = d.kind;
    m->settings = d.settings;
    m->zone = d.zone;
    ++(d.zone ? st.zones : st.places);
    for (const auto& child : d.children) GameObject::Create(child, go->transform());
    if (d.layer >= 0) {
      go->SetLayer(d.layer);
      if (d.shape == PlaceData::Shape::Box) {
        auto* c = go->AddComponent<BoxCollider>();
        c->SetIsTrigger(true);
        c->SetSize(d.size);
        c->SetCenter({0, d.size.y / 2, 0});
      } else if (d.shape == PlaceData::Shape::Sphere) {
        auto* c = go->AddComponent<SphereCollider>();
        c->SetIsTrigger(true);
        c->SetRadius(d.radius);
      }
    }
  }

  GameObject* mixes = Group("Pedestrian mix", R);
  for (const auto& d : city.districts) PlacePedestrianMix(d, mixes->transform());

  GameObject* render = Group("Render", R);
  st.renderBatches = batch.Emit(render->transform());
  st.layoutHash = layout.Hash();
  std::function<int(Transform*)> count = [&](Transform* t) {
    int c = 1;
    for (int i = 0; i < t->ChildCount(); ++i) c += count(t->GetChild(i));
    return c;
  };
  st.objects = count(R);
  if (stats) *stats = st;
  return root;
}

GameObject* BuildCityFromFile(CityStats* stats) {
  const auto start = std::chrono::steady_clock::now();
  CityStats st;
  GameObject* root = nullptr;
  try {
    CityData city = LoadCity();
    Layout layout = MakeLayout(city);
    root = BuildCity(city, layout, &st);
  } catch (const CityDataError& e) {
    Log::Error("City: {0}", e.what());
    root = GameObject::Create("City");
  }
  st.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  Log::Debug(
      "City built in {0:.3f} s: {1} buildings, {2} road segments, {3} junctions, {4} crossings, {5} places, {6} zones, "
      "{7} ground pieces, {8} furniture, {9} render batches, {10} objects",
      st.seconds, st.buildings, st.roadSegments, st.junctions, st.crossings, st.places, st.zones, st.groundPieces,
      st.furniture, st.renderBatches, st.objects);
  if (stats) *stats = st;
  return root;
}

}  // namespace Content::City
