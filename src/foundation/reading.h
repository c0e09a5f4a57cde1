#pragma once

#include "foundation/same_reading.h"

namespace vantle {

// A number that may be unknown (NaN, shown "—"), as a snapshot holds it: two
// unknowns are the same reading, so a snapshot with a defaulted `operator==`
// sees no change where nothing moved. Reads as a double everywhere else.
class Reading {
public:
    constexpr Reading() = default;
    constexpr explicit Reading(double value) : m_value(value) {}
    constexpr Reading& operator=(double value) {
        m_value = value;
        return *this;
    }
    constexpr operator double() const { return m_value; }
    double& value() { return m_value; }

    // Only between readings: beside a double the double comparison applies.
    friend bool operator==(Reading a, Reading b) { return SameReading::of(a.m_value, b.m_value); }

private:
    double m_value = 0;
};

}  // namespace vantle
