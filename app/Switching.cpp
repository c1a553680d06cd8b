#include "app/Switching.h"

#include "app/TandrelDlg.h"

bool StartStationSwitchThread()
{
    return false;
}

bool StartApSwitchThread()
{
    return false;
}

void CTandrelDlg::StartSwitchToAP() {}

void CTandrelDlg::StartSwitchToStation() {}

void EzSetupNicSetPublic(const char*) {}

void CancelPublicNicSetup() {}

bool StartDhcpServerProgram(const char*)
{
    return false;
}
