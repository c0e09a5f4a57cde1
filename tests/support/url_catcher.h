#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

namespace vantle::test {

// Stands in for the desktop's URL handlers (QDesktopServices::setUrlHandler
// with the slot "open"), noting what they would have been asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public Q_SLOTS:
    void open(const QUrl& url) { opened << url; }
};

}  // namespace vantle::test
