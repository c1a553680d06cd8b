// The link thread and the link policy: one worker thread parks the adapter, applies the
// current profile and, for a plain infrastructure profile, watches the link and relinks
// after a rescan; the policies on top decide what the adapter should be linked to.
//
// The newest request wins, on every road: a start, a parking (LinkANY) and a stop each become
// the newest request at once, and an older run makes no further driver call once it sees
// that. Only one run drives the adapter at a time. The link thread keeps the exit rule of
// engine/WorkerExit.h: the exit path stops it and waits for g_LinkThreadDone.
#pragma once

#include "engine/ProfileRecord.h"
#include "framework/Thread.h"

#include <atomic>

// The record the link thread applies. Never touch it directly: it is shared between
// threads and guarded by a lock; use CopyCurrentProfile and SetCurrentProfile.
extern ProfileRecord g_CurrentProfile;
void CopyCurrentProfile(ProfileRecord* out);
// Stores a copy of the record (null: a zeroed record). Does not start or stop the thread.
void SetCurrentProfile(const ProfileRecord* record);

// Set while a stop sequence waits; the threads take the stop itself from the request order.
extern std::atomic<bool> bExitLinkProfile;
extern std::atomic<bool> g_LinkInProgress;   // the link thread is inside LinkProfile
extern std::atomic<bool> g_InLinkDefault;    // UILinkDefaultProfile is running
// The thread object of the last started link thread; it deletes itself when the thread
// ends, so only tell null from not null.
extern std::atomic<CWinThread*> g_pLinkThread;

// Links the record of that name (the first record when the name is not in the list): makes
// it the newest request and the current profile in one step, waits (dispatching messages)
// for the gate and up to 2.5 s for a running link thread, and starts a new one unless a
// newer request came meanwhile. Nothing happens for an empty name or an SSID that is empty
// or over 32 characters.
void StartLinkProfileThread(const ProfileRecord* list, int count, const char* name);
// The stop sequence: every run ends at its next test; waits up to 2.5 s (dispatching
// messages) for a running link thread to end.
void StopLinkProfileThread();

// The thread procedure; its parameter is the request that StartLinkProfileThread made.
UINT LinkProfileThread(LPVOID request);

// Links what the current mode calls for: the access-point profile, the mesh profile, the
// default station profile unless it is already linked, or parks the adapter.
void UILinkDefaultProfile();
// Relinks the current profile when there is one, else the default.
void LinkCurrentOrDefaultProfile();
// Parks the adapter on "ANY" (g_UseAnySsid) or the 32-byte parking SSID without security:
// the parking record becomes the newest request and the current profile at once, and a link
// thread makes the calls once an older run has left the adapter.
void LinkANY();

// Security classes of IsAlreadyLinked: 7 no privacy, 0 WEP, 4 TKIP, 6 AES, -1 any.
constexpr int kClassOpen = 7, kClassWep = 0, kClassTkip = 4, kClassAes = 6, kClassAny = -1;
// True when the adapter is connected to that SSID and BSSID with a security of that class.
bool IsAlreadyLinked(const char* ssid, const unsigned char* bssid, int securityClass);

// ---- the link state, as the link engine and the status page read it ----
enum class LinkWord
{
    None,            // adapter not initialised: the status word stays as it was
    RadioOff,        // "Radio Switching is Off"
    Mesh,            // the mesh point text of g_MeshRole
    WepMismatch,     // "WEP Key MisMatched"
    Checking,        // "Checking Status"
    Associated,      // "Associated"
    AdHoc,           // "Ad Hoc Mode"
    AdHocNoLink,     // "Ad Hoc(No Link)"
    NotAssociated,   // "Not Associated"
};
struct LinkState
{
    bool Connected;
    int State;               // QV_GetStatusLinkInfo: 0 checking, 1 associated, 2 ad hoc, 3 none
    int Type;                // 0 IBSS, 1 infrastructure, 2 mesh
    char Ssid[33];           // empty for infrastructure without connection
    unsigned char Bssid[6];
    LinkWord Word;
};
// Reads the link; true when the medium is connected and the link is up. Sets g_SettleDelay
// when the word is Checking, AdHocNoLink or NotAssociated.
bool QueryLinkState(LinkState* out);
