#pragma once

#include <QByteArray>
#include <QChar>
#include <QStringView>

#include <cstring>
#include <functional>

namespace vantle {

// Compact JSON written in two passes over the same steps: the first counts
// its bytes, the second writes them into a buffer of that size, so a long
// text goes out without a document of it on the side or a buffer that grows.
// Strings are escaped as Qt's writer escapes them.
class CompactJsonOutput {
public:
    // What a lone surrogate becomes: U+FFFD, or Qt's "\udXXX".
    enum class LoneSurrogate { replaced, escaped };

    // What `steps` put, run once to count and once to write; the buffer has
    // room for `spare` more bytes beyond it, so a caller may add to it in place.
    static QByteArray written(const std::function<void(CompactJsonOutput&)>& steps, qsizetype spare = 0);

    // Counts only.
    CompactJsonOutput() = default;
    // Writes from `to`, which has room for what the counting pass counted.
    explicit CompactJsonOutput(char* to) : m_at(to) {}

    void put(char c) {
        if (m_at) *m_at++ = c;
        ++m_size;
    }
    void put(const char* bytes, qsizetype length);
    template <qsizetype N>
    void put(const char (&literal)[N]) {
        put(literal, N - 1);
    }
    // `text` in quotes, in UTF-8.
    void putString(QStringView text, LoneSurrogate lone);
    // Counted or written so far.
    qsizetype size() const { return m_size; }

private:
    static constexpr char kHex[] = "0123456789abcdef";

    char* m_at = nullptr;
    qsizetype m_size = 0;
};

inline QByteArray CompactJsonOutput::written(const std::function<void(CompactJsonOutput&)>& steps, qsizetype spare) {
    CompactJsonOutput counted;
    steps(counted);
    QByteArray bytes;
    bytes.reserve(counted.size() + spare);
    bytes.resize(counted.size());
    CompactJsonOutput writer(bytes.data());
    steps(writer);
    return bytes;
}

inline void CompactJsonOutput::put(const char* bytes, qsizetype length) {
    if (m_at) {
        std::memcpy(m_at, bytes, size_t(length));
        m_at += length;
    }
    m_size += length;
}

inline void CompactJsonOutput::putString(QStringView text, LoneSurrogate lone) {
    put('"');
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < 0x80) {
            switch (c) {
            case '"': put("\\\"", 2); break;
            case '\\': put("\\\\", 2); break;
            case '\b': put("\\b", 2); break;
            case '\f': put("\\f", 2); break;
            case '\n': put("\\n", 2); break;
            case '\r': put("\\r", 2); break;
            case '\t': put("\\t", 2); break;
            default:
                if (c < 0x20) {
                    const char escape[] = {'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 0xF]};
                    put(escape, 6);
                } else {
                    put(char(c));
                }
            }
        } else if (c < 0x800) {
            put(char(0xC0 | (c >> 6)));
            put(char(0x80 | (c & 0x3F)));
        } else if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            const char32_t point = QChar::surrogateToUcs4(c, text[++i].unicode());
            put(char(0xF0 | (point >> 18)));
            put(char(0x80 | ((point >> 12) & 0x3F)));
            put(char(0x80 | ((point >> 6) & 0x3F)));
            put(char(0x80 | (point & 0x3F)));
        } else if (QChar::isSurrogate(c)) {
            if (lone == LoneSurrogate::replaced) {
                put("\xEF\xBF\xBD", 3);
            } else {
                const char escape[] = {'\\',         'u', kHex[c >> 12], kHex[(c >> 8) & 0xF], kHex[(c >> 4) & 0xF],
                                       kHex[c & 0xF]};
                put(escape, 6);
            }
        } else {
            put(char(0xE0 | (c >> 12)));
            put(char(0x80 | ((c >> 6) & 0x3F)));
            put(char(0x80 | (c & 0x3F)));
        }
    }
    put('"');
}

}  // namespace vantle
