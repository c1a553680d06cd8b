// The profile editor, real and on a page host under Xvfb, opened through the handshake as
// the pages open it and driven by its messages: the views, the endings, OK's table of
// checks and write-back, loading, the keyboard, its cost while open, and the relink after.
#include "pages/NetworkProperty.h"

#include "app/TandrelApp.h"
#include "engine/Calvora.h"
#include "engine/Globals.h"
#include "engine/LinkThread.h"
#include "resources/resource.h"
#include "sim/SimControl.h"
#include "pages/WLanProfilePage.h"
#include "tests/pages/PageTest.h"
#include "tests/support/ProfileRecords.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// The channel tests compare the editor's list item by item with these six channels in this order,
// so a channel added or moved here must be changed there too.
const char kAdapter[] =
    "[World]\nTimeScale=0\n[Adapter1]\nName={6B1F0C2A-5D3E-4A7B-9C21-0E8F4A6D3B10}\nMac=00:0C:43:30:52:70\n"
    "Mode=station\nChannels=1,6,11,14,36,184\n";
// Kept apart from the adapter text so that a test can start the adapter with no user certificate
// at all. The order matters: CertIndex 0 picks alice and 1 picks bob, and the tests expect bob's
// texts and locator for index 1.
const char kCertificates[] =
    "[UserCert1]\nSubject=alice\nIssuer=Example Root CA\nLocator=cert://alice\n"
    "[UserCert2]\nSubject=bob\nIssuer=Other CA\nLocator=cert://bob\n";

// The three flags go straight to RunProfileEditor, and the name serves only to label failures.
// With simpleView the editor opens in mode 0, without it in mode 2.
struct Opener {
    const char* name;
    bool nameEditable, ssidEditable, simpleView;
};
const Opener kAdd = {"Add", true, true, false};
// The ad hoc box is enabled only for the openers that make both the name and the SSID editable, so
// here and for the survey it stays disabled.
const Opener kEdit = {"Edit", false, true, false};
const Opener kSurvey = {"Survey", true, false, true};
const Opener kMesh = {"Mesh", true, true, true};

// Searched for as it stands in the text of the message box, so the double line structure counts:
// the blank before the first line break and the final line break must stay.
const char kWepLengthText[] = "The network password needs to be 40bits or 104bits depending on your network "
                              "configuration. \nThis can be entered as 10 or 26 hexadecimal characters. \n";

ProfileRecord OpenRecord(const char* name = "Home", const char* ssid = "HomeNet")
{
    return OpenProfile(name, ssid, 6);
}

// The text and its length are set together, as the record carries both. The passphrase has to fit
// its field with the terminator, because strcpy checks no length; an empty one leaves the length
// at 0.
ProfileRecord Wpa2Record(const char* passphrase = "")
{
    ProfileRecord r = OpenRecord();
    r.SetPrivacy(1);
    r.SetAuthMode(kAuthWpa2);
    r.SetCipher(kFlagCipherAes);
    std::strcpy(r.Passphrase, passphrase);
    r.PassphraseLength = static_cast<int32_t>(std::strlen(passphrase));
    return r;
}

// Sets the kind and the method but no inner method: tests of PEAP or TTLS set that themselves. The
// certificate index stays 0, which is alice while the usual certificates are loaded, so TLS and
// TTLS records pass OK's certificate check.
ProfileRecord Dot1xRecord(unsigned kind, unsigned method)
{
    ProfileRecord r = OpenRecord("Work", "WorkNet");
    r.SetPrivacy(1);
    r.SetUse8021X(1);
    r.SetKind8021X(kind);
    r.SetEapMethod(method);
    r.SetCipher(kFlagCipherAes);
    return r;
}

// A record as the survey page makes it from a network it found.
ProfileRecord SurveyRecord(int32_t keys, int32_t pairwise, int32_t combos = 0, bool adHoc = false)
{
    ProfileRecord r = OpenRecord("Found", "FoundNet");
    r.SetInfrastructure(adHoc ? 0 : 1);
    // Begins without a chosen key index, so that a saved record with index 0 proves the editor
    // picked one.
    r.DefaultKeyId = kKeyIdNotChosen;
    r.KeyManagement = keys;
    r.PairwiseCipher = pairwise;
    r.OfferedCombos = combos;
    // Privacy follows from the suites: (0, 0) is an open network and gives 0, while (0, 0x02) has
    // no key management but a cipher and gives 1.
    r.SetPrivacy(keys || pairwise ? 1 : 0);
    return r;
}

// Compares the whole memory of the two records, so a change shows even in a field that no
// expectation names.
bool SameRecord(const ProfileRecord& a, const ProfileRecord& b)
{
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// Accepts a range and not one colour, as the button picture is shaded: full red, green from 91 to
// 179 and blue below 70. RGB(255, 140, 0) passes, while white fails on its green.
bool IsOrange(COLORREF c)
{
    return GetRValue(c) == 255 && GetGValue(c) > 90 && GetGValue(c) < 180 && GetBValue(c) < 70;
}

using Step = std::function<void()>;

// Steps run one by one from the handshake's dispatching, each posted after the one before,
// as the user's clicks would come.
class PostedSteps {
public:
    // Stores the steps and posts the first message, but runs nothing yet: a step runs once
    // somebody dispatches messages on this thread, which is the wait inside RunProfileEditor. The
    // state is static, so only one object may be alive at a time.
    explicit PostedSteps(std::vector<Step> steps)
    {
        Steps() = std::move(steps);
        // Without this reset a second sequence would begin at the position where the last one
        // stopped.
        Next() = 0;
        WNDCLASSA cls = {};
        cls.lpfnWndProc = Proc;
        cls.hInstance = ::GetModuleHandleA(nullptr);
        // The class stays registered after the first object. Registering it again fails, which
        // does no harm, since the window below is then made from the existing class with the same
        // procedure.
        cls.lpszClassName = "EditorTestSteps";
        ::RegisterClassA(&cls);
        // A message-only window is never shown and takes no focus, so it cannot disturb the focus
        // and screenshot checks.
        Window() = ::CreateWindowA(cls.lpszClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, cls.hInstance, nullptr);
        ::PostMessageA(Window(), WM_APP, 0, 0);
    }
    // Destroying the window also drops a step message still waiting for it. The steps are then
    // cleared because they hold references to locals of the test, which are gone soon after.
    ~PostedSteps()
    {
        ::DestroyWindow(Window());
        Steps().clear();
    }

private:
    // The window procedure is static and gets no object, so the list, the position and the window
    // live in function statics that both it and the constructor can reach.
    static std::vector<Step>& Steps()
    {
        static std::vector<Step> steps;
        return steps;
    }
    static size_t& Next()
    {
        static size_t next = 0;
        return next;
    }
    static HWND& Window()
    {
        static HWND window = nullptr;
        return window;
    }
    static LRESULT CALLBACK Proc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp)
    {
        // The position is checked as well as the message, so a WM_APP that arrives after the last
        // step does nothing.
        if (msg == WM_APP && Next() < Steps().size()) {
            // The position moves on before the step runs. A step may dispatch messages itself,
            // through a message box or a wait, and a re-entry must not find the same step again.
            Step step = Steps()[Next()++];
            step();
            // The next step is posted only when this one has returned, so a step that sits in a
            // message box is finished before its successor starts.
            if (Next() < Steps().size())
                ::PostMessageA(hwnd, WM_APP, 0, 0);
        }
        return ::DefWindowProcA(hwnd, msg, wp, lp);
    }
};

// How an edit is run: cancelled once the steps are done unless a later event is to end
// it, and with its message boxes read and answered.
struct EditOptions {
    // When false, Edit adds no closing step. The test must then end the edit by itself, or
    // RunProfileEditor does not return; stillOpen_ stays false in that case, whatever the steps
    // do.
    bool cancelAfter = true;
    // When false no catcher is made and messages_ comes out empty, so the steps must not raise a
    // box that needs an answer.
    bool catchMessages = true;
};

// Puts the editor, the profile page and a bare opener page on one host window and publishes the
// first two through the globals that RunProfileEditor works with. A test builds a record, hands
// Edit a list of steps and checks inside them what the open editor shows. Edit blocks until the
// edit has ended; the record, the result, stillOpen_ and messages_ are then ready to be checked.
// The steps run on the same thread, from the editor's own wait, so they may touch its controls
// directly.
class EditorTest : public PageTest {
public:
    void SetUp() override
    {
        PageTest::SetUp();
        StartAdapter(std::string(kAdapter) + kCertificates);
        // A failed ASSERT leaves SetUp and skips the test's body, so no test runs against a page
        // that was not created. TearDown still runs.
        ASSERT_TRUE(editor_.Create(IDD_NETWORK_PROPERTY, &host_));
        host_.Place(editor_);
        ASSERT_TRUE(profilePage_.Create(IDD_PROFILE_PAGE, &host_));
        ASSERT_TRUE(opener_.Create(IDD_TEST_PAGE, &host_));
        // Shown at the start so that a test can see the handshake hide it and bring it back.
        opener_.ShowWindow(SW_SHOW);
        // RunProfileEditor takes no editor as an argument; with this pointer null it returns 0 at
        // once and leaves the opener visible.
        g_pProfileEditor = &editor_;
        g_pProfilePage = &profilePage_;
        // Set means that no edit is open. Each ending is expected to leave the event in this state
        // again.
        g_EditorDone.SetEvent();
    }
    void TearDown() override
    {
        // The relink test turns this off. It is put back here and not in the test, so that it is
        // restored even when an ASSERT leaves the test early.
        g_UseAnySsid = true;
        // The pages are members of the fixture and go away with it, so the globals must not point
        // to them any longer.
        g_pProfileEditor = nullptr;
        g_pProfilePage = nullptr;
        PageTest::TearDown();
    }

    // Opens the editor through the handshake and runs the steps inside it; stillOpen_ tells
    // whether the steps left it open, messages_ holds the message boxes shown meanwhile.
    BYTE Edit(ProfileRecord& record, const Opener& opener, std::vector<Step> steps, EditOptions options = {})
    {
        // Cleared for each call, since a test may run several edits and the last one's answer must
        // not carry over.
        stillOpen_ = false;
        // Declared outside the condition so that it lives through the whole edit and can still be
        // read after it.
        std::unique_ptr<MessageBoxCatcher> catcher;
        if (options.catchMessages)
            catcher = std::make_unique<MessageBoxCatcher>(host_.m_hWnd);
        if (options.cancelAfter)
            steps.push_back([this] {
                // An accepted OK or an earlier Cancel has already hidden the editor, and then
                // there is nothing to do. Finding it visible means that no step ended the edit,
                // which is what stillOpen_ reports.
                if (editor_.GetStyle() & WS_VISIBLE) {
                    stillOpen_ = true;
                    // Ends the handshake's wait; without it the call to RunProfileEditor below
                    // would not come back.
                    Click(IDC_EDITOR_CANCEL);
                }
            });
        // Has to exist before the next line, because that call blocks. The first step is already
        // in the queue when the editor starts to dispatch.
        PostedSteps posted(std::move(steps));
        BYTE result = RunProfileEditor(&record, opener.nameEditable, opener.ssidEditable, opener.simpleView, &opener_);
        messages_ = catcher ? catcher->Caught() : std::vector<CaughtMessage>{};
        return result;
    }
    // Joins each box as "caption: text|", so an expectation can cover the caption together with
    // the start of the text, as in "Wireless configuration: Profile name can not be empty !".
    std::string Messages() const
    {
        std::string all;
        for (const CaughtMessage& m : messages_)
            all += m.caption + ": " + m.text + "|";
        return all;
    }

    HWND Handle(int id) { return ::GetDlgItem(editor_.m_hWnd, id); }
    // Sent and not posted: the click's handler, including a message box it shows, has finished
    // when this returns.
    void Click(int id) { ::SendMessageA(Handle(id), BM_CLICK, 0, 0); }
    // CB_SETCURSEL changes the selection without telling the parent. The CBN_SELCHANGE a user's
    // choice would cause is therefore sent by hand, or the editor's handler would not run.
    void Select(int id, int index)
    {
        ::SendMessageA(Handle(id), CB_SETCURSEL, static_cast<WPARAM>(index), 0);
        editor_.SendMessage(WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Handle(id)));
    }
    // Chooses the item of that text (an ASSERT fails when the list has none).
    void Choose(int id, const char* text)
    {
        // The search from -1 covers the whole list and matches complete texts, so "WPA-PSK" cannot
        // hit "WPA-PSK" as a part of a longer entry.
        int index = static_cast<int>(::SendMessageA(Handle(id), CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                    reinterpret_cast<LPARAM>(text)));
        // A failure returns from this method only: nothing is selected, and the step that called
        // it goes on.
        ASSERT_GE(index, 0) << text;
        Select(id, index);
    }
    // Replaces the text in one go, without WM_CHAR messages. A length limit on the field does not
    // cut text set this way, which is how the case with 65 characters gets past the field to OK's
    // own check.
    void SetText(int id, const std::string& text) { ::SetWindowTextA(Handle(id), text.c_str()); }
    // Sends one WM_CHAR per character, so the field's own handling of typed characters takes part.
    // The loop variable is unsigned to keep bytes from 0x80 up from turning into huge negative
    // codes.
    void Type(int id, const std::string& text)
    {
        for (unsigned char c : text)
            ::SendMessageA(Handle(id), WM_CHAR, c, 1);
    }
    void Pair(int first, int second, const std::string& text)
    {
        SetText(first, text);
        SetText(second, text);
    }
    std::string Text(int id) { return editor_.GetDlgItemText(id); }
    // A list with no selection answers CB_ERR, which is negative, and gives an empty string. Tests
    // expect "" where a record has no matching entry.
    std::string Chosen(int id)
    {
        int index = static_cast<int>(::SendMessageA(Handle(id), CB_GETCURSEL, 0, 0));
        return index < 0 ? "" : Item(id).GetLBText(index);
    }
    std::vector<std::string> Items(int id)
    {
        std::vector<std::string> items;
        for (int i = 0; i < Item(id).GetCount(); ++i)
            items.push_back(Item(id).GetLBText(i));
        return items;
    }
    // The id must be that of a combo box, as the cast is not checked.
    CComboBox& Item(int id) { return *static_cast<CComboBox*>(editor_.GetDlgItem(id)); }
    // Reads the control's own style bit. IsWindowVisible would also say no when a parent is
    // hidden, which is a different question from whether the view shows this control.
    bool Visible(int id) { return (::GetWindowLongA(Handle(id), GWL_STYLE) & WS_VISIBLE) != 0; }
    bool Enabled(int id) { return ::IsWindowEnabled(Handle(id)) != FALSE; }
    // Converts to the editor's client coordinates, the same ones the fixed layout numbers and the
    // pixels of a screenshot use.
    CRect RectOf(int id)
    {
        CRect r;
        ::GetWindowRect(Handle(id), &r);
        editor_.ScreenToClient(&r);
        return r;
    }
    // The page's background where nothing is drawn over it: the picture, white beyond it.
    static COLORREF Background(int x, int y)
    {
        // A pixel outside the bitmap reads as CLR_INVALID, which stands for the white area beyond
        // the picture.
        COLORREF c = BitmapPixel(theApp.m_Background.bitmap, x, y);
        return c == CLR_INVALID ? RGB(255, 255, 255) : c;
    }

    CNetworkProperty editor_;
    CWLanProfilePage profilePage_;
    BarePage opener_;
    bool stillOpen_ = false;
    std::vector<CaughtMessage> messages_;
};
}  // namespace

// ---- views -------------------------------------------------------------------------------

TEST_F(EditorTest, EachOpenerGetsItsViewAndEditableFields)
{
    struct Case {
        const Opener* opener;
        // 0 is the simple view, 1 the advanced view reached from it by the toggle, and 2 the full
        // view, which has no toggle.
        int mode;
        bool name, ssid, adHoc;
    } cases[] = {
        {&kAdd, 2, true, true, true},
        {&kEdit, 2, false, true, false},
        {&kSurvey, 0, true, false, false},
        {&kMesh, 0, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.opener->name);
        ProfileRecord r = Wpa2Record();
        Edit(r, *c.opener, {[&] {
            EXPECT_FALSE(opener_.IsWindowVisible()) << "the opener's page made room";
            EXPECT_EQ(editor_.GetViewMode(), c.mode);
            EXPECT_EQ(Enabled(IDC_PROFILE_NAME), c.name);
            EXPECT_EQ(Enabled(IDC_SSID), c.ssid);
            EXPECT_EQ(Enabled(IDC_ADHOC), c.adHoc);
            EXPECT_EQ(Text(IDC_SSID), "HomeNet");
            // Set for as long as the edit lasts; the test of the endings expects it to be clear
            // again after each of them.
            EXPECT_TRUE(g_EditorOrApBusy);
        }});
    }
}

TEST_F(EditorTest, SimpleViewShowsTheNetworkAsTextAndOneKeyField)
{
    // Key management 0x40 with pairwise cipher 0x10 is what the editor shows as "WPA2-PSK (AES)".
    ProfileRecord r = SurveyRecord(0x40, 0x10);
    Edit(r, kSurvey, {[&] {
        for (int id : {IDC_SIMPLE_SSID_LABEL, IDC_SIMPLE_AUTH_LABEL, IDC_SIMPLE_KEY_LABEL, IDC_SIMPLE_SSID,
                       IDC_SIMPLE_SECURITY, IDC_SIMPLE_KEY, IDC_VIEW_TOGGLE, IDOK, IDC_EDITOR_CANCEL})
            EXPECT_TRUE(Visible(id)) << id;
        for (int id : {IDC_AUTH, IDC_SSID, IDC_NETWORK_KEY, IDC_WEP_KEY, IDC_EAP})
            EXPECT_FALSE(Visible(id)) << id;
        EXPECT_EQ(Text(IDC_SIMPLE_SSID), "FoundNet");
        EXPECT_EQ(Text(IDC_SIMPLE_SECURITY), "WPA2-PSK (AES)");
        EXPECT_TRUE(Enabled(IDC_SIMPLE_KEY));
        EXPECT_EQ(Text(IDC_VIEW_TOGGLE), "Advance");
        // The three buttons form one row, each 75 by 21 with 24 pixels between them: the toggle
        // covers 42 to 117, OK 141 to 216 and Cancel 240 to 315.
        EXPECT_EQ(RectOf(IDOK), CRect(141, 201, 216, 222));
        EXPECT_EQ(RectOf(IDC_EDITOR_CANCEL), CRect(240, 201, 315, 222));
        EXPECT_EQ(RectOf(IDC_VIEW_TOGGLE), CRect(42, 201, 117, 222));
        EXPECT_EQ(g_EditorAdvancedView, 0);

        Click(IDC_VIEW_TOGGLE);
        EXPECT_EQ(editor_.GetViewMode(), 1);
        EXPECT_EQ(Text(IDC_VIEW_TOGGLE), "General");
        // The global follows the toggle both ways: 0 on opening, 1 in the advanced view and 0
        // again after the second click.
        EXPECT_EQ(g_EditorAdvancedView, 1);
        EXPECT_TRUE(Visible(IDC_AUTH));
        EXPECT_TRUE(Visible(IDC_NETWORK_KEY)) << "WPA2-PSK shows the passphrase pair";
        EXPECT_FALSE(Visible(IDC_WEP_KEY));
        EXPECT_FALSE(Visible(IDC_SIMPLE_KEY));
        // The row moves down as a whole for the taller view. Size and gap stay the same: the
        // toggle ends at 137 and OK begins 24 pixels further, at 161.
        EXPECT_EQ(RectOf(IDOK), CRect(161, 451, 236, 472));
        EXPECT_EQ(RectOf(IDC_VIEW_TOGGLE), CRect(62, 451, 137, 472));

        Click(IDC_VIEW_TOGGLE);
        EXPECT_EQ(editor_.GetViewMode(), 0);
        EXPECT_EQ(Text(IDC_VIEW_TOGGLE), "Advance");
        EXPECT_EQ(g_EditorAdvancedView, 0);
    }});
}

// Each caption of the simple view shows its whole text in its own font, left of its value.
TEST_F(EditorTest, SimpleViewCaptionsFitLeftOfTheirValues)
{
    ProfileRecord r = SurveyRecord(0x40, 0x10);
    Edit(r, kSurvey, {[&] {
        CRect client;
        editor_.GetClientRect(&client);
        const std::pair<int, int> rows[] = {{IDC_SIMPLE_SSID_LABEL, IDC_SIMPLE_SSID},
                                            {IDC_SIMPLE_AUTH_LABEL, IDC_SIMPLE_SECURITY},
                                            {IDC_SIMPLE_KEY_LABEL, IDC_SIMPLE_KEY}};
        for (auto [caption, value] : rows) {
            SCOPED_TRACE(Text(caption));
            HDC dc = ::GetDC(Handle(caption));
            // A device context starts with the system font. Measuring without the label's own font
            // would compare the width of a text that is not drawn.
            HGDIOBJ old = ::SelectObject(dc, reinterpret_cast<HFONT>(::SendMessageA(Handle(caption), WM_GETFONT, 0, 0)));
            SIZE extent = {};
            const std::string text = Text(caption);
            ::GetTextExtentPoint32A(dc, text.c_str(), static_cast<int>(text.size()), &extent);
            ::SelectObject(dc, old);
            ::ReleaseDC(Handle(caption), dc);
            EXPECT_LE(extent.cx, RectOf(caption).Width());
            EXPECT_LE(RectOf(caption).right, RectOf(value).left);
            EXPECT_GE(RectOf(value).Width(), 100);
            EXPECT_LE(RectOf(value).right, client.right);
        }
    }});
}

TEST_F(EditorTest, AnOpenNetworkShowsNoneWithTheKeyFieldDisabled)
{
    ProfileRecord r = SurveyRecord(0, 0);
    Edit(r, kSurvey, {[&] {
        EXPECT_EQ(Text(IDC_SIMPLE_SECURITY), "None");
        EXPECT_FALSE(Enabled(IDC_SIMPLE_KEY));
    }});
}

TEST_F(EditorTest, FullViewPutsOkAndCancelOnTheButtonRowWithoutTheToggle)
{
    // Opened as an existing profile is edited, so the row is laid out for two buttons only. Its
    // lower edge is checked too, as a row placed below all controls could fall out of the window.
    ProfileRecord r = OpenRecord();
    Edit(r, kEdit, {[&] {
        EXPECT_FALSE(Visible(IDC_VIEW_TOGGLE));
        EXPECT_EQ(RectOf(IDOK).top, RectOf(IDC_EDITOR_CANCEL).top);
        EXPECT_EQ(RectOf(IDOK).Size(), CSize(75, 21)) << "sized to its picture";
        EXPECT_GT(RectOf(IDOK).top, RectOf(IDC_CERT_SETTINGS).bottom) << "below every control";
        CRect client;
        editor_.GetClientRect(&client);
        EXPECT_LE(RectOf(IDOK).bottom, client.bottom);
    }});
}

// Screenshots of the three views, checked at a few pixels: the skinned buttons, the page
// picture where nothing is drawn, the grey labels over it.
TEST_F(EditorTest, ViewsAsTheyShow)
{
    // Makes the Settings... button part of the full view, where the last step expects it.
    SetSwitch("CCX_ServerCertificate_SHOW", "1");
    auto check = [&](const char* name) {
        Screenshot shot = CaptureWindow(editor_.m_hWnd);
        shot.Save(std::string("editor_") + name);
        CRect ok = RectOf(IDOK);
        EXPECT_TRUE(IsOrange(shot.At(ok.left + 4, ok.top + 10))) << name;
        // The corner of the button must show the page picture, which proves that the skin leaves
        // its corners unpainted.
        EXPECT_EQ(shot.At(ok.left, ok.top), Background(ok.left, ok.top)) << name << ": the picture at the corner";
        // The simple view has its own key caption, so the label to look at depends on the mode the
        // editor is in when the check runs.
        CRect label = RectOf(editor_.GetViewMode() == 0 ? IDC_SIMPLE_KEY_LABEL : IDC_NETWORK_KEY_LABEL);
        // Counts pixels of exactly the label grey. More than ten tells drawn text from a stray
        // pixel.
        EXPECT_GT(shot.Count(label, RGB(0x7E, 0x7E, 0x7E)), 10) << name << ": the label's grey text";
        EXPECT_EQ(shot.At(label.right - 2, label.bottom - 2), Background(label.right - 2, label.bottom - 2))
            << name << ": the label is transparent";
    };
    ProfileRecord r = SurveyRecord(0x40, 0x10);
    // The toggle is a step of its own, so control goes back to the editor's message loop between
    // the click and the second screenshot.
    Edit(r, kSurvey, {[&] { check("simple"); }, [&] { Click(IDC_VIEW_TOGGLE); }, [&] { check("advanced"); }});
    ProfileRecord full = Wpa2Record();
    Edit(full, kAdd, {[&] {
        check("full");
        EXPECT_TRUE(Visible(IDC_CERT_SETTINGS));
    }});
}

// ---- the handshake's endings -------------------------------------------------------------

TEST_F(EditorTest, OnlyOkChangesTheOpenersRecordAndEveryEndingLetsTheLinkThreadRelink)
{
    struct Case {
        const char* name;
        std::function<void(EditorTest&)> end;
        BYTE result;
        bool profilePageShown;
    } cases[] = {
        {"OK", [](EditorTest& t) { t.Click(IDOK); }, 1, true},
        {"Cancel", [](EditorTest& t) { t.Click(IDC_EDITOR_CANCEL); }, 0, true},
        {"PageButton",
         [](EditorTest& t) {  // as the main window's page buttons end an open edit
             // The result is written before the event, because the event ends the wait and the
             // result is read after that.
             g_EditorResult = 0;
             g_EditorDone.SetEvent();
             t.editor_.ShowWindow(SW_HIDE);
         },
         0, false},
        {"Quit", [](EditorTest&) { g_EditorDone.SetEvent(); }, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord r = OpenRecord();
        // The certificate block is filled so that its clearing can be followed: the copy loses it
        // at once because Settings... is hidden, and the opener's record loses it only with OK.
        std::strcpy(r.CaUrl, "ca://kept");
        r.ValidateServer = 1;
        const ProfileRecord before = r;
        // Hidden first, so that its state afterwards shows whether this ending brought it up: OK
        // and Cancel do, the page buttons and quitting do not.
        profilePage_.ShowWindow(SW_HIDE);
        BYTE result = Edit(r, kAdd, {[&] {
            SetText(IDC_PROFILE_NAME, "Renamed");
            Click(IDC_ADHOC);
            EXPECT_EQ(editor_.EditedRecord().Infrastructure(), 0u) << "the handlers work on the copy";
            EXPECT_EQ(editor_.EditedRecord().CaUrl[0], '\0') << "Settings... is hidden: the copy's block is cleared";
            // Each case ends the edit itself, which is why the options below switch the automatic
            // Cancel off.
            c.end(*this);
        }}, {false, true});
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(g_EditorResult, c.result);
        EXPECT_FALSE(g_EditorOrApBusy);
        EXPECT_TRUE(g_EditorDone.IsSet());
        EXPECT_FALSE(editor_.GetStyle() & WS_VISIBLE);
        EXPECT_EQ(profilePage_.IsWindowVisible() != FALSE, c.profilePageShown);
        if (c.result == 1) {
            EXPECT_STREQ(r.ProfileName, "Renamed");
            EXPECT_EQ(r.Infrastructure(), 0u);
            EXPECT_EQ(r.CaUrl[0], '\0') << "saved with the block cleared";
        } else {
            EXPECT_TRUE(SameRecord(r, before)) << "byte for byte";
        }
    }
}

// The ad hoc box is a control of an editor that is reused for each edit, so a tick left behind by
// a cancelled edit would show up in the next one.
TEST_F(EditorTest, CancelLeavesTheAdHocBoxClearForTheNextEdit)
{
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        Click(IDC_ADHOC);
        Click(IDC_EDITOR_CANCEL);
    }});
    // Closing the editor hides it and does not destroy it, so its controls can still be asked
    // here.
    EXPECT_EQ(::SendMessageA(Handle(IDC_ADHOC), BM_GETCHECK, 0, 0), BST_UNCHECKED);
}

TEST_F(EditorTest, AnEditorThatCannotOpenReturnsCancel)
{
    ProfileRecord r = OpenRecord();
    // Called directly and not through Edit, since without an editor there is no wait in which
    // steps could run.
    g_pProfileEditor = nullptr;
    EXPECT_EQ(RunProfileEditor(&r, true, true, false, &opener_), 0);
    EXPECT_TRUE(opener_.IsWindowVisible());
}

// ---- OK: the checks and what is written --------------------------------------------------

namespace {
// The values the opener's record must hold after an accepted OK. A field given as kAny is not
// compared.
struct Written {
    int privacy, authMode, cipher, securityInfo, group, pairwise, keys;
    std::array<int, 4> wepLengths;
};
// No value in the table's rows is negative, so -1 is free to mean "do not compare".
constexpr int kAny = -1;
// For the refused rows: the test compares the record with its snapshot and returns before it reads
// these.
const Written kNotWritten = {kAny, kAny, kAny, kAny, kAny, kAny, kAny, {kAny, kAny, kAny, kAny}};

// One row of the OK table: a record, how it is opened, what is entered before OK, and either the
// expected message or the expected record. The record is a function so that it is built when the
// test runs. The input and the check may be left out.
struct OkCase {
    const char* name;
    std::function<ProfileRecord()> record;
    const Opener* opener;
    std::function<void(EditorTest&)> input;
    const char* message;  // null: accepted
    Written written;
    std::function<void(const ProfileRecord&)> check;
};

std::vector<OkCase> OkCases()
{
    const std::string hex64(64, 'a');
    return {
        {"OpenDisabled", [] { return Wpa2Record(); }, &kAdd,
         [](EditorTest& t) {
             // Starts from a WPA2 record, so the zeros expected below prove that the old security
             // settings are cleared and not just left unset.
             t.Choose(IDC_AUTH, "Open System");
             t.Choose(IDC_ENCRYPTION, "Disabled");
         },
         nullptr, {0, 0, 0, 0, 0, 0, 0, {kAny, kAny, kAny, kAny}}, nullptr},
        {"OpenWep", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "Open System");
             t.Choose(IDC_ENCRYPTION, "WEP");
             // Typed and not set, so the digits pass through the field's handling of characters.
             // Ten digits make five bytes, the length expected for slot 0.
             t.Type(IDC_WEP_KEY, "0123456789");
             t.Type(IDC_WEP_CONFIRM, "0123456789");
         },
         nullptr, {1, 0, 1, 0, 0, 0, 0, {5, 0, 0, 0}},
         [](const ProfileRecord& r) {
             const uint8_t key[5] = {0x01, 0x23, 0x45, 0x67, 0x89};
             EXPECT_EQ(std::memcmp(r.WepKey[0], key, 5), 0);
         }},
        {"SharedWep104", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "Shared Key");
             // 26 digits make 13 bytes. No encryption is chosen here, yet cipher 1 is expected:
             // Shared Key brings WEP with it.
             t.Pair(IDC_WEP_KEY, IDC_WEP_CONFIRM, "0123456789ABCDEF0123456789");
         },
         nullptr, {1, 1, 1, 0, 0, 0, 0, {13, 0, 0, 0}}, nullptr},
        {"WepPairDiffers", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "Shared Key");
             t.SetText(IDC_WEP_KEY, "0123456789");
             t.SetText(IDC_WEP_CONFIRM, "0123456788");
         },
         "Wireless configuration: Confirm network key does not match !", kNotWritten, nullptr},
        {"WepKeyOfEightDigits", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "Shared Key");
             // The two fields agree, so only the length can be refused: eight digits are neither
             // 10 nor 26.
             t.Pair(IDC_WEP_KEY, IDC_WEP_CONFIRM, "01234567");
         },
         "Wireless configuration: The network password needs to be 40bits", kNotWritten, nullptr},
        {"WepDefaultSlotEmpty", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) { t.Choose(IDC_AUTH, "Shared Key"); },
         "This can be entered as 10 or 26 hexadecimal characters.", kNotWritten, nullptr},
        {"WpaPskTkip", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "WPA-PSK");
             t.Choose(IDC_ENCRYPTION, "TKIP");
             t.Pair(IDC_NETWORK_KEY, IDC_CONFIRM_KEY, "password1");
         },
         nullptr, {1, 2, 2, 2, 0x04, 0x04, 0x04, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) {
             EXPECT_STREQ(r.Passphrase, "password1");
             EXPECT_EQ(r.PassphraseLength, 9);
         }},
        {"Wpa2PskAesOfEight", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "WPA2-PSK");
             t.Choose(IDC_ENCRYPTION, "AES");
             // Eight characters is the shortest passphrase accepted; the next row has seven and is
             // refused.
             t.Pair(IDC_NETWORK_KEY, IDC_CONFIRM_KEY, "12345678");
         },
         nullptr, {1, 3, 3, 2, 0x10, 0x10, 0x40, {kAny, kAny, kAny, kAny}}, nullptr},
        {"PassphraseOfSeven", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "WPA2-PSK");
             t.Pair(IDC_NETWORK_KEY, IDC_CONFIRM_KEY, "1234567");
         },
         "You must set key with 8 characters at least!", kNotWritten, nullptr},
        {"PassphrasePairDiffers", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "WPA2-PSK");
             t.SetText(IDC_NETWORK_KEY, "12345678");
             // The same length as the key and different in the last character only, so neither a
             // length check nor a comparison of beginnings would catch it.
             t.SetText(IDC_CONFIRM_KEY, "12345679");
         },
         "Confirm network key does not match !", kNotWritten, nullptr},
        {"SixtyFourHexDigits", [] { return OpenRecord(); }, &kAdd,
         [hex64](EditorTest& t) {
             t.Choose(IDC_AUTH, "WPA2-PSK");
             t.Pair(IDC_NETWORK_KEY, IDC_CONFIRM_KEY, hex64);
         },
         nullptr, {1, 3, 3, 2, 0x10, 0x10, 0x40, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) {
             // 64 hexadecimal digits are taken as the key itself and not derived from: each pair
             // "aa" becomes one byte 0xAA.
             for (uint8_t b : r.Psk)
                 EXPECT_EQ(b, 0xAA);
             EXPECT_EQ(r.PassphraseLength, 64);
         }},
        {"SixtyFourNotAllHex", [] { return OpenRecord(); }, &kAdd,
         [hex64](EditorTest& t) {
             t.Choose(IDC_AUTH, "WPA2-PSK");
             t.Pair(IDC_NETWORK_KEY, IDC_CONFIRM_KEY, hex64.substr(0, 63) + "g");
             // OK is pressed here as well as by the test, so the refused copy can be looked at in
             // between. Because the editor is still open, the message appears twice, and the
             // search for it accepts that.
             t.Click(IDOK);
             EXPECT_EQ(t.editor_.EditedRecord().PassphraseLength, 64) << "written into the copy before the check";
         },
         "WPA(2)-PSK passphrase invalid: \nPassphrase must be 64 Hexadecimal", kNotWritten, nullptr},
        {"SimpleKeyOfSixtyFive", [] { return SurveyRecord(0x40, 0x10); }, &kSurvey,
         [](EditorTest& t) { t.SetText(IDC_SIMPLE_KEY, std::string(65, 'k')); },
         "STA mode passphrase length invalid: \nKey length can not be more than 64!", kNotWritten, nullptr},
        {"SimpleKeyIsKeyAndConfirmation", [] { return SurveyRecord(0x40, 0x10); }, &kSurvey,
         [](EditorTest& t) { t.SetText(IDC_SIMPLE_KEY, "simple-secret"); },
         nullptr, {1, 3, 3, 2, 0x10, 0x10, 0x40, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) {
             EXPECT_STREQ(r.Passphrase, "simple-secret");
             EXPECT_EQ(r.DefaultKeyId, 0) << "a survey record's index is chosen";
         }},
        {"IeeeVector", [] { return Wpa2Record(); }, &kAdd,
         [](EditorTest& t) {
             // The key is derived from the passphrase and the SSID together, so the known vector
             // fits only with exactly this SSID.
             t.SetText(IDC_SSID, "IEEE");
             t.Pair(IDC_NETWORK_KEY, IDC_CONFIRM_KEY, "password");
         },
         nullptr, {1, 3, 3, 2, 0x10, 0x10, 0x40, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) {
             const uint8_t vector[32] = {0xf4, 0x2c, 0x6f, 0xc5, 0x2d, 0xf0, 0xeb, 0xef, 0x9e, 0xbb, 0x4b,
                                         0x90, 0xb3, 0x8a, 0x5f, 0x90, 0x2e, 0x83, 0xfe, 0x1b, 0x13, 0x5a,
                                         0x70, 0xe2, 0x3a, 0xed, 0x76, 0x2e, 0x97, 0x10, 0xa1, 0x2e};
             EXPECT_EQ(std::memcmp(r.Psk, vector, 32), 0);
             // The test puts this text into each row's record before the edit. A key written past
             // the end of its field could overwrite it.
             EXPECT_STREQ(r.Identity, "bob-identity") << "the key stays inside its field";
         }},
        {"WpaDot1xAtPositionFour", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             // 802.1x with WPA leaves AuthMode at 0 and writes key management 0x02, where WPA-PSK
             // has mode 2 and 0x04. The cipher is 0x04 in both.
             t.Choose(IDC_AUTH, "WPA 802.1x");
             t.Choose(IDC_ENCRYPTION, "TKIP");
             t.Choose(IDC_EAP, "PEAP");
             t.SetText(IDC_IDENTITY, "carol");
         },
         nullptr, {1, 0, 2, 2, 0x04, 0x04, 0x02, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.Use8021X(), 1u);
             EXPECT_EQ(r.Kind8021X(), kKind8021XWpa);
             EXPECT_EQ(r.EapMethod(), kEapPeap);
             EXPECT_STREQ(r.Identity, "carol");
         }},
        {"WepDot1xAtPositionSix", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "WEP 802.1x");
             t.Choose(IDC_EAP, "LEAP");
         },
         nullptr, {1, 2, 1, 2, 0, 0, kAny, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) { EXPECT_EQ(r.Kind8021X(), kKind8021XWep); }},
        {"TtlsWithoutCertificate",
         [] {
             ProfileRecord r = Dot1xRecord(kKind8021XWpa2, kEapTtls);
             // There are two certificates, with indexes 0 and 1, so 5 names none. TTLS needs one
             // and is refused.
             r.CertIndex = 5;
             return r;
         },
         &kEdit, nullptr, "Wireless configuration: Can't find user certificate.", kNotWritten, nullptr},
        {"PeapWithoutCertificate",
         [] {
             ProfileRecord r = Dot1xRecord(kKind8021XWpa2, kEapPeap);
             // The same bad index as for TTLS, but PEAP can do without a certificate: the edit is
             // accepted, and the index is saved as -1 with an empty locator.
             r.CertIndex = 5;
             return r;
         },
         &kEdit, nullptr, nullptr, {1, 1, 3, 2, 0x10, 0x10, 0x20, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) {
             EXPECT_EQ(r.CertIndex, -1);
             EXPECT_EQ(r.UserCertificate[0], '\0');
         }},
        {"TlsWithTheChosenCertificate",
         [] {
             ProfileRecord r = Dot1xRecord(kKind8021XWpa2, kEapTls);
             r.CertIndex = 1;
             return r;
         },
         &kEdit, nullptr, nullptr, {1, 1, 3, 2, 0x10, 0x10, 0x20, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) {
             EXPECT_STREQ(r.UserCertificate, "cert://bob");
             EXPECT_STREQ(r.UserCertText1, "bob");
             EXPECT_STREQ(r.UserCertText2, "Other CA");
         }},
        {"AdHocWpaNoneTkip", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             // Clicking the box rebuilds the authentication list, so it has to come before the
             // choice: "WPA-None" is not among the entries of an infrastructure profile.
             t.Click(IDC_ADHOC);
             EXPECT_EQ(t.Items(IDC_AUTH), (std::vector<std::string>{"Open System", "WPA-None"}));
             t.Choose(IDC_AUTH, "WPA-None");
             t.Choose(IDC_ENCRYPTION, "TKIP");
             t.Pair(IDC_NETWORK_KEY, IDC_CONFIRM_KEY, "adhoc-key");
         },
         nullptr, {1, 3, 2, 2, 0x04, 0x04, 0x40, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) { EXPECT_EQ(r.Infrastructure(), 0u); }},
        {"EmptyProfileName", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) { t.SetText(IDC_PROFILE_NAME, ""); },
         "Wireless configuration: Profile name can not be empty !", kNotWritten, nullptr},
        {"EmptySsidTakesTheName", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             // An empty SSID is filled from the name, cut to the 32 characters an SSID may have:
             // "A profile name of more than 32 c" is exactly 32 long.
             t.SetText(IDC_PROFILE_NAME, "A profile name of more than 32 characters");
             t.SetText(IDC_SSID, "");
         },
         nullptr, {0, 0, 0, kAny, kAny, kAny, kAny, {kAny, kAny, kAny, kAny}},
         [](const ProfileRecord& r) { EXPECT_STREQ(r.Ssid, "A profile name of more than 32 c"); }},
        {"NoEntryForACckmRecord", [] { return Dot1xRecord(kKind8021XWpaCckm, kEapLeap); }, &kEdit,
         [](EditorTest& t) { EXPECT_EQ(t.Chosen(IDC_AUTH), ""); },
         "Wireless configuration: Choose the network authentication first.", kNotWritten, nullptr},
        {"NoEntryForASurveyRule", [] { return SurveyRecord(0x40, 0x10, 0, true); }, &kSurvey,
         [](EditorTest& t) { t.SetText(IDC_SIMPLE_KEY, "whatever-key"); },
         "Choose the network authentication first.", kNotWritten, nullptr},
        {"SimpleWepKeyNotHex", [] { return SurveyRecord(0, 0x02); }, &kSurvey,
         [](EditorTest& t) {
             EXPECT_EQ(t.Text(IDC_SIMPLE_SECURITY), "Open System (WEP)");
             // Ten characters, the right length for a short key, but letters such as h and w are
             // no hexadecimal digits. The refusal uses the message about the length.
             t.SetText(IDC_SIMPLE_KEY, "helloworld");
         },
         kWepLengthText, kNotWritten, nullptr},
        {"SimpleWepKey", [] { return SurveyRecord(0, 0x02); }, &kSurvey,
         [](EditorTest& t) { t.SetText(IDC_SIMPLE_KEY, "a1b2c3d4e5"); },
         nullptr, {1, 0, 1, kAny, kAny, kAny, kAny, {5, 0, 0, 0}}, nullptr},
        {"PastedKeyKeepsOnlyItsDigits", [] { return OpenRecord(); }, &kAdd,
         [](EditorTest& t) {
             t.Choose(IDC_AUTH, "Open System");
             t.Choose(IDC_ENCRYPTION, "WEP");
             // Of the pasted text the dashes, the blank and the letters zz are dropped, which
             // leaves ten digits and so a valid key of five bytes.
             ASSERT_TRUE(SetClipboardText("01-23-45-67-89 zz"));
             ::SendMessageA(t.Handle(IDC_WEP_KEY), WM_PASTE, 0, 0);
             ::SendMessageA(t.Handle(IDC_WEP_CONFIRM), WM_PASTE, 0, 0);
             EXPECT_EQ(t.Text(IDC_WEP_KEY), "0123456789");
         },
         nullptr, {1, 0, 1, kAny, kAny, kAny, kAny, {5, 0, 0, 0}}, nullptr},
        {"DefaultKeyIdSevenShowsKeyZero",
         [] {
             ProfileRecord r = OpenRecord();
             r.SetPrivacy(1);
             r.SetCipher(kFlagCipherWep);
             r.WepKeyLength[0] = 5;
             std::memcpy(r.WepKey[0], "\x11\x22\x33\x44\x55", 5);
             // Only the indexes 0 to 3 have a slot. The editor falls back to slot 0, which the
             // list shows as "1" because it counts from one, and saves 0.
             r.DefaultKeyId = 7;
             return r;
         },
         &kEdit,
         [](EditorTest& t) {
             EXPECT_EQ(t.Text(IDC_WEP_KEY), "1122334455");
             EXPECT_EQ(t.Chosen(IDC_KEY_INDEX), "1");
         },
         nullptr, {1, 0, 1, kAny, kAny, kAny, kAny, {5, 0, 0, 0}},
         [](const ProfileRecord& r) { EXPECT_EQ(r.DefaultKeyId, 0); }},
    };
}

class OkTable : public EditorTest, public testing::WithParamInterface<OkCase> {};
}  // namespace

TEST_P(OkTable, ChecksAndWritesTheSecuritySettings)
{
    const OkCase& c = GetParam();
    ProfileRecord r = c.record();
    // Set before the snapshot is taken, so the refused rows compare it too.
    std::strcpy(r.Identity, "bob-identity");
    const ProfileRecord before = r;
    BYTE result = Edit(r, *c.opener, {[&] {
        if (c.input)
            c.input(*this);
        // An input may already have ended the edit. Pressing OK on a hidden editor would run its
        // handler once more.
        if (editor_.GetStyle() & WS_VISIBLE)
            Click(IDOK);
    }});
    if (c.message) {
        // The 0 comes from the Cancel that Edit adds once the steps are done, as the refused OK
        // itself ends nothing.
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(stillOpen_) << "a failed check leaves the editor open";
        EXPECT_NE(Messages().find(c.message), std::string::npos) << Messages();
        EXPECT_TRUE(SameRecord(r, before)) << "the opener's record is untouched";
        return;
    }
    ASSERT_EQ(result, 1) << Messages();
    EXPECT_TRUE(messages_.empty()) << Messages();
    const Written& w = c.written;
    // Takes the value as long long so that bit fields, 16-bit and 32-bit members can all go
    // through one comparison.
    auto expect = [](int want, long long got, const char* field) {
        if (want != kAny)
            EXPECT_EQ(got, want) << field;
    };
    expect(w.privacy, r.Privacy(), "Privacy");
    expect(w.authMode, r.AuthMode(), "AuthMode");
    expect(w.cipher, r.Cipher(), "Cipher");
    expect(w.securityInfo, r.SecurityInfo, "SecurityInfo");
    expect(w.group, r.GroupCipher, "GroupCipher");
    expect(w.pairwise, r.PairwiseCipher, "PairwiseCipher");
    expect(w.keys, r.KeyManagement, "KeyManagement");
    for (int i = 0; i < 4; ++i)
        expect(w.wepLengths[static_cast<size_t>(i)], r.WepKeyLength[i], "WepKeyLength");
    if (c.check)
        c.check(r);
}

INSTANTIATE_TEST_SUITE_P(Cases, OkTable, testing::ValuesIn(OkCases()),
                         [](const testing::TestParamInfo<OkCase>& info) { return info.param.name; });

TEST_F(EditorTest, AHiddenWpa2PskNetworkIsStillSavedAsWpa2Psk)
{
    // Takes the WPA2 entries out of the list, so nothing is selected. OK must then go by the
    // security of the survey record and not by the empty selection.
    SetSwitch("WPA2_ENABLE", "0");
    ProfileRecord r = SurveyRecord(0x40, 0x10);
    BYTE result = Edit(r, kSurvey, {[&] {
        EXPECT_EQ(Chosen(IDC_AUTH), "");
        SetText(IDC_SIMPLE_KEY, "password123");
        Click(IDOK);
    }});
    ASSERT_EQ(result, 1) << Messages();
    EXPECT_EQ(r.AuthMode(), kAuthWpa2);
    EXPECT_EQ(r.KeyManagement, 0x40);
    EXPECT_STREQ(r.Passphrase, "password123");
}

TEST_F(EditorTest, AnEmptyChannelListKeepsTheRecordsChannel)
{
    // Makes the driver's channel query fail, which leaves the list empty. OK has no selection to
    // read and must not replace channel 11 with a made-up one.
    ASSERT_TRUE(Sim_SetFault("QV_GetChannelList", SIM_FAULT_FAIL, 0, 0));
    ProfileRecord r = OpenRecord();
    r.Channel = 11;
    Edit(r, kAdd, {[&] {
        EXPECT_TRUE(Items(IDC_CHANNEL).empty());
        EXPECT_EQ(Chosen(IDC_CHANNEL), "");
        Click(IDOK);
    }});
    EXPECT_EQ(g_EditorResult, 1);
    EXPECT_EQ(r.Channel, 11);
}

// ---- loading -----------------------------------------------------------------------------

TEST_F(EditorTest, ChannelsAreListedWithTheirFrequencies)
{
    // The third row is the fallback: channel 5 is not offered by the adapter, so the first entry
    // is selected and saved as channel 1. In the texts the number is padded to two places and
    // followed by a blank, as in "6  (" and "11 (".
    struct Case {
        uint16_t channel;
        const char* shown;
        uint16_t saved;
    } cases[] = {{6, "6  (2437MHz)", 6}, {184, "184 (4920MHz)", 184}, {5, "1  (2412MHz)", 1}};
    for (const Case& c : cases) {
        ProfileRecord r = OpenRecord();
        r.Channel = c.channel;
        Edit(r, kAdd, {[&] {
            EXPECT_EQ(Items(IDC_CHANNEL), (std::vector<std::string>{"1  (2412MHz)", "6  (2437MHz)", "11 (2462MHz)",
                                                                      "14 (2484MHz)", "36 (5180MHz)", "184 (4920MHz)"}));
            EXPECT_EQ(Chosen(IDC_CHANNEL), c.shown);
            EXPECT_FALSE(Enabled(IDC_CHANNEL)) << "an infrastructure station keeps the driver's channel";
            Click(IDOK);
        }});
        EXPECT_EQ(r.Channel, c.saved);
    }
}

TEST_F(EditorTest, SwitchesShapeTheAuthenticationList)
{
    struct Case {
        // Of the values tried only "0" hides the WPA2 entries; missing, empty and "2" keep them.
        // The 802.1x entries also go away for a text that is no number, "yes".
        const char* wpa2;  // null: missing
        const char* dot1x;
        // The full list has 7 entries. Hiding WPA2 removes two and leaves 5, hiding 802.1x removes
        // three and leaves 4. Both together leave 3 and not 2, because "WPA2 802.1x" belongs to
        // both groups.
        size_t entries;
        bool wpa2Shown;
    } cases[] = {
        {nullptr, nullptr, 7, true}, {"", "", 7, true},    {"0", nullptr, 5, false},
        {"2", nullptr, 7, true},     {nullptr, "0", 4, true}, {"0", "yes", 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.wpa2 ? c.wpa2 : "missing") << "/" << (c.dot1x ? c.dot1x : "missing"));
        SetSwitch("WPA2_ENABLE", c.wpa2);
        SetSwitch("802_1X_SHOW", c.dot1x);
        ProfileRecord r = OpenRecord();
        Edit(r, kAdd, {[&] {
            std::vector<std::string> items = Items(IDC_AUTH);
            EXPECT_EQ(items.size(), c.entries);
            EXPECT_EQ(std::find(items.begin(), items.end(), "WPA2-PSK") != items.end(), c.wpa2Shown);
            EXPECT_EQ(std::find(items.begin(), items.end(), "WPA CCKM"), items.end());
        }});
    }
}

TEST_F(EditorTest, WithoutTheCertificateSwitchSettingsIsHiddenAndCancelKeepsTheBlock)
{
    // The cast gives both values the same type, since the loop's list cannot be deduced from a
    // bare nullptr and a string.
    for (const char* value : {static_cast<const char*>(nullptr), "1"}) {
        SCOPED_TRACE(value ? value : "missing");
        SetSwitch("CCX_ServerCertificate_SHOW", value);
        ProfileRecord r = Dot1xRecord(kKind8021XWpa2, kEapPeap);
        std::strcpy(r.CaUrl, "ca://Example Root CA");
        std::strcpy(r.ServerNames, "radius.example");
        r.ValidateServer = 1;
        const ProfileRecord before = r;
        Edit(r, kEdit, {[&] {
            EXPECT_EQ(Visible(IDC_CERT_SETTINGS), value != nullptr);
            // With the button hidden the user could not see or change the block, so the copy is
            // opened with it cleared. The comparison after the Cancel shows that the opener's
            // record still has it.
            EXPECT_EQ(editor_.EditedRecord().ValidateServer, value ? 1 : 0);
            EXPECT_EQ(editor_.EditedRecord().ServerNames[0] != '\0', value != nullptr);
        }});
        EXPECT_TRUE(SameRecord(r, before));
    }
}

namespace {
struct SurveyCase {
    const char* name;
    ProfileRecord record;
    const char* auth;
    const char* encryption;
};
class SurveyTable : public EditorTest, public testing::WithParamInterface<SurveyCase> {};
}  // namespace

TEST_P(SurveyTable, OpensWithTheNetworksSecurity)
{
    // A copy, because Edit needs a record it may write to and the parameter is const.
    SurveyCase c = GetParam();
    Edit(c.record, kSurvey, {[&] {
        EXPECT_EQ(Chosen(IDC_AUTH), c.auth);
        EXPECT_EQ(Chosen(IDC_ENCRYPTION), c.encryption);
    }});
}

// The arguments are key management, pairwise cipher and offered combinations. Mixed has the bits
// of both kinds, 0x44 and 0x14, and opens with the stronger WPA2-PSK and AES. The two WPA-PSK rows
// differ only in the offers: 0x02 gives TKIP and 0x40 gives AES.
INSTANTIATE_TEST_SUITE_P(Records, SurveyTable,
                         testing::Values(SurveyCase{"Wpa2PskAesOnly", SurveyRecord(0x40, 0x10), "WPA2-PSK", "AES"},
                                         SurveyCase{"WpaPskTkip", SurveyRecord(0x04, 0x04, 0x02), "WPA-PSK", "TKIP"},
                                         SurveyCase{"WpaPskWithWpa2Offers", SurveyRecord(0x04, 0x04, 0x40), "WPA-PSK",
                                                    "AES"},
                                         SurveyCase{"Mixed", SurveyRecord(0x44, 0x14, 0x66), "WPA2-PSK", "AES"},
                                         SurveyCase{"Open", SurveyRecord(0, 0), "Open System", "Disabled"},
                                         SurveyCase{"Wep", SurveyRecord(0, 0x02), "Open System", "WEP"},
                                         SurveyCase{"AdHocAes", SurveyRecord(0x10, 0x10, 0, true), "WPA-None", "AES"},
                                         SurveyCase{"Wpa8021X", SurveyRecord(0x02, 0x10), "WPA 802.1x", "AES"},
                                         SurveyCase{"Wpa28021XTkip", SurveyRecord(0x20, 0x04), "WPA2 802.1x", "TKIP"}),
                         [](const testing::TestParamInfo<SurveyCase>& info) { return info.param.name; });

TEST_F(EditorTest, MeshModeOffersTheAdHocEntries)
{
    ASSERT_TRUE(Sim_ApplyScenario("[Adapter1]\nMode=mesh\nMeshRole=1\n"));
    // Checks that the driver really reports mesh mode, as otherwise the lists below would be those
    // of a station.
    ASSERT_NE(QV_GetMeshMode(), 0);
    // An infrastructure record whose suites open as WPA-PSK in station mode; in mesh mode the same
    // record gets "WPA-None".
    ProfileRecord r = SurveyRecord(0x04, 0x04);
    Edit(r, kMesh, {[&] {
        EXPECT_EQ(Items(IDC_AUTH), (std::vector<std::string>{"Open System", "WPA-None"}));
        EXPECT_EQ(Chosen(IDC_AUTH), "WPA-None");
    }});
}

TEST_F(EditorTest, AdHocBoxFollowsEachRecord)
{
    // The last 1 repeats the first on purpose: it shows that an ad hoc record does not leave the
    // box ticked for the next one.
    for (unsigned infrastructure : {1u, 0u, 1u}) {
        ProfileRecord r = OpenRecord();
        r.SetInfrastructure(infrastructure);
        Edit(r, kAdd, {[&] {
            EXPECT_EQ(::SendMessageA(Handle(IDC_ADHOC), BM_GETCHECK, 0, 0), infrastructure ? BST_UNCHECKED : BST_CHECKED);
            EXPECT_EQ(Enabled(IDC_CHANNEL), infrastructure == 0);
        }});
    }
}

TEST_F(EditorTest, Dot1xRecordsOpenWithTheirEntry)
{
    // The two CCKM kinds have no entry in the list, so they open with nothing selected.
    struct KindCase {
        unsigned kind;
        const char* auth;
    } kinds[] = {{kKind8021XWpa, "WPA 802.1x"}, {kKind8021XWpa2, "WPA2 802.1x"}, {kKind8021XWep, "WEP 802.1x"},
                 {kKind8021XWpaCckm, ""}, {kKind8021XWpa2Cckm, ""}};
    for (const KindCase& k : kinds) {
        SCOPED_TRACE(k.kind);
        ProfileRecord r = Dot1xRecord(k.kind, kEapGtc);
        Edit(r, kEdit, {[&] { EXPECT_EQ(Chosen(IDC_AUTH), k.auth); }});
    }
}

namespace {
// Which fields each method enables. peapInner is the position in the tunnel list, where 2 is TLS
// and 3 is MSCHAP-V2, and it changes the password field: with TLS inside it is disabled.
struct EapCase {
    const char* name;
    unsigned method, peapInner;
    const char* chosen;
    bool certificate, identity, password, userName, tunnel;
};
class EapTable : public EditorTest, public testing::WithParamInterface<EapCase> {};
}  // namespace

TEST_P(EapTable, EachMethodEnablesItsFields)
{
    const EapCase& m = GetParam();
    ProfileRecord r = Dot1xRecord(kKind8021XWpa2, m.method);
    // Both inner methods are set whatever the outer one is. Only the one that belongs to the
    // method is used; TTLS position 2 is "MSCHAP-V2".
    r.SetPeapInner(m.peapInner);
    r.SetTtlsInner(2);
    Edit(r, kEdit, {[&] {
        EXPECT_EQ(Chosen(IDC_EAP), m.chosen);
        EXPECT_TRUE(Enabled(IDC_EAP));
        EXPECT_EQ(Enabled(IDC_CERT), m.certificate);
        EXPECT_EQ(Enabled(IDC_IDENTITY), m.identity);
        EXPECT_EQ(Enabled(IDC_PASSWORD), m.password);
        EXPECT_EQ(Enabled(IDC_USER_NAME), m.userName);
        EXPECT_EQ(Enabled(IDC_TUNNEL), m.tunnel);
        if (m.method == kEapTtls) {
            EXPECT_EQ(Items(IDC_TUNNEL), (std::vector<std::string>{"CHAP", "MSCHAP", "MSCHAP-V2", "PAP"}));
            EXPECT_EQ(Chosen(IDC_TUNNEL), "MSCHAP-V2");
        }
        if (m.method == kEapPeap)
            EXPECT_EQ(Items(IDC_TUNNEL), (std::vector<std::string>{"MD5", "GTC", "TLS", "MSCHAP-V2"}));
        Click(IDOK);
    }});
    EXPECT_EQ(g_EditorResult, 1) << Messages();
    // MD5 shows why this matters: it has no entry, so the list opens without a selection, and OK
    // must still keep the method instead of writing one from the list.
    EXPECT_EQ(r.EapMethod(), m.method) << "nothing changed keeps the method";
}

INSTANTIATE_TEST_SUITE_P(Methods, EapTable,
                         testing::Values(EapCase{"Md5", kEapMd5, 0, "", false, true, true, false, false},
                                         EapCase{"Gtc", kEapGtc, 0, "GTC", false, true, true, false, false},
                                         EapCase{"Tls", kEapTls, 0, "TLS", true, true, false, false, false},
                                         EapCase{"Leap", kEapLeap, 0, "LEAP", false, true, true, false, false},
                                         EapCase{"Ttls", kEapTtls, 0, "TTLS", true, true, true, true, true},
                                         EapCase{"Peap", kEapPeap, 3, "PEAP", true, true, true, true, true},
                                         EapCase{"PeapWithTls", kEapPeap, 2, "PEAP", true, true, false, true, true}),
                         [](const testing::TestParamInfo<EapCase>& info) { return info.param.name; });

TEST_F(EditorTest, ChoosingATunnelMethodIsStoredAndRedrawsTheFields)
{
    ProfileRecord r = Dot1xRecord(kKind8021XWpa2, kEapPeap);
    r.SetPeapInner(3);
    Edit(r, kEdit, {[&] {
        EXPECT_TRUE(Enabled(IDC_PASSWORD));
        Choose(IDC_TUNNEL, "TLS");
        EXPECT_EQ(editor_.EditedRecord().PeapInner(), 2u);
        EXPECT_FALSE(Enabled(IDC_PASSWORD)) << "PEAP with TLS inside needs no password";
    }});
}

TEST_F(EditorTest, OutsideStationMode8021XFieldsStayDisabled)
{
    g_SwMode = 2;
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        Choose(IDC_AUTH, "WPA 802.1x");
        for (int id : {IDC_EAP, IDC_CERT, IDC_IDENTITY, IDC_PASSWORD, IDC_USER_NAME, IDC_TUNNEL})
            EXPECT_FALSE(Enabled(id)) << id;
        // Disabling the fields does not undo the choice: the copy is marked as 802.1x all the
        // same.
        EXPECT_EQ(editor_.EditedRecord().Use8021X(), 1u);
    }});
}

TEST_F(EditorTest, TheUserCertificateListShowsEachNodesTexts)
{
    const std::string longSubject(255, 's');
    // Applied on top of the running adapter, so the long certificate comes third, after alice and
    // bob. Both texts have 255 characters, to show that the list does not cut them.
    ASSERT_TRUE(Sim_ApplyScenario(("[UserCert3]\nSubject=" + longSubject + "\nIssuer=" + std::string(255, 'i') +
                                   "\nLocator=cert://long\n").c_str()));
    ProfileRecord r = Dot1xRecord(kKind8021XWpa2, kEapTls);
    Edit(r, kEdit, {[&] {
        std::vector<std::string> items = Items(IDC_CERT);
        ASSERT_EQ(items.size(), 3u);
        EXPECT_EQ(items[0], "\"alice\" \"Example Root CA\" ");
        EXPECT_EQ(items[2], "\"" + longSubject + "\" \"" + std::string(255, 'i') + "\" ");
        EXPECT_EQ(Chosen(IDC_CERT), items[0]) << "CertIndex 0";
        Select(IDC_CERT, 2);
        EXPECT_EQ(editor_.EditedRecord().CertIndex, 2);
        // The list shows the whole subject, but the record keeps only 49 characters and the
        // terminator. The certificate is found by its locator, so the cut text does no harm to the
        // saved profile.
        EXPECT_EQ(std::string(editor_.EditedRecord().UserCertText1), std::string(49, 's')) << "cut to the field";
        Click(IDOK);
    }});
    EXPECT_STREQ(r.UserCertificate, "cert://long");
}

TEST_F(EditorTest, WithoutUserCertificatesTheListIsEmptyAndTlsIsRefused)
{
    // Starts the adapter again, this time without the certificates that SetUp gave it. The
    // record's index 0 then points at nothing.
    StartAdapter(kAdapter);
    ProfileRecord r = Dot1xRecord(kKind8021XWpa2, kEapTls);
    Edit(r, kEdit, {[&] {
        EXPECT_TRUE(Items(IDC_CERT).empty());
        EXPECT_EQ(Chosen(IDC_CERT), "");
        Click(IDOK);
    }});
    EXPECT_TRUE(stillOpen_);
    EXPECT_NE(Messages().find("Can't find user certificate."), std::string::npos) << Messages();
}

namespace {
// A pair typed into the key and its confirmation, and whether leaving the slot may store it.
struct KeyPairCase {
    const char* name;
    const char* key;
    const char* confirm;
    bool accepted;
};
class KeyPairTable : public EditorTest, public testing::WithParamInterface<KeyPairCase> {};
}  // namespace

TEST_P(KeyPairTable, AKeyIndexChangeCommitsOnlyAValidPair)
{
    const KeyPairCase& c = GetParam();
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        Choose(IDC_AUTH, "Shared Key");
        // An empty confirmation or key types nothing, so the row "Empty" leaves the slot as it
        // was; that counts as valid.
        Type(IDC_WEP_KEY, c.key);
        Type(IDC_WEP_CONFIRM, c.confirm);
        Select(IDC_KEY_INDEX, 2);
        // Position 2 is the third slot, shown as "3". After a refusal the list goes back to "1",
        // so the index and the texts in the fields still belong together.
        EXPECT_EQ(Chosen(IDC_KEY_INDEX), c.accepted ? "3" : "1");
        EXPECT_EQ(Text(IDC_WEP_KEY), c.accepted ? "" : c.key) << "the chosen slot shows, or the old texts stay";
        if (c.accepted) {
            Select(IDC_KEY_INDEX, 0);
            EXPECT_EQ(Text(IDC_WEP_KEY), c.key) << "the slot kept the key";
        }
    }});
    // Each refusal shows one box; a second one would mean that the change was handled twice.
    EXPECT_EQ(messages_.size(), c.accepted ? 0u : 1u) << Messages();
}

INSTANTIATE_TEST_SUITE_P(
    Pairs, KeyPairTable,
    testing::Values(KeyPairCase{"Empty", "", "", true},
                    KeyPairCase{"TenDigits", "0123456789", "0123456789", true},
                    KeyPairCase{"TwentySixDigits", "0123456789abcdef0123456789", "0123456789abcdef0123456789", true},
                    KeyPairCase{"FiveDigits", "01234", "01234", false},
                    KeyPairCase{"ThirteenDigits", "0123456789abc", "0123456789abc", false},
                    KeyPairCase{"Differing", "0123456789", "0123456780", false}),
    [](const testing::TestParamInfo<KeyPairCase>& info) { return info.param.name; });

TEST_F(EditorTest, PassphraseKeysComeFromTheDriversGenerators)
{
    const char phrase[] = "secret phrase";
    // The short generator fills four keys that lie 16 bytes apart and use 5 bytes each, so slot 2
    // starts at byte 32. The long one makes a single key of 13 bytes, which all four slots share.
    uint8_t keys64[64] = {}, key128[13] = {};
    QV_Passphrase64(phrase, keys64);
    QV_Passphrase128(phrase, key128);
    auto hex = [](const uint8_t* bytes, int n) {
        std::string text;
        // Room for two digits and the terminator. The digits are upper case, as the editor shows
        // them.
        char two[3];
        for (int i = 0; i < n; ++i) {
            std::snprintf(two, sizeof two, "%02X", bytes[i]);
            text += two;
        }
        return text;
    };
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        Choose(IDC_AUTH, "Open System");
        Choose(IDC_ENCRYPTION, "WEP");
        EXPECT_FALSE(Visible(IDC_KEY_LENGTH));
        Click(IDC_PASSPHRASE);
        EXPECT_TRUE(Visible(IDC_KEY_LENGTH));
        EXPECT_TRUE(Visible(IDC_KEY_LENGTH_LABEL));
        EXPECT_TRUE(Enabled(IDC_KEY_TEXT));
        // Keys come from the phrase now, so the key field itself is closed to typing.
        EXPECT_FALSE(Enabled(IDC_WEP_KEY));
        SetText(IDC_KEY_TEXT, phrase);
        std::vector<std::string> slots;
        for (int i = 0; i < 4; ++i) {
            Select(IDC_KEY_INDEX, i);
            slots.push_back(Text(IDC_WEP_KEY));
            // The expected digits are worked out from the driver's own answer, so the test checks
            // which bytes land in which slot and not how the driver makes them.
            EXPECT_EQ(slots.back(), hex(keys64 + 16 * i, 5)) << i;
        }
        // Four equal short keys would let a mistake in the offset go unnoticed.
        EXPECT_NE(slots[0], slots[1]);
        Select(IDC_KEY_LENGTH, 1);
        for (int i = 0; i < 4; ++i) {
            Select(IDC_KEY_INDEX, i);
            EXPECT_EQ(Text(IDC_WEP_KEY), hex(key128, 13)) << i;
        }
        Click(IDOK);
    }});
    ASSERT_EQ(g_EditorResult, 1) << Messages();
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(r.WepKeyLength[i], 13);
        EXPECT_EQ(std::memcmp(r.WepKey[i], key128, 13), 0);
    }
}

TEST_F(EditorTest, KeyLengthStaysShownAcrossTwoViewToggles)
{
    ProfileRecord r = SurveyRecord(0, 0x02);
    Edit(r, kSurvey, {[&] {
        Click(IDC_VIEW_TOGGLE);
        Click(IDC_PASSPHRASE);
        EXPECT_TRUE(Visible(IDC_KEY_LENGTH));
        Click(IDC_VIEW_TOGGLE);
        // The passphrase box is still ticked, but the simple view hides the key length as it hides
        // the other WEP controls. Going back must show it again from the box's state.
        EXPECT_FALSE(Visible(IDC_KEY_LENGTH));
        Click(IDC_VIEW_TOGGLE);
        EXPECT_TRUE(Visible(IDC_KEY_LENGTH));
        EXPECT_TRUE(Visible(IDC_KEY_LENGTH_LABEL));
    }});
}

TEST_F(EditorTest, AsciiEntryWritesTwoDigitsPerByte)
{
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        Choose(IDC_AUTH, "Shared Key");
        Click(IDC_ASCII);
        EXPECT_TRUE(Enabled(IDC_KEY_TEXT));
        // The literal is split because a hexadecimal escape takes in every digit that follows, and
        // A, B and C are digits. The first two bytes lie above 0x7F and would come out as FFFFFF80
        // if they were widened as signed characters.
        SetText(IDC_KEY_TEXT, "\x80\xFF" "ABC");
        EXPECT_EQ(Text(IDC_WEP_KEY), "80FF414243");
        EXPECT_EQ(Text(IDC_WEP_CONFIRM), "80FF414243");
        Click(IDOK);
    }});
    ASSERT_EQ(g_EditorResult, 1) << Messages();
    EXPECT_EQ(std::memcmp(r.WepKey[0], "\x80\xFF" "ABC", 5), 0);
}

// Choosing how a key is entered empties the typed text, which is not typing: the stored keys
// stay shown and are written back as they were.
TEST_F(EditorTest, TheEntryModeBoxesKeepTheStoredWepKeys)
{
    struct Case {
        const char* name;
        std::vector<int> clicks;
    };
    const Case cases[] = {
        {"ASCII", {IDC_ASCII}},
        {"Passphrase", {IDC_PASSPHRASE}},
        {"ASCII then Passphrase", {IDC_ASCII, IDC_PASSPHRASE}},
        {"ASCII on and off", {IDC_ASCII, IDC_ASCII}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRecord r = OpenRecord();
        r.SetPrivacy(1);
        r.SetCipher(kFlagCipherWep);
        r.WepKeyLength[0] = 5;
        std::memcpy(r.WepKey[0], "\x11\x22\x33\x44\x55", 5);
        r.WepKeyLength[1] = 13;
        // Thirteen letters without a terminator, as a key is counted by its length: A to M are the
        // bytes 0x41 to 0x4D.
        std::memcpy(r.WepKey[1], "ABCDEFGHIJKLM", 13);
        r.DefaultKeyId = 0;
        const ProfileRecord before = r;
        Edit(r, kEdit, {[&] {
            for (int id : c.clicks)
                Click(id);
            EXPECT_EQ(Text(IDC_WEP_KEY), "1122334455");
            EXPECT_EQ(Text(IDC_WEP_CONFIRM), "1122334455");
            Select(IDC_KEY_INDEX, 1);
            EXPECT_EQ(Text(IDC_WEP_KEY), "4142434445464748494A4B4C4D");
            // Goes back to the default slot before OK, so that the edit ends with the key index it
            // started with.
            Select(IDC_KEY_INDEX, 0);
            Click(IDOK);
        }});
        EXPECT_EQ(g_EditorResult, 1) << Messages();
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(r.WepKeyLength[i], before.WepKeyLength[i]) << i;
            EXPECT_EQ(std::memcmp(r.WepKey[i], before.WepKey[i], before.WepKeyLength[i]), 0) << i;
        }
    }
}

TEST_F(EditorTest, AStoredPassphraseIsReplacedOnlyByTypingItTwice)
{
    ProfileRecord r = Wpa2Record("stored-secret");
    Edit(r, kEdit, {[&] {
        EXPECT_EQ(Text(IDC_NETWORK_KEY), "stored-secret");
        EXPECT_EQ(::SendMessageA(Handle(IDC_NETWORK_KEY), EM_GETPASSWORDCHAR, 0, 0), '*');
        EXPECT_EQ(::SendMessageA(Handle(IDC_CONFIRM_KEY), EM_GETPASSWORDCHAR, 0, 0), '*');
        // The confirmation is closed while the stored passphrase is shown. Entering the key field
        // empties both fields and opens it, so a new passphrase has to be typed twice.
        EXPECT_FALSE(Enabled(IDC_CONFIRM_KEY));
        ::SetFocus(Handle(IDC_NETWORK_KEY));
        EXPECT_EQ(Text(IDC_NETWORK_KEY), "");
        EXPECT_EQ(Text(IDC_CONFIRM_KEY), "");
        EXPECT_TRUE(Enabled(IDC_CONFIRM_KEY));
    }});
}

TEST_F(EditorTest, LabelsAreGreyOverThePictureAndFieldsKeepTheirBackground)
{
    // hollow says whether the answer is the null brush, which paints nothing and lets the page
    // picture show through. Only the edit field keeps a brush and an opaque background.
    struct Case {
        int id;
        UINT msg;
        bool hollow;
        COLORREF text;
        int mode;
    } cases[] = {
        {IDC_PROFILE_NAME_LABEL, WM_CTLCOLORSTATIC, true, RGB(0x7E, 0x7E, 0x7E), TRANSPARENT},
        {IDC_ASCII, WM_CTLCOLORSTATIC, true, RGB(0x7E, 0x7E, 0x7E), TRANSPARENT},
        {IDC_ADHOC_TEXT, WM_CTLCOLORSTATIC, true, RGB(0x7E, 0x7E, 0x7E), TRANSPARENT},
        {IDC_SIMPLE_SSID, WM_CTLCOLORSTATIC, true, RGB(0x7E, 0x7E, 0x7E), TRANSPARENT},
        {IDC_PROFILE_NAME, WM_CTLCOLOREDIT, false, RGB(0x7E, 0x7E, 0x7E), OPAQUE},
        {IDC_SECURITY_TITLE, WM_CTLCOLORSTATIC, true, RGB(1, 2, 3), TRANSPARENT},
    };
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        for (const Case& c : cases) {
            ColourAnswer answer = AskColours(editor_.m_hWnd, c.msg, Handle(c.id));
            EXPECT_EQ(answer.brush == ::GetStockObject(NULL_BRUSH), c.hollow) << c.id;
            EXPECT_EQ(answer.text, c.text) << c.id;
            EXPECT_EQ(answer.mode, c.mode) << c.id;
        }
    }});
}

// ---- keyboard, cost, and the link thread -------------------------------------------------

TEST_F(EditorTest, EnterAndEscInsideTheHandshakeCloseNothing)
{
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {
                      [&] {
                          // Posted and not sent, so that the keys pass through the message loop of
                          // the wait. That is where a dialog would turn Enter into OK and Esc into
                          // Cancel.
                          for (WPARAM key : {VK_RETURN, VK_ESCAPE})
                              ::PostMessageA(Handle(IDC_SSID), WM_KEYDOWN, key, 0x00010001);
                      },
                      [&] { EXPECT_TRUE(editor_.GetStyle() & WS_VISIBLE); },
                  });
    EXPECT_TRUE(stillOpen_) << "neither key ended the edit";
    EXPECT_EQ(g_EditorResult, 0);
}

// The handshake's wait navigates the editor as a dialog's own loop would.
TEST_F(EditorTest, TabInsideTheHandshakeMovesToTheNextField)
{
    ProfileRecord r = OpenRecord();
    // Lives outside the steps, as the first one fills it and the second one reads it.
    HWND next = nullptr;
    Edit(r, kAdd, {
                      [&] {
                          ::SetFocus(Handle(IDC_SSID));
                          ASSERT_EQ(::GetFocus(), Handle(IDC_SSID));
                          // Asks Windows for the next tab stop before the key is pressed, so a
                          // change of the tab order does not break the test.
                          next = ::GetNextDlgTabItem(editor_.m_hWnd, Handle(IDC_SSID), FALSE);
                          ::PostMessageA(Handle(IDC_SSID), WM_KEYDOWN, VK_TAB, 0x000F0001);
                          ::PostMessageA(Handle(IDC_SSID), WM_KEYUP, VK_TAB, 0xC00F0001);
                      },
                      [&] {
                          // With no other tab stop Windows would return the same field, and the
                          // check below would pass without any move.
                          ASSERT_NE(next, Handle(IDC_SSID));
                          EXPECT_EQ(::GetFocus(), next);
                      },
                  });
    EXPECT_TRUE(stillOpen_);
}

namespace {
// Adds up the kernel and user time of this thread only. The times count in units of 100
// nanoseconds, so 10000 of them make one millisecond.
ULONGLONG ThreadProcessorMs()
{
    FILETIME created, exited, kernel, user;
    ::GetThreadTimes(::GetCurrentThread(), &created, &exited, &kernel, &user);
    auto ticks = [](const FILETIME& t) { return (static_cast<ULONGLONG>(t.dwHighDateTime) << 32) | t.dwLowDateTime; };
    return (ticks(kernel) + ticks(user)) / 10000;
}

// A timer procedure gets no pointer of the caller's, so the measured time and the button to press
// are handed over in globals.
ULONGLONG g_processorMsAtEnd = 0;
HWND g_cancelButton = nullptr;

void CALLBACK MeasureAndCancel(HWND, UINT, UINT_PTR id, DWORD)
{
    ::KillTimer(nullptr, id);
    // Measured before the click, so the cost of closing the editor is not counted.
    g_processorMsAtEnd = ThreadProcessorMs();
    ::SendMessageA(g_cancelButton, BM_CLICK, 0, 0);
}
}  // namespace

TEST_F(EditorTest, AnOpenEditorCostsNoProcessorTime)
{
    // At a quarter of the time scale the 4000 ms below take one real second.
    SetTimeScale(0.25);
    ULONGLONG atStart = 0;
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        // Without this the first painting would fall into the measured time.
        editor_.RedrawWindow(nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);  // its first painting done
        g_cancelButton = Handle(IDC_EDITOR_CANCEL);
        atStart = ThreadProcessorMs();
        // Four seconds on the scale go by in the handshake's own sleep.
        ::SetTimer(nullptr, 0, ScaledMs(4000), MeasureAndCancel);
    }}, {false, false});
    SetTimeScale(1);
    EXPECT_FALSE(stillOpen_);
    // 50 ms in one second allows five percent of a processor, enough for stray messages but not
    // for a wait that keeps polling without sleeping.
    EXPECT_LT(g_processorMsAtEnd - atStart, 50u) << "ms of processor time in one second of waiting";
}

TEST_F(EditorTest, ALostLinkIsRestoredAfterACancelledEdit)
{
    StartAdapter(std::string(kAdapter) +
                 "[Network1]\nSsid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=1\nSecurity=open\n");
    // The same network as in the scenario above, BSSID included, so that it can be brought back
    // after its removal and still match the profile.
    const char cafe[] = "Ssid=CafeOpen\nBssid=00:1A:2B:3C:00:01\nChannel=1\nSecurity=open";
    SetTimeScale(0.001);
    g_OsCode = 109;
    g_OsAtLeastXP = true;
    g_WzcActive = false;
    bIsUnplug = false;
    g_SettleDelay = false;
    g_UseAnySsid = false;  // "Link_ANY_ENABLE" "0": the link thread watches and relinks
    g_LinkGate.SetEvent();
    g_LinkThreadDone.SetEvent();
    // Both are needed: the SSID must be the profile's, and the medium must be reported as
    // connected. The buffers are zeroed, so a state that cannot be read counts as not linked.
    auto linked = [] {
        char ssid[64] = {}, media[8] = {};
        Sim_GetState(0, "link.ssid", ssid, sizeof ssid);
        Sim_GetState(0, "link.media", media, sizeof media);
        return std::string(ssid) == "CafeOpen" && std::string(media) == "1";
    };

    ProfileRecord r = OpenRecord("Cafe", "CafeOpen");
    r.Channel = 1;
    StartLinkProfileThread(&r, 1, r.ProfileName);
    ASSERT_TRUE(WaitFor(linked));
    Edit(r, kEdit, {[&] {
        Sim_RemoveNetwork("00:1A:2B:3C:00:01");
        // The loss has to be seen before the network returns; otherwise the link might never have
        // dropped, and the test would prove nothing.
        EXPECT_TRUE(WaitFor([&] { return !linked(); }));
        Sim_AddNetwork(cafe);
        int rounds = Sim_GetCallCount();
        // Waits until the simulator has counted more than 20 further calls. Without it the next
        // check could pass merely because no time had gone by.
        EXPECT_TRUE(WaitFor([&] { return Sim_GetCallCount() > rounds + 20; }));
        EXPECT_FALSE(linked()) << "no relink while the editor is open";
        // The edit is ended here, so the Cancel that Edit adds finds the editor hidden and does
        // nothing.
        Click(IDC_EDITOR_CANCEL);
    }});
    EXPECT_TRUE(WaitFor(linked, 10000)) << "relinked after the cancel";

    StopLinkProfileThread();
    // The thread has to be finished before the record and the fixture's pages go away, and before
    // the time scale changes under it.
    EXPECT_EQ(::WaitForSingleObject(g_LinkThreadDone, 5000), WAIT_OBJECT_0);
    SetTimeScale(1);
}

TEST_F(EditorTest, AFailedCheckClosesTheProgramsStaleBoxOfTheSameCaption)
{
    // An ordinary window of this process with the caption the editor's own message boxes have. It
    // is not shown, as the search goes by the caption.
    HWND stale = ::CreateWindowA("STATIC", "Wireless configuration", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                 ::GetModuleHandleA(nullptr), nullptr);
    ASSERT_TRUE(stale);
    ProfileRecord r = OpenRecord();
    Edit(r, kAdd, {[&] {
        SetText(IDC_PROFILE_NAME, "");
        Click(IDOK);
    }});
    EXPECT_EQ(messages_.size(), 1u) << Messages();
    // A static control passes WM_CLOSE to the default handling, which destroys the window.
    EXPECT_FALSE(::IsWindow(stale)) << "sent WM_CLOSE before the new message";
}
