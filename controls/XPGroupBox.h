// A group box that draws itself: a caption in one of three alignments over one of three
// box styles (a frame with a gap for the caption, a filled header box, or the caption on a
// piece of the application's picture), with its own colours and caption font.
#pragma once

#include <string>

#include "framework/Afx.h"

class CXPGroupBox : public CButton {
    DECLARE_MESSAGE_MAP()
public:
    CXPGroupBox();

    BOOL Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);

    // Each setter stores its value, redraws the box over its parent and returns the box.
    virtual CXPGroupBox& SetBorderColor(COLORREF colour);
    virtual CXPGroupBox& SetTextColor(COLORREF colour);
    virtual CXPGroupBox& SetBackgroundColors(COLORREF caption, COLORREF box);
    virtual CXPGroupBox& SetBackgroundColor(COLORREF colour);
    // 0 frame with a caption gap, 2 caption on the picture, any other value the header box.
    virtual CXPGroupBox& SetBoxStyle(int style);
    // Only while the window exists: the caption becomes a blank, the text and a blank.
    virtual CXPGroupBox& SetText(const char* text);
    virtual CXPGroupBox& SetFontBold(bool on);
    virtual CXPGroupBox& SetFontName(const wchar_t* face, BYTE charSet = DEFAULT_CHARSET);
    virtual CXPGroupBox& SetFontUnderline(bool on);
    virtual CXPGroupBox& SetFontItalic(bool on);
    // The height and width of a point font of that size in the current face.
    virtual CXPGroupBox& SetFontSize(int points);
    virtual CXPGroupBox& SetFont(const LOGFONTW& font);
    using CWnd::SetFont;
    // 0 left, 1 centre, 2 right; other values align left.
    virtual CXPGroupBox& SetAlignment(int alignment);

    // The application's picture that style 2 draws under the caption (not owned).
    static void SetPicture(HBITMAP picture);

    // The caption rectangle of the last paint, in client coordinates.
    const CRect& CaptionRect() const { return m_rcCaption; }

protected:
    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnPaint();

private:
    CXPGroupBox& Changed();
    void MakeFont();

    std::string m_caption;
    COLORREF m_borderColour;
    COLORREF m_captionBackground;
    COLORREF m_boxBackground;
    COLORREF m_textColour;
    int m_boxStyle = 0;
    int m_alignment = 0;
    LOGFONTW m_logFont = {};
    CFont m_font;
    CRect m_rcCaption;
};
