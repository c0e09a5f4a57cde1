/*
 * Builds the labels and all four action buttons once, then only changes their text, colour and
 * visibility. setSnapshot() brings new readings of the same process and showProcess() hands the
 * row to another; both write m_process, which the button handlers read when pressed, so an action
 * follows the process the row shows at that moment. Quit goes through confirmQuit(), which opens a
 * dialog, to finishQuit(), which signals the process and puts any message that comes back in the
 * outcome line.
 */
#include "monitor_ui/process_usage_row.h"

#include "foundation/build_channel.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "ui_kit/accessible_description.h"
#include "ui_kit/plain_text_button.h"
#include "ui_kit/reading_text.h"
#include "ui_kit/role_label.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace vantle {
namespace {

const QString kWhyHot = QStringLiteral("Why hot?");
const QString kCopyPid = QStringLiteral("Copy PID");
const QString kReveal = QStringLiteral("Reveal");
const QString kQuit = QStringLiteral("Quit");

}  // namespace

// With 250.0 percent and 512.4 MB, the cpu highlight gives "250.0%" in the colour for 100 and "512
// MB" beside it; the memory highlight swaps the two and stays purple whatever the size.
ProcessUsageRow::Values ProcessUsageRow::valuesFor(const ProcessSnapshot& p, ProcessHighlight highlight) {
    const QString cpu = ReadingText::format("%.1f%%", p.cpuPercent);
    const QString memory = ReadingText::format("%.0f MB", p.memoryMB);
    if (highlight == ProcessHighlight::cpu) {
        // The colour stops at a full core's colour; the text shows the real share.
        return {cpu, UICustomizationStore::cpuColor(std::min(p.cpuPercent, 100.0)), QStringLiteral("100.0%"), memory,
                52};
    }
    return {memory, ThemePalette::purple(), QStringLiteral("8888 MB"), cpu, 44};
}

QString ProcessUsageRow::quitTitle(const ProcessSnapshot& process) {
    return QStringLiteral("Quit ") + process.name + u'?';
}

// Decides only which titles show. The buttons' order on screen comes from the order the
// constructor adds them in, so the two should be kept alike.
QStringList ProcessUsageRow::actionsFor(bool prerelease, bool developerMode) {
    QStringList out;
    if (prerelease) out << kWhyHot;
    if (developerMode) out << kCopyPid << kReveal << kQuit;
    return out;
}

ProcessUsageRow::ProcessUsageRow(const ProcessSnapshot& process, ProcessHighlight highlight, QWidget* parent)
    : QWidget(parent), m_process(process), m_highlight(highlight) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 2, 0, 2);
    column->setSpacing(2);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    auto* names = new QVBoxLayout;
    names->setSpacing(1);
    m_name = new RoleLabel(QString(), FontRole::caption, QFont::Medium);
    m_name->setElided(true);
    m_pid = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    names->addWidget(m_name);
    names->addWidget(m_pid);
    // The names take all the spare width, which keeps both readings at the right edge.
    line->addLayout(names, 1);
    m_first = new RoleLabel(QString(), FontRole::caption, QFont::DemiBold, RoleLabel::Tone::custom);
    m_first->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_first);
    m_second = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::secondary);
    m_second->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    line->addWidget(m_second);
    column->addLayout(line);

    m_actionRow = new QWidget(this);
    auto* actions = new QHBoxLayout(m_actionRow);
    actions->setContentsMargins(0, 0, 0, 0);
    actions->setSpacing(8);
    const auto add = [&](const QString& title, QFont::Weight weight, const QColor& color, std::function<void()> run) {
        auto* button = new PlainTextButton(title, FontRole::micro, std::move(run), m_actionRow);
        button->setWeight(weight);
        // An invalid colour means no tint of its own: the button keeps its default one.
        if (color.isValid()) button->setTint([color] { return color; });
        actions->addWidget(button);
        m_actions.append(button);
        // Ten rows show the same actions: each says whose process it acts on.
        AccessibleDescription::describe(button, AccessibleDescription::Role::button, [this, title] {
            return title == kWhyHot ? DisplayPreferencesStore::localized("accessible.whyHot").arg(m_process.name)
                                    : AccessibleDescription::nameFor(title, m_process.name);
        });
    };
    add(kWhyHot, QFont::DemiBold, ThemePalette::orange(), [this] { ProcessActions::whyHot(m_process); });
    add(kCopyPid, QFont::Normal, QColor(), [this] { ProcessActions::copyPid(m_process.pid); });
    add(kReveal, QFont::Normal, QColor(), [this] { ProcessActions::reveal(m_process.pid); });
    add(kQuit, QFont::DemiBold, ThemePalette::red(), [this] { confirmQuit(); });
    actions->addStretch(1);
    column->addWidget(m_actionRow);

    m_outcome = new RoleLabel(QString(), FontRole::micro, QFont::Normal, RoleLabel::Tone::custom);
    m_outcome->setColor(ThemePalette::red());
    m_outcome->setWordWrap(true);
    m_outcome->hide();
    column->addWidget(m_outcome);

    connect(&DeveloperModeStore::shared(), &DeveloperModeStore::isEnabledChanged, this,
            [this] { applyDeveloperMode(); });
    applyDeveloperMode();
    // m_process was already set from the same snapshot, so the assertion in setSnapshot() holds
    // here.
    setSnapshot(process);
    m_name->setText(process.name);
}

// Name and pid are set only when their text differs, so a sample with new readings alone leaves
// those labels untouched. The outcome line is not cleared: a message about a signal outlasts later
// samples of its process.
void ProcessUsageRow::setSnapshot(const ProcessSnapshot& process) {
    Q_ASSERT(process.isSameProcess(m_process));
    m_process = process;
    if (m_name->text() != process.name) m_name->setText(process.name);
    const QString pid = QStringLiteral("pid ") + QString::number(process.pid);
    if (m_pid->text() != pid) m_pid->setText(pid);
    const Values values = valuesFor(process, m_highlight);
    m_first->setReading(values.first, 0, values.firstWidest);
    m_first->setColor(values.firstColor);
    m_second->setReading(values.second, values.secondWidth);
}

void ProcessUsageRow::showProcess(const ProcessSnapshot& process) {
    // An open dialog names the process it was opened for, while finishQuit() signals m_process; a
    // swap in between would signal a process the user never confirmed.
    Q_ASSERT(!m_confirm);
    // Assigned first, because setSnapshot() asserts that the new snapshot and m_process are the
    // same process.
    m_process = process;
    setSnapshot(process);
    showOutcome({});
}

// Buttons are matched by their title. With no action to show the whole action row hides, and the
// column leaves no gap for it.
void ProcessUsageRow::applyDeveloperMode() {
    const QStringList shown = actionsFor(BuildChannel::isPrerelease(), DeveloperModeStore::shared().isEnabled());
    for (PlainTextButton* button : m_actions) button->setVisible(shown.contains(button->text()));
    m_actionRow->setVisible(!shown.isEmpty());
}

QStringList ProcessUsageRow::visibleActions() const {
    QStringList out;
    for (PlainTextButton* button : m_actions) {
        // isHidden() rather than isVisible(): a button counts as shown even while the row or its
        // window is not on screen yet.
        if (!button->isHidden()) out << button->text();
    }
    return out;
}

// Finds hidden buttons too, and gives null for a title no button has.
PlainTextButton* ProcessUsageRow::action(const QString& title) const {
    for (PlainTextButton* button : m_actions) {
        if (button->text() == title) return button;
    }
    return nullptr;
}

QString ProcessUsageRow::outcomeText() const { return m_outcome->isHidden() ? QString() : m_outcome->text(); }

void ProcessUsageRow::confirmQuit() {
    // Quit pressed again while the dialog exists keeps that dialog.
    if (m_confirm) return;
    // Attached dialogs have no title bar: the process is named in the text, as in the other alerts.
    m_confirm = new QMessageBox(QMessageBox::Warning, QStringLiteral("Vantle"), quitTitle(m_process),
                                QMessageBox::NoButton, this);
    m_confirm->setTextFormat(Qt::PlainText);
    m_confirm->setInformativeText(kQuitMessage);
    // Closing deletes the dialog, which resets the QPointer m_confirm to null. Until then Quit
    // opens no other, and the row may not be given to another process.
    m_confirm->setAttribute(Qt::WA_DeleteOnClose);
    m_confirm->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* term = m_confirm->addButton(QStringLiteral("Send SIGTERM"), QMessageBox::DestructiveRole);
    QPushButton* kill = m_confirm->addButton(QStringLiteral("Force quit (SIGKILL)"), QMessageBox::DestructiveRole);
    connect(term, &QPushButton::clicked, this, [this] { finishQuit(false); });
    connect(kill, &QPushButton::clicked, this, [this] { finishQuit(true); });
    // Returns at once, so the work is left to the two handlers above. Cancel has none: it just
    // closes the dialog.
    m_confirm->open();
}

void ProcessUsageRow::finishQuit(bool force) {
    // The confirmation is the moment the process is pinned and signalled.
    showOutcome(ProcessActions::terminate(m_process, force));
}

// An empty message also wipes and hides what an earlier signal left there.
void ProcessUsageRow::showOutcome(const ProcessActions::Result& result) {
    const bool show = !result.message.isEmpty();
    m_outcome->setText(result.message);
    m_outcome->setVisible(show);
}

}  // namespace vantle
