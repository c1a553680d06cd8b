// Tandrel's application object: start-up, single instance, command line and skin pictures.
#pragma once

#include "framework/Afx.h"

// One picture of the program folder, with the brushes the pages paint it with.
struct SkinSet {
    HBITMAP bitmap = nullptr;     // the picture, owned
    HBRUSH whiteBrush = nullptr;  // solid white, owned
    HBRUSH hollowBrush = nullptr; // the stock null brush
    HBITMAP rawBitmap = nullptr;  // the same handle, for the painters
    ~SkinSet();
    // A window's background: its client area in white, the picture at the top left in its
    // own size (the main window's, the help panel's and the pages' erase handlers).
    void PaintBackground(CWnd* wnd, CDC* dc) const;
};

class CTandrelApp : public CWinApp {
public:
    BOOL InitInstance() override;
    int ExitInstance() override;
    // ID_HELP: the framework's help.
    const AppCommandEntry* GetCommandMap() const override;

    // 1 to go on starting, 0 to end this copy.
    int CheckSingleInstance();
    // Returns false when the command line asks this copy to end at once ("/Q").
    bool ReadStartupOptions();
    void InitUiPackage();
    void LoadSkinPicture(SkinSet& set, const char* file);
    // The three skin pictures, loaded on a thread of their own while the main window and its
    // pages are made; WaitForSkinPictures (the main window, before it loads pictures of its
    // own and long before anything paints) waits for them.
    void StartSkinPictures();
    void WaitForSkinPictures();

    SkinSet m_Background;  // "background.jpg"
    SkinSet m_Help;        // "help.jpg"
    SkinSet m_Main;        // "main.jpg"

private:
    int HandleRunningCopy(HWND found);
    ULONG_PTR m_gdiplusToken = 0;
    CWinThread* m_pSkinLoader = nullptr;
    HANDLE m_instanceMutex = nullptr;
};

extern CTandrelApp theApp;

// Running copies of tandrel.exe that share a parent process with an earlier one.
int CountSiblingInstances();

// The name of the single-instance mutex for a window title (empty: after the install name).
std::string InstanceMutexName(const char* title, const std::string& installName);
