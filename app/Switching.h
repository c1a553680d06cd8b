// Switching the adapter between station and access-point mode, and connection sharing.
#pragma once

// Start the switch worker of that kind unless one already runs (its idle event is reset);
// return false, logged, when one runs. Called on the user-interface thread.
bool StartStationSwitchThread();
bool StartApSwitchThread();

// Shares the named public connection with the access point; a newer request wins.
void EzSetupNicSetPublic(const char* publicName);
// Drops a running sharing set-up without a new name.
void CancelPublicNicSetup();
// Starts the DHCP server program of the program folder with "-v" or "-q", hidden.
bool StartDhcpServerProgram(const char* option);
