/*
 * Builds a page of developer switches, report buttons and a UI configuration editor, and hands
 * nearly every click to a shared store or a report helper. State flows one way: a switch writes to
 * the developer store, the store's change signal calls refresh(), and refresh() reads the store
 * back into the switches. Outcomes meet in setNote(), which fills one line near the foot of the
 * page. A pasted configuration and one loaded from a file take the same last step,
 * importUIConfiguration(), which reads the editor's text. Work that ends later, the ping and the
 * file dialogs, is tied to the page's lifetime.
 */
#include "settings_ui/settings_developer_section.h"

#include "foundation/build_channel.h"
#include "platform/notification_center.h"
#include "platform/own_file.h"
#include "platform/pasteboard.h"
#include "platform/untrusted_file.h"
#include "settings/developer_mode_store.h"
#include "settings/display_preferences_store.h"
#include "settings/menu_bar_config.h"
#include "settings/theme_palette.h"
#include "settings/ui_customization_store.h"
#include "settings_ui/accent_shuffle.h"
#include "tools/developer_reports.h"
#include "ui_kit/minimal_button.h"
#include "ui_kit/settings_switch.h"
#include "ui_kit/ui_metrics.h"

#include <QPointer>

namespace vantle {
namespace {

DeveloperModeStore& dev() { return DeveloperModeStore::shared(); }

// The colours are written into the sheet as text, so a sheet once applied doesn't follow the
// appearance; the constructor applies a new one at each appearance change.
QString editorStyle() {
    const AppAppearanceMode mode = DisplayPreferencesStore::shared().appearanceMode();
    QColor stroke = ThemePalette::stroke(mode);
    // Halves whatever opacity the palette gave, so 0.4 becomes 0.2. The HexArgb form below carries
    // that alpha into the sheet, where the plain #RRGGBB form would drop it.
    stroke.setAlphaF(stroke.alphaF() * 0.5);
    return QStringLiteral("QPlainTextEdit { background: %1; border: 1px solid %2; border-radius: 8px; padding: 6px; }")
        .arg(ThemePalette::surface(mode).name(QColor::HexArgb), stroke.name(QColor::HexArgb));
}

}  // namespace

QString SettingsDeveloperSection::footer() {
    return QStringLiteral("Channel: %1 \u00B7 %2").arg(BuildChannel::current(), BuildChannel::appVersion());
}

// Only wraps the request: nothing is sent until pingUpdateHost() calls the function returned here.
// As the constructor's default argument, it can be replaced by another Ping that answers in its
// own way.
SettingsDeveloperSection::Ping SettingsDeveloperSection::updateHostPing() {
    return
        [](std::function<void(const QString&)> completion) { DeveloperReports::pingUpdateCDN(std::move(completion)); };
}

// The callbacks made here use m_note and m_importDraft, which are created further down. That works
// because they run on a click or a signal, after the constructor is done; an action run during
// construction would meet pointers not yet set.
SettingsDeveloperSection::SettingsDeveloperSection(QWidget* parent, Ping ping)
    : SettingsPage(parent), m_ping(std::move(ping)) {
    addTitle(text("dev.title"));
    addHint(text("dev.subtitle"));
    m_highSample = addSwitch(text("dev.highSample"), dev().forceHighSampleRate(),
                             [](bool on) { dev().setForceHighSampleRate(on); });
    m_logging = addSwitch(text("general.enableLogging"), dev().verboseLogging(),
                          [](bool on) { dev().setVerboseLogging(on); });
    m_logging->setHint(text("general.enableLogging.hint"));
    QWidget* logButtons = addRow();
    addAction(
        "general.openLogs", [] { dev().openLogsFolder(); }, nullptr, logButtons);
    addAction(
        "general.clearLogs", [] { dev().clearLogs(); }, nullptr, logButtons);
    m_rawSensors = addSwitch(text("dev.rawSensors"), dev().showRawSensors(),
                             [](bool on) { dev().setShowRawSensors(on); });
    // Copies first and logs second, and the note comes last, from addAction(), once this whole
    // function has returned.
    addAction(
        "dev.copySensor",
        [] {
            DeveloperReports::copySensorDump();
            dev().log(QStringLiteral("sensor dump copied"), QStringLiteral("app"));
        },
        "dev.copied.sensor");
    addAction(
        "dev.copyJSON", [] { DeveloperReports::copyJSONSnapshot(); }, "dev.copied.json");
    // Does the same as the log button above but under a title key of its own, so button() can tell
    // the two apart by object name.
    addAction("dev.openLogs", [] { dev().openLogsFolder(); });
    addDivider();
    addHeader(text("dev.surprise"));
    addHint(text("dev.surprise.hint"), FontRole::micro);
    addAction(
        "dev.envManifest", [] { DeveloperReports::copyEnvironmentManifest(); }, "dev.copied.env");
    addAction(
        "dev.fontMap", [] { DeveloperReports::copyFontCatalog(); }, "dev.copied.fonts");
    addAction("dev.pingCDN", [this] { pingUpdateHost(); });
    addAction(
        "dev.revealApp", [] { DeveloperReports::revealAppBundle(); }, "dev.revealed");
    addAction(
        "dev.shuffleAccent", [] { AccentShuffle::shuffleAccent(); }, "dev.shuffled");
    addAction(
        "dev.sampleStats", [] { DeveloperReports::copySampleLoopLine(); }, "dev.copied.sample");
    addDivider();
    addHeader(text("dev.uiConfig"));
    addAction(
        "dev.copyUIConfig", [] { platform::Pasteboard::setString(UICustomizationStore::shared().exportJSON()); },
        "dev.copied.ui");
    addHint(text("dev.importHint"), FontRole::micro);
    // The editor and the file reader share one limit, 64 * 1024 = 65536, so both ways in are held
    // to the same number.
    m_importDraft = new CappedPlainTextEdit(kMaximumFileBytes, this);
    m_importDraft->setMinimumHeight(72);
    m_importDraft->setMaximumHeight(140);
    m_importDraft->setFont(UIMetrics::of(this).font(FontRole::micro));
    m_importDraft->setAccessibleName(text("dev.importHint"));
    add(m_importDraft);
    // Text the editor turns down gives the same note as an oversized file, so the user reads one
    // message for one cause.
    connect(m_importDraft, &CappedPlainTextEdit::refused, this, [this] { setNote(kTooLargeNote, NoteTone::refused); });
    addAction("dev.import", [this] { importUIConfiguration(); });
    addFileAction(kSaveToFile, [this] { chooseExportFile(); });
    addFileAction(kLoadFromFile, [this] { chooseImportFile(); });
    // The custom tone leaves the colour to setColor(), which setNote() calls for each message. The
    // label starts empty and hidden, and shows with the first note that has text.
    m_note = addText(QString(), FontRole::caption, QFont::Normal, RoleLabel::Tone::custom);
    m_note->setColor(ThemePalette::green());
    m_note->hide();
    m_footer = addHint(footer(), FontRole::micro);

    // Verbose logging also has a switch on the General page, and both write to this store.
    // Listening to the store, not just to the page's own clicks, keeps the two switches in step.
    connect(&dev(), &DeveloperModeStore::forceHighSampleRateChanged, this, &SettingsDeveloperSection::refresh);
    connect(&dev(), &DeveloperModeStore::verboseLoggingChanged, this, &SettingsDeveloperSection::refresh);
    connect(&dev(), &DeveloperModeStore::showRawSensorsChanged, this, &SettingsDeveloperSection::refresh);
    connect(&DisplayPreferencesStore::shared(), &DisplayPreferencesStore::appearanceModeChanged, this,
            [this] { m_importDraft->setStyleSheet(editorStyle()); });
    // The connection above reacts only to later changes, so the first sheet has to be applied by
    // hand.
    m_importDraft->setStyleSheet(editorStyle());
}

// Wraps the action so that its note follows it. The note's text is looked up at the click, not
// when the button is made. Without a noteKey the line keeps what it showed before, which suits
// actions that set their own note, such as the ping and the import. Only the noteKey pointer is
// captured, so it must outlive the button, as the string literals passed here do.
QAbstractButton* SettingsDeveloperSection::addAction(const char* titleKey, std::function<void()> action,
                                                     const char* noteKey, QWidget* row) {
    auto run = [this, action = std::move(action), noteKey] {
        action();
        if (noteKey) setNote(text(QString::fromLatin1(noteKey)));
    };
    MinimalButton* button = addButton(text(QString::fromLatin1(titleKey)), std::move(run), row);
    // The key doubles as the object name, which is what button() searches for; a key used twice on
    // the page would make that lookup ambiguous.
    button->setObjectName(QString::fromLatin1(titleKey));
    return button;
}

// Searches the page's whole tree of children, so buttons inside the log row are found too. The two
// file buttons answer to their full title in place of a key, and an unknown name gives null.
QAbstractButton* SettingsDeveloperSection::button(const QString& titleKey) const {
    return findChild<QAbstractButton*>(titleKey);
}

// Reads all three values whichever signal came, so one slot serves the three connections.
void SettingsDeveloperSection::refresh() {
    m_highSample->setChecked(dev().forceHighSampleRate());
    m_logging->setChecked(dev().verboseLogging());
    m_rawSensors->setChecked(dev().showRawSensors());
}

// The colour is set anew with each note, so the orange of a refusal doesn't stay on for the next
// success. An empty note hides the line.
void SettingsDeveloperSection::setNote(const QString& note, NoteTone tone) {
    m_note->setColor(tone == NoteTone::refused ? ThemePalette::orange() : ThemePalette::green());
    m_note->setText(note);
    m_note->setVisible(!note.isEmpty());
}

QString SettingsDeveloperSection::note() const { return m_note->text(); }
QColor SettingsDeveloperSection::noteColor() const { return m_note->color(); }
QString SettingsDeveloperSection::footerText() const { return m_footer->text(); }

void SettingsDeveloperSection::pingUpdateHost() {
    // Set before the ping starts: a Ping that completes at once then replaces this text, where the
    // reverse order would leave "pinging" on top of the answer.
    setNote(text(QStringLiteral("dev.pinging")));
    // A reply after the page went away has nowhere to go and is dropped.
    const QPointer<SettingsDeveloperSection> page(this);
    m_ping([page](const QString& result) {
        if (page) page->setNote(result);
    });
}

// Sets no note of its own, since the click only opens a dialog; the note comes from the export or
// import once a file is chosen.
void SettingsDeveloperSection::addFileAction(const QString& title, std::function<void()> action) {
    addButton(title, std::move(action))->setObjectName(title);
}

// Keeps one dialog at a time by closing the earlier one first. Closing also deletes the dialog,
// and the QPointer then turns null by itself, so fileDialog() never returns a dead one. The dialog
// comes back already open, yet callers can still connect to it, because open() returns at once and
// the user's choice arrives through the event loop.
QFileDialog* SettingsDeveloperSection::openFileDialog(QFileDialog::AcceptMode mode) {
    if (m_fileDialog) m_fileDialog->close();
    m_fileDialog = new QFileDialog(this, mode == QFileDialog::AcceptSave ? kSaveToFile : kLoadFromFile);
    m_fileDialog->setAcceptMode(mode);
    // Saving has to accept a name that doesn't exist yet; loading takes only a file that does.
    m_fileDialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    m_fileDialog->setNameFilters({QStringLiteral("JSON (*.json)"), QStringLiteral("All files (*)")});
    // Completes a name typed without an ending: "mine" becomes "mine.json".
    m_fileDialog->setDefaultSuffix(QStringLiteral("json"));
    m_fileDialog->setAttribute(Qt::WA_DeleteOnClose);
    // Window-modal and answered later: the dialog goes with the page, so an
    // answer never reaches a page that is gone.
    m_fileDialog->open();
    return m_fileDialog;
}

void SettingsDeveloperSection::chooseExportFile() {
    QFileDialog* dialog = openFileDialog(QFileDialog::AcceptSave);
    dialog->selectFile(QStringLiteral("vantle-ui-config.json"));
    connect(dialog, &QFileDialog::fileSelected, this, &SettingsDeveloperSection::exportUIConfiguration);
}

void SettingsDeveloperSection::chooseImportFile() {
    connect(openFileDialog(QFileDialog::AcceptOpen), &QFileDialog::fileSelected, this,
            &SettingsDeveloperSection::importUIConfigurationFile);
}

// Mode 0600 lets only the file's owner read and write it. The result of the write decides the
// note, its colour and the return value together.
bool SettingsDeveloperSection::exportUIConfiguration(const QString& path) {
    const bool saved = platform::OwnFile::write(path, UICustomizationStore::shared().exportJSON().toUtf8(), 0600).ok();
    setNote(saved ? kSavedNote : kNotSavedNote, saved ? NoteTone::done : NoteTone::refused);
    return saved;
}

// Tells three outcomes apart: too large, unreadable for another reason, and read. The first two
// return before the editor is touched, so a draft already typed there survives a failed load.
bool SettingsDeveloperSection::importUIConfigurationFile(const QString& path) {
    // Whatever was chosen (a FIFO, a device) is read without waiting on it.
    const platform::UntrustedFile::Contents file = platform::UntrustedFile::read(path, kMaximumFileBytes);
    if (file.error == platform::UntrustedFile::Error::tooLarge) {
        setNote(kTooLargeNote, NoteTone::refused);
        return false;
    }
    if (!file.ok()) {
        setNote(QStringLiteral("Not imported: the file %1").arg(file.problem(kMaximumFileBytes)), NoteTone::refused);
        return false;
    }
    // The file's text replaces the draft, and the import then reads it back from the editor. If
    // the import refuses it, the text stays in view to be corrected and tried again. Bytes that
    // aren't valid UTF-8 arrive as replacement characters.
    m_importDraft->setPlainText(QString::fromUtf8(file.bytes));
    return importUIConfiguration();
}

// A refused text sets the warning note and returns before the notification, so listeners hear only
// of imports that were taken.
bool SettingsDeveloperSection::importUIConfiguration() {
    if (!UICustomizationStore::shared().importJSON(m_importDraft->toPlainText())) {
        setNote(text(QStringLiteral("dev.import.fail")), NoteTone::refused);
        return false;
    }
    setNote(text(QStringLiteral("dev.import.ok")));
    // Posted after the store has accepted the text, so a listener that reads the store in response
    // finds the imported values.
    platform::NotificationCenter::shared().post(kMenuBarModeChanged);
    return true;
}

}  // namespace vantle
