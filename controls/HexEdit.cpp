// The hexadecimal key field.
#include "controls/HexEdit.h"

#include <cctype>
#include <cstring>

namespace {
// Filters what enters the field. Typed characters are judged one at a time in OnChar, while
// Ctrl+V, Shift+Insert and WM_PASTE all lead to PasteClipboard, which inserts what AcceptedPaste
// lets through. Both ways share the digit test and the limit m_nMaxLength, and both let a
// selection be replaced when the field is full.
constexpr UINT kCtrlV = 0x16;

bool IsHexDigit(unsigned char c)
{
    return std::isdigit(c) || (std::toupper(c) >= 'A' && std::toupper(c) <= 'F');
}
}  // namespace

BEGIN_MESSAGE_MAP(CHexEdit, CEdit)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_RBUTTONDOWN()
    ON_WM_CONTEXTMENU()
    ON_MESSAGE(WM_PASTE, OnPaste)
END_MESSAGE_MAP()

void CHexEdit::OnChar(UINT ch, UINT, UINT)
{
    if (ch == kCtrlV) {
        PasteClipboard();
        return;
    }
    if (ch < 0x20) {
        Default();  // backspace and the other control keys
        return;
    }
    // The range test comes first because the cast keeps only the low byte: 0x141 would become
    // 0x41, the digit A.
    if (ch > 0xFF || !IsHexDigit(static_cast<unsigned char>(ch)))
        return;
    int start = 0, end = 0;
    GetSel(start, end);
    if (GetWindowTextLength() < m_nMaxLength || start != end)
        Default();  // inserted as typed
}

void CHexEdit::OnKeyDown(UINT key, UINT, UINT)
{
    // Shift+Insert pastes without WM_PASTE in some edit controls: take it here.
    if (key == VK_INSERT && (::GetKeyState(VK_SHIFT) & 0x8000) && !(::GetKeyState(VK_CONTROL) & 0x8000)) {
        PasteClipboard();
        return;
    }
    Default();
}

LRESULT CHexEdit::OnPaste(WPARAM, LPARAM)
{
    PasteClipboard();
    return 0;
}

std::string CHexEdit::AcceptedPaste(const std::string& text) const
{
    int start = 0, end = 0;
    GetSel(start, end);
    int length = GetWindowTextLength();
    int selected = end - start;
    std::string accepted;
    for (unsigned char c : text) {
        if (!IsHexDigit(c))
            continue;
        if (length >= m_nMaxLength && selected == 0)
            break;
        // In a full field of 26 with 4 selected, the first digit gives 26 - 4 + 1 = 23, so three
        // more fit.
        length = length - selected + 1;  // the first digit replaces the selection
        selected = 0;
        accepted += static_cast<char>(c);
    }
    return accepted;
}

void CHexEdit::PasteClipboard()
{
    // ReplaceSel changes even a read-only edit control, so the style has to be tested here.
    if (GetStyle() & ES_READONLY)
        return;
    std::string text;
    if (::OpenClipboard(m_hWnd)) {
        if (HANDLE data = ::GetClipboardData(CF_TEXT)) {
            if (const char* chars = static_cast<const char*>(::GlobalLock(data))) {
                // The block's size bounds the search, so text without a NUL is not read past its
                // end.
                text.assign(chars, strnlen(chars, ::GlobalSize(data)));
                ::GlobalUnlock(data);
            }
        }
        ::CloseClipboard();
    }
    std::string accepted = AcceptedPaste(text);
    // Replacing with an empty string would delete the selection, so a paste without digits leaves
    // the field alone.
    if (!accepted.empty())
        ReplaceSel(accepted.c_str(), TRUE);
}
