/*
 * Keeps two process-wide tables, shaders by name and integer ids for property names, and builds
 * materials on top of them. A material stores its values in maps keyed by property id, so a name
 * goes through the property table before a value is looked up. SetShader seeds those maps from the
 * shader's defaults, and afterwards the value getters read the maps alone. Each table has its own
 * mutex; a material's maps have none, so sharing one between threads needs outside locking.
 */
#include "engine/render/Material.h"

#include <mutex>
#include <unordered_map>

namespace Engine {
namespace {

// An id is an index into names, and ids maps the text back to it. Both grow together and nothing
// is removed, which keeps ids valid for the whole run.
struct PropertyTable {
  std::mutex mutex;
  std::unordered_map<std::string, int> ids;
  std::vector<std::string> names;
};

PropertyTable& Properties() {
  static PropertyTable table;
  return table;
}

struct ShaderTable {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<Shader>, std::less<>> shaders;
};

ShaderTable& Shaders() {
  // Runs once, on the first call, even if several threads arrive together. The shaders are added
  // without the mutex because the table can't be reached until this returns. It is never deleted,
  // so it stays usable while other statics are destroyed at exit.
  static ShaderTable* table = [] {
    auto* t = new ShaderTable;
    auto add = [t](std::string name, int queue, Shader::Defaults d) {
      t->shaders[name] = std::make_shared<Shader>(name, queue, std::move(d));
    };
    Shader::Defaults lit;
    lit.colors["_Color"] = Color::White();
    lit.colors["_EmissionColor"] = Color::Black();
    lit.floats["_Glossiness"] = 0.5f;
    lit.floats["_Metallic"] = 0;
    lit.textures = {"_MainTex", "_BumpMap"};
    add("Standard", RenderQueue::Geometry, lit);
    Shader::Defaults unlitColor;
    unlitColor.colors["_Color"] = Color::White();
    add("Unlit/Color", RenderQueue::Geometry, unlitColor);
    Shader::Defaults unlitTexture;
    unlitTexture.textures = {"_MainTex"};
    add("Unlit/Texture", RenderQueue::Geometry, unlitTexture);
    // Sprites and unlit particles: a tint over one texture.
    Shader::Defaults tintedTexture;
    tintedTexture.colors["_Color"] = Color::White();
    tintedTexture.textures = {"_MainTex"};
    add("Sprites/Default", RenderQueue::Transparent, tintedTexture);
    Shader::Defaults sky;
    sky.colors["_SkyTint"] = Color(0.5f, 0.5f, 0.5f, 1);
    sky.colors["_GroundColor"] = Color(0.369f, 0.349f, 0.341f, 1);
    sky.floats["_Exposure"] = 1.3f;
    sky.floats["_SunSize"] = 0.04f;
    sky.floats["_AtmosphereThickness"] = 1;
    sky.floats["_Rotation"] = 0;
    add("Skybox/Procedural", RenderQueue::Background, sky);
    // add takes its defaults by value, so the earlier use left tintedTexture intact and it can
    // serve again here.
    add("Particles/Standard Unlit", RenderQueue::Transparent, tintedTexture);
    // Open water: a see-through surface tinted from "_Color" where it is shallow to "_DeepColor"
    // once "_DepthFade" metres of water lie below it, its ripples moving with time.
    Shader::Defaults water;
    water.colors["_Color"] = Color(0.20f, 0.45f, 0.55f, 0.55f);
    water.colors["_DeepColor"] = Color(0.04f, 0.16f, 0.26f, 0.9f);
    water.floats["_DepthFade"] = 3;
    water.floats["_WaveScale"] = 0.35f;
    water.floats["_WaveSpeed"] = 0.6f;
    add("Water", RenderQueue::Transparent, water);
    Shader::Defaults error;
    error.colors["_Color"] = Color(1, 0, 1, 1);
    add("Hidden/InternalError", RenderQueue::Geometry, error);
    return t;
  }();
  return *table;
}

}  // namespace

Shader::Shader(std::string name, int renderQueue, Defaults defaults)
    : name_(std::move(name)), renderQueue_(renderQueue), defaults_(std::move(defaults)) {}

std::shared_ptr<Shader> Shader::Find(std::string_view name) {
  ShaderTable& t = Shaders();
  std::lock_guard lock(t.mutex);
  auto it = t.shaders.find(name);
  return it == t.shaders.end() ? nullptr : it->second;
}

std::shared_ptr<Shader> Shader::Register(std::string name, int renderQueue, Defaults defaults) {
  // The name is copied here because it is moved into the table's key below.
  auto shader = std::make_shared<Shader>(name, renderQueue, std::move(defaults));
  ShaderTable& t = Shaders();
  std::lock_guard lock(t.mutex);
  // Materials that hold a replaced shader keep it alive through their own handle and go on using
  // it; only later Find calls see the new one.
  t.shaders[std::move(name)] = shader;
  return shader;
}

int Shader::PropertyToID(std::string_view name) {
  PropertyTable& t = Properties();
  std::lock_guard lock(t.mutex);
  // The next id is the number of names so far: the first name gets 0, the second 1. For a known
  // name nothing is inserted and its old id is returned.
  auto [it, added] = t.ids.try_emplace(std::string(name), static_cast<int>(t.names.size()));
  if (added) t.names.emplace_back(name);
  return it->second;
}

std::string Shader::IDToProperty(int id) {
  PropertyTable& t = Properties();
  std::lock_guard lock(t.mutex);
  return id >= 0 && id < static_cast<int>(t.names.size()) ? t.names[static_cast<std::size_t>(id)] : std::string();
}

bool Shader::HasProperty(int id) const {
  // Defaults are keyed by name, so the id is turned back into text first. IDToProperty releases
  // the mutex before returning, so the lookups below run without it.
  std::string name = IDToProperty(id);
  if (name.empty()) return false;
  if (defaults_.colors.count(name) || defaults_.floats.count(name) || defaults_.vectors.count(name)) return true;
  for (const auto& t : defaults_.textures)
    if (t == name) return true;
  return false;
}

Material::Material(std::shared_ptr<Shader> shader) {
  // SetShader ignores null, so the fallback has to be chosen here, or shader_ would still be null
  // on the next line.
  SetShader(shader ? std::move(shader) : Shader::Find("Hidden/InternalError"));
  name_ = shader_->Name();
}

std::shared_ptr<Material> Material::Create(std::string_view shaderName) {
  return std::make_shared<Material>(Shader::Find(shaderName));
}

void Material::SetShader(std::shared_ptr<Shader> shader) {
  if (!shader) return;
  shader_ = std::move(shader);
  const Shader::Defaults& d = shader_->PropertyDefaults();
  // try_emplace leaves existing values alone: a material whose "_Color" is red stays red under a
  // shader that defaults to white. Properties the new shader doesn't declare stay in the maps too.
  for (const auto& [name, value] : d.colors) colors_.try_emplace(Shader::PropertyToID(name), value);
  for (const auto& [name, value] : d.floats) floats_.try_emplace(Shader::PropertyToID(name), value);
  for (const auto& [name, value] : d.vectors) vectors_.try_emplace(Shader::PropertyToID(name), value);
  for (const auto& name : d.textures) textures_.try_emplace(Shader::PropertyToID(name), nullptr);
}

Color Material::GetColor(int id) const {
  auto it = colors_.find(id);
  return it == colors_.end() ? Color::Clear() : it->second;
}

float Material::GetFloat(int id) const {
  auto it = floats_.find(id);
  return it == floats_.end() ? 0.0f : it->second;
}

Vector4 Material::GetVector(int id) const {
  auto it = vectors_.find(id);
  if (it != vectors_.end()) return it->second;
  // A colour property read as a vector, as shaders see both the same way.
  auto c = colors_.find(id);
  return c == colors_.end() ? Vector4{} : Vector4{c->second.r, c->second.g, c->second.b, c->second.a};
}

std::shared_ptr<Texture> Material::GetTexture(int id) const {
  auto it = textures_.find(id);
  return it == textures_.end() ? nullptr : it->second;
}

void Material::SetTextureScale(int id, Vector2 scale) {
  // The entry starts as no tiling and no shift, so setting scale (2, 3) first stores (2, 3, 0, 0),
  // and a later offset (0.5, 0) makes it (2, 3, 0.5, 0).
  auto [it, added] = textureTransforms_.try_emplace(id, Vector4{1, 1, 0, 0});
  it->second.x = scale.x;
  it->second.y = scale.y;
}

Vector2 Material::GetTextureScale(int id) const {
  auto it = textureTransforms_.find(id);
  return it == textureTransforms_.end() ? Vector2{1, 1} : Vector2{it->second.x, it->second.y};
}

void Material::SetTextureOffset(int id, Vector2 offset) {
  auto [it, added] = textureTransforms_.try_emplace(id, Vector4{1, 1, 0, 0});
  it->second.z = offset.x;
  it->second.w = offset.y;
}

Vector2 Material::GetTextureOffset(int id) const {
  auto it = textureTransforms_.find(id);
  return it == textureTransforms_.end() ? Vector2{} : Vector2{it->second.z, it->second.w};
}

bool Material::HasProperty(int id) const {
  // A texture slot that holds null still counts. The shader is asked as well because
  // CopyPropertiesFrom can swap in maps that lack this shader's defaults.
  return colors_.count(id) || floats_.count(id) || vectors_.count(id) || textures_.count(id) ||
         shader_->HasProperty(id);
}

void Material::DisableKeyword(std::string_view keyword) {
  auto it = keywords_.find(keyword);
  if (it != keywords_.end()) keywords_.erase(it);
}

// Replaces the maps outright instead of merging, so properties set only on this material are gone
// afterwards. Textures are shared with the other material, not duplicated.
void Material::CopyPropertiesFrom(const Material& other) {
  colors_ = other.colors_;
  floats_ = other.floats_;
  vectors_ = other.vectors_;
  textures_ = other.textures_;
  textureTransforms_ = other.textureTransforms_;
  keywords_ = other.keywords_;
  renderQueue_ = other.renderQueue_;
}

int Material::ColorId() {
  // Looked up once and then kept, so later calls skip the property table and its mutex.
  static const int id = Shader::PropertyToID("_Color");
  return id;
}

int Material::MainTexId() {
  static const int id = Shader::PropertyToID("_MainTex");
  return id;
}

}  // namespace Engine
