#pragma once

namespace vantle {

// The seven text sizes, as multiples of the metrics' base size.
enum class FontRole { micro, caption, label, body, headline, title, statValue };

double multiple(FontRole role);

}  // namespace vantle
