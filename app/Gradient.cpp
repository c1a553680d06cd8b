// The gradient's bands.
#include "app/Gradient.h"

#include <algorithm>
#include <cstdlib>

namespace {
int Channel(GradColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }
}  // namespace

void CGradient::SetColors(std::initializer_list<GradColor> colors)
{
    m_Colors.assign(colors);
    m_Positions.clear();
    // Three colours give two segments of 50 percent each.
    if (m_Colors.size() > 1)
        m_Positions.assign(m_Colors.size() - 1, 100.0 / static_cast<double>(m_Colors.size() - 1));
}

void CGradient::MakeEntries(std::vector<CGradElement>& list, int length, int maxColors)
{
    list.clear();
    if (m_Colors.empty())
        return;
    if (m_Colors.size() == 1) {
        list.push_back({m_Colors[0], length});
        return;
    }
    MakeSegmentEntries(list, length, maxColors);
}

void CGradient::MakeSegmentEntries(std::vector<CGradElement>& list, int length, int maxColors)
{
    const int segments = static_cast<int>(m_Colors.size()) - 1;
    // The limit is shared out: 236 colours over two segments leave 118 for each.
    const int perSegment = maxColors == kGradUnlimited ? kGradUnlimited : maxColors / segments;
    double sum = 0;
    int begin = 0;
    for (int i = 0; i < segments; ++i) {
        sum += i < static_cast<int>(m_Positions.size()) ? m_Positions[i] : 0.0;
        // The last segment ends at the full length, so rounding leaves no gap.
        int end = i == segments - 1 ? length : static_cast<int>(length * sum / 100.0);
        InterpolateEntries(list, m_Colors[i], m_Colors[i + 1], end - begin, perSegment);
        begin = end;
    }
}

void CGradient::InterpolateEntries(std::vector<CGradElement>& list, GradColor a, GradColor b, int length,
                                   int maxColors)
{
    int steps = 0;
    // The largest channel difference sets the number of bands, as more would repeat colours. From
    // (154, 190, 255) to white that is 101, cut to 75 for a 75-pixel segment. Equal colours still
    // get one band, which also avoids dividing by zero.
    for (int shift : {0, 8, 16})
        steps = std::max(steps, std::abs(Channel(b, shift) - Channel(a, shift)));
    if (maxColors != kGradUnlimited)
        steps = std::min(steps, maxColors);
    steps = std::max(std::min(steps, length), 1);

    const float width = static_cast<float>(length) / static_cast<float>(steps);
    float change[3];
    for (int c = 0; c < 3; ++c)
        change[c] = static_cast<float>(Channel(b, c * 8) - Channel(a, c * 8)) / static_cast<float>(steps);
    for (int i = 0; i < steps; ++i) {
        int start = static_cast<int>(static_cast<float>(i) * width);
        // Computed like the next band's start, so bands meet without gaps; the last one takes the
        // remainder.
        int end = i == steps - 1 ? length : static_cast<int>(static_cast<float>(i + 1) * width);
        GradColor colour = 0;
        for (int c = 0; c < 3; ++c) {
            // The end colour itself is not reached: in the last of those 75 bands, red is 154 + 99
            // = 253.
            int value = Channel(a, c * 8) + static_cast<int>(static_cast<float>(i) * change[c]);
            colour |= static_cast<GradColor>(value & 0xFF) << (c * 8);
        }
        list.push_back({colour, end - start});
    }
}
