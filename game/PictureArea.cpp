/*
 * Fits the 4:3 picture into the window and sets up OpenGL to draw in it. LetterBox does the
 * arithmetic, and the window functions feed it the current client size on each call. WellPlaces
 * then divides an area into viewports for one or two wells. The overlay pair brackets text
 * drawing: each begin needs its end, since it pushes attributes and both matrices.
 */
#include "PictureArea.h"

#include "Dworpatron_Global.h"
#include "Dworpatron_MainForm.h"
#include "RuleMath.h"
#include "Window.h"

#include <GL/gl.h>

TPictureArea LetterBox(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0, 0, 0};
    TPictureArea area;
    // Tests width / height > 4 / 3 by cross-multiplying, in 64 bits so that the products cannot
    // overflow. At 1920 x 1080, 5760 > 4320: the height stays 1080, the width becomes 1440, and X
    // is 240.
    if (static_cast<long long>(width) * 3 > static_cast<long long>(height) * 4) {
        area.Height = height;
        area.Width = static_cast<int>(RuleMath::Round(height * 4.0 / 3.0));
    } else {
        area.Width = width;
        area.Height = static_cast<int>(RuleMath::Round(width * 3.0 / 4.0));
    }
    area.X = (width - area.Width) / 2;
    area.Y = (height - area.Height) / 2;
    return area;
}

int WellPlaces(const TPictureArea& area, bool twoPlayer, TWellPlace (&wells)[2])
{
    if (!twoPlayer) {
        // A minimised window has no height; its picture is never seen.
        const double aspect =
            area.Height > 0 ? static_cast<double>(area.Width) / static_cast<double>(area.Height) : 1.0;
        wells[0] = {0, {area.X, area.Y, area.Width, area.Height, aspect}};
        return 1;
    }
    // A tenth is left free at each end: an area 800 x 600 gives y = 60 and a height of 480, with
    // each well 400 wide.
    const int y = static_cast<int>(RuleMath::Round(area.Height * 0.1));
    const int height = area.Height - static_cast<int>(RuleMath::Round(area.Height * 0.2));
    const int width = area.Width / 2;
    wells[0] = {1, {area.X + width, area.Y + y, width, height, 1.0}};
    wells[1] = {0, {area.X, area.Y + y, width, height, 1.0}};
    return 2;
}

bool WindowPictureArea(TPictureArea& area)
{
    if (Game == nullptr || Game->FForm == nullptr)
        return false;
    int width = 0, height = 0;
    Game->FForm->Window().ClientSize(width, height);
    area = LetterBox(width, height);
    return true;
}

void BeginWindowPicture()
{
    if (Game == nullptr || Game->FForm == nullptr)
        return;
    int width = 0, height = 0;
    Game->FForm->Window().ClientSize(width, height);
    const TPictureArea area = LetterBox(width, height);
    if (area.Width != width || area.Height != height) {
        glViewport(0, 0, width, height);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        // A clear is not limited by the viewport, so it blackens the picture area as well as the
        // bars; it must come before any drawing of the frame.
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glViewport(area.X, area.Y, area.Width, area.Height);
}

void BeginPictureOverlay(const TPictureArea& area)
{
    // This saves the enables, viewport, blending and matrix mode, but not the matrices themselves,
    // which are pushed separately below.
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(area.X, area.Y, area.Width, area.Height);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Top and bottom are swapped, so y counts downwards from the upper edge.
    glOrtho(0.0, 640.0, 480.0, 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_ALPHA_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
}

void EndPictureOverlay()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    // Popped last, so that the matrix mode in force before the overlay returns after the two
    // switches above.
    glPopAttrib();
}
