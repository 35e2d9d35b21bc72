#pragma once
// Plain file access by absolute path, for the camera parameter files and tools. Failures of the file
// system (no permission, a missing folder, a full disk) are thrown as std::filesystem errors;
// only a missing file read as text is answered with nothing. No call runs a shell, and a new name
// given to RenameFile must be a plain file name, so no call reaches a place its caller did not name.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/storage/DataFolder.h"

namespace Game::Character::Utils {

class IO {
 public:
  // The whole file, or nothing when it does not exist or is no regular file (a FIFO in its place is
  // not waited on). A file over maxBytes, the cap of its kind, is thrown as an error naming the cap.
  static std::optional<std::string> ReadTextFile(const std::string& absolutPath,
                                                 std::uint64_t maxBytes = Engine::kDefaultReadCap);
  // Creates or replaces the file; a reader sees the old text or the new, never half of it.
  static void WriteTextFile(const std::string& absolutPath, std::string_view content);
  static void WriteBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes);
  static bool FileExists(const std::string& path);
  // True when the file existed (and is now gone).
  static bool DeleteFile(const std::string& absolutPath);
  // A file of that path, or else the folder with everything in it. Links inside are removed as
  // links: what they point at is left alone.
  static void DeleteDir(const std::string& absolutPath);
  // Moves the file to its folder + "/" + newName. A name with a separator, "." or ".." is refused
  // with std::invalid_argument.
  static void RenameFile(const std::string& absolutPath, const std::string& newName);
  // False when the source is missing, or the target exists and overwrite is off.
  static bool CopyFile(const std::string& src, const std::string& dst, bool overwrite);
  // Copies the tree, replacing files that exist; links to folders are not followed.
  static void CopyDirs(const std::string& sourceDirectory, const std::string& targetDirectory);

  static std::string GetFileName(std::string_view absolutPath);
  static std::string GetFileNameWithoutExtension(std::string_view absolutPath);
  // With its dot, in lower case; empty when there is none.
  static std::string GetExtension(std::string_view absolutPath);
  static std::string ConvertFileSeparators(std::string_view path);
};

}  // namespace Game::Character::Utils
