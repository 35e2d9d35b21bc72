#pragma once
// The city worked out from its description, as plain geometry: ground pieces with their surface
// kinds, road segments between junctions, zebra crossings, bridge pieces, quay walls, buildings,
// street furniture, trees and the resolved places. The scene builder and the minimap writer both
// read it, so they can never disagree. The same data and seed give the same layout, bit for bit.
#include <cstdint>
#include <string>
#include <vector>

#include "content/city/CityData.h"

namespace Content::City {

enum class Surface { Road, Crossing, Sidewalk, Plaza, Pier, Path, Park, Lot, Towpath, Deck };
// The surface's name as objects and materials carry it.
const char* SurfaceName(Surface s);
// The navigation area of a surface kind, through the file's "areas" table.
std::string AreaOf(const CityData& city, Surface s);

struct GroundPiece {
  Surface surface = Surface::Lot;
  Area area;
  float top = 0, bottom = -1;
};

// A box in the world: its centre, its size, a heading (about y) and a pitch (about its own x).
struct PlacedBox {
  Engine::Vector3 center;
  Engine::Vector3 size;
  float heading = 0, pitch = 0;
};

// A sloped or raised piece of a bridge; the deck's surface kind decides its area.
struct BridgePiece {
  std::string name;
  Surface surface = Surface::Deck;  // Road for the carriageway strips, Sidewalk for the others
  PlacedBox box;
};

struct RoadSegment {
  int road = -1;
  Engine::Vector2 from, to;  // centre line, between junctions or a junction and the map edge
  float halfWidth = 0;       // of the carriageway
};

struct JunctionInfo {
  Engine::Vector2 at;
  bool lit = false;
  int arms = 0;
};

struct Crossing {
  int junction = -1;
  int road = -1;  // the arm's road
  Area area;
  // Seen from the junction: +1 when the arm runs north or east of it, else -1.
  float dir = 1;
  // The side of the centre line (+1 east or north) the traffic coming in keeps to.
  float side = 1;
  // Where the zebra ends away from the junction, along the arm's axis.
  float outer = 0;
};

// Paint on the carriageway, flat on the road: dashes between lanes, a solid line along each edge
// and a stop line across the incoming lanes before every zebra.
struct Marking {
  enum class Kind { LaneDash, EdgeLine, StopLine };
  Kind kind = Kind::LaneDash;
  Area area;
  int crossing = -1;  // the zebra a stop line stands before
};

// A kerb stone: a strip along a sidewalk's edge where it meets a carriageway or a zebra, on the
// sidewalk's side of the edge.
struct Kerb {
  Area area;
  Engine::Vector2 toRoad;  // the unit step (x, z) from the sidewalk across the edge to the road
};

struct Building {
  std::string name;
  std::string district;
  Area footprint;
  float heading = 0;  // hand-placed buildings may turn; generated ones are axis-aligned
  float height = 0;
  float ledge = 0.5f;
  bool handPlaced = false;
};

// A solid box on "ComplexStaticObject": quays, railings, piers, viaduct decks and pillars.
struct Wall {
  std::string group;  // "Bridges", "Quays" or "Structures"
  std::string name;
  PlacedBox box;
};

struct Furniture {
  std::string kind;  // "Lamp", "Tree" or a prop kind
  Engine::Vector3 position;
  float heading = 0;
  bool prop = false;  // a knockable prop
};

// The box of a structure from the file, whose position is the centre of its base.
PlacedBox BoxOf(const StructureData& s);

struct ResolvedPlace {
  const PlaceData* data = nullptr;         // a named place or zone, or
  const KerbSeriesData* series = nullptr;  // one of a kerbside series
  std::string name;
  Engine::Vector3 position;
  float heading = 0;
};

struct Layout {
  std::vector<GroundPiece> ground;
  std::vector<RoadSegment> segments;
  std::vector<JunctionInfo> junctions;
  std::vector<Crossing> crossings;
  std::vector<Marking> markings;
  std::vector<Kerb> kerbs;
  std::vector<BridgePiece> bridgePieces;
  std::vector<Wall> solids;  // quays, railings, bridge and viaduct piers, viaduct decks
  std::vector<Building> buildings;
  std::vector<Furniture> furniture;
  std::vector<ResolvedPlace> places;  // named places, zones and the kerb series, in file order
  std::uint32_t seed = 0;

  // Over every number above, in order.
  std::uint64_t Hash() const;
};

// Lays the city out with the file's seed, or another one.
Layout MakeLayout(const CityData& city);
Layout MakeLayout(const CityData& city, std::uint32_t seed);

// The carriageway and the whole corridor (carriageway and sidewalks) of a road, extended at its
// junction ends so that the corners close.
Area CarriagewayOf(const CityData& city, const RoadData& road);
Area CorridorOf(const CityData& city, const RoadData& road);

}  // namespace Content::City
