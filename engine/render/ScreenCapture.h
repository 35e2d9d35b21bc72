#pragma once
// Saving the frame that the current backend drew as a PNG file.
#include <string>

#include "engine/render/Texture.h"

namespace Engine {

struct CaptureResult {
  bool ok = false;
  std::string path;
  int width = 0;
  int height = 0;
  std::string error;  // why nothing was saved
  explicit operator bool() const { return ok; }
};

class ScreenCapture {
 public:
  // The last frame at superSize times the screen's resolution (superSize below 1 counts as 1),
  // written to path. Failures (no picture, a bad size, a file that cannot be written) come back
  // with the reason and are logged as warnings; nothing is left at path then.
  static CaptureResult CaptureScreenshot(const std::string& path, int superSize = 1);
  // Writes the image as PNG, through a temporary file beside it, so a failed write never leaves
  // a half-written picture at path. False with the reason.
  static bool WritePng(const PixelImage& image, const std::string& path, std::string& error);
  // Largest side of a capture, so a wild superSize cannot ask for gigabytes.
  static constexpr int MaxSide = 16384;
};

}  // namespace Engine
