#pragma once

#include <QString>

namespace vantle {

// A search typed by a person: trimmed of blanks and line breaks, and found in
// a text whatever the letter case of either. Both sides are folded in full,
// not lower-cased one letter at a time: "İNTER" finds "Inter" (lower-cased,
// the dotted capital I keeps a combining dot) and "STRASSE" finds "Straße".
// The four i's of Turkish (I ı İ i) fold to one, so a search finds a name
// whichever keyboard typed it. Any thread.
class TextSearch {
public:
    explicit TextSearch(const QString& query);

    // A blank query, which every text matches.
    bool isEmpty() const { return m_folded.isEmpty(); }
    bool matches(const QString& text) const;

    // The form both sides of a comparison take.
    static QString folded(const QString& text);

private:
    QString m_folded;
};

}  // namespace vantle
