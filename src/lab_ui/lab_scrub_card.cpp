/*
 * Lets the user step back through recorded samples with a slider, a strip of bars and a text
 * readout. The store owns the samples and the position, and the widgets only mirror it. A drag
 * goes from the slider to setScrubIndex(), and the store's signal then brings it back through
 * sync(), which updates the slider, readout and strip. While sync() moves the slider its signals
 * are blocked, so the update does not turn into a new write.
 */
#include "lab_ui/lab_scrub_card.h"

#include "foundation/number_text.h"
#include "lab/lab_time_scrub_store.h"
#include "settings/display_preferences_store.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/page_slider.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QSlider>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace vantle {

namespace {

// One bar per sample, oldest at the left; the picked one at full strength.
class ScrubStrip : public QWidget {
public:
    // The strip reads the store at each paint but does not listen to it; sync() asks for the
    // repaint. The store must outlive it.
    ScrubStrip(const LabTimeScrubStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
        setFixedHeight(LabScrubCard::kStripHeight);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ViewTheme::repaintOnThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        const QList<LabMetricSample>& samples = m_store.samples();
        if (samples.isEmpty()) return;
        QPainter p(this);
        const int count = int(samples.size());
        const double w = LabScrubCard::barWidth(width(), count);
        const int picked = LabScrubCard::highlightedIndex(m_store.scrubIndex());
        for (int i = 0; i < count; ++i) {
            // Each bar is followed by a gap of one pixel, the same one barWidth() subtracts.
            const double x = i * (w + 1);
            // Bars are at least one pixel wide, so many samples can run past the edge: at a width
            // of 200 with 300 samples the step is 2, and the loop ends at i = 100.
            if (x >= width()) break;
            p.setOpacity(i == picked ? 1.0 : LabScrubCard::kDimmedOpacity);
            p.fillRect(QRectF(x, 0, w, height()), UICustomizationStore::cpuColor(samples[i].cpu));
        }
    }

private:
    const LabTimeScrubStore& m_store;
};

}  // namespace

// The age is in whole seconds, so 12400 ms reads "t−12s". A sample stamped later than now counts
// as 0 and not as a negative age.
QString LabScrubCard::readout(const LabMetricSample& sample, const QDateTime& now) {
    const qint64 age = std::max<qint64>(0, sample.t.msecsTo(now) / 1000);
    return QStringLiteral("t−") + QString::number(age) + QStringLiteral("s · CPU ") + NumberText::fixed(sample.cpu, 0) +
           QStringLiteral("% · ") + NumberText::fixed(sample.temp, 0) + QStringLiteral("°C · ") +
           NumberText::fixed(sample.watts, 1) + QStringLiteral(" W");
}

// Splits the width evenly and takes off the gap: 300 pixels for 60 samples give 5 - 1 = 4. A count
// of 0 is treated as 1, which avoids the division by zero, and the result is never below 1.
double LabScrubCard::barWidth(double stripWidth, int count) {
    const double width = std::max(stripWidth, 1.0);
    return std::max(width / std::max(count, 1) - 1, 1.0);
}

// Rounds to the nearest bar, with halves going up for positive positions: 2.5 picks bar 3. NaN and
// infinity have no usable rounding and pick bar 0.
int LabScrubCard::highlightedIndex(double scrubIndex) {
    return std::isfinite(scrubIndex) ? int(std::lround(scrubIndex)) : 0;
}

LabScrubCard::LabScrubCard(LabCardHost&, LabTimeScrubStore& store, QWidget* parent) : QWidget(parent), m_store(store) {
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(8);
    auto* header = new QHBoxLayout;
    m_title = new RoleLabel(QString(), FontRole::label, QFont::DemiBold, RoleLabel::Tone::primary, this);
    header->addWidget(m_title);
    header->addStretch(1);
    m_jump = new MinimalButton(
        QString(), [&store] { store.jumpToLatest(); }, QColor(), false, this);
    header->addWidget(m_jump);
    rows->addLayout(header);
    m_hint = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    m_hint->setWordWrap(true);
    rows->addWidget(m_hint);
    m_collecting = new RoleLabel(kCollecting, FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    rows->addWidget(m_collecting);
    m_strip = new ScrubStrip(store, this);
    rows->addWidget(m_strip);
    m_slider = new PageSlider(Qt::Horizontal, this);
    m_slider->setSingleStep(1);
    // A page step equals a single step, so either one moves by one sample.
    m_slider->setPageStep(1);
    rows->addWidget(m_slider);
    m_needMore = new RoleLabel(kNeedMore, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, this);
    rows->addWidget(m_needMore);
    m_readout = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::primary, this);
    rows->addWidget(m_readout);

    // Only the user's drags write the position; the store's own moves come back through sync().
    connect(m_slider, &QSlider::valueChanged, this, [this](int value) {
        const int last = int(m_store.samples().size()) - 1;
        // With fewer than two samples there is nothing to choose. An empty list would also give
        // last = -1, and std::clamp needs its lower bound not to exceed the upper.
        if (last < 1) return;
        const double clamped = std::clamp<double>(value, 0, last);
        if (clamped != m_store.scrubIndex()) m_store.setScrubIndex(clamped);
    });
    connect(&store, &LabTimeScrubStore::samplesChanged, this, &LabScrubCard::sync);
    connect(&store, &LabTimeScrubStore::scrubIndexChanged, this, &LabScrubCard::sync);
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::languageChanged, this,
            &LabScrubCard::applyLanguage);
    applyLanguage();
    // Sets which rows are visible for the samples already in the store; until then none has been
    // hidden.
    sync();
}

void LabScrubCard::applyLanguage() {
    m_title->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.scrub")));
    m_hint->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.scrub.hint")));
    m_jump->setText(DisplayPreferencesStore::localized(QStringLiteral("lab.scrub.now")));
    m_jump->updateGeometry();
}

void LabScrubCard::sync() {
    const QList<LabMetricSample>& samples = m_store.samples();
    const int count = int(samples.size());
    // No samples show only the collecting note; one shows the strip, the readout and the request
    // for more; two or more replace that request with the slider.
    m_collecting->setVisible(count == 0);
    m_strip->setVisible(count >= 1);
    m_slider->setVisible(count >= 2);
    m_needMore->setVisible(count == 1);
    m_readout->setVisible(count >= 1);
    if (count >= 2) {
        // setRange() can move the value by itself and setValue() emits too; unblocked, either
        // would write to the store in the middle of this update.
        const QSignalBlocker quiet(m_slider);
        m_slider->setRange(0, count - 1);
        // Set after the range, because a slider limits a new value to the range it has at that
        // moment.
        m_slider->setValue(int(std::clamp(m_store.scrubIndex(), 0.0, double(count - 1))));
    }
    if (const auto sample = m_store.scrubbedSample()) {
        // The age is measured at this call, so it advances only when the store signals a change.
        m_readout->setText(readout(*sample, QDateTime::currentDateTime()));
    }
    m_strip->update();
}

}  // namespace vantle
