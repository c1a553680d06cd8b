// Dialogs: the modal loop with PreTranslateMessage before dialog navigation, how a modal
// dialog ends, modeless OK and Cancel, binding and data exchange, and the templates of a
// resource library.
#include "framework/Afx.h"
#include "tests/framework/FrameworkResources.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
// The application: the resource library is its, and its command map counts help commands.
class TestApp : public CWinApp {
public:
    // The table is static because the caller keeps using the returned pointer after the call, and
    // the entry with id 0 marks its end. The cast to TestApp holds as long as no other application
    // class returns this table.
    const AppCommandEntry* GetCommandMap() const override
    {
        static const AppCommandEntry commands[] = {
            {ID_HELP, [](CWinApp* app) { ++static_cast<TestApp*>(app)->helps; }},
            {0, nullptr},
        };
        return commands;
    }
    int helps = 0;
};
// Shared by all tests of the program, so a test that counts helps sets the counter to zero first,
// and one that sets the resource library clears it again.
TestApp g_testApp;

// Private messages above WM_APP, where they cannot collide with those of the system or its
// controls.
constexpr UINT WM_TEST_DESTROY = WM_APP + 1;
constexpr UINT WM_TEST_END = WM_APP + 2;

// A modal form that runs a script once it is up, and may swallow Esc.
class ScriptedForm : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit ScriptedForm(CWnd* parent = nullptr) : CDialog(IDD_FW_FORM, parent) {}
    // Run inside OnInitDialog, before the form is shown. Scripts therefore mostly post messages or
    // start a timer, which the modal loop handles later.
    std::function<void(ScriptedForm&)> script;
    bool swallowEsc = false;
    // These live in the C++ object and not in the window, so a test can still read them after
    // DoModal has destroyed the window.
    int escSwallowed = 0, cancels = 0, closes = 0, ticks = 0;
    bool visibleAtTick = false;
    // Starts as the opposite of what the test expects, as visibleAtTick does, so a timer that
    // never ticked cannot look like a success.
    bool parentEnabledAtTick = true;

    BOOL OnInitDialog() override
    {
        // The base class goes first so that a script finds the dialog set up.
        CDialog::OnInitDialog();
        if (script)
            script(*this);
        return TRUE;
    }
    BOOL PreTranslateMessage(MSG* msg) override
    {
        // TRUE marks the key as consumed, so dialog navigation never sees it and cannot turn it
        // into IDCANCEL. Only the key press is caught; the release goes on to the base class.
        if (swallowEsc && msg->message == WM_KEYDOWN && msg->wParam == VK_ESCAPE) {
            ++escSwallowed;
            return TRUE;
        }
        return CDialog::PreTranslateMessage(msg);
    }
    void OnCancel() override
    {
        ++cancels;
        CDialog::OnCancel();
    }
    void OnClose()
    {
        ++closes;
        CDialog::OnClose();  // the usual processing turns a close into Cancel
    }
    // Ends once the form shows (or after many ticks).
    void OnTimer(UINT_PTR)
    {
        ++ticks;
        visibleAtTick = IsWindowVisible() != FALSE;
        parentEnabledAtTick = m_pParent && m_pParent->IsWindowEnabled();
        // The tick limit keeps a form that never shows from hanging the test: at 20 ms a tick it
        // gives up after about two seconds, with visibleAtTick still false.
        if (visibleAtTick || ticks > 100) {
            KillTimer(1);
            EndDialog(77);
        }
    }
    LRESULT OnTestDestroy(WPARAM, LPARAM)
    {
        // Destroys the window without EndDialog, so no result was ever set and DoModal has to
        // answer -1.
        DestroyWindow();
        return 0;
    }
    LRESULT OnTestEnd(WPARAM wp, LPARAM)
    {
        // The sender chooses the result of DoModal through wParam, such as the 42 in the table
        // below.
        EndDialog(static_cast<INT_PTR>(wp));
        return 0;
    }
};

BEGIN_MESSAGE_MAP(ScriptedForm, CDialog)
    ON_WM_CLOSE()
    ON_WM_TIMER()
    ON_MESSAGE(WM_TEST_DESTROY, OnTestDestroy)
    ON_MESSAGE(WM_TEST_END, OnTestEnd)
END_MESSAGE_MAP()

void PostEscapeThenClose(ScriptedForm& form)
{
    // The key is posted to the edit field, a child of the form, as real typing would be.
    // PreTranslateMessage of the form must see it although the message is not addressed to the
    // form itself.
    HWND edit = form.GetDlgItem(IDC_FW_TEXT)->m_hWnd;
    ::PostMessageA(edit, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    ::PostMessageA(edit, WM_KEYUP, VK_ESCAPE, 0xC0010001);
    // Posted messages are taken in order, so the close comes after the Esc. If the Esc already
    // ended the dialog, the window is destroyed before the close is handled and closes stays 0.
    form.PostMessage(WM_CLOSE);
}

// The two cases differ in who ends the dialog: with the Esc swallowed it is the close, otherwise
// the Esc itself.
struct EscapeCase {
    const char* name;
    bool swallow;
    int escSwallowed;
    int closes;  // the close came after the Esc only when the Esc ended nothing
};

class ModalEscape : public testing::TestWithParam<EscapeCase> {};
}  // namespace

TEST_P(ModalEscape, PreTranslateMessageSeesEscBeforeDialogNavigationButNotAClose)
{
    const EscapeCase& c = GetParam();
    ScriptedForm form;
    form.swallowEsc = c.swallow;
    form.script = PostEscapeThenClose;
    EXPECT_EQ(form.DoModal(), IDCANCEL);
    EXPECT_EQ(form.escSwallowed, c.escSwallowed);
    EXPECT_EQ(form.closes, c.closes);
    // One cancel in both cases: either Esc becomes IDCANCEL, or the swallowed Esc leaves it to
    // WM_CLOSE, whose usual processing calls OnCancel.
    EXPECT_EQ(form.cancels, 1);
    EXPECT_EQ(form.m_hWnd, nullptr) << "DoModal destroys its window";
}

INSTANTIATE_TEST_SUITE_P(Cases, ModalEscape,
                         testing::Values(EscapeCase{"EscSwallowedCloseEnds", true, 1, 1},
                                         EscapeCase{"EscCancels", false, 0, 0}),
                         [](const testing::TestParamInfo<EscapeCase>& info) { return info.param.name; });

TEST(ModalDialog, EndsWithTheResultOfEndDialogOrMinusOneWhenDestroyed)
{
    struct Case {
        const char* what;
        std::function<void(ScriptedForm&)> script;
        INT_PTR result;
    };
    // The second case ends the dialog before its loop has handled a message, and its result must
    // survive that. The other two end it from inside the loop.
    const Case cases[] = {
        {"EndDialog from a handler", [](ScriptedForm& f) { f.PostMessage(WM_TEST_END, 42); }, 42},
        {"EndDialog in OnInitDialog", [](ScriptedForm& f) { f.EndDialog(5); }, 5},
        {"destroyed", [](ScriptedForm& f) { f.PostMessage(WM_TEST_DESTROY); }, -1},
    };
    for (const Case& c : cases) {
        ScriptedForm form;
        form.script = c.script;
        EXPECT_EQ(form.DoModal(), c.result) << c.what;
        EXPECT_EQ(form.m_hWnd, nullptr) << c.what;
    }
}

TEST(ModalDialog, IsShownOnceItsQueueIsIdleAndDisablesItsParent)
{
    ScriptedForm parent;
    ASSERT_TRUE(parent.Create(IDD_FW_FORM));
    parent.ShowWindow(SW_SHOWNA);
    ScriptedForm form(&parent);
    // The timer starts while the form is still hidden. Its ticks record whether the form has
    // become visible and whether the parent is disabled, then end the dialog with 77.
    form.script = [](ScriptedForm& f) { f.SetTimer(1, 20); };
    EXPECT_EQ(form.DoModal(), 77);
    EXPECT_TRUE(form.visibleAtTick) << "shown when the queue first ran dry";
    EXPECT_FALSE(form.parentEnabledAtTick);
    EXPECT_TRUE(parent.IsWindowEnabled()) << "enabled again at the end";
}

TEST(ModelessDialog, OkAndCancelHideItWithoutEndingIt)
{
    for (UINT command : {IDOK, IDCANCEL}) {
        ScriptedForm form;
        ASSERT_TRUE(form.Create(IDD_FW_FORM));
        EXPECT_FALSE(form.IsModal());
        form.ShowWindow(SW_SHOWNA);
        // Sent and not posted, so the command has been handled when the checks below run. The
        // window must still exist and merely be hidden; ending it is left to the object's owner.
        form.SendMessage(WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
        EXPECT_TRUE(form.IsWindow()) << command;
        EXPECT_FALSE(form.IsWindowVisible()) << command;
    }
}

namespace {
// One of the framework's waits that dispatch messages, wrapped without arguments so that the same
// test can run on each of them.
struct WaitCase {
    const char* name;
    std::function<void()> wait;
};

class DispatchingWait : public testing::TestWithParam<WaitCase> {};
}  // namespace

// A page shown inside an opener's wait has the modal loop's keyboard: its PreTranslateMessage
// sees the keys first, then dialog navigation (here Enter pressing the default button).
TEST_P(DispatchingWait, PreTranslatesLikeTheModalLoop)
{
    ScriptedForm form;
    form.swallowEsc = true;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    form.ShowWindow(SW_SHOWNA);
    HWND text = form.GetDlgItem(IDC_FW_TEXT)->m_hWnd;

    ::PostMessageA(text, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
    // Nothing is dispatched until this call, so the wait itself must pass the posted Esc through
    // PreTranslateMessage. Had it gone straight to dialog navigation, cancels would be 1 and the
    // form hidden.
    GetParam().wait();
    EXPECT_EQ(form.escSwallowed, 1);
    EXPECT_EQ(form.cancels, 0);
    EXPECT_TRUE(form.IsWindowVisible());

    ::PostMessageA(text, WM_KEYDOWN, VK_RETURN, 0x001C0001);
    GetParam().wait();
    EXPECT_FALSE(form.IsWindowVisible()) << "Enter pressed OK, which hides a modeless dialog";
}

INSTANTIATE_TEST_SUITE_P(Waits, DispatchingWait,
                         testing::Values(WaitCase{"PumpMessages", [] { PumpMessages(); }},
                                         WaitCase{"SleepDispatching", [] { SleepDispatching(20); }},
                                         WaitCase{"WaitDispatching", [] {
                                                      // Nobody sets this event, so the wait ends by its
                                                      // timeout of 20 and has to dispatch the posted key
                                                      // in the meantime.
                                                      CEvent never(FALSE, TRUE);
                                                      WaitDispatching(never, 20);
                                                  }}),
                         [](const testing::TestParamInfo<WaitCase>& info) { return info.param.name; });

namespace {
// A form whose members are bound to its controls.
class BoundForm : public CDialog {
public:
    BoundForm() : CDialog(IDD_FW_FORM) {}
    CEdit textControl;
    CComboBox comboControl;
    std::string text = "hello";
    // The rejected texts of NumberExchange must leave this 12 in place, so a change here also
    // changes the expected values of those cases.
    int number = 12;
    int check = 1;
    int combo = 2;

    // The items are added before the base class runs the first exchange, which selects index 2 and
    // needs the item to exist. They go in by control id because comboControl is not bound yet at
    // that point.
    BOOL OnInitDialog() override
    {
        for (const char* item : {"zero", "one", "two"})
            ::SendDlgItemMessageA(m_hWnd, IDC_FW_COMBO, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
        return CDialog::OnInitDialog();
    }
    // One routine serves both directions, and the exchange object knows which one is running. The
    // controls are bound first, and the length check directly follows the field it belongs to.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, IDC_FW_TEXT, textControl);
        DDX_Control(dx, IDC_FW_COMBO, comboControl);
        DDX_Text(dx, IDC_FW_TEXT, text);
        DDV_MaxChars(dx, text, 8);
        DDX_Text(dx, IDC_FW_NUMBER, number);
        DDX_Check(dx, IDC_FW_CHECK, check);
        DDX_CBIndex(dx, IDC_FW_COMBO, combo);
    }
};

// A text typed into the number field, whether the exchange takes it, and the member's value after
// the run.
struct NumberCase {
    const char* name;
    const char* text;
    bool accepted;
    int value;  // what the member holds afterwards
};

class NumberExchange : public testing::TestWithParam<NumberCase> {};
}  // namespace

TEST(DataExchange, BindsControlsAndCarriesValuesBothWays)
{
    BoundForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    EXPECT_EQ(form.textControl.m_hWnd, form.GetDlgItem(IDC_FW_TEXT)->m_hWnd);
    // The handle leads back to the bound member itself, not to a temporary wrapper.
    EXPECT_EQ(CWnd::FromHandlePermanent(form.textControl.m_hWnd), &form.textControl);
    EXPECT_EQ(form.GetDlgItemText(IDC_FW_TEXT), "hello");
    EXPECT_EQ(form.GetDlgItemText(IDC_FW_NUMBER), "12");
    EXPECT_EQ(form.IsDlgButtonChecked(IDC_FW_CHECK), 1u);
    EXPECT_EQ(form.comboControl.GetCurSel(), 2);
    EXPECT_EQ(form.comboControl.GetLBText(1), "one");

    form.SetDlgItemText(IDC_FW_TEXT, "world");
    form.SetDlgItemText(IDC_FW_NUMBER, "-5");
    form.CheckDlgButton(IDC_FW_CHECK, BST_UNCHECKED);
    form.comboControl.SetCurSel(0);
    // TRUE carries the values from the controls to the members, FALSE from the members to the
    // controls.
    EXPECT_TRUE(form.UpdateData(TRUE));
    EXPECT_EQ(form.text, "world");
    EXPECT_EQ(form.number, -5);
    EXPECT_EQ(form.check, 0);
    EXPECT_EQ(form.combo, 0);

    EXPECT_TRUE(form.UpdateData(FALSE)) << "a second run binds nothing twice";
}

TEST_P(NumberExchange, RefusesTextThatIsNoNumberAndKeepsTheValue)
{
    const NumberCase& c = GetParam();
    BoundForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    form.SetDlgItemText(IDC_FW_NUMBER, c.text);
    // Both checks are needed: for "12x" the old value 12 equals the leading digits, so only the
    // result of UpdateData shows that the text was refused.
    EXPECT_EQ(form.UpdateData(TRUE) != FALSE, c.accepted);
    EXPECT_EQ(form.number, c.value);
}

// The text of TooLarge is all digits but exceeds 2147483647, the largest 32-bit int, so it must be
// refused and not wrapped or cut.
INSTANTIATE_TEST_SUITE_P(Texts, NumberExchange,
                         testing::Values(NumberCase{"Plain", "42", true, 42},
                                         NumberCase{"Negative", "-7", true, -7},
                                         NumberCase{"TrailingBlank", "9 ", true, 9},
                                         NumberCase{"Empty", "", false, 12},
                                         NumberCase{"Letters", "12x", false, 12},
                                         NumberCase{"TooLarge", "99999999999", false, 12}),
                         [](const testing::TestParamInfo<NumberCase>& info) { return info.param.name; });

TEST(DataExchange, TooLongTextFailsTheRun)
{
    BoundForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    // 13 characters against the limit of 8 in BoundForm.
    form.SetDlgItemText(IDC_FW_TEXT, "much too long");
    EXPECT_FALSE(form.UpdateData(TRUE));
}

TEST(ResourceModule, TemplatesComeFromTheLibraryStartUpChoseAndElseFromTheProgram)
{
    HMODULE library = ::LoadLibraryA("framework_test_language.dll");
    ASSERT_NE(library, nullptr);
    // While this is set, templates are looked up in the library first. The inner block destroys
    // its dialogs before the library is unset and freed, so no window outlives the module its
    // template came from.
    g_testApp.m_hLangResourceDLL = library;
    {
        ScriptedForm form;
        ASSERT_TRUE(form.Create(IDD_FW_FORM));
        EXPECT_EQ(form.GetWindowText(), "From the library");
        CDialog page(IDD_FW_PAGE);
        EXPECT_TRUE(page.Create(IDD_FW_PAGE, &form)) << "a template the library lacks";
    }
    // Cleared before FreeLibrary, since the form created below would otherwise look for its
    // template in an unloaded module.
    g_testApp.m_hLangResourceDLL = nullptr;
    ::FreeLibrary(library);
    ScriptedForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    EXPECT_EQ(form.GetWindowText(), "From the program");
}

TEST(CommandRouting, HelpAndCommandsNoWindowTakesGoToTheApplication)
{
    ScriptedForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    CDialog page(IDD_FW_PAGE);
    ASSERT_TRUE(page.Create(IDD_FW_PAGE, &form));
    g_testApp.helps = 0;

    HELPINFO info = {sizeof info, HELPINFO_WINDOW, 0, nullptr, 0, {0, 0}};
    EXPECT_TRUE(form.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info)));  // F1
    EXPECT_EQ(g_testApp.helps, 1);
    // The count rises by exactly one, so help asked for on a page reaches the application once and
    // not again through the form that holds the page.
    page.SendMessage(WM_HELP, 0, reinterpret_cast<LPARAM>(&info));  // F1 on a page
    EXPECT_EQ(g_testApp.helps, 2);
    form.SendMessage(WM_COMMAND, ID_HELP);
    EXPECT_EQ(g_testApp.helps, 3);
    // A control's notification is no command: it stays with the dialog.
    form.SendMessage(WM_COMMAND, MAKEWPARAM(ID_HELP, BN_CLICKED), reinterpret_cast<LPARAM>(form.GetDlgItem(IDC_FW_CHECK)->m_hWnd));
    EXPECT_EQ(g_testApp.helps, 3);
    // The table holds ID_HELP alone, so the application must report this command as not handled.
    EXPECT_FALSE(g_testApp.OnCmdMsg(ID_FW_SECOND)) << "not in the application's map";
}
