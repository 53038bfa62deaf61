// SPDX-License-Identifier: MIT
// A writer of the history file for scripts/history-kill-test, which kills many of them at random
// while they write:
//
//   history_writer add PATH     adds rows to the history at PATH until it is killed
//   history_writer check PATH   reads it; exit status 0 when it read as a history of its own,
//                               then adds one row (the next write) and says how many rows it had
#include <cstdio>
#include <cstring>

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
  if (argc != 3 || (std::strcmp(argv[1], "add") != 0 && std::strcmp(argv[1], "check") != 0)) {
    std::fprintf(stderr, "usage: history_writer add|check PATH\n");
    return 2;
  }
  HistoryStore store(argv[2]);
  if (std::strcmp(argv[1], "add") == 0) {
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
