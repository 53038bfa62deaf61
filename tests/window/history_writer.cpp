// SPDX-License-Identifier: MIT
// A writer of the history file for scripts/history-kill-test, which kills many of them at random
// while they write:
//
//   history_writer add PATH     adds rows to the history at PATH until it is killed
//   history_writer check PATH   reads it; exit status 0 when it read as a history of its own,
//                               then adds one row (the next write) and says how many rows it had
//   history_writer export PATH  writes the export of the history at PATH to standard output
#include <cstdio>
#include <string_view>

#include "main_form/history_store.h"
#include "tests/window/history_rows.h"

namespace {

using discalc::form::HistoryProblem;
using discalc::form::HistoryRow;
using discalc::form::HistoryStore;

HistoryRow Row(unsigned n) {
  return discalc::testing::WorkedExampleRow(discalc::testing::WhenOf(static_cast<int>(n % 86400)));
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc == 3 ? argv[1] : "";
  if (command != "add" && command != "check" && command != "export") {
    std::fprintf(stderr, "usage: history_writer add|check|export PATH\n");
    return 2;
  }
  HistoryStore store(argv[2]);
  if (command == "export") {
    store.Load();
    std::fputs(HistoryStore::ExportCsv(store.Rows()).c_str(), stdout);
    return store.Problem().kind == HistoryProblem::kNone ? 0 : 1;
  }
  if (command == "add") {
    for (unsigned n = 0;; ++n) store.Add(Row(n));
  }
  store.Load();
  const bool whole = store.Problem().kind == HistoryProblem::kNone;
  const std::size_t rows = store.Rows().size();
  store.Add(Row(0));
  std::printf("%zu rows, %s", rows, whole ? "whole" : "NOT WHOLE");
  if (store.Problem().kind != HistoryProblem::kNone) {
    std::printf(" (the next write: %s)", store.Problem().reason.c_str());
  }
  std::printf("\n");
  return whole && store.Problem().kind == HistoryProblem::kNone ? 0 : 1;
}
