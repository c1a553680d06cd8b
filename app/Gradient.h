// A colour gradient of several stops that splits a length into one-colour bands and paints
// them one by one (the tray pop-up's background). The band arithmetic is portable; only
// the painting needs Windows.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

#ifdef _WIN32
#include <windows.h>
class CDC;
#endif

using GradColor = uint32_t;  // 0x00BBGGRR, as a COLORREF

constexpr GradColor GradRgb(int r, int g, int b)
{
    return static_cast<GradColor>(r & 0xFF) | static_cast<GradColor>(g & 0xFF) << 8 |
           static_cast<GradColor>(b & 0xFF) << 16;
}

// One band: its colour and its length in pixels along the gradient.
struct CGradElement {
    GradColor Color;
    int Length;
};

// Maximum colours for MakeEntries: no limit.
constexpr int kGradUnlimited = -1;
// Maximum colours on a palette device.
constexpr int kGradPaletteColors = 236;

class CGradient {
public:
    virtual ~CGradient() = default;
#ifdef _WIN32
    // Paints the gradient across the rectangle.
    virtual void Draw(CDC* dc, const RECT& r);
#endif
    // The bands for a length, at most maxColors colours (kGradUnlimited: any number).
    virtual void MakeEntries(std::vector<CGradElement>& list, int length, int maxColors);
    // One segment after another: each ends at its share of the length.
    virtual void MakeSegmentEntries(std::vector<CGradElement>& list, int length, int maxColors);
    // The bands of one segment from colour a towards colour b.
    virtual void InterpolateEntries(std::vector<CGradElement>& list, GradColor a, GradColor b, int length,
                                    int maxColors);

    // The colour stops, in order from the gradient's start; the segments share the length
    // equally. Two stops or more.
    void SetColors(std::initializer_list<GradColor> colors);

    std::vector<GradColor> m_Colors;
    std::vector<double> m_Positions;  // per segment, its share of the length in percent
    int m_nOrientation = 0;           // 0 from the left, 1 from the right, 2 from the top, 3 from the bottom
};
