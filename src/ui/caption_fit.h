#pragma once

class QWidget;

namespace bookloom {

// Room a caption keeps free on either side inside its control: inside a button's bevel, inside a
// label's frame. A group box's title keeps its indent at both ends.
inline constexpr int kCaptionMargin = 2;
inline constexpr int kGroupTitleIndent = 6;

// Whether the control's caption fits its control with those margins; controls without a caption
// always fit.
[[nodiscard]] bool caption_fits(const QWidget* control);

// The windows are laid out for the design font; where the font in use is wider (the design's
// families are missing) a caption could be cut off. Gives each caption of `window` that does not
// fit a font half a point smaller at a time, down to six points; the others keep the window's.
void fit_captions(QWidget* window);

}  // namespace bookloom
