/*
 * Writes, checks and removes the one desktop file that starts the program at login. Registration
 * runs from problemWith through entryText and quotedExecArgument to the write, so a refused path
 * leaves the disk untouched. No state is kept in memory: the file itself answers whether the
 * program is registered.
 */
#include "platform/autostart_entry.h"

#include "platform/desktop_entry.h"
#include "platform/own_file.h"
#include "platform/paths.h"
#include "platform/untrusted_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace vantle::platform {

QString AutostartEntry::filePath() { return Paths::configHome() + QStringLiteral("/autostart/vantle.desktop"); }

bool AutostartEntry::isRegistered() {
    const auto file = UntrustedFile::read(filePath(), DesktopEntry::kMaxFileBytes);
    if (!file.ok()) return false;
    // A user who turned the entry off in the desktop's own settings: hidden,
    // or GNOME's own switch set to false. Either way it will not start.
    const QString text = QString::fromUtf8(file.bytes);
    // Each line splits at its first "=" and both halves are trimmed, so "Hidden = true" counts
    // too. Lines without "=" are passed over, and a file with neither switch counts as registered.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0) continue;
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QStringLiteral("Hidden") && value == QStringLiteral("true")) return false;
        if (key == QStringLiteral("X-GNOME-Autostart-enabled") && value == QStringLiteral("false")) return false;
    }
    return true;
}

QString AutostartEntry::quotedExecArgument(const QString& programPath) {
    QString quoted;
    // A reader undoes the string escape first and the quoting second, so they are applied here in
    // reverse. "/opt/a$b" becomes "/opt/a\$b" in the loop and "/opt/a\\$b" after the doubling.
    for (const QChar c : programPath) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // Then the string value's own escape.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

AutostartEntry::PathProblem AutostartEntry::problemWith(const QString& programPath) {
    // A relative path would depend on whatever folder the session starts programs in.
    if (!QDir::isAbsolutePath(programPath)) return PathProblem::relative;
    for (const QChar c : programPath) {
        // A newline in the path would end the Exec line early, and the rest would be read as a
        // line of its own.
        if (c.category() == QChar::Other_Control) return PathProblem::controlCharacter;
        // Launchers disagree on "%" inside a quoted argument.
        if (c == QLatin1Char('%')) return PathProblem::percentSign;
    }
    return PathProblem::none;
}

std::optional<QString> AutostartEntry::entryText(const QString& programPath) {
    if (problemWith(programPath) != PathProblem::none) return std::nullopt;
    return QStringLiteral(
               "[Desktop Entry]\n"
               "Type=Application\n"
               "Name=Vantle\n"
               "Comment=System monitor in the status area\n"
               "Exec=%1\n"
               "Icon=vantle\n"
               "Terminal=false\n"
               "X-GNOME-Autostart-enabled=true\n")
        .arg(quotedExecArgument(programPath));
}

bool AutostartEntry::registerProgram(const QString& programPath) {
    const std::optional<QString> text = entryText(programPath);
    if (!text) return false;
    // The desktop's folder, not ours: made when missing, its mode left alone.
    if (!OwnFile::makeMissingFolders(QFileInfo(filePath()).path(), 0700)) return false;
    return OwnFile::write(filePath(), text->toUtf8(), 0600).ok();
}

bool AutostartEntry::unregister() {
    QFile file(filePath());
    if (!file.exists()) return false;
    return file.remove();
}

}  // namespace vantle::platform
