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

  // False with the compiler's or linker's log.
  bool Build(std::string_view name, const char* vertex, const char* fragment, std::string& error);
  void Use() const { glUseProgram(id_); }
  GLint Uniform(const char* name);

  void Set(const char* name, int v) { glUniform1i(Uniform(name), v); }
  void Set(const char* name, float v) { glUniform1f(Uniform(name), v); }
  void Set(const char* name, Vector3 v) { glUniform3f(Uniform(name), v.x, v.y, v.z); }
  void Set(const char* name, Color c) { glUniform4f(Uniform(name), c.r, c.g, c.b, c.a); }
  void Set(const char* name, const Matrix4x4& m) { glUniformMatrix4fv(Uniform(name), 1, GL_FALSE, &m.m[0][0]); }

 private:
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint> uniforms_;
};

// Lit ("Standard"): per pixel, one directional light and up to kMaxLights point or spot lights.
inline constexpr int kMaxLights = 8;
extern const char* const kSurfaceVertex;
extern const char* const kLitFragment;
// Colour times texture times vertex colour, with fog; also interface and overlays (fog off).
extern const char* const kUnlitFragment;
// A gradient sky behind everything, drawn as one full-screen triangle.
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;

}  // namespace Engine::Gl
