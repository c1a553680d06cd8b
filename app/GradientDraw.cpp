// Painting a gradient's bands on a device context.
#include "app/Gradient.h"

#include "framework/Afx.h"

void CGradient::Draw(CDC* dc, const RECT& r)
{
    const bool vertical = m_nOrientation == 2 || m_nOrientation == 3;
    const int length = vertical ? r.bottom - r.top : r.right - r.left;
    const bool palette = (dc->GetDeviceCaps(RASTERCAPS) & RC_PALETTE) != 0;
    // Below 8 bits per pixel and without a palette, the first colour fills the whole area.
    if (!palette && dc->GetDeviceCaps(BITSPIXEL) * dc->GetDeviceCaps(PLANES) < 8) {
        if (!m_Colors.empty())
            dc->FillSolidRect(r, m_Colors[0]);
        return;
    }
    std::vector<CGradElement> list;
    MakeEntries(list, length, palette ? kGradPaletteColors : kGradUnlimited);
    int position = 0;
    for (const CGradElement& e : list) {
        const int start = position, end = position + e.Length;
        position = end;
        // Starts as the whole rectangle, so each band keeps its full extent across the gradient.
        CRect band(r);
        switch (m_nOrientation) {
        case 1:
            // Positions count from the right edge here. In the 150-pixel pop-up the first band, 75
            // long, covers x from 75 to 150, and the colours run to near white at the left.
            band.left = r.right - end;
            band.right = r.right - start;
            break;
        case 2:
            band.top = r.top + start;
            band.bottom = r.top + end;
            break;
        case 3:
            // Likewise counted upwards from the bottom edge, so the first colour lies lowest.
            band.top = r.bottom - end;
            band.bottom = r.bottom - start;
            break;
        default:
            band.left = r.left + start;
            band.right = r.left + end;
            break;
        }
        if (palette) {
            // A brush lets the system dither the colour on a palette device.
            CBrush brush(e.Color);
            dc->FillRect(band, brush);
        } else {
            dc->FillSolidRect(band, e.Color);
        }
    }
}
