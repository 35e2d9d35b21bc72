#pragma once
// What can stand at a data file's path and still not be read, for the tests of the readers of
// outside data: each way puts it at the path and names the reason the read gives.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace TestSupport {

struct UnreadableFile {
  const char* name;
  const char* reason;  // a part of the error the read gives
  // Puts it at the path (whose folder exists).
  void (*make)(const std::filesystem::path& path);
};

// A folder, a FIFO, a link to itself and, unless the tests run as root (whom modes do not bind), a
// file of mode 000.
inline std::vector<UnreadableFile> UnreadableFiles() {
  std::vector<UnreadableFile> ways{
      {"a folder", "not a regular file", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
      {"a FIFO", "not a regular file", [](const std::filesystem::path& p) { ::mkfifo(p.c_str(), 0600); }},
      {"a link to itself", "Too many levels of symbolic links",
       [](const std::filesystem::path& p) { std::filesystem::create_symlink(p.filename(), p); }},
  };
  if (::geteuid() != 0)
    ways.push_back({"a file of mode 000", "Permission denied", [](const std::filesystem::path& p) {
                      std::ofstream(p) << "{}";
                      std::filesystem::permissions(p, std::filesystem::perms::none);
                    }});
  return ways;
}

}  // namespace TestSupport
