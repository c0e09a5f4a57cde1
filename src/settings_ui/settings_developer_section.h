#pragma once

#include "settings_ui/settings_page.h"
#include "ui_kit/capped_plain_text_edit.h"

#include <QFileDialog>

#include <functional>
#include <QPointer>

#include <QAbstractButton>

namespace vantle {

class SettingsSwitch;

// The Developer page: three developer switches, the log buttons, reports for
// the clipboard, the update-host ping, the program revealed in the file
// manager, the accent shuffle, and the UI configuration's export and import.
// Each action says what it did in a one-line note.
class SettingsDeveloperSection : public SettingsPage {
    Q_OBJECT
public:
    // Sends the update-host ping; its completion runs later, on the main thread.
    using Ping = std::function<void(std::function<void(const QString&)> completion)>;
    static Ping updateHostPing();

    explicit SettingsDeveloperSection(QWidget* parent = nullptr, Ping ping = updateHostPing());

    QString note() const;
    // Green for what was done, the warning colour for a refusal.
    QColor noteColor() const;
    CappedPlainTextEdit* importEditor() const { return m_importDraft; }
    // The action buttons by their title key ("dev.copySensor" …).
    QAbstractButton* button(const QString& titleKey) const;
    SettingsSwitch* highSampleSwitch() const { return m_highSample; }
    SettingsSwitch* loggingSwitch() const { return m_logging; }
    SettingsSwitch* rawSensorsSwitch() const { return m_rawSensors; }
    QString footerText() const;

    // Each sets the note; true when the configuration was taken or written.
    bool importUIConfiguration();
    bool importUIConfigurationFile(const QString& path);
    bool exportUIConfiguration(const QString& path);
    void pingUpdateHost();
    static QString footer();

    // The file chooser open now, if any.
    QFileDialog* fileDialog() const { return m_fileDialog; }

    // The cap of the editor's text and of an imported file.
    static constexpr qint64 kMaximumFileBytes = 64 * 1024;
    static inline const QString kSaveToFile = QStringLiteral("Save UI config to file…");
    static inline const QString kLoadFromFile = QStringLiteral("Import UI config from file…");
    static inline const QString kSavedNote = QStringLiteral("UI config saved");
    static inline const QString kNotSavedNote = QStringLiteral("UI config could not be saved");
    static inline const QString kTooLargeNote = QStringLiteral("Too large for a UI config (over 64 KB)");

private:
    enum class NoteTone { done, refused };
    void setNote(const QString& text, NoteTone tone = NoteTone::done);
    void addFileAction(const QString& title, std::function<void()> action);
    QFileDialog* openFileDialog(QFileDialog::AcceptMode mode);
    void chooseExportFile();
    void chooseImportFile();
    void refresh();
    QAbstractButton* addAction(const char* titleKey, std::function<void()> action, const char* noteKey = nullptr,
                               QWidget* row = nullptr);

    const Ping m_ping;
    SettingsSwitch* m_highSample;
    SettingsSwitch* m_logging;
    SettingsSwitch* m_rawSensors;
    CappedPlainTextEdit* m_importDraft;
    RoleLabel* m_note;
    RoleLabel* m_footer;
    QPointer<QFileDialog> m_fileDialog;
};

}  // namespace vantle
