/*
 * Draws icon pictures on the CPU from distance functions laid out in a square from -1 to 1. Small
 * primitives are joined by min and max into one function per icon, and Shape picks the function
 * for an Icon value. Draw walks the pixels and hands each centre to a shading lambda, which turns
 * distances into alpha through Coverage. The texture functions keep their results in static maps
 * of shared pointers that are never emptied here, so a texture's address stays a valid key for the
 * sprite maps. Lookup and first drawing both happen under a mutex, so two threads asking for one
 * picture get the same texture.
 */
#include "content/ui/Icons.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "engine/core/math/Mathf.h"

namespace Content {

using Engine::Color;
using Engine::PixelImage;
using Engine::Vector2;

namespace {

// ---- distances ------------------------------------------------------------------------------------
// Icon space runs from -1 to 1 both ways, y up; every distance is negative inside its shape.

float Circle(Vector2 p, Vector2 c, float r) { return (p - c).Magnitude() - r; }

// Folding the circle's distance with fabs makes its outline the zero line, then halfWidth thickens
// it both ways: r 0.86 with 0.07 covers radii 0.79 to 0.93.
float Ring(Vector2 p, Vector2 c, float r, float halfWidth) { return std::fabs(Circle(p, c, r)) - halfWidth; }

// A box with rounded corners, half its size given.
float Box(Vector2 p, Vector2 c, Vector2 half, float round = 0) {
  // q measures p against the box shrunk by `round`; the final `- round` grows it back with rounded
  // corners. With half.x 0.9 and round 0.14, a point 0.9 to the side at mid height has q.x 0.14,
  // so the result is 0.14 - 0.14 = 0, on the edge.
  const Vector2 q{std::fabs(p.x - c.x) - half.x + round, std::fabs(p.y - c.y) - half.y + round};
  const Vector2 outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
  // The first term counts outside the shrunk box and the second inside it; at most one of them is
  // not 0.
  return outside.Magnitude() + std::min(std::max(q.x, q.y), 0.0f) - round;
}

// Distance to the nearest point of the segment: p is projected on the line and the share h is
// clamped to its two ends. `len` is the squared length; when a and b coincide h stays 0 and the
// distance is the one to a, without dividing by 0.
float SegmentDistance(Vector2 p, Vector2 a, Vector2 b) {
  const Vector2 pa = p - a, ba = b - a;
  const float len = Vector2::Dot(ba, ba);
  const float h = len > 0 ? Engine::Mathf::Clamp01(Vector2::Dot(pa, ba) / len) : 0.0f;
  return (pa - ba * h).Magnitude();
}

// A line through the points with round ends and joints.
float Stroke(Vector2 p, std::initializer_list<Vector2> points, float halfWidth) {
  // A list of one point has no segment, so d stays this large and nothing is covered.
  float d = 1e9f;
  for (auto it = points.begin(); it + 1 < points.end(); ++it) d = std::min(d, SegmentDistance(p, *it, *(it + 1)));
  return d - halfWidth;
}

// A filled polygon, convex or not, its corners in order either way round.
float Polygon(Vector2 p, const Vector2* v, int n) {
  // d holds the squared distance to the nearest edge until the end, so one root is enough. Corners
  // next to each other, the last and first included, must differ, as the projection divides by the
  // edge's squared length.
  float d = Vector2::Dot(p - v[0], p - v[0]);
  float sign = 1;
  // j trails i by one and starts at the last corner, so the closing edge is handled first.
  for (int i = 0, j = n - 1; i < n; j = i, ++i) {
    const Vector2 e = v[j] - v[i], w = p - v[i];
    const Vector2 b = w - e * Engine::Mathf::Clamp01(Vector2::Dot(w, e) / Vector2::Dot(e, e));
    d = std::min(d, Vector2::Dot(b, b));
    const bool above = p.y >= v[i].y;
    const bool below = p.y < v[j].y;
    const bool left = e.x * w.y > e.y * w.x;
    // Even-odd test: the sign flips for each edge that a horizontal ray from p crosses, so an odd
    // count ends negative, inside. One end is compared with >= and the other with <, so a corner
    // shared by two edges is not counted twice.
    if ((above && below && left) || (!above && !below && !left)) sign = -sign;
  }
  return sign * std::sqrt(d);
}

float Polygon(Vector2 p, std::initializer_list<Vector2> v) { return Polygon(p, v.begin(), static_cast<int>(v.size())); }

// A stroked arc from angle `from` counter-clockwise to `to` (radians), with round ends.
float Arc(Vector2 p, Vector2 c, float r, float from, float to, float halfWidth) {
  const Vector2 q = p - c;
  constexpr float kTurn = 2 * Engine::Mathf::PI;
  // The angle of p past `from`, brought into 0 to one turn. The two added turns keep the argument
  // positive, since fmod keeps the sign of its first argument. For an arc from 110 to 380 degrees,
  // a point at -10 gives 600, then 240, which is within the span of 270 and so on the arc.
  const float along = std::fmod(std::atan2(q.y, q.x) - from + 2 * kTurn, kTurn);
  if (along <= to - from) return std::fabs(q.Magnitude() - r) - halfWidth;
  // Beyond the span the nearest part of the arc is one of its two ends, which gives the round
  // caps.
  const Vector2 a = c + Vector2{std::cos(from), std::sin(from)} * r;
  const Vector2 b = c + Vector2{std::cos(to), std::sin(to)} * r;
  return std::min((p - a).Magnitude(), (p - b).Magnitude()) - halfWidth;
}

float Union(float a, float b) { return std::min(a, b); }
// Negating the hole swaps its inside and outside, so max keeps points that are in the shape and
// not in the hole. Off the edge such a max can fall short of the true distance; Coverage only
// looks within half a pixel of the edge, so the picture hardly shows it.
float Cut(float shape, float hole) { return std::max(shape, -hole); }
float Intersect(float a, float b) { return std::max(a, b); }

constexpr float kLine = 0.12f;  // half the width of an icon's lines
constexpr float kDeg = Engine::Mathf::Deg2Rad;

// ---- the icons ------------------------------------------------------------------------------------

float Star(Vector2 p) {
  // Outer corners at radius 0.95 alternate with inner ones at 0.4, every 36 degrees from straight
  // up. The shift down by 0.06 evens out the margins: the top point lands at 0.89 and the two
  // lowest near -0.83.
  Vector2 corners[10];
  for (int i = 0; i < 10; ++i) {
    const float angle = (90.0f + 36.0f * static_cast<float>(i)) * kDeg;
    const float r = i % 2 == 0 ? 0.95f : 0.4f;
    corners[i] = {std::cos(angle) * r, std::sin(angle) * r - 0.06f};
  }
  return Polygon(p, corners, 10);
}

float Car(Vector2 p) {
  float d = Union(Box(p, {0, -0.14f}, {0.9f, 0.24f}, 0.14f),
                  Polygon(p, {{-0.54f, 0.04f}, {-0.3f, 0.5f}, {0.3f, 0.5f}, {0.6f, 0.04f}}));
  d = Cut(d, Polygon(p, {{-0.38f, 0.12f}, {-0.22f, 0.4f}, {-0.05f, 0.4f}, {-0.05f, 0.12f}}));
  d = Cut(d, Polygon(p, {{0.05f, 0.12f}, {0.05f, 0.4f}, {0.24f, 0.4f}, {0.42f, 0.12f}}));
  for (float x : {-0.5f, 0.5f}) {
    // The arch has to be cut before its wheel is added, or the cut would remove the wheel too.
    // Radius 0.3 against 0.22 leaves a clear gap of 0.08 around the tyre.
    d = Cut(d, Circle(p, {x, -0.36f}, 0.3f));
    d = Union(d, Cut(Circle(p, {x, -0.36f}, 0.22f), Circle(p, {x, -0.36f}, 0.07f)));
  }
  return d;
}

// A door frame open towards the arrow, and the arrow going through it.
float Door(Vector2 p, bool in) {
  const float side = in ? 1.0f : -1.0f;
  const float frame =
      Stroke(p, {{side * 0.08f, 0.78f}, {side * 0.74f, 0.78f}, {side * 0.74f, -0.78f}, {side * 0.08f, -0.78f}}, 0.11f);
  // Only the frame is mirrored; the arrow points right both ways. Going in it runs from -0.8 to
  // 0.4 into a frame closed at 0.74, going out from -0.36 to 0.84 away from one closed at -0.74.
  const float tip = in ? 0.4f : 0.84f;
  const float arrow = Union(Stroke(p, {{tip - 1.2f, 0}, {tip, 0}}, 0.11f),
                            Stroke(p, {{tip - 0.42f, 0.42f}, {tip, 0}, {tip - 0.42f, -0.42f}}, 0.11f));
  return Union(frame, arrow);
}

float Jump(Vector2 p) {
  const float arrow =
      Union(Stroke(p, {{0, -0.42f}, {0, 0.8f}}, kLine), Stroke(p, {{-0.44f, 0.36f}, {0, 0.8f}, {0.44f, 0.36f}}, kLine));
  return Union(arrow, Stroke(p, {{-0.74f, -0.8f}, {0.74f, -0.8f}}, kLine));
}

float Sprint(Vector2 p) {
  float d = 1e9f;
  for (float x : {-0.56f, 0.04f}) d = Union(d, Stroke(p, {{x, 0.62f}, {x + 0.5f, 0}, {x, -0.62f}}, 0.13f));
  return d;
}

float Crouch(Vector2 p) {
  float d = Stroke(p, {{-0.74f, -0.8f}, {0.74f, -0.8f}}, kLine);
  for (float y : {0.66f, 0.14f}) d = Union(d, Stroke(p, {{-0.56f, y}, {0, y - 0.44f}, {0.56f, y}}, kLine));
  return d;
}

// A paper plane heading up and right.
float Fly(Vector2 p) {
  // `fold` lies on the tip's side of the line from wing to tail, so the outline has a notch there
  // and the polygon is not convex.
  const Vector2 tip{0.86f, 0.82f}, wing{-0.88f, 0.1f}, tail{0.14f, -0.88f}, fold{-0.14f, -0.14f};
  const float plane = Polygon(p, {tip, wing, fold, tail});
  return Cut(plane, Stroke(p, {fold, tip}, 0.04f));
}

float Land(Vector2 p) {
  const float arrow = Union(Stroke(p, {{0, 0.86f}, {0, -0.2f}}, kLine),
                            Stroke(p, {{-0.44f, 0.22f}, {0, -0.22f}, {0.44f, 0.22f}}, kLine));
  return Union(arrow, Box(p, {0, -0.7f}, {0.8f, 0.1f}, 0.1f));
}

// A wavy line ending in a dart, shot up and right.
float Rope(Vector2 p) {
  const Vector2 from{-0.84f, -0.84f}, to{0.36f, 0.36f};
  const Vector2 across = Vector2{-1, 1}.Normalized();
  float d = 1e9f;
  Vector2 last = from;
  constexpr int kSteps = 32;
  for (int i = 1; i <= kSteps; ++i) {
    const float t = static_cast<float>(i) / kSteps;
    // The sine runs through three half waves and is 0 at t = 1, so the line ends exactly at `to`,
    // where the dart begins.
    const Vector2 at = from + (to - from) * t + across * (0.13f * std::sin(t * 3 * Engine::Mathf::PI));
    d = std::min(d, SegmentDistance(p, last, at));
    last = at;
  }
  // The width comes off once, after the nearest of the segments is known, as in Stroke.
  d -= 0.085f;
  return Union(d, Polygon(p, {{0.9f, 0.9f}, {0.14f, 0.66f}, {0.66f, 0.14f}}));
}

float Aim(Vector2 p) { return Union(Ring(p, {}, 0.66f, 0.11f), Circle(p, {}, 0.17f)); }

// A bullet standing up, its nose two arcs meeting at the tip.
float Fire(Vector2 p) {
  const float halfWidth = 0.3f, noseBase = 0.18f, r = 0.95f;
  const float body = Box(p, {0, -0.3f}, {halfWidth, 0.48f}, 0.05f);
  // Two circles of radius 0.95 with centres 0.65 to either side overlap in a lens 0.3 wide each
  // way at noseBase, as wide as the body. Its upper tip is at 0.18 + sqrt(0.95² - 0.65²), about
  // 0.87.
  float nose = Intersect(Circle(p, {r - halfWidth, noseBase}, r), Circle(p, {halfWidth - r, noseBase}, r));
  // Keeps the part of the lens above 0.16; the body's top is at 0.18, so the two overlap and leave
  // no seam.
  nose = Intersect(nose, noseBase - 0.02f - p.y);
  const float bullet = Union(body, nose);
  return Cut(Cut(bullet, Box(p, {0, noseBase}, {0.5f, 0.035f})), Box(p, {0, -0.56f}, {0.5f, 0.035f}));
}

// A circular arrow turning counter-clockwise.
float Reload(Vector2 p) {
  // `to` goes past a full turn instead of being written as 20 degrees, because Arc needs to - from
  // to be the positive span, here 270.
  const float r = 0.6f, from = 110 * kDeg, to = 380 * kDeg;
  // `ahead` is `radial` turned a quarter counter-clockwise, the direction of travel at the arc's
  // end, so the head follows when `to` changes.
  const Vector2 radial{std::cos(to), std::sin(to)}, ahead{-std::sin(to), std::cos(to)};
  const Vector2 end = radial * r;
  const float head = Polygon(p, {end + ahead * 0.34f, end - radial * 0.3f, end + radial * 0.3f});
  return Union(Arc(p, {}, r, from, to, kLine), head);
}

float Coin(Vector2 p) {
  const float d = Cut(Circle(p, {}, 0.86f), Ring(p, {}, 0.64f, 0.05f));
  return Cut(d, Stroke(p, {{0, -0.3f}, {0, 0.3f}}, 0.1f));
}

float Gem(Vector2 p) {
  float d = Polygon(p, {{-0.5f, 0.58f}, {0.5f, 0.58f}, {0.88f, 0.16f}, {0, -0.86f}, {-0.88f, 0.16f}});
  const float facet = 0.035f;
  d = Cut(d, Stroke(p, {{-0.9f, 0.16f}, {0.9f, 0.16f}}, facet));
  d = Cut(d, Stroke(p, {{-0.18f, 0.58f}, {-0.34f, 0.16f}, {0, -0.86f}}, facet));
  d = Cut(d, Stroke(p, {{0.18f, 0.58f}, {0.34f, 0.16f}, {0, -0.86f}}, facet));
  return d;
}

float Pause(Vector2 p) {
  return Union(Box(p, {-0.3f, 0}, {0.15f, 0.64f}, 0.07f), Box(p, {0.3f, 0}, {0.15f, 0.64f}, 0.07f));
}

// A fist seen from the front: four folded fingers over the palm, the thumb across it.
float Fist(Vector2 p) {
  float d = Box(p, {0, -0.3f}, {0.62f, 0.4f}, 0.22f);
  for (int i = 0; i < 4; ++i)
    d = Union(d, Box(p, {-0.45f + 0.3f * static_cast<float>(i), 0.34f}, {0.13f, 0.26f}, 0.12f));
  d = Cut(d, Box(p, {0, 0.07f}, {0.7f, 0.03f}));
  // The thumb's stroke is cut out at half width 0.19 and drawn again at 0.12, which leaves a clear
  // line of 0.07 around it. The order matters: cutting last would erase the thumb.
  d = Cut(d, Stroke(p, {{-0.52f, -0.16f}, {0.14f, -0.16f}}, 0.19f));
  return Union(d, Stroke(p, {{-0.52f, -0.16f}, {0.14f, -0.16f}}, 0.12f));
}

float Pistol(Vector2 p) {
  float d = Box(p, {0.08f, 0.36f}, {0.78f, 0.18f}, 0.05f);
  d = Union(d, Polygon(p, {{-0.66f, 0.24f}, {-0.22f, 0.24f}, {-0.38f, -0.74f}, {-0.82f, -0.7f}}));
  // With y up, the sweep from 180 to 360 degrees passes through the bottom, so this is a half ring
  // hanging below the body.
  d = Union(d, Arc(p, {0.04f, 0.2f}, 0.24f, 180 * kDeg, 360 * kDeg, 0.055f));
  return Union(d, Stroke(p, {{0.04f, 0.2f}, {-0.02f, 0.02f}}, 0.055f));
}

float Shotgun(Vector2 p) {
  // The parts overlap on purpose, so their union shows no seams: this bar starts at x = -0.2 while
  // the block behind it reaches -0.14.
  float d = Box(p, {0.38f, 0.26f}, {0.58f, 0.09f}, 0.05f);
  d = Union(d, Box(p, {0.42f, 0.03f}, {0.22f, 0.12f}, 0.07f));
  d = Union(d, Box(p, {-0.36f, 0.15f}, {0.22f, 0.2f}, 0.05f));
  d = Union(d, Polygon(p, {{-0.5f, 0.3f}, {-0.97f, 0.12f}, {-0.97f, -0.4f}, {-0.8f, -0.4f}, {-0.5f, -0.04f}}));
  return Union(d, Arc(p, {-0.3f, -0.05f}, 0.17f, 180 * kDeg, 360 * kDeg, 0.05f));
}

float Shape(Icon icon, Vector2 p) {
  switch (icon) {
    case Icon::Ring:
      return Ring(p, {}, 0.86f, 0.07f);
    case Icon::Dot:
      return Circle(p, {}, 0.5f);
    case Icon::Star:
      return Star(p);
    case Icon::Cross:
      return Union(Stroke(p, {{-0.62f, -0.62f}, {0.62f, 0.62f}}, 0.13f),
                   Stroke(p, {{-0.62f, 0.62f}, {0.62f, -0.62f}}, 0.13f));
    case Icon::Arrow:
      return Union(Stroke(p, {{-0.74f, 0}, {0.7f, 0}}, kLine),
                   Stroke(p, {{0.24f, 0.46f}, {0.7f, 0}, {0.24f, -0.46f}}, kLine));
    case Icon::Car:
      return Car(p);
    case Icon::DoorIn:
      return Door(p, true);
    case Icon::DoorOut:
      return Door(p, false);
    case Icon::Jump:
      return Jump(p);
    case Icon::Sprint:
      return Sprint(p);
    case Icon::Crouch:
      return Crouch(p);
    case Icon::Fly:
      return Fly(p);
    case Icon::Land:
      return Land(p);
    case Icon::Rope:
      return Rope(p);
    case Icon::Aim:
      return Aim(p);
    case Icon::Fire:
      return Fire(p);
    case Icon::Reload:
      return Reload(p);
    case Icon::Coin:
      return Coin(p);
    case Icon::Gem:
      return Gem(p);
    case Icon::Pause:
      return Pause(p);
    case Icon::Fist:
      return Fist(p);
    case Icon::Pistol:
      return Pistol(p);
    case Icon::Shotgun:
      return Shotgun(p);
  }
  // Reached only for a value that is no enumerator; a distance of 1 lies well outside, so DrawIcon
  // gives a clear picture.
  return 1;
}

// ---- pictures ---------------------------------------------------------------------------------------

// The part of a pixel a shape covers: its distance in pixels, one pixel wide across the edge.
float Coverage(float distance, float pixel) { return Engine::Mathf::Clamp01(0.5f - distance / pixel); }

template <class Shade>
PixelImage Draw(int pixels, Shade shade) {
  // Keeps the pixel size below from dividing by 0 or turning negative.
  pixels = std::max(pixels, 1);
  PixelImage image(pixels, pixels);
  const float pixel = 2.0f / static_cast<float>(pixels);
  for (int y = 0; y < pixels; ++y)
    for (int x = 0; x < pixels; ++x) {
      // Samples the pixel's centre. Row 0 gets the largest p.y, as image rows run against icon
      // space; at 128 pixels, pixel (0, 0) is sampled at about (-0.992, 0.992).
      const Vector2 p{(static_cast<float>(x) + 0.5f) * pixel - 1, 1 - (static_cast<float>(y) + 0.5f) * pixel};
      image.SetPixel(x, y, shade(p, pixel));
    }
  return image;
}

// The button face's disc, rim and the share of it the icon takes.
constexpr float kFaceRadius = 0.97f;
// The disc's alpha where nothing white covers it.
constexpr float kFaceShade = 0.45f;
constexpr float kRimRadius = 0.9f;
constexpr float kRimHalfWidth = 0.035f;
constexpr float kFaceIconScale = 0.56f;

template <class Make>
std::shared_ptr<Engine::Texture2D> Shared(std::map<std::pair<Icon, int>, std::shared_ptr<Engine::Texture2D>>& cache,
                                          Icon icon, int pixels, const char* kind, Make make) {
  // DrawIcon and DrawButtonFace have the same function type, so both callers share one instance of
  // this template and with it one mutex for the two caches.
  static std::mutex mutex;
  // Clamped before the key is built, so sizes of 0 or less share the entry of size 1.
  pixels = std::max(pixels, 1);
  std::lock_guard lock(mutex);
  auto& slot = cache[{icon, pixels}];
  if (!slot) {
    slot = std::make_shared<Engine::Texture2D>(pixels, pixels, std::string(kind) + "/" + std::string(IconName(icon)));
    slot->Pixels() = make(icon, pixels);
  }
  return slot;
}

std::shared_ptr<Engine::Sprite> SpriteOf(std::map<const Engine::Texture2D*, std::shared_ptr<Engine::Sprite>>& cache,
                                         const std::shared_ptr<Engine::Texture2D>& texture) {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  // The raw address can serve as key because the texture caches keep their textures, so an address
  // is not reused for another one.
  auto& slot = cache[texture.get()];
  if (!slot) {
    // Textures made here are square, so the width serves for both sides of the rectangle.
    const auto size = static_cast<float>(texture->Width());
    slot = Engine::Sprite::Create(texture, Engine::Rect(0, 0, size, size));
  }
  return slot;
}

}  // namespace

// The views point at string literals, so they stay valid for as long as the program runs.
std::string_view IconName(Icon icon) {
  switch (icon) {
    case Icon::Ring:
      return "ring";
    case Icon::Dot:
      return "dot";
    case Icon::Star:
      return "star";
    case Icon::Cross:
      return "cross";
    case Icon::Arrow:
      return "arrow";
    case Icon::Car:
      return "car";
    case Icon::DoorIn:
      return "door_in";
    case Icon::DoorOut:
      return "door_out";
    case Icon::Jump:
      return "jump";
    case Icon::Sprint:
      return "sprint";
    case Icon::Crouch:
      return "crouch";
    case Icon::Fly:
      return "fly";
    case Icon::Land:
      return "land";
    case Icon::Rope:
      return "rope";
    case Icon::Aim:
      return "aim";
    case Icon::Fire:
      return "fire";
    case Icon::Reload:
      return "reload";
    case Icon::Coin:
      return "coin";
    case Icon::Gem:
      return "gem";
    case Icon::Pause:
      return "pause";
    case Icon::Fist:
      return "fist";
    case Icon::Pistol:
      return "pistol";
    case Icon::Shotgun:
      return "shotgun";
  }
  return "?";
}

PixelImage DrawIcon(Icon icon, int pixels) {
  return Draw(pixels, [icon](Vector2 p, float pixel) { return Color(1, 1, 1, Coverage(Shape(icon, p), pixel)); });
}

PixelImage DrawButtonFace(Icon icon, int pixels) {
  return Draw(pixels, [icon](Vector2 p, float pixel) {
    const float disc = kFaceShade * Coverage(Circle(p, {}, kFaceRadius), pixel);
    const float rim = Coverage(Ring(p, {}, kRimRadius, kRimHalfWidth), pixel);
    // Dividing p by the scale shrinks the icon, and multiplying the result brings the distance
    // back to the face's units. Without that, distances would be about 1.8 times too large and the
    // edge too hard.
    const float mark = Coverage(Shape(icon, p / kFaceIconScale) * kFaceIconScale, pixel);
    // White over the dark disc.
    const float white = std::max(rim, mark);
    // The usual "over" blend with white as 1 and the disc as 0, then divided by alpha because the
    // colour is stored unmultiplied. With white 0.5 and disc 0.45, alpha is 0.725 and grey about
    // 0.69.
    const float alpha = white + disc * (1 - white);
    // Outside the disc alpha is 0, and the test avoids 0/0.
    const float grey = alpha > 0 ? white / alpha : 0.0f;
    return Color(grey, grey, grey, alpha);
  });
}

std::shared_ptr<Engine::Texture2D> IconTexture(Icon icon, int pixels) {
  static std::map<std::pair<Icon, int>, std::shared_ptr<Engine::Texture2D>> cache;
  return Shared(cache, icon, pixels, "icon", DrawIcon);
}

std::shared_ptr<Engine::Texture2D> ButtonTexture(Icon icon, int pixels) {
  // A map apart from IconTexture's, because the key holds only icon and size and could not tell
  // the two kinds of picture apart.
  static std::map<std::pair<Icon, int>, std::shared_ptr<Engine::Texture2D>> cache;
  return Shared(cache, icon, pixels, "button", DrawButtonFace);
}

std::shared_ptr<Engine::Sprite> IconSprite(Icon icon, int pixels) {
  static std::map<const Engine::Texture2D*, std::shared_ptr<Engine::Sprite>> cache;
  // The texture is fetched before SpriteOf starts, so the two mutexes are never held together.
  return SpriteOf(cache, IconTexture(icon, pixels));
}

std::shared_ptr<Engine::Sprite> ButtonSprite(Icon icon, int pixels) {
  static std::map<const Engine::Texture2D*, std::shared_ptr<Engine::Sprite>> cache;
  return SpriteOf(cache, ButtonTexture(icon, pixels));
}

}  // namespace Content
