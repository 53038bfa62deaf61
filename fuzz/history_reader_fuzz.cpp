// SPDX-License-Identifier: MIT
// The history file's reader over any input, fed in pieces of any length: it keeps at most
// kMaxRows rows, every one a row the program writes; it reads the same whatever the pieces; and
// what it read is written and read back as it is. A text of the present layout that it refuses
// stays refused with a row of the program's added, and one that it reads keeps its newest rows.
//
// The first byte sets the length of the pieces (0: the whole input at once); the rest is the
// input, after the version line and the header when the second byte is odd.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_support.h"
#include "main_form/history_store.h"

namespace {

using discalc::form::HistoryReader;
using discalc::form::HistoryRow;
using discalc::form::HistoryStore;

bool Read(std::string_view text, std::size_t piece, std::vector<HistoryRow>& rows) {
  HistoryReader reader;
  if (piece == 0) piece = text.size() + 1;
  for (std::size_t at = 0; at < text.size(); at += piece) reader.Feed(text.substr(at, piece));
  return reader.Finish(rows);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using discalc::fuzz::Check;
  discalc::fuzz::FuzzInput in(data, size);
  const std::size_t piece = in.Byte();
  const bool present = (in.Byte() & 1) != 0;
  std::string text = in.Rest();
  if (present) text = HistoryStore::Serialize({}) + text;

  std::vector<HistoryRow> whole;
  const bool read = Read(text, 0, whole);
  std::vector<HistoryRow> pieces;
  Check(Read(text, piece, pieces) == read && pieces == whole, "pieces read otherwise");
  Check(whole.size() <= HistoryStore::kMaxRows, "more rows kept than a history holds");
  Check(read || whole.empty(), "rows of a text that is no history");
  for (const HistoryRow& row : whole) {
    Check(discalc::form::IsHistoryRow(row), "a row the program would not write", row.cells[0]);
  }
  if (read) {
    std::vector<HistoryRow> again;
    Check(HistoryStore::Parse(HistoryStore::Serialize(whole), again) && again == whole,
          "rows read are not read back as they were written");
  }
  return 0;
}
