// The control tests' page: a dialog whose background is a striped picture, so that a
// transparent control's old drawing would show against it.
#pragma once

#include "framework/Afx.h"
#include "tests/controls/ControlsResources.h"

constexpr COLORREF kStripeA = RGB(200, 220, 240);
constexpr COLORREF kStripeB = RGB(240, 200, 200);
constexpr COLORREF kGreyText = RGB(0x7E, 0x7E, 0x7E);

class TestPage : public CDialog {
public:
    TestPage() : CDialog(IDD_CT_PAGE) {}

    // Shows the page with its controls bound as DoDataExchange binds them.
    bool Open()
    {
        if (!Create(IDD_CT_PAGE))
            return false;
        SetWindowPos(nullptr, 20, 20, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
        return true;
    }
    // The control's rectangle in the page's client area.
    CRect RectOf(int id)
    {
        CRect r;
        GetDlgItem(id)->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
    static COLORREF Stripe(int x) { return (x / 4) % 2 ? kStripeB : kStripeA; }

protected:
    // The stripes are the page's picture.
    LRESULT WindowProc(UINT msg, WPARAM wp, LPARAM lp) override
    {
        if (msg != WM_ERASEBKGND)
            return CDialog::WindowProc(msg, wp, lp);
        HDC dc = reinterpret_cast<HDC>(wp);
        CRect r;
        GetClientRect(&r);
        CBrush a(kStripeA), b(kStripeB);
        for (int x = 0; x < r.right; x += 4) {
            RECT stripe = {x, 0, x + 4, r.bottom};
            ::FillRect(dc, &stripe, Stripe(x) == kStripeA ? a : b);
        }
        return TRUE;
    }
};
