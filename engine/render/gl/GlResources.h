#pragma once
// GPU copies of meshes and textures, made on first use and made again when the source's version
// changes; copies of sources that are gone are let go. Also the stream buffer that lines,
// sprites, particles and the interface are drawn from.
#include <epoxy/gl.h>

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

namespace Engine::Gl {

struct Vertex {
  float position[3];
  float normal[3];
  float uv[2];
  float color[4];
};

Vertex MakeVertex(Vector3 p, Vector2 uv, Color c, Vector3 normal = {0, 0, -1});

struct GpuMesh {
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
};

class MeshCache {
 public:
  ~MeshCache();
  const GpuMesh& Get(const std::shared_ptr<Mesh>& mesh);
  // Drops the copies of meshes that no longer exist.
  void Sweep();
  std::size_t Size() const { return entries_.size(); }

 private:
  struct Entry {
    std::weak_ptr<Mesh> source;
    std::uint64_t version = 0;
    GpuMesh gpu;
  };
  std::unordered_map<const Mesh*, Entry> entries_;
};

class TextureCache {
 public:
  TextureCache();
  ~TextureCache();
  // A texture without pixels of its own (or none) draws as white. Mipmapped, wrapped as it asks.
  GLuint Get(const std::shared_ptr<Texture>& texture);
  GLuint White() const { return white_; }
  void Sweep();

 private:
  struct Entry {
    std::weak_ptr<Texture> source;
    std::uint64_t version = 0;
    GLuint id = 0;
    TextureWrapMode wrap = TextureWrapMode::Clamp;
  };
  std::unordered_map<const Texture*, Entry> entries_;
  GLuint white_ = 0;
};

// Uploads pixels bottom row first, as GL samples them, with linear filtering (between mipmap levels
// too, when it makes them), clamped at the edges.
void UploadImage(GLuint texture, const PixelImage& image, bool mipmaps = false);
// Clamps or repeats the texture's samples outside 0..1 (it stays bound).
void SetWrap(GLuint texture, TextureWrapMode mode);

// One growing vertex buffer, refilled for each batch of per-frame geometry.
class StreamBuffer {
 public:
  StreamBuffer();
  ~StreamBuffer();
  // Binds the buffer's vertex array and fills it; draw with glDrawArrays(GL_TRIANGLES, 0, n).
  void Upload(const std::vector<Vertex>& vertices);

 private:
  GLuint vao_ = 0, vbo_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace Engine::Gl
