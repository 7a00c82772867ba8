/*
 * Turns a drawn frame into a PNG file in two steps. Capture copies the pixels into FPicture, then
 * SavePending encodes and writes them and sets the time until which DrawNotice shows the outcome.
 * FRequested and the pixel vector carry the state between the steps, so either step returns at
 * once when nothing is waiting for it. Capture calls OpenGL directly and needs the window's
 * context current.
 */
#include "Screenshot.h"

#include "PictureArea.h"

#include "Clock.h"
#include "Error.h"
#include "GamePaths.h"
#include "PngWriter.h"
#include "glTextureManager.h"
#include "htmlLogger.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

constexpr int64_t NoticeMs = 2000;

} // namespace

std::string ScreenshotFileName(const std::tm& when, int attempt)
{
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d-%H%M%S", &when);
    char name[64];
    // Attempts count from 1, and the first gets no suffix.
    if (attempt > 1)
        std::snprintf(name, sizeof name, "dworpatron-%s-%d.png", stamp, attempt);
    else
        std::snprintf(name, sizeof name, "dworpatron-%s.png", stamp);
    return name;
}

std::string SaveScreenshot(const TCapturedPicture& picture, const std::string& dir, const std::tm& when)
{
    std::error_code ec;
    // With the error code a failure does not throw here; it shows when the file cannot be opened
    // below, and is reported with the path.
    fs::create_directories(dir, ec);
    // Encoded once, before the loop, since the bytes are the same whatever name is free.
    const std::string png = EncodePngRgb(picture.Width, picture.Height, picture.Rgb);
    for (int attempt = 1;; ++attempt) {
        const std::string path = dir + "/" + ScreenshotFileName(when, attempt);
        if (fs::exists(path, ec))
            continue;
        std::ofstream out(path, std::ios::binary);
        out.write(png.data(), static_cast<std::streamsize>(png.size()));
        // Closing flushes the buffer, so a write that fails only then, as on a full disk, is seen
        // by the test below.
        out.close();
        if (!out) {
            // Takes away a half-written file; the error code keeps a failed removal from replacing
            // the InOutError.
            fs::remove(path, ec);
            throw InOutError("Could not write the screenshot " + path);
        }
        return path;
    }
}

void TScreenshot::Capture(int x, int y, int width, int height)
{
    // With an empty area the request stays set and is met by a later call that has a size.
    if (!FRequested || width <= 0 || height <= 0)
        return;
    FRequested = false;
    const size_t stride = static_cast<size_t>(width) * 3;
    std::vector<uint8_t> rows(stride * static_cast<size_t>(height));
    // The default alignment of 4 pads rows: at width 3 a row of 9 bytes would take 12 and run past
    // the end of the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(x, y, width, height, GL_RGB, GL_UNSIGNED_BYTE, rows.data());
    // OpenGL gives the bottom row first.
    FPicture.Width = width;
    FPicture.Height = height;
    FPicture.Rgb.resize(rows.size());
    // Turns the rows over: with height 3, row 0 is copied from row 2, row 1 from row 1 and row 2
    // from row 0.
    for (int row = 0; row < height; ++row)
        std::copy_n(rows.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(height - 1 - row)), stride,
            FPicture.Rgb.begin() + static_cast<std::ptrdiff_t>(stride * static_cast<size_t>(row)));
}

void TScreenshot::SavePending()
{
    if (FPicture.Rgb.empty())
        return;
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    const std::string dir = GamePaths::ScreenshotDirectory();
    try {
        const std::string path = SaveScreenshot(FPicture, dir, local);
        LogMessage("Screenshot saved : " + path);
        FSaved = true;
    } catch (const std::exception& error) {
        LogMessage(std::string("Screenshot not saved : ") + error.what());
        FSaved = false;
    }
    // Emptied after a failure too, so a picture is tried once and not again on each call.
    FPicture = {};
    // Counted from after the write, so a slow disk does not shorten the notice.
    FNoticeUntil = Clock::Milliseconds() + NoticeMs;
}

bool TScreenshot::Busy() const { return FRequested || FNoticeUntil > Clock::Milliseconds(); }

void TScreenshot::DrawNotice(int x, int y, int width, int height) const
{
    const int64_t left = FNoticeUntil - Clock::Milliseconds();
    if (left <= 0 || !TextureManager)
        return;
    BeginPictureOverlay({x, y, width, height});
    // Fades out over the last half second.
    const float alpha = left >= 500 ? 1.0f : static_cast<float>(left) / 500.0f;
    // With 250 ms left, alpha is 0.5.
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    // Top left, where no screen keeps its own texts.
    TextureManager->DrawTextureCentered(FSaved ? "screenshotsaved" : "screenshotfailed", 150, 24, 0, 0.6f);
    EndPictureOverlay();
}
