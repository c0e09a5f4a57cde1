#include "platform/status_icon.h"
#include "platform/status_strip.h"
#include "platform/status_strip_text.h"

#include "support/event_loop.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QPaintEvent>

#include <gtest/gtest.h>

#include <vector>

namespace vantle::platform {
namespace {

using test::drainMainThread;
using test::spinUntil;

// Where one line of `text` puts the start of its word `index` (words split at each space).
qreal offsetOfWord(const QString& text, int index, const QFont& font) {
    const QStringList words = text.split(' ');
    return QFontMetricsF(font).horizontalAdvance(words.mid(0, index).join(' ') + (index > 0 ? " " : ""));
}

// The cases count on digits of one width, as DejaVu Sans, Noto Sans and
// Liberation Sans draw them; Cantarell's differ, and a new reading there moves
// the words after it. So the font is pinned.
QFont digitsOfOneWidth() {
    QFont font = QApplication::font();
    font.setFamily("DejaVu Sans");
    return font;
}

TEST(StatusStripText, IsAsWideAsOneLineAndTellsWhichWordsChanged) {
    const QFont font = digitsOfOneWidth();
    struct Case {
        QString before;
        QString after;
        // Words of `after` split at each space (two spaces leave an empty word); -1: none changed.
        int firstChanged;
        int lastChanged;
    };
    const std::vector<Case> cases = {
        {"12% · 44°", "13% · 44°", 0, 0},
        {"12% · 44°", "12% · 47°", 2, 2},
        {"12% · 44° · —", "12% · 44° · —", -1, -1},
        // A wider first word moves every word after it.
        {"9% · 44° · —", "12% · 44° · —", 0, 4},
        {"12%  RAM 7.1 GB", "12%  RAM 7.4 GB", 3, 3},
    };
    for (const Case& c : cases) {
        StatusStripText text;
        text.setText(c.before, font);
        text.setText(c.after, font);
        EXPECT_NEAR(text.width(), QFontMetricsF(font).horizontalAdvance(c.after), 0.5) << qPrintable(c.after);
        if (c.firstChanged < 0) {
            EXPECT_EQ(text.changedLeft(), text.changedRight()) << qPrintable(c.after);
            continue;
        }
        const QStringList words = c.after.split(' ');
        const qreal first = offsetOfWord(c.after, c.firstChanged, font);
        const qreal last = offsetOfWord(c.after, c.lastChanged, font) +
                           QFontMetricsF(font).horizontalAdvance(words[c.lastChanged]);
        // The changed words, with a little room for glyphs reaching past their advance, and no further.
        EXPECT_LE(text.changedLeft(), first + 0.5) << qPrintable(c.after);
        EXPECT_GE(text.changedRight(), last - 0.5) << qPrintable(c.after);
        const qreal nextWord = c.lastChanged + 1 < words.size() ? offsetOfWord(c.after, c.lastChanged + 1, font)
                                                                : text.width() + font.pointSizeF();
        EXPECT_LT(text.changedRight(), nextWord) << qPrintable(c.after);
        if (c.firstChanged > 0) {
            EXPECT_GT(text.changedLeft(), offsetOfWord(c.after, c.firstChanged - 1, font)) << qPrintable(c.after);
        }
    }
}

// Paint events the strip receives, with their rectangles.
class PaintLog : public QObject {
public:
    std::vector<QRect> rects;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) rects.push_back(static_cast<QPaintEvent*>(event)->rect());
        return false;
    }
};

TEST(StatusStrip, RepaintsOnlyWhatChanged) {
    const QIcon lightPanelIcon = statusIcon(Appearance::Name::aqua);
    StatusStrip strip;
    strip.setFont(digitsOfOneWidth());
    PaintLog paints;
    strip.installEventFilter(&paints);
    strip.setIcon(lightPanelIcon);
    strip.setTitle("12% · 44° · —");
    strip.show();
    ASSERT_TRUE(spinUntil([&] { return !paints.rects.empty(); })) << "never painted";
    drainMainThread();
    paints.rects.clear();

    // The pipeline hands in the same icon and, between readings, the same text.
    strip.setIcon(lightPanelIcon);
    strip.setTitle("12% · 44° · —");
    drainMainThread();
    EXPECT_TRUE(paints.rects.empty());

    // A new reading of the same width: its word and no more.
    const QRect before = strip.geometry();
    strip.setTitle("13% · 44° · —");
    ASSERT_TRUE(spinUntil([&] { return !paints.rects.empty(); }));
    EXPECT_EQ(strip.geometry(), before);
    ASSERT_EQ(paints.rects.size(), 1u);
    const QFontMetrics metrics(strip.font());
    EXPECT_LT(paints.rects[0].width(), metrics.horizontalAdvance("13% ·"));
    EXPECT_GT(paints.rects[0].left(), StatusStrip::kIconSize);

    // Another icon (the panel turned dark): the icon alone.
    paints.rects.clear();
    strip.setIcon(statusIcon(Appearance::Name::darkAqua));
    ASSERT_TRUE(spinUntil([&] { return !paints.rects.empty(); }));
    EXPECT_LE(paints.rects[0].right(), StatusStrip::kIconSize + 12);
}

}  // namespace
}  // namespace vantle::platform
