/*
 * Builds the title block once in the constructor and afterwards changes only its translated words.
 * The title and subtitle start empty and get their text from applyLanguage(), which runs at the
 * end of construction and again whenever the preferences store signals a new language. The badge
 * and the version are set once and are not translated.
 */
#include "lab_ui/lab_header.h"

#include "ui_kit/capsule_badge.h"

#include "foundation/build_channel.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "ui_kit/role_label.h"
#include "ui_kit/symbol_image.h"
#include "ui_kit/ui_metrics.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantle {

namespace {

// The flask in orange, as tall as the title's line.
class FlaskMark : public QWidget {
public:
    explicit FlaskMark(QWidget* parent) : QWidget(parent) { ViewTheme::follow(this); }
    QSize sizeHint() const override {
        // The line height is cut to whole pixels: 19.6 gives a square of 19 by 19.
        const int side = int(QFontMetricsF(UIMetrics::of(this).font(FontRole::headline)).height());
        return {side, side};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        SymbolImage::paint(p, QStringLiteral("flask"), QRectF(rect()), ThemePalette::orange());
    }
};

}  // namespace

LabHeader::LabHeader(QWidget* parent) : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->addWidget(new FlaskMark(this));
    m_title = new RoleLabel(QString(), FontRole::title, QFont::DemiBold, RoleLabel::Tone::primary, this);
    row->addWidget(m_title);
    row->addWidget(new CapsuleBadge(kBadge, ThemePalette::orange(), this));
    // The stretch takes the spare width, which pushes the version tag to the right edge.
    row->addStretch(1);
    m_version = new RoleLabel(BuildChannel::appVersion(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary,
                              this);
    row->addWidget(m_version);
    // The row was made without a parent; adding it here hands it to the column.
    column->addLayout(row);
    m_subtitle = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_subtitle->setWordWrap(true);
    column->addWidget(m_subtitle);
    // Must come after both labels are created, since it writes to them straight away.
    applyLanguage();
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            &LabHeader::applyLanguage);
}

void LabHeader::applyLanguage() {
    m_title->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.title")));
    m_subtitle->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.subtitle")));
}

}  // namespace vantle
