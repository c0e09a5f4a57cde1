#include "foundation/text_search.h"

namespace vantle {

namespace {

constexpr char16_t kCombiningDotAbove = u'\u0307';

}  // namespace

TextSearch::TextSearch(const QString& query) : m_folded(folded(query.trimmed())) {}

bool TextSearch::matches(const QString& text) const { return isEmpty() || folded(text).contains(m_folded); }

QString TextSearch::folded(const QString& text) {
    // Qt's upper case takes the full mappings (ß → SS) and its lower case
    // those of a capital; the first lowering brings ẞ to ß and ı stays until
    // the upper case makes it I. Composed and decomposed accents meet in NFC.
    QString out = text.normalized(QString::NormalizationForm_C).toLower().toUpper().toLower();
    // İ lowers to i and a combining dot: the dot goes, as ı's lack of one did.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out.at(i) == kCombiningDotAbove && kept > 0 && out.at(kept - 1) == u'i') continue;
        out[kept++] = out.at(i);
    }
    out.truncate(kept);
    return out;
}

}  // namespace vantle
