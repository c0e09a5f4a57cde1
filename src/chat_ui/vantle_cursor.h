#pragma once

#include <QColor>

namespace vantle {

// The chat's own dark colours. The chat looks the same whatever the
// appearance mode or the accent, so nothing here reads the theme.
class VantleCursor {
public:
    VantleCursor() = delete;

    static const QColor& background();
    static const QColor& panel();
    static const QColor& field();
    static const QColor& chip();
    // Translucent whites: they lighten whatever lies beneath.
    static const QColor& hairline();
    static const QColor& stroke();
    static const QColor& textMuted();
    static const QColor& textSecondary();
    static const QColor& textPrimary();
    // Same value as chip, kept apart so the bubbles can change alone.
    static const QColor& bubble();
    static const QColor& white();
    static const QColor& black();
    static const QColor& online();
    static const QColor& accent();
};

}  // namespace vantle
