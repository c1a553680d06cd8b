// The Soft AP page.
#include "pages/SoftAP.h"

#include "resources/resource.h"

CSoftAP::CSoftAP() : CDialog(IDD_SOFTAP_PAGE) {}
