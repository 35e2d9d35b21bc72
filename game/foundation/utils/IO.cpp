/*
 * Reads, writes, copies and deletes files and folders by path, and takes file names apart. Read
 * and write errors the code detects itself leave through Fail as filesystem_error, the type the
 * standard calls throw, while several calls answer a missing file with false or nullopt. Deletion
 * judges a link by itself, so the link goes and its target stays. The name helpers work on the
 * text alone and do not touch the disk.
 */
#include "game/foundation/utils/IO.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

#include "engine/storage/DataFolder.h"

namespace Game::Character::Utils {

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const std::string& what, const fs::path& path, std::errc code = std::errc::io_error) {
  throw fs::filesystem_error(what, path, std::make_error_code(code));
}

bool IsLinkOrFile(const fs::path& p) {
  // symlink_status does not follow links, so a link to a folder counts as a link and is not
  // entered. A missing path also answers true, being no folder.
  const fs::file_status s = fs::symlink_status(p);
  return fs::is_symlink(s) || !fs::is_directory(s);
}

// Folders first, deepest first, so each is empty when removed.
void RemoveTree(const fs::path& folder) {
  // Files and links go in this pass, subfolders in the next through their own calls, and the
  // folder last, because remove refuses one that still has entries.
  for (const auto& entry : fs::directory_iterator(folder))
    if (IsLinkOrFile(entry.path())) fs::remove(entry.path());
  for (const auto& entry : fs::directory_iterator(folder))
    if (!IsLinkOrFile(entry.path())) RemoveTree(entry.path());
  fs::remove(folder);
}

// A path ending in a slash gives an empty name. Only '/' separates, so paths with backslashes need
// ConvertFileSeparators first.
std::string_view LastElement(std::string_view path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

std::optional<std::string> IO::ReadTextFile(const std::string& absolutPath, std::uint64_t maxBytes) {
  if (!fs::is_regular_file(absolutPath)) return std::nullopt;
  std::string error;
  auto text = Engine::ReadWholeFile(absolutPath, &error, maxBytes);
  // Only a failure that carries a message throws; one without reaches the caller as nullopt.
  if (!text && !error.empty()) Fail("cannot read: " + error, absolutPath);
  return text;
}

void IO::WriteTextFile(const std::string& absolutPath, std::string_view content) {
  std::string error;
  if (!Engine::WriteFileAtomically(absolutPath, content, &error)) Fail("cannot write: " + error, absolutPath);
}

void IO::WriteBinaryFile(const std::string& path, std::span<const std::uint8_t> bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out) Fail("cannot open for writing", path);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last buffered bytes, so the test below also catches a late failure such as
  // a full disk; the destructor would hide it.
  out.close();
  if (!out) Fail("cannot write", path);
}

bool IO::FileExists(const std::string& path) { return fs::is_regular_file(path); }

bool IO::DeleteFile(const std::string& absolutPath) {
  const fs::file_status s = fs::symlink_status(absolutPath);
  // Accepting links lets a dangling one be deleted too; folders and missing paths answer false.
  if (!fs::is_regular_file(s) && !fs::is_symlink(s)) return false;
  return fs::remove(absolutPath);
}

void IO::DeleteDir(const std::string& absolutPath) {
  const fs::path p(absolutPath);
  // A missing path throws here, unlike in DeleteFile.
  if (!fs::exists(fs::symlink_status(p))) Fail("no such file or folder", p, std::errc::no_such_file_or_directory);
  if (IsLinkOrFile(p)) {
    fs::remove(p);
    return;
  }
  RemoveTree(p);
}

void IO::RenameFile(const std::string& absolutPath, const std::string& newName) {
  // The name is joined to the old parent folder, so one with a separator, such as "../b", would
  // move the file elsewhere.
  if (newName.empty() || newName == "." || newName == ".." || newName.find('/') != std::string::npos ||
      newName.find('\\') != std::string::npos || newName.find('\0') != std::string::npos)
    throw std::invalid_argument("RenameFile takes a plain file name, not '" + newName + "'");
  const fs::path from(absolutPath);
  fs::rename(from, from.parent_path() / newName);
}

bool IO::CopyFile(const std::string& src, const std::string& dst, bool overwrite) {
  if (!fs::is_regular_file(src)) return false;
  // Checked without following links, so even a dangling link counts as an existing destination.
  if (!overwrite && fs::exists(fs::symlink_status(dst))) return false;
  fs::copy_file(src, dst, overwrite ? fs::copy_options::overwrite_existing : fs::copy_options::none);
  return true;
}

void IO::CopyDirs(const std::string& sourceDirectory, const std::string& targetDirectory) {
  const fs::path source(sourceDirectory), target(targetDirectory);
  if (!fs::is_directory(target)) fs::create_directories(target);
  for (const auto& entry : fs::directory_iterator(source))
    if (entry.is_regular_file())
      fs::copy_file(entry.path(), target / entry.path().filename(), fs::copy_options::overwrite_existing);
  // Real subfolders follow by recursion, and links to folders are skipped. The loop above does
  // follow links to files and copies their content.
  for (const auto& entry : fs::directory_iterator(source))
    if (!IsLinkOrFile(entry.path())) CopyDirs(entry.path().string(), (target / entry.path().filename()).string());
}

std::string IO::GetFileName(std::string_view absolutPath) { return std::string(LastElement(absolutPath)); }

std::string IO::GetFileNameWithoutExtension(std::string_view absolutPath) {
  std::string_view name = LastElement(absolutPath);
  // Only the last dot cuts: "a.tar.gz" gives "a.tar", and ".profile" gives an empty string.
  const auto dot = name.find_last_of('.');
  return std::string(dot == std::string_view::npos ? name : name.substr(0, dot));
}

std::string IO::GetExtension(std::string_view absolutPath) {
  std::string_view name = LastElement(absolutPath);
  const auto dot = name.find_last_of('.');
  // A name that ends in a dot has no extension; otherwise the dot stays in the result, so
  // "Photo.PNG" gives ".png".
  if (dot == std::string_view::npos || dot + 1 == name.size()) return {};
  std::string ext(name.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext;
}

std::string IO::ConvertFileSeparators(std::string_view path) {
  std::string out(path);
  std::replace(out.begin(), out.end(), '\\', '/');
  return out;
}

}  // namespace Game::Character::Utils
