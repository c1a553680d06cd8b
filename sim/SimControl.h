// The control interface of the simulated adapter (SimWorld.dll), for tests: script the
// world and read back what the programs applied to it. Plain C, cdecl.
//
// Outside channel: the world is a named shared-memory section ("Local\TandrelSimWorld.<name>")
// with a named mutex ("Local\TandrelSimMutex.<name>"). <name> is the environment variable
// TANDREL_SIM_WORLD (default "Default"), inherited by child processes. A test that starts
// Tandrel.exe with the same TANDREL_SIM_WORLD controls it through these same functions from
// its own process; the first process to open a name creates the world from the scenario
// file (TANDREL_SIM_SCENARIO, else Scenario.ini in the program folder, else the built-in
// default). The world lives as long as one process has it open, or a keeper holds it
// (SimKeeper.exe, started by scripts/run.sh and by Sim_KeepWorld).
//
// Call record: every call of every stand-in is one entry whose text is
//   Name(arg,arg,...)
// with integers in decimal (codes and OIDs as 0x%08X), texts in double quotes with bytes
// outside 0x20-0x7E and the characters " and \ written as \xHH, byte arrays (MACs, keys,
// PSKs, lists) as upper-case hex without separators (lists cut after 16 entries with
// "..."), NULL for a null pointer, "-" for a pointer the call refuses to read, and
// output-only arguments left out: "QV_SetSSID(\"HomeNet\")", "QV_SetWEPKey(0,5,1234567890)",
// "QV_SetWEPKey(65535,5,-)", "QV_GetStatusLinkInfo()". The scenario format is in sim/README.md.
#pragma once

#ifdef SIMWORLD_BUILD
#define SIMCONTROL_API __declspec(dllexport)
#else
#define SIMCONTROL_API __declspec(dllimport)
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Fault modes of Sim_SetFault and Sim_AddFaultStep.
enum
{
    SIM_FAULT_NONE = 0,    // the call acts and returns its own result (outputs still shaped)
    SIM_FAULT_FAIL = 1,    // the call does nothing, writes nothing and returns value
    SIM_FAULT_RETURN = 2,  // the call acts, then returns value
    SIM_FAULT_BLOCK = 3,   // the call waits value ms of world time (0: until released), then acts
};

// ---- the world ----
// Binds this process (and, through the environment, its children) to the named world.
// Calls in flight end on the world they started on.
SIMCONTROL_API int Sim_OpenWorld(const char* name);
// Lets go of the world; the next call binds again to TANDREL_SIM_WORLD's world.
SIMCONTROL_API void Sim_CloseWorld(void);
// 1: starts the keeper of this world (SimKeeper.exe beside SimWorld.dll), which holds it
// until Sim_KeepWorld(0) or the end of this process, so that the world outlives every
// program on it. 1 when the world is kept (0: when a keeper was ended).
SIMCONTROL_API int Sim_KeepWorld(int keep);
// A fresh world from scenario text (NULL: the scenario file or the built-in default).
// 1 on success; 0 when the text has an error (what could be read is applied).
SIMCONTROL_API int Sim_ResetWorld(const char* scenarioText);
// Applies scenario text to the world as it stands ("[Network3]\nSignal=20").
SIMCONTROL_API int Sim_ApplyScenario(const char* scenarioText);
// The errors of the last scenario or control call, one line each ("line 4: bad key or
// value: channel=x"), "" when none.
SIMCONTROL_API int Sim_GetLastError(char* text, int size);
// Real ms per world ms, 0-1000: 1 real time, 0.01 a hundred times faster, 0 no delays at
// all (windows stay open until closed). 0 for a scale outside that range.
SIMCONTROL_API int Sim_SetTimeScale(double scale);

// ---- adapters (index 0 is [Adapter1]) ----
// Plug in (1) or pull (0); deliver 1 sends WM_DEVICECHANGE to every top-level window of
// each process that has Pendrask.dll loaded, 0 only changes the world.
SIMCONTROL_API int Sim_PlugAdapter(int adapter, int plugged, int deliver);
// Disables (1) or enables (0) the adapter in the system: a removal (an arrival) notice as
// for a pull, and the link is lost; it stays in the adapter lists with its disabled flag.
SIMCONTROL_API int Sim_SetAdapterDisabled(int adapter, int disabled, int deliver);
// The computer suspends: every link drops; deliver sends WM_POWERBROADCAST PBT_APMSUSPEND.
SIMCONTROL_API int Sim_Suspend(int deliver);
// It resumes (PBT_APMRESUMEAUTOMATIC, then PBT_APMRESUMESUSPEND). reenumerate: every plugged
// adapter comes back as a new device (QV_Initialize is needed again) with an arrival notice.
SIMCONTROL_API int Sim_Resume(int reenumerate, int deliver);
// A suspend query that another program vetoes: PBT_APMQUERYSUSPEND, then
// PBT_APMQUERYSUSPENDFAILED; nothing sleeps and every link stays.
SIMCONTROL_API int Sim_VetoSuspend(int deliver);
// Software (software 1) or hardware (0) radio switch.
SIMCONTROL_API int Sim_SetRadio(int adapter, int software, int on);
// Presses the adapter's hardware WPS button (sets the latch).
SIMCONTROL_API int Sim_PressButton(int adapter);

// ---- the air ----
// Adds (or replaces, same Bssid) a network from the keys of a [Network] section, lines
// separated by '\n' (no section lines). It becomes associable after the next scan. Index,
// or -1 with nothing changed.
SIMCONTROL_API int Sim_AddNetwork(const char* keys);
// Changes one key of the network with that BSSID ("00:1A:2B:3C:00:05").
SIMCONTROL_API int Sim_SetNetworkValue(const char* bssid, const char* key, const char* value);
// The network leaves range; an association with it drops.
SIMCONTROL_API int Sim_RemoveNetwork(const char* bssid);
// Opens the access point's push-button window for worldMs (0 closes it).
SIMCONTROL_API int Sim_OpenPbcWindow(const char* bssid, int worldMs);

// ---- stations that try the adapters' own access points ----
// Adds a client from the keys of an [ApClient] section ('\n' between lines, no section
// lines): it joins while its adapter's access point matches what it tries. Index, or -1
// with nothing changed (Sim_GetLastError says why).
SIMCONTROL_API int Sim_AddApClient(const char* keys);
// The client with that MAC text leaves for good.
SIMCONTROL_API int Sim_RemoveApClient(const char* mac);

// Asks the CcxCallbacks slot (0-3) that a program gave QV_CCX_InitCallback, with the text
// (NULL: a null text), on a thread of the library in that program; returns at once. The
// answer reads back as world key "ccx.answer" ("pending" until the slot returned, "none"
// before any question). Recorded as "CcxCallback(slot,text)" when the slot is called.
SIMCONTROL_API int Sim_FireCcxCallback(int slot, const char* text);

// ---- faults ----
// A function's fault script is a list of steps; each applies to its next `count` calls
// (-1 or 0: for good), then the next step takes over; a spent script ends.
// function: an export name ("QV_SiteSurveyEx", "VimburyOrd2", "GetDeviceInfo"). Sim_SetFault
// replaces the script by one step (mode SIM_FAULT_NONE: none). A failing call of a pointer
// result returns null for value 0 (GetDeviceInfo: an empty record otherwise).
SIMCONTROL_API int Sim_SetFault(const char* function, int mode, int count, int value);
// Appends a step; outputs says what the call's output arguments receive (sim/Outputs.h,
// sim/README.md): "status=5", "credential.AuthenticationType=0x22;credential.WepKeySize=26".
// 0 with Sim_GetLastError for an unknown argument or a value that does not fit.
SIMCONTROL_API int Sim_AddFaultStep(const char* function, int mode, int count, int value, const char* outputs);
// Lets every call blocked in that function go on and ends the blocking step.
SIMCONTROL_API int Sim_ReleaseFault(const char* function);
SIMCONTROL_API void Sim_ClearFaults(void);

// ---- the call record (the last 4096 calls) ----
SIMCONTROL_API int Sim_GetCallCount(void);
// Entry index (0 = oldest kept): its text, thread and process ids and ms since world start.
SIMCONTROL_API int Sim_GetCall(int index, char* text, int size, unsigned* threadId, unsigned* processId,
                               unsigned* timeMs);
// The first entry at or after `from` whose text begins with prefix, or -1.
SIMCONTROL_API int Sim_FindCall(const char* prefix, int from);
SIMCONTROL_API void Sim_ClearCalls(void);

// ---- read back ----
// A value of the world as text; 1 when the key is known. adapter -1 for world keys:
//   lastpin loggedoff asleep ccx.answer sharing sharing.adapter sharing.public ord5 revuvor.count
//   revuvor.log revuvor.commandlines (the last 16 command lines REVUVOR.exe got, one a line)
// adapter keys:
//   mode (station|ap|mesh) meshrole meshid plugged disabled radio hwradio button zeroconfig
//   wds
//   ip mask gateway ipsource (dhcp|fixed) link.state link.type link.ssid link.bssid
//   link.media link.signal link.channel link.auth link.wepmismatch ap.key ap.hidden
//   ap.autochannel ap.filtertype ap.filters ap.locked
//   ap.clients (the MACs of the joined clients, in section order)
//   pending.K / committed.K with K: infrastructure channel bssid privacy privacybits
//   authmode encstatus defaultkey wepkey0-3 keykind (none|passphrase|pmk) passphrase pmk
//   groupkey mhinfra mhkind mhcode dot1x login identity password certlocator username
//   tunnel pacindex ccx ccxrm caurl servernames ssid
SIMCONTROL_API int Sim_GetState(int adapter, const char* key, char* text, int size);

// ---- Native Wi-Fi service, hosted network and Wi-Fi Direct driver ----
// iface: index 0 is [WlanInterface1]. A port is given as "{GUID}" text (NULL or "": the null
// GUID, any GUID also one that no interface has). Delays are ms of world time.
// Plugs a WLAN interface in (1) or pulls it (0): ACM arrival/removal, and a hosted network
// running on it stops with reason 13.
SIMCONTROL_API int Sim_PlugWlanInterface(int iface, int present);
// The interface associates with an outside access point (MSM connected), or, with a null
// ssid, its association ends (MSM disconnected).
SIMCONTROL_API int Sim_SetWlanConnection(int iface, const char* ssid, const char* bssid, int channel);
// A client joins (1) or leaves (0) the running hosted network ("00:11:22:33:44:55").
SIMCONTROL_API int Sim_HostedNetworkPeer(const char* mac, int join);
// A driver event {u32 id, u32 length, data} as IHV notification on the port, after delayMs.
SIMCONTROL_API int Sim_RaiseDriverEvent(const char* port, unsigned id, const void* data, int length, int delayMs);
// Any notification of any source and code, with any data.
SIMCONTROL_API int Sim_RaiseWlanNotification(unsigned source, unsigned code, const char* port, const void* data,
                                             int size, int delayMs);
// The driver's record of IHV control requests (the last 512), oldest first. Entry text:
//   "<interface> <code> <input size> <data> <result>"
// with the interface's number ([WlanInterfaceN]: N; 0 for an unknown or null GUID), the
// command code as 8 hex digits (00000002 for the OID pass-through), the frame's data bytes in
// hex ("-" for none; cut after 128 bytes with "..."), the result in decimal:
//   "1 80200000 20 0100060B0E 0", "3 80200026 16 - 0", "0 80200026 16 - 87".
SIMCONTROL_API int Sim_GetDriverRequestCount(void);
SIMCONTROL_API int Sim_GetDriverRequest(int index, char* text, int size);
SIMCONTROL_API void Sim_ClearDriverRequests(void);
// A value of the service as text; 1 when the key is known. iface -1:
//   service hosted.state hosted.enabled hosted.ssid hosted.maxpeers hosted.key (hex)
//   hosted.keypassphrase hosted.keypersistent hosted.channel hosted.nextchannel
//   hosted.interface hosted.peers
// interface keys:
//   guid present state ssid bssid channel groupparams intent listen opchannel p2pchannels
//   deviceaddress interfaceaddress postfix role substate activity preprovisioned
//   profiles (names in creation order) profile:NAME (the document) custom:NAME (hex, "none")
SIMCONTROL_API int Sim_GetWlanState(int iface, const char* key, char* text, int size);

#ifdef __cplusplus
}
#endif
