#pragma once

#include "settings/app_appearance_mode.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "support/artifacts.h"
#include "support/defaults_sandbox.h"
#include "support/fresh_settings.h"
#include "ui_kit/vantle_motion.h"

#include <QColor>
#include <QEvent>
#include <QImage>
#include <QList>
#include <QPaintEvent>
#include <QRegion>
#include <QWidget>

#include <algorithm>
#include <cstdlib>
#include <limits>

namespace vantle::test {

inline constexpr double nan = std::numeric_limits<double>::quiet_NaN();
inline constexpr double inf = std::numeric_limits<double>::infinity();

// Views on the light appearance with animations off: every change shows its
// end state at once. The settings stores are fresh again afterwards.
class ViewTest : public DefaultsSandbox {
protected:
    void SetUp() override {
        DefaultsSandbox::SetUp();
        DisplayPreferencesStore::shared().setAppearanceMode(AppAppearanceMode::light);
        VantleMotion::setAnimationsEnabled(false);
    }
    void TearDown() override {
        restoreFreshSettings();
        VantleMotion::setAnimationsEnabled(true);
        DefaultsSandbox::TearDown();
    }
};

// The widget drawn at its current size over an opaque background.
inline QImage render(QWidget& widget, const QColor& background = Qt::white, qreal scale = 1) {
    QImage image(widget.size() * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    image.fill(background);
    widget.render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

// `top` at its opacity over an opaque `bottom`.
inline QColor over(const QColor& top, const QColor& bottom) {
    const double a = top.alphaF();
    return QColor::fromRgbF(float(top.redF() * a + bottom.redF() * (1 - a)),
                            float(top.greenF() * a + bottom.greenF() * (1 - a)),
                            float(top.blueF() * a + bottom.blueF() * (1 - a)));
}

inline QColor withAlpha(QColor color, double opacity) {
    color.setAlphaF(float(opacity));
    return color;
}

// Equal within a few steps per channel (antialiasing, rounding).
inline bool near(const QColor& a, const QColor& b, int tolerance = 10) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Counts the events of one type that reach an object.
class EventCounter : public QObject {
public:
    EventCounter(QObject* watched, QEvent::Type type) : m_type(type) { watched->installEventFilter(this); }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == m_type) ++count;
        return false;
    }

private:
    QEvent::Type m_type;
};

// What each paint of a widget covered.
class PaintedAreas : public QObject {
public:
    explicit PaintedAreas(QWidget* watched) { watched->installEventFilter(this); }
    QList<QRegion> areas;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) areas.append(static_cast<QPaintEvent*>(event)->region());
        return false;
    }
};

// Images a person looks at go beside the test programs, in artifacts/.
inline QString saveArtifact(const QImage& image, const QString& name) {
    const QString path = artifactPath(name);
    return image.save(path) ? path : QString();
}

}  // namespace vantle::test
