# SPDX-License-Identifier: MIT
# Checks the window's geometry dump (main_form/geometry_dump.h) against what a user must see:
#   awk -v outside_w=W -v outside_h=H -f check_geometry.awk DUMP
# W x H is the client area as the X server has it (xwininfo). Prints one "FAIL: ..." line per
# fault and a "summary ..." line at the end. Checked, in the screen's pixels:
#   - the client area is the same from outside, in the dump, and in the fitting's figures;
#   - every control is where the fitting puts it, with the fitting's size where the size does not
#     follow the font;
#   - every caption and field text has the room it needs (the style's content rectangles);
#   - every control lies inside the client area (Label1 and RadioGroup1 start one pixel of the
#     form above it, as the form has them, and no more), every option inside its group, its
#     caption below the group's title;
#   - no two controls of one parent overlap;
#   - the design's order and alignment: the left column's labels and fields one under the other at
#     one left edge, the right column's group, check boxes, decimal places and buttons in order.
$1 == "dpr" { dpr = $2 }
$1 == "client" { cw = $2; ch = $3 }
$1 == "fitted" { fw = $4; fh = $5 }
$1 == "inner" { iy[$2] = $4; ih[$2] = $6 }
$1 == "control" {
  n++; name[n] = $2; parent[n] = $3; at[$2] = n
  x[n] = $4; y[n] = $5; w[n] = $6; h[n] = $7; nw[n] = $8; nh[n] = $9
  fx[n] = $10; fy[n] = $11; fwid[n] = $12; fhei[n] = $13
}
function fault(text) { print "FAIL: " text; faults++ }
function rect(i) { return name[i] " " x[i] "," y[i] " " w[i] "x" h[i] }
# `a` above `b`: a's lower edge at or above b's upper edge.
function above(a, b) {
  if (!(a in at) || !(b in at)) { fault("no " (a in at ? b : a) " in the dump"); return }
  if (y[at[a]] + h[at[a]] > y[at[b]]) fault(rect(at[a]) " is not above " rect(at[b]))
}
function left_of(a, b) {
  if (x[at[a]] + w[at[a]] > x[at[b]]) fault(rect(at[a]) " is not left of " rect(at[b]))
}
function same(what, a, b, va, vb) {
  if (va != vb) fault(a " and " b " differ in their " what ": " va ", " vb)
}
END {
  if (n != 19) fault(n " controls in the dump, 16 and the 3 options expected")
  if (cw != outside_w || ch != outside_h)
    fault("client area " cw "x" ch " in the dump, " outside_w "x" outside_h " from outside")
  ew = int(fw * dpr + 0.5); eh = int(fh * dpr + 0.5)
  if (cw != ew || ch != eh) fault("client area " cw "x" ch ", the fitting's " ew "x" eh)
  for (i = 1; i <= n; i++) {
    if (x[i] != fx[i] || y[i] != fy[i])
      fault(name[i] " at " x[i] "," y[i] ", fitted at " fx[i] "," fy[i])
    if (fwid[i] >= 0 && w[i] != fwid[i]) fault(name[i] " is " w[i] " wide, fitted " fwid[i])
    if (fhei[i] >= 0 && h[i] != fhei[i]) fault(name[i] " is " h[i] " high, fitted " fhei[i])
    if (w[i] < nw[i] || h[i] < nh[i])
      fault(rect(i) " is clipped: its text needs " nw[i] "x" nh[i])
    if (parent[i] in iy) {
      p = at[parent[i]]
      if (x[i] < x[p] || y[i] < y[p] || x[i] + w[i] > x[p] + w[p] || y[i] + h[i] > y[p] + h[p])
        fault(rect(i) " leaves its group " rect(p))
      # What the option shows, its mark and caption, is centred in its height.
      shown = y[i] + int((h[i] - nh[i]) / 2)
      if (shown < iy[parent[i]] || shown + nh[i] > iy[parent[i]] + ih[parent[i]])
        fault(name[i] " shows its caption at " shown ".." shown + nh[i] ", outside its group's frame below the title, " iy[parent[i]] ".." iy[parent[i]] + ih[parent[i]])
    } else {
      # One pixel of the form above the client area, as it has Label1 and RadioGroup1 there:
      # at most the device pixel ratio's screen pixels, never two of the form's own.
      top_ok = y[i] >= 0 || (y[i] == fy[i] && -y[i] <= int(dpr + 0.5))
      if (x[i] < 0 || !top_ok || x[i] + w[i] > cw || y[i] + h[i] > ch)
        fault(rect(i) " leaves the client area " cw "x" ch)
    }
    for (j = 1; j < i; j++) {
      if (parent[j] != parent[i]) continue
      if (x[i] < x[j] + w[j] && x[j] < x[i] + w[i] && y[i] < y[j] + h[j] && y[j] < y[i] + h[i])
        fault(rect(i) " overlaps " rect(j))
    }
  }
  if (faults + 0 == 0) {
    # The credit line Label5 closes the column a little further left.
    split("Label1 MaskEdit1 Label2 MaskEdit2 Label3 MaskEdit3 Label4 MaskEdit4 Label5", left, " ")
    for (k = 1; k < 9; k++) {
      above(left[k], left[k + 1])
      if (k + 1 < 9) same("left edges", left[1], left[k + 1], x[at[left[1]]], x[at[left[k + 1]]])
    }
    split("RadioGroup1 CheckBox1 CheckBox2 Edit1 Button1", right, " ")
    for (k = 1; k < 5; k++) above(right[k], right[k + 1])
    above("CheckBox2", "Label6")
    left_of("Label6", "Edit1")
    left_of("Button1", "Button2")
    same("left edges", "CheckBox1", "CheckBox2", x[at["CheckBox1"]], x[at["CheckBox2"]])
    same("left edges", "CheckBox1", "Label6", x[at["CheckBox1"]], x[at["Label6"]])
    same("tops", "Button1", "Button2", y[at["Button1"]], y[at["Button2"]])
    same("heights", "Button1", "Button2", h[at["Button1"]], h[at["Button2"]])
    above("RadioGroup1Item0", "RadioGroup1Item1")
    above("RadioGroup1Item1", "RadioGroup1Item2")
    same("left edges", "RadioGroup1Item0", "RadioGroup1Item2", x[at["RadioGroup1Item0"]], x[at["RadioGroup1Item2"]])
  }
  print "summary: device pixel ratio " dpr ", client area " cw "x" ch ", " n " controls, " faults + 0 " faults"
}
