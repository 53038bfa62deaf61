// SPDX-License-Identifier: MIT
// The date field model under any sequence of keys, selections, clicks, clipboard actions,
// assignments and separator changes.
//
// Input: the first byte is the date separator; then one action after another:
//   T<text>\n  assign the text          P<text>\n  paste the text, laid over the cells
//   V<f><text>\n  paste the text, a complete date assigned, under the short date format f % 4
//                of "dd.MM.yy", "M/d/yy", "yyyy.MM.dd.", "d MMMM yyyy" and the year 2025
//   k<c>       type the character c     L R H E U D B X Q   Left, Right, Home, End, Up, Down,
//   +<key>     the key with Shift                          Backspace, Delete, Escape (as keys)
//   s<a><b>    select b cells from a (signed bytes)        a   select all
//   c<a>       click cell a (a signed byte)                f<r> focus (r % 3: keyboard, window,
//   mouse) x          cut      y   copy      e   Escape()          /<c>  the separator becomes c
//   z          EndTyping() (a key the window takes)
//   any other byte is typed as a character.
//
// After every action: eight cells shown; the text read is eight characters with the separator in
// force in both separator cells and the digit cells as shown; the separator cells show a
// separator that was in force when they were written; the selection lies within the field. An
// assignment shows exactly the text fitted into the template (each part up to the next separator,
// appended when absent, kept to its last two characters or padded with blanks in front). An
// assignment that changes the text, a paste and a restoring Escape clear the changed flag and
// make the shown text the saved one; only typing, deleting and cutting set it. A refused
// character beeps and changes nothing; a typed separator changes no cell but blank the second
// cell of the first or second part; a digit typed past the last cell changes nothing or moves
// the year's last digit to its first cell and takes its place; a digit typed on one selected
// digit cell goes into it; a paste that may assign a date either replaces the text as a whole or
// beeps and changes nothing, and a date it assigns reads back;
// from such a cursor Left, Right, Home, End, Backspace and Delete go and blank as the field's
// rules say; Copy gives the selected cells as shown.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "convert/date_field.h"
#include "fuzz/fuzz_support.h"

namespace {

using discalc::DateField;
using discalc::fuzz::Check;

std::string FitTwo(std::string_view part) {
  if (part.size() >= 2) return std::string(part.substr(part.size() - 2));
  return std::string(2 - part.size(), ' ') + std::string(part);
}

// The text that assigning `value` shows.
std::string Fitted(std::string_view value, char separator) {
  std::string t(value);
  std::size_t first = t.find(separator);
  if (first == std::string::npos) {
    t.push_back(separator);
    first = t.size() - 1;
  }
  t = FitTwo(std::string_view(t).substr(0, first)) + t.substr(first);
  std::size_t second = t.find(separator, 3);
  if (second == std::string::npos) {
    t.push_back(separator);
    second = t.size() - 1;
  }
  t = t.substr(0, 3) + FitTwo(std::string_view(t).substr(3, second - 3)) + t.substr(second);
  return t.substr(0, 6) + FitTwo(std::string_view(t).substr(6));
}

bool IsSeparatorCell(int cell) { return cell == 2 || cell == 5; }

// The digit cell after `cell`, or 8 past the last; the one before it, or the first.
int NextDigitCell(int cell) {
  ++cell;
  return IsSeparatorCell(cell) ? cell + 1 : cell;
}
int PreviousDigitCell(int cell) {
  if (cell == 0) return 0;
  --cell;
  return IsSeparatorCell(cell) ? cell - 1 : cell;
}

// The cells other than `cell` are as they were.
bool OthersUnchanged(const std::string& before, const std::string& after, int cell) {
  for (int i = 0; i < 8; ++i) {
    const auto at = static_cast<std::size_t>(i);
    if (i != cell && before[at] != after[at]) return false;
  }
  return true;
}

void CheckField(const DateField& field, char separator, const std::set<char>& separators_used,
                std::string_view action) {
  const std::string& shown = field.Shown();
  Check(shown.size() == 8, "a field that does not show eight cells", action);
  const std::string text = field.Text(separator);
  Check(text.size() == 8, "a field text that is not eight characters", action);
  Check(text[2] == separator && text[5] == separator,
        "a field text without the separator in force in its separator cells", text);
  for (int cell = 0; cell < 8; ++cell) {
    const auto i = static_cast<std::size_t>(cell);
    if (IsSeparatorCell(cell)) {
      Check(separators_used.count(shown[i]) == 1, "a separator cell showing no separator", shown);
    } else {
      Check(text[i] == shown[i], "a digit cell read otherwise than it is shown", shown);
    }
  }
  Check(field.SavedText().size() == 8, "a saved text that is not eight characters", action);
  Check(
      field.SelStart() >= 0 && field.SelLength() >= 0 && field.SelStart() + field.SelLength() <= 8,
      "a selection outside the field", action);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace discalc;
  fuzz::FuzzInput in(data, size);
  char separator = in.Done() ? '.' : in.Char();
  std::set<char> separators_used = {separator};

  const bool verbose = std::getenv("DISCALC_FUZZ_VERBOSE") != nullptr;
  int beeps = 0;
  DateField field(separator);
  field.SetBeepHandler([&beeps] { ++beeps; });
  CheckField(field, separator, separators_used, "construction");
  Check(field.Shown() == Fitted("", separator), "a new field that is not blank", field.Shown());

  for (int actions = 0; !in.Done() && actions < 4096; ++actions) {
    const char action = in.Char();
    const std::string before = field.Shown();
    const bool modified_before = field.Modified();
    const int beeps_before = beeps;
    // The overwrite cursor: one digit cell selected, or -1.
    const int cursor_before =
        field.SelLength() == 1 && !IsSeparatorCell(field.SelStart()) ? field.SelStart() : -1;
    std::string name(1, action);
    bool replaced_whole = false;  // by an assignment, a paste or a restoring Escape

    switch (action) {
      case 'T': {
        const std::string value = in.Line();
        name += value;
        fuzz::Call("SetText", [&] { field.SetText(value, separator); });
        replaced_whole = true;
        const std::string expected = Fitted(value, separator);
        Check(field.Shown() == expected, "an assigned text not fitted into the template",
              value + " -> " + field.Shown() + " / expected " + expected);
        if (expected != before) {
          Check(!field.Modified() && field.SavedText() == expected,
                "an assignment that changed the text kept the changed flag or the saved text",
                name);
        } else {
          Check(field.Modified() == modified_before, "an assignment that changed nothing did",
                name);
        }
        break;
      }
      case 'P': {
        const std::string clip = in.Line();
        name += clip;
        fuzz::Call("Paste", [&] { field.Paste(clip, separator); });
        replaced_whole = true;
        Check(!field.Modified() && field.SavedText() == field.Shown(),
              "a paste that did not replace the text as a whole", name);
        break;
      }
      case 'V': {
        // clang-format off
        static const char* const kFormats[] = {"dd.MM.yy", "M/d/yy", "yyyy.MM.dd.", "d MMMM yyyy"};
        // clang-format on
        RegionalSettings settings;
        settings.short_date_format = kFormats[in.Byte() % 4];
        settings.date_separator = separator;
        const std::string clip = in.Line();
        name += clip;
        const bool whole = field.SelStart() == 0 && field.SelLength() == 8;
        fuzz::Call("Paste", [&] { field.Paste(clip, settings, 2025); });
        if (beeps != beeps_before) {
          Check(whole && field.Shown() == before && field.Modified() == modified_before,
                "a refused paste that changed the field, or was not over the whole field", name);
        } else {
          replaced_whole = true;
          Check(!field.Modified() && field.SavedText() == field.Shown(),
                "a paste that did not replace the text as a whole", name);
        }
        break;
      }
      case '+':
      case 'L':
      case 'R':
      case 'H':
      case 'E':
      case 'U':
      case 'D':
      case 'B':
      case 'X':
      case 'Q': {
        const bool shift = action == '+';
        const char key_name = shift ? in.Char() : action;
        const std::string_view keys = "LRHEUDBXQ";
        const std::size_t index = keys.find(key_name);
        if (index == std::string_view::npos) break;
        const auto key = static_cast<DateField::Key>(index);
        bool used = false;
        fuzz::Call("KeyDown", [&] { used = field.KeyDown(key, shift); });
        if (!shift && cursor_before >= 0) {
          const int c = cursor_before;
          const auto cursor_is = [&field](int cell) {
            return field.SelStart() == cell && field.SelLength() == (cell < 8 ? 1 : 0);
          };
          const std::string& after = field.Shown();
          switch (key) {
            case DateField::Key::kRight:
              Check(cursor_is(NextDigitCell(c)), "Right did not go to the next digit cell", name);
              break;
            case DateField::Key::kLeft:
              Check(cursor_is(PreviousDigitCell(c)), "Left did not go to the digit cell before",
                    name);
              break;
            case DateField::Key::kHome:
              Check(cursor_is(0), "Home did not go to the first cell", name);
              break;
            case DateField::Key::kEnd:
              Check(cursor_is(8), "End did not go past the last cell", name);
              break;
            case DateField::Key::kBackspace: {
              const int p = PreviousDigitCell(c);
              Check(c == 0 ? after == before && cursor_is(0)
                           : after[static_cast<std::size_t>(p)] == ' ' &&
                                 OthersUnchanged(before, after, p) && cursor_is(p),
                    "Backspace did not blank the digit cell before and go there", name);
              break;
            }
            case DateField::Key::kDelete:
              Check(after[static_cast<std::size_t>(c)] == ' ' && OthersUnchanged(before, after, c),
                    "Delete did not blank the selected cell alone", name);
              break;
            default: break;
          }
        }
        if (key == DateField::Key::kEscape) {
          Check(used == modified_before, "Escape used without a change to undo, or not used", name);
          if (modified_before) {
            Check(field.Shown() == field.SavedText() && !field.Modified(),
                  "Escape did not restore the saved text", name);
            replaced_whole = true;
          }
        } else {
          Check(used, "a movement or deletion key not used", name);
        }
        if (key == DateField::Key::kBackspace || key == DateField::Key::kDelete) {
          Check(field.Modified() || field.Shown() == before || modified_before,
                "a deletion changed the text without setting the changed flag", name);
        } else if (key != DateField::Key::kEscape) {
          Check(field.Shown() == before && field.Modified() == modified_before,
                "a movement key changed the text", name);
        }
        break;
      }
      case 's': {
        const int start = static_cast<std::int8_t>(in.Byte());
        const int length = static_cast<std::int8_t>(in.Byte());
        fuzz::Call("Select", [&] { field.Select(start, length); });
        break;
      }
      case 'a': fuzz::Call("SelectAll", [&] { field.SelectAll(); }); break;
      case 'z':
        fuzz::Call("EndTyping", [&] { field.EndTyping(); });
        Check(field.Shown() == before && field.Modified() == modified_before,
              "the end of typing changed the field", name);
        break;
      case 'c': {
        const int cell = static_cast<std::int8_t>(in.Byte());
        fuzz::Call("Click", [&] { field.Click(cell); });
        break;
      }
      case 'f': {
        const auto reason = static_cast<DateField::FocusReason>(in.Byte() % 3);
        fuzz::Call("FocusIn", [&] { field.FocusIn(reason); });
        Check(field.SavedText() == field.Shown(), "focus did not save the text", name);
        break;
      }
      case 'x': {
        const std::string selected =
            field.Shown().substr(static_cast<std::size_t>(field.SelStart()),
                                 static_cast<std::size_t>(field.SelLength()));
        std::optional<std::string> cut;
        fuzz::Call("Cut", [&] { cut = field.Cut(); });
        Check(cut.has_value() == !selected.empty() && (!cut || *cut == selected),
              "a cut that did not give the selected cells", name);
        break;
      }
      case 'y': {
        const std::string selected =
            field.Shown().substr(static_cast<std::size_t>(field.SelStart()),
                                 static_cast<std::size_t>(field.SelLength()));
        std::optional<std::string> copy;
        fuzz::Call("Copy", [&] { copy = field.Copy(); });
        Check(copy.has_value() == !selected.empty() && (!copy || *copy == selected),
              "a copy that did not give the selected cells", name);
        Check(field.Shown() == before, "a copy changed the text", name);
        break;
      }
      case 'e': {
        bool restored = false;
        fuzz::Call("Escape", [&] { restored = field.Escape(); });
        replaced_whole = restored;
        Check(restored == modified_before && !field.Modified(),
              "Escape() restored without a change, or kept the changed flag", name);
        if (!restored)
          Check(field.Shown() == before, "Escape() without a change changed the text", name);
        break;
      }
      case '/':
        separator = in.Char();
        separators_used.insert(separator);
        break;
      case 'k':
      default: {
        const char c = action == 'k' ? in.Char() : action;
        name = std::string("typed ") + c;
        const int cursor = field.SelLength() == 1 ? field.SelStart() : -1;
        const bool past_end = field.SelStart() == 8;
        fuzz::Call("KeyPress", [&] { field.KeyPress(c, separator); });
        if (c >= '0' && c <= '9' && c != separator && cursor >= 0 && !IsSeparatorCell(cursor)) {
          Check(field.Shown()[static_cast<std::size_t>(cursor)] == c,
                "a digit typed on a digit cell did not go into it", name);
        }
        if (beeps != beeps_before) {
          Check(beeps == beeps_before + 1, "one refused character beeped more than once", name);
          Check(field.Shown() == before && field.Modified() == modified_before,
                "a refused character changed the field", name);
        }
        if (field.Shown() != before) {
          Check(field.Modified(), "typing did not set the changed flag", name);
          int changed = -1;
          for (int i = 0; i < 8; ++i) {
            if (field.Shown()[static_cast<std::size_t>(i)] != before[static_cast<std::size_t>(i)]) {
              changed = changed < 0 ? i : 8;  // 8: several
            }
          }
          if (c == separator && (c < '0' || c > '9')) {
            Check((changed == 1 || changed == 4) &&
                      field.Shown()[static_cast<std::size_t>(changed)] == ' ',
                  "a typed separator changed more than a part's second cell to a blank", name);
          } else {
            Check(c >= '0' && c <= '9', "a character other than a digit typed into the field",
                  name);
          }
          if (past_end) {
            Check(field.Shown().compare(0, 6, before, 0, 6) == 0 && field.Shown()[6] == before[7] &&
                      field.Shown()[7] == c && field.SelStart() == 8,
                  "a digit typed past the last cell did other than take the year's last place",
                  name);
          }
        }
        break;
      }
    }
    if (field.Shown() != before && !replaced_whole) {
      Check(field.Modified(), "a change by the user that did not set the changed flag", name);
    }
    // For whoever writes seeds: what each action does.
    if (verbose) {
      std::fprintf(stderr, "  %-12s \"%s\" selection %d+%d%s\n", fuzz::Printable(name).c_str(),
                   fuzz::Printable(field.Shown()).c_str(), field.SelStart(), field.SelLength(),
                   field.Modified() ? " changed" : "");
    }
    CheckField(field, separator, separators_used, name);
  }
  return 0;
}
