// Arbitrary text into the JSON wrapper's general-object reader, and what it gives back out
// through the writer. The writer's text must read back and write again unchanged.
#include "game/foundation/serialization/SolvaneSerializier.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

using namespace Game::GlobalComponent;

namespace FuzzJson {

enum class Kind { Lane, Sidewalk, Crossing };
enum class Mark : std::uint8_t { None = 0, Red = 1, Green = 2, Both = 3, Blue = 8 };

// Records of every member kind. Links are weak and nothing owns a chain of records, so no
// input can build a structure whose own destructors recurse without bound.
struct Point {
  virtual ~Point() = default;
  std::string Name;
  int Count = 0;
  double Ratio = 0;
  float Scale = 0;
  bool On = false;
  Kind Way = Kind::Lane;
  Mark Marks = Mark::None;
  List<long long> Values;
  Dictionary<int, std::string> Labels;
  std::map<std::string, float> Weights;
  Dictionary<Kind, std::vector<bool>> ByKind;
  std::weak_ptr<Point> Link;
  std::vector<std::weak_ptr<Point>> Links;
  SOLVANE_RECORD(Point, "Fuzz.Point", Name, Count, Ratio, Scale, On, Way, Marks, Values, Labels, Weights, ByKind, Link,
                 Links);
};

struct Special final : Point {
  unsigned short Extra = 0;
  SOLVANE_RECORD_DERIVED(Special, Point, "Fuzz.Special", Extra);
};

}  // namespace FuzzJson

SOLVANE_ENUM(FuzzJson::Kind, "Fuzz.Kind", Lane, Sidewalk, Crossing);
SOLVANE_FLAGS(FuzzJson::Mark, "Fuzz.Mark", None, Red, Green, Both, Blue);

namespace {
// Arrays of points are what owns them; make the name known before the first input.
const bool registered = RegisterType<std::vector<std::shared_ptr<FuzzJson::Point>>>() &&
                        RegisterType<std::vector<std::shared_ptr<FuzzJson::Special>>>();
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  (void)registered;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  GeneralObject value;
  try {
    value = SolvaneSerializier::JSONDeserialize(text);
  } catch (const JsonParseError&) {
    return 0;
  }
  const std::string written = SolvaneSerializier::JSONSerialize(value);
  std::string again;
  try {
    again = SolvaneSerializier::JSONSerialize(SolvaneSerializier::JSONDeserialize(written));
  } catch (const JsonParseError& e) {
    std::fprintf(stderr, "written text does not parse: %s\n%s\n", e.what(), written.c_str());
    std::abort();
  }
  if (again != written) {
    std::fprintf(stderr, "written text changed on reading:\n%s\n%s\n", written.c_str(), again.c_str());
    std::abort();
  }
  return 0;
}
