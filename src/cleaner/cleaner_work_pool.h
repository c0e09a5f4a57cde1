#pragma once

class QThreadPool;

namespace vantle {

// The threads the cleaner scans and measures on: at most four jobs at once.
// When the application object goes away the pool waits for its jobs at most
// `kQuitWaitMs`: a job stuck on a hung mount is left behind, with its thread,
// for the process's end to take, and quitting goes on.
class CleanerWorkPool {
public:
    static constexpr int kMaximumJobs = 4;
    static constexpr int kQuitWaitMs = 1000;
    static QThreadPool& shared();
};

}  // namespace vantle
