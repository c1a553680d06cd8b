// The site-survey page.
#include "pages/WLanAvailableNetworkPage.h"

#include "pages/PageKeys.h"
#include "resources/resource.h"

CWLanAvailableNetworkPage::CWLanAvailableNetworkPage() : CDialog(IDD_SURVEY_PAGE) {}

BOOL CWLanAvailableNetworkPage::PreTranslateMessage(MSG* msg)
{
    return IsEnterOrEscKey(msg) || CDialog::PreTranslateMessage(msg);
}
