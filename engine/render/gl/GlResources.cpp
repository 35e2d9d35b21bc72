/*
 * Turns engine meshes, textures and vertex lists into GL objects that can be drawn. Both caches
 * key entries by the source's address and keep a weak reference and a version beside each. Get
 * uploads when the version differs or the address has a new owner, and Sweep deletes the GL
 * objects of expired sources. The vertex arrays of cached meshes and of the stream buffer share
 * one layout, set by DescribeVertex. Constructors, destructors, Get and Sweep may all issue GL
 * calls, so the context must be current for each, including at teardown.
 */
#include "engine/render/gl/GlResources.h"

#include <cstddef>

#include "engine/render/gl/GlProgram.h"

namespace Engine::Gl {
namespace {

// Needs the target vertex array and its vertex buffer bound, since GL records both in the
// attribute pointers. With 4-byte floats the offsets are 0, 12, 24 and 32 and the stride is 48.
void DescribeVertex() {
  auto attribute = [](GLuint slot, GLint size, std::size_t offset) {
    glEnableVertexAttribArray(slot);
    glVertexAttribPointer(slot, size, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<const void*>(offset));
  };
  attribute(kPosition, 3, offsetof(Vertex, position));
  attribute(kNormal, 3, offsetof(Vertex, normal));
  attribute(kUv, 2, offsetof(Vertex, uv));
  attribute(kColor, 4, offsetof(Vertex, color));
}

void Release(GpuMesh& m) {
  if (m.ibo) glDeleteBuffers(1, &m.ibo);
  if (m.vbo) glDeleteBuffers(1, &m.vbo);
  if (m.vao) glDeleteVertexArrays(1, &m.vao);
  // Zeroed names make a later Fill generate new objects instead of using deleted ones.
  m = {};
}

void Fill(GpuMesh& gpu, const Mesh& source) {
  // A mesh without normals is lit by its faces' normals.
  const Mesh* mesh = &source;
  Mesh withNormals;
  // The loop below indexes normals without a bounds check, so there must be one per vertex. They
  // are computed on a copy, which leaves the caller's mesh as it was.
  if (source.Normals().size() != source.Vertices().size()) {
    withNormals = source;
    withNormals.RecalculateNormals();
    mesh = &withNormals;
  }
  const auto& pos = mesh->Vertices();
  const auto& nrm = mesh->Normals();
  const auto& uv = mesh->UV();
  const auto& col = mesh->Colors();
  std::vector<Vertex> vertices(pos.size());
  for (std::size_t i = 0; i < pos.size(); ++i) {
    Vertex& v = vertices[i];
    // Missing texture coordinates become zero and missing colours white, so short arrays are
    // allowed for these two.
    v = MakeVertex(pos[i], i < uv.size() ? uv[i] : Vector2{}, i < col.size() ? col[i] : Color::White(), nrm[i]);
  }
  std::vector<GLuint> indices(mesh->Triangles().begin(), mesh->Triangles().end());
  // Names are generated once, so a changed mesh refills the same buffers.
  if (!gpu.vao) {
    glGenVertexArrays(1, &gpu.vao);
    glGenBuffers(1, &gpu.vbo);
    glGenBuffers(1, &gpu.ibo);
  }
  // The vertex array is bound first because it records both the attribute pointers and the index
  // buffer binding.
  glBindVertexArray(gpu.vao);
  glBindBuffer(GL_ARRAY_BUFFER, gpu.vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(Vertex)), vertices.data(),
               GL_STATIC_DRAW);
  DescribeVertex();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu.ibo);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(GLuint)), indices.data(),
               GL_STATIC_DRAW);
  gpu.indexCount = static_cast<GLsizei>(indices.size());
  // Unbound so that a later index buffer bind cannot alter this mesh's vertex array.
  glBindVertexArray(0);
}

}  // namespace

Vertex MakeVertex(Vector3 p, Vector2 uv, Color c, Vector3 n) {
  return Vertex{{p.x, p.y, p.z}, {n.x, n.y, n.z}, {uv.x, uv.y}, {c.r, c.g, c.b, c.a}};
}

MeshCache::~MeshCache() {
  for (auto& [key, e] : entries_) Release(e.gpu);
}

// The mesh must not be null. The reference points into the map, where it survives later insertions
// but not the Sweep that erases its entry.
const GpuMesh& MeshCache::Get(const std::shared_ptr<Mesh>& mesh) {
  Entry& e = entries_[mesh.get()];
  // The same address with another owner is another mesh.
  if (e.source.owner_before(mesh) || mesh.owner_before(e.source) || e.source.expired()) e.version = 0;
  // Version 0 marks an entry with nothing usable uploaded, so this relies on live meshes reporting
  // another number.
  if (e.version != mesh->Version()) {
    Fill(e.gpu, *mesh);
    e.source = mesh;
    e.version = mesh->Version();
  }
  return e.gpu;
}

void MeshCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      Release(it->second.gpu);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void UploadImage(GLuint texture, const PixelImage& image, bool mipmaps) {
  glBindTexture(GL_TEXTURE_2D, texture);
  const std::size_t row = static_cast<std::size_t>(image.width) * 4;
  std::vector<std::uint8_t> flipped(image.rgba.size());
  // Reverses the row order: in an image 3 rows high, row 0 goes to row 2 and row 1 stays.
  for (int y = 0; y < image.height; ++y)
    std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(y) * row), row,
                flipped.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(image.height - 1 - y) * row));
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, flipped.data());
  if (mipmaps) {
    // Smaller copies for surfaces seen from afar, which would otherwise shimmer as they move.
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  } else {
    // GL's default minifying filter expects mipmaps, and without them the texture would be
    // incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  SetWrap(texture, TextureWrapMode::Clamp);
}

void SetWrap(GLuint texture, TextureWrapMode mode) {
  glBindTexture(GL_TEXTURE_2D, texture);
  const GLint wrap = mode == TextureWrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
}

TextureCache::TextureCache() {
  glGenTextures(1, &white_);
  UploadImage(white_, PixelImage(1, 1, Color::White()));
}

TextureCache::~TextureCache() {
  for (auto& [key, e] : entries_) glDeleteTextures(1, &e.id);
  glDeleteTextures(1, &white_);
}

GLuint TextureCache::Get(const std::shared_ptr<Texture>& texture) {
  const PixelImage* pixels = nullptr;
  if (auto* t2 = dynamic_cast<const Texture2D*>(texture.get()))
    pixels = &t2->Pixels();
  else if (auto* rt = dynamic_cast<const RenderTexture*>(texture.get()))
    pixels = &rt->Pixels();
  // Returns before an entry is made, so null and empty textures add nothing to the map.
  if (!pixels || pixels->Empty()) return white_;
  Entry& e = entries_[texture.get()];
  if (e.source.owner_before(texture) || texture.owner_before(e.source) || e.source.expired()) e.version = 0;
  if (!e.id) glGenTextures(1, &e.id);
  if (e.version != texture->Version()) {
    UploadImage(e.id, *pixels, true);
    e.source = texture;
    e.version = texture->Version();
    // UploadImage has just clamped the texture. Recording that makes the next test put Repeat back
    // after a re-upload.
    e.wrap = TextureWrapMode::Clamp;
  }
  if (e.wrap != texture->WrapMode()) {
    SetWrap(e.id, texture->WrapMode());
    e.wrap = texture->WrapMode();
  }
  return e.id;
}

void TextureCache::Sweep() {
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (it->second.source.expired()) {
      glDeleteTextures(1, &it->second.id);
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

// The attribute pointers refer to the buffer's name, not its storage, so they stay valid when
// Upload reallocates.
StreamBuffer::StreamBuffer() {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  DescribeVertex();
  glBindVertexArray(0);
}

StreamBuffer::~StreamBuffer() {
  glDeleteBuffers(1, &vbo_);
  glDeleteVertexArrays(1, &vao_);
}

void StreamBuffer::Upload(const std::vector<Vertex>& vertices) {
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  const std::size_t bytes = vertices.size() * sizeof(Vertex);
  // Growth at least doubles: with room for 100 vertices (4800 bytes), a batch of 101 needs 4848
  // and gets 9600. Smaller batches reuse the storage and leave old data after their end, so draw
  // only the count just uploaded.
  if (bytes > capacity_) {
    capacity_ = std::max(bytes, capacity_ * 2);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_), nullptr, GL_STREAM_DRAW);
  }
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), vertices.data());
}

}  // namespace Engine::Gl
