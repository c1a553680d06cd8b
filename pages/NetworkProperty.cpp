// The profile editor.
#include "pages/NetworkProperty.h"

#include "pages/PageKeys.h"
#include "resources/resource.h"

CNetworkProperty::CNetworkProperty() : CDialog(IDD_PROFILE_EDITOR) {}

BOOL CNetworkProperty::PreTranslateMessage(MSG* msg)
{
    return IsEnterOrEscKey(msg) || CDialog::PreTranslateMessage(msg);
}

unsigned char g_EditorResult = 0;
