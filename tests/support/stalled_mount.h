#pragma once

#include <QString>

#include <functional>

namespace vantle::test {

// A folder that hangs like a network share whose server went away: a FUSE
// mount whose server never answers, so every look-up under it waits. Needs
// root (or CAP_SYS_ADMIN) and /dev/fuse; without them nothing is mounted and
// problem() says why.
class StalledMount {
public:
    // `folder` must exist; the mount covers it until torn down.
    explicit StalledMount(const QString& folder);
    ~StalledMount();
    StalledMount(const StalledMount&) = delete;
    StalledMount& operator=(const StalledMount&) = delete;

    bool isMounted() const { return m_fuse >= 0; }
    QString problem() const { return m_problem; }

    // Runs `work` on a thread of its own and waits up to `timeoutMs` for it.
    // Work still waiting on the mount then is freed by tearing the mount down,
    // and joined; returns whether it finished in time.
    bool finishesWithin(int timeoutMs, const std::function<void()>& work);

    // Unmounts; everything still waiting under the mount gets an error. Idempotent.
    void tearDown();

private:
    QString m_folder;
    int m_fuse = -1;
    QString m_problem;
};

}  // namespace vantle::test
