#pragma once
// Files shipped with the game under the project's content/ folder, read by relative path. Files
// made at build time (baked sounds) sit in the build tree's content folder, searched after it.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/storage/DataFolder.h"

namespace Engine {

class TextResources {
 public:
  // The text of content/<path> ("data/x.json"), read as ReadWholeFile reads, under the cap of its
  // kind of file. Nothing when the file is missing or the path would leave the content folder (that
  // is logged as an error). A file that cannot be read gives nothing and "cannot read <file>:
  // <reason>": in `error` when one is given, for the caller to log once with what it does instead,
  // else logged here.
  static std::optional<std::string> Load(std::string_view path, std::uint64_t maxBytes = kDefaultReadCap,
                                         std::string* error = nullptr);

  // The content folder: $VANTAGE_CONTENT_DIR when set, else ../../content beside the executable
  // (build/bin/vantage), else the source tree's content/ the build was made from.
  static std::filesystem::path ContentRoot();
  // The build tree's content folder: $VANTAGE_BUILD_CONTENT_DIR when set, else ../content beside
  // the executable (build/bin/vantage), else the one of the build this was made in.
  static std::filesystem::path BuildContentRoot();
  // The folders searched, in order: ContentRoot(), then BuildContentRoot().
  static std::vector<std::filesystem::path> ContentRoots();
  // The first <root>/<path> in ContentRoots() that exists, whatever it is (a FIFO or a folder there
  // is for the reader to refuse, not to pass over); nothing when none exists or the path is unsafe
  // (logged as an error).
  static std::optional<std::filesystem::path> Locate(std::string_view path);
};

}  // namespace Engine
