#pragma once

#include <QImage>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>

namespace vantle::test {

// An X server of its own (Xvfb) with one screen of the given size, for the
// real program on a screen unlike the one of with-test-services. Stopped
// with the object.
class OwnXServer {
public:
    explicit OwnXServer(QSize size);
    ~OwnXServer();
    OwnXServer(const OwnXServer&) = delete;
    OwnXServer& operator=(const OwnXServer&) = delete;

    // ":N" once the server answers; empty when it never did.
    QString display() const { return m_display; }
    // The whole screen as it shows now; a null image when it cannot be read.
    QImage grab() const;
    // Saves grab() beside the test programs (see saveScreenshot); its path, or empty.
    QString saveScreenshot(const QString& name) const;

private:
    QProcess m_server;
    QString m_display;
};

}  // namespace vantle::test
