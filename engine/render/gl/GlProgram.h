#pragma once
// A linked GLSL program with its uniform locations looked up once, and the sources of the
// backend's programs.
#include <epoxy/gl.h>

#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/math/Geometry.h"

namespace Engine::Gl {

// Attribute slots every vertex layout of the backend uses.
enum Attribute : GLuint { kPosition = 0, kNormal = 1, kUv = 2, kColor = 3 };

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // False with the compiler's or linker's log. The defines (whole "#define" lines) go at the head
  // of both stages, just after their version lines.
  bool Build(std::string_view name, const char* vertex, const char* fragment, std::string& error,
             std::string_view defines = {});
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name);

  void Set(const char* name, int v) { glUniform1i(Uniform(name), v); }
  void Set(const char* name, float v) { glUniform1f(Uniform(name), v); }
  void Set(const char* name, Vector3 v) { glUniform3f(Uniform(name), v.x, v.y, v.z); }
  void Set(const char* name, Color c) { glUniform4f(Uniform(name), c.r, c.g, c.b, c.a); }
  void Set(const char* name, const Matrix4x4& m) { glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, &m.m[0][0]); }

 private:
  // Looked up by the caller's text without making a string of it.
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> uniforms_;
};

// Lit ("Standard"): per pixel, one directional light and up to kMaxLights point or spot lights.
// Both surface programs take defines that fix a feature when built, so a draw that does not need
// it does not pay for it per pixel: FOG_MODE (0 none, else the FogMode), TEXTURED (0: no main
// texture, white), LOCAL_LIGHTS (lit, 0: no point or spot lights), CUT_AT_PROGRESS (unlit, false:
// strips drawn whole). Without them each is read from its uniform. SHADOWS (lit) takes the sun's
// shadow from the map: 0 none (the default, no sampler at all), 1 one filtered compare, 2 four.
inline constexpr int kMaxLights = 8;
extern const char* const kSurfaceVertex;
extern const char* const kLitFragment;
// Colour times texture times vertex colour, with fog; also interface and overlays (fog off).
extern const char* const kUnlitFragment;
// "Water": see-through, tinted by the depth of water below, rippling and lit by the sun; takes
// FOG_MODE as the surface programs do.
extern const char* const kWaterFragment;
// Depth from the light, for the shadow map.
extern const char* const kShadowCasterVertex;
extern const char* const kShadowCasterFragment;
// A gradient sky behind everything, drawn as one full-screen triangle.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace Engine::Gl
