// The handlers the main window and the pages share: Enter and Esc do nothing there, so that
// neither closes a page or the main window; the lists draw grey text on white.
#pragma once

#include "framework/Afx.h"

// The PreTranslateMessage of the main window and the pages: a key-down of Enter or Esc is
// swallowed (TRUE); every other message goes to the dialog's own.
BOOL PreTranslatePageMessage(CDialog* dialog, MSG* msg);

// NM_CUSTOMDRAW of the pages' lists: each sub-item in grey on white.
void OnCustomDrawList(NMHDR* notify, LRESULT* result);
