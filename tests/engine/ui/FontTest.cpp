// The interface font measures texts the same whether or not a window draws them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <stdexcept>
#include <utility>

#include "engine/ui/Font.h"
#include "engine/ui/Graphic.h"
#include "tests/engine/ui/UiFixture.h"
#include "tests/support/TempDir.h"

using namespace Engine;
using Engine::Testing::UiFixture;

namespace {

// Turns a missing default font into an exception, which googletest reports as a failure, instead
// of a null dereference. Tests check Font::Default() first so that they can skip.
const Font& Required() {
  const Font* f = Font::Default();
  if (!f) throw std::runtime_error("no font");
  return *f;
}

}  // namespace

TEST(Font, TextsAreMeasuredWithTheRealGlyphWidths) {
  if (!Font::Default()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  UiFixture ui;
  auto* narrow = ui.Widget<Text>("Narrow", {0, 0, 100, 40});
  auto* wide = ui.Widget<Text>("Wide", {0, 0, 100, 40});
  narrow->text = "iiii";
  wide->text = "WWWW";
  narrow->fontSize = wide->fontSize = 20;
  // Counting characters would make both the same.
  EXPECT_GT(wide->PreferredSize().x, narrow->PreferredSize().x * 2);
  // DejaVu Sans: "W" advances 0.989 em, a line is 1.164 em.
  EXPECT_NEAR(wide->PreferredSize().x, 4 * 0.989f * 20, 1.0f);
  // At size 20 the expected height is 1.164 * 20 = 23.28, and the four letters above come to about
  // 79.1 wide.
  EXPECT_NEAR(wide->PreferredSize().y, 1.164f * 20, 0.5f);
}

TEST(Font, LinesStackByTheLineSpacing) {
  if (!Font::Default()) GTEST_SKIP() << "DejaVu Sans is not installed (fonts-dejavu-core)";
  const Font& f = Required();
  const TextLayout one = f.Layout("Play", 30, 1);
  const TextLayout three = f.Layout("Play\nShop\n", 30, 1.5f);
  ASSERT_EQ(three.lines.size(), 3u);  // a trailing newline starts an empty line
  EXPECT_EQ(three.lines[1].text, "Shop");
  EXPECT_FLOAT_EQ(three.lines[2].width, 0);
  // Spacing applies to the steps between lines and not to the first line, so three lines add two
  // steps of 1.5 line heights to the height of one.
  EXPECT_NEAR(three.size.y, one.size.y + 2 * 1.5f * f.LineHeight(30), 0.01f);
  // The layout is as wide as its widest line.
  EXPECT_FLOAT_EQ(three.size.x, std::max(f.LineWidth("Play", 30), f.LineWidth("Shop", 30)));
}

TEST(Font, Utf8IsDecodedAndBadBytesReadAsReplacements) {
  struct Case {
    std::string text;
    std::vector<char32_t> want;
  };
  // In the last case the lead byte E2 is followed by 28, which cannot continue it. Only the lead
  // is replaced, so "(" is still read as itself, and the stray A1 becomes a second replacement.
  const Case cases[] = {
      {"A\xC3\xA9", {U'A', 0xE9}},
      {"\xE2\x82\xAC", {0x20AC}},
      {"\xF0\x9F\x99\x82", {0x1F642}},
      {"\xC3", {0xFFFD}},         // cut short
      {"\xFFZ", {0xFFFD, U'Z'}},  // never a lead byte
      {"\xE2\x28\xA1", {0xFFFD, U'(', 0xFFFD}},
  };
  for (const Case& c : cases) {
    std::vector<char32_t> got;
    // NextCodepoint moves pos forward itself, so it has to consume at least one byte even on bad
    // input or this loop would never end.
    for (std::size_t pos = 0; pos < c.text.size();) got.push_back(Font::NextCodepoint(c.text, pos));
    EXPECT_EQ(got, c.want) << c.text;
  }
}

TEST(Font, AMissingFileOrNonFontIsRefusedWithTheReason) {
  TestSupport::TempDir dir;
  const std::string fifo = (dir / "fifo.ttf").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::pair<std::string, std::string> refused[] = {
      {"/no/such/font.ttf", "cannot open /no/such/font.ttf: No such file or directory"},
      // A FIFO in a font's place is refused at once, not waited on.
      {fifo, "cannot open " + fifo + ": it is not a regular file"},
      {dir.Path().string(), "cannot open " + dir.Path().string() + ": it is not a regular file"},
  };
  // Shared by all the loads, so each refusal must replace the text left by the one before.
  std::string error;
  for (const auto& [path, reason] : refused) {
    EXPECT_FALSE(Font::Load(path, error)) << path;
    EXPECT_EQ(error, reason);
  }
  const char* source = std::getenv("VANTAGE_SOURCE_DIR");
  if (!source) GTEST_SKIP() << "VANTAGE_SOURCE_DIR is not set";
  // A readable regular file gets past the opening checks, so this refusal has to come from its
  // contents.
  EXPECT_FALSE(Font::Load(std::string(source) + "/README.md", error));
  EXPECT_NE(error.find("not a TrueType font"), std::string::npos);
}
