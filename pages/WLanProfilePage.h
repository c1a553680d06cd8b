// The profile list: the station's stored profiles, which the user adds, removes, edits,
// duplicates and connects, with the add flows and the matching that the survey and WPS
// pages use. The page keeps the working copy of the stored list and writes it back on a
// worker thread or, after removals, by a short deferred save.
#pragma once

#include "controls/StaticFix.h"
#include "engine/ProfileRecord.h"
#include "framework/Afx.h"

#include <string>

// The page's working copy of the stored list.
struct ProfileList {
    ProfileRecord Records[kMaxProfiles];
    int32_t Count;
};

class CWLanProfilePage : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    static constexpr UINT_PTR kSaveTimerId = 4097;

    CWLanProfilePage();
    ~CWLanProfilePage() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    // Waits for a running save and writes a pending deferred one; the window stays (it ends
    // with the main window). The exit calls it before the library stops.
    BOOL DestroyWindow() override;

    // Refills the list; bNewOpen re-reads the stored profiles first.
    void UpdateProfileContent(bool bNewOpen, bool bKeepState);
    // Adds the record (through the editor unless it needs none) or, after asking, overwrites
    // the stored profile of its name; true when it was stored.
    bool AddProfile(ProfileRecord* record, bool ssidEditable, bool simpleView);
    // The same for a record built from a WPS credential, without the editor.
    bool AddProfileFromWps(ProfileRecord* record);
    // The stored profiles that match the selected survey entry; *firstIndex the first one.
    int FindProfileForSurveyEntry(const char* ssid, bool infrastructure, int* firstIndex);
    // Links the matching stored profile when exactly one matches.
    void ConnectProfileForSurveyEntry(const char* ssid, bool infrastructure);
    // Links the first selected profile.
    void ConnectSelectedProfile();
    // Links the default profile, else parks the adapter.
    void LinkActiveProfile();

    void OnAdd();
    void OnRemove();
    void OnEdit();
    void OnDuplicate();

    ProfileList ProfileArray = {};

protected:
    void OnTimer(UINT_PTR id);
    void OnDblclkList(NMHDR* header, LRESULT* result);
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind);
    BOOL OnEraseBkgnd(CDC* dc);

private:
    // Waits, dispatching, while a save runs.
    void WaitForWriter();
    // Copies the list and stores the copy on a worker thread.
    void SaveByThread();
    // Stops a pending deferred save, then waits a little, dispatching.
    void CancelDeferredSave();
    // Starts (again) the deferred save: written about half a second after the last call.
    void StartDeferredSave();
    // The deferred save's end: the list written on this thread, the new default relinked.
    void WriteDeferredSave();
    // Re-reads the stored list into the array, after a running save and a pending one.
    void ReadStoredList();
    // Reads the stored list once after each adapter start, for the flows of other pages.
    void EnsureStoredListRead();
    // Stores the record over the profile of its name or as a new one, makes it the default,
    // links and saves it; false (with "Profile full !!") when there is no room. Checks
    // again what the waits before it may have changed.
    bool StoreRecord(const ProfileRecord& record);
    // Yes to "Profile exist !!" / "Do you want to overwrite it ?".
    bool AskOverwrite();
    void LinkProfile(const char* name);
    // Hides the survey page and this one and shows the status page.
    void ShowStatusPage();
    // The first selected row's record, or -1 after "No profile is selected!".
    int SelectedProfile();
    void ShowMessage(const char* key, const char* defaultText);
    std::string Text(const char* key, const char* defaultText) const;

    CListCtrl m_lstProfiles;
    CButtonST m_btnAdd, m_btnRemove, m_btnEdit, m_btnDuplicate;
    CStaticFix m_stTitle;
    CImageList m_images;
    CFont m_font;
    HBITMAP m_hSkin = nullptr;
};

// The name of a duplicate.
class CGetProfileName : public CDialog {
public:
    explicit CGetProfileName(CWnd* parent = nullptr);
    BOOL OnInitDialog() override;
    void OnOK() override;
    std::string m_Name;
};
