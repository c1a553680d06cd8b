// The gradient's band list: segments by their share of the length, bands by the largest
// channel difference, limited by the colours allowed and the segment's length.
#include "app/Gradient.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {
constexpr GradColor kLightBlue = GradRgb(154, 190, 255);
constexpr GradColor kWhite = GradRgb(255, 255, 255);
constexpr GradColor kBlack = GradRgb(0, 0, 0);

// Makes the list from a fresh gradient. No stop leaves it as constructed, a single stop goes
// straight into m_Colors, and SetColors is called for two or more.
std::vector<CGradElement> Bands(std::initializer_list<GradColor> stops, int length, int maxColors = kGradUnlimited)
{
    CGradient g;
    if (stops.size() == 1)
        g.m_Colors.assign(stops);
    else if (stops.size() > 1)
        g.SetColors(stops);
    std::vector<CGradElement> list;
    g.MakeEntries(list, length, maxColors);
    return list;
}

int TotalLength(const std::vector<CGradElement>& list)
{
    return std::accumulate(list.begin(), list.end(), 0, [](int n, const CGradElement& e) { return n + e.Length; });
}
}  // namespace

TEST(GradientBands, ThePopUpsGradient)
{
    std::vector<CGradElement> list = Bands({kLightBlue, kLightBlue, kWhite}, 150);
    // The equal stops give one band of 75 pixels. In the other half red differs most, by 255 - 154
    // = 101, but 75 pixels hold no more than 75 bands, so the list has 1 + 75.
    ASSERT_EQ(list.size(), 76u);
    EXPECT_EQ(list[0].Color, kLightBlue);
    EXPECT_EQ(list[0].Length, 75);
    for (size_t i = 1; i < list.size(); ++i)
        EXPECT_EQ(list[i].Length, 1) << i;
    EXPECT_EQ(list[1].Color, kLightBlue) << "the first band of a segment has its first colour";
    EXPECT_EQ(list[2].Color, GradRgb(155, 190, 255));
    // The last of the 75 steps is number 74 counted from 0: red is 154 + 74 * 101 / 75 = 253 and
    // green 190 + 74 * 65 / 75 = 254, both truncated.
    EXPECT_EQ(list.back().Color, GradRgb(253, 254, 255)) << "a step short of white";
    EXPECT_EQ(TotalLength(list), 150);
}

TEST(GradientBands, NoStopsAndOneStop)
{
    EXPECT_TRUE(Bands({}, 100).empty());
    std::vector<CGradElement> one = Bands({kWhite}, 100);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0].Color, kWhite);
    EXPECT_EQ(one[0].Length, 100);
}

TEST(GradientBands, EqualStopsMakeOneBand)
{
    std::vector<CGradElement> list = Bands({kLightBlue, kLightBlue}, 90);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Length, 90);
}

TEST(GradientBands, APaletteShares236ColoursBetweenTheSegments)
{
    std::vector<CGradElement> list = Bands({kBlack, kWhite, kBlack}, 400, kGradPaletteColors);
    // Each segment has 200 pixels and a difference of 255, so half the palette, 236 / 2 = 118, is
    // the smallest limit; without it the 200 pixels decide.
    EXPECT_EQ(list.size(), 236u) << "118 steps in each of the two segments";
    EXPECT_EQ(TotalLength(list), 400);
    EXPECT_EQ(Bands({kBlack, kWhite, kBlack}, 400).size(), 400u) << "unlimited: as many as the length allows";
}

TEST(GradientBands, TheLastBandEndsAtTheSegmentsEnd)
{
    // Three steps over 10 pixels: 3.333 each, the last one takes what is left.
    std::vector<CGradElement> list = Bands({kBlack, GradRgb(3, 0, 0)}, 10);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].Length, 3);
    EXPECT_EQ(list[1].Length, 3);
    // The ends before it are truncated from 3.33 and 6.67 to 3 and 6, which leaves 10 - 6 = 4.
    EXPECT_EQ(list[2].Length, 4);
    EXPECT_EQ(list[2].Color, GradRgb(2, 0, 0));
}

TEST(GradientBands, SegmentEndsAreTruncatedAndTheLastEndsAtTheLength)
{
    // 101 pixels in two halves: 50 and 51.
    std::vector<CGradElement> list = Bands({kLightBlue, kLightBlue, kLightBlue}, 101);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].Length, 50);
    EXPECT_EQ(list[1].Length, 51);
}

TEST(GradientBands, ColoursAreKeptToEightBitsPerChannel)
{
    // Down from white: each channel falls, none wraps below 0.
    std::vector<CGradElement> list = Bands({kWhite, kBlack}, 255);
    ASSERT_EQ(list.size(), 255u);
    EXPECT_EQ(list[0].Color, kWhite);
    // Step 254 of 255 gives 255 - 254 = 1 in each channel.
    EXPECT_EQ(list.back().Color, GradRgb(1, 1, 1));
}
