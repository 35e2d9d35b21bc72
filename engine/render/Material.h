#pragma once
// Shaders found by name, and materials: a shader with named colour, float, vector and texture
// properties and keywords. Materials are shared by handle; a renderer's per-object copy is made
// by Renderer::material().
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/math/Geometry.h"
#include "engine/render/Texture.h"

namespace Engine {

// Render queue bands, drawn in increasing order.
namespace RenderQueue {
inline constexpr int Background = 1000;
inline constexpr int Geometry = 2000;
inline constexpr int AlphaTest = 2450;
inline constexpr int Transparent = 3000;
inline constexpr int Overlay = 4000;
// The last opaque queue: those above it are drawn blended, back to front.
inline constexpr int LastOpaque = AlphaTest + 50;
}  // namespace RenderQueue

class Shader {
 public:
  // One value per property kind; a material made from the shader starts from these.
  struct Defaults {
    std::map<std::string, Color, std::less<>> colors;
    std::map<std::string, float, std::less<>> floats;
    std::map<std::string, Vector4, std::less<>> vectors;
    std::vector<std::string> textures;
  };

  // The shader registered under the name, or null. A few built-in shaders always exist:
  // "Standard", "Unlit/Color", "Unlit/Texture", "Sprites/Default", "Skybox/Procedural",
  // "Particles/Standard Unlit" and "Hidden/InternalError".
  static std::shared_ptr<Shader> Find(std::string_view name);
  // Adds or replaces a shader (content and the desktop backend register theirs).
  static std::shared_ptr<Shader> Register(std::string name, int renderQueue = RenderQueue::Geometry,
                                          Defaults defaults = {});
  // A stable id per property name for this run; the same name always gives the same id.
  static int PropertyToID(std::string_view name);
  // The name behind an id; empty for ids never handed out.
  static std::string IDToProperty(int id);

  const std::string& Name() const { return name_; }
  int RenderQueue() const { return renderQueue_; }
  const Defaults& PropertyDefaults() const { return defaults_; }
  bool HasProperty(int id) const;

  Shader(std::string name, int renderQueue, Defaults defaults);

 private:
  std::string name_;
  int renderQueue_;
  Defaults defaults_;
};

class Material {
 public:
  // A null shader falls back to "Hidden/InternalError", so a material always has one.
  explicit Material(std::shared_ptr<Shader> shader);
  // A copy of every property, keyword and the queue.
  Material(const Material& source) = default;
  Material& operator=(const Material&) = default;
  static std::shared_ptr<Material> Create(std::string_view shaderName);

  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::shared_ptr<Shader>& GetShader() const { return shader_; }
  // Keeps the properties already set; adds the new shader's defaults for the ones it declares.
  void SetShader(std::shared_ptr<Shader> shader);

  // "_Color" and "_MainTex", as most shaders name their main colour and picture.
  Color color() const { return GetColor(ColorId()); }
  void SetColor(Color c) { SetColor(ColorId(), c); }
  std::shared_ptr<Texture> mainTexture() const { return GetTexture(MainTexId()); }
  void SetMainTexture(std::shared_ptr<Texture> t) { SetTexture(MainTexId(), std::move(t)); }
  // How often "_MainTex" repeats across the mesh's UVs, and where it starts.
  Vector2 mainTextureScale() const { return GetTextureScale(MainTexId()); }
  void SetMainTextureScale(Vector2 scale) { SetTextureScale(MainTexId(), scale); }
  Vector2 mainTextureOffset() const { return GetTextureOffset(MainTexId()); }
  void SetMainTextureOffset(Vector2 offset) { SetTextureOffset(MainTexId(), offset); }

  // Reading a property that is neither set nor declared by the shader gives the kind's zero
  // (transparent black, 0, zero vector, no texture).
  void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  void SetColor(int id, Color c) { colors_[id] = c; }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Color GetColor(int id) const;
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetFloat(int id, float v) { floats_[id] = v; }
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  float GetFloat(int id) const;
  void SetInt(std::string_view name, int v) { SetFloat(name, static_cast<float>(v)); }
  int GetInt(std::string_view name) const { return static_cast<int>(GetFloat(name)); }
  void SetVector(std::string_view name, Vector4 v) { SetVector(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vector4 v) { vectors_[id] = v; }
  Vector4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Vector4 GetVector(int id) const;
  void SetTexture(std::string_view name, std::shared_ptr<Texture> t) {
    SetTexture(Shader::PropertyToID(name), std::move(t));
  }
  void SetTexture(int id, std::shared_ptr<Texture> t) { textures_[id] = std::move(t); }
  std::shared_ptr<Texture> GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  std::shared_ptr<Texture> GetTexture(int id) const;
  // A texture property's tiling (1, 1 until set) and offset (0, 0 until set): the UV it samples is
  // uv * scale + offset.
  void SetTextureScale(std::string_view name, Vector2 scale) { SetTextureScale(Shader::PropertyToID(name), scale); }
  void SetTextureScale(int id, Vector2 scale);
  Vector2 GetTextureScale(std::string_view name) const { return GetTextureScale(Shader::PropertyToID(name)); }
  Vector2 GetTextureScale(int id) const;
  void SetTextureOffset(std::string_view name, Vector2 offset) { SetTextureOffset(Shader::PropertyToID(name), offset); }
  void SetTextureOffset(int id, Vector2 offset);
  Vector2 GetTextureOffset(std::string_view name) const { return GetTextureOffset(Shader::PropertyToID(name)); }
  Vector2 GetTextureOffset(int id) const;
  // Set on this material or declared by its shader.
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  bool HasProperty(int id) const;

  void EnableKeyword(std::string_view keyword) { keywords_.emplace(keyword); }
  void DisableKeyword(std::string_view keyword);
  bool IsKeywordEnabled(std::string_view keyword) const { return keywords_.find(keyword) != keywords_.end(); }
  std::vector<std::string> ShaderKeywords() const { return {keywords_.begin(), keywords_.end()}; }

  // -1 means "the shader's queue".
  int renderQueue() const { return renderQueue_ >= 0 ? renderQueue_ : shader_->RenderQueue(); }
  void SetRenderQueue(int queue) { renderQueue_ = queue; }

  // Copies every property of the other material (not its shader or name).
  void CopyPropertiesFrom(const Material& other);

 private:
  static int ColorId();
  static int MainTexId();

  std::string name_;
  std::shared_ptr<Shader> shader_;
  std::map<int, Color> colors_;
  std::map<int, float> floats_;
  std::map<int, Vector4> vectors_;
  std::map<int, std::shared_ptr<Texture>> textures_;
  std::map<int, Vector4> textureTransforms_;  // scale in x, y; offset in z, w
  std::set<std::string, std::less<>> keywords_;
  int renderQueue_ = -1;
};

}  // namespace Engine
