// The tray pop-up: a small top-most window that slides up at the bottom right of the work
// area, shows a short text on a gradient for a set time, slides down and frees itself. It
// runs on the main window's thread, driven by a timer of its own, and never takes the
// keyboard or the activation from another program.
#pragma once

#include "app/Gradient.h"
#include "framework/Afx.h"

#include <string>

class CTBalloon : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    CTBalloon();
    ~CTBalloon() override;

    // Creates the window (hidden, of no height) and starts the slide; false, with the object
    // deleted, when the window cannot be made.
    BOOL Show();

    void OnPaint();
    void OnTimer(UINT_PTR id);

    static constexpr UINT_PTR kTimerId = 16;
    static constexpr unsigned kTickMs = 20;    // one tick of the pop-up's time
    static constexpr int kStepPixels = 5;      // rise or fall per tick

    RECT m_rcWindow = {};       // screen pixels; left, right and bottom stay, top moves
    RECT m_rcWorkArea = {};
    int m_nWidth = 150;
    int m_nHeight = 100;
    unsigned m_nElapsed = 0;    // ms counted, 20 per tick
    unsigned m_nShowTime = 3000;  // ms after which it starts to fall
    BOOL m_bRising = TRUE;
    std::string m_strText;
    CGradient m_Gradient;

protected:
    void PostNcDestroy() override;

private:
    bool m_bCounted = false;  // counted in g_BalloonCount
};

// The latest pop-up (none at start), and how many pop-up windows exist.
extern CTBalloon* g_pBalloon;
extern int g_BalloonCount;

// The text of the pop-up g_pBalloon designates.
void SetBalloonText(const std::string& text);
