#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

// A picture read back from the frame: RGB rows, top row first.
struct TCapturedPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint8_t> Rgb;
};

// "dworpatron-2024-05-01-183005.png"; a second picture in the same second
// gets "-2" before the extension, and so on.
std::string ScreenshotFileName(const std::tm& when, int attempt);
// Writes the picture as PNG into dir (made when missing) under the first
// free name for `when`; returns the path. Throws InOutError naming the path.
std::string SaveScreenshot(const TCapturedPicture& picture, const std::string& dir, const std::tm& when);

// F12: the frame in the window saved as a PNG, and a short notice over the
// frames after it. The picture is read before the notice is drawn and the
// frame shown, and written between frames, so neither the notice nor the
// writing gets into it or into the frame's time.
class TScreenshot {
public:
    void Request() { FRequested = true; }
    // Reads the back buffer's area when a picture was asked for.
    void Capture(int x, int y, int width, int height);
    // Writes a captured picture into the screenshot directory and logs the path.
    void SavePending();
    // "Screenshot saved" (or its failure) for two seconds over the area given.
    void DrawNotice(int x, int y, int width, int height) const;
    // Whether a picture or the notice still needs frames drawn.
    bool Busy() const;

private:
    bool FRequested = false;
    TCapturedPicture FPicture;
    bool FSaved = false;
    int64_t FNoticeUntil = 0;
};
