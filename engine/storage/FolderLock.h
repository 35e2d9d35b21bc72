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
    Held,           // this object holds the lock
    HeldByAnother,  // another process (or another FolderLock in this one) holds it
    Unavailable,    // no lock file could be opened (a read-only or missing folder); see Error()
  };
  static constexpr const char* FileName = "vantage.lock";

  explicit FolderLock(const std::filesystem::path& folder);
  ~FolderLock();
  FolderLock(const FolderLock&) = delete;
  FolderLock& operator=(const FolderLock&) = delete;

  State GetState() const { return state_; }
  const std::string& Error() const { return error_; }

 private:
  int fd_ = -1;
  State state_ = State::Unavailable;
  std::string error_;
};

}  // namespace Engine
