#pragma once

class QThreadPool;

namespace vantle {

// The threads the cleaner scans and measures on: at most four jobs at once,
// waited for when the application object goes away.
class CleanerWorkPool {
public:
    static constexpr int kMaximumJobs = 4;
    static QThreadPool& shared();
};

}  // namespace vantle
