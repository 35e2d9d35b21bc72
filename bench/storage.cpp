// The preference store's save against a bare SQLite commit of the same row with the same settings.
// Files go in a fresh folder under the current one (not /tmp, which may be in memory and make
// fsync free); VANTAGE_BENCH_DIR picks another place.
#include "engine/storage/PreferenceStore.h"

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {
namespace fs = std::filesystem;
using Engine::PreferenceStore;

class BenchDir {
 public:
  BenchDir() {
    const char* base = std::getenv("VANTAGE_BENCH_DIR");
    std::string pattern = ((base && *base) ? fs::path(base) : fs::current_path()) / "bench-storage-XXXXXX";
    if (!mkdtemp(pattern.data())) std::abort();
    path_ = pattern;
  }
  ~BenchDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
  }
  BenchDir(const BenchDir&) = delete;
  BenchDir& operator=(const BenchDir&) = delete;
  fs::path File() const { return path_ / "prefs.sqlite"; }

 private:
  fs::path path_;
};

// A value that differs every round, so no write can be skipped as unchanged.
std::string Value(long round) { return "{\"$content\":" + std::to_string(round) + ",\"$type\":\"System.Int32\"}"; }

void PreferenceStoreSetAndSave(benchmark::State& state) {
  BenchDir dir;
  auto store = PreferenceStore::Open(dir.File());
  long round = 0;
  for (auto _ : state) {
    store->SetString("QualityLevel", Value(++round));
    if (!store->Save()) state.SkipWithError("save failed");
  }
}

void PreferenceStoreThousandSetsOneSave(benchmark::State& state) {
  BenchDir dir;
  auto store = PreferenceStore::Open(dir.File());
  std::vector<std::string> keys;
  for (int i = 0; i < 1000; ++i) keys.push_back("Slot" + std::to_string(i));
  long round = 0;
  for (auto _ : state) {
    ++round;
    for (auto& key : keys) store->SetString(key, Value(round));
    if (!store->Save()) state.SkipWithError("save failed");
  }
  state.SetItemsProcessed(state.iterations() * 1000);
}

// What the store does per save, with nothing of the store around it.
void BareSqliteCommit(benchmark::State& state) {
  BenchDir dir;
  sqlite3* db = nullptr;
  if (sqlite3_open(dir.File().c_str(), &db) != SQLITE_OK) return state.SkipWithError("open failed");
  sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  sqlite3_exec(db, "CREATE TABLE prefs(key BLOB PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) WITHOUT ROWID",
               nullptr, nullptr, nullptr);
  sqlite3_stmt *begin, *insert, *commit;
  sqlite3_prepare_v2(db, "BEGIN IMMEDIATE", -1, &begin, nullptr);
  sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)", -1, &insert, nullptr);
  sqlite3_prepare_v2(db, "COMMIT", -1, &commit, nullptr);
  const std::string key = "QualityLevel";
  long round = 0;
  for (auto _ : state) {
    std::string value = Value(++round);
    sqlite3_step(begin);
    sqlite3_reset(begin);
    sqlite3_bind_blob(insert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(insert, 2, 3);
    sqlite3_bind_blob(insert, 3, value.data(), static_cast<int>(value.size()), SQLITE_STATIC);
    sqlite3_step(insert);
    sqlite3_reset(insert);
    if (sqlite3_step(commit) != SQLITE_DONE) state.SkipWithError("commit failed");
    sqlite3_reset(commit);
  }
  sqlite3_finalize(begin);
  sqlite3_finalize(insert);
  sqlite3_finalize(commit);
  sqlite3_close(db);
}

// Saves wait on the disk, not the processor: time them by the wall clock.
BENCHMARK(PreferenceStoreSetAndSave)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BareSqliteCommit)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(PreferenceStoreThousandSetsOneSave)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace
