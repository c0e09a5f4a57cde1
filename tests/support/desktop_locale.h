#pragma once

#include <QLocale>
#include <QString>

namespace vantle::test {

// Qt's default locale, what QLocale() writes dates and numbers with, as a
// desktop in that locale ("he_IL", "tr_TR") starts the program; for the life
// of the object.
class DesktopLocale {
public:
    explicit DesktopLocale(const QString& name) { QLocale::setDefault(QLocale(name)); }
    ~DesktopLocale() { QLocale::setDefault(m_saved); }
    DesktopLocale(const DesktopLocale&) = delete;
    DesktopLocale& operator=(const DesktopLocale&) = delete;

private:
    QLocale m_saved;
};

}  // namespace vantle::test
