// The JSON wrapper's text layer against RapidJSON on the same 1 MB road-map text: parsing to
// the flat tree against parsing to a rapidjson::Document, and writing against RapidJSON's
// Writer, each warm (memory kept from the last pass) and cold (all memory new); the graph
// rebuild from a parsed tree is timed apart, since RapidJSON has none. "pages" counts the
// minor page faults of one pass: memory touched for the first time.
#include "bench/RoadGrid.h"
#include "game/foundation/serialization/JsonReader.h"
#include "game/foundation/serialization/SolvaneSerializier.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>
#include <sys/resource.h>

#include <memory>
#include <string>
#include <vector>

using namespace Game::GlobalComponent;

namespace BenchJsonRapid {

using Bench::MakeGrid;
using Bench::RoadMap;
using SerializationTests::RoadLink;
using SerializationTests::RoadPoint;

const RoadMap& Map() {
  static const RoadMap map = MakeGrid(55);
  return map;
}
const std::string& Text() {
  static const std::string text = SolvaneSerializier::JSONSerialize(Map());
  return text;
}

long MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// What our parser accepts beyond plain JSON, and doubles read exactly, as ours are.
constexpr unsigned kRapidFlags =
    rapidjson::kParseFullPrecisionFlag | rapidjson::kParseCommentsFlag | rapidjson::kParseNanAndInfFlag;

void Finish(benchmark::State& state, long faults) {
  state.counters["pages"] = benchmark::Counter(static_cast<double>(faults), benchmark::Counter::kAvgIterations);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * Text().size()));
}

void ParseTreeWarm(benchmark::State& state) {
  const std::string& text = Text();
  JsonTree::Arena arena;
  benchmark::DoNotOptimize(JsonTree::Parse(text, arena).Root());
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    const JsonTree tree = JsonTree::Parse(text, arena);
    benchmark::DoNotOptimize(tree.Root());
    faults += MinorFaults() - before;
  }
  state.counters["arena_bytes"] = static_cast<double>(arena.CapacityBytes());
  Finish(state, faults);
}
BENCHMARK(ParseTreeWarm)->Unit(benchmark::kMillisecond);

void ParseTreeCold(benchmark::State& state) {
  const std::string& text = Text();
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    {
      const JsonTree tree = JsonTree::Parse(text);
      benchmark::DoNotOptimize(tree.Root());
    }
    faults += MinorFaults() - before;
  }
  Finish(state, faults);
}
BENCHMARK(ParseTreeCold)->Unit(benchmark::kMillisecond);

using PoolAllocator = rapidjson::MemoryPoolAllocator<>;
using PooledDocument = rapidjson::GenericDocument<rapidjson::UTF8<>, PoolAllocator>;

void RapidJsonParseWarm(benchmark::State& state) {
  const std::string& text = Text();
  // Values in a pool on one buffer, cleared and not freed between passes; the parse stack is the
  // heap's to reuse.
  std::vector<char> buffer(32u << 20);
  PoolAllocator values(buffer.data(), buffer.size());
  PooledDocument document(&values);
  document.Parse<kRapidFlags>(text.data(), text.size());
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    values.Clear();
    document.Parse<kRapidFlags>(text.data(), text.size());
    if (document.HasParseError()) state.SkipWithError("RapidJSON refused the text");
    benchmark::DoNotOptimize(document);
    faults += MinorFaults() - before;
  }
  state.counters["pool_bytes"] = static_cast<double>(values.Size());
  Finish(state, faults);
}
BENCHMARK(RapidJsonParseWarm)->Unit(benchmark::kMillisecond);

void RapidJsonParseCold(benchmark::State& state) {
  const std::string& text = Text();
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    {
      rapidjson::Document document;
      document.Parse<kRapidFlags>(text.data(), text.size());
      if (document.HasParseError()) state.SkipWithError("RapidJSON refused the text");
      benchmark::DoNotOptimize(document);
    }
    faults += MinorFaults() - before;
  }
  Finish(state, faults);
}
BENCHMARK(RapidJsonParseCold)->Unit(benchmark::kMillisecond);

// The graph rebuilt from a tree parsed once, then freed.
void RebuildGraph(benchmark::State& state) {
  const JsonTree tree = JsonTree::Parse(Text());
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    {
      GeneralObject map;
      JsonReader::Read(tree, ObjectSlotType(), &map);
      if (!map.Is<RoadMap>()) state.SkipWithError("not read back as a road map");
      benchmark::DoNotOptimize(map);
    }
    faults += MinorFaults() - before;
  }
  Finish(state, faults);
}
BENCHMARK(RebuildGraph)->Unit(benchmark::kMillisecond);

// Our writer walks the graph, keeps its buffers per thread and returns a new string each pass.
void WriteWarm(benchmark::State& state) {
  benchmark::DoNotOptimize(SolvaneSerializier::JSONSerialize(Map()));
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    std::string text = SolvaneSerializier::JSONSerialize(Map());
    benchmark::DoNotOptimize(text);
    faults += MinorFaults() - before;
  }
  Finish(state, faults);
}
BENCHMARK(WriteWarm)->Unit(benchmark::kMillisecond);

void RapidJsonWriteWarm(benchmark::State& state) {
  rapidjson::Document document;
  document.Parse<kRapidFlags>(Text().data(), Text().size());
  rapidjson::StringBuffer out;
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    out.Clear();  // keeps its memory
    rapidjson::Writer<rapidjson::StringBuffer> writer(out);
    document.Accept(writer);
    benchmark::DoNotOptimize(out.GetString());
    faults += MinorFaults() - before;
  }
  // Its doubles are written shortest-form, ours as floats: the lengths differ a little.
  state.counters["bytes"] = static_cast<double>(out.GetSize());
  Finish(state, faults);
}
BENCHMARK(RapidJsonWriteWarm)->Unit(benchmark::kMillisecond);

void RapidJsonWriteCold(benchmark::State& state) {
  rapidjson::Document document;
  document.Parse<kRapidFlags>(Text().data(), Text().size());
  long faults = 0;
  for (auto _ : state) {
    const long before = MinorFaults();
    {
      rapidjson::StringBuffer out;
      rapidjson::Writer<rapidjson::StringBuffer> writer(out);
      document.Accept(writer);
      benchmark::DoNotOptimize(out.GetString());
    }
    faults += MinorFaults() - before;
  }
  Finish(state, faults);
}
BENCHMARK(RapidJsonWriteCold)->Unit(benchmark::kMillisecond);

}  // namespace BenchJsonRapid
