#pragma once

#include <QFont>

namespace vantle {

// The glass deck's texts keep their sizes whatever the font-size preset: a
// size in points on the scale the other views use (the body text, 14, is the
// application font's size).
class DeckFont {
public:
    DeckFont() = delete;

    enum class Design { rounded, monospaced };

    // Text styles the deck names instead of sizes.
    static constexpr double kTitle2 = 22;
    static constexpr double kHeadline = 17;
    static constexpr double kBody = 17;
    static constexpr double kCaption = 12;
    static constexpr double kCaption2 = 11;

    static QFont of(double size, QFont::Weight weight, Design design = Design::rounded);
};

}  // namespace vantle
