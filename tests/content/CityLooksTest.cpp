// What the city looks like: water surfaces over their beds, the demo pond sunk into the ground, facades, road paint and
// kerbs.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <set>
#include <string>

#include "content/city/CityBuilder.h"
#include "content/city/CityLayout.h"
#include "content/city/Facades.h"
#include "content/settings/ProjectLayers.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "tests/content/GameSceneWorld.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Content;
using namespace Content::City;

namespace {

// Parent first, then its children, depth first. The callback runs on t before anything else is
// looked at, so a failed Find passed in here reaches it as a null pointer.
void Walk(Transform* t, const std::function<void(Transform*)>& f) {
  f(t);
  for (int i = 0; i < t->ChildCount(); ++i) Walk(t->GetChild(i), f);
}

// A missing renderer or one without a material counts as not water. The shader's name decides, so
// different materials on the same shader all pass.
bool DrawsWater(const MeshRenderer* r) {
  return r && r->sharedMaterial() && r->sharedMaterial()->GetShader()->Name() == "Water";
}

// Takes the first piece in list order that contains the point, and null where there is no ground.
// The pointer leads into layout.ground, so it is good only while that layout lives and its list is
// unchanged.
const GroundPiece* GroundAt(const Layout& layout, float x, float z) {
  for (const auto& g : layout.ground)
    if (g.area.Contains(x, z)) return &g;
  return nullptr;
}

}  // namespace

TEST(CityLooks, EveryWaterBodyHasAWaterSurfaceAtItsHeightOverABedAndNoColliderOnIt) {
  Engine::Testing::TestWorld tw;
  ApplyLayers(tw.world());
  GameObject* root = BuildCityFromFile();
  tw.Frames(1);
  const CityData city = LoadCity();
  // With no water bodies the loop below would pass without having checked anything.
  ASSERT_FALSE(city.water.empty());
  for (const auto& w : city.water) {
    Transform* surface = root->transform()->Find("Water/" + w.name + "/Surface");
    ASSERT_NE(surface, nullptr) << w.name;
    auto* r = surface->GetComponent<MeshRenderer>();
    ASSERT_TRUE(DrawsWater(r)) << w.name;
    EXPECT_EQ(surface->GetComponent<Collider>(), nullptr) << w.name << ": the trigger alone decides who is in";
    // Lowest and highest y are both held to the same height, so the surface has to be flat as well
    // as at the right level.
    const Bounds b = r->bounds();
    EXPECT_NEAR(b.Min().y, w.surface, 1e-4) << w.name;
    EXPECT_NEAR(b.Max().y, w.surface, 1e-4) << w.name;
    EXPECT_NEAR(b.Min().x, w.extent.minX, 1e-3) << w.name;
    EXPECT_NEAR(b.Max().x, w.extent.maxX, 1e-3) << w.name;
    EXPECT_NEAR(b.Min().z, w.extent.minZ, 1e-3) << w.name;
    EXPECT_NEAR(b.Max().z, w.extent.maxZ, 1e-3) << w.name;
    // A bed at the floor under the middle of the surface, for the depth fade to fade over.
    bool bed = false;
    const float cx = (w.extent.minX + w.extent.maxX) / 2, cz = (w.extent.minZ + w.extent.maxZ) / 2;
    // The bed is looked up by material name among the drawn pieces, and one match is enough: its
    // top within a millimetre of the floor height and its box spanning the middle of the water.
    // This tests bounding boxes, not triangles.
    Walk(root->transform()->Find("Render"), [&](Transform* t) {
      auto* br = t->GetComponent<MeshRenderer>();
      if (!br || br->sharedMaterial()->Name() != "City WaterFloor") return;
      const Bounds fb = br->bounds();
      bed = bed || (std::abs(fb.Max().y - w.floor) < 1e-3f && fb.Min().x <= cx && fb.Max().x >= cx &&
                    fb.Min().z <= cz && fb.Max().z >= cz);
    });
    EXPECT_TRUE(bed) << w.name;
  }
}

// The demo walk's pond is sunk into the street: a swimmer in it and the camera behind him meet
// nothing solid between the water and its floor, and nothing drawn stands in the water but its
// surface.
TEST(CityLooks, ThePondIsSunkIntoTheGroundWithItsWaterAtTheRimAndAFloorTwoMetresDown) {
  ContentTests::GameSceneWorld g;
  GameObject* pond = GameObject::Find("Pond");
  ASSERT_NE(pond, nullptr);
  auto* trigger = pond->GetComponent<BoxCollider>();
  ASSERT_NE(trigger, nullptr);
  const Bounds volume = trigger->bounds();
  // The top of the trigger box stands for the water level, and everything below is measured from
  // it.
  const float surface = volume.Max().y;
  EXPECT_LE(surface, 0) << "the water is not above the street";
  EXPECT_GT(surface, -0.5f) << "the water lies a little under the rim";
  // Triggers are ignored because the pond's own volume is one and would otherwise be a candidate
  // for the hit. The ray reaches 20 m down, and an empty optional means nothing solid was met in
  // that distance.
  const auto solidBelow = [](Vector3 from) {
    RaycastHit hit;
    const bool any = Physics::Raycast(from, Vector3::Down(), hit, 20, Physics::DefaultRaycastLayers,
                                      QueryTriggerInteraction::Ignore);
    return any ? std::optional<RaycastHit>(hit) : std::nullopt;
  };
  // Across the water: the first solid under the street's level is the floor, about 2 m down.
  const Vector3 c = volume.center;
  // The offsets are fractions of the full size, where 0.5 would be the edge itself. On a pond 10 m
  // wide, 0.45 lands 4.5 m from the centre, half a metre inside the rim.
  for (const Vector3 at : {Vector3{0, 0, 0}, Vector3{-0.45f, 0, -0.45f}, Vector3{0.45f, 0, 0.45f}}) {
    // The ray starts just above street level, so a street collider left lying across the hole
    // would be hit first and fail the depth check.
    const Vector3 from{c.x + at.x * volume.Size().x, 0.05f, c.z + at.z * volume.Size().z};
    const std::optional<RaycastHit> floor = solidBelow(from);
    ASSERT_TRUE(floor) << from;
    // With the water at -0.2, for example, the floor may lie anywhere from -2.45 to -1.95.
    EXPECT_NEAR(floor->point.y, surface - 2, 0.25f) << from << ": " << floor->collider->gameObject()->Name();
    EXPECT_NEAR(volume.Min().y, floor->point.y, 1e-3) << "the volume reaches the floor";
  }
  // Round the rim the street is at its level, a hole's edge and no wall.
  for (const Vector3 out : {Vector3{1, 0, 0}, Vector3{-1, 0, 0}, Vector3{0, 0, 1}, Vector3{0, 0, -1}}) {
    // One and a half metres outside each side, dropped from 3 m up, so a parapet or wall standing
    // there would be hit above the 0.2 m tolerance.
    const Vector3 from{c.x + out.x * (volume.Size().x / 2 + 1.5f), 3, c.z + out.z * (volume.Size().z / 2 + 1.5f)};
    const std::optional<RaycastHit> ground = solidBelow(from);
    ASSERT_TRUE(ground) << from;
    EXPECT_NEAR(ground->point.y, 0, 0.2f) << from << ": " << ground->collider->gameObject()->Name();
  }
  // The pond draws its surface at the volume's top and nothing else; nothing outside the city's
  // batches is drawn in its water either.
  int surfaces = 0, others = 0;
  Walk(pond->transform(), [&](Transform* t) {
    auto* r = t->GetComponent<MeshRenderer>();
    if (!r) return;
    if (!DrawsWater(r)) {
      ++others;
      return;
    }
    ++surfaces;
    EXPECT_NEAR(r->bounds().center.y, surface, 1e-3) << "the surface is the volume's top";
    EXPECT_NEAR(r->bounds().Size().x, volume.Size().x, 1e-3);
    EXPECT_NEAR(r->bounds().Size().z, volume.Size().z, 1e-3);
  });
  EXPECT_EQ(surfaces, 1);
  EXPECT_EQ(others, 0);
  const Transform* city = GameObject::Find("City")->transform();
  // The box is shrunk by 0.1 m on each side and then raised by 0.05 m, so its top is 0.05 m under
  // the surface and its bottom 0.15 m above the floor. Neither the water sheet nor something lying
  // flat at floor level counts as standing in the water.
  const Bounds water(c + Vector3{0, 0.05f, 0}, volume.Size() - Vector3{0.2f, 0.2f, 0.2f});
  std::string inside;
  // Names are collected rather than failing at the first, so one run reports every intruder. The
  // city's own renderers are left out, since a batch's box can span the pond without anything
  // being drawn in it.
  for (const MeshRenderer* r : FindObjectsOfType<MeshRenderer>())
    if (!r->transform()->IsChildOf(city) && r->bounds().Intersects(water)) inside += " " + r->gameObject()->Name();
  EXPECT_EQ(inside, "") << "drawn in the pond's water";
}

TEST(CityLooks, FacadeTexturesDifferByDistrictAndAreNotBlank) {
  const auto& styles = FacadeStyles();
  ASSERT_GE(styles.size(), 4u);
  std::vector<std::shared_ptr<Texture2D>> textures;
  for (const auto& s : styles) {
    auto t = FacadeTexture(s);
    ASSERT_NE(t, nullptr);
    // Compares pointers, not pixels: a second request must return the same object. The check on
    // the built city further down leans on this too.
    EXPECT_EQ(t, FacadeTexture(s)) << s.name << ": made once and shared";
    std::set<std::uint32_t> colours;
    for (int y = 0; y < t->Height(); ++y)
      for (int x = 0; x < t->Width(); ++x) {
        const Color c = t->GetPixel(x, y);
        EXPECT_LE(std::max({c.r, c.g, c.b}), 0.75f) << s.name << ": no texel bright enough to blow out in the sun";
        // Packs the three channels into one number as 0xRRGGBB, cutting each down to 0 to 255. A
        // colour of (0.5, 0.25, 0) becomes 127, 63, 0, or 0x7F3F00, so shades closer than one step
        // count as one.
        colours.insert(static_cast<std::uint32_t>(c.r * 255) << 16 | static_cast<std::uint32_t>(c.g * 255) << 8 |
                       static_cast<std::uint32_t>(c.b * 255));
      }
    EXPECT_GT(colours.size(), 50u) << s.name << ": windows, walls and doors, not one flat colour";
    textures.push_back(t);
  }
  // b starts after a, so each pair is compared once and no picture with itself: four styles give
  // six pairs.
  for (std::size_t a = 0; a < textures.size(); ++a)
    for (std::size_t b = a + 1; b < textures.size(); ++b) {
      // Sum of the absolute channel differences, averaged over the texels. It runs from 0 for
      // identical pictures to 3 for black against white, so 0.05 is under 0.02 per channel. Both
      // pictures are read at the same coordinates over the size of the first.
      double diff = 0;
      for (int y = 0; y < textures[a]->Height(); ++y)
        for (int x = 0; x < textures[a]->Width(); ++x) {
          const Color p = textures[a]->GetPixel(x, y), q = textures[b]->GetPixel(x, y);
          diff += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
        }
      diff /= textures[a]->Width() * textures[a]->Height();
      EXPECT_GT(diff, 0.05) << styles[a].name << " and " << styles[b].name << " look alike";
    }
  // Each district's buildings draw with their own style's picture.
  Engine::Testing::TestWorld tw;
  ApplyLayers(tw.world());
  GameObject* root = BuildCityFromFile();
  std::set<std::string> drawn;
  Walk(root->transform()->Find("Render"), [&](Transform* t) {
    auto* r = t->GetComponent<MeshRenderer>();
    if (!r || !r->sharedMaterial()->Name().starts_with("City Building ")) return;
    // The prefix "City Building " is 14 characters long, so "City Building Docks" leaves "Docks".
    const std::string style = r->sharedMaterial()->Name().substr(14);
    EXPECT_EQ(r->sharedMaterial()->mainTexture(), FacadeTexture(FacadeStyleOf(style))) << style;
    // One texture coordinate for every vertex of the batch.
    EXPECT_EQ(t->GetComponent<MeshFilter>()->sharedMesh()->UV().size(),
              static_cast<std::size_t>(t->GetComponent<MeshFilter>()->sharedMesh()->VertexCount()));
    drawn.insert(style);
  });
  // Comparing whole sets catches a district that is never drawn as well as a material for an
  // unexpected one.
  EXPECT_EQ(drawn, (std::set<std::string>{"Docks", "Downtown", "Eastside", "Old Town"}));
}

TEST(CityLooks, WindowsKeepTheirSizeOnWallsOfAnySizeAndTheTallestTakeTheirOwnPanel) {
  struct Case {
    const char* district;
    float width, height;
  };
  // Sizes run from a wall 4 m wide to one of 130 m, and from 2.5 m to 95 m high. "Nowhere" is not
  // among the districts the city draws, yet the lookup must still give a style that passes the
  // same checks.
  const Case cases[] = {{"Downtown", 25, 30},  {"Downtown", 44.5f, 95}, {"Downtown", 4, 62},  {"Old Town", 9.5f, 9},
                        {"Old Town", 19, 16},  {"Eastside", 5, 2.5f},   {"Eastside", 14, 12}, {"Docks", 45, 14},
                        {"Docks", 130, 10.5f}, {"Nowhere", 30, 40}};
  // The picture holds two panels side by side, each kPanelBays cells wide, so the cell size
  // cancels out and one bay is 1 / (2 * kPanelBays) of the width. The cast keeps the division from
  // being done in integers.
  const float cellU = static_cast<float>(kFacadeCellPixels) / (2 * kPanelBays * kFacadeCellPixels);
  const float cellV = 1.0f / kRows;
  const float texel = 1.0f / (kRows * kFacadeCellPixels);  // the picture is square
  for (const auto& c : cases) {
    const FacadeStyle& s = FacadeStyleOf(c.district);
    const auto quads = FacadeQuads(s, c.width, c.height, c.height);
    ASSERT_FALSE(quads.empty()) << c.district << " " << c.width << " x " << c.height;
    // A building exactly at tallFrom already counts as tall.
    const bool tall = c.height >= s.tallFrom;
    float area = 0;
    for (const auto& q : quads) {
      area += (q.x1 - q.x0) * (q.y1 - q.y0);
      EXPECT_GE(q.x0, 0);
      EXPECT_LE(q.x1, c.width + 1e-3f);
      EXPECT_LE(q.y1, c.height + 1e-3f);
      // Within one panel: the left for the lower buildings, the right for the tall ones.
      EXPECT_GE(q.u0, tall ? 0.5f : 0.0f) << c.district;
      EXPECT_LE(q.u1, tall ? 1.0f : 0.5f) << c.district;
      EXPECT_GE(q.v0, 0.0f);
      EXPECT_LE(q.v1, 1.0f);
      // Whole bays and storeys (the rectangles sit half a texel in from the cells' edges), and a
      // bay in metres near the style's: stretched by at most half a bay over the wall, so by a
      // quarter once two fit.
      const float bays = (q.u1 - q.u0 + texel) / cellU, rows = (q.v1 - q.v0 + texel) / cellV;
      EXPECT_NEAR(bays, std::round(bays), 0.02f) << "whole bays";
      EXPECT_NEAR(rows, std::round(rows), 0.02f) << "whole storeys";
      const float bay = (q.x1 - q.x0) / std::round(bays);
      // If a style's bay were 4 m, a 10 m wall would fit two bays of 5 m, just the quarter
      // allowed. Below two bays a single bay may be stretched further, so those walls are not held
      // to it.
      if (c.width >= 2 * s.bay) {
        EXPECT_NEAR(bay, s.bay, s.bay / 4 + 0.01f) << c.district << " " << c.width;
      }
      // Skips quads that start in the first row of the picture, and walls no higher than the
      // ground floor plus one storey. What remains is held to the style's storey height within a
      // third.
      if (q.v0 > cellV && c.height > s.ground + s.storey) {
        EXPECT_NEAR((q.y1 - q.y0) / std::round(rows), s.storey, s.storey / 3 + 0.01f) << c.district << " " << c.height;
      }
    }
    // A gap lowers the sum and an overlap raises it; one percent is allowed for rounding.
    EXPECT_NEAR(area, c.width * c.height, 1e-2f * c.width * c.height) << "the quads cover the wall once";
  }
}

TEST(CityLooks, RoadsHaveEdgeLinesAndAStopLineBeforeEveryZebraAndNoPaintOverWater) {
  const CityData city = LoadCity();
  const Layout layout = MakeLayout(city);
  // One counter per crossing, under the same index that a stop line's marking carries.
  std::vector<int> stops(layout.crossings.size(), 0);
  std::vector<int> edges(layout.segments.size(), 0);
  for (const auto& m : layout.markings) {
    for (const auto& w : city.water) EXPECT_FALSE(m.area.Overlaps(w.extent)) << "paint at ground level over " << w.name;
    const float cx = (m.area.minX + m.area.maxX) / 2, cz = (m.area.minZ + m.area.maxZ) / 2;
    const GroundPiece* under = GroundAt(layout, cx, cz);
    ASSERT_NE(under, nullptr);
    EXPECT_TRUE(under->surface == Surface::Road) << "paint lies on the carriageway";
    if (m.kind == Marking::Kind::StopLine) {
      ASSERT_GE(m.crossing, 0);
      const Crossing& x = layout.crossings[static_cast<std::size_t>(m.crossing)];
      ++stops[static_cast<std::size_t>(m.crossing)];
      EXPECT_FALSE(m.area.Overlaps(x.area));
      const bool ns = city.roads[static_cast<std::size_t>(x.road)].NorthSouth();
      // Before the zebra on the arm, for the traffic coming in: on its side of the centre line.
      const float along = ns ? cz : cx, across = ns ? cx - city.roads[x.road].from.x : cz - city.roads[x.road].from.y;
      // Multiplying by dir makes the distance positive on the approach side whichever way the arm
      // points. With outer at 20 and dir -1, a line centred at 19.3 gives 0.7, inside the 0.4 to
      // 1.0 m allowed.
      EXPECT_GT((along - x.outer) * x.dir, 0.4f);
      EXPECT_LT((along - x.outer) * x.dir, 1.0f);
      EXPECT_GT(across * x.side, 0);
    }
    if (m.kind == Marking::Kind::EdgeLine)
      for (std::size_t i = 0; i < layout.segments.size(); ++i) {
        const auto& s = layout.segments[i];
        // The segment's box, widened by half the road width on all sides so that the edge lines
        // fall inside it. Near a junction one line can lie in several boxes and is counted for
        // each.
        const Area span{std::min(s.from.x, s.to.x) - s.halfWidth, std::min(s.from.y, s.to.y) - s.halfWidth,
                        std::max(s.from.x, s.to.x) + s.halfWidth, std::max(s.from.y, s.to.y) + s.halfWidth};
        if (span.Contains(cx, cz)) ++edges[i];
      }
  }
  // Exactly one: a missing stop line and a doubled one both fail.
  for (std::size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(stops[i], 1) << "crossing " << i;
  for (std::size_t i = 0; i < edges.size(); ++i) EXPECT_GE(edges[i], 2) << "segment " << i << " has both edges";
}

TEST(CityLooks, KerbsLineEverySidewalkEdgeOnTheRoadAndAreDrawn) {
  const CityData city = LoadCity();
  const Layout layout = MakeLayout(city);
  ASSERT_FALSE(layout.kerbs.empty());
  for (const auto& k : layout.kerbs) {
    const float cx = (k.area.minX + k.area.maxX) / 2, cz = (k.area.minZ + k.area.maxZ) / 2;
    const GroundPiece* on = GroundAt(layout, cx, cz);
    // Steps 0.3 m from the middle of the kerb towards the road, which must be enough to leave the
    // sidewalk. A kerb facing the wrong way would find sidewalk here.
    const GroundPiece* road = GroundAt(layout, cx + k.toRoad.x * 0.3f, cz + k.toRoad.y * 0.3f);
    ASSERT_TRUE(on && road);
    EXPECT_EQ(on->surface, Surface::Sidewalk);
    EXPECT_TRUE(road->surface == Surface::Road || road->surface == Surface::Crossing);
  }
  // Along both edges of every segment, wherever sidewalk meets road, a kerb stands on the sidewalk.
  int sampled = 0;
  for (const auto& s : layout.segments) {
    const bool ns = city.roads[static_cast<std::size_t>(s.road)].NorthSouth();
    const float lo = ns ? s.from.y : s.from.x, hi = ns ? s.to.y : s.to.x;
    // Samples every 5 m, starting half a metre in. A segment from 0 to 20 is tried at 0.5, 5.5,
    // 10.5 and 15.5 on both sides, eight points in all. The loop counts upwards, so a segment has
    // to run from its lower end to its higher one to be sampled.
    for (float t = lo + 0.5f; t < hi; t += 5)
      for (float side : {-1.0f, 1.0f}) {
        // A pair of points 0.1 m either side of the carriageway's edge: with a half width of 4 m
        // they are 4.1 m and 3.9 m from the centre line.
        const float walk = side * (s.halfWidth + 0.1f), drive = side * (s.halfWidth - 0.1f);
        const float wx = ns ? s.from.x + walk : t, wz = ns ? t : s.from.y + walk;
        const float dx = ns ? s.from.x + drive : t, dz = ns ? t : s.from.y + drive;
        const GroundPiece* w = GroundAt(layout, wx, wz);
        const GroundPiece* d = GroundAt(layout, dx, dz);
        // Zebras, missing ground and edges bordered by something other than sidewalk call for no
        // kerb in this check.
        if (!w || !d || w->surface != Surface::Sidewalk || d->surface != Surface::Road) continue;
        ++sampled;
        bool lined = false;
        // The point lies 0.1 m into the sidewalk, so a kerb has to reach at least that far back
        // from the road to contain it.
        for (const auto& k : layout.kerbs) lined = lined || k.area.Contains(wx, wz);
        EXPECT_TRUE(lined) << "no kerb at (" << wx << ", " << wz << ")";
      }
  }
  EXPECT_GT(sampled, 500);
  // Drawn: a top and a face toward the road for each, and no collider of their own.
  Engine::Testing::TestWorld tw;
  ApplyLayers(tw.world());
  // Built from the very layout checked above, so the drawn vertices can be compared with its list
  // of kerbs.
  GameObject* root = BuildCity(city, layout);
  int vertices = 0;
  Walk(root->transform()->Find("Render"), [&](Transform* t) {
    auto* r = t->GetComponent<MeshRenderer>();
    if (!r || r->sharedMaterial()->Name() != "City Kerb") return;
    EXPECT_EQ(t->GetComponent<Collider>(), nullptr);
    vertices += t->GetComponent<MeshFilter>()->sharedMesh()->VertexCount();
  });
  // Two quads of four corners each, with none shared between them, make 8 vertices per kerb: 10
  // kerbs would give 80. The sum runs over all the kerb meshes, so it does not matter how they are
  // split into batches.
  EXPECT_EQ(vertices, static_cast<int>(layout.kerbs.size()) * 8);
}
