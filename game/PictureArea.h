#pragma once

#include "WellSpace.h"

// Where in the window the game's picture goes. Every screen is laid out
// for a 4:3 picture (800 x 600 by default); a window of another shape
// shows the picture as large as fits, centred between black bars.
struct TPictureArea {
    int X = 0; // from the left of the drawable, in pixels
    int Y = 0; // from the bottom, as OpenGL counts
    int Width = 0;
    int Height = 0;

    bool operator==(const TPictureArea&) const = default;
};

// The largest 4:3 area centred in a drawable of width x height pixels.
TPictureArea LetterBox(int width, int height);

// One well's place in a picture: whose well, and its viewport.
struct TWellPlace {
    int Player = 0;
    TWellView View;
};

// The wells of a picture in the order they are drawn: one over the whole
// area, or for two players player 2's on the right, then player 1's, both
// square-projected between bands at the top and the bottom. Answers how
// many.
int WellPlaces(const TPictureArea& area, bool twoPlayer, TWellPlace (&wells)[2]);

// The picture area of the game's window this frame, asked of the window
// each time so that a new size counts at once. False without a window (the
// headless rules and the drawing tests set their own viewports).
bool WindowPictureArea(TPictureArea& area);

// Starts a screen that leaves the colour buffer to its background: blacks
// the bars when there are any, then sets the viewport to the picture.
void BeginWindowPicture();

// Texts over a finished frame, in the display's 640 x 480 units: saves the
// GL state, sets the area's viewport and a plain blended, textured state.
// EndPictureOverlay puts everything back.
void BeginPictureOverlay(const TPictureArea& area);
void EndPictureOverlay();
