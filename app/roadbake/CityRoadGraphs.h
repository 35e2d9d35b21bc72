#pragma once
// The city's two road graphs as nodes, worked out from its plain geometry (content/city/CityLayout):
// the lane graph along the centre lines of the roads and the sidewalk graph along the middle of
// the sidewalks, with the park's paths and the harbour quay. RoadMapPreprocessor bakes them into
// the maps the traffic manager reads.
#include <deque>
#include <stdexcept>
#include <vector>

#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "game/city/traffic/Node.h"

namespace RoadBake {

// Nodes with stable addresses, in the order they were made.
class NodeSet {
 public:
  Game::Traffic::Node* Add(Engine::Vector3 at, int lineCount, float speedLimit);
  // Links both ways; a link that is there already is not doubled.
  static void Link(Game::Traffic::Node* a, Game::Traffic::Node* b);
  std::vector<Game::Traffic::Node*> Array();
  std::size_t Size() const { return nodes_.size(); }

 private:
  std::deque<Game::Traffic::Node> nodes_;
};

class RoadGraphError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Lane nodes at every junction, at the ends of its arms just past the zebra line, and where a
// bridge's ramps start and end. A road's nodes have half its lanes on each side and its limit; a
// junction has its widest road's lanes and its slowest road's limit.
void BuildLaneNodes(const Content::City::CityData& city, const Content::City::Layout& layout, NodeSet& out);

// A sidewalk ring round every block, each corner of a junction one node; the rings meet across
// the roads at the zebras. The park's paths and the harbour quay (with its piers) join the
// nearest sidewalk. Throws RoadGraphError when a path the baker adds would run through a
// building or a solid.
void BuildSidewalkNodes(const Content::City::CityData& city, const Content::City::Layout& layout, NodeSet& out);

}  // namespace RoadBake
