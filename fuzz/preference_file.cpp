// Arbitrary bytes as the preference database file, or as the -wal beside a valid one (the first
// byte chooses). Opening must never crash; whatever the store makes of the file (a fresh store
// after moving it aside, its own rows, a read-only store) must work as a store, and a writable one
// must read back what it saved. Each input gets a folder that is emptied afterwards, so a run
// cannot fill the disk.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/storage/DataFolder.h"
#include "engine/storage/PreferenceStore.h"

namespace fs = std::filesystem;
using Engine::PreferenceStore;

namespace {

fs::path folder;
std::string validStore;  // the bytes of a closed store of a few rows

void Fail(const char* what) {
  std::fprintf(stderr, "preference_file: %s\n", what);
  std::abort();
}

void Empty() {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) fs::remove_all(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Engine::Log::SetConsole(false);
  Engine::Log::SetMinimumLevel(Engine::LogLevel::Error);
  // A memory-backed folder where there is one: the store fsyncs every save.
  std::string pattern = (access("/dev/shm", W_OK) == 0 ? fs::path("/dev/shm") : fs::temp_directory_path()).string() +
                        "/vantage-fuzz-XXXXXX";
  if (!mkdtemp(pattern.data())) Fail("mkdtemp failed");
  folder = pattern;
  {
    auto store = PreferenceStore::Open(folder / "seed.sqlite");
    store->SetInt("QualityLevel", 7);
    store->SetString("Name", "Ada");
    store->SetFloat("Volume", 0.5f);
    if (!store->Save()) Fail("cannot make the valid store");
  }
  validStore = Engine::ReadWholeFile(folder / "seed.sqlite").value_or("");
  if (validStore.empty()) Fail("cannot read the valid store");
  Empty();
  std::atexit([] {
    std::error_code ec;
    fs::remove_all(folder, ec);
  });
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool asWal = data[0] & 1;
  const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);
  const fs::path file = folder / "prefs.sqlite";
  if (asWal) {
    Engine::WriteFileAtomically(file, validStore);
    Engine::WriteFileAtomically(file.string() + "-wal", bytes);
  } else {
    Engine::WriteFileAtomically(file, bytes);
  }
  {
    auto store = PreferenceStore::Open(file);
    // A file moved aside keeps every byte: the main file, or the -wal beside the valid one.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".corrupt-") == std::string::npos) continue;
      const bool isWal = name.size() > 4 && name.compare(name.size() - 4, 4, "-wal") == 0;
      if (isWal != asWal || (isWal ? false : name.find("-shm") != std::string::npos)) continue;
      if (Engine::ReadWholeFile(entry.path()).value_or("") != bytes) Fail("a file moved aside lost bytes");
    }
    // Every reader keeps to its kind, whatever the rows held.
    (void)store->GetInt("QualityLevel");
    (void)store->GetString("Name");
    (void)store->GetFloat("Volume");
    store->SetInt("fuzz", 42);
    if (store->CanSave()) {
      if (!store->Save()) Fail("a writable store failed to save");
      store.reset();
      if (PreferenceStore::Open(file)->GetInt("fuzz") != 42) Fail("a saved value did not read back");
    }
  }
  Empty();
  return 0;
}
