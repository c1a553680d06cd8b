/*
 * Moves wireless keys between a profile record and the dialog controls. Load turns the record's
 * WEP keys into four strings of digits; the visible pair of fields edits one string at a time, and
 * CommitSlot puts the pair back before another slot is shown. ASCII typing rewrites the pair, a
 * passphrase rewrites the four strings. CommitWepKeys and CommitPassphrase check the input and
 * write bytes into the record. CKeyEntryPage passes control notifications on and then lets the
 * derived page decide what is enabled. Load has to run first for each record, as it sets the
 * strings and the current slot.
 */
#include "pages/KeyEntry.h"

#include "engine/Calvora.h"
#include "engine/HexText.h"
#include "pages/PageLook.h"
#include "pages/ProfileEditorRules.h"
#include "pages/SoftApRules.h"
#include "pages/WpaPsk.h"
#include "resources/resource.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

const char kCaption[] = "Wireless configuration";

std::string TextOf(const CWnd& control, size_t limit)
{
    std::string text = control.GetWindowText();
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

// What a WEP key must be; typed as ASCII, its length in characters.
std::string KeyLengthMessage(bool ascii)
{
    return JoinMessageLines(
        MessageBoxText("Msg19_Value1",
                       "The network password needs to be 40bits or 104bits depending on your network configuration."),
        ascii ? MessageBoxText("Msg19_Value2", "This can be entered as 5 or 13 ASCII characters.")
              : MessageBoxText("Msg19_Value3", "This can be entered as 10 or 26 hexadecimal characters."));
}

}  // namespace

// Empty text passes too, so callers must check the length themselves.
bool IsHexText(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isxdigit(c) != 0; });
}

// Two digits make a byte: 10 digits are a 5-byte key and 26 are a 13-byte key.
bool IsWepKeyText(const std::string& key)
{
    return (key.size() == 10 || key.size() == 26) && IsHexText(key);
}

std::string HexOf(const uint8_t* bytes, int count)
{
    // Room for 26 digits and the terminator, so count must not exceed 13.
    char text[2 * 13 + 1] = {};
    BytesToHex(2 * count, bytes, text, count);
    return text;
}

KeyEntry::KeyEntry(const KeyEntryControls& controls, const KeyEntryOptions& options)
    : m_c(controls), m_options(options)
{
}

void KeyEntry::Load(const ProfileRecord& r)
{
    // Cleared even when the record has no privacy, so no key of the record loaded before stays in
    // a slot.
    for (std::string& key : m_KeyText)
        key.clear();
    m_nKeyIndex = r.DefaultKeyId < 4 ? r.DefaultKeyId : 0;
    m_c.keyIndex.SetCurSel(m_nKeyIndex);
    if (r.Privacy()) {
        for (int i = 0; i < 4; ++i) {
            // Length 0 is an empty slot. A non-zero length other than 5 is read as 13 bytes, which
            // keeps HexOf within its buffer.
            if (r.WepKeyLength[i] != 0)
                m_KeyText[i] = HexOf(r.WepKey[i], r.WepKeyLength[i] == 5 ? 5 : 13);
        }
    }
    ShowSlot(m_nKeyIndex);
}

void KeyEntry::SetKeyText(const char* text)
{
    // Setting an edit's text sends its change notification at once. The flag makes OnChangeKeyText
    // ignore it, otherwise emptying the field would clear the slots or the pair.
    m_bSettingKeyText = true;
    m_c.keyText.SetWindowText(text);
    m_bSettingKeyText = false;
}

void KeyEntry::OnClickedAscii()
{
    if (Ascii())
        m_c.passphrase.SetCheck(BST_UNCHECKED);
    SetKeyText("");
    // 13 characters are the longest ASCII key.
    m_c.keyText.LimitText(13);
}

void KeyEntry::OnClickedPassphrase()
{
    if (Passphrase())
        m_c.ascii.SetCheck(BST_UNCHECKED);
    SetKeyText("");
    // For an edit control 0 lifts the limit of 13 that OnClickedAscii sets; OnChangeKeyText then
    // uses at most 99 characters.
    m_c.keyText.LimitText(0);
}

void KeyEntry::OnChangeKeyText()
{
    if (m_bSettingKeyText)
        return;
    std::string text = TextOf(m_c.keyText, 99);
    if (Ascii()) {
        // "ABCDE" becomes 4142434445. Only the pair changes here; the slot gets the digits when
        // CommitSlot runs.
        std::string hex = AsciiKeyHex(text.substr(0, 13));
        m_c.wepKey.SetWindowText(hex);
        m_c.wepConfirm.SetWindowText(hex);
        return;
    }
    if (!Passphrase())
        return;
    if (text.empty()) {
        for (std::string& key : m_KeyText)
            key.clear();
    } else if (m_c.keyLength.GetCurSel() == 1) {
        // With the 128-bit choice the driver gives one 13-byte key, and all four slots get the
        // same one.
        uint8_t key[13] = {};
        QV_Passphrase128(text.c_str(), key);
        for (std::string& slot : m_KeyText)
            slot = HexOf(key, 13);
    } else {
        // Four keys lie 16 bytes apart and 5 bytes of each are used: slot 2 takes bytes 32 to 36.
        uint8_t keys[64] = {};
        QV_Passphrase64(text.c_str(), keys);
        for (int i = 0; i < 4; ++i)
            m_KeyText[i] = HexOf(keys + 16 * i, 5);
    }
    ShowSlot(m_c.keyIndex.GetCurSel());
}

void KeyEntry::OnSetfocusNetworkKey()
{
    // The enabled confirmation field marks that the stored passphrase was already discarded, so
    // coming back to the field doesn't wipe what was typed.
    if (m_c.confirmKey.IsWindowEnabled())
        return;
    m_c.networkKey.SetWindowText("");
    m_c.confirmKey.SetWindowText("");
    m_c.confirmKey.EnableWindow(TRUE);
}

void KeyEntry::ShowSlot(int slot)
{
    // A combo box without a selection gives -1; the slot already shown is used then.
    if (slot < 0 || slot > 3)
        slot = m_nKeyIndex;
    m_c.wepKey.SetWindowText(m_KeyText[slot]);
    m_c.wepConfirm.SetWindowText(m_KeyText[slot]);
}

void KeyEntry::ShowMessage(const std::string& text)
{
    ShowPageMessage(&m_c.page, "Msg13_Title", kCaption, text);
}

bool KeyEntry::CommitSlot()
{
    // Both are read before the key text is emptied: its change may rewrite them.
    std::string key = TextOf(m_c.wepKey, 99), confirm = TextOf(m_c.wepConfirm, 99);
    // An empty pair is accepted, which is how a slot's key is removed.
    m_bSlotTaken = key == confirm && (key.empty() || IsWepKeyText(key));
    if (!m_bSlotTaken) {
        ShowMessage(KeyLengthMessage(Ascii()));
        // The box has already moved to the new index when this runs, so it is set back to the slot
        // whose digits are still shown.
        m_c.keyIndex.SetCurSel(m_nKeyIndex);
        return false;
    }
    if (Ascii())
        SetKeyText("");
    // Stored under the old index before that changes: going from slot 0 to 2 saves the pair in 0,
    // then shows 2.
    m_KeyText[m_nKeyIndex] = key;
    int chosen = m_c.keyIndex.GetCurSel();
    if (chosen >= 0 && chosen < 4)
        m_nKeyIndex = chosen;
    ShowSlot(m_nKeyIndex);
    return true;
}

bool KeyEntry::CommitWepKeys(ProfileRecord& r)
{
    // Checked ahead of CommitSlot, which would report two different keys with its message about
    // length.
    if (!Ascii() && !Passphrase() && TextOf(m_c.wepKey, 99) != TextOf(m_c.wepConfirm, 99)) {
        ShowMessage(MessageBoxText("Msg17_Value", "Confirm network key does not match !"));
        return false;
    }
    if (!CommitSlot())
        return false;
    // The default slot must hold a key while the others may be empty. The caller therefore sets
    // DefaultKeyId before this call.
    bool usable = IsWepKeyText(m_KeyText[r.DefaultKeyId < 4 ? r.DefaultKeyId : 0]) &&
                  std::all_of(std::begin(m_KeyText), std::end(m_KeyText),
                              [](const std::string& k) { return k.empty() || IsWepKeyText(k); });
    if (!usable) {
        ShowMessage(Ascii() ? MessageBoxText("Msg13_Value", "ASCII key length error! It should be 5 or 13.")
                            : KeyLengthMessage(false));
        return false;
    }
    for (int i = 0; i < 4; ++i) {
        const std::string& key = m_KeyText[i];
        if (key.empty()) {
            // Length 0 alone marks the slot unused; its old bytes stay in the record.
            r.WepKeyLength[i] = 0;
            continue;
        }
        int length = key.size() > 10 ? 13 : 5;
        HexToBytes(length, static_cast<int>(key.size()), r.WepKey[i], key.c_str(), false);
        r.WepKeyLength[i] = static_cast<uint16_t>(length);
    }
    return true;
}

bool KeyEntry::CommitPassphrase(ProfileRecord& r)
{
    // The limit lies well above 64 so that too long a key is refused below rather than silently
    // cut to fit.
    std::string key = TextOf(m_c.networkKey, 255), confirm = TextOf(m_c.confirmKey, 255);
    if (key != confirm) {
        ShowMessage(MessageBoxText("Msg17_Value", "Confirm network key does not match !"));
        m_c.networkKey.SetFocus();
        return false;
    }
    if (key.size() < 8) {
        ShowMessage(MessageBoxText("Msg14_Value", "You must set key with 8 characters at least!"));
        m_c.networkKey.SetFocus();
        return false;
    }
    if (key.size() > 64) {
        ShowMessage(JoinMessageLines(MessageBoxText(m_options.lengthKey, m_options.lengthText),
                                     MessageBoxText("Msg18_Value2", "Key length can not be more than 64!")));
        return false;
    }
    CopyToField(r.Passphrase, sizeof r.Passphrase, key);
    r.PassphraseLength = static_cast<int32_t>(key.size());
    if (key.size() == 64) {
        if (!IsHexText(key)) {
            ShowMessage(JoinMessageLines(MessageBoxText("Msg24_Value1", "WPA(2)-PSK passphrase invalid:"),
                                         MessageBoxText("Msg24_Value2", "Passphrase must be 64 Hexadecimal or 8 "
                                                                        "to 63 ASCII characters!")));
            return false;
        }
        // 64 digits are the 32-byte key itself, so the SSID plays no part.
        HexToBytes(32, 64, r.Psk, key.c_str(), false);
    } else {
        // The key depends on the SSID, which must already be in the record. It may fill all 32
        // bytes without a terminator, hence strnlen.
        DeriveProfilePsk(r.Psk, key.c_str(), key.size(), reinterpret_cast<const uint8_t*>(r.Ssid),
                         strnlen(r.Ssid, 32));
    }
    return true;
}

// ---- the page ---------------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CKeyEntryPage, CDialog)
    ON_BN_CLICKED(IDC_ASCII, OnClickedAscii)
    ON_BN_CLICKED(IDC_PASSPHRASE, OnClickedPassphrase)
    ON_EN_CHANGE(IDC_KEY_TEXT, OnChangeKeyText)
    ON_CBN_SELCHANGE(IDC_KEY_LENGTH, OnChangeKeyText)
    ON_EN_SETFOCUS(IDC_NETWORK_KEY, OnSetfocusNetworkKey)
END_MESSAGE_MAP()

std::string CKeyEntryPage::ControlText(int id, size_t limit) const
{
    std::string text = GetDlgItemText(id);
    if (text.size() > limit)
        text.resize(limit);
    return text;
}

void CKeyEntryPage::FillChannelList()
{
    std::memset(m_Channels, 0, sizeof m_Channels);
    // Clamped so that neither a negative nor too large a count can lead the loop outside the
    // array. Box position i stands for m_Channels[i].
    m_nChannelCount = std::clamp(QV_GetChannelList(m_Channels), 0, static_cast<int>(sizeof m_Channels));
    for (int i = 0; i < m_nChannelCount; ++i)
        m_cbChannel.AddString(ChannelLabel(m_Channels[i]).c_str());
}

CKeyEntryPage::CKeyEntryPage(UINT templateId, const KeyEntryOptions& options)
    : CDialog(templateId),
      m_Keys({*this, m_chkAscii, m_chkPassphrase, m_edKeyText, m_cbKeyLength, m_cbKeyIndex, m_edWepKey, m_edWepConfirm,
              m_edNetworkKey, m_edConfirmKey},
             options)
{
}

void CKeyEntryPage::DoDataExchange(CDataExchange* dx)
{
    DDX_Control(dx, IDC_ASCII, m_chkAscii);
    DDX_Control(dx, IDC_PASSPHRASE, m_chkPassphrase);
    DDX_Control(dx, IDC_KEY_TEXT, m_edKeyText);
    DDX_Control(dx, IDC_KEY_LENGTH, m_cbKeyLength);
    DDX_Control(dx, IDC_KEY_INDEX, m_cbKeyIndex);
    DDX_Control(dx, IDC_WEP_KEY, m_edWepKey);
    DDX_Control(dx, IDC_WEP_CONFIRM, m_edWepConfirm);
    DDX_Control(dx, IDC_NETWORK_KEY, m_edNetworkKey);
    DDX_Control(dx, IDC_CONFIRM_KEY, m_edConfirmKey);
}

// With ASCII or passphrase typing the pair only displays a result, so it is disabled; without
// either it is the input and the key text is disabled.
bool CKeyEntryPage::EnableWepKeyControls(bool wep)
{
    const bool ascii = m_Keys.Ascii(), passphrase = m_Keys.Passphrase();
    m_cbKeyIndex.EnableWindow(wep);
    m_chkAscii.EnableWindow(wep);
    m_chkPassphrase.EnableWindow(wep);
    m_edKeyText.EnableWindow(wep && (ascii || passphrase));
    const bool keyLength = wep && passphrase;
    m_cbKeyLength.EnableWindow(keyLength);
    GetDlgItem(IDC_KEY_LENGTH_LABEL)->EnableWindow(keyLength);
    m_edWepKey.EnableWindow(wep && !ascii && !passphrase);
    m_edWepConfirm.EnableWindow(wep && !ascii && !passphrase);
    return keyLength;
}

void CKeyEntryPage::OnClickedAscii()
{
    // The entry settles the two boxes first, because UpdateKeyControls reads them.
    m_Keys.OnClickedAscii();
    UpdateKeyControls();
}

void CKeyEntryPage::OnClickedPassphrase()
{
    m_Keys.OnClickedPassphrase();
    UpdateKeyControls();
}

void CKeyEntryPage::OnChangeKeyText()
{
    m_Keys.OnChangeKeyText();
}

void CKeyEntryPage::OnSetfocusNetworkKey()
{
    m_Keys.OnSetfocusNetworkKey();
}
