// The status page.
#include "pages/WLanGeneralPage.h"

#include "pages/PageKeys.h"
#include "resources/resource.h"

CWLanGeneralPage::CWLanGeneralPage() : CDialog(IDD_STATUS_PAGE) {}

BOOL CWLanGeneralPage::PreTranslateMessage(MSG* msg)
{
    return IsEnterOrEscKey(msg) || CDialog::PreTranslateMessage(msg);
}
