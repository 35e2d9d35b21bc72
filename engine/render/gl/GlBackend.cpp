/*
 * Draws a world's cameras, canvases and GUI with OpenGL into an off-screen frame, then copies that
 * frame to the present target. DrawFrame updates the static batches once and calls DrawCamera in
 * depth order; each camera turns batches, renderers and particle systems into items, sorts them
 * and draws opaque ones, sky, transparent ones and debug lines in that order. Lambdas in
 * DrawCamera share a list of reaching lights and a record of the GL state already sent, so code
 * that changes GL state behind them must reset that record. Shader variants are built on first use
 * and kept. A GL context must be current throughout.
 */
#include "engine/render/gl/GlBackend.h"

#include <imgui.h>
#include <imgui/backends/imgui_impl_opengl3.h>

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <optional>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderSettings.h"
#include "engine/render/Renderer.h"
#include "engine/render/gl/GlCanvasPainter.h"
#include "engine/render/gl/GlProgram.h"
#include "engine/render/gl/GlResources.h"
#include "engine/render/gl/GlShadowMap.h"
#include "engine/ui/Gui.h"

namespace Engine {
namespace {

using Gl::Program;
using Gl::Vertex;

// Light from nowhere in particular, so faces turned from every light are not black.
constexpr Vector3 kAmbient{0.28f, 0.29f, 0.32f};
// A float that cuts a strip at that share of its length (0 none, 1 whole).
constexpr const char* kProgress = "_Progress";
// Texture units besides the main texture's 0.
constexpr int kShadowUnit = 1;
constexpr int kSceneDepthUnit = 2;
// Where the shadows start to fade out, as a share of the cascade's distance.
constexpr float kShadowFadeStart = 0.8f;

// Ready-made names, so sending a light builds no strings. The three tables must grow with
// Gl::kMaxLights, or the added entries would be null.
const char* const kLightPosition[Gl::kMaxLights] = {"uLightPosition[0]", "uLightPosition[1]", "uLightPosition[2]",
                                                    "uLightPosition[3]", "uLightPosition[4]", "uLightPosition[5]",
                                                    "uLightPosition[6]", "uLightPosition[7]"};
const char* const kLightColor[Gl::kMaxLights] = {"uLightColor[0]", "uLightColor[1]", "uLightColor[2]",
                                                 "uLightColor[3]", "uLightColor[4]", "uLightColor[5]",
                                                 "uLightColor[6]", "uLightColor[7]"};
const char* const kLightDirection[Gl::kMaxLights] = {"uLightDirection[0]", "uLightDirection[1]", "uLightDirection[2]",
                                                     "uLightDirection[3]", "uLightDirection[4]", "uLightDirection[5]",
                                                     "uLightDirection[6]", "uLightDirection[7]"};

// Selects the shading path. Lit is the one that takes local lights and the sun's shadow, Water has
// a program of its own, and the rest share the unlit program.
enum class Look { Lit, UnlitColor, UnlitTexture, Tinted, Water, Error };

// The values one draw needs from a material, read out once. Left at its defaults it draws flat
// magenta, which is how a missing material or the error shader shows on a mesh.
struct Surface {
  Look look = Look::Error;
  Color color{1, 0, 1, 1};
  std::shared_ptr<Texture> texture;
  // The main texture's tiling (xy) and offset (zw).
  Vector4 textureTransform{1, 1, 0, 0};
  Color emission = Color::Black();
  // The share of a strip drawn from its start, from a material's "_Progress"; none draws whole.
  std::optional<float> progress;
  // Water: the deep colour, and depth fade, wave scale and wave speed in xyz.
  Color deep;
  Vector3 water;
};

// Picks the branch that draws an item. Mesh items have their surface and program chosen while the
// items are gathered; the others get theirs when they are drawn.
enum class Kind { Mesh, Line, Trail, Sprite, Particles };

// One thing to draw for a camera: a renderer, a batch of static ones, or a particle system's quads.
struct Item {
  Kind kind = Kind::Mesh;
  Renderer* renderer = nullptr;
  StaticBatch* batch = nullptr;
  ParticleSystem* particles = nullptr;
  // Not owned, and null for a renderer without materials.
  const Material* material = nullptr;
  int queue = RenderQueue::Geometry;
  // The squared distance from the eye, which orders items as well as the true one and saves a
  // root.
  float distance = 0;
  Bounds bounds;
  // Meshes: what they draw, where, and with which program and texture.
  std::shared_ptr<Mesh> mesh;
  Matrix4x4 model;
  Surface surface;
  Gl::Program* program = nullptr;
  GLuint texture = 0;
  bool receivesShadows = true;
  // The nearest distance of the items that share this one's program, then its texture too, then
  // its material too.
  float nearest[3] = {0, 0, 0};
};

// Opaque items by queue; within a queue by program, texture and material, so each changes as
// seldom as it can; and those groups, and the items within them, nearest first, so that the depth
// test spares as much shading as it can.
void SortByState(std::vector<Item>& items) {
  // The first pass finds the least distance in each group, the second writes it to the items, and
  // the sort then compares plain values. If program A has items at 9 and 100 and program B one at
  // 25, both of A's come first, as A's nearest is 9.
  std::map<std::tuple<int, const void*>, float> byProgram;
  std::map<std::tuple<int, const void*, GLuint>, float> byTexture;
  std::map<std::tuple<int, const void*, GLuint, const void*>, float> byMaterial;
  auto least = [](auto& map, const auto& key, float d) {
    auto [it, added] = map.try_emplace(key, d);
    if (!added) it->second = std::min(it->second, d);
  };
  for (const Item& i : items) {
    least(byProgram, std::tuple(i.queue, static_cast<const void*>(i.program)), i.distance);
    least(byTexture, std::tuple(i.queue, static_cast<const void*>(i.program), i.texture), i.distance);
    least(byMaterial,
          std::tuple(i.queue, static_cast<const void*>(i.program), i.texture, static_cast<const void*>(i.material)),
          i.distance);
  }
  for (Item& i : items) {
    i.nearest[0] = byProgram[std::tuple(i.queue, static_cast<const void*>(i.program))];
    i.nearest[1] = byTexture[std::tuple(i.queue, static_cast<const void*>(i.program), i.texture)];
    i.nearest[2] = byMaterial[std::tuple(i.queue, static_cast<const void*>(i.program), i.texture,
                                         static_cast<const void*>(i.material))];
  }
  std::stable_sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
    const auto key = [](const Item& i) {
      // The pointers and the texture name follow their group's distance to break ties: two groups
      // with the same nearest distance would otherwise mix and cost extra state changes.
      return std::tuple(i.queue, i.nearest[0], static_cast<const void*>(i.program), i.nearest[1], i.texture,
                        i.nearest[2], static_cast<const void*>(i.material), i.distance);
    };
    return key(a) < key(b);
  });
}

// Two vertices a point along a line, as a strip facing the camera (or the object's z axis).
void AddStrip(std::vector<Vertex>& out, const std::vector<Vector3>& points, const LineStyle& style, bool headFirst,
              Vector3 cameraPosition, const Transform* zAxisOf) {
  const std::size_t n = points.size();
  if (n < 2) return;
  std::vector<Vertex> ring;
  ring.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    // Runs from 0 at the first point to 1 at the last; the early return for fewer than two points
    // keeps the divisor above zero.
    float t = static_cast<float>(i) / static_cast<float>(n - 1);
    if (headFirst) t = 1 - t;
    // Spans both neighbours, so a bend gets an averaged direction. At the two ends the index is
    // clamped and the span is a single segment.
    Vector3 tangent = points[std::min(i + 1, n - 1)] - points[i > 0 ? i - 1 : 0];
    Vector3 facing =
        style.Alignment() == LineAlignment::TransformZ && zAxisOf ? zAxisOf->Forward() : cameraPosition - points[i];
    // Perpendicular to both the line and the view, and half the width long, since the strip
    // extends to either side of the point.
    Vector3 side = Vector3::Cross(tangent, facing).Normalized() * (style.WidthAt(t) * 0.5f);
    Color c = style.ColorAt(t);
    ring.push_back(Gl::MakeVertex(points[i] - side, {t, 0}, c));
    ring.push_back(Gl::MakeVertex(points[i] + side, {t, 1}, c));
  }
  // Each pair of neighbouring points makes one quad of two triangles, so 3 points give 2 quads and
  // 12 vertices.
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const Vertex& a = ring[i * 2];
    const Vertex& b = ring[i * 2 + 1];
    const Vertex& c = ring[i * 2 + 2];
    const Vertex& d = ring[i * 2 + 3];
    out.insert(out.end(), {a, b, d, a, d, c});
  }
}

// A debug line as a quad facing the camera, `pixel` world units wide per unit of distance (or in
// all, for an orthographic camera).
void AddDebugLine(std::vector<Vertex>& out, const DebugLine& line, Vector3 eye, float pixel, bool orthographic) {
  const Vector3 along = line.end - line.start;
  // A line shorter than about a millionth of a unit has no usable direction for the cross product.
  if (along.SqrMagnitude() < 1e-12f) return;
  auto side = [&](Vector3 p) {
    // Under perspective each end is widened by its own distance from the eye, so the line looks
    // equally thick along its length.
    const float width = orthographic ? pixel : pixel * Vector3::Distance(eye, p);
    return Vector3::Cross(along, eye - p).Normalized() * (width * 0.5f);
  };
  const Vector3 s0 = side(line.start), s1 = side(line.end);
  const Vertex a = Gl::MakeVertex(line.start - s0, {0, 0}, line.color);
  const Vertex b = Gl::MakeVertex(line.start + s0, {0, 1}, line.color);
  const Vertex c = Gl::MakeVertex(line.end - s1, {1, 0}, line.color);
  const Vertex d = Gl::MakeVertex(line.end + s1, {1, 1}, line.color);
  out.insert(out.end(), {a, b, d, a, d, c});
}

}  // namespace

GlBackend::GlBackend() = default;

// Returns null with the reason in error if a built-in program or the shadow map fails to build.
// The half-made backend is then destroyed, which is why the destructor tests each GL name before
// deleting it.
std::unique_ptr<GlBackend> GlBackend::Create(std::string& error) {
  std::unique_ptr<GlBackend> b(new GlBackend);
  b->lit_ = std::make_unique<Program>();
  b->unlit_ = std::make_unique<Program>();
  b->sky_ = std::make_unique<Program>();
  b->shadows_ = std::make_unique<Gl::ShadowMap>();
  if (!b->lit_->Build("Standard", Gl::kSurfaceVertex, Gl::kLitFragment, error) ||
      !b->unlit_->Build("Unlit", Gl::kSurfaceVertex, Gl::kUnlitFragment, error) ||
      !b->sky_->Build("Skybox/Procedural", Gl::kSkyVertex, Gl::kSkyFragment, error) || !b->shadows_->Build(error))
    return nullptr;
  b->meshes_ = std::make_unique<Gl::MeshCache>();
  b->textures_ = std::make_unique<Gl::TextureCache>();
  b->stream_ = std::make_unique<Gl::StreamBuffer>();
  // The painter gets references to the unlit program, the texture cache and the stream buffer, so
  // these have to outlive it; the destructor drops the painter first.
  b->canvas_ = std::make_unique<Gl::CanvasPainter>(*b->unlit_, *b->textures_, *b->stream_);
  // A core profile context refuses to draw without a vertex array bound, even when no attribute is
  // read, as for the sky.
  glGenVertexArrays(1, &b->emptyVao_);
  return b;
}

GlBackend::~GlBackend() {
  // The GUI's renderer lives in its context; leave it be if that has gone with its world.
  if (gui_ && world_ && !world_->IsDestroying()) {
    GuiSystem* gui = world_->FindSystem<GuiSystem>();
    if (gui && gui->Context() == gui_) {
      ImGuiContext* previous = ImGui::GetCurrentContext();
      // The shutdown call works on whichever ImGui context is current, so gui_ is made current for
      // it.
      ImGui::SetCurrentContext(gui_);
      ImGui_ImplOpenGL3_Shutdown();
      ImGui::SetCurrentContext(previous == gui_ ? nullptr : previous);
    }
  }
  canvas_.reset();
  if (fbo_) glDeleteFramebuffers(1, &fbo_);
  if (colour_) glDeleteTextures(1, &colour_);
  if (depth_) glDeleteRenderbuffers(1, &depth_);
  if (depthCopyFbo_) glDeleteFramebuffers(1, &depthCopyFbo_);
  if (depthCopy_) glDeleteTextures(1, &depthCopy_);
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

// A negative width or height means the frame's own size along that side; Present makes the choice,
// so a new target counts from the next present.
void GlBackend::SetPresentTarget(unsigned framebuffer, int width, int height) {
  presentFbo_ = framebuffer;
  presentWidth_ = width;
  presentHeight_ = height;
}

void GlBackend::EnsureFrame(int width, int height) {
  if (fbo_ && width == width_ && height == height_) return;
  // The GL names are made once; a change of size only gives them new storage.
  if (!fbo_) {
    glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &colour_);
    glGenRenderbuffers(1, &depth_);
  }
  width_ = width, height_ = height;
  glBindTexture(GL_TEXTURE_2D, colour_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindRenderbuffer(GL_RENDERBUFFER, depth_);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, colour_, 0);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depth_);
  // New storage has undefined contents, so ReadFrame refuses until a whole frame has been drawn
  // again.
  drawn_ = false;
}

void GlBackend::DrawFrame(RenderSystem& scene) {
  world_ = &scene.GetWorld();
  const ScreenState& screen = scene.Settings().screen;
  // A screen of zero size still gets one pixel, as a frame buffer with an empty attachment is not
  // complete.
  const int width = std::max(screen.width, 1), height = std::max(screen.height, 1);
  EnsureFrame(width, height);
  drawCalls_ = 0;
  shadowDrawCalls_ = 0;
  // Once per frame, not per camera, because each call counts as one more still frame for a
  // renderer. It comes before the cameras so that they see the current batches.
  scene.StaticBatches().Update(scene.Renderers());
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
  glViewport(0, 0, width, height);
  // glClear obeys both the scissor box and the depth mask, so whatever was left set would spare
  // part of the old frame.
  glDisable(GL_SCISSOR_TEST);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  std::vector<Camera*> cameras = scene.Cameras();
  // Lower depths draw first and higher ones over them; cameras of equal depth keep the scene's
  // order.
  std::stable_sort(cameras.begin(), cameras.end(), [](Camera* a, Camera* b) { return a->Depth() < b->Depth(); });
  for (Camera* camera : cameras) DrawCamera(scene, *camera);

  drawCalls_ += canvas_->Paint(*world_, width, height);
  DrawGui(*world_);
  // Set once everything is in the frame, which is what ReadFrame reads, whatever the present
  // target does.
  drawn_ = true;
  Present();
  // Let go of the copies of meshes and textures that are gone, now and then.
  if (++frames_ % 300 == 0) {
    meshes_->Sweep();
    textures_->Sweep();
  }
}

// Finds or builds the variant of the lit or unlit program for these switches. The flag extra means
// local lights for a lit program and a cut at the progress value for an unlit one, so its meaning
// depends on lit.
Program& GlBackend::SurfaceProgram(bool lit, int fogMode, bool textured, bool extra, int shadows) {
  if (!lit) shadows = 0;
  // Packs the switches into separate bits. Lit, soft shadows (2), fog mode 2, textured and no
  // local lights give 64 + 32 + 8 + 2 = 106.
  const std::size_t key = (lit ? 64u : 0u) | (static_cast<std::size_t>(shadows & 3) << 4) |
                          (static_cast<std::size_t>(fogMode & 3) << 2) | (textured ? 2u : 0u) | (extra ? 1u : 0u);
  // The general program has no shadow sampler: a shadowed variant that fails draws unshadowed.
  Program& general = lit ? *lit_ : *unlit_;
  // A failed variant is remembered, so it is neither compiled nor logged again at every draw.
  if (variantFailed_[key]) return general;
  if (!variants_[key]) {
    const std::string defines =
        lit ? fmt::format("#define FOG_MODE {}\n#define TEXTURED {}\n#define LOCAL_LIGHTS {}\n#define SHADOWS {}\n",
                          fogMode, textured ? 1 : 0, extra ? 1 : 0, shadows)
            : fmt::format("#define FOG_MODE {}\n#define TEXTURED {}\n#define CUT_AT_PROGRESS {}\n", fogMode,
                          textured ? 1 : 0, extra ? "true" : "false");
    auto p = std::make_unique<Program>();
    std::string error;
    if (!p->Build(lit ? "Standard" : "Unlit", Gl::kSurfaceVertex, lit ? Gl::kLitFragment : Gl::kUnlitFragment, error,
                  defines)) {
      // The general program draws the same, only slower.
      Log::Warning("Render: a variant of the {0} program did not build; the general one draws instead: {1}",
                   lit ? "Standard" : "Unlit", error);
      variantFailed_[key] = true;
      return general;
    }
    variants_[key] = std::move(p);
  }
  return *variants_[key];
}

// Returns null if the variant for this fog mode failed to build. DrawCamera asks before it marks a
// surface as water, so such a surface goes on to be treated as lit.
Program* GlBackend::WaterProgram(int fogMode) {
  const std::size_t key = static_cast<std::size_t>(fogMode & 3);
  if (waterFailed_[key]) return nullptr;
  if (!water_[key]) {
    auto p = std::make_unique<Program>();
    std::string error;
    if (!p->Build("Water", Gl::kSurfaceVertex, Gl::kWaterFragment, error,
                  fmt::format("#define FOG_MODE {}\n", fogMode))) {
      Log::Warning("Render: the Water program did not build; water draws as Standard: {0}", error);
      waterFailed_[key] = true;
      return nullptr;
    }
    water_[key] = std::move(p);
  }
  return water_[key].get();
}

// The frame's depth lives in a renderbuffer, which no shader can sample, so the camera's rectangle
// is copied to a texture. The blit is subject to the scissor test, which DrawCamera has switched
// off by then.
void GlBackend::CopySceneDepth(int x, int y, int w, int h) {
  if (!depthCopyFbo_) {
    glGenFramebuffers(1, &depthCopyFbo_);
    glGenTextures(1, &depthCopy_);
  }
  if (depthCopyWidth_ != width_ || depthCopyHeight_ != height_) {
    depthCopyWidth_ = width_, depthCopyHeight_ = height_;
    // Bound on the scene-depth unit rather than unit 0, whose binding DrawCamera keeps track of
    // and would not know had changed.
    glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
    glBindTexture(GL_TEXTURE_2D, depthCopy_);
    // The frame's own format, so the copy is a plain block copy.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH24_STENCIL8, width_, height_, 0, GL_DEPTH_STENCIL, GL_UNSIGNED_INT_24_8,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, depthCopyFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_TEXTURE_2D, depthCopy_, 0);
    // The buffer has no colour attachment, so drawing and reading colour are switched off to make
    // it complete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
  }
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, depthCopyFbo_);
  // Depth and stencil both: a whole copy of like formats is a block copy in software GL, where
  // depth alone is drawn through a program.
  glBlitFramebuffer(x, y, x + w, y + h, x, y, x + w, y + h, GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT, GL_NEAREST);
  // Puts both the read and the draw binding back on the frame, so drawing goes on where it was.
  glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
}

// Draws one camera's view into its part of the frame. The shadow map comes first, then the clear,
// the gathering and sorting of items, the opaque items, the sky, the depth copy for water, the
// blended items and the debug lines; the later steps rely on the depth the earlier ones leave.
void GlBackend::DrawCamera(RenderSystem& scene, Camera& camera) {
  const Rect pr = camera.PixelRect();
  const int x = static_cast<int>(std::lround(pr.x)), y = static_cast<int>(std::lround(pr.y));
  const int w = static_cast<int>(std::lround(pr.width)), h = static_cast<int>(std::lround(pr.height));
  if (w <= 0 || h <= 0) return;

  // The brightest directional light is the sun; point and spot lights reach what they range over.
  const Light* sun = nullptr;
  std::vector<const Light*> local;
  for (const Light* l : scene.Lights()) {
    if (l->Type() == LightType::Directional) {
      // Strictly brighter, so the first of equally bright lights wins. DrawSky chooses by the same
      // rule, which keeps the sky's sun and the lighting in agreement.
      if (!sun || l->Intensity() > sun->Intensity()) sun = l;
    } else if (l->Type() == LightType::Point || l->Type() == LightType::Spot) {
      local.push_back(l);
    }
  }
  // The sun's shadow map first, as it draws into its own frame buffer: none at all when the
  // quality or the light turns shadows off, or nothing casts into the camera's cascade.
  int shadowTaps = 0;  // the lit program's variant: 0 none, 1 hard, 2 soft
  const ShadowQuality shadowQuality = scene.Settings().quality.shadows;
  if (shadowQuality != ShadowQuality::Disable && sun && sun->Shadows() != LightShadows::None && sun->Intensity() > 0) {
    const int casters = shadows_->Draw(scene, camera, *sun, *meshes_);
    if (casters > 0) {
      shadowDrawCalls_ += casters;
      drawCalls_ += casters;
      // Soft shadows need both the light and the quality setting to ask for them; otherwise the
      // variant is the hard one.
      shadowTaps = sun->Shadows() == LightShadows::Soft && shadowQuality == ShadowQuality::All ? 2 : 1;
      // Goes back to the camera's frame, since the shadow map drew into its own. Unit 0 is made
      // active again below because the later texture binds assume it.
      glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
      glActiveTexture(GL_TEXTURE0 + kShadowUnit);
      glBindTexture(GL_TEXTURE_2D, shadows_->Texture());
      glActiveTexture(GL_TEXTURE0);
    }
  }

  glViewport(x, y, w, h);
  // A camera over the whole frame clears without the scissor, which software GL does per tile
  // rather than by drawing over every pixel.
  const bool wholeFrame = x == 0 && y == 0 && w == width_ && h == height_;
  // The viewport does not limit glClear, so a camera over part of the frame needs the scissor to
  // keep its clear off its neighbours.
  if (!wholeFrame) {
    glScissor(x, y, w, h);
    glEnable(GL_SCISSOR_TEST);
  }
  glDepthMask(GL_TRUE);
  const Color bg = camera.BackgroundColor();
  glClearColor(bg.r, bg.g, bg.b, bg.a);
  const Material* sky = scene.Settings().skybox.get();
  switch (camera.ClearFlags()) {
    case CameraClearFlags::Skybox:  // the sky itself is drawn after the opaque renderers
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::SolidColor:
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Depth:
      glClear(GL_DEPTH_BUFFER_BIT);
      break;
    case CameraClearFlags::Nothing:
      break;
  }
  glDisable(GL_SCISSOR_TEST);

  const Matrix4x4 viewProjection = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
  const Vector3 eye = camera.transform()->Position();
  const FogSettings& fog = scene.Settings().fog;
  // Mode 0 stands for no fog, and is also part of the key that picks the program variant.
  const int fogMode = fog.enabled ? static_cast<int>(fog.mode) : 0;

  auto surfaceOf = [&](const Material* m) {
    static const int kColorId = Shader::PropertyToID("_Color");
    static const int kMainTexId = Shader::PropertyToID("_MainTex");
    static const int kEmissionId = Shader::PropertyToID("_EmissionColor");
    static const int kProgressId = Shader::PropertyToID(kProgress);
    static const int kDeepColorId = Shader::PropertyToID("_DeepColor");
    static const int kDepthFadeId = Shader::PropertyToID("_DepthFade");
    static const int kWaveScaleId = Shader::PropertyToID("_WaveScale");
    static const int kWaveSpeedId = Shader::PropertyToID("_WaveSpeed");
    Surface s;
    if (!m) return s;
    const std::string& name = m->GetShader()->Name();
    if (name == "Hidden/InternalError") return s;
    // When the water program is unavailable the test fails, and the material ends up as Lit
    // further down.
    if (name == "Water" && WaterProgram(fogMode)) {
      s.look = Look::Water;
      s.color = m->GetColor(kColorId);
      s.deep = m->GetColor(kDeepColorId);
      s.water = {m->GetFloat(kDepthFadeId), m->GetFloat(kWaveScaleId), m->GetFloat(kWaveSpeedId)};
      return s;
    }
    if (name == "Unlit/Color") {
      s.look = Look::UnlitColor;
    } else if (name == "Unlit/Texture") {
      s.look = Look::UnlitTexture;
    } else if (name == "Sprites/Default" || name == "Particles/Standard Unlit") {
      s.look = Look::Tinted;
    } else if (m->HasProperty(kProgressId)) {
      // A partly drawn line: flat and unlit, cut at its progress along the strip.
      s.look = Look::Tinted;
      s.progress = m->GetFloat(kProgressId);
    } else {
      s.look = Look::Lit;
      // The insertion succeeds the first time a name is met, so each unknown shader is reported
      // once and not every frame.
      if (name != "Standard" && name != "Water" && warnedShaders_.insert(name).second)
        Log::Warning("Render: shader '{0}' has no OpenGL program; drawn as Standard", name);
    }
    // Unlit/Texture ignores the material's colour, and a material without a colour property draws
    // untinted.
    s.color = s.look == Look::UnlitTexture ? Color::White()
              : m->HasProperty(kColorId)   ? m->GetColor(kColorId)
                                           : Color::White();
    if (s.look != Look::UnlitColor && m->HasProperty(kMainTexId)) {
      s.texture = m->GetTexture(kMainTexId);
      const Vector2 scale = m->GetTextureScale(kMainTexId), offset = m->GetTextureOffset(kMainTexId);
      s.textureTransform = {scale.x, scale.y, offset.x, offset.y};
    }
    if (s.look == Look::Lit && m->HasProperty(kEmissionId)) s.emission = m->GetColor(kEmissionId);
    return s;
  };
  // The local lights whose range reaches a box, up to the program's limit; true when more reach.
  std::vector<const Light*> reaching;
  auto lightsReaching = [&](const Bounds& bounds) {
    reaching.clear();
    for (const Light* l : local) {
      Vector3 pos = l->transform()->Position();
      // Treats the box as the sphere around it, which may let in a light that just misses but does
      // not lose one that reaches. With the centre 12 away and a half diagonal of 3, a range of 10
      // reaches (9 is not beyond it) and a range of 8 does not.
      if ((pos - bounds.center).Magnitude() - bounds.extents.Magnitude() > l->Range()) continue;
      // The list stays at the first lights in scene order, not the nearest or brightest. True is
      // returned only once a further light is known to reach, so a list that is exactly full does
      // not count as crowded.
      if (static_cast<int>(reaching.size()) == Gl::kMaxLights) return true;
      reaching.push_back(l);
    }
    return false;
  };
  // The program and texture a surface draws with (lit ones with the lights in `reaching`, and the
  // sun's shadow when it takes it).
  auto programFor = [&](const Surface& s, Program*& program, GLuint& texture, bool receivesShadows) {
    if (s.look == Look::Water) {
      texture = 0;
      // Not null here: surfaceOf gives the Water look only after this same variant was found to
      // work.
      program = WaterProgram(fogMode);
      return;
    }
    const bool lit = s.look == Look::Lit;
    texture = s.texture ? textures_->Get(s.texture) : textures_->White();
    // The list in reaching must already belong to this item, as it decides whether a lit surface
    // gets the variant with local lights. The plain white texture counts as no texture, which
    // selects the variant without sampling.
    program = &SurfaceProgram(lit, fogMode, texture != textures_->White(),
                              lit ? !reaching.empty() : s.progress.has_value(), receivesShadows ? shadowTaps : 0);
  };

  std::vector<Item> opaque, transparent;
  StaticBatcher& batcher = scene.StaticBatches();
  std::vector<StaticBatch*> batches;
  // Members of batches that reach past a cull distance, or that more lights reach than a draw
  // takes: drawn one by one, as they would be on their own.
  std::vector<Renderer*> loose;
  batcher.CollectVisible(camera, batches, loose);
  // True when more local lights reach the item than its draw takes.
  auto addMesh = [&](Item& item) {
    item.surface = surfaceOf(item.material);
    reaching.clear();
    const bool crowded = item.surface.look == Look::Lit && lightsReaching(item.bounds);
    // Only what a shadow can fall on pays for the map's samples.
    programFor(item.surface, item.program, item.texture,
               item.receivesShadows && shadowTaps > 0 && shadows_->Cascade().MayReceive(item.bounds));
    return crowded;
  };
  for (StaticBatch* b : batches) {
    // Such members appear in the shadow map alone.
    if (b->shadowCasting == ShadowCastingMode::ShadowsOnly) continue;
    // Done after culling, so a stale batch this camera cannot see is not rebuilt for it.
    batcher.Prepare(*b);
    Item item;
    item.batch = b;
    item.receivesShadows = b->receiveShadows;
    item.material = b->material.get();
    item.queue = item.material->renderQueue();
    item.distance = (b->bounds.center - eye).SqrMagnitude();
    item.mesh = b->mesh;
    item.model = b->model;
    item.bounds = b->bounds;
    // Split up, the members have smaller boxes, and each may stay within the light limit. A batch
    // of one would gain nothing, so it is drawn with the lights that fit.
    if (addMesh(item) && b->members.size() > 1)
      loose.insert(loose.end(), b->members.begin(), b->members.end());
    else
      opaque.push_back(std::move(item));
  }
  auto addRenderer = [&](Renderer* r) {
    // Members of a batch that was split are tested here one by one, as only the box of the whole
    // batch has been tested so far.
    if (r->ShadowCasting() == ShadowCastingMode::ShadowsOnly || !camera.IsVisible(*r)) return;
    Item item;
    item.renderer = r;
    item.receivesShadows = r->ReceiveShadows();
    const auto& mats = r->sharedMaterials();
    item.material = mats.empty() ? nullptr : mats[0].get();
    // Without a material the item sorts as ordinary opaque geometry.
    item.queue = item.material ? item.material->renderQueue() : RenderQueue::Geometry;
    item.bounds = r->bounds();
    item.distance = (item.bounds.center - eye).SqrMagnitude();
    if (dynamic_cast<LineRenderer*>(r)) {
      item.kind = Kind::Line;
    } else if (dynamic_cast<TrailRenderer*>(r)) {
      item.kind = Kind::Trail;
    } else if (dynamic_cast<SpriteRenderer*>(r)) {
      item.kind = Kind::Sprite;
    } else {
      // Whatever is not a line, trail or sprite is taken for a mesh, and is dropped if it has no
      // placement to draw.
      if (!Gl::MeshPlacement(*r, item.mesh, item.model)) return;
      addMesh(item);
    }
    (item.queue > RenderQueue::LastOpaque ? transparent : opaque).push_back(std::move(item));
  };
  // Batched renderers are passed over or they would be drawn twice. Those in loose are still in a
  // batch, so they go in through the loop below, without this test.
  for (Renderer* r : scene.Renderers())
    if (!batcher.IsBatched(*r)) addRenderer(r);
  for (Renderer* r : loose) addRenderer(r);
  for (ParticleSystem* p : scene.ParticleSystems()) {
    // Particle systems are checked for their layer but not against the frustum.
    if (p->ParticleCount() == 0 || !camera.CullingMask().Contains(p->gameObject()->Layer())) continue;
    Item item;
    item.kind = Kind::Particles;
    item.particles = p;
    item.queue = RenderQueue::Transparent;
    // The system sorts as a whole by its own position, not particle by particle.
    item.distance = (p->transform()->Position() - eye).SqrMagnitude();
    transparent.push_back(std::move(item));
  }
  SortByState(opaque);
  std::stable_sort(transparent.begin(), transparent.end(), [](const Item& a, const Item& b) {
    // Within a queue the farthest come first, since blending is right only over what lies behind.
    return a.queue != b.queue ? a.queue < b.queue : a.distance > b.distance;
  });

  glEnable(GL_DEPTH_TEST);
  // With LEQUAL, a sky drawn at the far plane still passes where the depth buffer holds its
  // cleared value; LESS would reject it.
  glDepthFunc(GL_LEQUAL);
  glCullFace(GL_BACK);
  glActiveTexture(GL_TEXTURE0);

  // What this pass has bound and set, so a draw sends only what differs from the one before.
  struct ProgramState {
    Program* program = nullptr;
    bool hasUniforms = false;
    Color color, emission, deep;
    Vector4 textureTransform;
    Vector3 water;
    float progress = 0;
    int cut = 0;
    bool hasModel = false;
    Matrix4x4 model;
    std::vector<const Light*> lights;
    bool hasLights = false;
  };
  // Uniform values stay with a GL program between draws, so the record is kept per program. It
  // lasts for one camera, because the next has another view and its own sun shadow. A reference
  // into this vector is good only until another program is added.
  std::vector<ProgramState> programs;
  Program* current = nullptr;
  GLuint boundTexture = 0;
  // A texture name of 0 is a real choice, used for water, so a separate flag tells whether
  // anything has been bound yet.
  bool textureKnown = false;
  // Empty means unknown, and makes the next cullFaces call send the state whatever it asks for.
  std::optional<bool> culling;
  GLenum frontFace = 0;
  auto cullFaces = [&](bool on, bool mirrored) {
    if (culling != on) {
      on ? glEnable(GL_CULL_FACE) : glDisable(GL_CULL_FACE);
      culling = on;
    }
    const GLenum face = mirrored ? GL_CCW : GL_CW;  // meshes wind clockwise seen from the front
    // The winding has no effect while culling is off, so it is left alone until it matters.
    if (on && face != frontFace) {
      glFrontFace(face);
      frontFace = face;
    }
  };
  const Vector3 forward = camera.transform()->Forward().Normalized();
  const float now = Time::GameTime();
  auto stateOf = [&](Program& p, Look look) -> ProgramState& {
    const bool lit = look == Look::Lit || look == Look::Water;
    for (ProgramState& s : programs)
      if (s.program == &p) return s;
    // First use in this pass: the camera's and the scene's uniforms.
    ProgramState& s = programs.emplace_back();
    s.program = &p;
    p.Use();
    // Recorded here so that the caller does not activate the same program a second time.
    current = &p;
    p.Set("uViewProjection", viewProjection);
    p.Set("uCameraPosition", eye);
    p.Set("uMainTex", 0);
    p.Set("uFogMode", fogMode);
    p.Set("uFogColor", fog.color);
    glUniform3f(p.Uniform("uFogParams"), fog.startDistance, fog.endDistance, fog.density);
    if (lit) {
      p.Set("uAmbient", kAmbient);
      if (sun) {
        Color c = sun->GetColor();
        p.Set("uSunDirection", sun->transform()->Forward().Normalized());
        p.Set("uSunColor", Vector3{c.r, c.g, c.b} * sun->Intensity());
      } else {
        // With no sun a valid direction is still sent, and the black colour keeps it from adding
        // light.
        p.Set("uSunDirection", Vector3{0, -1, 0});
        p.Set("uSunColor", Vector3{});
      }
    }
    // A tap count above zero also implies that there is a sun, which the lines below dereference.
    if (look == Look::Lit && shadowTaps > 0) {
      // Unset in programs built without shadows, where these go nowhere.
      const ShadowCascade& cascade = shadows_->Cascade();
      p.Set("uShadowMap", kShadowUnit);
      p.Set("uShadowMatrix", cascade.TextureMatrix());
      // The bias is given as a share of the cascade's diameter and the normal bias in its texels:
      // with a radius of 50, a bias of 0.05 is sent as 0.0005.
      glUniform4f(p.Uniform("uShadowParams"), sun->ShadowBias() / (2 * cascade.radius),
                  sun->ShadowNormalBias() * cascade.texel, ShadowCascade::kDefaultDistance * kShadowFadeStart,
                  ShadowCascade::kDefaultDistance);
      p.Set("uShadowTexel", 1.0f / static_cast<float>(Gl::ShadowMap::kSize));
    }
    if (look == Look::Water) {
      p.Set("uSceneDepth", kSceneDepthUnit);
      // A stored depth becomes a distance only together with the near and far planes and the kind
      // of projection.
      glUniform3f(p.Uniform("uDepthRange"), camera.NearClipPlane(), camera.FarClipPlane(),
                  camera.Orthographic() ? 1.0f : 0.0f);
      p.Set("uCameraForward", forward);
    }
    return s;
  };
  // Binds the program and texture for the surface (lit ones with the lights in `reaching`) and
  // sends what differs from what the program holds.
  auto use = [&](const Surface& s, const Matrix4x4& model, Program& p, GLuint texture) {
    const bool lit = s.look == Look::Lit;
    ProgramState& st = stateOf(p, s.look);
    if (current != &p) {
      p.Use();
      current = &p;
    }
    // Compared bit by bit, so 0 and -0 count as different; that costs a needless send at worst and
    // does not miss a change. The normal matrix depends on the model alone, so it is worked out
    // only here.
    if (!st.hasModel || std::memcmp(&st.model, &model, sizeof model) != 0) {
      p.Set("uModel", model);
      p.Set("uNormalMatrix", NormalMatrix(model));
      st.model = model;
      st.hasModel = true;
    }
    const int cut = s.progress ? 1 : 0;
    // Without a progress value the whole strip counts, and the cut flag is off as well.
    const float progress = s.progress.value_or(1);
    const auto same = [](auto a, auto b) { return std::memcmp(&a, &b, sizeof a) == 0; };
    // The time sent with the water values is left out of this test because it stays the same for
    // the whole pass.
    if (!st.hasUniforms || !same(st.color, s.color) || !same(st.emission, s.emission) || st.cut != cut ||
        st.progress != progress || !same(st.textureTransform, s.textureTransform) || !same(st.deep, s.deep) ||
        !same(st.water, s.water)) {
      p.Set("uColor", s.color);
      if (s.look == Look::Water) {
        p.Set("uDeepColor", s.deep);
        glUniform4f(p.Uniform("uWater"), s.water.x, s.water.y, s.water.z, now);
      } else {
        const Vector4& st4 = s.textureTransform;
        glUniform4f(p.Uniform("uMainTexST"), st4.x, st4.y, st4.z, st4.w);
      }
      if (lit) {
        p.Set("uEmission", s.emission);
      } else if (s.look != Look::Water) {
        p.Set("uCutAtProgress", cut);
        p.Set("uProgress", progress);
      }
      st.color = s.color;
      st.emission = s.emission;
      st.cut = cut;
      st.progress = progress;
      st.textureTransform = s.textureTransform;
      st.deep = s.deep;
      st.water = s.water;
      st.hasUniforms = true;
    }
    // Comparing pointers and order is enough, as the lights do not change during the pass. The
    // first use also sends an empty list, so that no lights from an earlier camera remain in the
    // program.
    if (lit && (!st.hasLights || st.lights != reaching)) {
      for (std::size_t n = 0; n < reaching.size(); ++n) {
        const Light* l = reaching[n];
        Vector3 pos = l->transform()->Position();
        Color c = l->GetColor();
        // The cosine of half the cone: a spot of 60 degrees gives cos 30, about 0.87. A point
        // light gets -2, below any cosine, so no direction can fall outside its cone.
        float cone = l->Type() == LightType::Spot ? std::cos(l->SpotAngle() * 0.5f * Mathf::Deg2Rad) : -2.0f;
        Vector3 dir = l->transform()->Forward().Normalized();
        const float k = l->Intensity();
        glUniform4f(p.Uniform(kLightPosition[n]), pos.x, pos.y, pos.z, l->Range());
        glUniform4f(p.Uniform(kLightColor[n]), c.r * k, c.g * k, c.b * k, cone);
        glUniform3f(p.Uniform(kLightDirection[n]), dir.x, dir.y, dir.z);
      }
      p.Set("uLightCount", static_cast<int>(reaching.size()));
      st.lights = reaching;
      st.hasLights = true;
    }
    // The record covers unit 0 only, so that unit has to be the active one whenever this runs.
    if (!textureKnown || boundTexture != texture) {
      glBindTexture(GL_TEXTURE_2D, texture);
      boundTexture = texture;
      textureKnown = true;
    }
  };

  std::vector<Vertex> stream;
  auto drawStream = [&](const Surface& s, const Matrix4x4& model) {
    // Happens, for example, for a line with fewer than two points.
    if (stream.empty()) return;
    Surface unlit = s;
    // Flat strips and quads are not lit here, nor drawn as water.
    if (unlit.look == Look::Lit || unlit.look == Look::Water) unlit.look = Look::Tinted;
    // Strips and quads are drawn from both sides, as their winding depends on where the camera is
    // and on flipped sprites.
    cullFaces(false, false);
    reaching.clear();
    unlit.textureTransform = {1, 1, 0, 0};  // strips and quads map their own UVs
    Program* program = nullptr;
    GLuint texture = 0;
    programFor(unlit, program, texture, false);
    use(unlit, model, *program, texture);
    stream_->Upload(stream);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(stream.size()));
    ++drawCalls_;
    stream.clear();
  };
  auto strip = [&](const Item& item) {
    // A strip or sprite without a material draws plain white, where surfaceOf would have returned
    // the magenta error look.
    return item.material ? surfaceOf(item.material) : Surface{Look::Tinted, Color::White(), nullptr};
  };

  auto draw = [&](const Item& item) {
    switch (item.kind) {
      case Kind::Mesh: {
        const Gl::GpuMesh& gpu = meshes_->Get(item.mesh);
        cullFaces(true, MirrorsFaces(item.model));  // a mirroring scale turns faces round
        reaching.clear();
        // The shared list has been overwritten by other items since this one was gathered. The
        // same box gives the same lights again, so the program variant chosen then still fits.
        if (item.surface.look == Look::Lit) lightsReaching(item.bounds);
        use(item.surface, item.model, *item.program, item.texture);
        glBindVertexArray(gpu.vao);
        glDrawElements(GL_TRIANGLES, gpu.indexCount, GL_UNSIGNED_INT, nullptr);
        ++drawCalls_;
        return;
      }
      case Kind::Particles: {
        const Vector3 right = camera.transform()->Right(), up = camera.transform()->Up();
        // Each particle becomes a quad spanned by the camera's right and up axes, and the whole
        // system goes out in one draw. Positions are used as world coordinates, hence the identity
        // matrix below.
        for (const Particle& p : item.particles->Particles()) {
          Vector3 r = right * (p.size * 0.5f), u = up * (p.size * 0.5f);
          Vertex a = Gl::MakeVertex(p.position - r - u, {0, 0}, p.color);
          Vertex b = Gl::MakeVertex(p.position - r + u, {0, 1}, p.color);
          Vertex c = Gl::MakeVertex(p.position + r + u, {1, 1}, p.color);
          Vertex d = Gl::MakeVertex(p.position + r - u, {1, 0}, p.color);
          stream.insert(stream.end(), {a, b, c, a, c, d});
        }
        Surface s;
        s.look = Look::Tinted;
        s.color = Color::White();
        drawStream(s, Matrix4x4::Identity());
        return;
      }
      case Kind::Line: {
        auto* line = static_cast<LineRenderer*>(item.renderer);
        std::vector<Vector3> points;
        for (int i = 0; i < line->PositionCount(); ++i) points.push_back(line->WorldPosition(i));
        // Repeating the first point closes the ring: 4 points become 5 and give 4 quads.
        if (line->Loop() && !points.empty()) points.push_back(points.front());
        AddStrip(stream, points, *line, false, eye, line->transform());
        drawStream(strip(item), Matrix4x4::Identity());
        return;
      }
      case Kind::Trail: {
        auto* trail = static_cast<TrailRenderer*>(item.renderer);
        std::vector<Vector3> points;
        for (int i = 0; i < trail->PositionCount(); ++i) points.push_back(trail->GetPosition(i));
        // Passing true reverses the style along the trail, so the last point takes the width and
        // colour at 0 and the first those at 1.
        AddStrip(stream, points, *trail, true, eye, trail->transform());
        drawStream(strip(item), Matrix4x4::Identity());
        return;
      }
      case Kind::Sprite: {
        auto* sprite = static_cast<SpriteRenderer*>(item.renderer);
        const auto& sp = sprite->sprite();
        if (!sp) return;
        Rect rect = sp->GetRect();
        const float ppu = sp->PixelsPerUnit() > 0 ? sp->PixelsPerUnit() : 100;
        const float sw = rect.width / ppu, sh = rect.height / ppu;
        // Places the pivot at the local origin: a picture 2 units wide runs from -1 to 1 with a
        // pivot of 0.5, and from 0 to 2 with a pivot of 0.
        float x0 = -sp->Pivot().x * sw, x1 = x0 + sw, y0 = -sp->Pivot().y * sh, y1 = y0 + sh;
        // Swapping the edges mirrors the picture while the quad keeps its place, even when the
        // pivot is off centre.
        if (sprite->FlipX()) std::swap(x0, x1);
        if (sprite->FlipY()) std::swap(y0, y1);
        Rect uv(0, 0, 1, 1);
        if (const auto& tex = sp->GetTexture(); tex && tex->Width() > 0 && tex->Height() > 0) {
          const float tw = static_cast<float>(tex->Width()), th = static_cast<float>(tex->Height());
          // Turns texture pixels into shares of the texture: a rect at (64, 0) of 32 x 32 in a 128
          // x 64 texture gives (0.5, 0) and a size of (0.25, 0.5).
          uv = Rect(rect.x / tw, rect.y / th, rect.width / tw, rect.height / th);
        }
        const Color c = sprite->GetColor();
        Vertex a = Gl::MakeVertex({x0, y0, 0}, {uv.XMin(), uv.YMin()}, c);
        Vertex b = Gl::MakeVertex({x0, y1, 0}, {uv.XMin(), uv.YMax()}, c);
        Vertex cc = Gl::MakeVertex({x1, y1, 0}, {uv.XMax(), uv.YMax()}, c);
        Vertex d = Gl::MakeVertex({x1, y0, 0}, {uv.XMax(), uv.YMin()}, c);
        stream.insert(stream.end(), {a, b, cc, a, cc, d});
        Surface s = strip(item);
        // The sprite's own texture replaces any main texture of the material.
        s.texture = sp->GetTexture();
        // The corners are in the sprite's local space, unlike those of strips and particles, so
        // its matrix is needed here.
        drawStream(s, sprite->transform()->LocalToWorldMatrix());
        return;
      }
    }
  };

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const Item& item : opaque) draw(item);
  // The sky at the far plane, only where nothing opaque stands: no shading of hidden sky.
  if (camera.ClearFlags() == CameraClearFlags::Skybox && sky) {
    DrawSky(camera, sky, scene);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky leaves its own program bound and faces unculled.
    current = nullptr;
    culling.reset();
  }
  // Water reads how deep the opaque scene lies behind it: a copy of the depth so far.
  if (std::any_of(transparent.begin(), transparent.end(),
                  [](const Item& i) { return i.surface.look == Look::Water; })) {
    // One copy serves all the water in this pass, because the blended items that follow do not
    // write depth.
    CopySceneDepth(x, y, w, h);
    glActiveTexture(GL_TEXTURE0 + kSceneDepthUnit);
    glBindTexture(GL_TEXTURE_2D, depthCopy_);
    glActiveTexture(GL_TEXTURE0);
  }
  glEnable(GL_BLEND);
  // Alpha has its own factors so that coverage adds up: half over half gives 0.5 + 0.5 * 0.5 =
  // 0.75, where the colour factors would give 0.5.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // Blended items are still hidden by opaque ones but do not hide each other.
  glDepthMask(GL_FALSE);
  for (const Item& item : transparent) draw(item);
  // Debug lines last, two pixels wide: those with a depth test first, then those drawn over all.
  if (!scene.DebugLines().empty()) {
    const bool ortho = camera.Orthographic();
    const float viewHeight =
        ortho ? 2 * camera.OrthographicSize() : 2 * std::tan(camera.FieldOfView() * 0.5f * Mathf::Deg2Rad);
    // Twice the world height of one pixel, at distance 1 under perspective. A 60 degree view over
    // 1080 rows gives 2 * 1.155 / 1080, about 0.0021 units per unit of distance; an orthographic
    // size of 5 gives 20 / 1080, about 0.019 everywhere.
    const float pixel = 2 * viewHeight / static_cast<float>(h);
    // drawStream empties the shared stream, so the second round holds only the lines drawn over
    // all.
    for (const bool depthTest : {true, false}) {
      for (const DebugLine& line : scene.DebugLines())
        if (line.depthTest == depthTest) AddDebugLine(stream, line, eye, pixel, ortho);
      if (!depthTest) glDisable(GL_DEPTH_TEST);
      drawStream(Surface{Look::Tinted, Color::White(), nullptr}, Matrix4x4::Identity());
    }
    glEnable(GL_DEPTH_TEST);
  }
  // Puts depth writes, blending, culling and winding back to GL's defaults, so the canvas and GUI
  // drawn later do not inherit this pass's choices.
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

void GlBackend::DrawSky(const Camera& camera, const Material* sky, RenderSystem& scene) {
  const Light* sun = nullptr;
  for (const Light* l : scene.Lights())
    if (l->Type() == LightType::Directional && (!sun || l->Intensity() > sun->Intensity())) sun = l;
  sky_->Use();
  const Matrix4x4 vp = camera.ProjectionMatrix() * camera.WorldToCameraMatrix();
  // The inverse takes a point on the screen back to the world, so the sky needs no geometry of its
  // own.
  sky_->Set("uInverseViewProjection", vp.Inverse());
  auto colour = [&](const char* name, Color fallback) {
    // A sky material that lacks a property gets the fallback instead.
    return sky->HasProperty(name) ? sky->GetColor(name) : fallback;
  };
  auto number = [&](const char* name, float fallback) {
    return sky->HasProperty(name) ? sky->GetFloat(name) : fallback;
  };
  sky_->Set("uSkyTint", colour("_SkyTint", Color(0.5f, 0.5f, 0.5f, 1)));
  sky_->Set("uGround", colour("_GroundColor", Color(0.369f, 0.349f, 0.341f, 1)));
  sky_->Set("uExposure", number("_Exposure", 1.3f));
  sky_->Set("uSunSize", number("_SunSize", 0.04f));
  if (sun) {
    Color c = sun->GetColor();
    sky_->Set("uSunDirection", sun->transform()->Forward().Normalized());
    sky_->Set("uSunColor", Vector3{c.r, c.g, c.b} * sun->Intensity());
  } else {
    sky_->Set("uSunDirection", Vector3{0, -1, 0});
    sky_->Set("uSunColor", Vector3{});
  }
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // The sky is tested against the scene's depth but leaves it untouched.
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  // Three vertices with no buffer behind them: the vertex shader has to make up their positions
  // itself.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++drawCalls_;
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

void GlBackend::DrawGui(World& world) {
  GuiSystem* gui = world.FindSystem<GuiSystem>();
  if (!gui) return;
  ImGuiContext* previous = ImGui::GetCurrentContext();
  // ImGui works on one current context at a time, so the caller's is put back at the end.
  ImGui::SetCurrentContext(gui->Context());
  // The GL renderer's data belongs to a context, so a new context, as with another world, needs
  // its own initialisation. gui_ also tells the destructor which one to shut down.
  if (gui_ != gui->Context()) {
    ImGui_ImplOpenGL3_Init("#version 330 core");
    gui_ = gui->Context();
  }
  ImDrawData* data = ImGui::GetDrawData();
  // There is nothing to draw until the GUI has finished a frame of its own.
  if (data && data->Valid && data->CmdListsCount > 0) {
    ImGui_ImplOpenGL3_NewFrame();
    // The screen is already in frame-buffer pixels.
    data->FramebufferScale = ImVec2(1, 1);
    ImGui_ImplOpenGL3_RenderDrawData(data);
    for (int i = 0; i < data->CmdListsCount; ++i) drawCalls_ += data->CmdLists[i]->CmdBuffer.Size;
  }
  ImGui::SetCurrentContext(previous);
}

void GlBackend::Present() {
  const int w = presentWidth_ >= 0 ? presentWidth_ : width_;
  const int h = presentHeight_ >= 0 ? presentHeight_ : height_;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, presentFbo_);
  // A copy at the same size keeps the pixels exact; only a scaled one is smoothed.
  glBlitFramebuffer(0, 0, width_, height_, 0, 0, w, h, GL_COLOR_BUFFER_BIT,
                    w == width_ && h == height_ ? GL_NEAREST : GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

// Reads the off-screen frame and not the present target, so the picture has the screen's size even
// if it was presented scaled.
bool GlBackend::ReadFrame(PixelImage& out, std::string& error) {
  if (!drawn_) {
    error = "no frame has been drawn yet";
    return false;
  }
  // Sizes the buffer to width * height * 4 bytes, which is what glReadPixels writes below.
  out = PixelImage(width_, height_);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, out.rgba.data());
  glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
  // GL hands over the bottom row first, while PixelImage keeps the top row first.
  out.FlipVertically();
  // A screen has no transparency, whatever alpha the cameras cleared to.
  for (std::size_t i = 3; i < out.rgba.size(); i += 4) out.rgba[i] = 255;
  return true;
}

}  // namespace Engine
