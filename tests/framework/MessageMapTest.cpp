// The framework's windows by their messages: creation and subclassing, handlers that leave
// cases to the usual processing, reflection to controls, self-deleting windows, posted
// calls, temporary window objects and timers on the time scale.
#include "framework/Afx.h"
#include "tests/framework/FrameworkResources.h"
#include "tests/support/WindowTest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr COLORREF kRed = RGB(255, 0, 0);
constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr COLORREF kBlue = RGB(0, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);

// A top-level window of a registered class with a white background.
class TestWnd : public CWnd {
    DECLARE_MESSAGE_MAP()
public:
    // Visible by default so that the tests can capture what it paints. False means that no window
    // was created, and the tests then stop at once.
    bool Make(DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE)
    {
        const char* cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                              static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
        return CreateEx(0, cls, "Framework test", style, CRect(40, 40, 340, 240), nullptr, 0) != FALSE;
    }

    int created = 0;
    std::vector<UINT> sysCommands;
    bool ownBackground = false;
    int ticks = 0;

    int OnCreate(LPCREATESTRUCTA cs)
    {
        ++created;
        // The result must be passed on: -1 from a WM_CREATE handler would make the creation fail.
        return CWnd::OnCreate(cs);
    }
    // Close is ours; every other system command gets the usual processing.
    void OnSysCommand(UINT id, LPARAM lp)
    {
        // The system uses the low four bits of a system command for itself, so they are masked off
        // before comparing. A minimise that arrives as 0xF022, for example, is recorded as
        // SC_MINIMIZE, 0xF020.
        sysCommands.push_back(id & 0xFFF0);
        if ((id & 0xFFF0) == SC_CLOSE)
            return;
        CWnd::OnSysCommand(id, lp);
    }
    BOOL OnEraseBkgnd(CDC* dc)
    {
        // Without ownBackground the base class fills with the white brush of the window class.
        // Otherwise TRUE tells the system that the background is done, so that it is not erased
        // again.
        if (!ownBackground)
            return CWnd::OnEraseBkgnd(dc);
        CRect r;
        GetClientRect(&r);
        dc->FillSolidRect(r, kBlue);
        return TRUE;
    }
    void OnTimer(UINT_PTR) { ++ticks; }
};

BEGIN_MESSAGE_MAP(TestWnd, CWnd)
    ON_WM_CREATE()
    ON_WM_SYSCOMMAND()
    ON_WM_ERASEBKGND()
    ON_WM_TIMER()
END_MESSAGE_MAP()

struct SysCommandCase {
    const char* name;
    UINT command;
    // SC_CLOSE leaves this true because OnSysCommand returns without calling the base class, so
    // the window neither closes nor changes state.
    bool iconicAfter;
};

class FallThrough : public testing::TestWithParam<SysCommandCase> {};
}  // namespace

TEST(Window, CreatedFromARegisteredClassItsObjectSeesCreation)
{
    TestWnd wnd;
    ASSERT_TRUE(wnd.Make());
    EXPECT_EQ(wnd.created, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(wnd.m_hWnd), &wnd);
    EXPECT_EQ(GetSafeHwnd(&wnd), wnd.m_hWnd);
    EXPECT_EQ(GetSafeHwnd(nullptr), nullptr);
}

TEST_P(FallThrough, HandlerLeavesTheOtherSystemCommandsToTheUsualProcessing)
{
    const SysCommandCase& c = GetParam();
    TestWnd wnd;
    ASSERT_TRUE(wnd.Make());
    // Minimised first so that the command under test has a visible effect or none: a restore
    // brings the window back, while a swallowed close leaves it minimised.
    wnd.SendMessage(WM_SYSCOMMAND, SC_MINIMIZE, 0);
    ASSERT_TRUE(wnd.IsIconic()) << "a minimise reaches the usual processing";
    wnd.SendMessage(WM_SYSCOMMAND, c.command, 0);
    EXPECT_EQ(wnd.IsIconic() != FALSE, c.iconicAfter);
    EXPECT_TRUE(wnd.IsWindow()) << "close is the handler's own: the window stays";
    // The minimise above was recorded too, so the command under test is the last entry.
    EXPECT_EQ(wnd.sysCommands.back(), c.command);
}

INSTANTIATE_TEST_SUITE_P(Commands, FallThrough,
                         testing::Values(SysCommandCase{"Restore", SC_RESTORE, false},
                                         SysCommandCase{"CloseIsSwallowed", SC_CLOSE, true},
                                         SysCommandCase{"MinimiseAgain", SC_MINIMIZE, true}),
                         [](const testing::TestParamInfo<SysCommandCase>& info) { return info.param.name; });

TEST(Window, EraseHandlerPaintsItselfOrLeavesItToTheClassBrush)
{
    TestWnd wnd;
    ASSERT_TRUE(wnd.Make());
    Screenshot usual = CaptureWindow(wnd.m_hWnd);
    EXPECT_EQ(usual.At(10, 10), kWhite) << "the class's brush, through Default()";

    wnd.ownBackground = true;
    // The switch alone repaints nothing; the area must be invalidated for the erase handler to run
    // with its new setting.
    wnd.Invalidate();
    Screenshot own = CaptureWindow(wnd.m_hWnd);
    own.Save("framework_erase_own");
    EXPECT_EQ(own.At(10, 10), kBlue);
}

namespace {
// An edit control subclassed after its creation: it counts the texts it is given and lets
// the original procedure store them.
class CountingEdit : public CEdit {
    DECLARE_MESSAGE_MAP()
public:
    int texts = 0;
    int presubclassed = 0;
    void PreSubclassWindow() override { ++presubclassed; }
    LRESULT OnSetText(WPARAM, LPARAM)
    {
        // Default() hands the message being handled to the edit's original procedure, which stores
        // the text. Its result is returned so that the sender gets the edit's own answer.
        LRESULT result = Default();
        ++texts;
        return result;
    }
};

BEGIN_MESSAGE_MAP(CountingEdit, CEdit)
    ON_MESSAGE(WM_SETTEXT, OnSetText)
END_MESSAGE_MAP()
}  // namespace

TEST(Window, SubclassedControlReachesItsOriginalProcedureUntilUnsubclassed)
{
    TestWnd parent;
    ASSERT_TRUE(parent.Make());
    HWND edit = ::CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 5, 5, 100, 20, parent.m_hWnd, nullptr,
                                  nullptr, nullptr);
    CountingEdit control;
    ASSERT_TRUE(control.SubclassWindow(edit));
    EXPECT_EQ(control.presubclassed, 1);
    // The temporary object fails to attach and is destroyed at once. That must not disturb
    // `control`, which the following lines still find attached.
    EXPECT_FALSE(CountingEdit().SubclassWindow(edit)) << "a window has one object";

    control.SetWindowText("abc");
    EXPECT_EQ(control.texts, 1);
    EXPECT_EQ(control.GetWindowText(), "abc") << "the edit itself stored the text";

    EXPECT_EQ(control.UnsubclassWindow(), edit);
    ::SetWindowTextA(edit, "def");
    // The text set after unsubclassing goes straight to the edit's own procedure, so the count
    // stays at 1.
    EXPECT_EQ(control.texts, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(edit), nullptr);
    EXPECT_TRUE(::IsWindow(edit));
}

TEST(Window, ForeignHandlesGetTemporaryObjectsThatLeaveTheWindowAlone)
{
    HWND foreign = ::CreateWindowExA(0, "STATIC", "x", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    CWnd* temp = CWnd::FromHandle(foreign);
    ASSERT_NE(temp, nullptr);
    EXPECT_EQ(temp->m_hWnd, foreign);
    EXPECT_EQ(CWnd::FromHandle(foreign), temp) << "one object per handle until the loop is idle";
    // A temporary object must not appear in the permanent map, which finds only objects attached
    // to their windows.
    EXPECT_EQ(CWnd::FromHandlePermanent(foreign), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    // Deletes the temporary objects, so `temp` must not be used after this line. Only the C++
    // object goes; the window remains and the test destroys it itself.
    AfxDeleteTempMap();
    EXPECT_TRUE(::IsWindow(foreign));
    ::DestroyWindow(foreign);
}

namespace {
// A label that draws its own colours, a button that draws itself and a check box that
// handles its own click, in a form whose colour handler may change what the label chose.
class ColourLabel : public CStatic {
    DECLARE_MESSAGE_MAP()
public:
    // Belongs to the label and is only lent to whoever asks for colours, so it has to live as long
    // as the control is painted.
    CBrush brush{kRed};
    // Answers the colour message that the parent sends back to the control. The text colour is set
    // on the device context, the background is the returned brush, and the kind is kept for the
    // tests to compare.
    HBRUSH CtlColor(CDC* dc, UINT kind)
    {
        lastKind = kind;
        dc->SetTextColor(kGreen);
        return brush;
    }
    // 99 is none of the CTLCOLOR kinds, so a handler that never ran cannot match an expected one.
    UINT lastKind = 99;
};

BEGIN_MESSAGE_MAP(ColourLabel, CStatic)
    ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

class DrawnButton : public CButton {
public:
    int drawn = 0;
    // Fills the whole item with green, which lets a test recognise the drawing from a single
    // pixel.
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        ++drawn;
        CDC dc(item->hDC);
        dc.FillSolidRect(item->rcItem, kGreen);
    }
};

class ClickingCheck : public CButton {
    DECLARE_MESSAGE_MAP()
public:
    bool passOn = false;
    int clicks = 0;
    // The result decides the route: TRUE ends the notification at the control, FALSE lets the
    // parent's own handler have it as well.
    BOOL OnClicked()
    {
        ++clicks;
        return passOn ? FALSE : TRUE;
    }
};

BEGIN_MESSAGE_MAP(ClickingCheck, CButton)
    ON_CONTROL_REFLECT_EX(BN_CLICKED, OnClicked)
END_MESSAGE_MAP()

class ReflectingForm : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    ReflectingForm() : CDialog(IDD_FW_FORM) {}
    ColourLabel label;
    DrawnButton drawn;
    ClickingCheck check;
    bool overrideText = false;
    int parentClicks = 0;

    // Binding gives each of these controls a C++ object for reflected messages to reach.
    // IDC_FW_TEXT is left unbound on purpose of comparison: it must get the usual colours.
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Control(dx, IDC_FW_LABEL, label);
        DDX_Control(dx, IDC_FW_DRAWN, drawn);
        DDX_Control(dx, IDC_FW_CHECK, check);
    }
    // The control's colours first, then the form's own text colour when asked for.
    HBRUSH OnCtlColor(CDC* dc, CWnd* control, UINT kind)
    {
        // The base class lets the control answer first. This order makes the form's text colour
        // win when overrideText is set, while the brush chosen by the control is returned
        // unchanged.
        HBRUSH brush = CDialog::OnCtlColor(dc, control, kind);
        if (overrideText && control->GetDlgCtrlID() == IDC_FW_LABEL)
            dc->SetTextColor(kBlue);
        return brush;
    }
    void OnCheck() { ++parentClicks; }
};

BEGIN_MESSAGE_MAP(ReflectingForm, CDialog)
    ON_WM_CTLCOLOR()
    ON_BN_CLICKED(IDC_FW_CHECK, OnCheck)
END_MESSAGE_MAP()

// What the form answers a colour message about one of its controls.
ColourAnswer AskFormColours(CWnd& form, UINT msg, int id)
{
    return AskColours(form.m_hWnd, msg, form.GetDlgItem(id)->m_hWnd);
}
}  // namespace

TEST(Reflection, ColourMessagesReachTheControlThroughTheParentsHandler)
{
    ReflectingForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    ColourAnswer label = AskFormColours(form, WM_CTLCOLORSTATIC, IDC_FW_LABEL);
    EXPECT_EQ(label.brush, static_cast<HBRUSH>(form.label.brush));
    EXPECT_EQ(label.text, kGreen);
    EXPECT_EQ(form.label.lastKind, static_cast<UINT>(CTLCOLOR_STATIC));

    form.overrideText = true;
    label = AskFormColours(form, WM_CTLCOLORSTATIC, IDC_FW_LABEL);
    EXPECT_EQ(label.brush, static_cast<HBRUSH>(form.label.brush)) << "the control's brush stays";
    EXPECT_EQ(label.text, kBlue) << "the parent sets its colour after the control";

    ColourAnswer edit = AskFormColours(form, WM_CTLCOLOREDIT, IDC_FW_TEXT);
    EXPECT_NE(edit.brush, static_cast<HBRUSH>(form.label.brush)) << "an unbound control keeps the usual colours";
    EXPECT_NE(edit.brush, nullptr);
}

TEST(Reflection, OneHandlerServesEveryColourMessageWithItsKind)
{
    ReflectingForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    // Runs in step with kinds below: entry i there is the kind that message i must arrive with. A
    // new message needs an entry in both and a higher loop limit.
    const UINT messages[] = {WM_CTLCOLOREDIT, WM_CTLCOLORLISTBOX, WM_CTLCOLORBTN,
                             WM_CTLCOLORDLG,  WM_CTLCOLORSCROLLBAR, WM_CTLCOLORSTATIC};
    const UINT kinds[] = {CTLCOLOR_EDIT, CTLCOLOR_LISTBOX, CTLCOLOR_BTN, CTLCOLOR_DLG, CTLCOLOR_SCROLLBAR,
                          CTLCOLOR_STATIC};
    for (int i = 0; i < 6; ++i) {
        // The label is asked each time, whatever type of control the message is meant for, so only
        // the message can determine the kind that is recorded.
        ColourAnswer answer = AskFormColours(form, messages[i], IDC_FW_LABEL);
        EXPECT_EQ(answer.brush, static_cast<HBRUSH>(form.label.brush)) << messages[i];
        EXPECT_EQ(form.label.lastKind, kinds[i]);
    }
}

TEST(Reflection, ColourMessagesReachTheControlWhenTheParentHasNoHandler)
{
    // Has no message map of its own, so the reflection has to come from the usual processing in
    // CDialog. ReflectingForm above reaches it through its handler instead.
    class PlainForm : public CDialog {
    public:
        PlainForm() : CDialog(IDD_FW_FORM) {}
        ColourLabel label;
        void DoDataExchange(CDataExchange* dx) override { DDX_Control(dx, IDC_FW_LABEL, label); }
    } form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    ColourAnswer answer = AskFormColours(form, WM_CTLCOLORSTATIC, IDC_FW_LABEL);
    EXPECT_EQ(answer.brush, static_cast<HBRUSH>(form.label.brush));
    EXPECT_EQ(answer.text, kGreen);
}

TEST(Reflection, AnOwnerDrawnButtonDrawsItself)
{
    ReflectingForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    form.ShowWindow(SW_SHOWNA);
    Screenshot shot = CaptureWindow(form.m_hWnd);
    shot.Save("framework_reflected_drawing");
    CRect r;
    form.drawn.GetWindowRect(&r);
    // GetWindowRect answers in screen coordinates, which are turned into the form's client
    // coordinates before a pixel of the shot is looked up.
    form.ScreenToClient(&r);
    EXPECT_GT(form.drawn.drawn, 0);
    // The middle of the button, away from its edges, shows the green that DrawItem filled in.
    EXPECT_EQ(shot.At(r.left + r.Width() / 2, r.top + r.Height() / 2), kGreen);
}

TEST(Reflection, ANotificationGoesToTheControlFirstAndOnlyOnWhenItSaysSo)
{
    for (bool passOn : {false, true}) {
        ReflectingForm form;
        ASSERT_TRUE(form.Create(IDD_FW_FORM));
        form.check.passOn = passOn;
        // BM_CLICK makes the button notify its parent as a real click would. The parent offers
        // that notification to the control before looking at its own map, so clicks is 1 in both
        // rounds.
        form.check.SendMessage(BM_CLICK);
        EXPECT_EQ(form.check.clicks, 1);
        EXPECT_EQ(form.parentClicks, passOn ? 1 : 0) << "passOn " << passOn;
    }
}

namespace {
// Commands, control notifications and WM_NOTIFY codes of id ranges, and a notification's
// result handed back to its sender.
class RangeForm : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    RangeForm() : CDialog(IDD_FW_FORM) {}
    std::vector<UINT> commands, changes, notes;
    void OnCommandRange(UINT id) { commands.push_back(id); }
    void OnChangeRange(UINT id) { changes.push_back(id); }
    // Writes a result that depends on the id, so the test can tell that this very call was
    // answered: id 1004 gives 2004.
    void OnNotifyRange(UINT id, NMHDR*, LRESULT* result)
    {
        notes.push_back(id);
        *result = 1000 + id;
    }
    void OnCustom(NMHDR*, LRESULT* result) { *result = CDRF_NOTIFYITEMDRAW; }
};

// Both ends of a range belong to it. The label's id 1004 also lies inside the NM_CLICK range, but
// its custom draw entry has another code, so the two do not compete.
BEGIN_MESSAGE_MAP(RangeForm, CDialog)
    ON_COMMAND_RANGE(40001, 40003, OnCommandRange)
    ON_CONTROL_RANGE(EN_CHANGE, IDC_FW_TEXT, IDC_FW_NUMBER, OnChangeRange)
    ON_NOTIFY_RANGE(NM_CLICK, 1000, 1009, OnNotifyRange)
    ON_NOTIFY(NM_CUSTOMDRAW, IDC_FW_LABEL, OnCustom)
END_MESSAGE_MAP()

LRESULT SendNotify(CWnd& to, UINT_PTR id, UINT code)
{
    // The window in the header is the label every time, while the id is the caller's. A test can
    // thus try ids that no control has, such as 1010.
    NMHDR hdr = {to.GetDlgItem(IDC_FW_LABEL)->m_hWnd, id, code};
    return to.SendMessage(WM_NOTIFY, id, reinterpret_cast<LPARAM>(&hdr));
}
}  // namespace

TEST(MessageMap, RangesTakeTheirIdsAndANotificationsResultGoesBack)
{
    RangeForm form;
    ASSERT_TRUE(form.Create(IDD_FW_FORM));
    // The two ends of the range and the nearest id outside each end, so a bound that is off by one
    // shows up in the list.
    for (UINT id : {39999u, 40001u, 40003u, 40004u})
        form.SendMessage(WM_COMMAND, id, 0);
    EXPECT_EQ(form.commands, (std::vector<UINT>{40001, 40003}));

    // An edit control notifies its parent with EN_CHANGE when its text is set, so no typing is
    // needed. The recorded ids also show the order of the changes.
    form.SetDlgItemText(IDC_FW_TEXT, "a");
    form.SetDlgItemText(IDC_FW_NUMBER, "1");
    EXPECT_EQ(form.changes, (std::vector<UINT>{IDC_FW_TEXT, IDC_FW_NUMBER}));

    EXPECT_EQ(SendNotify(form, 1004, NM_CLICK), 2004);
    EXPECT_EQ(SendNotify(form, 1010, NM_CLICK), 0) << "outside the range";
    EXPECT_EQ(SendNotify(form, 1004, NM_DBLCLK), 0) << "another code";
    // Only the first of the three calls matched in both id and code, so the other two must have
    // left no entry.
    EXPECT_EQ(form.notes, (std::vector<UINT>{1004}));
    EXPECT_EQ(SendNotify(form, IDC_FW_LABEL, NM_CUSTOMDRAW), CDRF_NOTIFYITEMDRAW)
        << "a dialog's notification result reaches the control";
}

namespace {
// A window object that belongs to its window: it must be made with new, and no one else may delete
// it. The counter lets the test see the deletion without touching the object.
class SelfDeleting : public CWnd {
public:
    static int alive;
    SelfDeleting() { ++alive; }
    ~SelfDeleting() override { --alive; }
    void PostNcDestroy() override
    {
        EXPECT_EQ(m_hWnd, nullptr) << "the object no longer has a window";
        // Has to be the last statement, since no member may be used once the object is gone.
        // PostNcDestroy is the place for it because no further message of the window follows.
        delete this;
    }
};
int SelfDeleting::alive = 0;
}  // namespace

TEST(Window, AWindowThatOwnsItselfIsDeletedWithItsWindow)
{
    for (bool withParent : {false, true}) {
        TestWnd parent;
        ASSERT_TRUE(parent.Make());
        // The test never deletes this object; destroying its window, directly or through the
        // parent, does.
        auto* wnd = new SelfDeleting;
        const char* cls = AfxRegisterWndClass(0);
        DWORD style = withParent ? WS_CHILD | WS_VISIBLE : WS_POPUP;
        ASSERT_TRUE(wnd->CreateEx(0, cls, "", style, CRect(0, 0, 20, 20), withParent ? &parent : nullptr, 1));
        ASSERT_EQ(SelfDeleting::alive, 1);
        // Destroying the parent also destroys its child windows, so the child must delete itself
        // although nobody called its own DestroyWindow.
        if (withParent)
            parent.DestroyWindow();
        else
            wnd->DestroyWindow();
        EXPECT_EQ(SelfDeleting::alive, 0) << (withParent ? "destroyed with its parent" : "destroyed itself");
    }
}

TEST(PostedCall, RunsOnTheWindowsThread)
{
    TestWnd wnd;
    ASSERT_TRUE(wnd.Make());
    // 0 stands for not run yet, as it is no valid thread id. It is atomic, like posted, because
    // two threads are involved.
    std::atomic<DWORD> ranOn{0};
    std::atomic<bool> posted{false};
    std::thread worker([&] {
        posted = wnd.PostCall([&] { ranOn = ::GetCurrentThreadId(); });
    });
    // The worker has ended before this thread dispatches messages again, so PostCall must return
    // without waiting for the call to run. The call can then only run during WaitFor below.
    worker.join();
    ASSERT_TRUE(posted);
    ASSERT_TRUE(WaitFor([&] { return ranOn != 0; }));
    EXPECT_EQ(ranOn, ::GetCurrentThreadId());
}

TEST(PostedCall, IsDroppedWhenTheWindowGoesFirst)
{
    // The use count shows whether the queued function still exists: each copy of the lambda holds
    // one more reference, so 2 means the test's own and the queued one.
    auto token = std::make_shared<int>(0);
    {
        TestWnd wnd;
        ASSERT_TRUE(wnd.Make());
        ASSERT_TRUE(wnd.PostCall([token] { ++*token; }));
        EXPECT_EQ(token.use_count(), 2);
        wnd.DestroyWindow();
    }
    // Gives a call that was wrongly left in the queue the chance to run before the token is
    // checked.
    Settle();
    EXPECT_EQ(*token, 0) << "it never ran";
    EXPECT_EQ(token.use_count(), 1) << "and was freed";
    // Without a window the call is refused, and the function passed in must be freed as well,
    // which the use count of 1 confirms.
    EXPECT_FALSE(CWnd::PostCall(nullptr, [token] { ++*token; }));
    EXPECT_EQ(token.use_count(), 1);
}

TEST(Timer, PeriodsRunOnTheTimeScale)
{
    TestWnd wnd;
    ASSERT_TRUE(wnd.Make());
    SetTimeScale(0.01);
    wnd.SetTimer(7, 10000);  // 100 ms of real time
    // The result is stored and not asserted at once, so that the clean-up below runs in either
    // case.
    bool ticked = WaitFor([&] { return wnd.ticks > 0; }, 3000);
    // The time scale holds for the whole program, so it goes back to 1 before the check, or later
    // tests would run on the short scale.
    SetTimeScale(1);
    wnd.KillTimer(7);
    EXPECT_TRUE(ticked) << "a 10 s timer ticked within 3 s on a scale of 0.01";
}
