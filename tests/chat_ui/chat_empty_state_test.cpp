// Where the empty state puts its title block and starter grid: one column of
// the top spacer, the titles, the grid and the bottom spacer, 22 between each
// two, over the bottom padding; short of room the blank shrinks in proportion
// and then the titles go.
#include "chat_ui/chat_empty_state.h"

#include "support/view_test_support.h"

#include <gtest/gtest.h>

namespace vantle {
namespace {

constexpr int kGap = 22;

class ChatEmptyStateTest : public test::ViewTest {};

TEST_F(ChatEmptyStateTest, TheColumnSpacesEveryTwoOfItsChildrenSpacersIncluded) {
    for (const bool compact : {true, false}) {
        const ChatEmptyState::Spacing spacing = ChatEmptyState::spacingFor(compact);
        ChatEmptyState state({"One", "Two", "Three", "Four"}, compact, [](const QString&) {});
        const int width = compact ? 360 : 520;
        state.resize(width, 2000);
        state.show();
        const QWidget* titles = state.titleBlock();
        const int titlesHeight = titles->height();
        const int gridHeight = state.cards().last()->geometry().bottom() + 1 - state.cards().first()->y();
        const int content = titlesHeight + kGap + gridHeight;
        // The room below the bottom padding the two spacers share.
        const struct {
            const char* name;
            int spacers;
            int top;     // the top spacer
            int bottom;  // the bottom spacer
        } cases[] = {
            {"evenly", 4 * spacing.topMinimum + 1, 2 * spacing.topMinimum, 2 * spacing.topMinimum + 1},
            {"at twice the minimum", 2 * spacing.topMinimum, spacing.topMinimum, spacing.topMinimum},
            {"the top at its minimum", spacing.topMinimum + 5, spacing.topMinimum, 5},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << (compact ? "compact " : "full ") << c.name);
            const int height = content + 2 * kGap + spacing.bottom + c.spacers;
            state.resize(width, height);
            ASSERT_TRUE(titles->isVisible());
            const QRect grid(state.cards().first()->mapTo(&state, QPoint()),
                             state.cards().last()->mapTo(&state, state.cards().last()->rect().bottomRight()));
            EXPECT_EQ(titles->y(), c.top + kGap);
            EXPECT_EQ(grid.top() - titles->geometry().bottom() - 1, kGap);
            EXPECT_EQ(height - grid.bottom() - 1, kGap + c.bottom + spacing.bottom);
            EXPECT_LE(grid.width(), ChatEmptyState::kGridMaximumWidth);
            EXPECT_EQ(grid.left() + grid.right(), width - 1) << "centred";
        }
    }
}

// Short of room the blank above and below gives way in proportion, then the
// title block goes as one, and the grid stands whole as long as it can.
TEST_F(ChatEmptyStateTest, ShortOfRoomTheBlankShrinksThenTheTitlesGo) {
    const ChatEmptyState::Spacing spacing = ChatEmptyState::spacingFor(false);
    ChatEmptyState state({"One", "Two", "Three", "Four"}, false, [](const QString&) {});
    state.resize(520, 2000);
    state.show();
    const QWidget* titles = state.titleBlock();
    const int gridHeight = state.cards().last()->geometry().bottom() + 1 - state.cards().first()->y();
    const int content = titles->height() + kGap + gridHeight;
    const int above = spacing.topMinimum + kGap;
    const int below = kGap + spacing.bottom;
    const auto gridBottom = [&] { return state.cards().last()->mapTo(&state, state.cards().last()->rect().bottomLeft()).y(); };

    for (const int blank : {above + below - 1, (above + below) / 2, 10}) {
        SCOPED_TRACE(blank);
        state.resize(520, content + blank);
        ASSERT_TRUE(titles->isVisible());
        EXPECT_NEAR(double(titles->y()) / (state.height() - gridBottom() - 1), double(above) / below, 0.05);
        EXPECT_GE(titles->y(), 0);
    }
    state.resize(520, content - 1);
    EXPECT_FALSE(titles->isVisible());
    const int top = state.cards().first()->mapTo(&state, QPoint()).y();
    EXPECT_GE(top, 0);
    EXPECT_LT(gridBottom(), state.height());
    EXPECT_NEAR(double(top) / (state.height() - gridBottom() - 1), double(above) / below, 0.05);
}

}  // namespace
}  // namespace vantle
