#pragma once

#include <QPixmap>

// Width of the decorative picture at the window's left.
constexpr int PictureWidth = 115;

// The decorative picture: a few round dworps with eyes on a dusk gradient.
QPixmap PaintDworpPicture(int height);
// The small round "i" shown beside each group's controls.
QPixmap PaintInfoIcon();
