#pragma once

// What a failed expectation prints of Qt's texts and of our enumerations:
// text, not bytes ("2-byte object <48-00>" for each character of a string).
// Every test object takes this header through the precompiled one, so every
// test program prints them.

#include <QByteArray>
#include <QChar>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QMetaEnum>
#include <QString>
#include <QUrl>

#include <ostream>
#include <string_view>
#include <type_traits>

QT_BEGIN_NAMESPACE
// Quoted, with what would not read as itself escaped: "Zürich\n\u{202E}".
void PrintTo(const QString& text, std::ostream* out);
void PrintTo(QChar c, std::ostream* out);
// Quoted, a byte that is no printable ASCII as "\xNN".
void PrintTo(const QByteArray& bytes, std::ostream* out);
void PrintTo(const QUrl& url, std::ostream* out);
// As compact JSON.
void PrintTo(const QJsonValue& value, std::ostream* out);
void PrintTo(const QJsonObject& object, std::ostream* out);
void PrintTo(const QJsonArray& array, std::ostream* out);
QT_END_NAMESPACE

namespace vantle::test {

// "vantle::platform::ThermalState", as the compiler names the type.
template <typename T>
constexpr std::string_view typeName() {
    const std::string_view function = __PRETTY_FUNCTION__;
    const std::string_view start = "T = ";
    const size_t from = function.find(start) + start.size();
    return function.substr(from, function.find_first_of(";]", from) - from);
}

// A registered enumeration by its key ("done"), any other by its type and
// number ("vantle::platform::ProcessResult::Status(3)").
template <typename Enum>
void printEnum(Enum value, std::ostream* out) {
    const auto number = static_cast<long long>(static_cast<std::underlying_type_t<Enum>>(value));
    if constexpr (QtPrivate::IsQEnumHelper<Enum>::Value) {
        if (const char* key = QMetaEnum::fromType<Enum>().valueToKey(int(number))) {
            *out << key;
            return;
        }
    }
    *out << typeName<Enum>() << '(' << number << ')';
}

}  // namespace vantle::test

// Found by argument-dependent lookup for the enumerations of these namespaces
// and of the classes in them; more constrained than Google Test's own.
namespace vantle {
template <typename Enum>
requires std::is_enum_v<Enum>
void PrintTo(const Enum& value, std::ostream* out) { test::printEnum(value, out); }
}  // namespace vantle

namespace vantle::platform {
using vantle::PrintTo;
}  // namespace vantle::platform
