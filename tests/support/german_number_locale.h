#pragma once

#include <QLocale>

#include <clocale>
#include <cstring>
#include <string>

namespace vantle::test {

// German number formatting in both the C library and Qt for the life of the
// object, the way a German desktop starts the program. `active()` is false
// where the system has no de_DE.UTF-8 (scripts/install-deps generates it).
class GermanNumberLocale {
public:
    GermanNumberLocale() {
        const char* current = std::setlocale(LC_NUMERIC, nullptr);
        m_saved = current ? current : "C";
        m_active = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr &&
                   std::strcmp(std::localeconv()->decimal_point, ",") == 0;
        QLocale::setDefault(QLocale(QLocale::German));
    }
    ~GermanNumberLocale() {
        QLocale::setDefault(QLocale::c());
        std::setlocale(LC_NUMERIC, m_saved.c_str());
    }
    GermanNumberLocale(const GermanNumberLocale&) = delete;
    GermanNumberLocale& operator=(const GermanNumberLocale&) = delete;

    bool active() const { return m_active; }

private:
    std::string m_saved;
    bool m_active = false;
};

}  // namespace vantle::test
