// The profile list.
// The main window creates it on its page frame; its controls and its work come later.
#pragma once

#include "framework/Afx.h"

struct ProfileRecord;

class CWLanProfilePage : public CDialog {
public:
    CWLanProfilePage();
    BOOL PreTranslateMessage(MSG* msg) override;

    // Refills the list; bNewOpen re-reads the stored profiles first.
    void UpdateProfileContent(bool bNewOpen, bool bKeepState) {}
    // Adds the record (through the editor unless it needs none) or, after asking, overwrites
    // the stored profile of its name; true when it was stored.
    bool AddProfile(ProfileRecord* record, bool ssidEditable, bool simpleView) { return false; }
    // The same for a record built from a WPS credential, without the editor.
    bool AddProfileFromWps(ProfileRecord* record) { return false; }
    // The stored profiles that match the selected survey entry; *firstIndex the first one.
    int FindProfileForSurveyEntry(const char* ssid, bool infrastructure, int* firstIndex) { return 0; }
    // Links the matching stored profile when exactly one matches.
    void ConnectProfileForSurveyEntry(const char* ssid, bool infrastructure) {}
    // Links the first selected profile.
    void ConnectSelectedProfile() {}
    // Links the default profile, else parks the adapter.
    void LinkActiveProfile() {}
};
