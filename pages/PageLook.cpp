// The pages' shared look and messages.
#include "pages/PageLook.h"

#include "app/TandrelApp.h"
#include "controls/ControlLook.h"
#include "engine/Globals.h"
#include "engine/Platform.h"
#include "engine/Settings.h"

#include <cwchar>

namespace {
const char kMessageBoxSection[] = "MessageBox";

// A stale message box of this program with the caption; other programs' windows are not
// this program's to close.
BOOL CALLBACK CloseIfTitled(HWND hwnd, LPARAM caption)
{
    DWORD process = 0;
    ::GetWindowThreadProcessId(hwnd, &process);
    // TRUE keeps EnumWindows going; FALSE would end the search at the first foreign window.
    if (process != ::GetCurrentProcessId())
        return TRUE;
    // Zeroed so that a window without a title compares as an empty string. A title over 511
    // characters is cut and then cannot match a longer caption.
    char title[512] = {};
    ::GetWindowTextA(hwnd, title, sizeof title);
    // The match is exact and case-sensitive, and it covers every top-level window of the process,
    // not just message boxes. Posting returns at once, so the window may still be open when the
    // enumeration ends.
    if (std::string(title) == reinterpret_cast<const char*>(caption))
        ::PostMessageA(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}
}  // namespace

BOOL PaintPageBackground(CWnd* page, CDC* dc, std::initializer_list<CButtonST*> buttons)
{
    const SkinSet& skin = theApp.m_Background;
    CRect client;
    page->GetClientRect(&client);
    dc->FillRect(client, skin.whiteBrush ? skin.whiteBrush : static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    dc->DrawBitmap(skin.bitmap, 0, 0);
    // Last, because the buttons take their background from what the fill and the picture have left
    // on the DC.
    for (CButtonST* button : buttons)
        button->SetBk(dc);
    return TRUE;
}

HBITMAP LoadButtonPicture(const char* file)
{
    CImage image;
    if (!image.Load((GetAppDir() + file).c_str()))
        return nullptr;
    // Detach hands the bitmap over; otherwise the destructor of CImage would delete it on return.
    return image.Detach();
}

void SkinPageButton(CButtonST& button, HBITMAP picture)
{
    SetButtonFont(button, 105, kPMingLiUFace);
    if (picture)
        button.SetBitmaps(picture, RGB(255, 0, 255));
    button.SetTextColors(RGB(255, 255, 255), RGB(255, 255, 255));
    button.SetPressedOffset(0, 2);
    // Needs the picture set above, since the button takes its size from it.
    button.SizeToPicture();
}

bool IsPageShown(const CWnd* page)
{
    // IsWindowVisible also looks at the parents, so a page inside a hidden window counts as not
    // shown.
    return page && page->m_hWnd && page->IsWindowVisible();
}

bool IsEnterOrEsc(const MSG* msg)
{
    return msg->message == WM_KEYDOWN && (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
}

std::string JoinMessageLines(const std::string& first, const std::string& second)
{
    return first + " \n" + second + " \n";
}

std::string MessageBoxText(const char* key, const char* defaultText)
{
    return PageText(kMessageBoxSection, key, defaultText);
}

int ShowProgramMessage(HWND owner, const std::string& text, const std::string& caption, UINT flags,
                       bool closeSameTitle)
{
    // Must come before the new box opens, or that box would match its own caption and be closed.
    // EnumWindows is synchronous, so the caption pointer stays valid throughout.
    if (closeSameTitle)
        ::EnumWindows(CloseIfTitled, reinterpret_cast<LPARAM>(caption.c_str()));
    return ::MessageBoxA(owner, text.c_str(), caption.c_str(), flags);
}

namespace {
int ShowBox(CWnd* page, const char* captionKey, const char* captionDefault, const std::string& text, UINT type,
            bool closeSameTitle)
{
    std::string caption = MessageBoxText(captionKey, captionDefault);
    // A message box disables only its owner. Owning it by the root window rather than the child
    // page blocks the whole window; without a page window the box has no owner.
    HWND owner = page && page->m_hWnd ? ::GetAncestor(page->m_hWnd, GA_ROOT) : nullptr;
    return ShowProgramMessage(owner, text, caption, type, closeSameTitle);
}
}  // namespace

void ShowPageMessage(CWnd* page, const char* captionKey, const char* captionDefault, const std::string& text,
                     bool closeSameTitle)
{
    ShowBox(page, captionKey, captionDefault, text, MB_OK | MB_ICONERROR, closeSameTitle);
}

int AskPageQuestion(CWnd* page, const char* captionKey, const char* captionDefault, const std::string& text,
                    UINT type)
{
    return ShowBox(page, captionKey, captionDefault, text, type, true);
}

std::string PageText(const char* section, const char* key, const char* defaultText)
{
    return ReadIniString(g_StringIniPath.c_str(), section, key, defaultText);
}

bool CreatePageFont(CFont& font, int height, int weight)
{
    LOGFONTW look = {};
    // A positive height asks for the cell height, a negative one for the character height.
    look.lfHeight = height;
    look.lfWeight = weight;
    look.lfCharSet = DEFAULT_CHARSET;
    look.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    // wcsncpy adds no terminator when it cuts a name; the zeroed structure supplies it in the last
    // element.
    std::wcsncpy(look.lfFaceName, kPMingLiUFace, LF_FACESIZE - 1);
    return font.CreateFontIndirect(look);
}

HBRUSH TransparentLabel(CDC* dc)
{
    dc->SetTextColor(kPageGreyText);
    dc->SetBkMode(TRANSPARENT);
    // The hollow brush leaves the label's area unpainted so that the page picture shows through.
    // It is a stock object, so nobody has to delete it.
    return static_cast<HBRUSH>(::GetStockObject(NULL_BRUSH));
}
