/*
 * Maps relative paths onto one process-wide folder, and reads and replaces whole files through
 * POSIX calls. Text access checks the path first, joins it to the current folder, then hands the
 * full path to the free functions at the end, which know nothing of the folder. Those return
 * failures as text, and the callers above them decide whether to log it or pass it on. The only
 * shared state is the folder override, guarded by a mutex, and the counter that names temporary
 * files.
 */
#include "engine/storage/DataFolder.h"

#include "engine/core/Log.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

namespace Engine {
namespace fs = std::filesystem;

namespace {

// The mutex guards the override; an empty override means the default folder applies.
struct FolderState {
  std::mutex mutex;
  fs::path override;
};

// Built on first use, which C++ makes thread-safe, so it also works during the start-up of other
// static objects.
FolderState& State() {
  static FolderState state;
  return state;
}

std::string ErrnoText(int error) { return std::strerror(error); }

// HOME wins over the password database. The entry's strings live in the local buffer, so the
// folder is copied into the returned path before the buffer goes. Empty when neither source gives
// a folder.
fs::path HomeFolder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* result = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 && result && result->pw_dir)
    return result->pw_dir;
  return {};
}

// Owns one descriptor, with a negative value meaning none. Copying is barred because two owners
// would close the same number twice.
class FileDescriptor {
 public:
  explicit FileDescriptor(int fd) : fd_(fd) {}
  ~FileDescriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  int Get() const { return fd_; }
  // Close reports errors that a plain destructor would swallow (delayed write errors on NFS).
  int Close() {
    int fd = fd_;
    // Cleared before closing so the destructor cannot close the number again, when it might
    // already belong to another file.
    fd_ = -1;
    return ::close(fd);
  }

 private:
  int fd_;
};

// A write may take only part of the text: if 4 of 10 bytes go out, the loop continues with the
// other 6. On false, errno still holds the reason for the caller.
bool WriteAll(int fd, std::string_view text) {
  const char* data = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, data, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

void SetError(std::string* error, std::string text) {
  if (error) *error = std::move(text);
}

}  // namespace

fs::path DataFolder::DefaultPath() {
  // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
  if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return fs::path(xdg) / "vantage";
  // With no home folder known, data goes under the working directory.
  fs::path home = HomeFolder();
  if (home.empty()) return fs::current_path() / "vantage-data";
  return home / ".local" / "share" / "vantage";
}

void DataFolder::SetPath(fs::path folder) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.override = std::move(folder);
}

fs::path DataFolder::Path() {
  fs::path folder;
  {
    // Only the copy is made under the lock; the file system work below runs outside it.
    auto& s = State();
    std::lock_guard lock(s.mutex);
    folder = s.override;
  }
  if (folder.empty()) folder = DefaultPath();
  std::error_code ec;
  if (!fs::is_directory(folder, ec)) {
    // A failure is logged but the path is still returned, so later opens in it fail with their own
    // errors.
    fs::create_directories(folder, ec);
    if (ec) Log::Error("DataFolder: cannot create {0}: {1}", folder.string(), ec.message());
  }
  return folder;
}

// Compares whole parts between slashes, so "a/../b" is refused while "a..b" passes.
bool DataFolder::IsSafeRelativePath(std::string_view relativePath) {
  if (relativePath.empty() || relativePath.front() == '/') return false;
  // The system calls take C strings, which would end at the NUL and name a different file from the
  // one checked.
  if (relativePath.find('\0') != std::string_view::npos) return false;
  size_t start = 0;
  while (start <= relativePath.size()) {
    size_t end = relativePath.find('/', start);
    if (end == std::string_view::npos) end = relativePath.size();
    if (relativePath.substr(start, end - start) == "..") return false;
    start = end + 1;
  }
  return true;
}

fs::path DataFolder::Resolve(std::string_view relativePath) {
  if (!IsSafeRelativePath(relativePath)) {
    Log::Error("DataFolder: refused path \"{0}\": it must be relative and stay inside the data folder",
               std::string(relativePath));
    return {};
  }
  return Path() / fs::path(relativePath);
}

std::optional<std::string> DataFolder::ReadText(std::string_view relativePath, std::uint64_t maxBytes,
                                                std::string* error) {
  // Cleared first, so empty text in it afterwards means the file was missing or the path refused,
  // not that reading failed.
  if (error) error->clear();
  fs::path file = Resolve(relativePath);
  if (file.empty()) return std::nullopt;
  return ReadFileOrReport(file, maxBytes, error, "DataFolder");
}

std::optional<std::string> ReadFileOrReport(const fs::path& file, std::uint64_t maxBytes, std::string* error,
                                            std::string_view who) {
  std::string reason;
  auto text = ReadWholeFile(file, &reason, maxBytes);
  // No text and no reason means the file is missing, which is not reported.
  if (!text && !reason.empty()) {
    std::string message = "cannot read " + file.string() + ": " + reason;
    if (error)
      *error = std::move(message);
    else
      Log::Error("{0}: {1}", who, message);
  }
  return text;
}

bool DataFolder::WriteText(std::string_view relativePath, std::string_view text) {
  fs::path file = Resolve(relativePath);
  if (file.empty()) return false;
  std::error_code ec;
  // The result is not checked here, because a missing folder makes the write below fail and that
  // is logged.
  fs::create_directories(file.parent_path(), ec);
  std::string error;
  if (!WriteFileAtomically(file, text, &error)) {
    Log::Error("DataFolder: cannot write {0}: {1}", file.string(), error);
    return false;
  }
  return true;
}

// Unlike Resolve, it answers false for a refused path without logging. Folders count as existing
// too.
bool DataFolder::Exists(std::string_view relativePath) {
  if (!IsSafeRelativePath(relativePath)) return false;
  std::error_code ec;
  return fs::exists(Path() / fs::path(relativePath), ec);
}

std::optional<std::string> ReadWholeFile(const fs::path& file, std::string* error, std::uint64_t maxBytes) {
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (fd.Get() < 0) {
    // A missing file is an ordinary answer, not an error.
    if (errno != ENOENT) SetError(error, ErrnoText(errno));
    return std::nullopt;
  }
  struct stat info {};
  // Queries the open descriptor rather than the path, so the answers concern the very file being
  // read.
  if (::fstat(fd.Get(), &info) != 0) {
    SetError(error, ErrnoText(errno));
    return std::nullopt;
  }
  if (!S_ISREG(info.st_mode)) {
    SetError(error, "it is not a regular file");
    return std::nullopt;
  }
  auto overCap = [&] {
    SetError(error, "it is larger than the " + std::to_string(maxBytes) + "-byte cap for such a file");
    return std::nullopt;
  };
  // Refuses a large file before reading any of it. A file of exactly maxBytes is accepted.
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) return overCap();
  std::string text;
  text.reserve(static_cast<std::size_t>(info.st_size));
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      SetError(error, ErrnoText(errno));
      return std::nullopt;
    }
    if (n == 0) break;
    // The file may grow while it is read.
    if (text.size() + static_cast<std::size_t>(n) > maxBytes) return overCap();
    text.append(buffer, static_cast<std::size_t>(n));
  }
  return text;
}

bool WriteFileAtomically(const fs::path& file, std::string_view text, std::string* error) {
  static std::atomic<unsigned> counter{0};
  // The temporary file sits beside its target because rename cannot cross file systems.
  fs::path temp = file;
  // The process id and counter keep concurrent writers apart; O_EXCL makes the open fail if the
  // name is already taken.
  temp += ".tmp-" + std::to_string(::getpid()) + "-" + std::to_string(counter++);

  FileDescriptor fd(::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
  if (fd.Get() < 0) {
    SetError(error, "cannot create " + temp.string() + ": " + ErrnoText(errno));
    return false;
  }
  auto fail = [&](const std::string& what) {
    // The reason is taken from errno before unlink can overwrite it.
    SetError(error, what + ": " + ErrnoText(errno));
    ::unlink(temp.c_str());
    return false;
  };
  if (!WriteAll(fd.Get(), text)) return fail("write failed");
  // Must come before the rename, or after a crash the final name could refer to contents that
  // never reached the disk.
  if (::fsync(fd.Get()) != 0) return fail("fsync failed");
  if (fd.Close() != 0) return fail("close failed");
  if (::rename(temp.c_str(), file.c_str()) != 0) return fail("rename failed");

  // The rename itself is durable only once the folder's entry is on disk.
  fs::path parent = file.parent_path();
  // A bare file name has no parent part, so its folder is the working directory.
  if (parent.empty()) parent = ".";
  FileDescriptor dir(::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  // Best effort: the new file is already in place, so a failure here does not change the result.
  if (dir.Get() >= 0) ::fsync(dir.Get());
  return true;
}

}  // namespace Engine
