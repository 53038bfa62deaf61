// SPDX-License-Identifier: MIT
// The masked date field, without widgets.
//
// The calculator's two date fields take their text through the template "!99/99/99;1; ": eight
// cells, digit cells at positions 1, 2, 4, 5, 7 and 8 (indexes 0, 1, 3, 4, 6, 7 here) and
// separator cells at positions 3 and 6 (indexes 2 and 5). A blank digit cell is a space. The
// field never changes its length. A window wraps this model in a widget: it forwards keys, typed
// characters, clicks, focus and clipboard actions, and paints Shown() with the selection.
//
// Reading. Text() is always eight characters: the six digit cells as they stand and the current
// date separator in both separator cells, whichever separator the cells show. A field that shows
// "19.06.98" reads "19/06/98" once the separator has become "/".
//
// Assigning. SetText(v) fits any text into the template; nothing is checked or raised:
//   "19.06.98" -> "19.06.98",  "19.06.1998" -> "19.06.98",  "1.6.98" -> " 1. 6.98",
//   "" -> "  .  .  ",  and with "/": "6/19/98" -> " 6/19/98",  "19.06.98" -> "98/  /  ".
// Each part up to the next separator (appended when absent) keeps its last two characters or gets
// blanks in front. A result that differs from what is shown replaces the text as a whole.
//
// Changed flag and saved text. Typing, deleting and cutting set Modified(). Replacing the text as
// a whole (a changing assignment, a paste, Escape) clears it and makes the new text the saved
// text; receiving the focus saves the text as well. Escape with the flag set restores the saved
// text and is used by the field; without it, Escape goes on to the window.
//
// Cursor and selection. The selection is a run of cells [SelStart(), SelStart() + SelLength()).
// Normally it is one digit cell, the overwrite cursor. After End it is empty at cell 8, past the
// last; after a click it may be a separator cell; Shift with the movement keys, focus from the
// keyboard and Select() give several cells. Movement keys step over separator cells:
//   Left / Right    one digit cell back / on (Right from the last cell goes past it); with
//                   several cells selected, to the selection's first digit cell / the first
//                   digit cell after it
//   Shift+Left/Right/Home/End  move the selection's active end, the anchor stays
//   Home / End      the first cell / past the last         Up, Down   nothing (but used)
// After an assignment or Escape that changes the text the cursor is on the first cell; after a
// paste, on the first digit cell after the pasted characters.
//
// Typing. A digit replaces the selected cell (several selected cells are blanked first, the digit
// goes into the first digit cell among them) and the cursor moves to the next digit cell; past
// the last cell typing changes nothing. Any character typed on a selected separator cell only
// moves the cursor to the next digit cell. The date separator typed in the first or second part
// jumps to the first cell of the next part. Every other character is refused with a beep.
//
// Typing a date as people write it. Three rules look at the digit typed right before, with no
// other action in between (a key, a click, a selection, focus, a paste, an assignment, Escape,
// EndTyping);
// they keep a date typed with its separators, or with a four-digit year, the date it was:
//   - The separator typed right after a digit filled the last cell of the first or second part
//     (the cursor having moved on by itself) stands for that part's own separator: it changes
//     nothing, does not beep, and leaves the cursor at the start of the next part.
//   - The separator typed right after one digit went into the first cell of the first or second
//     part ends that part with that one digit: the part's second cell is blanked ("2" and "/"
//     give "2 ", which ParseDateText reads as 2) and the cursor goes to the next part.
//   - Digits typed past the last cell right after the year part was filled by typing (its two
//     cells one after the other) make the year part the last two digits typed: "2028" typed
//     into the year part gives "28".
// So with "/" and a field showing "01/05/27", Home and then "02/01/27" or "2/1/27" give
// "02/01/27" and "2 /1 /27", and "02/01/2028" gives "02/01/28"; all selected, "02012028" gives
// "02/01/28". In the last part the separator is still refused with a beep.
//
// Backspace with one cell selected blanks the previous digit cell and moves there (nothing in the
// first cell); Delete blanks the selected digit cell. With several cells selected both blank the
// selection's digit cells. Separator cells are never blanked.
//
// Clipboard. Copy() gives the selected cells as shown; Cut() also blanks their digit cells; both
// give nothing without a selection. Paste(clip) blanks the selection and lays the clipboard text
// over the cells from the selection's start: a separator cell takes the current separator (and a
// pasted separator with it; any other character moves on to the next cell), a digit cell takes a
// digit or becomes blank for any other character, and what goes past the last cell is dropped.
// The result replaces the text as a whole, so Escape cannot undo a paste.
//
// Pasting a date. A paste over the whole field (all eight cells selected) of a complete date, in
// the short date format in force with a two- or a four-digit year or in ISO 8601, blanks and
// surrounding line breaks aside, is assigned as that date: the field shows it as the program
// writes a date (FieldDateText), replaces its text as a whole and puts the cursor past the last
// cell. With "MM/dd/yy" and "/", "02/01/2028", "2/1/28" and "2028-02-01" give "02/01/28". A
// date that the field cannot hold and read back as itself (a four-digit year outside the current
// century, which the field's two-digit year does not stand for) is refused with a beep and
// changes nothing. Any other paste is laid over the cells as above.
//
// The plain forms read the program-wide settings (and the program's clock, for the current
// century) at the call; the others take them.
#pragma once

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "convert/regional_settings.h"

namespace discalc {

class DateField {
 public:
  static constexpr int kCells = 8;

  enum class Key { kLeft, kRight, kHome, kEnd, kUp, kDown, kBackspace, kDelete, kEscape };
  enum class FocusReason {
    kKeyboard,  // Tab, Shift+Tab, an arrow key of the window: the whole text is selected
    kWindow,    // the window gives the field the focus: the whole text is selected
    kMouse,     // a click follows and places the cursor
  };

  // The blank template with the separator in force: "  /  /  ".
  DateField();
  explicit DateField(char separator);

  // Called once for every refused character; none by default.
  void SetBeepHandler(std::function<void()> beep) { beep_ = std::move(beep); }

  std::string Text() const;
  std::string Text(char separator) const;
  // Text(separator) as eight characters of their own, without a string.
  std::array<char, kCells> TextCells(char separator) const noexcept;
  void SetText(std::string_view text);
  void SetText(std::string_view text, char separator);

  // The eight cells as shown, the separator cells as they were last written.
  const std::string& Shown() const noexcept { return shown_; }
  bool Modified() const noexcept { return modified_; }
  const std::string& SavedText() const noexcept { return saved_; }

  int SelStart() const noexcept;
  int SelLength() const noexcept;
  // Selects `length` cells from `start` (a drag of the mouse), clamped to the field; a length of
  // 0 or less selects the one cell at `start`, or nothing when `start` is past the last cell.
  void Select(int start, int length) noexcept;
  void SelectAll() noexcept;

  // A movement, deletion or Escape key; true when the field used it, false when the key goes on
  // to the window (Escape with the changed flag clear).
  bool KeyDown(Key key, bool shift = false);
  // A typed character; refused ones beep.
  void KeyPress(char c);
  void KeyPress(char c, char separator);
  // Restores the saved text when the changed flag is set; true when it did.
  bool Escape();
  // Something the field does not take came between (a key of the window such as Enter, a copy,
  // the focus leaving): the rules on typing a date no longer look at the digit typed before.
  void EndTyping() noexcept;

  // The text for the clipboard, or nothing when no cell is selected.
  std::optional<std::string> Copy() const;
  std::optional<std::string> Cut();
  void Paste(std::string_view clipboard);
  void Paste(std::string_view clipboard, const RegionalSettings& settings, int current_year);
  // Lays the clipboard over the cells alone, a date or not.
  void Paste(std::string_view clipboard, char separator);

  void FocusIn(FocusReason reason);
  // A mouse click on cell `cell` (0..7; 8 or beyond is past the last, below 0 the first).
  void Click(int cell) noexcept;

 private:
  void Replace(const std::string& text);
  void Place(int cell) noexcept;  // one cell selected (or none at 8)
  void BlankSelection() noexcept;
  void Beep() const;

  std::string shown_;
  std::string saved_;
  bool modified_ = false;
  // The selection runs from min(anchor_, active_) to max(anchor_, active_), both cells included,
  // cut at the end of the field; both are in [0, 8], and 8 stands past the last cell.
  int anchor_ = 0;
  int active_ = 0;
  // What the action before was, for the rules on typing a date: the digit cell that a typed digit
  // went into, or -1 after any other action; and whether the year part has been filled by typing
  // its two cells one after the other (and digits typed on past it since).
  int typed_cell_ = -1;
  bool year_typed_ = false;
  std::function<void()> beep_;
};

}  // namespace discalc
