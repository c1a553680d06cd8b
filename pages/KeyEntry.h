// The key entry of the profile editor and the Soft AP page: four WEP key slots shown one at
// a time in a hexadecimal pair, typed as digits, as ASCII or as a passphrase the driver
// turns into keys, and the WPA(2)-PSK passphrase pair; and the pages' base that owns them.
#pragma once

#include "controls/ComboBoxFix.h"
#include "controls/DLEdit.h"
#include "controls/HexEdit.h"
#include "engine/FieldText.h"
#include "engine/ProfileRecord.h"
#include "framework/Afx.h"

#include <string>

struct KeyEntryControls {
    CWnd& page;
    CButton& ascii;
    CButton& passphrase;
    CDLEdit& keyText;
    CComboBoxFix& keyLength;
    CComboBoxFix& keyIndex;
    CHexEdit& wepKey;
    CHexEdit& wepConfirm;
    CDLEdit& networkKey;
    CDLEdit& confirmKey;
};

// What differs between the pages: the [MessageBox] key and default of the first line of the
// too-long passphrase message.
struct KeyEntryOptions {
    const char* lengthKey;
    const char* lengthText;
};

class KeyEntry {
public:
    KeyEntry(const KeyEntryControls& controls, const KeyEntryOptions& options);

    // The record's WEP keys into the slots and its default slot shown (slot 0 for an index
    // out of range, such as a survey record's 0xFFFF).
    void Load(const ProfileRecord& record);
    bool Ascii() const { return m_c.ascii.GetCheck() == BST_CHECKED; }
    bool Passphrase() const { return m_c.passphrase.GetCheck() == BST_CHECKED; }

    // Either box clicked: the other unchecked and the key text emptied, which is not typing:
    // the pair and the slots keep their keys.
    void OnClickedAscii();
    void OnClickedPassphrase();
    // Key text or key length changed: ASCII shows its digits, two a byte, in the pair; a
    // passphrase fills the four slots with the driver's keys.
    void OnChangeKeyText();
    // The first focus on the passphrase: the pair emptied and the confirmation enabled.
    void OnSetfocusNetworkKey();
    // Stores the shown pair into the slot shown, then shows the chosen slot; false (its
    // message shown, the index back) when the pair is not two equal keys of 0, 10 or 26 digits.
    bool CommitSlot();
    // The last commit of a slot took the pair.
    bool SlotTaken() const { return m_bSlotTaken; }
    // OK's WEP step: the pair, the slot and every key given (the default one among them);
    // writes the record's keys. False with its message shown.
    bool CommitWepKeys(ProfileRecord& record);
    // OK's pre-shared key step: 8 to 63 characters or 64 digits, typed twice; writes the
    // passphrase and the key (from the record's SSID). False with its message shown.
    bool CommitPassphrase(ProfileRecord& record);

private:
    void ShowSlot(int slot);
    void SetKeyText(const char* text);
    void ShowMessage(const std::string& text);

    KeyEntryControls m_c;
    KeyEntryOptions m_options;
    std::string m_KeyText[4];  // each slot's digits between loading and OK
    int m_nKeyIndex = 0;       // the slot the pair shows
    bool m_bSettingKeyText = false;  // the entry changes the key text itself
    bool m_bSlotTaken = false;
};

// A page with the key controls: binds them and hands the ASCII, passphrase, key text, key
// length and network key notifications to its key entry. The key index stays the page's.
class CKeyEntryPage : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    void DoDataExchange(CDataExchange* dx) override;

protected:
    CKeyEntryPage(UINT templateId, const KeyEntryOptions& options);

    // The page's enabling and showing of its key controls; runs after either box is clicked.
    virtual void UpdateKeyControls() = 0;
    // Enables the key controls for a WEP key or none: the key text while ASCII or passphrase
    // typing is chosen, the pair while neither is. True when the key length applies.
    bool EnableWepKeyControls(bool wep);

    void OnClickedAscii();
    void OnClickedPassphrase();
    void OnChangeKeyText();
    void OnSetfocusNetworkKey();

    CButton m_chkAscii, m_chkPassphrase;
    CDLEdit m_edKeyText, m_edNetworkKey, m_edConfirmKey;
    CHexEdit m_edWepKey, m_edWepConfirm;
    CComboBoxFix m_cbKeyIndex, m_cbKeyLength;
    KeyEntry m_Keys;

    // The control's text, cut at the limit.
    std::string ControlText(int id, size_t limit) const;
    // The channel list the driver gives, each with its frequency, into the channel box.
    void FillChannelList();
    CComboBoxFix m_cbChannel;
    BYTE m_Channels[256] = {};
    int m_nChannelCount = 0;
};

// The digits of a WEP key: 10 or 26 hexadecimal ones.
bool IsWepKeyText(const std::string& key);
bool IsHexText(const std::string& text);
// Upper-case digits of up to 13 bytes.
std::string HexOf(const uint8_t* bytes, int count);
