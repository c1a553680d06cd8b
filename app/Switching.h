// Switching the adapter between station and access-point mode, and connection sharing.
#pragma once

// Start the switch worker of that kind unless one already runs (its idle event is reset);
// return false, logged, when one runs. Called on the user-interface thread.
bool StartStationSwitchThread();
bool StartApSwitchThread();
