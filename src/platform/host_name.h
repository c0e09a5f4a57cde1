#pragma once

#include <QObject>
#include <QString>

#include <functional>

namespace vantle::platform {

// The computer's name as the user sees it: the pretty host name systemd's
// hostnamed keeps (org.freedesktop.hostname1 on the system bus), else the
// kernel's host name.
class HostName {
public:
    HostName() = delete;

    // Asks hostnamed without waiting: `answer` runs once on `context`'s
    // thread, within `ServiceCall::kTimeoutMs`, with the kernel's name when
    // hostnamed gave none by then; empty when neither is known.
    static void ask(QObject* context, std::function<void(const QString&)> answer);
    // The pretty name when it holds more than blanks, else the kernel's.
    static QString choose(const QString& pretty, const QString& kernel);
};

}  // namespace vantle::platform
