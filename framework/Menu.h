// Menus that own their handles, and BCMenu, a menu whose items are drawn by the framework
// (the picture button's pop-up menu).
#pragma once

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

class CWnd;

class CMenu {
public:
    CMenu() = default;
    virtual ~CMenu() { DestroyMenu(); }
    CMenu(const CMenu&) = delete;
    CMenu& operator=(const CMenu&) = delete;

    // A menu resource of the resource module (the program itself without one).
    virtual bool LoadMenu(UINT id);
    bool CreatePopupMenu();
    bool DestroyMenu();
    // Takes a handle; owned ones are destroyed with the object.
    bool Attach(HMENU menu, bool owned = true);
    HMENU Detach();
    HMENU GetSafeHmenu() const { return m_hMenu; }
    operator HMENU() const { return m_hMenu; }

    // The pop-up at a position, valid while this object lives (null when there is none).
    CMenu* GetSubMenu(int position);
    int GetMenuItemCount() const { return ::GetMenuItemCount(m_hMenu); }
    UINT GetMenuItemID(int position) const { return ::GetMenuItemID(m_hMenu, position); }
    virtual std::string GetMenuString(UINT item, UINT flags) const;

    virtual bool AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr);
    // flags: MF_BYCOMMAND or MF_BYPOSITION with the new item's flags; text for MF_STRING.
    virtual bool ModifyMenu(UINT item, UINT flags, UINT_PTR id = 0, const char* text = nullptr);
    bool RemoveMenu(UINT item, UINT flags) { return ::RemoveMenu(m_hMenu, item, flags) != FALSE; }
    UINT EnableMenuItem(UINT item, UINT flags) { return ::EnableMenuItem(m_hMenu, item, flags); }
    DWORD CheckMenuItem(UINT item, UINT flags) { return ::CheckMenuItem(m_hMenu, item, flags); }
    UINT GetMenuState(UINT item, UINT flags) const { return ::GetMenuState(m_hMenu, item, flags); }

    // Shows the pop-up at a screen point; its commands go to the owner (or, with
    // TPM_RETURNCMD, are returned).
    BOOL TrackPopupMenu(UINT flags, int x, int y, CWnd* owner, const RECT* exclude = nullptr);

    HMENU m_hMenu = nullptr;

protected:
    // The object that stands for a pop-up of this menu.
    virtual std::unique_ptr<CMenu> WrapSubMenu(HMENU menu);

private:
    bool m_bOwned = false;
    std::vector<std::unique_ptr<CMenu>> m_subMenus;
};

// A menu whose items the framework draws: its own font, highlight and check mark, and the
// text after a tab right-aligned. Items of loaded menus and of its pop-ups are turned into
// owner-drawn ones; the owner window of TrackPopupMenu passes the drawing messages on.
class BCMenu : public CMenu {
public:
    BCMenu();
    ~BCMenu() override;

    bool LoadMenu(UINT id) override;
    std::string GetMenuString(UINT item, UINT flags) const override;
    bool AppendMenu(UINT flags, UINT_PTR id = 0, const char* text = nullptr) override;
    bool ModifyMenu(UINT item, UINT flags, UINT_PTR id = 0, const char* text = nullptr) override;

    virtual void MeasureItem(LPMEASUREITEMSTRUCT item);
    virtual void DrawItem(LPDRAWITEMSTRUCT item);
    // The drawing messages of a framework window for menu items of any BCMenu.
    static bool HandleOwnerDraw(UINT msg, LPARAM lp);

    struct Item;

protected:
    std::unique_ptr<CMenu> WrapSubMenu(HMENU menu) override;

private:
    explicit BCMenu(BCMenu* root);
    Item* NewItem(const char* text);
    Item* FindItem(UINT item, UINT flags) const;
    void MakeOwnerDrawn(HMENU menu);
    HFONT MenuFont();

    BCMenu* m_pRoot;                             // the menu that holds the items
    std::vector<std::unique_ptr<Item>> m_items;  // of the root and all its pop-ups
    HFONT m_hFont = nullptr;
};
