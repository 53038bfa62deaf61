// SPDX-License-Identifier: MIT
// A history row for the history's tests and its writer: a yield calculation on the worked
// example (today 01.01.25, maturity 02.04.25, discount 5, the funds invested), told apart by when
// it was made.
#pragma once

#include <cstdio>
#include <string>

#include "main_form/history_store.h"

namespace discalc::testing {

// "2025-01-01 12:00:00" and `seconds` later.
inline std::string WhenOf(int seconds) {
  char text[32];
  std::snprintf(text, sizeof text, "2025-01-%02d %02d:%02d:%02d", 1 + seconds / 86400 % 28,
                seconds / 3600 % 24, seconds / 60 % 60, seconds % 60);
  return text;
}

inline form::HistoryRow WorkedExampleRow(const std::string& when = WhenOf(0)) {
  form::HistoryRow row;
  row.cells = {when,
               "yield",
               "invested",
               "2025-01-01",
               "2025-04-02",
               "5",
               "21.110",
               "3",
               "91",
               "95",
               "20.054945054945055",
               "19.78021978021978",
               "20.821283979178716",
               "21.110468478889533",
               "",
               ""};
  return row;
}

}  // namespace discalc::testing
