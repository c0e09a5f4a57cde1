/*
 * Draws named symbols as vector strokes and fills. The entry point looks the name up in a table
 * built on first use, maps the design square onto the largest centred square of the box, sets a
 * round-capped pen without a brush, and hands the painter to the matching function. The drawing
 * functions rely on that pen and empty brush, and those that change pen, brush or clip do so
 * between save and restore, so that later strokes and the caller find the state as it was.
 */
#include "ui_kit/symbol_image.h"

#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <functional>
#include <unordered_map>

namespace vantle {
namespace {

// Each symbol draws into a 24 × 24 design square; the painter is scaled to the box.
using Draw = std::function<void(QPainter&, const QColor&)>;

void gauge(QPainter& p, const QColor& c) {
    // An open dial with tick dots and a needle at two thirds.
    QPainterPath dial;
    dial.arcMoveTo(QRectF(2.5, 3.5, 19, 19), 210);
    // Qt counts arc angles anticlockwise from three o'clock, so this starts at the lower left and
    // runs clockwise over the top to -30 degrees, leaving 120 degrees open at the bottom.
    dial.arcTo(QRectF(2.5, 3.5, 19, 19), 210, -240);
    p.drawPath(dial);
    p.save();
    // A pen would widen each dot by half the line width; without it they keep the radius given.
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    for (int i = 0; i < 5; ++i) {
        // The dots land at 200, 145, 90, 35 and -20 degrees around (12, 13), the centre of the
        // dial. The sine is subtracted because y grows downwards.
        const double angle = qDegreesToRadians(200.0 - i * 55.0);
        const QPointF centre(12 + 6 * std::cos(angle), 13 - 6 * std::sin(angle));
        p.drawEllipse(centre, 0.95, 0.95);
    }
    p.drawEllipse(QPointF(12, 13), 1.9, 1.9);
    p.restore();
    // The dial starts at 210 degrees and sweeps 240; a needle at 50 has covered 160 of them, which
    // is two thirds.
    const double needle = qDegreesToRadians(50.0);
    p.drawLine(QPointF(12, 13), QPointF(12 + 6.8 * std::cos(needle), 13 - 6.8 * std::sin(needle)));
}

void waveform(QPainter& p, const QColor&) {
    QPainterPath line;
    line.moveTo(2, 13);
    line.lineTo(7, 13);
    line.lineTo(9, 8);
    line.lineTo(12, 19);
    line.lineTo(15, 4);
    line.lineTo(17.5, 13);
    line.lineTo(22, 13);
    p.drawPath(line);
}

QPainterPath bubble(const QRectF& body, bool tailLeft) {
    QPainterPath path;
    // A body 10 high gets corners of radius 4.5, just short of fully round ends.
    path.addRoundedRect(body, body.height() * 0.45, body.height() * 0.45);
    QPainterPath tail;
    const double x = tailLeft ? body.left() + body.width() * 0.22 : body.right() - body.width() * 0.22;
    // The sign mirrors the three tail points. For the front bubble the root is at x = 4.97 and the
    // tip at (8.17, 21.7), 3.2 below the body.
    const double dir = tailLeft ? -1 : 1;
    tail.moveTo(x - 2 * dir, body.bottom() - 1);
    tail.lineTo(x - 3.2 * dir, body.bottom() + 3.2);
    tail.lineTo(x + 1.5 * dir, body.bottom() - 0.5);
    // The tail starts a little above the bottom edge and so overlaps the body; the union then has
    // one outline, with no line drawn between the two.
    return path.united(tail);
}

void bubbles(QPainter& p, const QColor&) {
    // The front bubble whole; of the one behind only what shows past a small gap.
    const QPainterPath front = bubble(QRectF(2, 8.5, 13.5, 10), true);
    const QPainterPath back = bubble(QRectF(9.5, 3, 12.5, 9.5), false);
    QPainterPathStroker gap;
    gap.setWidth(5);
    QPainterPath outside;
    outside.addRect(QRectF(0, 0, 24, 24));
    p.save();
    // The band of width 5 reaches 2.5 out from the front outline, and the clip shuts out both the
    // band and the front's inside. With a pen of 1.7, whose outer half takes 0.85, about 1.65
    // stays empty between the bubbles.
    p.setClipPath(outside.subtracted(front.united(gap.createStroke(front))));
    p.drawPath(back);
    // The clip has to go before the front is drawn, since it excludes exactly that area.
    p.restore();
    p.drawPath(front);
}

// The line at y = 6.5 closes off both the handle and the can, whose paths are left open at that
// height.
void trash(QPainter& p, const QColor&) {
    p.drawLine(QPointF(3.5, 6.5), QPointF(20.5, 6.5));
    QPainterPath handle;
    handle.moveTo(9, 6.5);
    handle.lineTo(9, 4);
    handle.quadTo(9, 3, 10, 3);
    handle.lineTo(14, 3);
    handle.quadTo(15, 3, 15, 4);
    handle.lineTo(15, 6.5);
    p.drawPath(handle);
    QPainterPath can;
    can.moveTo(5.5, 6.5);
    can.lineTo(6.6, 19.5);
    can.quadTo(6.8, 21, 8.3, 21);
    can.lineTo(15.7, 21);
    can.quadTo(17.2, 21, 17.4, 19.5);
    can.lineTo(18.5, 6.5);
    p.drawPath(can);
    p.drawLine(QPointF(10, 10), QPointF(10.3, 17.5));
    p.drawLine(QPointF(14, 10), QPointF(13.7, 17.5));
}

// Left open at the neck between (9.5, 3) and (14.5, 3); both callers draw the wider rim line
// across it themselves.
QPainterPath flaskOutline() {
    QPainterPath path;
    path.moveTo(9.5, 3);
    path.lineTo(9.5, 9);
    path.lineTo(4, 18.5);
    path.quadTo(3, 21, 5.8, 21);
    path.lineTo(18.2, 21);
    path.quadTo(21, 21, 20, 18.5);
    path.lineTo(14.5, 9);
    path.lineTo(14.5, 3);
    return path;
}

void flask(QPainter& p, const QColor&) {
    p.drawPath(flaskOutline());
    p.drawLine(QPointF(8, 3), QPointF(16, 3));
    p.drawLine(QPointF(6.5, 14.5), QPointF(17.5, 14.5));
}

void flaskFill(QPainter& p, const QColor& c) {
    QPainterPath closed = flaskOutline();
    closed.closeSubpath();
    p.save();
    p.setBrush(c);
    p.drawPath(closed);
    p.restore();
    p.drawLine(QPointF(8, 3), QPointF(16, 3));
}

void gear(QPainter& p, const QColor&) {
    // Eight rounded teeth around a ring, a hole in the middle.
    QPainterPath outline;
    const int teeth = 8;
    for (int i = 0; i < teeth * 4; ++i) {
        // Each tooth takes four of the 32 points, 11.25 degrees apart: two on the outer radius,
        // then two on the inner. The first tooth's top runs from -11.25 to 0 degrees. The corners
        // look rounded only through the pen's round joins.
        const double angle = 2 * M_PI * i / (teeth * 4) - M_PI / teeth / 2;
        const double radius = (i % 4 == 0 || i % 4 == 1) ? 9.6 : 7.3;
        const QPointF point(12 + radius * std::cos(angle), 12 + radius * std::sin(angle));
        if (i == 0) {
            outline.moveTo(point);
        } else {
            outline.lineTo(point);
        }
    }
    outline.closeSubpath();
    p.drawPath(outline);
    p.drawEllipse(QPointF(12, 12), 3.2, 3.2);
}

void window(QPainter& p, const QColor& c) {
    p.drawRoundedRect(QRectF(2.5, 4, 19, 16), 2.5, 2.5);
    p.drawLine(QPointF(2.5, 8.5), QPointF(21.5, 8.5));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The centres are at x = 5.3, 7.7 and 10.1, and y = 6.25 is halfway between the frame's top at
    // 4 and the divider at 8.5.
    for (int i = 0; i < 3; ++i) p.drawEllipse(QPointF(5.3 + i * 2.4, 6.25), 0.85, 0.85);
    p.restore();
}

void chevron(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(9, 4.5);
    path.lineTo(16.5, 12);
    path.lineTo(9, 19.5);
    p.drawPath(path);
}

void chevronLeft(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(15, 4.5);
    path.lineTo(7.5, 12);
    path.lineTo(15, 19.5);
    p.drawPath(path);
}

void magnifyingGlass(QPainter& p, const QColor&) {
    p.drawEllipse(QPointF(10, 10), 6.5, 6.5);
    // On the diagonal the lens ends at 10 + 6.5 × 0.707 = 14.6, so the handle starts right at its
    // rim.
    p.drawLine(QPointF(14.8, 14.8), QPointF(20.5, 20.5));
}

void checkmark(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(4.5, 12.5);
    path.lineTo(9.5, 17.5);
    path.lineTo(19.5, 6.5);
    p.drawPath(path);
}

void xmarkCircleFill(QPainter& p, const QColor& c) {
    // A filled disc with the cross cut out of it.
    QPainterPath disc;
    disc.addEllipse(QPointF(12, 12), 9.5, 9.5);
    QPainterPathStroker cross;
    cross.setWidth(2.2);
    cross.setCapStyle(Qt::RoundCap);
    QPainterPath lines;
    lines.moveTo(8.5, 8.5);
    lines.lineTo(15.5, 15.5);
    lines.moveTo(15.5, 8.5);
    lines.lineTo(8.5, 15.5);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    // The stroker turns the cross into an area that can be subtracted, so the background shows
    // through it whatever its colour.
    p.drawPath(disc.subtracted(cross.createStroke(lines)));
    p.restore();
}

void chevronUp(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(4.5, 15.5);
    path.lineTo(12, 8);
    path.lineTo(19.5, 15.5);
    p.drawPath(path);
}

void chevronDown(QPainter& p, const QColor&) {
    QPainterPath path;
    path.moveTo(4.5, 8.5);
    path.lineTo(12, 16);
    path.lineTo(19.5, 8.5);
    p.drawPath(path);
}

void paintbrush(QPainter& p, const QColor& c) {
    // A slanted handle ending in a ferrule and a filled tip.
    p.drawLine(QPointF(20.5, 3.5), QPointF(11.5, 12.5));
    // Both lines lie on x + y = 24, so this one overlaps the end of the handle and carries it on
    // to the tip.
    p.drawLine(QPointF(13.5, 10.5), QPointF(9.5, 14.5));
    QPainterPath tip;
    tip.moveTo(9, 13);
    tip.cubicTo(5.5, 13, 5, 16, 4.5, 18);
    tip.quadTo(4, 20.5, 2.5, 21);
    tip.cubicTo(7, 21.5, 11, 20, 11, 15);
    tip.closeSubpath();
    p.save();
    p.setBrush(c);
    p.drawPath(tip);
    p.restore();
}

void menubarRectangle(QPainter& p, const QColor&) {
    p.drawRoundedRect(QRectF(2.5, 4.5, 19, 15), 2.5, 2.5);
    p.drawLine(QPointF(2.5, 8.5), QPointF(21.5, 8.5));
}

void bellBadge(QPainter& p, const QColor& c) {
    // A bell with the badge dot at its top right.
    QPainterPath bell;
    // The outline starts at the lower left, follows the base to the right, and comes back over the
    // top as a mirror image about x = 12.
    bell.moveTo(4, 17.5);
    bell.lineTo(20, 17.5);
    bell.quadTo(17.5, 15.5, 17.5, 12);
    bell.lineTo(17.5, 10.5);
    bell.cubicTo(17.5, 7, 15, 5, 12, 5);
    bell.cubicTo(9, 5, 6.5, 7, 6.5, 10.5);
    bell.lineTo(6.5, 12);
    bell.quadTo(6.5, 15.5, 4, 17.5);
    p.drawPath(bell);
    p.drawLine(QPointF(10.2, 20.5), QPointF(13.8, 20.5));
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(18.5, 5), 3, 3);
    p.restore();
}

void hammer(QPainter& p, const QColor&) {
    // A head across the top and a handle down to the right.
    QPainterPath head;
    // The path returns to its first point without being closed; the pen's round caps make that
    // corner look joined.
    head.moveTo(3.5, 9);
    head.lineTo(3.5, 6);
    head.quadTo(7, 3, 12, 3.5);
    head.lineTo(17, 4);
    head.lineTo(17, 9);
    head.lineTo(9, 9);
    head.quadTo(6, 8, 3.5, 9);
    p.drawPath(head);
    p.drawLine(QPointF(13, 9), QPointF(20.5, 20.5));
}

void sparkle(QPainter& p, const QColor& c) {
    // A four-pointed star with curved flanks, filled.
    QPainterPath star;
    // The control points lie one unit from the centre (12, 12) in x and y, which pulls the flanks
    // far inwards and keeps the points slender.
    star.moveTo(12, 2);
    star.quadTo(13, 11, 22, 12);
    star.quadTo(13, 13, 12, 22);
    star.quadTo(11, 13, 2, 12);
    star.quadTo(11, 11, 12, 2);
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawPath(star);
    p.restore();
}

void keyFill(QPainter& p, const QColor& c) {
    // A solid bow with a hole, the shaft and two teeth.
    p.save();
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    QPainterPath bow;
    bow.addEllipse(QPointF(7.5, 12), 5.5, 5.5);
    QPainterPath hole;
    hole.addEllipse(QPointF(6, 12), 1.8, 1.8);
    p.drawPath(bow.subtracted(hole));
    // The parts overlap so that no seam shows: the bow reaches x = 13 while the shaft begins at
    // 11, and the shaft ends at y = 13.5 while the teeth begin at 13.
    p.drawRect(QRectF(11, 10.5, 11, 3));
    p.drawRect(QRectF(16, 13, 2.2, 3.5));
    p.drawRect(QRectF(19.5, 13, 2.2, 2.5));
    p.restore();
}

void squareAndPencil(QPainter& p, const QColor&) {
    // An open square with a pencil leaving its top right corner.
    QPainterPath square;
    // Runs anticlockwise from the top edge to the right edge, so the corner between (11, 4.5) and
    // (19.5, 13) stays free for the pencil.
    square.moveTo(11, 4.5);
    square.lineTo(6, 4.5);
    square.quadTo(3.5, 4.5, 3.5, 7);
    square.lineTo(3.5, 18);
    square.quadTo(3.5, 20.5, 6, 20.5);
    square.lineTo(17, 20.5);
    square.quadTo(19.5, 20.5, 19.5, 18);
    square.lineTo(19.5, 13);
    p.drawPath(square);
    QPainterPath pencil;
    pencil.moveTo(10, 14);
    pencil.lineTo(10.6, 11.2);
    pencil.lineTo(18.6, 3.2);
    pencil.lineTo(20.8, 5.4);
    pencil.lineTo(12.8, 13.4);
    pencil.closeSubpath();
    p.drawPath(pencil);
}

void cpu(QPainter& p, const QColor&) {
    // A chip with three pins on each side.
    p.drawRoundedRect(QRectF(5.5, 5.5, 13, 13), 2, 2);
    p.drawRect(QRectF(9.5, 9.5, 5, 5));
    // One value serves as x for the upper and lower pins and as y for the side ones, which works
    // because the chip is symmetric about (12, 12).
    for (const double at : {9.0, 12.0, 15.0}) {
        p.drawLine(QPointF(at, 2), QPointF(at, 5.5));
        p.drawLine(QPointF(at, 18.5), QPointF(at, 22));
        p.drawLine(QPointF(2, at), QPointF(5.5, at));
        p.drawLine(QPointF(18.5, at), QPointF(22, at));
    }
}

void chevronUpDown(QPainter& p, const QColor&) {
    QPainterPath up;
    up.moveTo(7, 9.5);
    up.lineTo(12, 4.5);
    up.lineTo(17, 9.5);
    QPainterPath down;
    down.moveTo(7, 14.5);
    down.lineTo(12, 19.5);
    down.lineTo(17, 14.5);
    p.drawPath(up);
    p.drawPath(down);
}

void globe(QPainter& p, const QColor&) {
    p.drawEllipse(QRectF(3, 3, 18, 18));
    p.drawEllipse(QRectF(8, 3, 8, 18));
    p.drawLine(QPointF(3, 12), QPointF(21, 12));
    // At 4.5 from the centre the circle of radius 9 reaches 7.8 to either side, so a line from 5
    // to 19 ends just inside it.
    p.drawLine(QPointF(5, 7.5), QPointF(19, 7.5));
    p.drawLine(QPointF(5, 16.5), QPointF(19, 16.5));
}

void arrowUp(QPainter& p, const QColor&) {
    p.drawLine(QPointF(12, 20), QPointF(12, 4.5));
    QPainterPath head;
    head.moveTo(5.5, 11);
    head.lineTo(12, 4.5);
    head.lineTo(18.5, 11);
    p.drawPath(head);
}

void docOnDoc(QPainter& p, const QColor&) {
    // The front page whole; of the one behind, its top and left edge.
    p.drawRoundedRect(QRectF(8.5, 7.5, 12, 14), 2, 2);
    QPainterPath back;
    back.moveTo(4, 16.5);
    back.lineTo(4, 4.5);
    back.quadTo(4, 2.5, 6, 2.5);
    back.lineTo(15, 2.5);
    p.drawPath(back);
}

// A drawing function is reachable only through an entry here; several names may share one, as the
// two gauge names do.
const std::unordered_map<QString, Draw>& symbols() {
    static const std::unordered_map<QString, Draw> table{
        {QStringLiteral("gauge.with.dots.needle.67percent"), gauge},
        {QStringLiteral("gauge"), gauge},
        {QStringLiteral("paintbrush"), paintbrush},
        {QStringLiteral("menubar.rectangle"), menubarRectangle},
        {QStringLiteral("bell.badge"), bellBadge},
        {QStringLiteral("hammer"), hammer},
        {QStringLiteral("waveform.path.ecg"), waveform},
        {QStringLiteral("bubble.left.and.bubble.right"), bubbles},
        {QStringLiteral("trash"), trash},
        {QStringLiteral("flask"), flask},
        {QStringLiteral("flask.fill"), flaskFill},
        {QStringLiteral("gearshape"), gear},
        {QStringLiteral("macwindow"), window},
        {QStringLiteral("chevron.right"), chevron},
        {QStringLiteral("chevron.left"), chevronLeft},
        {QStringLiteral("magnifyingglass"), magnifyingGlass},
        {QStringLiteral("checkmark"), checkmark},
        {QStringLiteral("xmark.circle.fill"), xmarkCircleFill},
        {QStringLiteral("sparkle"), sparkle},
        {QStringLiteral("key.fill"), keyFill},
        {QStringLiteral("square.and.pencil"), squareAndPencil},
        {QStringLiteral("cpu"), cpu},
        {QStringLiteral("chevron.up.chevron.down"), chevronUpDown},
        {QStringLiteral("globe"), globe},
        {QStringLiteral("arrow.up"), arrowUp},
        {QStringLiteral("doc.on.doc"), docOnDoc},
        {QStringLiteral("chevron.up"), chevronUp},
        {QStringLiteral("chevron.down"), chevronDown},
    };
    return table;
}

}  // namespace

void SymbolImage::paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color, double weight) {
    const auto found = symbols().find(name);
    // Returns before the painter is touched, so an unknown name needs no restore.
    if (found == symbols().end()) return;
    const double side = std::min(box.width(), box.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // A box of 40 × 20 gives a side of 20, so the square starts 10 in from the left. The move
    // comes before the scaling, or the box's position would be scaled too.
    painter.translate(box.center().x() - side / 2, box.center().y() - side / 2);
    painter.scale(side / 24, side / 24);
    // Thin boxes get relatively thicker lines, so small symbols stay legible.
    const double width = (1.7 + 0.5 * weight) * std::max(1.0, 16.0 / side);
    QPen pen(color, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    found->second(painter, color);
    painter.restore();
}

}  // namespace vantle
