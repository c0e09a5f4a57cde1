#pragma once

#include <QByteArray>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <optional>

namespace vantle::test {

// The real program in a home of its own: settings, logs, caches and runtime
// folder in a temp folder, on the X server of with-test-services. Started by
// root, it runs without root's file-permission capabilities (setpriv), so the
// modes a test sets hold for it as they would for a user.
class ProgramSandbox {
public:
    ProgramSandbox();

    QString home() const { return m_home.path(); }
    QString configFolder() const { return home() + QStringLiteral("/config/Vantle"); }
    QString settingsPath() const { return configFolder() + QStringLiteral("/defaults.json"); }
    QString runtimeFolder() const { return home() + QStringLiteral("/runtime"); }
    void writeSettings(const QByteArray& json) const;
    // The diagnostics log; the program writes it when verbose logging is on.
    QString log() const;

    // Starts the program, through `wrapper` (a command that execs what
    // follows it) when one is given.
    void start(QProcess& program, const QStringList& wrapper = {}) const;
    // Starts it and waits for its launch line in the log (verbose logging on).
    bool startAndWaitForLaunch(QProcess& program, const QStringList& wrapper = {}) const;
    // Starts another launch and waits for it to end; its exit code, -1 when it did not end.
    int launchAgain(QByteArray* standardError = nullptr) const;
    // Asks the running program to show itself as a later launch does, and
    // whether it answered: only its running event loop does.
    bool answersALaunch() const;

    QProcessEnvironment environment;
    // The program started: the build's, or a copy of it elsewhere.
    QString executable;

private:
    QTemporaryDir m_home;
};

// The visible windows of a process, with their frames, on the X server of
// with-test-services or on `display`.
QList<QRect> windowsOf(qint64 pid, const QString& display = {});
// The frame of a visible window of the process with that size, if one shows.
std::optional<QRect> windowOfSize(qint64 pid, QSize size, const QString& display = {});

// The frame of the window the keyboard goes to, if one has the focus.
std::optional<QRect> focusedWindow();

}  // namespace vantle::test
