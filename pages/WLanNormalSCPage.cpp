// The WPS page.
#include "pages/WLanNormalSCPage.h"

#include "pages/PageKeys.h"
#include "resources/resource.h"

CWLanNormalSCPage::CWLanNormalSCPage() : CDialog(IDD_WPS_PAGE) {}

BOOL CWLanNormalSCPage::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}
