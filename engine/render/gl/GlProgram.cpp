/*
 * Builds GL programs from source text and holds the GLSL for surfaces, water, shadow casters and
 * the sky. Build puts optional defines into both stages, compiles them, fixes the attribute slots
 * and links; Uniform then finds locations by name and remembers them. The #ifndef blocks in the
 * sources let one text serve both as a general program and as a variant with features fixed at
 * compile time. The surface vertex stage hands position, normal, UV and colour to the lit, unlit
 * and water fragment stages, so the names and types of these outputs must match on both sides.
 */
#include "engine/render/gl/GlProgram.h"

#include <fmt/format.h>

#include <vector>

namespace Engine::Gl {
namespace {

// Shaders and programs have separate query calls in GL, and the flag must match the kind of object
// passed.
std::string InfoLog(GLuint object, bool program) {
  GLint length = 0;
  if (program)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  // The reported length includes the closing null. With no log it is 0, and the single zeroed char
  // still makes a valid empty string.
  std::vector<char> text(static_cast<std::size_t>(length > 0 ? length : 1));
  if (program)
    glGetProgramInfoLog(object, length, nullptr, text.data());
  else
    glGetShaderInfoLog(object, length, nullptr, text.data());
  return text.data();
}

// Returns a shader the caller must delete, or 0 with the log in error, in which case the shader is
// already deleted.
GLuint CompileStage(GLenum stage, const char* source, std::string& error) {
  GLuint s = glCreateShader(stage);
  glShaderSource(s, 1, &source, nullptr);
  glCompileShader(s);
  GLint ok = 0;
  glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    error = InfoLog(s, false);
    glDeleteShader(s);
    return 0;
  }
  return s;
}

}  // namespace

Program::~Program() {
  // id_ is also set after a failed link, so that program is released here too.
  if (id_) glDeleteProgram(id_);
}

// Call it once per Program, with a GL context current, since id_ is assigned afresh. On failure it
// returns false and error names the program, the step that failed and the driver's log.
bool Program::Build(std::string_view name, const char* vertex, const char* fragment, std::string& error,
                    std::string_view defines) {
  std::string why;
  // The defines go after the version line, which must come first.
  std::string vertexWithDefines, fragmentWithDefines;
  // Redirects source to a string that must live until both stages are compiled, which is why the
  // two strings sit outside the lambda. The text goes in directly before the source's second line,
  // so defines has to end with a newline: "#define SHADOWS 1\n" becomes a line of its own, whereas
  // without the newline the next line of GLSL would join it.
  auto insert = [&](const char*& source, std::string& with) {
    with = source;
    const std::size_t line = with.find('\n');
    with.insert(line == std::string::npos ? with.size() : line + 1, defines);
    source = with.c_str();
  };
  if (!defines.empty()) {
    insert(vertex, vertexWithDefines);
    insert(fragment, fragmentWithDefines);
  }
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertex, why);
  // The fragment stage is skipped when the vertex stage fails, so why keeps the log of the stage
  // that failed first.
  GLuint fs = vs ? CompileStage(GL_FRAGMENT_SHADER, fragment, why) : 0;
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    error = fmt::format("the {} program did not compile: {}", name, why);
    return false;
  }
  id_ = glCreateProgram();
  glAttachShader(id_, vs);
  glAttachShader(id_, fs);
  // Bindings take effect at the link, so they must come before it. Names a program does not have
  // are ignored, as with the sky, which takes no attributes; a layout(location) in the source wins
  // over the binding.
  glBindAttribLocation(id_, kPosition, "aPosition");
  glBindAttribLocation(id_, kNormal, "aNormal");
  glBindAttribLocation(id_, kUv, "aUv");
  glBindAttribLocation(id_, kColor, "aColor");
  glLinkProgram(id_);
  // The shaders are still attached, so GL only marks them and frees them along with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(id_, GL_LINK_STATUS, &ok);
  if (!ok) {
    error = fmt::format("the {} program did not link: {}", name, InfoLog(id_, true));
    return false;
  }
  return true;
}

// Asks GL once per name and caches the answer, including -1 for a uniform that the program lacks
// or that was compiled out. GL ignores writes to location -1, so the same values can be set on
// each variant without checking which features it has.
GLint Program::Uniform(const char* name) {
  auto it = uniforms_.find(std::string_view(name));
  if (it != uniforms_.end()) return it->second;
  GLint loc = glGetUniformLocation(id_, name);
  uniforms_.emplace(name, loc);
  return loc;
}

// Normals use their own matrix, and are normalized later because interpolation shortens them. With
// SHADOWS on, the point is moved along its normal by the offset times the sine of the angle
// between normal and sun: facing 1 gives no shift, while facing 0.6 gives sqrt(1 - 0.36) = 0.8 of
// it. Subtracting the bias from z brings the tested point nearer the light, so a surface does not
// shadow itself. Both stages must be built with the same SHADOWS setting, or vShadow has no
// partner.
const char* const kSurfaceVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;
uniform mat4 uModel;
uniform mat4 uNormalMatrix;
uniform mat4 uViewProjection;
// The main texture's tiling in xy and offset in zw; the interface leaves it as it starts.
uniform vec4 uMainTexST = vec4(1.0, 1.0, 0.0, 0.0);
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vColor;
#ifndef SHADOWS
#define SHADOWS 0
#endif
#if SHADOWS
// Where the point falls in the sun's shadow map, worked out here rather than for every pixel.
uniform mat4 uShadowMatrix;  // world to the map's 0..1
uniform vec4 uShadowParams;  // depth bias in map depth, normal offset in metres, fade start and end
uniform vec3 uSunDirection;
out vec3 vShadow;
#endif
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uNormalMatrix) * aNormal;
  vUv = aUv * uMainTexST.xy + uMainTexST.zw;
  vColor = aColor;
  gl_Position = uViewProjection * world;
#if SHADOWS
  // Tested a little off the surface, the more so the more glancing the light.
  vec3 n = normalize(vNormal);
  float facing = dot(n, -uSunDirection);
  vec3 p = world.xyz + n * (uShadowParams.y * sqrt(clamp(1.0 - facing * facing, 0.0, 1.0)));
  vShadow = (uShadowMatrix * vec4(p, 1.0)).xyz;
  vShadow.z -= uShadowParams.x;
#endif
}
)";

// Fog as RenderSettings::FogVisibility works it out, by the distance from the camera. A program
// built with FOG_MODE defined has that mode fixed and the others compiled out; without it the
// mode is read from uFogMode.
#define VANTAGE_FOG_GLSL                                                \
  "uniform int uFogMode;\n"                                             \
  "uniform vec4 uFogColor;\n"                                           \
  "uniform vec3 uFogParams;\n" /* start, end, density */                \
  "uniform vec3 uCameraPosition;\n"                                     \
  "#ifndef FOG_MODE\n"                                                  \
  "#define FOG_MODE uFogMode\n"                                         \
  "#endif\n"                                                            \
  "vec3 applyFog(vec3 c) {\n"                                           \
  "  if (FOG_MODE == 0) return c;\n"                                    \
  "  float d = length(vWorld - uCameraPosition);\n"                     \
  "  float v = 1.0;\n"                                                  \
  "  if (FOG_MODE == 1) {\n"                                            \
  "    float span = uFogParams.y - uFogParams.x;\n"                     \
  "    v = span <= 0.0 ? (d < uFogParams.y ? 1.0 : 0.0)\n"              \
  "                    : clamp((uFogParams.y - d) / span, 0.0, 1.0);\n" \
  "  } else if (FOG_MODE == 2) {\n"                                     \
  "    v = clamp(exp(-uFogParams.z * d), 0.0, 1.0);\n"                  \
  "  } else {\n"                                                        \
  "    float x = uFogParams.z * d;\n"                                   \
  "    v = clamp(exp(-x * x), 0.0, 1.0);\n"                             \
  "  }\n"                                                               \
  "  return mix(uFogColor.rgb, c, v);\n"                                \
  "}\n"

// The main texture, or (built with TEXTURED 0, for a material without one) the white it would
// sample, without the sampling.
#define VANTAGE_TEXTURE_GLSL           \
  "#ifndef TEXTURED\n"                 \
  "#define TEXTURED 1\n"               \
  "#endif\n"                           \
  "vec4 mainTexture() {\n"             \
  "#if TEXTURED\n"                     \
  "  return texture(uMainTex, vUv);\n" \
  "#else\n"                            \
  "  return vec4(1.0);\n"              \
  "#endif\n"                           \
  "}\n"

// The shared fog and texture text uses vWorld, vUv and uMainTex, so it must follow their
// declarations, and sunShadow relies on the camera position the fog text declares. Shadows fade
// with distance: with start 40 and end 50, a fully shadowed point at 45 still gets half the sun.
// Local light falls off as (1 - d^2 / range^2)^2, which is 0.5625 at half range. A spot with edge
// cosine 0.5 reaches full strength at 0.6; no cosine is below -1, so -2 can mark a point light.
// uLightCount must not exceed the arrays' 8.
const char* const kLitFragment =
    "#version 330 core\n"
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "uniform vec4 uColor;\n"
    "uniform vec4 uEmission;\n"
    "uniform sampler2D uMainTex;\n"
    "uniform vec3 uAmbient;\n"
    "uniform vec3 uSunDirection;\n" /* the way the light travels */
    "uniform vec3 uSunColor;\n"
    "uniform int uLightCount;\n"
    "uniform vec4 uLightPosition[8];\n" /* xyz, range */
    "uniform vec4 uLightColor[8];\n"    /* rgb times intensity, spot cosine (or -2 for a point) */
    "uniform vec3 uLightDirection[8];\n" VANTAGE_FOG_GLSL VANTAGE_TEXTURE_GLSL
    "#ifndef LOCAL_LIGHTS\n"
    "#define LOCAL_LIGHTS 1\n"
    "#endif\n"
    "#ifndef SHADOWS\n"
    "#define SHADOWS 0\n"
    "#endif\n"
    "#if SHADOWS\n"
    "in vec3 vShadow;\n"
    "uniform sampler2DShadow uShadowMap;\n"
    /* depth bias, normal offset, and the distances where the shadows start to fade and are gone */
    "uniform vec4 uShadowParams;\n"
    "uniform float uShadowTexel;\n" /* 1 / the map's size */
    "float sunShadow() {\n"
    "  float d = length(vWorld - uCameraPosition);\n"
    "  float fade = clamp((uShadowParams.w - d) / max(uShadowParams.w - uShadowParams.z, 1e-3), 0.0, 1.0);\n"
    "  vec3 s = vShadow;\n"
    "#if SHADOWS == 1\n"
    "  float lit = texture(uShadowMap, s);\n"
    "#else\n"
    /* four filtered compares half a texel apart: a 3 x 3 tent */
    "  float h = 0.5 * uShadowTexel;\n"
    "  float lit = 0.25 * (texture(uShadowMap, s + vec3(-h, -h, 0.0)) + texture(uShadowMap, s + vec3(h, -h, 0.0)) +\n"
    "                      texture(uShadowMap, s + vec3(-h, h, 0.0)) + texture(uShadowMap, s + vec3(h, h, 0.0)));\n"
    "#endif\n"
    "  return mix(1.0, lit, fade);\n"
    "}\n"
    "#endif\n"
    "void main() {\n"
    "  vec4 base = uColor * mainTexture() * vColor;\n"
    "  vec3 n = normalize(vNormal);\n"
    "  float facing = dot(n, -uSunDirection);\n"
    "#if SHADOWS\n"
    "  float sun = facing > 0.0 ? facing * sunShadow() : 0.0;\n"
    "#else\n"
    "  float sun = max(facing, 0.0);\n"
    "#endif\n"
    "  vec3 light = uAmbient + uSunColor * sun;\n"
    "#if LOCAL_LIGHTS\n"
    "  for (int i = 0; i < uLightCount; ++i) {\n"
    "    vec3 toLight = uLightPosition[i].xyz - vWorld;\n"
    "    float d = length(toLight);\n"
    "    float range = max(uLightPosition[i].w, 1e-4);\n"
    "    float fall = clamp(1.0 - (d * d) / (range * range), 0.0, 1.0);\n"
    "    vec3 l = toLight / max(d, 1e-4);\n"
    "    float cone = 1.0;\n"
    "    if (uLightColor[i].w > -1.5) {\n"
    "      float c = dot(-l, uLightDirection[i]);\n"
    "      cone = smoothstep(uLightColor[i].w, mix(uLightColor[i].w, 1.0, 0.2), c);\n"
    "    }\n"
    "    light += uLightColor[i].rgb * max(dot(n, l), 0.0) * fall * fall * cone;\n"
    "  }\n"
    "#endif\n"
    "  fragColor = vec4(applyFog(base.rgb * light + uEmission.rgb), base.a);\n"
    "}\n";

const char* const kUnlitFragment =
    "#version 330 core\n"
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "uniform vec4 uColor;\n"
    "uniform int uCutAtProgress;\n" /* 0 (unset) draws whole */
    "uniform float uProgress;\n"    /* else the drawn share of a strip along its u */
    "uniform sampler2D uMainTex;\n" VANTAGE_FOG_GLSL VANTAGE_TEXTURE_GLSL
    "#ifndef CUT_AT_PROGRESS\n"
    "#define CUT_AT_PROGRESS (uCutAtProgress != 0)\n"
    "#endif\n"
    "void main() {\n"
    "  if (CUT_AT_PROGRESS && vUv.x > uProgress) discard;\n"
    "  vec4 base = uColor * mainTexture() * vColor;\n"
    "  fragColor = vec4(applyFog(base.rgb), base.a);\n"
    "}\n";

// Open water over what the opaque pass left: the shallow colour toward the deep one by how much
// water lies below the surface (the opaque depth, read back at this pixel, against the surface's),
// two trains of ripples moving with time tilting the normal, a glint of the sun off them, and fog.
const char* const kWaterFragment =
    "#version 330 core\n"
    "in vec3 vWorld;\n"
    "in vec3 vNormal;\n"
    "in vec2 vUv;\n"
    "in vec4 vColor;\n"
    "out vec4 fragColor;\n"
    "uniform vec4 uColor;\n" /* shallow */
    "uniform vec4 uDeepColor;\n"
    "uniform vec4 uWater;\n" /* depth fade (m), wave scale (slope), wave speed (m/s), time (s) */
    "uniform sampler2D uSceneDepth;\n"
    "uniform vec3 uDepthRange;\n" /* the camera's near and far clip, 1 when orthographic */
    "uniform vec3 uCameraForward;\n"
    "uniform vec3 uAmbient;\n"
    "uniform vec3 uSunDirection;\n"
    "uniform vec3 uSunColor;\n" VANTAGE_FOG_GLSL
    "float viewDepth(float d) {\n"
    "  float n = uDepthRange.x, f = uDepthRange.y;\n"
    "  if (uDepthRange.z > 0.5) return n + d * (f - n);\n"
    "  return 2.0 * n * f / ((f + n) - (d * 2.0 - 1.0) * (f - n));\n"
    "}\n"
    /* The slope of a train of ripples of the wavelength moving along dir. */
    "vec2 ripple(vec2 p, vec2 dir, float wavelength, float t) {\n"
    "  float k = 6.2831853 / wavelength;\n"
    "  return dir * cos(k * (dot(p, dir) - t));\n"
    "}\n"
    "void main() {\n"
    "  vec3 n = normalize(vNormal);\n"
    "  float t = uWater.w * uWater.z;\n"
    "  vec2 p = vWorld.xz;\n"
    "  vec2 slope = uWater.y * (ripple(p, vec2(0.8, 0.6), 2.3, t) +\n"
    "                           0.6 * ripple(p, vec2(-0.45, 0.89), 1.1, 1.3 * t));\n"
    "  vec3 wn = normalize(n + vec3(-slope.x, 0.0, -slope.y));\n"
    "  float below = uWater.x;\n" /* nothing opaque behind: as deep as it gets */
    "  float scene = texelFetch(uSceneDepth, ivec2(gl_FragCoord.xy), 0).r;\n"
    "  if (scene < 1.0) {\n"
    "    float surfaceZ = dot(vWorld - uCameraPosition, uCameraForward);\n"
    "    float sceneZ = viewDepth(scene);\n"
    "    vec3 under = uDepthRange.z > 0.5 ? vWorld + uCameraForward * (sceneZ - surfaceZ)\n"
    "                                     : uCameraPosition + (vWorld - uCameraPosition) * (sceneZ / surfaceZ);\n"
    "    below = max(dot(vWorld - under, n), 0.0);\n"
    "  }\n"
    "  vec4 water = mix(uColor, uDeepColor, clamp(below / max(uWater.x, 1e-3), 0.0, 1.0));\n"
    "  vec3 toEye = normalize(uCameraPosition - vWorld);\n"
    "  float glint = pow(max(dot(wn, normalize(toEye - uSunDirection)), 0.0), 400.0) * 2.0;\n"
    "  float fresnel = pow(1.0 - max(dot(toEye, wn), 0.0), 5.0) * 0.5;\n"
    "  vec3 lit = water.rgb * (uAmbient + uSunColor * max(dot(wn, -uSunDirection), 0.0));\n"
    "  vec3 sky = vec3(0.72, 0.8, 0.88) * (uAmbient + uSunColor * 0.5);\n"
    "  vec3 c = mix(lit, sky, fresnel) + uSunColor * glint;\n"
    "  fragColor = vec4(applyFog(c), clamp(mix(water.a, 1.0, fresnel) + glint, 0.0, 1.0));\n"
    "}\n";

#undef VANTAGE_FOG_GLSL
#undef VANTAGE_TEXTURE_GLSL

// Uses the same matrix names and position slot as the surface programs, so casters can be drawn
// from the same meshes. The inner parentheses keep it to two matrix-by-vector products instead of
// multiplying the matrices for every vertex.
const char* const kShadowCasterVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uViewProjection;
void main() { gl_Position = uViewProjection * (uModel * vec4(aPosition, 1.0)); }
)";

// Depth only.
const char* const kShadowCasterFragment = R"(#version 330 core
void main() {}
)";

// Makes one triangle from gl_VertexID without vertex data: ids 0, 1 and 2 give (-1, -1), (3, -1)
// and (-1, 3), which covers the whole screen. It lies at depth 1, the far plane. The view
// direction is the far point minus the near point of the same pixel, which holds for perspective
// and orthographic cameras alike. It is left unnormalized here because only the raw difference
// interpolates linearly across the triangle; the fragment stage normalizes it.
const char* const kSkyVertex = R"(#version 330 core
uniform mat4 uInverseViewProjection;
out vec3 vDirection;
void main() {
  vec2 p = vec2((gl_VertexID << 1) & 2, gl_VertexID & 2) * 2.0 - 1.0;
  vec4 far = uInverseViewProjection * vec4(p, 1.0, 1.0);
  vec4 near = uInverseViewProjection * vec4(p, -1.0, 1.0);
  vDirection = far.xyz / far.w - near.xyz / near.w;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// From the ground colour below the horizon through a bright haze to the tint overhead, with the
// sun's disc; exposure scales it all.
const char* const kSkyFragment = R"(#version 330 core
in vec3 vDirection;
out vec4 fragColor;
uniform vec4 uSkyTint;
uniform vec4 uGround;
uniform float uExposure;
uniform float uSunSize;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
void main() {
  vec3 d = normalize(vDirection);
  vec3 zenith = uSkyTint.rgb * vec3(0.55, 0.75, 1.1);
  vec3 horizon = mix(vec3(0.85, 0.88, 0.92), uSkyTint.rgb, 0.35);
  vec3 sky = d.y >= 0.0 ? mix(horizon, zenith, pow(d.y, 0.5)) : mix(horizon, uGround.rgb, clamp(-d.y * 8.0, 0.0, 1.0));
  float sun = dot(d, -uSunDirection);
  float disc = smoothstep(cos(uSunSize * 2.0), cos(uSunSize * 1.5), sun);
  sky += uSunColor * disc * step(0.0, d.y + 0.05);
  fragColor = vec4(sky * uExposure * 0.8, 1.0);
}
)";

}  // namespace Engine::Gl
