#pragma once

// Painted dworps for pictures: round, friendly, shaded blobs with eyes, lit
// from the upper left. Used by the title, icons, previews and backgrounds.

#include "Canvas.h"

struct DworpPose {
    float lookX = 0, lookY = 0; // where the pupils look, -1..1
    bool eyesClosed = false;
    bool smile = true;
    float squash = 0;           // >0 wider and flatter, <0 taller
    float tilt = 0;             // degrees, leaning the face
};

// Paints a dworp of colour index 0..5 (red, green, blue, purple, yellow,
// black) with its centre at (cx, cy) and a radius of about r pixels.
void PaintDworp(Canvas& canvas, float cx, float cy, float r, int colourIndex, const DworpPose& pose = {});
// A soft elliptic shadow on the ground.
void PaintGroundShadow(Canvas& canvas, float cx, float cy, float rx, float ry, float opacity);
