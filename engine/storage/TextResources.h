#pragma once
// Text files shipped with the game under the project's content/ folder, read by relative path.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace Engine {

class TextResources {
 public:
  // The text of content/<path> ("data/x.json"); nothing when the file is missing or the path
  // would leave the content folder (that is logged as an error).
  static std::optional<std::string> Load(std::string_view path);

  // The content folder: $VANTAGE_CONTENT_DIR when set, else ../../content beside the executable
  // (build/bin/vantage), else the source tree's content/ the build was made from.
  static std::filesystem::path ContentRoot();
};

}  // namespace Engine
