// The one sleep of the engine: every wait of the link engine sleeps through ScaledSleep, whose
// scale tests shrink so that no test waits out the real delays.
#pragma once

// Sleeps ms times the time scale (real ms per engine ms, 1 by default; 0 yields only).
void ScaledSleep(unsigned ms);

// Sets the scale; the first use without a call reads TANDREL_TIME_SCALE from the environment.
void SetTimeScale(double scale);
double GetTimeScale();
