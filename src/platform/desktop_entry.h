#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace vantle::platform {

// An application's desktop entry (freedesktop Desktop Entry Specification):
// what stands in for an application bundle here. Only the keys of the
// "[Desktop Entry]" group that starting an application needs are kept.
class DesktopEntry {
public:
    // Reads and parses a ".desktop" file; nothing when it cannot be read or
    // has no "[Desktop Entry]" group.
    static std::optional<DesktopEntry> read(const QString& path);
    static std::optional<DesktopEntry> read(const QString& path, const QString& language);
    // Entries are small; a larger file is no entry.
    static constexpr qint64 kMaxFileBytes = 1 << 20;
    // `language` picks localised names ("de_CH" tries Name[de_CH], then Name[de]).
    static std::optional<DesktopEntry> parse(const QByteArray& text, const QString& path,
                                             const QString& language = QString());

    // $XDG_DATA_HOME/applications, then "applications" in each of
    // $XDG_DATA_DIRS (default /usr/local/share and /usr/share), most important first.
    static QStringList applicationFolders();
    // The applications a person can start from a menu: every Type=Application
    // entry of those folders with an Exec line, that is neither Hidden nor
    // NoDisplay and needs no terminal; one per desktop-file id (the first
    // folder wins, so a user's own entry hides the system's), sorted by name.
    static QList<DesktopEntry> installedApplications(const QString& language = QString());
    // The application entry with this desktop-file id ("org.example.App.desktop")
    // in the first of those folders that has the file; nothing when that entry
    // is hidden, no application or has no usable Exec line.
    static std::optional<DesktopEntry> findApplication(const QString& id);

    // The command line of the Exec key split into the program and its
    // arguments by the Desktop Entry quoting rules, with its field codes
    // expanded for a start without files: %f %F %u %U (and the deprecated
    // %d %D %n %N %v %m) go away, %i becomes "--icon" and the Icon, %c the
    // name, %k the entry's path and %% a "%". Nothing when the line is empty
    // or its quoting is broken.
    std::optional<QStringList> commandLine() const;
    static std::optional<QStringList> splitExec(const QString& exec, const QString& name, const QString& icon,
                                                const QString& path);

    const QString& path() const { return m_path; }
    // The file's path below its applications folder with "/" turned into "-".
    const QString& id() const { return m_id; }
    const QString& type() const { return m_type; }
    const QString& name() const { return m_name; }
    const QString& icon() const { return m_icon; }
    const QString& exec() const { return m_exec; }
    // The Path key: the folder to start the program in (empty: ours).
    const QString& workingDirectory() const { return m_workingDirectory; }
    bool isHidden() const { return m_hidden; }
    bool noDisplay() const { return m_noDisplay; }
    bool needsTerminal() const { return m_terminal; }

private:
    QString m_path;
    QString m_id;
    QString m_type;
    QString m_name;
    QString m_icon;
    QString m_exec;
    QString m_workingDirectory;
    bool m_hidden = false;
    bool m_noDisplay = false;
    bool m_terminal = false;
};

}  // namespace vantle::platform
