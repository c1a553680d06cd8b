// The help panel.
#include "pages/Help.h"

#include "app/TandrelApp.h"
#include "pages/PageLook.h"
#include "resources/resource.h"

namespace {
constexpr COLORREF kTitleColour = RGB(255, 120, 0);
}  // namespace

BEGIN_MESSAGE_MAP(CHelp, CDialog)
    ON_WM_CTLCOLOR()
    ON_WM_ERASEBKGND()
    ON_BN_CLICKED(IDC_HELP_TEXT, OnClickedText)
END_MESSAGE_MAP()

CHelp::CHelp() : CDialog(IDD_HELP_PANEL) {}

void CHelp::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_HELP_TEXT, m_Text);
    DDX_Control(dx, IDC_HELP_TITLE, m_Title);
}

BOOL CHelp::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The fonts are members because a control keeps only the handle it is given; they must live as
    // long as the two labels.
    CreatePageFont(m_TitleFont, 18, FW_BOLD);
    CreatePageFont(m_TextFont, 15, FW_DONTCARE);
    m_Text.SetFont(m_TextFont);
    m_Text.SetWindowText(PageText("HELP", "HELP_T", "This is TQ318n utility !!"));
    m_Title.SetFont(m_TitleFont);
    m_Title.SetWindowText(PageText("HELP", "HELP_Logo", "HELP"));
    return TRUE;
}

HBRUSH CHelp::OnCtlColor(CDC* dc, CWnd* control, UINT kind)
{
    HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
    // A message without a control gets id 0 and keeps the base class's brush.
    const int id = control ? control->GetDlgCtrlID() : 0;
    if (id != IDC_HELP_TEXT && id != IDC_HELP_TITLE)
        return brush;
    brush = TransparentLabel(dc);
    // Set after TransparentLabel, so this is the text colour that stays for the title.
    if (id == IDC_HELP_TITLE)
        dc->SetTextColor(kTitleColour);
    return brush;
}

BOOL CHelp::OnEraseBkgnd(CDC* dc)
{
    theApp.m_Help.PaintBackground(this, dc);
    // TRUE tells Windows the background is done, so it doesn't erase over the picture.
    return TRUE;
}

void CHelp::SetHelpText(const std::string& text)
{
    // Before the label's window exists the text is dropped, not kept for later.
    if (!m_Text.m_hWnd)
        return;
    m_Text.SetWindowText(text);
    // The text is drawn on the panel's own picture: repaint the panel under it, then it.
    CRect r;
    // GetWindowRect gives screen coordinates, while RedrawWindow expects the panel's client
    // coordinates.
    m_Text.GetWindowRect(&r);
    ScreenToClient(&r);
    RedrawWindow(&r, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
}
