// The no-adapter view.
#include "pages/NoAdapterView.h"

#include "app/TandrelApp.h"
#include "app/TandrelDlg.h"
#include "engine/Globals.h"
#include "engine/Platform.h"
#include "engine/Settings.h"
#include "pages/Help.h"
#include "pages/PageLook.h"
#include "resources/resource.h"

#include <gdiplus.h>

#include <string>

namespace {
// The picture file through the GDI+ flat interface; null when it cannot be read.
Gdiplus::GpImage* LoadPicture(const std::string& path)
{
    // Passing -1 as the length makes the count include the terminating null, so the buffer has
    // room for it. If the count fails, n is 0 and the buffer is a single null.
    int n = ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, nullptr, 0);
    std::wstring wide(n > 0 ? static_cast<size_t>(n) : 1, L'\0');
    ::MultiByteToWideChar(CP_ACP, 0, path.c_str(), -1, wide.data(), n);
    Gdiplus::GpImage* image = nullptr;
    // The caller owns the image it gets and must release it with GdipDisposeImage, as OnPaint
    // does.
    if (Gdiplus::DllExports::GdipLoadImageFromFile(wide.c_str(), &image) != Gdiplus::Ok)
        return nullptr;
    return image;
}
}  // namespace

BEGIN_MESSAGE_MAP(CNoAdapterView, CDialog)
    ON_WM_PAINT()
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

CNoAdapterView::CNoAdapterView() : CDialog(IDD_NO_ADAPTER_VIEW) {}

void CNoAdapterView::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_NO_ADAPTER_LINE1, m_Line1);
    DDX_Control(dx, IDC_NO_ADAPTER_LINE2, m_Line2);
    DDX_Control(dx, IDC_NO_ADAPTER_LINE3, m_Line3);
}

BOOL CNoAdapterView::OnInitDialog()
{
    CDialog::OnInitDialog();
    CreatePageFont(m_Font, 15, FW_DONTCARE);
    const char* keys[] = {"NO_Adapter_TEXT1", "NO_Adapter_TEXT2", "NO_Adapter_TEXT3"};
    CStatic* lines[] = {&m_Line1, &m_Line2, &m_Line3};
    // Keys and controls pair up by index. A line whose text is missing or empty skips SetFont too,
    // so it keeps the template's font as well.
    for (int i = 0; i < 3; ++i) {
        char text[512];
        ReadIniString(g_SettingsFilePath.c_str(), "WLan Utility", keys[i], "", text, sizeof text);
        if (!text[0])
            continue;  // the template's line stays
        lines[i]->SetWindowText(text);
        lines[i]->SetFont(m_Font);
    }
    return TRUE;
}

void CNoAdapterView::OnPaint()
{
    // Constructed before the picture is tried: BeginPaint validates the update region, without
    // which Windows would keep sending WM_PAINT when the picture cannot be loaded.
    CPaintDC dc(this);
    if (Gdiplus::GpImage* image = LoadPicture(GetAppDir() + "Tandrel.png")) {
        UINT width = 0, height = 0;
        Gdiplus::DllExports::GdipGetImageWidth(image, &width);
        Gdiplus::DllExports::GdipGetImageHeight(image, &height);
        int w = kMinPictureSize, h = kMinPictureSize;
        // One side above 48 is enough to keep the picture's own size: 200 x 20 is drawn as 200 x
        // 20, while 40 x 30 is stretched to 48 x 48.
        if (width > static_cast<UINT>(kMinPictureSize) || height > static_cast<UINT>(kMinPictureSize)) {
            w = static_cast<int>(width);
            h = static_cast<int>(height);
        }
        CRect line;
        m_Line1.GetWindowRect(&line);
        Gdiplus::GpGraphics* graphics = nullptr;
        if (Gdiplus::DllExports::GdipCreateFromHDC(dc, &graphics) == Gdiplus::Ok) {
            // Only the line's width counts, so its screen coordinates need no conversion: a line
            // of 400 and a picture of 200 give x = 100 from the client edge.
            Gdiplus::DllExports::GdipDrawImageRectI(graphics, image, (line.Width() - w) / 2, kPictureTop, w, h);
            Gdiplus::DllExports::GdipDeleteGraphics(graphics);
        }
        Gdiplus::DllExports::GdipDisposeImage(image);
    }
    // Set again at each paint, whether or not the picture could be drawn; the panel may not exist
    // yet.
    if (g_pHelpPanel)
        g_pHelpPanel->SetHelpText(PageText("HELP", "HELP_NoAdapter", "Please insert the wireless adapter !"));
}

HBRUSH CNoAdapterView::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    // The base handler's brush is dropped. TransparentLabel runs after it so that its text colour
    // and background mode are the ones left on the DC.
    CDialog::OnCtlColor(dc, control, kind);
    return TransparentLabel(dc);
}

// The pages' background: the application's brush and background picture.
BOOL CNoAdapterView::OnEraseBkgnd(CDC* dc)
{
    theApp.m_Background.PaintBackground(this, dc);
    return TRUE;
}
