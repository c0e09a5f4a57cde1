#pragma once

#include <QString>

#include <functional>

namespace vantle::test {

// Runs `work` on this thread and says whether it finished within `limitMs`.
// Should it wait on the FIFO past the limit, a watchdog holds the FIFO open
// for reading, which frees a writer stuck in open(), and opens it for
// writing and closes it, which frees a reader stuck in open() or read(): a
// fault fails the test instead of hanging it.
bool finishesWithoutWaitingOn(const QString& fifo, const std::function<void()>& work, int limitMs = 5000);

// Makes a FIFO (and its folders); false when it cannot.
bool makeFifo(const QString& path);

}  // namespace vantle::test
