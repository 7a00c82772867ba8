/*
 * Draws two pixmaps from gradients and ellipses alone, so no image file is loaded. The large one
 * is built in layers from back to front: a sky with stars, the dworps in table order, then a dark
 * strip at the right edge. Later layers cover earlier ones, so the order of the calls matters.
 * Both functions make a QPixmap, which needs the Qt application object to exist first.
 */
#include "DworpSetup_Picture.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

namespace {

struct Dworp {
    double x, y; // centre, as a fraction of the picture's width and height
    double radius; // in pixels
    QColor colour;
    double look; // where the eyes look, -1 left .. 1 right
};

void PaintBackground(QPainter& p, int height)
{
    QLinearGradient sky(0, 0, 0, height);
    sky.setColorAt(0.0, QColor(12, 18, 58));
    sky.setColorAt(0.55, QColor(54, 36, 110));
    sky.setColorAt(1.0, QColor(18, 70, 96));
    p.fillRect(QRect(0, 0, PictureWidth, height), sky);

    // A few faint stars in the upper part.
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 24; ++i) {
        // The remainders scatter the stars the same way on every call. x stays within 3 to 111,
        // inside the 115 pixel width. For i = 1 and a height of 400, x is 40 and y about 102.
        const double x = (i * 37 % 109) + 3;
        const double y = (i * 53 % 97) / 97.0 * height * 0.45 + 4;
        p.setBrush(QColor(255, 255, 230, 60 + (i * 29) % 140));
        const double size = 1.0 + (i % 3) * 0.6;
        p.drawEllipse(QPointF(x, y), size, size);
    }
}

// Paints shadow, body, shine and eyes in that order, as each covers part of the one before. All
// sizes are multiples of r, so a dworp keeps its proportions at any radius.
void PaintDworp(QPainter& p, const QPointF& centre, double r, const QColor& colour, double look)
{
    // Shadow on the ground below.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 70));
    p.drawEllipse(QPointF(centre.x() + r * 0.1, centre.y() + r * 0.92), r * 0.85, r * 0.2);

    QRadialGradient body(centre.x() - r * 0.35, centre.y() - r * 0.4, r * 1.5);
    body.setColorAt(0.0, colour.lighter(190));
    body.setColorAt(0.35, colour);
    body.setColorAt(1.0, colour.darker(300));
    p.setBrush(body);
    p.setPen(QPen(colour.darker(350), 1.0));
    p.drawEllipse(centre, r, r);

    // Shine.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 255, 255, 110));
    p.drawEllipse(QPointF(centre.x() - r * 0.42, centre.y() - r * 0.5), r * 0.22, r * 0.14);

    for (const int side : {-1, 1}) {
        const QPointF eye(centre.x() + side * r * 0.32, centre.y() - r * 0.08);
        p.setBrush(Qt::white);
        p.setPen(QPen(QColor(30, 30, 30), 0.8));
        p.drawEllipse(eye, r * 0.24, r * 0.3);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(15, 15, 25));
        // With r = 22 and look = 1 the pupil moves 2.2 pixels right. Its half width of 2.4 then
        // ends at 4.6, still inside the white's 5.3.
        const QPointF pupil(eye.x() + look * r * 0.1, eye.y() + r * 0.06);
        p.drawEllipse(pupil, r * 0.11, r * 0.14);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(pupil.x() - r * 0.04, pupil.y() - r * 0.05), r * 0.035, r * 0.035);
    }
}

} // namespace

QPixmap PaintDworpPicture(int height)
{
    QPixmap picture(PictureWidth, height);
    QPainter p(&picture);
    p.setRenderHint(QPainter::Antialiasing);
    PaintBackground(p, height);

    const QColor red(214, 40, 40), green(46, 170, 60), blue(40, 90, 220), purple(150, 60, 190), yellow(235, 200, 30);
    // A falling pair at the top, a small heap at the bottom.
    const Dworp dworps[] = {
        {0.38, 0.10, 17, yellow, 0.6},  {0.38, 0.17, 17, purple, 0.6},  {0.30, 0.70, 22, blue, 1.0},
        {0.70, 0.74, 20, red, -1.0},    {0.30, 0.80, 22, green, 0.3},   {0.70, 0.84, 22, green, -0.4},
        {0.30, 0.91, 22, red, 0.8},     {0.70, 0.94, 22, yellow, -0.8},
    };
    // Positions scale with the height but radii do not, so a lower picture packs the heap closer
    // and later rows overlap earlier ones more.
    for (const Dworp& d : dworps)
        PaintDworp(p, QPointF(d.x * PictureWidth, d.y * height), d.radius, d.colour, d.look);

    // A soft edge towards the controls.
    QLinearGradient edge(PictureWidth - 6, 0, PictureWidth, 0);
    edge.setColorAt(0.0, QColor(0, 0, 0, 0));
    edge.setColorAt(1.0, QColor(0, 0, 0, 110));
    p.fillRect(QRect(PictureWidth - 6, 0, 6, height), edge);
    return picture;
}

QPixmap PaintInfoIcon()
{
    constexpr int size = 18;
    QPixmap icon(size, size);
    // A new pixmap's content is undefined, so the corners outside the ball must be cleared.
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient ball(size * 0.35, size * 0.3, size * 0.8);
    ball.setColorAt(0.0, QColor(120, 170, 255));
    ball.setColorAt(1.0, QColor(20, 60, 170));
    p.setBrush(ball);
    p.setPen(QPen(QColor(10, 40, 120), 1.0));
    // The half pixel inset keeps the one pixel outline inside the icon.
    p.drawEllipse(QRectF(0.5, 0.5, size - 1.0, size - 1.0));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawEllipse(QPointF(size / 2.0, size * 0.27), 1.6, 1.6);
    p.drawRoundedRect(QRectF(size / 2.0 - 1.5, size * 0.4, 3.0, size * 0.4), 1.0, 1.0);
    return icon;
}
