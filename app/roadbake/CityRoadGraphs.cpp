#include "app/roadbake/CityRoadGraphs.h"

#include <fmt/format.h>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <utility>

namespace RoadBake {

using namespace Content::City;
using Engine::Vector2;
using Engine::Vector3;
using Game::Traffic::Node;
using Game::Traffic::NodeLink;

namespace {

constexpr float kNoLimit = std::numeric_limits<float>::infinity();
// The sidewalk lane width of the traffic manager, and the room kept at a path's edge.
constexpr float kSidewalkLane = 0.3f, kEdgeRoom = 0.25f;
// How far inland of the water's edge the quay walk runs, and the quay's and the piers' width.
constexpr float kQuayInland = 3, kQuayWidth = 4;
// Paths that join a sidewalk reach it over at most this much open ground.
constexpr float kLongestSpur = 80;

bool Has(const Node* from, const Node* to) {
  return std::any_of(from->NodeLinks.begin(), from->NodeLinks.end(), [to](const NodeLink& l) { return l.Link == to; });
}

void Unlink(Node* a, Node* b) {
  auto drop = [](Node* from, Node* to) {
    std::erase_if(from->NodeLinks, [to](const NodeLink& l) { return l.Link == to; });
  };
  drop(a, b), drop(b, a);
}

// Lanes on each side for a path of this width.
int LanesFor(float width) {
  return std::clamp(static_cast<int>(std::floor((width / 2 - kEdgeRoom) / kSidewalkLane)), 1, 8);
}

int LineCountOf(const RoadData& r) { return std::max(1, r.lanes / 2); }

float Along(const RoadData& r, Vector2 p) { return r.NorthSouth() ? p.y : p.x; }

// A point beside a road: `along` its axis, `across` from its centre line (east or north positive).
Vector3 Beside(const RoadData& r, float along, float across, float y) {
  return r.NorthSouth() ? Vector3{r.from.x + across, y, along} : Vector3{along, y, r.from.y + across};
}

// The height of the road's surface: up the ramps and along the decks of its bridges, else 0.
float DeckHeight(const CityData& c, const RoadData& r, float along) {
  for (const auto& b : c.bridges) {
    if (c.FindRoad(b.road) != &r) continue;
    if (along >= b.from - b.ramp && along < b.from) return b.deck * (along - (b.from - b.ramp)) / b.ramp;
    if (along >= b.from && along <= b.to) return b.deck;
    if (along > b.to && along <= b.to + b.ramp) return b.deck * (b.to + b.ramp - along) / b.ramp;
  }
  return 0;
}

// Where the road's surface bends, strictly between lo and hi, in order.
std::vector<float> RampBreaks(const CityData& c, const RoadData& r, float lo, float hi) {
  std::vector<float> out;
  for (const auto& b : c.bridges) {
    if (c.FindRoad(b.road) != &r) continue;
    for (float t : {b.from - b.ramp, b.from, b.to, b.to + b.ramp})
      if (t > lo && t < hi) out.push_back(t);
  }
  std::sort(out.begin(), out.end());
  return out;
}

struct Arms {
  bool north = false, south = false, east = false, west = false;
  float halfNS = 0, halfEW = 0;  // the widest half carriageway of the roads of each axis
  int lineCount = 1;
  float limit = kNoLimit;
};

int JunctionAt(const Layout& l, Vector2 p) {
  for (std::size_t j = 0; j < l.junctions.size(); ++j)
    if (l.junctions[j].at == p) return static_cast<int>(j);
  return -1;
}

std::vector<Arms> JunctionArms(const CityData& c, const Layout& l) {
  std::vector<Arms> out(l.junctions.size());
  for (const auto& s : l.segments) {
    const RoadData& r = c.roads[static_cast<std::size_t>(s.road)];
    for (int end = 0; end < 2; ++end) {
      const int j = JunctionAt(l, end == 0 ? s.from : s.to);
      if (j < 0) continue;
      Arms& a = out[static_cast<std::size_t>(j)];
      // The segment leaves its from end eastward or northward.
      if (r.NorthSouth())
        (end == 0 ? a.north : a.south) = true, a.halfNS = std::max(a.halfNS, s.halfWidth);
      else
        (end == 0 ? a.east : a.west) = true, a.halfEW = std::max(a.halfEW, s.halfWidth);
      a.lineCount = std::max(a.lineCount, LineCountOf(r));
      a.limit = std::min(a.limit, r.limitKmh);
    }
  }
  return out;
}

// Where an arm of a road of that axis ends: past the crossing roads' carriageway and the zebra.
float ArmEnd(const CityData& c, const Arms& a, bool northSouth) {
  return (northSouth ? a.halfEW : a.halfNS) + (c.sidewalkWidth + c.crossingWidth) / 2;
}

// An axis-aligned box on the ground plane that a path must not cross.
struct Obstacle {
  std::string name;
  Area area;
};

std::vector<Obstacle> ObstaclesOf(const Layout& l) {
  std::vector<Obstacle> out;
  const float margin = 0.5f;
  for (const auto& b : l.buildings) {
    // A turned building's footprint is its unturned one; its corners reach at most this far out.
    const float grow = b.heading == 0 ? margin : margin + std::max(b.footprint.Width(), b.footprint.Depth()) * 0.21f;
    out.push_back({b.name, b.footprint.Inset(-grow)});
  }
  for (const auto& s : l.solids) {
    const PlacedBox& b = s.box;
    const float bottom = b.center.y - b.size.y / 2, top = b.center.y + b.size.y / 2;
    // Overhead decks and quay tops flush with the ground are no obstacle to a walker.
    if (top <= 0.3f || bottom >= 2.5f) continue;
    const float h = b.heading * 0.017453292f;
    const float ex = std::abs(std::cos(h)) * b.size.x / 2 + std::abs(std::sin(h)) * b.size.z / 2;
    const float ez = std::abs(std::sin(h)) * b.size.x / 2 + std::abs(std::cos(h)) * b.size.z / 2;
    out.push_back({s.name, Area{b.center.x - ex, b.center.z - ez, b.center.x + ex, b.center.z + ez}.Inset(-margin)});
  }
  return out;
}

// Whether the segment from p to q on the ground plane passes through the box.
bool Crosses(Vector3 p, Vector3 q, const Area& a) {
  float t0 = 0, t1 = 1;
  const float d[2] = {q.x - p.x, q.z - p.z};
  const float o[2] = {p.x, p.z};
  const float lo[2] = {a.minX, a.minZ}, hi[2] = {a.maxX, a.maxZ};
  for (int i = 0; i < 2; ++i) {
    if (std::abs(d[i]) < 1e-9f) {
      if (o[i] < lo[i] || o[i] > hi[i]) return false;
      continue;
    }
    float ta = (lo[i] - o[i]) / d[i], tb = (hi[i] - o[i]) / d[i];
    if (ta > tb) std::swap(ta, tb);
    t0 = std::max(t0, ta), t1 = std::min(t1, tb);
    if (t0 > t1) return false;
  }
  return true;
}

const Obstacle* Blocking(const std::vector<Obstacle>& obstacles, Vector3 p, Vector3 q) {
  for (const auto& o : obstacles)
    if (Crosses(p, q, o.area)) return &o;
  return nullptr;
}

// One side of a road segment's sidewalk: its nodes in order along the road.
struct Side {
  const RoadData* road = nullptr;
  float across = 0;
  std::vector<std::pair<float, Node*>> chain;
};

class SidewalkBuilder {
 public:
  SidewalkBuilder(const CityData& c, const Layout& l, NodeSet& out)
      : c_(c), l_(l), out_(out), arms_(JunctionArms(c, l)), obstacles_(ObstaclesOf(l)) {}

  void Build() {
    Corners();
    Segments();
    for (const auto& p : c_.parks) Park(p);
    for (const auto& w : c_.water) Quay(w);
  }

 private:
  struct Corner {
    Node *ne = nullptr, *nw = nullptr, *sw = nullptr, *se = nullptr;
  };

  float Ox(std::size_t j) const { return arms_[j].halfNS + c_.sidewalkWidth / 2; }
  float Oz(std::size_t j) const { return arms_[j].halfEW + c_.sidewalkWidth / 2; }

  void Corners() {
    const int lanes = LanesFor(c_.sidewalkWidth);
    corners_.resize(l_.junctions.size());
    for (std::size_t j = 0; j < l_.junctions.size(); ++j) {
      const Vector2 at = l_.junctions[j].at;
      const float ox = Ox(j), oz = Oz(j), y = c_.kerbHeight;
      Corner& k = corners_[j];
      k.ne = out_.Add({at.x + ox, y, at.y + oz}, lanes, kNoLimit);
      k.nw = out_.Add({at.x - ox, y, at.y + oz}, lanes, kNoLimit);
      k.sw = out_.Add({at.x - ox, y, at.y - oz}, lanes, kNoLimit);
      k.se = out_.Add({at.x + ox, y, at.y - oz}, lanes, kNoLimit);
    }
    // The zebras, by the arm they lie on.
    std::vector<Arms> zebra(l_.junctions.size());
    for (const auto& x : l_.crossings) {
      const Vector2 at = l_.junctions[static_cast<std::size_t>(x.junction)].at;
      const float dx = (x.area.minX + x.area.maxX) / 2 - at.x, dz = (x.area.minZ + x.area.maxZ) / 2 - at.y;
      Arms& z = zebra[static_cast<std::size_t>(x.junction)];
      if (std::abs(dx) > std::abs(dz))
        (dx > 0 ? z.east : z.west) = true;
      else
        (dz > 0 ? z.north : z.south) = true;
    }
    // Round a corner where no arm leaves; across an arm only at its zebra.
    for (std::size_t j = 0; j < corners_.size(); ++j) {
      const Arms& a = arms_[j];
      const Arms& z = zebra[j];
      const Corner& k = corners_[j];
      if (!a.north || z.north) NodeSet::Link(k.ne, k.nw);
      if (!a.west || z.west) NodeSet::Link(k.nw, k.sw);
      if (!a.south || z.south) NodeSet::Link(k.sw, k.se);
      if (!a.east || z.east) NodeSet::Link(k.se, k.ne);
    }
  }

  void Segments() {
    const int lanes = LanesFor(c_.sidewalkWidth);
    for (const auto& s : l_.segments) {
      const RoadData& r = c_.roads[static_cast<std::size_t>(s.road)];
      const bool ns = r.NorthSouth();
      const float lo = Along(r, s.from), hi = Along(r, s.to);
      const int jf = JunctionAt(l_, s.from), jt = JunctionAt(l_, s.to);
      for (int sign : {1, -1}) {
        Side side{&r, static_cast<float>(sign) * (s.halfWidth + c_.sidewalkWidth / 2), {}};
        auto node = [&](float t) {
          const float y = std::max(c_.kerbHeight, DeckHeight(c_, r, t));
          return out_.Add(Beside(r, t, side.across, y), lanes, kNoLimit);
        };
        // Leaving the from junction eastward (northward), the north (east) side starts at its
        // north-east corner; it ends at the to junction's north-west (south-east) corner.
        float a = lo, b = hi;
        Node* first = nullptr;
        Node* last = nullptr;
        if (jf >= 0) {
          const Corner& k = corners_[static_cast<std::size_t>(jf)];
          first = sign > 0 ? k.ne : (ns ? k.nw : k.se);
          a = lo + (ns ? Oz(static_cast<std::size_t>(jf)) : Ox(static_cast<std::size_t>(jf)));
        } else {
          first = node(lo);
        }
        if (jt >= 0) {
          const Corner& k = corners_[static_cast<std::size_t>(jt)];
          last = sign > 0 ? (ns ? k.se : k.nw) : k.sw;
          b = hi - (ns ? Oz(static_cast<std::size_t>(jt)) : Ox(static_cast<std::size_t>(jt)));
        } else {
          last = node(hi);
        }
        side.chain.push_back({a, first});
        for (float t : RampBreaks(c_, r, a, b)) side.chain.push_back({t, node(t)});
        side.chain.push_back({b, last});
        for (std::size_t i = 0; i + 1 < side.chain.size(); ++i)
          NodeSet::Link(side.chain[i].second, side.chain[i + 1].second);
        sides_.push_back(std::move(side));
      }
    }
  }

  // A node on the ground-level sidewalk nearest to the point across, within kLongestSpur; made
  // where none is within a metre.
  Node* Attach(Vector3 p) {
    Side* best = nullptr;
    float bestDistance = kLongestSpur, bestAlong = 0;
    for (auto& side : sides_) {
      const RoadData& r = *side.road;
      const float t = r.NorthSouth() ? p.z : p.x;
      const float across = (r.NorthSouth() ? p.x - r.from.x : p.z - r.from.y) - side.across;
      if (t <= side.chain.front().first || t >= side.chain.back().first || DeckHeight(c_, r, t) > 0) continue;
      if (std::abs(across) < bestDistance) best = &side, bestDistance = std::abs(across), bestAlong = t;
    }
    if (!best) return nullptr;
    auto& chain = best->chain;
    std::size_t i = 1;
    while (chain[i].first < bestAlong) ++i;
    if (bestAlong - chain[i - 1].first < 1) return chain[i - 1].second;
    if (chain[i].first - bestAlong < 1) return chain[i].second;
    Node* made =
        out_.Add(Beside(*best->road, bestAlong, best->across, c_.kerbHeight), LanesFor(c_.sidewalkWidth), kNoLimit);
    Unlink(chain[i - 1].second, chain[i].second);
    NodeSet::Link(chain[i - 1].second, made);
    NodeSet::Link(made, chain[i].second);
    chain.insert(chain.begin() + static_cast<std::ptrdiff_t>(i), {bestAlong, made});
    return made;
  }

  void Clear(Vector3 p, Vector3 q, std::string_view what) const {
    if (const Obstacle* o = Blocking(obstacles_, p, q))
      throw RoadGraphError(
          fmt::format("{} from ({}, {}) to ({}, {}) runs through {}", what, p.x, p.z, q.x, q.z, o->name));
  }

  // The park's paths: nodes where paths meet and at their free ends; a free end joins the
  // nearest sidewalk.
  void Park(const ParkData& park) {
    struct Strip {
      Area a;
      bool alongX;
      std::vector<float> stops;
    };
    std::vector<Strip> strips;
    for (const Area& a : park.paths) strips.push_back({a, a.Width() >= a.Depth(), {}});
    auto mid = [](const Area& a, bool x) { return x ? (a.minX + a.maxX) / 2 : (a.minZ + a.maxZ) / 2; };
    for (std::size_t i = 0; i < strips.size(); ++i)
      for (std::size_t k = i + 1; k < strips.size(); ++k) {
        Strip& h = strips[i].alongX ? strips[i] : strips[k];
        Strip& v = strips[i].alongX ? strips[k] : strips[i];
        if (h.alongX == v.alongX) continue;
        const bool touch = h.a.minX <= v.a.maxX && v.a.minX <= h.a.maxX && h.a.minZ <= v.a.maxZ && v.a.minZ <= h.a.maxZ;
        if (!touch) continue;
        h.stops.push_back(mid(v.a, true));
        v.stops.push_back(mid(h.a, false));
      }
    std::map<std::pair<float, float>, Node*> made;
    std::vector<Node*> freeEnds;
    for (Strip& s : strips) {
      const float width = s.alongX ? s.a.Depth() : s.a.Width();
      const float lo = s.alongX ? s.a.minX : s.a.minZ, hi = s.alongX ? s.a.maxX : s.a.maxZ;
      const float line = mid(s.a, !s.alongX);
      std::vector<float> stops = s.stops;
      std::vector<float> ends;
      for (float end : {lo, hi}) {
        const bool joined =
            std::any_of(s.stops.begin(), s.stops.end(), [&](float t) { return std::abs(t - end) <= width; });
        if (!joined) stops.push_back(end), ends.push_back(end);
      }
      std::sort(stops.begin(), stops.end());
      Node* previous = nullptr;
      for (float t : stops) {
        const Vector3 at = s.alongX ? Vector3{t, 0, line} : Vector3{line, 0, t};
        Node*& n = made[{at.x, at.z}];
        if (!n) n = out_.Add(at, LanesFor(width), kNoLimit);
        if (std::find(ends.begin(), ends.end(), t) != ends.end()) freeEnds.push_back(n);
        if (previous) {
          Clear(previous->Position, at, park.name + " path");
          NodeSet::Link(previous, n);
        }
        previous = n;
      }
    }
    for (Node* end : freeEnds) {
      Node* to = Attach(end->Position);
      if (!to) continue;
      Clear(end->Position, to->Position, park.name + " path to the sidewalk");
      NodeSet::Link(end, to);
    }
  }

  // The quay walk along the sea's shore (the water that reaches the map's edge), with its piers,
  // joined to the sidewalks by straight paths from the corners of the junctions behind it.
  void Quay(const WaterData& w) {
    const Area& e = w.extent;
    const Area& m = c_.bounds;
    if (!(e.minX <= m.minX || e.maxX >= m.maxX || e.minZ <= m.minZ || e.maxZ >= m.maxZ)) return;
    struct Edge {
      bool alongX;
      float line, inward;  // the edge's coordinate across, and which way the land lies
      bool onBounds;
    };
    const Edge edges[] = {{true, e.maxZ, 1, e.maxZ >= m.maxZ},
                          {true, e.minZ, -1, e.minZ <= m.minZ},
                          {false, e.maxX, 1, e.maxX >= m.maxX},
                          {false, e.minX, -1, e.minX <= m.minX}};
    const int lanes = LanesFor(kQuayWidth);
    for (const Edge& ed : edges) {
      if (ed.onBounds) continue;
      const float walk = ed.line + ed.inward * kQuayInland;
      auto at = [&](float t) { return ed.alongX ? Vector3{t, 0, walk} : Vector3{walk, 0, t}; };
      // Where other water opens off this edge, the walk stops short of its banks.
      std::vector<std::pair<float, float>> cuts;
      for (const auto& o : c_.water) {
        if (&o == &w) continue;
        const Area& f = o.extent;
        const bool touches = ed.alongX ? (ed.inward > 0 ? f.minZ == ed.line : f.maxZ == ed.line)
                                       : (ed.inward > 0 ? f.minX == ed.line : f.maxX == ed.line);
        if (touches)
          cuts.push_back(ed.alongX ? std::pair{f.minX - kQuayInland, f.maxX + kQuayInland}
                                   : std::pair{f.minZ - kQuayInland, f.maxZ + kQuayInland});
      }
      std::sort(cuts.begin(), cuts.end());
      const float lo = std::max(ed.alongX ? e.minX : e.minZ, (ed.alongX ? m.minX : m.minZ) + kQuayInland);
      const float hi = std::min(ed.alongX ? e.maxX : e.maxZ, (ed.alongX ? m.maxX : m.maxZ) - kQuayInland);
      std::vector<std::pair<float, float>> pieces;
      float from = lo;
      for (const auto& [c0, c1] : cuts) {
        if (c0 > from) pieces.push_back({from, std::min(c0, hi)});
        from = std::max(from, c1);
      }
      if (from < hi) pieces.push_back({from, hi});
      for (const auto& [p0, p1] : pieces) QuayPiece(ed.alongX, ed.line, ed.inward, walk, p0, p1, lanes, w.name, at);
    }
  }

  template <class At>
  void QuayPiece(bool alongX, float line, float inward, float walk, float p0, float p1, int lanes,
                 const std::string& water, At at) {
    std::vector<float> stops{p0, p1};
    // Piers that stand out from this stretch of the edge, by the middle of their root.
    std::vector<std::pair<float, const PlazaData*>> piers;
    for (const auto& p : c_.plazas) {
      if (!p.pier) continue;
      const Area& a = p.extent;
      const float root = alongX ? (inward > 0 ? a.maxZ : a.minZ) : (inward > 0 ? a.maxX : a.minX);
      const float t = alongX ? (a.minX + a.maxX) / 2 : (a.minZ + a.maxZ) / 2;
      if (root == line && t > p0 && t < p1) piers.push_back({t, &p}), stops.push_back(t);
    }
    // The junction corners behind the stretch whose seaward arm is missing: one path each.
    std::vector<std::pair<float, Node*>> joins;
    for (std::size_t j = 0; j < corners_.size(); ++j) {
      const Arms& a = arms_[j];
      const bool seawardArm = alongX ? (inward > 0 ? a.south : a.north) : (inward > 0 ? a.west : a.east);
      if (seawardArm) continue;
      const Corner& k = corners_[j];
      Node* corner = alongX ? (inward > 0 ? k.sw : k.nw) : (inward > 0 ? k.sw : k.se);
      const Vector3 p = corner->Position;
      const float t = alongX ? p.x : p.z, away = ((alongX ? p.z : p.x) - walk) * inward;
      if (t <= p0 || t >= p1 || away <= 0 || away > kLongestSpur) continue;
      if (Blocking(obstacles_, p, at(t))) continue;
      joins.push_back({t, corner}), stops.push_back(t);
    }
    if (joins.empty())
      throw RoadGraphError(fmt::format("the quay of {} from {} to {} joins no sidewalk", water, p0, p1));
    std::sort(stops.begin(), stops.end());
    stops.erase(std::unique(stops.begin(), stops.end()), stops.end());
    std::map<float, Node*> walkNodes;
    Node* previous = nullptr;
    for (float t : stops) {
      Node* n = out_.Add(at(t), lanes, kNoLimit);
      walkNodes[t] = n;
      if (previous) {
        Clear(previous->Position, n->Position, water + " quay");
        NodeSet::Link(previous, n);
      }
      previous = n;
    }
    for (const auto& [t, corner] : joins) NodeSet::Link(corner, walkNodes[t]);
    for (const auto& [t, pier] : piers) {
      const Area& a = pier->extent;
      const float end = alongX ? (inward > 0 ? a.minZ : a.maxZ) : (inward > 0 ? a.minX : a.maxX);
      const float tip = end + inward * 2;
      const Vector3 p = alongX ? Vector3{t, 0, tip} : Vector3{tip, 0, t};
      Clear(walkNodes[t]->Position, p, pier->name);
      NodeSet::Link(walkNodes[t], out_.Add(p, LanesFor(alongX ? a.Width() : a.Depth()), kNoLimit));
    }
  }

  const CityData& c_;
  const Layout& l_;
  NodeSet& out_;
  std::vector<Arms> arms_;
  std::vector<Obstacle> obstacles_;
  std::vector<Corner> corners_;
  std::vector<Side> sides_;
};

}  // namespace

Node* NodeSet::Add(Vector3 at, int lineCount, float speedLimit) {
  Node& n = nodes_.emplace_back();
  n.Position = at;
  n.LineCount = lineCount;
  n.SpeedLimit = speedLimit;
  return &n;
}

void NodeSet::Link(Node* a, Node* b) {
  if (!a || !b || a == b) return;
  if (!Has(a, b)) a->NodeLinks.push_back({b, 0});
  if (!Has(b, a)) b->NodeLinks.push_back({a, 0});
}

std::vector<Node*> NodeSet::Array() {
  std::vector<Node*> out;
  out.reserve(nodes_.size());
  for (Node& n : nodes_) out.push_back(&n);
  return out;
}

void BuildLaneNodes(const CityData& c, const Layout& l, NodeSet& out) {
  const auto arms = JunctionArms(c, l);
  std::vector<Node*> centre;
  for (std::size_t j = 0; j < l.junctions.size(); ++j) {
    const Vector2 at = l.junctions[j].at;
    centre.push_back(out.Add({at.x, 0, at.y}, arms[j].lineCount, arms[j].limit));
  }
  for (const auto& s : l.segments) {
    const RoadData& r = c.roads[static_cast<std::size_t>(s.road)];
    const bool ns = r.NorthSouth();
    const float lo = Along(r, s.from), hi = Along(r, s.to);
    const int jf = JunctionAt(l, s.from), jt = JunctionAt(l, s.to);
    const float a = jf >= 0 ? lo + ArmEnd(c, arms[static_cast<std::size_t>(jf)], ns) : lo;
    const float b = jt >= 0 ? hi - ArmEnd(c, arms[static_cast<std::size_t>(jt)], ns) : hi;
    std::vector<float> stops;
    if (a < b - 1) {
      stops.push_back(a);
      for (float t : RampBreaks(c, r, a, b)) stops.push_back(t);
      stops.push_back(b);
    } else {
      // Too short for arm ends of its own: junction to junction.
      if (jf < 0) stops.push_back(lo);
      if (jt < 0) stops.push_back(hi);
    }
    Node* previous = jf >= 0 ? centre[static_cast<std::size_t>(jf)] : nullptr;
    for (float t : stops) {
      Node* n = out.Add(Beside(r, t, 0, DeckHeight(c, r, t)), LineCountOf(r), r.limitKmh);
      NodeSet::Link(previous, n);
      previous = n;
    }
    if (jt >= 0) NodeSet::Link(previous, centre[static_cast<std::size_t>(jt)]);
  }
}

void BuildSidewalkNodes(const CityData& c, const Layout& l, NodeSet& out) { SidewalkBuilder(c, l, out).Build(); }

}  // namespace RoadBake
