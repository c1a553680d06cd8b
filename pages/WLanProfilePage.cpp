// The profile list.
#include "pages/WLanProfilePage.h"

#include "pages/PageKeys.h"
#include "resources/resource.h"

CWLanProfilePage::CWLanProfilePage() : CDialog(IDD_PROFILE_PAGE) {}

BOOL CWLanProfilePage::PreTranslateMessage(MSG* msg)
{
    return PreTranslatePageMessage(this, msg);
}
