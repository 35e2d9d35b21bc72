#pragma once
// The city description read from content/data/city/city.json: roads, junctions, bridges, districts,
// water, the park, plazas, hand-placed structures, named places and zones. Loading checks every
// entry and names the first bad one ("city.json: roads[3]: lane count 0").
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Vector.h"

namespace Content::City {

// What the reader takes: a phone city with room to grow, and no more. A file past any bound is
// refused with the bound in the error, so that neither loading, nor the layout, nor the scene built
// from it can grow past a few hundred megabytes or a second or so, whatever the file says.
namespace Limits {
inline constexpr std::uint64_t kFileBytes = 4ull << 20;  // the demo's file is under 40 KB
inline constexpr int kDepth = 32;                        // nesting of a place's setting value
inline constexpr double kCoordinate = 4000;              // |x| and |z| of any point, metres
inline constexpr double kLength = 2 * kCoordinate;       // any length, width or size
inline constexpr double kHeight = 1000;                  // |y| of any point or level
inline constexpr double kAngle = 360;                    // |heading| and |pitch|, degrees
inline constexpr double kMinSize = 0.01;                 // the floor of a box's, zone's or ramp's size
inline constexpr double kMinSectorSize = 1;
inline constexpr int kSectorsPerSide = 100;
inline constexpr int kLanes = 8;
inline constexpr double kMinLaneWidth = 1, kMaxLaneWidth = 10;
inline constexpr double kMinLot = 4;  // no generated building is narrower than 4 m anyway
inline constexpr double kMinLampSpacing = 5, kMinPropSpacing = 2, kMinPillarSpacing = 4;
inline constexpr int kTrees = 1000;      // per park
inline constexpr int kKerbCount = 1000;  // per kerb series
inline constexpr int kMixWeight = 1000000;
// Entries per list.
inline constexpr std::size_t kRoads = 64, kJunctions = 256, kBridges = 32, kDistricts = 32, kExtents = 16, kWater = 32,
                             kParks = 8, kPaths = 64, kPlazas = 64, kStructures = 512, kViaducts = 8,
                             kViaductPoints = 64, kPlaces = 1024, kChildren = 16, kKerbSeries = 8, kProps = 32,
                             kSettings = 64, kMix = 16, kAreas = 32;
// Everything a layout holds (ground pieces, segments, junctions, crossings, bridge pieces, solids,
// buildings, furniture and places together) and the cells of the ground grid it is worked out on.
inline constexpr std::size_t kLayoutObjects = 25000;
inline constexpr std::size_t kGridCells = 1u << 20;
}  // namespace Limits

// An axis-aligned rectangle on the ground plane (x east, z north).
struct Area {
  float minX = 0, minZ = 0, maxX = 0, maxZ = 0;
  float Width() const { return maxX - minX; }
  float Depth() const { return maxZ - minZ; }
  bool Contains(float x, float z) const { return x >= minX && x <= maxX && z >= minZ && z <= maxZ; }
  // Overlap of positive area (touching edges do not count).
  bool Overlaps(const Area& o) const { return minX < o.maxX && o.minX < maxX && minZ < o.maxZ && o.minZ < maxZ; }
  bool Inside(const Area& o) const { return minX >= o.minX && maxX <= o.maxX && minZ >= o.minZ && maxZ <= o.maxZ; }
  Area Inset(float by) const { return {minX + by, minZ + by, maxX - by, maxZ - by}; }
  Area Intersect(const Area& o) const;
  bool Empty() const { return !(maxX > minX && maxZ > minZ); }
};

struct RoadData {
  std::string name;
  Engine::Vector2 from, to;  // centre line ends (x, z); roads run east-west or north-south
  int lanes = 2;
  float limitKmh = 50;
  bool NorthSouth() const { return from.x == to.x; }
  float Length() const;
};

struct JunctionData {
  Engine::Vector2 at;
  bool lit = false;
};

struct BridgeData {
  std::string name;
  std::string road;
  float from = 0, to = 0;  // along the road's axis: the span over the water
  float deck = 3;          // deck top
  float ramp = 30;         // length of each ramp
  float thickness = 1;
};

struct BuildingRules {
  float minHeight = 6, maxHeight = 12;
  float minLot = 10, maxLot = 20;  // lot side lengths the generator aims for
  float gap = 4;                   // between neighbouring buildings (alleys, yards)
  float setback = 1;               // from the sidewalk
  float ledge = 0.5f;              // roof ledge height
};

struct DistrictData {
  std::string name;
  std::vector<Area> extents;
  std::optional<BuildingRules> buildings;  // none: the district has no generated buildings
  std::map<std::string, int> mix;          // faction weights of the pedestrian mix
  std::uint32_t seed = 1;
  std::vector<int> sectors;
};

struct WaterData {
  std::string name;
  Area extent;
  float surface = -2, floor = -6;
  float towpath = 0;  // width of the path along each long bank, just above the surface
  float towpathTop = -0.2f;
  float quayHeight = 2;
};

struct ParkData {
  std::string name;
  Area extent;
  int trees = 0;
  std::uint32_t seed = 1;
  std::vector<Area> paths;
};

// Open paved ground: a square or a yard on land, or a pier out over the water.
struct PlazaData {
  std::string name;
  Area extent;
  bool pier = false;
};

// A hand-placed box: a building with a volume, a shell (walls and roof, one side open), a slope or a
// plain solid, on its layer.
struct StructureData {
  enum class Kind { Building, Shell, Ramp, Solid };
  std::string name;
  Kind kind = Kind::Solid;
  Engine::Vector3 position;  // centre of the footprint at the base
  Engine::Vector3 size{1, 1, 1};
  float heading = 0;  // degrees, about y
  float pitch = 0;    // degrees, about the box's own x (ramps)
  int layer = 14;
  std::string material = "Concrete";
  // Ramps are given by the centres of the two ends of their top face instead.
  Engine::Vector3 from, to;
  float width = 0, thickness = 1;
};

// An elevated track: a deck along a polyline of legs running east-west or north-south, on pillars.
struct ViaductData {
  std::string name;
  std::vector<Engine::Vector2> points;
  float height = 8;  // deck top
  float width = 8;
  float thickness = 1;
  float pillarSpacing = 40;
};

// A named place or zone: a marker the builder puts at the position, holding the kind and settings.
struct PlaceData {
  enum class Shape { Point, Box, Sphere };
  std::string name;
  std::string kind;   // the class that later takes the marker
  std::string group;  // the parent object under "City/Places"
  Engine::Vector3 position;
  float heading = 0;
  int sector = -1;      // where the plan puts it; checked against the position
  float clear = 0;      // no generated building within this distance
  bool onRoof = false;  // on the roof under the position, else on the nearest roof
  Shape shape = Shape::Point;
  Engine::Vector3 size;                         // box zones
  float radius = 0;                             // sphere zones
  int layer = -1;                               // the trigger's layer for zones; -1: no trigger
  std::map<std::string, std::string> settings;  // values as JSON texts
  std::vector<std::string> children;            // empty child objects the later class looks for
  bool zone = false;
};

// Places spread along the kerbs of every road: parked-car respawners and the like.
struct KerbSeriesData {
  std::string name;
  std::string kind;
  int count = 0;
  std::map<std::string, std::string> settings;
};

struct FurnitureData {
  float lampSpacing = 40;
  float propSpacing = 25;
  std::vector<std::string> props;  // knockable prop kinds, placed in turn
  std::uint32_t seed = 1;
};

struct CityData {
  std::string file = "city.json";  // the file it was read from, as errors name it
  std::uint32_t seed = 1;
  Area bounds{-500, -500, 500, 500};
  float sectorSize = 100;
  int sectorsPerSide = 10;
  float laneWidth = 3, sidewalkWidth = 4, crossingWidth = 4, kerbHeight = 0.15f;
  std::vector<RoadData> roads;
  std::vector<JunctionData> junctions;
  std::vector<BridgeData> bridges;
  std::vector<DistrictData> districts;
  std::vector<WaterData> water;
  std::vector<ParkData> parks;
  std::vector<PlazaData> plazas;
  std::vector<StructureData> structures;
  std::vector<ViaductData> viaducts;
  std::vector<PlaceData> places;
  std::vector<KerbSeriesData> kerbSeries;
  FurnitureData furniture;
  std::map<std::string, std::string> areas;  // surface kind -> navigation area name

  // Sector index of a ground point: col + sectorsPerSide * row, -1 outside the grid.
  int SectorOf(float x, float z) const;
  const RoadData* FindRoad(std::string_view name) const;
};

class CityDataError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// How many road arms leave a point: 1 for a road end, 2 for a point along a road, summed over roads.
int RoadArmsAt(const CityData& city, Engine::Vector2 point);

// Throws CityDataError naming the file and the entry; nothing is half read.
CityData ParseCity(std::string_view text, std::string_view fileName = "city.json");
// content/data/city/city.json. Throws CityDataError when it is missing or refused.
CityData LoadCity();
// A city file anywhere (the minimap tool's): read as a regular file of at most Limits::kFileBytes.
CityData LoadCity(const std::filesystem::path& file);

}  // namespace Content::City
