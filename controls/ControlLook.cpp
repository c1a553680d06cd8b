// The repaint of transparent controls and the skinned buttons' font.
#include "controls/ControlLook.h"

#include <cwchar>
#include <map>
#include <memory>
#include <string>
#include <utility>

// Repaints a control together with the parent area behind it, and gives buttons heavy fonts from a
// cache that is never destroyed, so a font stays valid for as long as a button uses it.
const wchar_t kPMingLiUFace[] = L"\u65B0\u7D30\u660E\u9AD4";

void RedrawInParent(CWnd* control)
{
    if (!control || !control->m_hWnd)
        return;
    CRect r;
    control->GetWindowRect(&r);
    control->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    CWnd* parent = control->GetParent();
    if (!parent)
        return;
    // GetWindowRect gave screen coordinates, but InvalidateRect takes the parent's client
    // coordinates.
    parent->ScreenToClient(&r);
    parent->InvalidateRect(&r, TRUE);
    parent->UpdateWindow();
}

void SetButtonFont(CButtonST& button, int size, const wchar_t* face)
{
    // One font per height and face for the whole run: buttons keep using them.
    static auto& fonts = *new std::map<std::pair<int, std::wstring>, std::unique_ptr<CFont>>;
    HDC screen = ::GetDC(nullptr);
    // The first division drops tenths: size 115 gives 11 points, and at 96 pixels per inch 11 * 96
    // / 72 is 14.
    int height = (size / 10) * ::GetDeviceCaps(screen, LOGPIXELSY) / 72;
    ::ReleaseDC(nullptr, screen);
    std::wstring name(face ? face : L"");
    // Cut before the lookup, so names that differ only after the 31st character share one entry.
    if (name.size() > LF_FACESIZE - 1)
        name.resize(LF_FACESIZE - 1);

    // A new key gets an empty pointer here, which is what the test below looks for.
    std::unique_ptr<CFont>& font = fonts[{height, name}];
    if (!font) {
        LOGFONTW description = {};
        description.lfHeight = height;
        description.lfWeight = FW_HEAVY;
        description.lfCharSet = DEFAULT_CHARSET;
        description.lfOutPrecision = OUT_CHARACTER_PRECIS;
        description.lfClipPrecision = CLIP_CHARACTER_PRECIS;
        description.lfQuality = DEFAULT_QUALITY;
        description.lfPitchAndFamily = DEFAULT_PITCH | FF_DONTCARE;
        std::wcsncpy(description.lfFaceName, name.c_str(), LF_FACESIZE - 1);
        font = std::make_unique<CFont>();
        font->CreateFontIndirect(description);
    }
    button.SetFont(*font, TRUE);
}
