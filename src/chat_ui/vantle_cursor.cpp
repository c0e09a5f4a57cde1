/*
 * Supplies the chat's fixed colours as shared constants. Each accessor builds its colour on the
 * first call and returns a reference to that same object afterwards, so a repeated call converts
 * nothing.
 */
#include "chat_ui/vantle_cursor.h"

namespace vantle {
namespace {

// Opaque, with three equal channels from 0 for black to 1 for white; 0.086 is about 22 of 255.
QColor grey(float level) { return QColor::fromRgbF(level, level, level); }
// Only the alpha varies, so the visible shade depends on what is painted beneath: 0.07 over a grey
// of 0.086 comes out near 0.15.
QColor whiteAt(float opacity) { return QColor::fromRgbF(1, 1, 1, opacity); }

}  // namespace

// Function statics: made once, on first use, safely from any thread.
// clang-format off
const QColor& VantleCursor::background() { static const QColor c = grey(0.086f); return c; }
const QColor& VantleCursor::panel() { static const QColor c = grey(0.11f); return c; }
const QColor& VantleCursor::field() { static const QColor c = grey(0.129f); return c; }
const QColor& VantleCursor::chip() { static const QColor c = grey(0.165f); return c; }
const QColor& VantleCursor::hairline() { static const QColor c = whiteAt(0.07f); return c; }
const QColor& VantleCursor::stroke() { static const QColor c = whiteAt(0.11f); return c; }
const QColor& VantleCursor::textMuted() { static const QColor c = whiteAt(0.42f); return c; }
const QColor& VantleCursor::textSecondary() { static const QColor c = whiteAt(0.68f); return c; }
const QColor& VantleCursor::textPrimary() { static const QColor c = whiteAt(0.92f); return c; }
const QColor& VantleCursor::bubble() { static const QColor c = grey(0.165f); return c; }
const QColor& VantleCursor::white() { static const QColor c(Qt::white); return c; }
const QColor& VantleCursor::black() { static const QColor c(Qt::black); return c; }
const QColor& VantleCursor::online() { static const QColor c = QColor::fromRgbF(0.35f, 0.72f, 0.48f); return c; }
const QColor& VantleCursor::accent() { static const QColor c = QColor::fromRgbF(0.102f, 0.451f, 0.91f); return c; }
// clang-format on

}  // namespace vantle
