/*
 * Keeps the wipe rows sorted by order as they are added, so running them is a plain walk from
 * front to back.
 */
#include "game/foundation/profile/ProgressWipe.h"

#include <algorithm>

#include "engine/core/Log.h"

bool ProgressWipe::Table::Add(const Row& row) {
  if (!row.wipe) {
    Engine::Log::Error("ProgressWipe: row '{0}' has no function", row.name);
    return false;
  }
  auto at =
      std::lower_bound(rows_.begin(), rows_.end(), row.order, [](const Row& r, int order) { return r.order < order; });
  // lower_bound gives the first row not below the new order, so it is either the clash or the
  // insertion point.
  if (at != rows_.end() && at->order == row.order) {
    Engine::Log::Error("ProgressWipe: row '{0}' takes order {1} of row '{2}'", row.name, row.order, at->name);
    return false;
  }
  rows_.insert(at, row);
  return true;
}

void ProgressWipe::Table::Run() const {
  for (const Row& row : rows_) row.wipe();
}

ProgressWipe::Table& ProgressWipe::Game() {
  // Built on first use: rows register from other files' static initialisers.
  static Table table;
  return table;
}

bool ProgressWipe::Register(std::initializer_list<Row> rows) {
  bool all = true;
  // Add stands before the &&, so a refused row does not keep the later ones out.
  for (const Row& row : rows) all = Game().Add(row) && all;
  return all;
}
