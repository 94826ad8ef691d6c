#include "Scaling.h"

#include <gtest/gtest.h>

using namespace pellorin::scaling;

TEST(Scaling, RoundsHalvesAwayFromZero)
{
    EXPECT_EQ(roundDiv(5, 2), 3);
    EXPECT_EQ(roundDiv(-5, 2), -3);
    EXPECT_EQ(roundDiv(7, 3), 2);
    EXPECT_EQ(roundDiv(-7, 3), -2);
}

TEST(Scaling, WindowFontFollowsTheScreenDensity)
{
    EXPECT_EQ(windowFontPixels(12, 96), 12);
    EXPECT_EQ(windowFontPixels(12, 120), 15);
    EXPECT_EQ(windowFontPixels(12, 144), 18);
    EXPECT_EQ(windowFontPixels(12, 192), 24);
}

TEST(Scaling, At120DpiWithA15PixelTextTheLayoutGrowsByFiveQuarters)
{
    EXPECT_EQ(scaleLength(665, 15), 831);
    EXPECT_EQ(scaleLength(377, 15), 471);
    EXPECT_EQ(scaleRect({0, 16, 665, 329}, 15), (Rect{0, 20, 831, 411}));
    EXPECT_EQ(scaleRect({256, 362, 0, 12}, 15).left, 320);
    EXPECT_EQ(scaleRect({256, 362, 0, 12}, 15).top, 453);
}

TEST(Scaling, AtTheLayoutsTextHeightNothingMoves)
{
    const Rect memo{128, 23, 529, 281};
    EXPECT_EQ(scaleRect(memo, 12), memo);
    EXPECT_EQ(ownFontPixels(15, 96, 12), 15);
    EXPECT_EQ(ownFontPixels(12, 96, 12), 12);
}

TEST(Scaling, NeighboursStayEdgeToEdge)
{
    // Two controls that touch keep touching whatever the ratio.
    for (int n : {13, 14, 15, 17, 18, 23}) {
        const Rect a = scaleRect({3, 5, 7, 11}, n);
        const Rect b = scaleRect({10, 16, 9, 4}, n);
        EXPECT_EQ(a.left + a.width, b.left) << n;
        EXPECT_EQ(a.top + a.height, b.top) << n;
    }
}

TEST(Scaling, OwnFontsGoThroughWholePoints)
{
    // 15 px editor font: 9 pt at 120 dpi, 11 pt after 15/12, 18 px.
    EXPECT_EQ(ownFontPixels(15, 120, 15), 18);
    // 12 px labels: 7 pt, 9 pt, 15 px.
    EXPECT_EQ(ownFontPixels(12, 120, 15), 15);
    EXPECT_EQ(ownFontPixels(12, 144, 18), 18);
    EXPECT_EQ(ownFontPixels(15, 144, 18), 24);
}

TEST(Scaling, LabelFontsKeepTheLayoutsProportion)
{
    // Where whole points round up past n/12, a label takes n/12 of its
    // layout size; elsewhere the whole-point size, as any control.
    const struct {
        int ppi, n, own, label;
    } screens[] = {
        {96, 12, 12, 12}, {120, 15, 15, 15}, {144, 18, 18, 18}, {168, 21, 21, 21}, {192, 24, 27, 24}, {180, 23, 25, 23}, {106, 13, 13, 13},
    };
    for (const auto& s : screens) {
        EXPECT_EQ(ownFontPixels(12, s.ppi, s.n), s.own) << s.ppi;
        EXPECT_EQ(labelFontPixels(12, s.ppi, s.n), s.label) << s.ppi;
    }
}
