#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

namespace vantle::test {

// The X server of scripts/with-test-services, seen and clicked as a person would.

// Saves a picture of the whole screen beside the test programs
// (<build>/tests/artifacts/<name>), for a person to look at; its path, or empty.
QString saveScreenshot(const QString& name);
QImage grabScreen();

// A real pointer click (xdotool) at a screen point; button 1 left, 3 right.
bool clickAt(QPoint at, int button);

// Pixels of `image` inside `area` whose lightness is far from `background`'s.
int pixelsApartFrom(const QImage& image, const QRect& area, const QColor& background);

// The colour most pixels inside `area` have: the backdrop text and graphs sit
// on, whatever live readings they show.
QColor backdropOf(const QImage& image, const QRect& area);

// Pixels inside `area` far in lightness from its backdrop: what is drawn on it.
int pixelsDrawnOn(const QImage& image, const QRect& area);

}  // namespace vantle::test
