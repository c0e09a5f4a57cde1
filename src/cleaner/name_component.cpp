/*
 * Accepts a name only as a single path component, so that childPath's result lies directly in its
 * base.
 */
#include "cleaner/name_component.h"

namespace vantle {

bool NameComponent::isValid(const QString& name) {
    if (name.isEmpty() || name == u"." || name == u"..") return false;
    if (name.contains(u'/') || name.contains(QChar(0))) return false;
    // The limit counts bytes, not characters: "é" takes two.
    return name.toUtf8().size() <= 255;
}

std::optional<QString> NameComponent::childPath(const QString& base, const QString& name) {
    if (!isValid(name)) return std::nullopt;
    return base + u'/' + name;
}

}  // namespace vantle
