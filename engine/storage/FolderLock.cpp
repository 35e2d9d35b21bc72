#include "engine/storage/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Engine {

FolderLock::FolderLock(const std::filesystem::path& folder) {
  const std::filesystem::path file = folder / FileName;
  // Without blocking: a FIFO in the lock file's place must not hold up the start.
  fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NONBLOCK, 0644);
  // A read-only folder may still hold the lock file of an earlier run; flock works on any open file.
  if (fd_ < 0) fd_ = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd_ < 0) {
    const int openError = errno;
    error_ = std::strerror(openError);
    // A lock file that is there but cannot be opened (another user's, a link loop) may well be
    // held: writing the store beside it could race another game. Only a missing one means no lock.
    struct stat entry {};
    if (::lstat(file.c_str(), &entry) == 0) {
      state_ = State::HeldByAnother;
      error_ = file.string() + " cannot be opened: " + error_;
    }
    return;
  }
  struct stat info {};
  if (::fstat(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
    // A folder or a FIFO where the lock file should be is no lock this game can take.
    error_ = file.string() + " is not a regular file";
    state_ = State::HeldByAnother;
    ::close(fd_);
    fd_ = -1;
    return;
  }
  int rc;
  while ((rc = ::flock(fd_, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {}
  if (rc == 0) {
    state_ = State::Held;
    return;
  }
  if (errno == EWOULDBLOCK) {
    state_ = State::HeldByAnother;
  } else {
    error_ = std::strerror(errno);
  }
  ::close(fd_);
  fd_ = -1;
}

FolderLock::~FolderLock() {
  // Closing the only descriptor of the open file releases the lock.
  if (fd_ >= 0) ::close(fd_);
}

}  // namespace Engine
