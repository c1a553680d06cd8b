// An edit field for hexadecimal keys: it takes only hexadecimal digits, up to its length,
// by typing and by pasting alike, and keeps the right mouse button to itself.
#pragma once

#include <string>

#include "framework/Afx.h"

class CHexEdit : public CEdit {
    DECLARE_MESSAGE_MAP()
public:
    explicit CHexEdit(int maxLength = 26) : m_nMaxLength(maxLength) {}
    void SetMaxLength(int maxLength) { m_nMaxLength = maxLength; }
    int GetMaxLength() const { return m_nMaxLength; }

    // What typing the text into the field (with its current text and selection) would
    // insert: its hexadecimal digits as typed, while there is room.
    std::string AcceptedPaste(const std::string& text) const;

protected:
    void OnChar(UINT ch, UINT repeat, UINT flags);
    void OnKeyDown(UINT key, UINT repeat, UINT flags);
    void OnRButtonDown(UINT, CPoint) {}
    void OnContextMenu(CWnd*, CPoint) {}
    LRESULT OnPaste(WPARAM, LPARAM);

private:
    void PasteClipboard();
    int m_nMaxLength;
};
