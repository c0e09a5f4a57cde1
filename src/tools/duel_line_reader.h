#pragma once

#include <QByteArray>
#include <QList>

namespace vantle {

// Cuts a peer's byte stream into lines at each line feed. A line may arrive in
// pieces over several reads; one longer than the cap is dropped whole.
class DuelLineReader {
public:
    static constexpr qsizetype kMaxLineBytes = 64 * 1024;

    // The lines that `bytes` completed, without their line feeds; empty ones left out.
    QList<QByteArray> append(const QByteArray& bytes);

private:
    QByteArray m_partial;
    bool m_skipping = false;  // inside a line past the cap, until its end
};

}  // namespace vantle
