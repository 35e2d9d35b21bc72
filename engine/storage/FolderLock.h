#pragma once
// An advisory lock (flock) on a folder, through a lock file inside it, held while the object lives.
// One data folder is one player's profile: a second game on the same folder finds it held and must
// not write there.
#include <filesystem>
#include <string>

namespace Engine {

class FolderLock {
 public:
  enum class State {
    Held,  // this object holds the lock
    // Another process (or another FolderLock in this one) holds it, or the lock file is there but
    // cannot be opened or is not a regular file (Error() says which): it may be held all the same.
    HeldByAnother,
    Unavailable,  // no lock file exists and none could be made (a read-only or missing folder); see Error()
  };
  static constexpr const char* FileName = "vantage.lock";

  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State GetState() const { return state_; }
  // Why the lock could not be taken; empty when it is held, or held by another game's flock.
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string error_;
};

}  // namespace Engine
