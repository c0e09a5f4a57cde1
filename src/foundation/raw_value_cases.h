#pragma once

#include <QList>
#include <QString>

#include <array>
#include <cstddef>
#include <optional>

namespace vantle {

// The cases of an enumeration persisted by its string raw value, in case order.
template <typename Enum>
struct RawValueCase {
    Enum value;
    const char* raw;
};

template <typename Enum, std::size_t N>
using RawValueCases = std::array<RawValueCase<Enum>, N>;

template <typename Enum, std::size_t N>
QString rawValueOf(const RawValueCases<Enum, N>& cases, Enum value) {
    for (const auto& entry : cases) {
        if (entry.value == value) return QString::fromUtf8(entry.raw);
    }
    return {};
}

// Exact match, case and all; any other text is no case.
template <typename Enum, std::size_t N>
std::optional<Enum> caseForRawValue(const RawValueCases<Enum, N>& cases, const QString& raw) {
    for (const auto& entry : cases) {
        if (raw == QString::fromUtf8(entry.raw)) return entry.value;
    }
    return std::nullopt;
}

template <typename Enum, std::size_t N>
QList<Enum> allCasesOf(const RawValueCases<Enum, N>& cases) {
    QList<Enum> all;
    for (const auto& entry : cases) all.append(entry.value);
    return all;
}

}  // namespace vantle
