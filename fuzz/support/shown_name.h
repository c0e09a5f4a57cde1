#pragma once

#include "foundation/visible_text.h"

#include <QList>
#include <QString>

#include <utility>

namespace vantle::fuzz {

// Whether `text` has the form of a shown outside name: at most a name's
// length, and none of what breaks a line or hides, moves or turns the text
// around it (controls, separators, direction marks, embeddings, overrides,
// isolates). Joiners and tag characters belong to the text and may stay.
inline bool isShownName(const QString& text) {
    if (text.size() > VisibleText::kNameChars) return false;
    const std::pair<char32_t, char32_t> turning[] = {
        {0x061C, 0x061C}, {0x200E, 0x200F}, {0x2028, 0x202E}, {0x2066, 0x2069}};
    for (const char32_t c : text.toUcs4()) {
        if (QChar::category(c) == QChar::Other_Control) return false;
        for (const auto& [first, last] : turning) {
            if (c >= first && c <= last) return false;
        }
    }
    return true;
}

}  // namespace vantle::fuzz
