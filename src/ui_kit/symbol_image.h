#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

class QPainter;

namespace vantle {

// The few system symbols the shell's views show, drawn as line art in the
// middle of a square box. Names follow the symbol names the views ask for
// ("trash", "gearshape", "chevron.right" …); an unknown name draws nothing.
class SymbolImage {
public:
    SymbolImage() = delete;

    // `weight` thickens the lines: 0 regular, 1 semibold.
    static void paint(QPainter& painter, const QString& name, const QRectF& box, const QColor& color,
                      double weight = 0);
};

}  // namespace vantle
