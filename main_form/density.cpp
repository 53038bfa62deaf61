// SPDX-License-Identifier: MIT

#include "main_form/density.h"

#include <algorithm>
#include <cmath>

namespace discalc::form {

int FittingDensity(double logical_dpi) {
  constexpr int kLeast = 96;
  // Ten times the usual desktop's: a larger figure is a mistake in the desktop's settings, whose
  // fonts would take the window far beyond any screen.
  constexpr int kMost = 960;
  if (!(logical_dpi > kLeast)) return kLeast;  // a NaN as well
  if (logical_dpi > kMost) return kMost;
  return static_cast<int>(std::lround(logical_dpi));
}

int FormFontHeight(int pixels_per_inch) {
  if (pixels_per_inch == kForm1.pixels_per_inch) return kForm1.form_font.height;
  return MulDivRound(kForm1.form_font.height, pixels_per_inch, kForm1.pixels_per_inch);
}

namespace {

// The control font's height after scaling by n / 16 through its point size.
int ScaledFontHeight(int height, int pixels_per_inch, int n, int design_n) {
  const int points = MulDivRound(-height, 72, pixels_per_inch);  // 13 px at 96: 9.75 -> 10 pt
  const int scaled_points = MulDivRound(points, n, design_n);    // 10 pt * 13 / 16 -> 8 pt
  return -MulDivRound(scaled_points, pixels_per_inch, 72);       // 8 pt at 96: 10.67 -> -11 px
}

}  // namespace

FittedForm FitToDensity(int pixels_per_inch, int text_height) {
  const int n = text_height;
  const int design_n = kForm1.text_height;
  FittedForm fitted;
  fitted.form_font_height = FormFontHeight(pixels_per_inch);
  fitted.text_height = n;
  if (n == design_n) {
    fitted.control_font_height = kForm1.control_font.height;
    fitted.client_width = kForm1.client_width;
    fitted.client_height = kForm1.client_height;
    for (std::size_t i = 0; i < kControls.size(); ++i) {
      const ControlDefinition& c = kControls[i];
      fitted.controls[i] = {c.left, c.top, c.width, c.height};
    }
    return fitted;
  }
  fitted.control_font_height =
      ScaledFontHeight(kForm1.control_font.height, pixels_per_inch, n, design_n);
  fitted.client_width = MulDivRound(kForm1.client_width, n, design_n);
  fitted.client_height = MulDivRound(kForm1.client_height, n, design_n);
  for (std::size_t i = 0; i < kControls.size(); ++i) {
    const ControlDefinition& c = kControls[i];
    Rect& r = fitted.controls[i];
    r.left = MulDivRound(c.left, n, design_n);
    // Label1 and RadioGroup1 start a pixel above the client area, and no more: scaled, that
    // pixel would grow to two from N = 24 on (168 dpi), cutting off the top of their captions.
    // The lower edge stays where the scaling puts it.
    r.top = std::max(MulDivRound(c.top, n, design_n), std::min(c.top, 0));
    r.width = MulDivRound(c.left + c.width, n, design_n) - r.left;
    r.height = MulDivRound(c.top + c.height, n, design_n) - r.top;
  }
  return fitted;
}

std::array<Rect, 3> RadioOptionLayout(int width, int height, int h) {
  const int space = height - h - 5;
  const int option_height = space / 3;
  const int remainder = space % 3;
  std::array<Rect, 3> options;
  for (int i = 0; i < 3; ++i) {
    options[static_cast<std::size_t>(i)] = {8, h + 1 + remainder / 2 + i * option_height,
                                            width - 10, option_height};
  }
  return options;
}

}  // namespace discalc::form
