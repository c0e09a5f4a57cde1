#pragma once

#include <QColor>
#include <QImage>
#include <QRect>

namespace vantle::test {

// What a picture of a view shows, in terms that hold whatever live readings
// it draws.

// The mean lightness (0 black … 1 white) of every third pixel both ways.
double meanLightness(const QImage& image);

// Pixels of `image` inside `area` whose lightness is far from `background`'s.
int pixelsApartFrom(const QImage& image, const QRect& area, const QColor& background);

// Pixels inside `area` (the whole picture when none) within `tolerance` of
// `colour` in each of red, green and blue.
int pixelsOf(const QImage& image, const QColor& colour, int tolerance, const QRect& area = {});

// The colour most pixels inside `area` have: the backdrop text and graphs sit
// on, whatever live readings they show.
QColor backdropOf(const QImage& image, const QRect& area);

// Pixels inside `area` far in lightness from its backdrop: what is drawn on it.
int pixelsDrawnOn(const QImage& image, const QRect& area);

// Pixels of any shade but the backdrop's.
qsizetype pixelsUnlikeBackdrop(const QImage& image);

// Whether a picture of a window shows it drawn: a window not drawn yet is one
// colour. Any shade counts, so how much text the readings put in it does not
// matter (light text on a light window once fell short of a lightness rule).
bool isDrawn(const QImage& window);

// How many pixels of two images of one size differ.
int differingPixels(const QImage& a, const QImage& b);

}  // namespace vantle::test
