// What the pages share: the background painter, the key filter that keeps Enter and Esc
// from closing a page, and the message boxes of a failed check.
#pragma once

#include "framework/Afx.h"

#include <initializer_list>
#include <string>

// Fills the page's client area with the application's page brush, draws the page picture
// at its top-left corner in its own size, and gives the picture buttons what was painted
// under them. Returns TRUE: the background is erased.
BOOL PaintPageBackground(CWnd* page, CDC* dc, std::initializer_list<CButtonST*> buttons = {});

// A picture of the program folder for picture buttons; null when it cannot be read (the
// buttons then draw their captions alone). The caller deletes it.
HBITMAP LoadButtonPicture(const char* file);
// The pages' picture-button look: the picture (magenta transparent) with white captions in
// the pages' button font, pressed one step down, sized to the picture.
void SkinPageButton(CButtonST& button, HBITMAP picture);

// True when the page exists, has its window and is visible.
bool IsPageShown(const CWnd* page);

// True for a key-down of Enter or Esc: the pages swallow them so that neither closes one.
bool IsEnterOrEsc(const MSG* msg);

// Two lines of a message box text, as the pages join them ("%s \n%s \n").
std::string JoinMessageLines(const std::string& first, const std::string& second);

// A failed check's message: the caption from String.ini [MessageBox] (with its default),
// the error icon and an OK button, owned by the page's top-level window. Unless told
// otherwise, every window of this program already titled like the caption is sent
// WM_CLOSE first.
void ShowPageMessage(CWnd* page, const char* captionKey, const char* captionDefault, const std::string& text,
                     bool closeSameTitle = true);
// The same box with other buttons and icon (type as for MessageBox); returns the answer.
int AskPageQuestion(CWnd* page, const char* captionKey, const char* captionDefault, const std::string& text,
                    UINT type);
// A text of String.ini [MessageBox].
std::string MessageBoxText(const char* key, const char* defaultText);

// A message box of this program: every window of this program already titled like the
// caption is sent WM_CLOSE first (unless told otherwise). Returns the button chosen.
int ShowProgramMessage(HWND owner, const std::string& text, const std::string& caption, UINT flags,
                       bool closeSameTitle = true);
// A text of String.ini.
std::string PageText(const char* section, const char* key, const char* defaultText);

// The pages' grey text on their background picture.
constexpr COLORREF kPageGreyText = RGB(0x7E, 0x7E, 0x7E);
// A font of the pages' face (PMingLiU), Swiss family: the page font by default.
bool CreatePageFont(CFont& font, int height = 15, int weight = FW_DONTCARE);
// A label on the page picture: grey text on a transparent background, the hollow brush.
HBRUSH TransparentLabel(CDC* dc);
