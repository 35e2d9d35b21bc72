/*
 * Checks the icons as drawn pixels, then the shared textures and sprites made from them. Two
 * measures of alpha do much of the work: the share of a picture that is covered and the mean
 * difference between two pictures. The parameterised tests run once for each entry of kAllIcons
 * and are labelled with the icons' names, which the last test keeps distinct.
 */
#include "content/ui/Icons.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using namespace Engine;
using Content::Icon;
using Content::kAllIcons;

namespace {

float Alpha(const PixelImage& image, int x, int y) { return image.GetPixel(x, y).a; }

// The share of the picture the icon covers, counting partly covered pixels by their part.
float CoveredShare(const PixelImage& image) {
  // A 2 by 2 picture with alphas 1, 0.5, 0 and 0 sums to 1.5 and gives 0.375.
  double sum = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) sum += Alpha(image, x, y);
  return static_cast<float>(sum / (image.width * image.height));
}

// The mean difference of two pictures' coverage, from 0 (the same) to 1.
float CoverageDifference(const PixelImage& a, const PixelImage& b) {
  // The loops and the divisor use the size of a alone, so both pictures must have the same
  // dimensions.
  double sum = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) sum += std::abs(Alpha(a, x, y) - Alpha(b, x, y));
  return static_cast<float>(sum / (a.width * a.height));
}

// GoogleTest accepts only letters, digits and underscores in these labels and needs them unique,
// so a new icon's name has to keep to that.
std::string Named(const testing::TestParamInfo<Icon>& info) { return std::string(Content::IconName(info.param)); }

class EachIcon : public testing::TestWithParam<Icon> {};

}  // namespace

TEST_P(EachIcon, IsAWhiteAntiAliasedShapeThatFitsInsideItsSquare) {
  const PixelImage image = Content::DrawIcon(GetParam());
  ASSERT_EQ(image.width, Content::kIconPixels);
  ASSERT_EQ(image.height, Content::kIconPixels);
  const float covered = CoveredShare(image);
  EXPECT_GT(covered, 0.05f) << "blank";
  EXPECT_LT(covered, 0.7f) << "a filled square, not a shape";
  // Partial pixels are the blended edges, solid ones the inside. A shape drawn with hard edges has
  // no partial pixels and fails the check for more than one image width of them.
  int partial = 0, solid = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x) {
      const Color c = image.GetPixel(x, y);
      // White everywhere, so a tint colours it and filtering brings in no dark fringe.
      ASSERT_EQ(c.r, 1.0f) << x << "," << y;
      ASSERT_EQ(c.g, 1.0f) << x << "," << y;
      ASSERT_EQ(c.b, 1.0f) << x << "," << y;
      partial += c.a > 0 && c.a < 1 ? 1 : 0;
      solid += c.a == 1 ? 1 : 0;
    }
  EXPECT_GT(solid, 0) << "nothing fully covered";
  EXPECT_GT(partial, image.width) << "hard edges: the shape's edges should be anti-aliased";
  // Nothing is cut off at the border.
  for (int i = 0; i < image.width; ++i) {
    // One index serves rows and columns because the asserts above hold width and height to the
    // same value.
    EXPECT_EQ(Alpha(image, i, 0), 0) << "top " << i;
    EXPECT_EQ(Alpha(image, i, image.height - 1), 0) << "bottom " << i;
    EXPECT_EQ(Alpha(image, 0, i), 0) << "left " << i;
    EXPECT_EQ(Alpha(image, image.width - 1, i), 0) << "right " << i;
  }
}

TEST_P(EachIcon, KeepsItsShapeAtOtherSizes) {
  const float large = CoveredShare(Content::DrawIcon(GetParam(), 128));
  // A share does not depend on the pixel count, so sizes compare directly: with 0.30 at 128
  // pixels, 0.28 to 0.32 passes.
  for (int pixels : {48, 64, 256})
    EXPECT_NEAR(CoveredShare(Content::DrawIcon(GetParam(), pixels)), large, 0.02f) << pixels;
  // A size of 0 is raised to one pixel, so no empty picture comes back.
  const PixelImage tiny = Content::DrawIcon(GetParam(), 0);
  EXPECT_EQ(tiny.width, 1);
  EXPECT_EQ(tiny.height, 1);
}

TEST_P(EachIcon, DiffersFromEveryOtherIconAndSoDoesItsButtonFace) {
  const PixelImage mine = Content::DrawIcon(GetParam());
  const PixelImage myFace = Content::DrawButtonFace(GetParam());
  for (Icon other : kAllIcons) {
    if (other == GetParam()) continue;
    EXPECT_GT(CoverageDifference(mine, Content::DrawIcon(other)), 0.03f) << Content::IconName(other);
    const PixelImage otherFace = Content::DrawButtonFace(other);
    // Faces are compared by their red channel, where a white icon stands out from the dark disc.
    // The disc and rim are common to the faces and cancel out, and the icon is smaller here, hence
    // the lower limit of 0.01.
    double colourDifference = 0;
    for (int y = 0; y < myFace.height; ++y)
      for (int x = 0; x < myFace.width; ++x)
        colourDifference += std::abs(myFace.GetPixel(x, y).r - otherFace.GetPixel(x, y).r);
    EXPECT_GT(colourDifference / (myFace.width * myFace.height), 0.01) << Content::IconName(other);
  }
}

TEST_P(EachIcon, ItsButtonFaceIsADarkDiscWithAWhiteRimAndTheIconInWhite) {
  const PixelImage face = Content::DrawButtonFace(GetParam());
  const int n = face.width;
  // Outside the disc: clear.
  EXPECT_EQ(face.GetPixel(0, 0).a, 0);
  EXPECT_EQ(face.GetPixel(n - 1, n - 1).a, 0);
  // The rim crosses the middle row near the edge: white and nearly opaque there.
  float rim = 0;
  // Red times alpha is high only for a pixel both white and opaque. Taking the best of the first
  // eighth of the row leaves the rim's exact place open.
  for (int x = 0; x < n / 8; ++x) rim = std::max(rim, face.GetPixel(x, n / 2).r * face.GetPixel(x, n / 2).a);
  EXPECT_GT(rim, 0.9f);
  // Between the rim and the icon the disc is dark and see-through.
  const Color disc = face.GetPixel(n / 2, n / 8 + 2);
  EXPECT_LT(disc.r, 0.05f);
  EXPECT_GT(disc.a, 0.3f);
  EXPECT_LT(disc.a, 0.6f);
  // The icon, shrunk into the middle, is white over it.
  int white = 0;
  // Only the middle half each way is searched, which keeps the white rim out of the count.
  for (int y = n / 4; y < 3 * n / 4; ++y)
    for (int x = n / 4; x < 3 * n / 4; ++x) white += face.GetPixel(x, y).r > 0.99f && face.GetPixel(x, y).a > 0.99f;
  EXPECT_GT(white, 0);
}

TEST_P(EachIcon, ItsTexturesAreDrawnOnceAndShared) {
  const Icon icon = GetParam();
  const std::string name(Content::IconName(icon));
  const auto texture = Content::IconTexture(icon);
  ASSERT_NE(texture, nullptr);
  // Equal pointers show that a second call returns the same object; the rgba checks below show
  // that it holds just what the drawing function gives.
  EXPECT_EQ(texture, Content::IconTexture(icon));
  EXPECT_NE(texture, Content::IconTexture(icon, 64)) << "another size is another texture";
  EXPECT_EQ(texture->Name(), "icon/" + name);
  EXPECT_EQ(texture->Pixels().rgba, Content::DrawIcon(icon).rgba);
  const auto face = Content::ButtonTexture(icon);
  EXPECT_EQ(face, Content::ButtonTexture(icon));
  EXPECT_EQ(face->Name(), "button/" + name);
  EXPECT_EQ(face->Pixels().rgba, Content::DrawButtonFace(icon).rgba);

  const auto sprite = Content::IconSprite(icon);
  EXPECT_EQ(sprite, Content::IconSprite(icon));
  EXPECT_EQ(sprite->GetTexture(), texture);
  EXPECT_EQ(sprite->GetRect().width, static_cast<float>(Content::kIconPixels));
  EXPECT_EQ(sprite->GetRect().height, static_cast<float>(Content::kIconPixels));
  EXPECT_EQ(Content::IconSprite(icon, 48)->GetRect().width, 48.0f);
  EXPECT_EQ(Content::ButtonSprite(icon)->GetTexture(), face);
}

INSTANTIATE_TEST_SUITE_P(Icons, EachIcon, testing::ValuesIn(kAllIcons), Named);

TEST(Icons, EveryIconHasItsOwnName) {
  std::set<std::string> names;
  for (Icon icon : kAllIcons) {
    const std::string name(Content::IconName(icon));
    // A single icon named "?" would still be unique, so the set alone would not catch it.
    EXPECT_NE(name, "?");
    // The second member is false when the name is already in the set, so the failure falls on the
    // icon that repeats it.
    EXPECT_TRUE(names.insert(name).second) << name;
  }
}
