// SPDX-License-Identifier: MIT
// Fitting the form to the screen's pixel density.
//
// The form was laid out at 120 pixels per inch, where "0" in the form font is 16 pixels high. On
// a screen of P logical pixels per inch the window is fitted once, while it is built:
//
//   1. the form font becomes -14 * P / 120 pixels (when P is not 120);
//   2. N, the height of "0" in that font, is measured (the caller measures it, FormFontHeight);
//   3. N == 16: the table holds as it stands;
//   4. otherwise every control scales by N / 16: left' = Left * N / 16, width' = (Left + Width)
//      * N / 16 - left', the same for top and height; a control's own font scales through its
//      point size, points = -height * 72 / P, points' = points * N / 16, height' = -points' * P /
//      72; a control that the form starts above the client area (Label1 and RadioGroup1, at -1)
//      starts no further above it than the form has it: top' = max(top', top), its lower edge
//      where the scaling puts it (at 168 dpi, N = 24, -1 * 24 / 16 would round to -2);
//   5. the client area becomes 416 * N / 16 by 238 * N / 16; the screen position stays.
//
// Every product is rounded to the nearest integer, halves away from zero. Worked example, P = 96
// and N = 13: the form font is -11 (-11.2); the client area 338 x 193; Button1 at 179, 165 with
// 75 x 25; RadioGroup1 at 150, -1 with 146 x 89; the control font, -13 pixels or 10 points at 96,
// becomes 8 points, -11 pixels.
//
// Which density the form is fitted for. The desktop sets the screen's density: on X11 its scaling
// setting writes the X resource Xft.dpi (96 where nothing sets it); on a Wayland session, where
// the window runs through XWayland, a compositor that lets X11 programs scale themselves hands
// them its scale as Xft.dpi, and one that does not enlarges the 96-dpi window itself. Qt divides
// the screen's pixels into logical ones by a device pixel ratio, which the program asks to be whole
// and rounded down (Qt's rounding policy Floor); the form is fitted for the logical density that
// leaves:
//
//   Xft.dpi      ratio   fitted for    client area in screen pixels
//   96 ... 191   1       Xft.dpi       338 x 193 at 96, 416 x 238 at 120, 520 x 298 at 144,
//                                      624 x 357 at 168
//   192 ... 287  2       Xft.dpi / 2   676 x 386 at 192, 780 x 446 at 216, 832 x 476 at 240
//   288 ... 383  3       Xft.dpi / 3   1014 x 579 at 288
//
// Why: below 192 dpi every pixel of the window is a pixel of the screen, placed by this fitting,
// with the fonts at their own pixel sizes, the sharpest there is. From 192 on a whole ratio of 2
// or 3 keeps every line on whole screen pixels, text is drawn at the screen's resolution all the
// same, and the style's frames, marks and margins grow with it, where a ratio of 1 leaves them a
// pixel thin beside the large text. The other policies, measured at every density from 96 to 288
// dpi: Round gives 2 at 144 dpi, a logical 72 and a form fitted for a tiny font, where the fields'
// heights, which follow the font, no longer agree with the places and the discount field covers
// the label below it (so at 156, and at 240 with 3); PassThrough gives fractional ratios, a
// window of 423 x 241 instead of the form's 416 x 238 at 120 dpi and frames drawn across pixel
// boundaries; RoundPreferFloor gives 2 at 168 dpi and a logical 84, a window smaller than at 156.
//
// QT_SCALE_FACTOR and QT_SCREEN_SCALE_FACTORS, when a user sets them, multiply the ratio and
// leave the logical density as Xft.dpi makes it: the window is the form fitted for that density,
// scaled by the factor (QT_SCALE_FACTOR=1.5 at 96 dpi: the 96-dpi form at 1.5, 507 x 290). A
// logical density below 96 is fitted as 96 (FittingDensity). A window moved to a screen of another
// density is fitted anew for it.
//
// Sizes that follow a font are not decided here: edit fields take the height of their font and
// labels the size of their caption (EditHeight, the window's labels), and the radio group lays out
// its options from its own size (RadioOptionLayout).
#pragma once

#include <array>

#include "main_form/form_definition.h"

namespace discalc::form {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

struct FittedForm {
  int form_font_height = 0;     // pixels, negative
  int control_font_height = 0;  // pixels, negative
  int text_height = 0;          // N, the height of "0" in the form font the fitting was made for
  int client_width = 0, client_height = 0;
  std::array<Rect, kControlCount> controls;  // in kControls order
};

// a * b / c rounded to the nearest integer, halves away from zero; c > 0. Every value the form
// meets is a few thousand at most, so the products fit an int many times over.
constexpr int MulDivRound(int a, int b, int c) {
  const long long product = static_cast<long long>(a) * b;
  const long long magnitude = product >= 0 ? product : -product;
  const long long rounded = (magnitude * 2 + c) / (2LL * c);  // floor(|a * b| / c + 1/2)
  return static_cast<int>(product >= 0 ? rounded : -rounded);
}

// The density the form is fitted for on a screen whose logical density Qt gives as `logical_dpi`:
// that density, rounded, but never less than 96. Below 96 pixels per inch the edit fields' frames,
// whose pixels do not shrink with the font, no longer fit between the rows, and a field would
// cover the label under it; there the window is the 96-dpi form, which Qt then scales by the
// device pixel ratio like any other.
int FittingDensity(double logical_dpi);

// Step 1: the form font's height on a screen of `pixels_per_inch`.
int FormFontHeight(int pixels_per_inch);

// Steps 3 to 5 for the measured height N of "0" in that font.
FittedForm FitToDensity(int pixels_per_inch, int text_height);

// The height of an edit field for a font whose line height is `font_height` pixels: the text and
// the sunken frame around it, 24 pixels for the form font at 120 pixels per inch.
constexpr int EditHeight(int font_line_height) { return font_line_height + 8; }

// The option buttons of a radio group `width` x `height` whose font's text height is `h`: one
// column of three, each (width - 10) wide and (height - h - 5) / 3 high (integer division), the
// first at x 8 and y h + 1 + half the remainder, the others directly below it.
std::array<Rect, 3> RadioOptionLayout(int width, int height, int h);

}  // namespace discalc::form
