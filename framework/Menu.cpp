// Menus, and the owner-drawn BCMenu.
#include "framework/Menu.h"

#include "framework/Afx.h"

#include <algorithm>
#include <mutex>
#include <set>

// ---- CMenu --------------------------------------------------------------------------

bool CMenu::LoadMenu(UINT id)
{
    HMENU menu = ::LoadMenuA(AfxGetResourceHandle(), MAKEINTRESOURCEA(id));
    if (!menu && AfxGetResourceHandle() != AfxGetInstanceHandle())
        menu = ::LoadMenuA(AfxGetInstanceHandle(), MAKEINTRESOURCEA(id));
    // When neither module has the menu, Attach is not reached and the menu held so far stays.
    return menu && Attach(menu);
}

bool CMenu::CreatePopupMenu()
{
    HMENU menu = ::CreatePopupMenu();
    return menu && Attach(menu);
}

bool CMenu::DestroyMenu()
{
    // The wrappers refer to sub-menus that go with this menu, so pointers from GetSubMenu are
    // invalid from here on.
    m_subMenus.clear();
    if (!m_hMenu)
        return false;
    // A menu that is not owned is only let go, and that counts as success.
    bool destroyed = !m_bOwned || ::DestroyMenu(m_hMenu) != FALSE;
    m_hMenu = nullptr;
    m_bOwned = false;
    return destroyed;
}

bool CMenu::Attach(HMENU menu, bool owned)
{
    DestroyMenu();
    m_hMenu = menu;
    m_bOwned = owned;
    return menu != nullptr;
}

HMENU CMenu::Detach()
{
    m_subMenus.clear();
    HMENU menu = m_hMenu;
    m_hMenu = nullptr;
    m_bOwned = false;
    return menu;
}

std::unique_ptr<CMenu> CMenu::WrapSubMenu(HMENU menu)
{
    auto wrapper = std::make_unique<CMenu>();
    wrapper->Attach(menu, false);  // destroyed with its parent menu
    return wrapper;
}

CMenu* CMenu::GetSubMenu(int position)
{
    HMENU sub = ::GetSubMenu(m_hMenu, position);
    if (!sub)
        return nullptr;
    // One wrapper per sub-menu handle: repeated calls return the same pointer, which lasts until
    // this menu is destroyed, detached or given another handle.
    for (auto& wrapper : m_subMenus) {
        if (wrapper->m_hMenu == sub)
            return wrapper.get();
    }
    m_subMenus.push_back(WrapSubMenu(sub));
    return m_subMenus.back().get();
}

std::string CMenu::GetMenuString(UINT item, UINT flags) const
{
    // Longer text is cut to 255 characters.
    char text[256] = {};
    int length = ::GetMenuStringA(m_hMenu, item, text, sizeof text, flags);
    return std::string(text, static_cast<size_t>(length > 0 ? length : 0));
}

bool CMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    return ::AppendMenuA(m_hMenu, flags, id, text) != FALSE;
}

bool CMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR id, const char* text)
{
    return ::ModifyMenuA(m_hMenu, item, flags, id, text) != FALSE;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* exclude)
{
    TPMPARAMS params = {};
    params.cbSize = sizeof params;
    if (exclude)
        params.rcExclude = *exclude;
    return ::TrackPopupMenuEx(m_hMenu, flags, x, y, GetSafeHwnd(owner), exclude ? &params : nullptr);
}

// ---- BCMenu -------------------------------------------------------------------------

struct BCMenu::Item {
    // The outermost menu, which owns this item and lends its font for measuring and drawing.
    BCMenu* root;
    // The label, optionally followed by a tab and the shortcut text.
    std::string text;
};

namespace {
// Every live item, so that the drawing messages touch only items of ours.
std::mutex g_itemsLock;
std::set<const BCMenu::Item*>& LiveItems()
{
    // Never deleted, so a menu destroyed late in program exit still finds the set.
    static auto& items = *new std::set<const BCMenu::Item*>;
    return items;
}

BCMenu::Item* LiveItem(ULONG_PTR data)
{
    auto* item = reinterpret_cast<BCMenu::Item*>(data);
    std::lock_guard<std::mutex> lock(g_itemsLock);
    // The pointer is compared as a value and not followed until found, because the item data of a
    // foreign owner-drawn menu can be anything.
    return item && LiveItems().count(item) ? item : nullptr;
}

constexpr int kTextLeft = 22;  // room for the check mark
constexpr int kTextRight = 16;
}  // namespace

// A menu made on its own is its own root; sub-menu wrappers receive the outermost one, so items
// and font are kept once for the tree.
BCMenu::BCMenu() : m_pRoot(this) {}
BCMenu::BCMenu(BCMenu* root) : m_pRoot(root) {}

BCMenu::~BCMenu()
{
    {
        // Items leave the live set before their memory goes, so a late drawing message finds
        // nothing. The block ends the lock before DestroyMenu, as LiveItem takes the same
        // non-recursive mutex.
        std::lock_guard<std::mutex> lock(g_itemsLock);
        for (auto& item : m_items)
            LiveItems().erase(item.get());
    }
    DestroyMenu();
    if (m_hFont)
        ::DeleteObject(m_hFont);
}

BCMenu::Item* BCMenu::NewItem(const char* text)
{
    auto item = std::make_unique<Item>();
    item->root = m_pRoot;
    item->text = text ? text : "";
    Item* raw = item.get();
    // Stored with the root even when a sub-menu wrapper asks: the wrapper can be dropped while the
    // menu still holds the pointer as item data.
    m_pRoot->m_items.push_back(std::move(item));
    std::lock_guard<std::mutex> lock(g_itemsLock);
    LiveItems().insert(raw);
    return raw;
}

std::unique_ptr<CMenu> BCMenu::WrapSubMenu(HMENU menu)
{
    // Shares this menu's root, so FindItem accepts the same items through the wrapper as through
    // the top menu.
    std::unique_ptr<BCMenu> wrapper(new BCMenu(m_pRoot));
    wrapper->Attach(menu, false);
    return wrapper;
}

void BCMenu::MakeOwnerDrawn(HMENU menu)
{
    int count = ::GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        char text[256] = {};
        // Built afresh for each item, because the query overwrites cch with the length of the text
        // it found.
        MENUITEMINFOA info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STRING | MIIM_SUBMENU;
        info.dwTypeData = text;
        info.cch = sizeof text - 1;
        if (!::GetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &info))
            continue;
        // Comes before the type test, so that sub-menus below bitmap or already owner-drawn
        // entries are visited too.
        if (info.hSubMenu)
            MakeOwnerDrawn(info.hSubMenu);
        // Skipping owner-drawn entries makes a second pass over the same menu harmless: they keep
        // the Item they have.
        if (info.fType & (MFT_SEPARATOR | MFT_OWNERDRAW | MFT_BITMAP))
            continue;
        Item* item = NewItem(text);
        MENUITEMINFOA change = {};
        change.cbSize = sizeof change;
        change.fMask = MIIM_FTYPE | MIIM_DATA;
        change.fType = (info.fType & ~MFT_STRING) | MFT_OWNERDRAW;
        change.dwItemData = reinterpret_cast<ULONG_PTR>(item);
        ::SetMenuItemInfoA(menu, static_cast<UINT>(i), TRUE, &change);
    }
}

bool BCMenu::LoadMenu(UINT id)
{
    if (!CMenu::LoadMenu(id))
        return false;
    MakeOwnerDrawn(m_hMenu);
    return true;
}

BCMenu::Item* BCMenu::FindItem(UINT item, UINT flags) const
{
    MENUITEMINFOA info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_DATA | MIIM_FTYPE;
    if (!::GetMenuItemInfoA(m_hMenu, item, (flags & MF_BYPOSITION) != 0, &info) || !(info.fType & MFT_OWNERDRAW))
        return nullptr;
    Item* found = LiveItem(info.dwItemData);
    // An item of another menu tree is treated as not found, so its text is neither returned nor
    // changed from here.
    return found && found->root == m_pRoot ? found : nullptr;
}

std::string BCMenu::GetMenuString(UINT item, UINT flags) const
{
    if (const Item* found = FindItem(item, flags))
        return found->text;
    return CMenu::GetMenuString(item, flags);
}

bool BCMenu::AppendMenu(UINT flags, UINT_PTR id, const char* text)
{
    if (flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))
        return CMenu::AppendMenu(flags, id, text);
    // For a popup, id is the handle of the sub-menu, whose entries are converted before it is hung
    // in.
    if (flags & MF_POPUP)
        MakeOwnerDrawn(reinterpret_cast<HMENU>(id));
    Item* item = NewItem(text);
    // With MF_OWNERDRAW the last argument is the item data and not a string, so the Item pointer
    // travels in its place.
    return ::AppendMenuA(m_hMenu, (flags & ~MF_STRING) | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(item)) != FALSE;
}

bool BCMenu::ModifyMenu(UINT item, UINT flags, UINT_PTR id, const char* text)
{
    if (flags & (MF_SEPARATOR | MF_BITMAP | MF_OWNERDRAW))
        return CMenu::ModifyMenu(item, flags, id, text);
    // An Item found is reused, so changing a text again and again does not lengthen the root's
    // list.
    Item* found = FindItem(item, flags);
    if (!found)
        found = NewItem(text);
    else
        found->text = text ? text : "";
    return ::ModifyMenuA(m_hMenu, item, (flags & ~MF_STRING) | MF_OWNERDRAW, id, reinterpret_cast<LPCSTR>(found)) !=
           FALSE;
}

HFONT BCMenu::MenuFont()
{
    BCMenu* root = m_pRoot;
    // Made on first use and kept by the root until its destructor. The stock font below is not
    // stored, so a failed creation is tried again next time.
    if (!root->m_hFont) {
        NONCLIENTMETRICSW metrics = {};
        metrics.cbSize = sizeof metrics;
        if (::SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
            root->m_hFont = ::CreateFontIndirectW(&metrics.lfMenuFont);
    }
    return root->m_hFont ? root->m_hFont : static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT));
}

void BCMenu::MeasureItem(LPMEASUREITEMSTRUCT measure)
{
    const Item* item = LiveItem(measure->itemData);
    std::string text = item ? item->text : std::string();
    // The tab becomes one blank so that a single line measures label and shortcut together;
    // DrawItem puts them at opposite ends.
    std::replace(text.begin(), text.end(), '\t', ' ');
    HDC dc = ::GetDC(nullptr);
    HGDIOBJ old = ::SelectObject(dc, MenuFont());
    RECT r = {0, 0, 0, 0};
    ::DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_CALCRECT);
    ::SelectObject(dc, old);
    ::ReleaseDC(nullptr, dc);
    // Text of 100 by 15 pixels gives a width of 22 + 100 + 16 = 138. With a check mark 15 high,
    // the height is the larger of 15 + 6 and 15 + 4, so 21.
    measure->itemWidth = static_cast<UINT>(kTextLeft + r.right + kTextRight);
    measure->itemHeight = static_cast<UINT>(std::max<LONG>(r.bottom + 6, ::GetSystemMetrics(SM_CYMENUCHECK) + 4));
}

void BCMenu::DrawItem(LPDRAWITEMSTRUCT draw)
{
    const Item* item = LiveItem(draw->itemData);
    if (!item)
        return;
    HDC dc = draw->hDC;
    RECT r = draw->rcItem;
    bool selected = (draw->itemState & ODS_SELECTED) != 0;
    bool disabled = (draw->itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    ::FillRect(dc, &r, ::GetSysColorBrush(selected && !disabled ? COLOR_HIGHLIGHT : COLOR_MENU));
    if (draw->itemState & ODS_CHECKED) {
        int size = ::GetSystemMetrics(SM_CYMENUCHECK);
        // Centred vertically: a mark of 15 in a row of 21 starts 3 below the top, and it ends 18
        // from the left, short of the text at 22.
        RECT mark = {r.left + 3, r.top + (r.bottom - r.top - size) / 2, r.left + 3 + size, 0};
        mark.bottom = mark.top + size;
        ::DrawFrameControl(dc, &mark, DFC_MENU, DFCS_MENUCHECK | DFCS_TRANSPARENT);
    }
    COLORREF colour = ::GetSysColor(disabled ? COLOR_GRAYTEXT : selected ? COLOR_HIGHLIGHTTEXT : COLOR_MENUTEXT);
    COLORREF oldColour = ::SetTextColor(dc, colour);
    int oldMode = ::SetBkMode(dc, TRANSPARENT);
    HGDIOBJ oldFont = ::SelectObject(dc, MenuFont());
    // ODS_NOACCEL asks for no underlined letters; DT_HIDEPREFIX drops the underline but still
    // swallows the ampersand.
    UINT format = DT_SINGLELINE | DT_VCENTER | ((draw->itemState & ODS_NOACCEL) ? DT_HIDEPREFIX : 0);
    size_t tab = item->text.find('\t');
    RECT text = {r.left + kTextLeft, r.top, r.right - kTextRight / 2, r.bottom};
    // "Open\tCtrl+O" has its tab at 4, giving "Open" on the left and "Ctrl+O" on the right.
    // Without a tab, npos takes the whole text.
    std::string label = item->text.substr(0, tab);
    ::DrawTextA(dc, label.c_str(), static_cast<int>(label.size()), &text, format | DT_LEFT);
    if (tab != std::string::npos) {
        std::string keys = item->text.substr(tab + 1);
        ::DrawTextA(dc, keys.c_str(), static_cast<int>(keys.size()), &text, format | DT_RIGHT);
    }
    ::SelectObject(dc, oldFont);
    ::SetBkMode(dc, oldMode);
    ::SetTextColor(dc, oldColour);
}

bool BCMenu::HandleOwnerDraw(UINT msg, LPARAM lp)
{
    if (msg == WM_MEASUREITEM) {
        auto* measure = reinterpret_cast<LPMEASUREITEMSTRUCT>(lp);
        // Controls send this message too, so the type is checked before the item data is looked
        // up. False tells the caller that the message is not for a menu of this kind.
        Item* item = measure->CtlType == ODT_MENU ? LiveItem(measure->itemData) : nullptr;
        if (!item)
            return false;
        item->root->MeasureItem(measure);
        return true;
    }
    if (msg == WM_DRAWITEM) {
        auto* draw = reinterpret_cast<LPDRAWITEMSTRUCT>(lp);
        Item* item = draw->CtlType == ODT_MENU ? LiveItem(draw->itemData) : nullptr;
        if (!item)
            return false;
        // The item leads to its root, so a window can forward the message without knowing which
        // menu is open.
        item->root->DrawItem(draw);
        return true;
    }
    return false;
}

bool AfxOwnerDrawMenuItem(UINT msg, LPARAM lp)
{
    return BCMenu::HandleOwnerDraw(msg, lp);
}
