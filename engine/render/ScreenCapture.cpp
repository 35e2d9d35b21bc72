/*
 * Turns the backend's last frame into a PNG file. CaptureScreenshot reads the frame, checks its
 * enlarged size, scales it up and passes it to WritePng, which encodes in memory, writes a
 * temporary file and renames it into place. CaptureScreenshot reports failures through Fail, which
 * logs them; WritePng called directly only fills in its error argument.
 */
#include "engine/render/ScreenCapture.h"

#include <stb/stb_image_write.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/RenderSystem.h"

namespace Engine {
namespace {

// The encoder's write callback; context is the vector to fill. It appends, so the bytes may come
// in more than one piece.
void Collect(void* context, void* data, int size) {
  auto* out = static_cast<std::vector<unsigned char>*>(context);
  const auto* bytes = static_cast<const unsigned char*>(data);
  out->insert(out->end(), bytes, bytes + size);
}

CaptureResult Fail(const std::string& path, std::string reason) {
  CaptureResult r;
  r.path = path;
  r.error = std::move(reason);
  // The log reads r.error because reason has been moved from.
  Log::Warning("Screenshot not saved to '{0}': {1}", path, r.error);
  return r;
}

}  // namespace

bool ScreenCapture::WritePng(const PixelImage& image, const std::string& path, std::string& error) {
  // The encoder gets a bare pointer and trusts the sizes, so a short buffer would be read past its
  // end: 2 x 2 pixels need exactly 16 bytes. Widening before the multiplication avoids int
  // overflow.
  if (image.Empty() ||
      image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
    error = "the picture is empty or its pixels do not match its size";
    return false;
  }
  std::vector<unsigned char> png;
  if (!stbi_write_png_to_func(Collect, &png, image.width, image.height, 4, image.rgba.data(), image.width * 4) ||
      png.empty()) {
    error = "the PNG encoder failed";
    return false;
  }
  const std::string temporary = path + ".part";
  std::FILE* f = std::fopen(temporary.c_str(), "wb");
  if (!f) {
    error = "cannot open '" + temporary + "' for writing: " + std::strerror(errno);
    return false;
  }
  bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
  // Saved before fclose, which may change errno.
  int writeErrno = errno;
  // The file is closed even after a short write, and a failed close counts as a failed write,
  // since buffered bytes may only be flushed then.
  written = (std::fclose(f) == 0) && written;
  if (!written) {
    error = "writing '" + temporary + "' failed: " + std::strerror(writeErrno ? writeErrno : errno);
    std::remove(temporary.c_str());
    return false;
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    error = "cannot move the picture into place at '" + path + "': " + ec.message();
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

CaptureResult ScreenCapture::CaptureScreenshot(const std::string& path, int superSize) {
  if (superSize < 1) superSize = 1;
  if (path.empty()) return Fail(path, "no file path given");

  RenderBackend* backend = nullptr;
  // With no current world this stands in, so the capture fails with the headless backend's reason.
  HeadlessBackend fallback;
  if (RenderSystem* s = RenderSystem::Current()) backend = &s->Backend();
  if (!backend) backend = &fallback;

  PixelImage frame;
  std::string reason;
  if (!backend->ReadFrame(frame, reason)) return Fail(path, reason.empty() ? "the backend gave no picture" : reason);
  if (frame.Empty()) return Fail(path, "the backend gave an empty picture");
  // Multiplied as long long so a huge superSize cannot overflow and slip under the limit. A 1920
  // wide frame passes at 8 (15360) and is refused at 9 (17280). The check comes before Upscaled,
  // so no oversized picture is allocated.
  if (static_cast<long long>(frame.width) * superSize > MaxSide ||
      static_cast<long long>(frame.height) * superSize > MaxSide)
    return Fail(path, "a " + std::to_string(frame.width * static_cast<long long>(superSize)) + "x" +
                          std::to_string(frame.height * static_cast<long long>(superSize)) +
                          " picture is larger than " + std::to_string(MaxSide) + " pixels a side");

  PixelImage picture = frame.Upscaled(superSize);
  if (!WritePng(picture, path, reason)) return Fail(path, reason);
  CaptureResult r;
  r.ok = true;
  r.path = path;
  r.width = picture.width;
  r.height = picture.height;
  Log::Debug("Screenshot {0}x{1} written to '{2}'", r.width, r.height, path);
  return r;
}

}  // namespace Engine
