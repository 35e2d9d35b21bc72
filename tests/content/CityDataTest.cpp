// The city file's checks, and the layout worked out from the real file.
#include <gtest/gtest.h>

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "content/city/CityBuilder.h"
#include "content/city/CityData.h"
#include "content/city/CityLayout.h"
#include "content/city/Minimap.h"
#include "engine/core/math/Quaternion.h"
#include "engine/storage/DataFolder.h"
#include "tests/support/TestWorld.h"

using namespace Content::City;
namespace fs = std::filesystem;

namespace {

// A small valid city that the bad cases below each break in one place.
constexpr const char* kSmallCity = R"({
  "bounds": [-100, -100, 100, 100], "sectorSize": 20, "sectorsPerSide": 10,
  "roads": [
    {"name": "A", "from": [-100, 0], "to": [100, 0], "lanes": 2},
    {"name": "B", "from": [0, -100], "to": [0, 100], "lanes": 4}
  ],
  "junctions": [{"at": [0, 0], "lit": true}],
  "places": [{"name": "Spot", "kind": "Thing", "position": [50, 0, 50], "sector": 77}]
})";

// Changes only the first match. Text that is not found fails the test and comes back unchanged, so
// a case whose pattern no longer fits kSmallCity cannot pass unnoticed.
std::string Replace(std::string text, const std::string& from, const std::string& to) {
  auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// Starts from the untouched kSmallCity each time, so cases do not build on one another. A case
// that needs two edits wraps this in Replace.
std::string Break(const std::string& from, const std::string& to) { return Replace(kSmallCity, from, to); }

// A folder of the test's own, removed when it goes.
class TempFolder {
 public:
  TempFolder() {
    // mkdtemp writes the chosen name over the X's in place, so the pattern must be a mutable
    // string and is read only after the call. On failure the path is left empty.
    std::string pattern = (fs::temp_directory_path() / "vantage-city-XXXXXX").string();
    path_ = ::mkdtemp(pattern.data()) ? fs::path(pattern) : fs::path();
  }
  ~TempFolder() {
    // The overload with an error code reports a failed removal without throwing, which a
    // destructor must not do.
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A content folder whose city.json is the given text, the game's content folder while it lives.
class CityFileInPlace {
 public:
  explicit CityFileInPlace(std::string_view text) {
    fs::create_directories(folder_.path() / "data/city");
    EXPECT_TRUE(Engine::WriteFileAtomically(folder_.path() / "data/city/city.json", text));
    // The old value is copied before setenv, which may invalidate the pointer getenv returned.
    if (const char* old = std::getenv("VANTAGE_CONTENT_DIR")) old_ = old;
    ::setenv("VANTAGE_CONTENT_DIR", folder_.path().c_str(), 1);
  }
  ~CityFileInPlace() {
    // A variable that was unset is unset again rather than left empty; the optional keeps the two
    // apart.
    if (old_)
      ::setenv("VANTAGE_CONTENT_DIR", old_->c_str(), 1);
    else
      ::unsetenv("VANTAGE_CONTENT_DIR");
  }

 private:
  // Members go after the destructor's body has run, so the variable stops naming this folder
  // before the folder is removed.
  TempFolder folder_;
  std::optional<std::string> old_;
};

// Accepts 0x20 to 0x7e, so an escape byte (0x1b), a newline or a byte above ASCII fails, whether
// char is signed or not. An empty string passes.
bool Printable(const std::string& s) {
  return std::all_of(s.begin(), s.end(), [](char c) { return c >= 0x20 && c < 0x7f; });
}

// Loaded on first use and shared by the layout and minimap tests, so the file is read once. If
// loading throws, the static stays uninitialised and the next call tries again.
const CityData& RealCity() {
  static const CityData city = LoadCity();
  return city;
}

// Made with the default seed. RealCity is complete before this layout is, so at exit the layout is
// destroyed first and the city outlives it.
const Layout& RealLayout() {
  static const Layout layout = MakeLayout(RealCity());
  return layout;
}

}  // namespace

TEST(CityData, TheSmallCityLoads) {
  CityData c = ParseCity(kSmallCity);
  ASSERT_EQ(c.roads.size(), 2u);
  EXPECT_EQ(c.roads[1].lanes, 4);
  // Both roads run through (0, 0), and each gives two arms there.
  EXPECT_EQ(RoadArmsAt(c, {0, 0}), 4);
  ASSERT_EQ(c.places.size(), 1u);
  // Counted from the lower corner, (50 + 100) / 20 = 7.5 falls in column 7 and, likewise, row 7; 7
  // * 10 + 7 = 77. One of the bad cases claims 76 and is refused.
  EXPECT_EQ(c.places[0].sector, 77);
  EXPECT_EQ(c.places[0].clear, 4) << "ground places keep room by default";
}

// Each row makes one edit to the small city and gives the start of the error it must cause,
// including the path to the faulty entry.
TEST(CityData, BadEntriesAreRefusedWithTheirPlaceInTheFile) {
  struct Case {
    std::string from, to, error;
  };
  // Many rows break a relation between values rather than a value's form. Cutting road A at x =
  // 50, for example, leaves an end that is neither on the bounds at 100 nor at the junction at 0.
  // The last row drops the opening brace and pins only the file name, not the parser's wording.
  const Case cases[] = {
      {R"("lanes": 2})", R"("lanes": 0})", "city.json: roads[0]: lane count 0"},
      {R"("lanes": 4})", R"("lanes": 3})", "city.json: roads[1]: lane count 3 is odd (lanes run both ways)"},
      {R"("to": [100, 0])", R"("to": [100, 5])",
       "city.json: roads[0]: the centre line must run east-west or north-south"},
      {R"("to": [100, 0])", R"("to": [120, 0])", "city.json: roads[0]: the centre line leaves the city bounds"},
      {R"("to": [100, 0])", R"("to": [50, 0])", "city.json: roads[0]: the end at (50, 0) meets no junction"},
      {R"("lit": true)", R"("lit": "yes")", "city.json: junctions[0].lit: expected true or false"},
      {R"({"at": [0, 0], "lit": true})", R"({"at": [0, 0], "lit": true}, {"at": [50, 50]})",
       "city.json: junctions[1]: (50, 50) joins 0 road arm(s)"},
      {R"("junctions": [{"at": [0, 0], "lit": true}])", R"("junctions": [])",
       "city.json: roads[1]: meets \"A\" at (0, 0) where there is no junction"},
      {R"("sector": 77)", R"("sector": 76)", "city.json: places[0]: the position lies in sector 77, not in sector 76"},
      {R"("position": [50, 0, 50])", R"("position": [50, 0])", "city.json: places[0].position: expected 3 numbers"},
      {R"("kind": "Thing",)", "", "city.json: places[0]: missing \"kind\""},
      {R"("places": [)", R"("places": [{"name": "Spot", "kind": "Other", "position": [0, 0, 0]}, )",
       "city.json: places: a second place named \"Spot\""},
      {R"("bounds": [-100, -100, 100, 100])", R"("bounds": [100, -100, -100, 100])",
       "city.json: bounds: the rectangle is empty (min must lie below max)"},
      {R"("roads": [)", R"("water": [{"name": "W", "extent": [0, 0, 10, 10], "surface": -2, "floor": -1}], "roads": [)",
       "city.json: water[0]: floor -1 is not below the surface -2"},
      {R"("roads": [)",
       R"("structures": [{"name": "S", "kind": "tower", "position": [0, 0, 0], "size": [1, 1, 1]}], "roads": [)",
       "city.json: structures[0].kind: unknown kind \"tower\" (building, shell, ramp or solid)"},
      {R"("roads": [)",
       R"("structures": [{"name": "S", "kind": "solid", "position": [0, 0, 0], "size": [1, 1, 1], "layer": "Nope"}], "roads": [)",
       "city.json: structures[0].layer: unknown layer \"Nope\""},
      {R"("roads": [)", R"("bridges": [{"name": "X", "road": "C", "span": [0, 10]}], "roads": [)",
       "city.json: bridges[0]: no road named \"C\""},
      {"{", "", "city.json: "},
  };
  for (const auto& c : cases) {
    try {
      ParseCity(Break(c.from, c.to));
      // Records the failure without throwing, so the loop goes on to the other rows. An exception
      // of another type is not caught below and fails the test.
      ADD_FAILURE() << "accepted: " << c.to;
    } catch (const CityDataError& e) {
      // Only the beginning is compared, so a message may go on with more detail; one that is too
      // short does not match.
      EXPECT_EQ(std::string(e.what()).substr(0, c.error.size()), c.error) << "for " << c.to;
    }
  }
}

// Every case goes two ways: straight through ParseCity and MakeLayout for the exact error, then
// through BuildCityFromFile to see that the game logs it once and builds nothing.
TEST(CityData, HostileFilesAreRefusedWithOneErrorAndNoCityIsBuilt) {
  struct Case {
    const char* what;
    std::string text, error;  // the error's beginning
  };
  std::string places;
  // The places lie on a diagonal 10 m apart, from -3000 to 2990, so their clearings share no
  // edges. Two cuts from each on either axis make 1200 cuts and 1201 strips, the 1201 x 1201 cells
  // of the last case.
  for (int i = 0; i < 600; ++i)
    places += fmt::format(R"({}{{"name": "P{}", "kind": "K", "position": [{}, 0, {}], "clear": 1}})", i ? "," : "", i,
                          -3000 + 10 * i, -3000 + 10 * i);
  // 80 sectors of 100 m span the 8000 m side, so the big cases get past the bounds and sector
  // checks and fail on size alone.
  const std::string big = R"({"bounds": [-4000, -4000, 4000, 4000], "sectorSize": 100, "sectorsPerSide": 80, )";
  std::string manyRoads;
  // The <= makes one entry too many. The entries are empty objects, so the expected error also
  // shows that the count is checked before any road is read.
  for (std::size_t i = 0; i <= Limits::kRoads; ++i) manyRoads += i ? ", {}" : "{}";
  // Most cases fail in parsing; the last two have acceptable values whose product is too large,
  // such as 8000 / 4 = 2000 lots a side, or four million. The NUL case joins std::string pieces
  // because a C string would end at that byte; its offset adds 9 for the characters of "lanes":
  // with its space. The coloured road name uses a JSON escape, so it parses, and both roads get it
  // so that the duplicate error has to print it.
  const Case cases[] = {
      {"a setting nested 200 000 deep",
       Break(R"("sector": 77})",
             R"("sector": 77, "settings": {"deep": )" + std::string(200000, '[') + std::string(200000, ']') + "}}"),
       R"(city.json: places[0].settings: "deep" nests deeper than 32 levels)"},
      {"a lamp every nanometre", Break(R"("roads": [)", R"("furniture": {"lampSpacing": 1e-9}, "roads": [)"),
       "city.json: furniture.lampSpacing: 1e-09 is outside 5..8000"},
      {"a pillar every nanometre",
       Break(R"("roads": [)", R"("viaducts": [{"name": "V", "points": [[-50, 50], [50, 50]], "pillarSpacing": 1e-9}],
             "roads": [)"),
       "city.json: viaducts[0].pillarSpacing: 1e-09 is outside 4..8000"},
      {"two billion parked cars",
       Break(R"("roads": [)", R"("kerbSeries": [{"name": "Car", "kind": "Car", "count": 2e9}], "roads": [)"),
       "city.json: kerbSeries[0]: count 2000000000 is above 1000"},
      {"millimetre lots", Break(R"("roads": [)", R"("districts": [{"name": "D", "extents": [[-100, -100, 100, 100]],
             "buildings": {"height": [6, 12], "lot": [0.001, 0.001]}}], "roads": [)"),
       "city.json: districts[0].buildings.lot[0]: 0.001 is outside 4..8000"},
      {"a grid of 50 000 x 50 000 sectors",
       Replace(Break(R"("sectorsPerSide": 10)", R"("sectorsPerSide": 50000)"), R"("roads": [)",
               R"("districts": [{"name": "D", "extents": [[-100, -100, 100, 100]], "sectors": [5]}], "roads": [)"),
       "city.json: sectorsPerSide: 50000 is outside 1..100"},
      {"two billion trees",
       Break(R"("roads": [)", R"("parks": [{"name": "P", "extent": [10, 10, 90, 90], "trees": 2e9}], "roads": [)"),
       "city.json: parks[0].trees: 2000000000 is outside 0..1000"},
      {"NaN for a size", Break(R"("sectorSize": 20)", R"("sectorSize": NaN)"),
       "city.json: sectorSize: not a finite number"},
      {"Infinity for a coordinate", Break(R"("position": [50, 0, 50])", R"("position": [Infinity, 0, 50])"),
       "city.json: places[0].position[0]: not a finite number"},
      {"-Infinity in a setting", Break(R"("sector": 77})", R"("sector": 77, "settings": {"speed": -Infinity}})"),
       R"(city.json: places[0].settings: "speed" holds a number that is not finite)"},
      {"a coordinate past the float range", Break(R"("position": [50, 0, 50])", R"("position": [1e300, 0, 50])"),
       "city.json: places[0].position[0]: 1e+300 is outside -4000..4000"},
      {"a NUL byte in a bad token", Break(R"("lanes": 2})", std::string(R"("lanes": )") + '\0' + "}"),
       fmt::format("city.json: a NUL byte at offset {}, where a text file holds none",
                   std::string(kSmallCity).find(R"("lanes": 2})") + 9)},
      {"an escape byte in a bad token",
       Break(R"("lanes": 2})", R"("lanes": )"
                               "\x1b[2J}"),
       "city.json: unexpected character '\\x1b' at line 4"},
      {"a faction weight past int",
       Break(R"("roads": [)", R"("districts": [{"name": "D", "extents": [[-100, -100, 100, 100]],
             "mix": {"Gang": 99999999999}}], "roads": [)"),
       R"(city.json: districts[0].mix: weight of "Gang" must be a whole number from 1 to 1000000)"},
      {"400 lanes", Break(R"("lanes": 4})", R"("lanes": 400})"), "city.json: roads[1]: lane count 400 is above 8"},
      {"more roads than a city holds", R"({"roads": [)" + manyRoads + "]}",
       fmt::format("city.json: roads: {} entries, at most {}", Limits::kRoads + 1, Limits::kRoads)},
      {"a viaduct leg of no length",
       Break(R"("roads": [)", R"("viaducts": [{"name": "V", "points": [[-50, 50], [-50, 50]]}], "roads": [)"),
       "city.json: viaducts[0].points[1]: the leg has no length"},
      {"a road name that would steer the terminal",
       Replace(Break(R"("name": "A")", R"("name": "\u001b[2J")"), R"("name": "B")", R"("name": "\u001b[2J")"),
       R"(city.json: roads[1]: a second road named "?")"},
      {"four million lots", big + R"("districts": [{"name": "D", "extents": [[-4000, -4000, 4000, 4000]],
             "buildings": {"height": [6, 12], "lot": [4, 4], "gap": 0}}]})",
       fmt::format("city.json: the layout would hold more than {} objects", Limits::kLayoutObjects)},
      {"ground cut into a million cells", big + R"("places": [)" + places + "]}",
       fmt::format("city.json: the features cut the ground into 1201 x 1201 cells, more than {}", Limits::kGridCells)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string error;
    try {
      const CityData city = ParseCity(c.text);
      // Inside the same try, because the limits on layout objects and ground cells are reported
      // only for a city that has already parsed.
      MakeLayout(city);
      ADD_FAILURE() << "accepted";
    } catch (const CityDataError& e) {
      // When nothing is thrown, error stays empty and the comparison below fails as well.
      error = e.what();
    }
    EXPECT_EQ(error.substr(0, c.error.size()), c.error);
    // Looks at the whole message, including any tail the prefix comparison leaves out.
    EXPECT_TRUE(Printable(error)) << error;
    // The game's own path: one error, and the city left empty rather than half built.
    CityFileInPlace file(c.text);
    // A new world for each case, so the count of one error below covers this case alone. It is
    // declared after the file and so is destroyed before the file goes.
    Engine::Testing::TestWorld tw;
    Engine::GameObject* root = BuildCityFromFile();
    // A refused file still gives a root object, but one without children.
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->transform()->ChildCount(), 0);
    EXPECT_EQ(tw.log().Count(Engine::LogLevel::Error), 1);
    EXPECT_TRUE(tw.log().Contains(Engine::LogLevel::Error, "City: " + c.error));
  }
}

// The counterpart of the cases above: values right at the limits must load, so a check that is off
// by one in the strict direction shows up here.
TEST(CityData, AFileAtTheLimitsLoadsAndLaysOut) {
  std::string nested = "1";
  // Starting at 1 wraps the number in kDepth - 1 arrays; for 32 levels that is 31 pairs of
  // brackets.
  for (int i = 1; i < Limits::kDepth; ++i) nested = "[" + nested + "]";
  // 100 sectors of 2 m still span the 200 m side, and 9999 is the last of the 100 x 100. The
  // place's own sector is taken out because at 2 m it would no longer be 77: (50 + 100) / 2 = 75
  // gives 75 * 100 + 75 = 7575.
  const std::string text =
      Replace(Replace(Break(R"("sectorsPerSide": 10)", R"("sectorsPerSide": 100, "sectorSize": 2)"), R"("sector": 77})",
                      R"("settings": {"deep": )" + nested + R"(, "bell": "a\u0007b"}})"),
              R"("roads": [)",
              R"("furniture": {"lampSpacing": 5, "propSpacing": 2, "props": ["Bin"]},
               "viaducts": [{"name": "V", "points": [[-50, 60], [50, 60]], "pillarSpacing": 4}],
               "kerbSeries": [{"name": "Car", "kind": "Car", "count": 1000}],
               "parks": [{"name": "P", "extent": [20, 20, 90, 90], "trees": 1000}],
               "districts": [{"name": "D", "extents": [[-90, -90, -20, -20]], "sectors": [0, 9999],
                              "buildings": {"height": [6, 12], "lot": [4, 4], "gap": 0}}],
               "roads": [)");
  const CityData city = ParseCity(text);
  ASSERT_EQ(city.places.size(), 1u);
  EXPECT_EQ(city.places[0].settings.at("deep"), nested);
  EXPECT_EQ(city.places[0].settings.at("bell"), R"("a\u0007b")") << "control bytes stay escaped, so the text is JSON";
  const Layout layout = MakeLayout(city);
  std::size_t kerb = 0, pillars = 0;
  // Places that come from a kerb series point to it, and the hand-written one has a null series,
  // so only the parked cars are counted.
  for (const auto& p : layout.places) kerb += p.series != nullptr;
  for (const auto& s : layout.solids) pillars += s.name.find("/Pillar") != std::string::npos;
  EXPECT_EQ(kerb, 1000u);
  // The leg is 100 m long: 100 / 4 = 25 gaps, and a pillar at both ends makes 26.
  EXPECT_EQ(pillars, 26u);
  // The 70 m square has room for up to 17 x 17 = 289 lots of 4 m; the bound asks only for a good
  // share of them.
  EXPECT_GT(layout.buildings.size(), 100u);
}

TEST(CityData, TheFileIsReadAsARegularFileUnderItsCap) {
  TempFolder folder;
  const fs::path file = folder.path() / "city.json";
  struct Case {
    const char* what;
    std::size_t bytes;  // the small city padded with spaces to this size, or 0 for a FIFO or no file
    bool fifo;
    std::string error;  // empty: it loads
  };
  const std::size_t cap = Limits::kFileBytes;
  const Case cases[] = {
      {"at the cap", cap, false, ""},
      {"a byte over the cap", cap + 1, false,
       fmt::format("city.json: it is larger than the {}-byte cap for such a file", cap)},
      {"a FIFO in the file's place", 0, true, "city.json: it is not a regular file"},
      {"no file", 0, false, "city.json: the file is missing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // Clears what the previous case left: mkfifo fails on a name that exists, and the last case
    // needs the name to be free.
    fs::remove(file, ec);
    if (c.fifo) {
      // Opening a FIFO to read normally blocks until a writer comes, so a loader that did not look
      // at the file type first could hang here instead of failing.
      ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
    }
    if (c.bytes) {
      std::string text = kSmallCity;
      // Trailing spaces are plain JSON whitespace, so the padded text stays valid and only its
      // size decides.
      text.resize(c.bytes, ' ');
      ASSERT_TRUE(Engine::WriteFileAtomically(file, text));
    }
    std::string error;
    try {
      EXPECT_EQ(LoadCity(file).roads.size(), 2u);
    } catch (const CityDataError& e) {
      error = e.what();
    }
    // The whole message is compared here, not just its beginning; an empty one means that the file
    // loaded.
    EXPECT_EQ(error, c.error);
  }
  // The game's own path finds the FIFO in the content folder and says what it is.
  CityFileInPlace place(kSmallCity);
  const char* content = std::getenv("VANTAGE_CONTENT_DIR");
  ASSERT_NE(content, nullptr);
  const fs::path inPlace = fs::path(content) / "data/city/city.json";
  // The helper has written a regular file under this name, which must go before the FIFO can take
  // its place.
  fs::remove(inPlace);
  ASSERT_EQ(::mkfifo(inPlace.c_str(), 0600), 0);
  try {
    // Without an argument the path comes from the content folder, which the helper has pointed at
    // its own.
    LoadCity();
    ADD_FAILURE() << "a FIFO was read";
  } catch (const CityDataError& e) {
    EXPECT_STREQ(e.what(), "city.json: it is not a regular file");
  }
}

TEST(CityLayout, NoBuildingOverlapsARoadOrASidewalk) {
  const CityData& city = RealCity();
  const Layout& layout = RealLayout();
  // Also keeps the loop below from passing on an empty layout.
  ASSERT_GT(layout.buildings.size(), 300u);
  for (const auto& b : layout.buildings) {
    // Hand-placed buildings may turn; take the box round the turned footprint.
    const float c = std::abs(std::cos(b.heading * 0.0174533f)), s = std::abs(std::sin(b.heading * 0.0174533f));
    // Half the width of the upright box round a rectangle turned by the heading: a 20 x 10
    // footprint turned 90 degrees gives half sizes 5 and 10. The box is never smaller than the
    // turned footprint, so if the box is clear the building is too.
    const float hw = (b.footprint.Width() * c + b.footprint.Depth() * s) / 2;
    const float hd = (b.footprint.Width() * s + b.footprint.Depth() * c) / 2;
    const float cx = (b.footprint.minX + b.footprint.maxX) / 2, cz = (b.footprint.minZ + b.footprint.maxZ) / 2;
    const Area box{cx - hw, cz - hd, cx + hw, cz + hd};
    for (const auto& r : city.roads) EXPECT_FALSE(box.Overlaps(CorridorOf(city, r))) << b.name << " on " << r.name;
    for (const auto& w : city.water) EXPECT_FALSE(box.Overlaps(w.extent)) << b.name << " in " << w.name;
    // The corridors above come from the road data; this checks the pieces of ground that were
    // really laid.
    for (const auto& g : layout.ground) {
      if (g.surface == Surface::Road || g.surface == Surface::Sidewalk || g.surface == Surface::Crossing) {
        EXPECT_FALSE(box.Overlaps(g.area)) << b.name << " on a " << SurfaceName(g.surface);
      }
    }
  }
}

TEST(CityLayout, EveryLaneEndMeetsAnotherRoadOrTheMapEdge) {
  const CityData& city = RealCity();
  const Layout& layout = RealLayout();
  ASSERT_EQ(layout.junctions.size(), 23u);
  int lit = 0;
  for (const auto& j : layout.junctions) lit += j.lit;
  // These are the 8 four-way crossings and 10 T-junctions counted at the end of the test; the
  // other 5 of the 23 are unlit.
  EXPECT_EQ(lit, 18);
  const Area& e = city.bounds;
  for (const auto& s : layout.segments) {
    for (auto end : {s.from, s.to}) {
      // The end's y holds world z. The comparison is exact, so an end a rounding error away from
      // the bound does not count as on the edge and must meet a road.
      if (end.x == e.minX || end.x == e.maxX || end.y == e.minZ || end.y == e.maxZ) continue;
      // The lanes go on: along the same road in the next segment, or into another road's carriageway.
      int goesOn = 0;
      // Another segment has to start or stop at exactly this point, so a small gap between two
      // segments fails as well.
      for (const auto& o : layout.segments)
        if (&o != &s && (o.from == end || o.to == end)) ++goesOn;
      bool intoAnother = false;
      for (std::size_t r = 0; r < city.roads.size(); ++r)
        if (static_cast<int>(r) != s.road && CarriagewayOf(city, city.roads[r]).Contains(end.x, end.y))
          intoAnother = true;
      // Both are needed: a shared end alone could be a road merely cut in two, and lying on
      // another carriageway alone could be a lane that stops there.
      EXPECT_TRUE(goesOn > 0 && intoAnother)
          << city.roads[static_cast<std::size_t>(s.road)].name << " at (" << end.x << ", " << end.y << ")";
      bool junction = false;
      for (const auto& j : layout.junctions) junction = junction || (j.at == end && j.arms >= 2);
      EXPECT_TRUE(junction);
    }
  }
  // A zebra on every arm of every lit junction: 8 four-way crossings and 10 T-junctions.
  EXPECT_EQ(layout.crossings.size(), 8u * 4 + 10u * 3);
}

TEST(CityLayout, TheSameSeedLaysTheSameCityAndAnotherSeedAnother) {
  const CityData& city = RealCity();
  const Layout a = MakeLayout(city, 1), b = MakeLayout(city, 1), c = MakeLayout(city, 2);
  EXPECT_EQ(a.Hash(), b.Hash());
  EXPECT_NE(a.Hash(), c.Hash());
  // Fatal on a mismatch, because the loop indexes both lists by the first one's size.
  ASSERT_EQ(a.buildings.size(), b.buildings.size());
  for (std::size_t i = 0; i < a.buildings.size(); ++i) {
    EXPECT_EQ(a.buildings[i].footprint.minX, b.buildings[i].footprint.minX);
    EXPECT_EQ(a.buildings[i].height, b.buildings[i].height);
  }
  // The roads, water and hand-placed pieces do not depend on the seed.
  EXPECT_EQ(a.segments.size(), c.segments.size());
  EXPECT_EQ(a.ground.size(), c.ground.size());
}

TEST(CityLayout, BuildingsKeepToTheirDistrictsHeightRanges) {
  const CityData& city = RealCity();
  // The pointers refer into the shared city, which is const and outlives the test.
  std::map<std::string, const DistrictData*> districts;
  for (const auto& d : city.districts) districts[d.name] = &d;
  for (const auto& b : RealLayout().buildings) {
    // Hand-placed buildings are not held to their district's range, so they skip the height limit
    // below too.
    if (b.handPlaced) continue;
    // at throws on an unknown district, so a building with a wrong name fails the test instead of
    // adding a null entry.
    const DistrictData* d = districts.at(b.district);
    ASSERT_TRUE(d->buildings);
    EXPECT_GE(b.height, d->buildings->minHeight) << b.name;
    EXPECT_LE(b.height, d->buildings->maxHeight) << b.name;
    EXPECT_LT(b.height + b.ledge, 100) << "everything stays below the over-height limit";
  }
}

TEST(CityLayout, RampsRunFromTheGroundToTheDeck) {
  const Layout& layout = RealLayout();
  int ramps = 0;
  for (const auto& p : layout.bridgePieces) {
    if (p.name.find("RampIn") == std::string::npos) continue;
    ++ramps;
    // The top face's two end centres: one on the ground, one at the deck.
    Engine::Quaternion q = Engine::Quaternion::Euler(p.box.pitch, p.box.heading, 0);
    // Half the height along the box's own up axis leads to the middle of the top face. The centre
    // itself would not do, since the driving surface lies above it and shifts as the box pitches.
    Engine::Vector3 top = p.box.center + q * Engine::Vector3{0, p.box.size.y / 2, 0};
    Engine::Vector3 half = q * Engine::Vector3{0, 0, p.box.size.z / 2};
    // Taking the lower and the higher end lets ramps face either way.
    float low = std::min((top - half).y, (top + half).y), high = std::max((top - half).y, (top + half).y);
    EXPECT_NEAR(low, 0, 1e-3) << p.name;
    EXPECT_NEAR(high, 3, 1e-3) << p.name;
  }
  // Guards against the name filter matching nothing, which would let the loop pass unused.
  EXPECT_EQ(ramps, 4 * 3);
}

TEST(Minimap, ThePictureShowsRoadsWaterBlocksAndParkWhereTheyAre) {
  const CityData& city = RealCity();
  Engine::PixelImage img = DrawMinimap(city, RealLayout(), 1000);
  // The image's y grows downwards while z grows north, hence the subtraction: the harbour sample
  // (0, -450) reads pixel (500, 950) and the park (-420, 440) reads (80, 60).
  ASSERT_EQ(img.width, 1000);
  // One pixel a metre, north up: world (x, z) is pixel (x + 500, 500 - z).
  auto at = [&](float x, float z) { return img.GetPixel(static_cast<int>(x + 500), static_cast<int>(500 - z)); };
  const Engine::Color road = at(0, -100), water = at(0, -450), park = at(-420, 440);
  EXPECT_LT(road.r, 0.35f) << "Main Avenue is dark";
  EXPECT_GT(water.b, water.r + 0.2f) << "the harbour is blue";
  EXPECT_GT(park.g, park.r + 0.15f) << "the park is green";
  EXPECT_GT(at(-300, 100).b, at(-300, 100).r + 0.2f) << "the river runs through Old Town";
  EXPECT_LT(at(-300, 0).b, 0.4f) << "Central Bridge crosses it";
  // The middle of a generated building is drawn as a block, unlike the lot round it.
  const Building& b = RealLayout().buildings.back();
  const Engine::Color block = at((b.footprint.minX + b.footprint.maxX) / 2, (b.footprint.minZ + b.footprint.maxZ) / 2);
  // Half a metre outside the footprint's lower corner on both axes, just off the block.
  const Engine::Color lot = at(b.footprint.minX - 0.5f, b.footprint.minZ - 0.5f);
  EXPECT_NE(block.r, lot.r);
  // The text is compared exactly, spacing and final newline included, so a change of format fails
  // too.
  EXPECT_EQ(MinimapRect(city, 1000, "minimap.png"),
            "{\n  \"image\": \"minimap.png\",\n  \"worldSpace\": {\"min\": [-500, -500], \"max\": [500, 500]},\n"
            "  \"pixels\": [1000, 1000]\n}\n");
}
