#pragma once

// The views a frame draws its parts in; the current viewport is kept.

// The camera of every well, over the current projection: 45° field of view
// at `aspect`; leaves the model-view current.
void PlaceCamera(double aspect);
// The head-up display's virtual screen: 640 × 480, y downwards; colour white.
void BeginHud();
