/*
 * Shows the stage, scores and progress of a benchmark and starts a run from its button. The block
 * keeps no copy of the run's state: refresh reads the runner and the stress tester again after
 * each change they publish and rewrites the labels and the button. The progress line goes to the
 * runner itself when it paints, so refresh only has to ask it to repaint.
 */
#include "monitor_ui/legacy_benchmark_block.h"

#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "tools/benchmark_runner.h"
#include "tools/stress_tester.h"
#include "ui_kit/capsule_bar.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/published_changes.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"
#include "ui_kit/view_theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace vantle {
namespace {

// A 2-point capsule track with the run's progress filled in from the leading edge.
class ProgressLine : public QWidget {
public:
    // Holds a reference to the runner, which must therefore outlive this widget.
    ProgressLine(BenchmarkRunner& bench, QWidget* parent) : QWidget(parent), m_bench(bench) {
        setFixedHeight(2);
        setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        ViewTheme::repaintOnThemeChanges(this);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRectF track(rect());
        p.fillPath(CapsuleBar::capsule(track), ViewTheme::withOpacity(ViewTheme::stroke(), 0.4));
        // Progress is a fraction of the track's width: 0.5 on a track 200 wide fills 100.
        const double fill = track.width() * ReadingText::drawable(m_bench.progress());
        // With no progress yet, only the track is drawn.
        if (fill > 0) {
            p.fillPath(CapsuleBar::capsule(QRectF(0, 0, fill, track.height())),
                       ViewTheme::withOpacity(ViewTheme::accent(), 0.7));
        }
    }

private:
    BenchmarkRunner& m_bench;
};

// "1-core" or "Multi" over its score, taking an equal share of the free width.
QVBoxLayout* scoreColumn(const QString& title, RoleLabel* score, QWidget* parent) {
    auto* column = new QVBoxLayout;
    column->setSpacing(2);
    auto* caption = new RoleLabel(title, FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary, parent);
    caption->setAlignment(Qt::AlignHCenter);
    score->setAlignment(Qt::AlignHCenter);
    column->addWidget(caption);
    column->addWidget(score);
    return column;
}

}  // namespace

QString LegacyBenchmarkBlock::scoreText(std::optional<double> score) {
    // The test is for the presence of a score, not its size, so a score of zero reads 0 and not a
    // dash.
    return score ? ReadingText::format("%.0f", *score) : ReadingText::dash;
}

LegacyBenchmarkBlock::LegacyBenchmarkBlock(BenchmarkRunner& bench, StressTester& stress, QWidget* parent)
    : QWidget(parent), m_bench(bench), m_stress(stress) {
    auto* block = new QVBoxLayout(this);
    block->setContentsMargins(0, 0, 0, 0);
    block->setSpacing(10);

    auto* heading = new QHBoxLayout;
    heading->addWidget(
        new RoleLabel(QStringLiteral("Benchmark"), FontRole::label, QFont::Normal, RoleLabel::Tone::secondary, this));
    heading->addStretch(1);
    m_stage = new RoleLabel(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::secondary, this);
    heading->addWidget(m_stage);
    block->addLayout(heading);

    auto* scores = new QHBoxLayout;
    scores->setSpacing(0);
    m_single = new RoleLabel(QString(), FontRole::headline, QFont::DemiBold, RoleLabel::Tone::custom, this);
    m_multi = new RoleLabel(QString(), FontRole::headline, QFont::DemiBold, RoleLabel::Tone::custom, this);
    m_multi->setColor(ThemePalette::green());
    // Both columns have stretch 1 and the button 0, so the scores share the free width and the
    // button keeps its own.
    scores->addLayout(scoreColumn(QStringLiteral("1-core"), m_single, this), 1);
    scores->addLayout(scoreColumn(QStringLiteral("Multi"), m_multi, this), 1);
    // The button starts without a caption; refresh gives it one before the constructor ends.
    m_button = new MinimalButton(
        QString(), [this] { m_bench.run(); }, QColor(), false, this);
    scores->addWidget(m_button, 0, Qt::AlignVCenter);
    block->addLayout(scores);

    m_progress = new ProgressLine(bench, this);
    block->addWidget(m_progress);

    auto* changes = new PublishedChanges(this, [this] { refresh(); });
    changes->observe(&bench);
    // The stress tester is observed because its running state also decides whether the button can
    // be pressed.
    changes->observe(&stress);
    // The single-core score is drawn in the accent, which the settings may change.
    connect(&UICustomizationStore::shared(), &UICustomizationStore::accentPresetChanged, this, [this] { refresh(); });
    refresh();
}

void LegacyBenchmarkBlock::refresh() {
    const bool running = m_bench.isRunning();
    m_stage->setVisible(running);
    m_stage->setText(m_bench.stage());
    // Set on every pass, since the accent may have changed since the last one.
    m_single->setColor(ViewTheme::accent());
    m_single->setText(scoreText(m_bench.singleCoreScore()));
    m_multi->setText(scoreText(m_bench.multiCoreScore()));
    m_button->setText(running ? QStringLiteral("Running…") : QStringLiteral("Run"));
    // Disabled during a stress test as well as during a run, so this button cannot start a
    // benchmark on top of either.
    m_button->setDisabled(running || m_stress.isRunning());
    m_progress->setVisible(running);
    // The line is told nothing about new progress, so without this call it would go on showing the
    // old fill.
    m_progress->update();
}

}  // namespace vantle
