// The title picture: the backdrop of the menu, loading and story screens.
// The menus draw their rows over the left half and their captions over the
// top left and the high score lists over the middle, so the logo takes the
// top right corner and the dworps gather at the lower right.
#include "Pictures.h"

#include "Dworp2D.h"
#include "Output.h"
#include "Scenery.h"
#include "Text.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

// The lettering as a coverage mask plus its place on the title. The mask has its own origin at (x,
// y), while capTop and baseline are rows of the title, so they can be compared with canvas rows
// directly.
struct Logo {
    Mask ink;
    int x, y;            // top-left of the mask on the title
    float capTop, baseline;
    float firstLetterX, lastLetterX; // centres of the end letters on the title
};

// The game's name with its letters riding a gentle wave.
Logo LayOutLogo(const std::string& name, float centreX, float baseline, float maxWidth)
{
    TextStyle style;
    style.font = &CondensedBold();
    style.size = 128;
    // The fitted style must be settled before anything is measured, because the mask size, the
    // wave and the cap height below all depend on it.
    style = FitWidth(name, style, maxWidth - 40);
    const float width = TextWidth(name, style);
    // Leaves room around the letters for what PaintLogo grows out of them: an outline of 13 pixels
    // and a shadow moved by up to 9 more.
    const int margin = 40;
    Logo logo;
    logo.x = static_cast<int>(centreX - width / 2) - margin;
    logo.y = static_cast<int>(baseline - style.size * 1.1f) - margin;
    const int w = static_cast<int>(width) + 2 * margin, h = static_cast<int>(style.size * 1.5f) + 2 * margin;
    logo.ink = Mask(w, h);
    const std::u32string letters = DecodeUtf8(name);
    for (size_t i = 0; i < name.size(); ++i) {
        // Measuring the text before the letter puts it where it would stand in the whole word, so
        // only its height changes.
        const float pen = TextWidth(name.substr(0, i), style);
        // Negative values lift a letter. At size 100 the first one rises by about 2.7 pixels and
        // the second by about 6.4; the wave never exceeds 7 percent of the size.
        const float wave = -std::sin(i * 0.75f + 0.4f) * style.size * 0.07f;
        const Mask letter = TextMask(name.substr(i, 1), style, w, h, margin + pen, baseline - logo.y + wave);
        // Every letter mask has the full logo size, so equal indices mean equal pixels. Taking the
        // maximum keeps the coverage from adding up where letters overlap.
        for (size_t k = 0; k < letter.value.size(); ++k)
            logo.ink.value[k] = std::max(logo.ink.value[k], letter.value[k]);
    }
    logo.baseline = baseline;
    logo.capTop = baseline - CapHeight(style);
    logo.firstLetterX = centreX - width / 2 + TextWidth(name.substr(0, 1), style) / 2;
    logo.lastLetterX = centreX + width / 2 - TextWidth(name.substr(name.size() - 1), style) / 2;
    return logo;
}

// Stacks four layers from the widest to the narrowest: soft shadow, pale rim, dark outline,
// coloured letters. With growths of 13 and 6.5 pixels, rim and outline each show about 6.5.
void PaintLogo(Canvas& canvas, const Logo& logo)
{
    const Mask outer = Dilate(logo.ink, 13);
    const Mask inner = Dilate(logo.ink, 6.5f);
    canvas.FillMask(Blur(Shifted(outer, 7, 9), 10), logo.x, logo.y, Color{0.05f, 0, 0.12f, 0.6f});
    canvas.FillMask(outer, logo.x, logo.y, [&](int, int py) {
        return Mix(Hex(0xFFFFFF), Hex(0xFFD9F0), (py - logo.capTop) / (logo.baseline - logo.capTop));
    });
    canvas.FillMask(inner, logo.x, logo.y, Hex(0x3A1458));
    TextStyle fill;
    fill.fill = {{0, Hex(0xFFFCE0)}, {0.35f, Hex(0xFFE04A)}, {0.72f, Hex(0xFF961E)}, {1.05f, Hex(0xE0401A)}};
    fill.gloss = 0.5f;
    // One span for the whole word keeps the colour bands level while the letters ride up and down
    // through them.
    DrawStyledMask(canvas, logo.ink, logo.x, logo.y, fill, logo.capTop - 6, logo.baseline + 6);
}

void PaintSky(Canvas& c)
{
    c.VerticalGradient({{0, Hex(0x0C1646)}, {0.35f, Hex(0x2A3C8E)}, {0.62f, Hex(0x7A5AA8)}, {0.85f, Hex(0xF08C78)},
                           {1, Hex(0xFFD49A)}},
        0, 560);
    // Starts with the colour the first gradient ends on at row 560, so the join does not show.
    c.VerticalGradient({{0, Hex(0xFFD49A)}, {1, Hex(0xFFE2B0)}}, 561, 767);
    c.RadialGlow(780, 545, 430, Hex(0xFFC080, 0.4f));
    PaintStars(c, 150, 0, 360, 7);
    // The clouds follow the stars so that they cover them.
    PaintCloud(c, 190, 250, 250, 3, Hex(0xFFE6F2, 0.85f), Hex(0xB08AC8, 0.85f));
    PaintCloud(c, 790, 300, 300, 4, Hex(0xFFF2FA, 0.9f), Hex(0xB89ADA, 0.9f));
    PaintCloud(c, 640, 468, 240, 5, Hex(0xFFF0E0, 0.55f), Hex(0xF0A0A0, 0.55f));
}

// Each range fills everything below its ridge, so the farthest has to be painted first. Base lines
// of 545, 600 and 668 leave a strip of every range visible.
void PaintLand(Canvas& c)
{
    PaintHills(c, 545, 45, 170, 11, Hex(0x9A78C0), Hex(0x7A64A8));
    PaintHills(c, 600, 38, 130, 12, Hex(0x4C9A78), Hex(0x2E6656));
    PaintHills(c, 668, 24, 260, 13, Hex(0x78CC4E), Hex(0x2A6424));
    PaintMeadow(c, 672, 768, 110, 14);
}

void PaintCrowd(Canvas& c)
{
    // The shadows all come before the dworps, so none falls across a neighbour. The first lies at
    // 742 under the dworp painted at 600, which therefore seems to jump.
    PaintGroundShadow(c, 790, 742, 34, 8, 0.3f);
    PaintGroundShadow(c, 872, 748, 56, 11, 0.45f);
    PaintGroundShadow(c, 962, 752, 54, 11, 0.45f);
    PaintGroundShadow(c, 612, 756, 38, 8, 0.4f);
    PaintGroundShadow(c, 690, 764, 34, 7, 0.4f);

    PaintDworp(c, 690, 742, 26, 5, DworpPose{-0.6f, 0});
    PaintDworp(c, 612, 728, 31, 3, DworpPose{0.7f, 0.2f, false, true, 0, 6});
    PaintDworp(c, 872, 706, 45, 0, DworpPose{-0.5f, -0.2f, false, true, 0.05f, -4});
    PaintDworp(c, 962, 712, 43, 2, DworpPose{-0.7f, -0.4f, false, true, 0.05f, 3});
    // Painted after the two dworps at 872 and 962, since it sits on top of them; it has no ground
    // shadow of its own.
    PaintDworp(c, 917, 630, 40, 4, DworpPose{0, 0, true, true, 0.08f, 2});
    PaintDworp(c, 790, 600, 34, 1, DworpPose{0.4f, -0.8f, false, true, -0.15f, -8});
}

Canvas PaintTitle()
{
    Canvas c(1024, 768, Color{0, 0, 0, 1});
    PaintSky(c);
    PaintLand(c);
    PaintCrowd(c);
    // The vignette stops here on purpose of order: the cloud riders and the logo follow it and
    // keep their full brightness near the dark top edge.
    PaintVignette(c, 0.45f);
    // Two dworps ride a cloud below the logo.
    PaintDworp(c, 738, 232, 34, 2, DworpPose{0.5f, -0.7f, false, true, 0.1f, -5});
    PaintDworp(c, 842, 238, 30, 4, DworpPose{0, 0, true, true, 0.12f, 6});
    PaintLogo(c, LayOutLogo("Dworpatron", 735, 90, 570));
    return c;
}

} // namespace

Canvas TitlePicture()
{
    // Kept after the first call, because many preview screens start from this picture.
    static const Canvas title = PaintTitle();
    return title;
}

void BakeTitle(const BakeContext& ctx)
{
    WriteJpeg(ctx, "textures/title.jpg", TitlePicture());
}
