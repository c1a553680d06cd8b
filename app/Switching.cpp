#include "app/Switching.h"

bool StartStationSwitchThread()
{
    return false;
}

bool StartApSwitchThread()
{
    return false;
}
