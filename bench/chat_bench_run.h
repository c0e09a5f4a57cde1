#pragma once

// Shared by the chat's benchmarks: a private home whose keyring holds LM
// Studio's mark, a question asked and waited for to its end, and the main
// thread's CPU time meanwhile.

#include "bench_report.h"
#include "chat/ai_chat_model.h"
#include "chat/ai_keychain.h"

#include <QEventLoop>
#include <QString>

#include <cstdio>
#include <ctime>

namespace vantle::bench {

inline double threadCpuMs() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// Before the application object exists; the history goes under `home` too.
inline void usePrivateChatHome(const QString& home) {
    usePrivateHome(home.toStdString());
    qputenv("XDG_DATA_HOME", (home + "/data").toUtf8());
}

// LM Studio takes any key; false, and why, when the keyring cannot hold one.
inline bool storeLocalServerMark() {
    if (!AIKeychain::set(QStringLiteral("local"), AIProvider::lmStudio)) return true;
    std::fprintf(stderr, "the keyring cannot store the server's mark: is a Secret Service running?\n");
    return false;
}

// Sends `question` and runs the loop until the reply ends; false when nothing was sent.
inline bool askToTheEnd(AIChatModel& model, const QString& question) {
    QEventLoop ended;
    QObject::connect(&model, &AIChatModel::isLoadingChanged, &ended, [&] {
        if (!model.isLoading()) ended.quit();
    });
    model.setInputText(question);
    model.send();
    if (!model.isLoading()) {
        std::fprintf(stderr, "nothing was sent\n");
        return false;
    }
    ended.exec();
    return true;
}

}  // namespace vantle::bench
