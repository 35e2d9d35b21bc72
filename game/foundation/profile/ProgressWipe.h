#pragma once
// The rows of the progress wipe. Each subsystem registers the rows of what it stores from its own
// folder, so the profile store needs to know none of them:
//
//   [[maybe_unused]] const bool registered = ProgressWipe::Register({
//       {40, "skip-hints flag", [] { BaseProfile::ClearValue(ProfileKeys::SkipTraining); }},
//   });
//
// The wipe runs the rows by rising order. Orders are unique across the game, so the wipe's order
// never depends on which subsystem registered first; the table of every row is in docs/game.md.
#include <initializer_list>
#include <string_view>
#include <vector>

class ProgressWipe {
 public:
  struct Row {
    int order = 0;
    std::string_view name;
    void (*wipe)() = nullptr;
  };

  // A set of rows kept in order; the game's own is Game().
  class Table {
   public:
    // Refuses (false, and a log line) a row without a function or whose order is taken.
    bool Add(const Row& row);
    const std::vector<Row>& Rows() const { return rows_; }
    void Run() const;

   private:
    std::vector<Row> rows_;
  };

  ProgressWipe() = delete;

  // The game's table. Filled while the program starts, before main.
  static Table& Game();
  // Adds rows to Game(); true when every row was taken.
  static bool Register(std::initializer_list<Row> rows);
  // Runs Game(): wipes the stored progress.
  static void Run() { Game().Run(); }
};
