// What the Native Wi-Fi API offers beyond the toolchain's <wlanapi.h>: the hosted network
// (records, opcodes, notification codes, functions), the plain-text key flag of WlanGetProfile
// and the true signature of WlanUIEditProfile. The functions are reached at run time through
// the types below. Layouts are the platform's 32-bit ones, checked by size and offset.
#pragma once

#include <windows.h>
#include <wlanapi.h>

#include <cstddef>

#ifndef WLAN_PROFILE_GET_PLAINTEXT_KEY
// Supplies the declarations a caller needs to drive the hosted network through function pointers
// and to read the records that come back. Queries and notifications deliver untyped memory, which
// the caller casts to the structures here, so field order and padding have to match the system's
// exactly; the assertions stop a 32-bit build in which they do not. The function types then give
// each looked-up address its parameters and calling convention. This flag asks WlanGetProfile for
// the key in readable form, and the guard lets a toolchain that already defines it keep its own.
#define WLAN_PROFILE_GET_PLAINTEXT_KEY 0x00000004
#endif

// The values count up from 0 and travel inside the status and state-change records, so their order
// is part of the binary interface.
typedef enum _WLAN_HOSTED_NETWORK_STATE {
    wlan_hosted_network_unavailable,
    wlan_hosted_network_idle,
    wlan_hosted_network_active
} WLAN_HOSTED_NETWORK_STATE, *PWLAN_HOSTED_NETWORK_STATE;

// Only the first value is written out and the others count up from it: unspecified is 1 and the
// last entry is 28. An entry added or dropped in the middle would shift all later codes away from
// what the system reports.
typedef enum _WLAN_HOSTED_NETWORK_REASON {
    wlan_hosted_network_reason_success = 0,
    wlan_hosted_network_reason_unspecified,
    wlan_hosted_network_reason_bad_parameters,
    wlan_hosted_network_reason_service_shutting_down,
    wlan_hosted_network_reason_insufficient_resources,
    wlan_hosted_network_reason_elevation_required,
    wlan_hosted_network_reason_read_only,
    wlan_hosted_network_reason_persistence_failed,
    wlan_hosted_network_reason_crypt_error,
    wlan_hosted_network_reason_impersonation,
    wlan_hosted_network_reason_stop_before_start,
    wlan_hosted_network_reason_interface_available,
    wlan_hosted_network_reason_interface_unavailable,
    wlan_hosted_network_reason_miniport_stopped,
    wlan_hosted_network_reason_miniport_started,
    wlan_hosted_network_reason_incompatible_connection_started,
    wlan_hosted_network_reason_incompatible_connection_stopped,
    wlan_hosted_network_reason_user_action,
    wlan_hosted_network_reason_client_abort,
    wlan_hosted_network_reason_ap_start_failed,
    wlan_hosted_network_reason_peer_arrived,
    wlan_hosted_network_reason_peer_departed,
    wlan_hosted_network_reason_peer_timeout,
    wlan_hosted_network_reason_gp_denied,
    wlan_hosted_network_reason_service_unavailable,
    wlan_hosted_network_reason_device_change,
    wlan_hosted_network_reason_properties_change,
    wlan_hosted_network_reason_virtual_station_blocking_use,
    wlan_hosted_network_reason_service_available_on_virtual_station
} WLAN_HOSTED_NETWORK_REASON, *PWLAN_HOSTED_NETWORK_REASON;

typedef enum _WLAN_HOSTED_NETWORK_PEER_AUTH_STATE {
    wlan_hosted_network_peer_state_invalid,
    wlan_hosted_network_peer_state_authenticated
} WLAN_HOSTED_NETWORK_PEER_AUTH_STATE, *PWLAN_HOSTED_NETWORK_PEER_AUTH_STATE;

// Selects the property to query or set, and with it the type behind the untyped data pointer:
// connection_settings, for one, goes with WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS.
typedef enum _WLAN_HOSTED_NETWORK_OPCODE {
    wlan_hosted_network_opcode_connection_settings,
    wlan_hosted_network_opcode_security_settings,
    wlan_hosted_network_opcode_station_profile,
    wlan_hosted_network_opcode_enable
} WLAN_HOSTED_NETWORK_OPCODE, *PWLAN_HOSTED_NETWORK_OPCODE;

// Codes of the hosted-network notification source (WLAN_NOTIFICATION_SOURCE_HNWK).
enum {
    // The two codes after it become 0x1001 and 0x1002. Other sources number their codes on their
    // own, so a handler has to check the source before the code.
    wlan_hosted_network_state_change = 0x1000,
    wlan_hosted_network_peer_state_change,
    wlan_hosted_network_radio_state_change
};

// The address takes 6 bytes and 2 bytes of padding follow, which puts PeerAuthState at 8 and the
// size at 12.
typedef struct _WLAN_HOSTED_NETWORK_PEER_STATE {
    DOT11_MAC_ADDRESS PeerMacAddress;
    WLAN_HOSTED_NETWORK_PEER_AUTH_STATE PeerAuthState;
} WLAN_HOSTED_NETWORK_PEER_STATE, *PWLAN_HOSTED_NETWORK_PEER_STATE;

typedef struct _WLAN_HOSTED_NETWORK_STATUS {
    WLAN_HOSTED_NETWORK_STATE HostedNetworkState;
    GUID IPDeviceID;
    DOT11_MAC_ADDRESS wlanHostedNetworkBSSID;
    DOT11_PHY_TYPE dot11PhyType;
    ULONG ulChannelFrequency;
    DWORD dwNumberOfPeers;
    // Declared with one element but followed in memory by as many as dwNumberOfPeers says. With
    // the list at offset 40 and 12 bytes a peer, three peers reach to byte 76, past the 52 of
    // sizeof. With a count of 0 the first element must not be read.
    WLAN_HOSTED_NETWORK_PEER_STATE PeerList[1];
} WLAN_HOSTED_NETWORK_STATUS, *PWLAN_HOSTED_NETWORK_STATUS;

// The SSID record is a 4-byte length and 32 bytes of name, so the peer limit lands at 36. The name
// is counted and need not end in a NUL.
typedef struct _WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS {
    DOT11_SSID hostedNetworkSSID;
    DWORD dwMaxNumberOfPeers;
} WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS, *PWLAN_HOSTED_NETWORK_CONNECTION_SETTINGS;

typedef struct _WLAN_HOSTED_NETWORK_STATE_CHANGE {
    WLAN_HOSTED_NETWORK_STATE OldState;
    WLAN_HOSTED_NETWORK_STATE NewState;
    WLAN_HOSTED_NETWORK_REASON StateChangeReason;
} WLAN_HOSTED_NETWORK_STATE_CHANGE, *PWLAN_HOSTED_NETWORK_STATE_CHANGE;

// Carries two whole peer records, each with its own address: 12 + 12 bytes, then the reason at 24.
typedef struct _WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE {
    WLAN_HOSTED_NETWORK_PEER_STATE OldState;
    WLAN_HOSTED_NETWORK_PEER_STATE NewState;
    WLAN_HOSTED_NETWORK_REASON PeerStateChangeReason;
} WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE, *PWLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(WLAN_HOSTED_NETWORK_PEER_STATE) == 12);
static_assert(offsetof(WLAN_HOSTED_NETWORK_PEER_STATE, PeerAuthState) == 8);
static_assert(sizeof(WLAN_HOSTED_NETWORK_STATUS) == 52);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, IPDeviceID) == 4);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, wlanHostedNetworkBSSID) == 20);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, dot11PhyType) == 28);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, ulChannelFrequency) == 32);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, dwNumberOfPeers) == 36);
static_assert(offsetof(WLAN_HOSTED_NETWORK_STATUS, PeerList) == 40);
static_assert(sizeof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS) == 40);
static_assert(offsetof(WLAN_HOSTED_NETWORK_CONNECTION_SETTINGS, dwMaxNumberOfPeers) == 36);
static_assert(sizeof(WLAN_HOSTED_NETWORK_STATE_CHANGE) == 12);
static_assert(sizeof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE) == 28);
static_assert(offsetof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE, NewState) == 12);
static_assert(offsetof(WLAN_HOSTED_NETWORK_DATA_PEER_STATE_CHANGE, PeerStateChangeReason) == 24);
// The records of <wlanapi.h> that the library and the stand-in read at fixed offsets.
static_assert(sizeof(DOT11_SSID) == 36);
// This size depends on the pointer width: 4 + 4 + 16 + 4 bytes come before the data pointer, which
// makes 32 with a 4-byte pointer.
static_assert(sizeof(WLAN_NOTIFICATION_DATA) == 32);
static_assert(sizeof(WLAN_INTERFACE_INFO) == 532);
static_assert(sizeof(WLAN_PROFILE_INFO) == 516);
static_assert(sizeof(WLAN_CONNECTION_ATTRIBUTES) == 604);
// Two 4-byte enums and a profile name of 256 UTF-16 units come first: 8 + 512 = 520.
static_assert(offsetof(WLAN_CONNECTION_ATTRIBUTES, wlanAssociationAttributes) == 520);
static_assert(sizeof(WLAN_CONNECTION_PARAMETERS) == 24);
static_assert(sizeof(WLAN_MSM_NOTIFICATION_DATA) == 580);
static_assert(offsetof(WLAN_MSM_NOTIFICATION_DATA, dot11MacAddr) == 556);
#endif

// The hosted-network functions (Windows 7 and later), looked up at run time.
typedef DWORD(WINAPI* PFN_WlanHostedNetworkInitSettings)(HANDLE, PWLAN_HOSTED_NETWORK_REASON, PVOID);
// WINAPI matters on 32-bit x86, where the called function removes its arguments from the stack: a
// type with a wrong parameter list would leave the stack unbalanced. The status comes back in
// memory the system allocates, which the caller releases with WlanFreeMemory.
typedef DWORD(WINAPI* PFN_WlanHostedNetworkQueryStatus)(HANDLE, PWLAN_HOSTED_NETWORK_STATUS*, PVOID);
typedef DWORD(WINAPI* PFN_WlanHostedNetworkQueryProperty)(HANDLE, WLAN_HOSTED_NETWORK_OPCODE, PDWORD, PVOID*,
                                                          PWLAN_OPCODE_VALUE_TYPE, PVOID);
typedef DWORD(WINAPI* PFN_WlanHostedNetworkSetProperty)(HANDLE, WLAN_HOSTED_NETWORK_OPCODE, DWORD, PVOID,
                                                        PWLAN_HOSTED_NETWORK_REASON, PVOID);
typedef DWORD(WINAPI* PFN_WlanHostedNetworkQuerySecondaryKey)(HANDLE, PDWORD, PUCHAR*, PBOOL, PBOOL,
                                                              PWLAN_HOSTED_NETWORK_REASON, PVOID);
typedef DWORD(WINAPI* PFN_WlanHostedNetworkSetSecondaryKey)(HANDLE, DWORD, PUCHAR, BOOL, BOOL,
                                                            PWLAN_HOSTED_NETWORK_REASON, PVOID);
typedef DWORD(WINAPI* PFN_WlanHostedNetworkForceStart)(HANDLE, PWLAN_HOSTED_NETWORK_REASON, PVOID);
typedef DWORD(WINAPI* PFN_WlanHostedNetworkForceStop)(HANDLE, PWLAN_HOSTED_NETWORK_REASON, PVOID);
// wlanui.dll; the toolchain's declaration takes a pointer to a reason-code pointer.
typedef DWORD(WINAPI* PFN_WlanUIEditProfile)(DWORD, LPCWSTR, GUID*, HWND, WL_DISPLAY_PAGES, PVOID, PWLAN_REASON_CODE);
