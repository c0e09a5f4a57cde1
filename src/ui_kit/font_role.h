#pragma once

namespace vantle {

struct UIMetrics;

// The seven text sizes, as multiples of the metrics' base size.
enum class FontRole { micro, caption, label, body, headline, title, statValue };

double multiple(FontRole role);
// base × the role's multiple, in points.
double size(FontRole role, const UIMetrics& metrics);

}  // namespace vantle
