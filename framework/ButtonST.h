// The picture button: an owner-drawn push button that shows a picture for its normal and
// its pointer-over state, leaves the picture's pixels of a transparent colour to the
// parent's background, draws its caption over the picture in a colour per state, shifts
// its content while pressed, and can pop up a menu when clicked.
#pragma once

#include <windows.h>

#include <memory>

#include "framework/Controls.h"
#include "framework/Menu.h"

class CButtonST : public CButton {
    DECLARE_MESSAGE_MAP()
public:
    CButtonST();
    ~CButtonST() override;

    // The pictures of the normal and the pointer-over state (without the second the first
    // serves both). The button keeps copies, so the caller may free its own.
    bool SetBitmaps(HBITMAP normal, COLORREF transparent, HBITMAP hover = nullptr);
    // The same from picture files (PNG, JPEG, BMP) through GDI+, which must be started.
    bool LoadBitmaps(const char* normalFile, const char* hoverFile, COLORREF transparent);
    void SetTextColors(COLORREF normal, COLORREF hover);
    // How far the picture and the caption move while the button is pressed.
    void SetPressedOffset(int dx, int dy);
    // Gives the button the size of its normal picture.
    void SizeToPicture();
    // Keeps what the parent painted under the button, from the parent's device context
    // (its WM_ERASEBKGND), to show behind transparent pixels.
    void SetBk(CDC* parentDC);
    // A menu resource whose first pop-up shows below the button when it is clicked; its
    // commands go to the owner. Drawn by BCMenu.
    bool SetMenu(UINT menuId, CWnd* owner);
    bool IsHover() const { return m_bHover; }

    void DrawItem(LPDRAWITEMSTRUCT item) override;

protected:
    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCTA& cs) override;
    void OnMouseMove(UINT flags, CPoint point);
    void OnMouseLeave();
    void OnLButtonDblClk(UINT flags, CPoint point);
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    LRESULT OnSetStyle(WPARAM wp, LPARAM lp);
    BOOL OnClicked();

private:
    void DrawBackground(HDC dc, const RECT& r);
    HBITMAP m_hNormal = nullptr;
    HBITMAP m_hHover = nullptr;
    COLORREF m_transparent = RGB(255, 0, 255);
    COLORREF m_textNormal;
    COLORREF m_textHover;
    POINT m_pressedOffset = {0, 0};
    HBITMAP m_hBackground = nullptr;  // the parent's background under the button
    bool m_bHover = false;
    std::unique_ptr<BCMenu> m_pMenu;
    HWND m_hMenuOwner = nullptr;
};
