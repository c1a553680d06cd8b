// The self-drawn group box.
#include "controls/XPGroupBox.h"

#include "controls/ControlLook.h"

#include <cwchar>

namespace {
// Paints a group box from stored settings. Setters change a value, rebuild the font through
// MakeFont if it is affected, and end in Changed, which repaints the box and the parent area
// behind it. OnPaint measures and places the caption, draws the box for the style, and puts the
// text on top. The picture is a single handle shared by all boxes.
HBITMAP g_picture = nullptr;
}

BEGIN_MESSAGE_MAP(CXPGroupBox, CButton)
    ON_WM_PAINT()
END_MESSAGE_MAP()

CXPGroupBox::CXPGroupBox()
    : m_borderColour(::GetSysColor(COLOR_BTNSHADOW)),
      m_captionBackground(::GetSysColor(COLOR_BTNFACE)),
      m_boxBackground(::GetSysColor(COLOR_BTNFACE)),
      m_textColour(::GetSysColor(COLOR_WINDOWTEXT))
{
}

void CXPGroupBox::SetPicture(HBITMAP picture)
{
    g_picture = picture;
}

BOOL CXPGroupBox::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CButton::Create(caption, style | BS_ICON, rect, parent, id);
}

BOOL CXPGroupBox::PreCreateWindow(CREATESTRUCTA& cs)
{
    cs.style |= BS_ICON;
    return CButton::PreCreateWindow(cs);
}

void CXPGroupBox::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    // A control attached from a dialog template is not created through Create or PreCreateWindow,
    // so the style is added here too.
    ModifyStyle(0, BS_ICON);
    m_logFont = FontDescription(GetFont());
    MakeFont();
}

void CXPGroupBox::MakeFont()
{
    m_font.CreateFontIndirect(m_logFont);
}

CXPGroupBox& CXPGroupBox::Changed()
{
    RedrawInParent(this);
    return *this;
}

CXPGroupBox& CXPGroupBox::SetBorderColor(COLORREF colour)
{
    m_borderColour = colour;
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetTextColor(COLORREF colour)
{
    m_textColour = colour;
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetBackgroundColors(COLORREF caption, COLORREF box)
{
    m_captionBackground = caption;
    m_boxBackground = box;
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetBackgroundColor(COLORREF colour)
{
    return SetBackgroundColors(colour, colour);
}

CXPGroupBox& CXPGroupBox::SetBoxStyle(int style)
{
    m_boxStyle = style;
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetText(const char* text)
{
    if (!m_hWnd)
        return *this;
    // Null text gives two blanks, which is not empty, so OnPaint does not fall back to the window
    // text.
    m_caption = std::string(" ") + (text ? text : "") + " ";
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetFontBold(bool on)
{
    m_logFont.lfWeight = on ? FW_BOLD : FW_NORMAL;
    MakeFont();
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetFontName(const wchar_t* face, BYTE charSet)
{
    // Clearing first leaves an empty name for a null face, and keeps a terminating zero after a
    // name cut to 31 characters.
    std::wmemset(m_logFont.lfFaceName, 0, LF_FACESIZE);
    if (face)
        std::wcsncpy(m_logFont.lfFaceName, face, LF_FACESIZE - 1);
    m_logFont.lfCharSet = charSet;
    MakeFont();
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetFontUnderline(bool on)
{
    m_logFont.lfUnderline = on;
    MakeFont();
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetFontItalic(bool on)
{
    m_logFont.lfItalic = on;
    MakeFont();
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetFontSize(int points)
{
    CFont sized;
    // This font only converts points to a height and width. CreatePointFont takes tenths, so 9
    // points go in as 90; copying just the two sizes keeps weight, italic and underline.
    sized.CreatePointFont(points * 10, m_logFont.lfFaceName);
    LOGFONTW description = {};
    if (sized.GetLogFont(&description)) {
        m_logFont.lfHeight = description.lfHeight;
        m_logFont.lfWidth = description.lfWidth;
    }
    MakeFont();
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetFont(const LOGFONTW& font)
{
    m_logFont = font;
    MakeFont();
    return Changed();
}

CXPGroupBox& CXPGroupBox::SetAlignment(int alignment)
{
    m_alignment = alignment >= 0 && alignment <= 2 ? alignment : 0;
    return Changed();
}

void CXPGroupBox::OnPaint()
{
    CPaintDC dc(this);
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(1);
    HGDIOBJ oldFont = dc.SelectObject(m_font.GetSafeHandle() ? m_font.GetSafeHandle() : ::GetStockObject(SYSTEM_FONT));

    // The window text is read only while m_caption is empty; after that the stored caption is
    // drawn.
    if (m_caption.empty()) {
        std::string text = GetWindowText();
        if (!text.empty())
            m_caption = " " + text + " ";
    }
    CSize extent = m_caption.empty() ? CSize() : dc.GetTextExtent(m_caption);

    // SetBoxStyle stores any number, so it is mapped here: 5 or -1 becomes 1.
    int style = m_boxStyle == 0 || m_boxStyle == 2 ? m_boxStyle : 1;
    int margin = style == 1 ? 2 : 10;
    int top = style == 1 ? r.top + 2 : r.top;
    int left = r.left + margin;
    // With r from 1 to 201, a caption 60 wide and a margin of 10, centring gives 1 + 140 / 2 = 71
    // and right alignment 201 - 10 - 60 = 131.
    if (m_alignment == 1)
        left = r.left + (r.Width() - extent.cx) / 2;
    else if (m_alignment == 2)
        left = r.right - margin - extent.cx;
    CRect caption(left, top, left + extent.cx, top + extent.cy);
    m_rcCaption = caption;

    CPen border(PS_SOLID, 1, m_borderColour);
    if (style == 0) {
        HGDIOBJ oldPen = dc.SelectObject(border);
        HGDIOBJ oldBrush = dc.SelectStockObject(NULL_BRUSH);
        // The top edge runs through the middle of the caption, 8 pixels down for a height of 16,
        // and the fill below then covers it to leave the gap.
        dc.RoundRect(CRect(r.left, r.top + extent.cy / 2, r.right, r.bottom), CPoint(10, 10));
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
        // Clipping has to follow the frame, or only the part of it inside the caption would be
        // drawn.
        dc.IntersectClipRect(caption);
        dc.FillSolidRect(caption, m_captionBackground);
    } else if (style == 1) {
        CBrush header(m_captionBackground), box(m_boxBackground);
        HGDIOBJ oldPen = dc.SelectObject(border);
        HGDIOBJ oldBrush = dc.SelectObject(header);
        dc.RoundRect(r, CPoint(10, 10));
        dc.SelectObject(box);
        // The caption starts 2 pixels below the top of r, so the extra 4 leaves 2 pixels under it
        // before the lower box begins.
        dc.Rectangle(CRect(r.left, r.top + extent.cy + 4, r.right, r.bottom));
        // The old brush and pen go back before header, box and border are destroyed, since GDI
        // does not delete an object that is still selected.
        dc.SelectObject(oldBrush);
        dc.SelectObject(oldPen);
    } else {
        // DrawBitmap gets a corner but no size, so the clip region is what confines the picture to
        // the caption.
        dc.IntersectClipRect(caption);
        dc.FillSolidRect(caption, RGB(255, 255, 255));
        dc.DrawBitmap(g_picture, caption.left, caption.top);
    }

    COLORREF oldColour = dc.SetTextColor(m_textColour);
    int oldMode = dc.SetBkMode(TRANSPARENT);
    dc.DrawText(m_caption, &caption, DT_SINGLELINE | DT_VCENTER | DT_NOCLIP);
    dc.SetBkMode(oldMode);
    dc.SetTextColor(oldColour);
    dc.SelectObject(oldFont);
}
