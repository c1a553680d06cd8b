// What the pages' own controls share: the repaint of a transparent control together with
// the part of its parent behind it, and the heavy font of the skinned push buttons.
#pragma once

#include "framework/Afx.h"

// The face the pages write in Big5 (PMingLiU); a font of it names one face on any code page.
extern const wchar_t kPMingLiUFace[];

// Redraws the control, then the part of its parent under it, so that a control drawn on a
// transparent background never keeps an old picture of itself.
void RedrawInParent(CWnd* control);

// Gives a picture button a heavy font: size in tenths of a point, cut to whole points;
// cell height = points x the screen's pixels per inch / 72; face as given (31 characters at
// most). Buttons asking for the same font share it.
void SetButtonFont(CButtonST& button, int size, const wchar_t* face);
