// The built city and the game scene in it.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

#include "content/city/CityBuilder.h"
#include "content/city/CityMarkers.h"
#include "content/scenes/Scenes.h"
#include "content/settings/ProjectLayers.h"
#include "engine/navigation/NavMeshModifier.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/RenderSettings.h"
#include "tests/support/TestWorld.h"

using namespace Engine;
using namespace Content;
using Engine::Testing::TestWorld;

namespace {

// Depth first, with t itself visited before its children. Neither argument is checked, so callers
// that pass the result of Find straight in rely on that child being there. A failed ASSERT inside
// a lambda given as f ends only that one call, and the walk goes on to the next object.
void Walk(Transform* t, const std::function<void(Transform*)>& f) {
  f(t);
  for (int i = 0; i < t->ChildCount(); ++i) Walk(t->GetChild(i), f);
}

// A world holding only the city built from the real file.
struct CityWorld {
  // Declared first, so the world is ready before the constructor's body builds in it and is torn
  // down after the other members.
  TestWorld tw;
  City::CityStats stats;
  // A plain pointer to an object of the world in tw, so it must not be used once the CityWorld is
  // gone. The constructor does not check it; a test that dereferences it depends on the build
  // having succeeded.
  GameObject* root = nullptr;
  CityWorld() {
    // The layers are applied before the build, so the city's objects are made in a world already
    // set up with the project's layers. The single frame after the build lets the world step once
    // before a test looks at it.
    ApplyLayers(tw.world());
    root = City::BuildCityFromFile(&stats);
    tw.Frames(1);
  }
};

}  // namespace

// Gathers every marker below "Places" in one walk, counting each name and working out its sector
// from its world x and z, and only then compares the result with the plan. Collecting first lets
// one run report all the places that are missing, doubled or in the wrong sector.
TEST(CityScene, EveryNamedPlaceOfThePlanExistsOnceInItsSector) {
  // Name and sector as the content plan gives them (the roof gun spot at (-60, 62, 60) lies in
  // sector 54; the plan's 45 swaps the digits).
  const std::map<std::string, int> plan{{"Player spawn", 33},
                                        {"Garage", 33},
                                        {"Hospital", 62},
                                        {"Police station", 36},
                                        {"Port West Quay", 11},
                                        {"Port East Pier", 8},
                                        {"Port River Steps", 42},
                                        {"Port Lake Jetty", 82},
                                        {"Metro Harbour", 14},
                                        {"Metro Downtown", 55},
                                        {"Metro Parkside", 73},
                                        {"Metro Eastside", 68},
                                        {"Train line", 29},
                                        {"Platform Harbour", 29},
                                        {"Platform North", 97},
                                        {"Platform Park", 90},
                                        {"Gun pickup 1", 31},
                                        {"Gun pickup 2", 54},
                                        {"Gun pickup 3", 26},
                                        {"Gun pickup 4", 28},
                                        {"Gun pickup 5", 58},
                                        {"Gun pickup 6", 88},
                                        {"Gun pickup 7", 93},
                                        {"Gun pickup 8", 22},
                                        {"Boat West Pier", 6},
                                        {"Boat East Pier", 8},
                                        {"Boat River", 32},
                                        {"Boat Lake", 82},
                                        {"Helipad", 28},
                                        {"Tank", 28},
                                        {"Big-foot mech", 27},
                                        {"Spider mech", 27},
                                        {"Paddock", 83},
                                        {"Shark water check 1", 1},
                                        {"Shark water check 2", 3},
                                        {"Shark water check 3", 5},
                                        {"Shark water check 4", 7},
                                        {"Shark water check 5", 8},
                                        {"Shark land check 1", 82},
                                        {"Shark land check 2", 82},
                                        {"Rewarded supercar", 66},
                                        {"Rewarded monster truck", 77},
                                        {"Maniac 1", 31},
                                        {"Maniac 2", 31},
                                        {"Boss Harbour", 15},
                                        {"Boss Old Town", 61},
                                        {"Quest First Steps", 43}};
  CityWorld w;
  Transform* places = w.root->transform()->Find("Places");
  ASSERT_NE(places, nullptr);
  std::map<std::string, int> seen;
  std::map<std::string, int> sectorOf;
  int parked = 0, guards = 0, billboards = 0;
  // Loaded separately from the build, for its SectorOf: the sector is computed from where the
  // object really stands, not read from the marker.
  const City::CityData city = City::LoadCity();
  Walk(places, [&](Transform* t) {
    auto* m = t->GetComponent<City::CityMarker>();
    // Objects without a marker are passed over, but Walk still goes down into their children.
    if (!m) return;
    ++seen[t->Name()];
    // If a name occurs twice, the later object's sector replaces the earlier one; the count in
    // seen is what reveals the duplicate.
    sectorOf[t->Name()] = city.SectorOf(t->Position().x, t->Position().z);
    // Adds 1 or 0 from the comparison. rfind with position 0 can match only at the start of the
    // name, so this is a "starts with" test, and a respawner with any other name is not counted as
    // a parked car.
    parked += m->kind == "ObjectRespawner" && t->Name().rfind("Parked car ", 0) == 0;
    guards += m->kind == "SpawnGuardNpc";
    billboards += m->kind == "InGameAd";
  });
  // Looking up an absent name with [] inserts it with a count of 0, so a missing place fails the
  // comparison instead of throwing.
  for (const auto& [name, sector] : plan) {
    EXPECT_EQ(seen[name], 1) << name;
    EXPECT_EQ(sectorOf[name], sector) << name;
  }
  // Goes over what was found, not over the plan, so it also holds names the plan does not list,
  // such as the parked cars, to a single use.
  for (const auto& [name, n] : seen) EXPECT_EQ(n, 1) << name << " is used more than once";
  EXPECT_EQ(parked, 40);
  EXPECT_EQ(guards, 6);
  EXPECT_EQ(billboards, 21);  // 5 + 1 + 4 + 10 + 1 under the five remote keys
  // The roof spot stands on its tower, and the police helicopter on the station roof.
  EXPECT_FLOAT_EQ(places->Find("Gun pickups/Gun pickup 2")->Position().y, 62);
  EXPECT_FLOAT_EQ(places->Find("Resurrection/Police helicopter")->Position().y, 24);
}

// Takes the expected surface and floor of each volume from the city data and checks the built
// object against them, then proves with a falling body that the trigger works in the physics.
TEST(CityScene, WaterVolumesHaveTheirOriginAtTheSurface) {
  CityWorld w;
  const City::CityData city = City::LoadCity();
  Transform* water = w.root->transform()->Find("Water");
  ASSERT_NE(water, nullptr);
  // Together with the lookup by name below, equal counts rule out extra volumes, provided the
  // names in the data are distinct.
  ASSERT_EQ(water->ChildCount(), static_cast<int>(city.water.size()));
  for (const auto& wd : city.water) {
    Transform* t = water->Find(wd.name);
    ASSERT_NE(t, nullptr) << wd.name;
    EXPECT_EQ(t->gameObject()->Layer(), Layer::Water);
    // The origin is at the top of the box, not in its middle, so the collider's centre has to be
    // offset downwards. With a surface at 0 and a floor at -10, for instance, the centre would lie
    // 5 below the origin.
    EXPECT_FLOAT_EQ(t->Position().y, wd.surface) << wd.name;
    auto* box = t->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    Bounds b = box->bounds();
    EXPECT_NEAR(b.Max().y, wd.surface, 1e-4) << "the volume's top is the surface";
    EXPECT_NEAR(b.Min().y, wd.floor, 1e-4) << "and it reaches the floor";
    auto* area = t->GetComponent<NavMeshModifier>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->area, "Water");
    // The volume's box is a trigger, so the modifier has to take in triggers for the water area to
    // apply to it.
    EXPECT_TRUE(area->includeTriggers);
    auto* floor = t->Find("Floor");
    ASSERT_NE(floor, nullptr);
    EXPECT_TRUE(floor->GetComponent<NavMeshModifier>()->ignoreFromBuild);
  }
  // A crate dropped over the harbour enters its volume.
  struct Splash : Component {
    // Counts entries into any trigger, whichever collider it belongs to, which is why the check at
    // the end asks for at least one and not exactly one.
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
  };
  GameObject* crate = GameObject::Create("Crate");
  crate->transform()->SetPosition({0, 2, -450});
  crate->AddComponent<BoxCollider>();
  crate->AddComponent<Rigidbody>()->SetMass(10);
  auto* splash = crate->AddComponent<Splash>();
  // At 9.81 m/s² a body falls about 11 m in 1.5 s (half of 9.81 times 1.5 squared), far more than
  // the crate's starting height of 2.
  w.tw.Seconds(1.5f);
  EXPECT_GE(splash->enters, 1);
}

// Finds the inner volumes by their object name and takes the parent of each as its building. The
// outer box must be solid and the inner one a trigger, so that a body can be inside the volume
// only by having got through the wall.
TEST(CityScene, EachBuildingVolumeLiesInsideItsCollider) {
  CityWorld w;
  Transform* buildings = w.root->transform()->Find("Buildings");
  ASSERT_NE(buildings, nullptr);
  int checked = 0;
  Walk(buildings, [&](Transform* t) {
    if (t->Name() != "DontGoTrowBuilding") return;
    GameObject* building = t->Parent()->gameObject();
    auto* volume = t->GetComponent<BoxCollider>();
    auto* body = building->GetComponent<BoxCollider>();
    // A failure here leaves the lambda before checked is raised, so the building is also missing
    // from the total compared at the end.
    ASSERT_TRUE(volume && body) << building->Name();
    EXPECT_TRUE(volume->IsTrigger());
    EXPECT_FALSE(body->IsTrigger());
    EXPECT_EQ(building->Layer(), Layer::ComplexStaticObject);
    Bounds in = volume->bounds(), out = body->bounds();
    for (int axis = 0; axis < 3; ++axis) {
      // The volume must stay at least 0.49 inside the body on both sides of each axis: a body
      // reaching from 0 to 20 allows a volume from 0.49 to 19.51 at the widest.
      EXPECT_GE(in.Min()[axis], out.Min()[axis] + 0.49f) << building->Name();
      EXPECT_LE(in.Max()[axis], out.Max()[axis] - 0.49f) << building->Name();
    }
    ++checked;
  });
  // Without this the test would pass if no volume were found at all.
  EXPECT_EQ(checked, w.stats.buildings);
}

// Checks the ground pieces and the furniture by component and layer, then fires two rays to show
// that the masks really find those layers.
TEST(CityScene, SurfacesCarryTheirLayersAndNavigationAreas) {
  CityWorld w;
  std::map<std::string, std::string> areaOf;
  Walk(w.root->transform()->Find("Ground"), [&](Transform* t) {
    auto* a = t->GetComponent<NavMeshModifier>();
    if (!a) return;
    EXPECT_EQ(t->gameObject()->Layer(), Layer::Terrain) << t->Name();
    // The kind is the name up to its first space, so "Road 12" gives "Road". A name with no space
    // is kept whole, because substr then runs to the end.
    std::string kind = t->Name().substr(0, t->Name().find(' '));
    // Each piece overwrites the entry of its kind, so the last one visited decides. A kind that
    // never turned up reads as an empty string below and fails its check.
    areaOf[kind] = a->area;
  });
  EXPECT_EQ(areaOf["Road"], "Road");
  EXPECT_EQ(areaOf["Crossing"], "Road");
  EXPECT_EQ(areaOf["Sidewalk"], "Walkable");
  EXPECT_EQ(areaOf["Park"], "Walkable");
  EXPECT_EQ(areaOf["Plaza"], "Walkable");
  Walk(w.root->transform()->Find("Furniture"), [&](Transform* t) {
    if (t->GetComponent<BoxCollider>()) {
      EXPECT_EQ(t->gameObject()->Layer(), Layer::SimpleStaticObject) << t->Name();
    }
  });
  // The ground under the spawn is found by the ground mask, and a building stands in the way east.
  RaycastHit hit;
  // Starts 10 above the hero's spawn point and reaches 20 down, to y -10, so ground somewhat off
  // zero would still be hit and then be caught by the height check.
  ASSERT_TRUE(Physics::Raycast({{-150, 10, -120}, {0, -1, 0}}, hit, 20, Masks::Ground));
  EXPECT_NEAR(hit.point.y, 0, 1e-3);
  EXPECT_EQ(hit.collider->gameObject()->Layer(), Layer::Terrain);
  // Runs level at height 5 from x -100 to x 100, and the nearest hit must be a building.
  ASSERT_TRUE(Physics::Raycast({{-100, 5, 40}, {1, 0, 0}}, hit, 200, Masks::RopeWalls));
  EXPECT_EQ(hit.collider->gameObject()->Layer(), Layer::ComplexStaticObject);
}

// Builds the city twice from the same file, each time in a fresh world that is destroyed before
// the next begins, so nothing can carry over from one hash to the other.
TEST(CityScene, TheSameSeedBuildsTheSameSceneAndTheStatsCountIt) {
  std::uint64_t hashes[2];
  for (auto& h : hashes) {
    CityWorld w;
    // Taken after the constructor's one frame, so that frame has to be repeatable as well as the
    // build.
    h = w.tw.world().StateHash();
    EXPECT_EQ(w.stats.roadSegments, 36);
    EXPECT_EQ(w.stats.junctions, 23);
    EXPECT_GT(w.stats.furniture, 500);
    // Only the start of the message is matched, so whatever follows it may differ between runs.
    EXPECT_TRUE(w.tw.log().Contains(LogLevel::Debug, "City built in"));
  }
  EXPECT_EQ(hashes[0], hashes[1]);
}

TEST(ProjectLayers, TheMatrixAndTheMasksAreTheGamesOwn) {
  // One expected answer for two layers; it must hold whichever of them is named first.
  struct Pair {
    int a, b;
    bool meet;
  };
  const Pair pairs[] = {
      {Layer::Character, Layer::Terrain, true},
      {Layer::Character, Layer::Water, true},
      {Layer::BigDynamic, Layer::BigDynamic, true},
      {Layer::SmallDynamic, Layer::PlayerSensor, false},
      {Layer::SmallDynamic, Layer::Interactive, false},
      {Layer::SmallDynamic, Layer::ComplexStaticObject, true},
      {Layer::TrafficPseudoObstacles, Layer::CollisionSensor, true},
      {Layer::TrafficPseudoObstacles, Layer::Character, false},
      {Layer::AutopilotSensor, Layer::TrafficPseudoObstacles, false},
      {Layer::AutopilotSensor, Layer::SimpleStaticObject, true},
      {Layer::AmbiantSound, Layer::PlayerSensor, true},
      {Layer::AmbiantSound, Layer::Character, false},
      {Layer::PlayerSensor, Layer::Interactive, true},
      {Layer::Terrain, Layer::ComplexStaticObject, false},
      {Layer::SimpleStaticObject, Layer::Terrain, false},
      {Layer::Skyline, Layer::Character, false},
      {Layer::MiniMap, Layer::Default, false},
  };
  TestWorld tw;
  ApplyLayers(tw.world());
  for (const auto& p : pairs) {
    EXPECT_EQ(LayersMeet(p.a, p.b), p.meet) << p.a << " and " << p.b;
    EXPECT_EQ(LayersMeet(p.b, p.a), p.meet) << p.b << " and " << p.a;
    // Physics stores the opposite sense, whether the pair is ignored, hence the negation. This
    // shows that ApplyLayers carried the table over into the world.
    EXPECT_EQ(Physics::GetIgnoreLayerCollision(p.a, p.b), !p.meet) << p.a << " and " << p.b;
  }
  for (const auto& n : kLayerNames) EXPECT_EQ(Layers::NameToLayer(n.name), n.layer) << n.name;
  // The whole value is compared, so a layer added to the mask fails as surely as one left out:
  // bits 0, 8, 13, 14 and 27 add up to 134242561.
  EXPECT_EQ(Masks::Ground.value, (1u << 0) | (1u << 8) | (1u << 13) | (1u << 14) | (1u << 27));
  EXPECT_EQ(Masks::Shooting, LayerMask::GetMask({"Default", "Terrain", "Character", "SmallDynamic", "BigDynamic",
                                                 "ComplexStaticObject", "SimpleStaticObject"}));
  EXPECT_FALSE(Masks::MainCamera.Contains(Layer::ShopRoom));
  EXPECT_FALSE(Masks::MainCamera.Contains(Layer::MiniMap));
  EXPECT_TRUE(Masks::MainCamera.Contains(Layer::Terrain));
  // Indexed by layer number, one distance for each layer.
  auto cull = LayerCullDistances();
  EXPECT_EQ(cull[Layer::Terrain], 15000);
  EXPECT_EQ(cull[Layer::SmallDynamic], 200);
  EXPECT_EQ(cull[Layer::ComplexStaticObject], 1800);
  EXPECT_EQ(cull[Layer::SimpleStaticObject], 400);
  EXPECT_EQ(cull[Layer::Character], 500);
}

// Loads the whole game scene instead of the bare city and checks how the hero, yard, camera, fog
// and sun are set up in it, before letting the demo car run.
TEST(GameScene, TheHeroStartsAtThePlayerSpawnInTheCityWithTheYardInTheStuntPark) {
  TestWorld tw;
  Content::Install(tw.world());
  SceneManager::LoadScene("Game");
  tw.Frames(2);
  GameObject* hero = GameObject::Find("Hero");
  ASSERT_NE(hero, nullptr);
  EXPECT_EQ(hero->transform()->Position(), Vector3(-150, 0, -120));
  EXPECT_EQ(hero->Layer(), Layer::Character);
  EXPECT_TRUE(hero->CompareTag("Player"));
  ASSERT_NE(GameObject::Find("City"), nullptr);
  GameObject* yard = GameObject::Find("PhysicsYard");
  ASSERT_NE(yard, nullptr);
  Vector3 y = yard->transform()->Position();
  // A square 180 m on a side centred on (300, 300) in x and z. The height is left open.
  EXPECT_TRUE(y.x > 210 && y.x < 390 && y.z > 210 && y.z < 390) << y;
  ASSERT_NE(GameObject::Find("DemoCar"), nullptr);
  Camera* cam = Camera::Main();
  ASSERT_NE(cam, nullptr);
  EXPECT_EQ(cam->FarClipPlane(), 200);
  // A layer's distance may exceed the far plane: here 400 against 200, so it is the far plane that
  // ends the view. The fog ends at the same 200 and hides that edge.
  EXPECT_EQ(cam->LayerCullDistances()[Layer::SimpleStaticObject], 400);
  EXPECT_EQ(cam->CullingMask(), Masks::MainCamera);
  EXPECT_TRUE(RenderSettings::Fog());
  EXPECT_EQ(RenderSettings::FogEndDistance(), 200);
  Light* sun = GameObject::Find("Sun")->GetComponent<Light>();
  ASSERT_NE(sun, nullptr);
  EXPECT_EQ(sun->Type(), LightType::Directional);
  // The demo car keeps driving its laps on the yard in the city.
  tw.Seconds(4);
  Vector3 car = GameObject::Find("DemoCar")->transform()->Position();
  // A car that had dropped through the ground would be far below -0.5 after four seconds.
  EXPECT_GT(car.y, -0.5f);
  EXPECT_GT(Vector3::Distance(car, y), 2);
}

// Treats each marker under "Traffic Lights" as one light head and casts a ray down through its
// stop box to learn which ground piece it stands over.
TEST(CityScene, EveryArmOfALitJunctionHasALightHeadWithAStopBoxBeforeTheZebra) {
  CityWorld w;
  Transform* lights = w.root->transform()->Find("Traffic Lights");
  ASSERT_NE(lights, nullptr);
  EXPECT_EQ(lights->ChildCount(), 18);
  int heads = 0, redFirst = 0;
  Walk(lights, [&](Transform* t) {
    auto* m = t->GetComponent<City::CityMarker>();
    if (!m) return;
    // Counted before the assertions, so a head without a stop box still enters the totals and
    // fails only on its own account.
    ++heads;
    redFirst += m->Setting("RedFirst") == "true";
    Transform* stop = t->Find("StopBox");
    ASSERT_NE(stop, nullptr);
    EXPECT_EQ(stop->gameObject()->Layer(), Layer::TrafficPseudoObstacles);
    auto* box = stop->GetComponent<BoxCollider>();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->IsTrigger());
    // The stop box stands on the carriageway itself, short of the zebra and the junction.
    RaycastHit hit;
    // From 5 above the box's origin to 5 below it. The first ground piece hit must have a name
    // starting with "Road ", so a box over a "Crossing" piece fails.
    ASSERT_TRUE(Physics::Raycast({stop->Position() + Vector3{0, 5, 0}, {0, -1, 0}}, hit, 10, Masks::Ground));
    EXPECT_EQ(hit.collider->Name().rfind("Road ", 0), 0u) << t->Name() << " stops over " << hit.collider->Name();
  });
  EXPECT_EQ(heads, 62);
  EXPECT_EQ(redFirst, 31) << "the north-south heads start red";
}
