#pragma once
// The host's menus and tool bars: the main window's menu bar, tool bars,
// and their controls (popups and buttons). Each control and tool bar has a
// culture of its own that raises CultureChanged when it changes; a host
// culture change (SetCulture) moves the main thread and every one of them
// to the new culture. The host's top-level Tools menu, which receives the
// plug-in's entry, carries the host's own caption in each of its languages
// (CHS, CHT, ENU, JPN) and is built before any module loads.
//
// Host side, for tests and the program: find the controls a module made,
// click them, ask them Enabled and Marked, read their texts and icons.

#include <map>
#include <optional>
#include <vector>

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ButtonStyle.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlType.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XMenuBar.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolBar.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolControl.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/XToolControlPopup.hpp>
#include <Orvik/Korvanta/Com/System/Drawing/Imaging/XImageSource.hpp>
#include <Orvik/Korvanta/Com/System/Resource/XResource.hpp>

#include "host/culture.h"
#include "host/events.h"
#include "host/host.h"

namespace host {

namespace tools = Orvik::Korvanta::Com::Presentation::Windows::Tools;
using Orvik::Korvanta::Com::System::Drawing::Imaging::XImageSource;

class ToolControl;
class ToolControlPopup;
class ToolBar;
class MenuBar;

// Texts by culture name, for the host's own localized controls.
using LocalizedText = std::map<rtl::OUString, rtl::OUString>;

// Every menu control and tool bar of one host, in the order made.
struct UiState
{
    explicit UiState(Host& host);

    // A new host ID for a button; never 0.
    sal_Int32 nextControlId() { return m_nextId++; }
    // The culture new controls start with: the main thread's.
    Reference<glob::XCulture> currentCulture();

    Host& host;
    rtl::Reference<MenuBar> menuBar;
    // The host's menu that receives the plug-in's entry.
    rtl::Reference<ToolControlPopup> pluginHostMenu;
    std::vector<rtl::Reference<ToolControl>> buttons;
    std::vector<rtl::Reference<ToolControlPopup>> popups;
    std::vector<rtl::Reference<ToolBar>> toolBars;

private:
    sal_Int32 m_nextId = 1001;
};

// The children that popups and tool bars hold, one of either kind.
struct ToolChild
{
    rtl::Reference<ToolControl> button;
    rtl::Reference<ToolControlPopup> popup;
    // The index the control was asked for when it was added.
    sal_Int32 nRequestedIndex = -1;
};

class ToolChildren
{
public:
    // Adds a control of that type at index (clamped; -1 appends); null for
    // an unknown type.
    Reference<XInterface> add(UiState& ui, tools::ControlType nType, const rtl::OUString& strCaption,
                              sal_Int32 nIndex);
    rtl::Reference<ToolControl> addButton(UiState& ui, const rtl::OUString& strCaption, sal_Int32 nIndex);
    rtl::Reference<ToolControlPopup> addPopup(UiState& ui, const rtl::OUString& strCaption, sal_Int32 nIndex,
                                              LocalizedText localizedCaption = {});
    const std::vector<ToolChild>& items() const { return m_items; }
    // The child button or popup with that caption, or null.
    rtl::Reference<ToolControl> button(const rtl::OUString& caption) const;
    rtl::Reference<ToolControlPopup> popup(const rtl::OUString& caption) const;

private:
    // Puts a made child at index (clamped; -1 appends).
    void place(ToolChild child, sal_Int32 nIndex);

    std::vector<ToolChild> m_items;
};

// A menu or tool-bar button.
class ToolControl : public cppu::WeakImplHelper1<tools::XToolControl>
{
public:
    ToolControl(const rtl::OUString& strCaption, sal_Int32 nId, const Reference<glob::XCulture>& xCulture);

    // XCultureSensitive
    Reference<glob::XCulture> SAL_CALL getCulture() override { return m_culture.get(); }
    void SAL_CALL setCulture(const Reference<glob::XCulture>& xCulture) override { m_culture.set(xCulture); }
    Reference<ocs::XEvent> SAL_CALL getCultureChanged() override { return m_culture.changed(); }
    // XToolControl
    rtl::OUString SAL_CALL getCaption() override { return m_strCaption; }
    void SAL_CALL setCaption(const rtl::OUString& s) override { m_strCaption = s; }
    rtl::OUString SAL_CALL getTooltip() override { return m_strTooltip; }
    void SAL_CALL setTooltip(const rtl::OUString& s) override { m_strTooltip = s; }
    rtl::OUString SAL_CALL getDescription() override { return m_strDescription; }
    void SAL_CALL setDescription(const rtl::OUString& s) override { m_strDescription = s; }
    Reference<XImageSource> SAL_CALL getIcon() override { return m_xIcon; }
    void SAL_CALL setIcon(const Reference<XImageSource>& xIcon) override { m_xIcon = xIcon; }
    sal_Int32 SAL_CALL getID() override { return m_nId; }
    void SAL_CALL setID(sal_Int32 nId) override { m_nId = nId; }
    Reference<ocs::XEvent> SAL_CALL getEnabled() override { return m_xEnabled.get(); }
    Reference<ocs::XEvent> SAL_CALL getClick() override { return m_xClick.get(); }
    Reference<ocs::XEvent> SAL_CALL getMarked() override { return m_xMarked.get(); }
    void SAL_CALL setStyle(tools::ButtonStyle nStyle) override { m_style = nStyle; }

    // Host side.
    // Raises Click, as the host does once a user chose the control; a
    // user's choice of the plug-in's entry goes through
    // ChoosePluginMenuEntry, which asks Enabled first.
    void click();
    // Raises Enabled or Marked with the given starting answer and returns
    // the answer as the handlers left it.
    bool askEnabled(bool bInitial = true);
    bool askMarked(bool bInitial = false);
    std::optional<tools::ButtonStyle> style() const { return m_style; }
    Event& enabledEvent() { return *m_xEnabled; }
    Event& clickEvent() { return *m_xClick; }
    Event& markedEvent() { return *m_xMarked; }
    Event& cultureChangedEvent() { return m_culture.changedEvent(); }
    void releaseHandlers();

private:
    CultureState m_culture;
    rtl::OUString m_strCaption;
    rtl::OUString m_strTooltip;
    rtl::OUString m_strDescription;
    Reference<XImageSource> m_xIcon;
    sal_Int32 m_nId;
    std::optional<tools::ButtonStyle> m_style;
    rtl::Reference<Event> m_xEnabled;
    rtl::Reference<Event> m_xClick;
    rtl::Reference<Event> m_xMarked;
};

// A menu control that holds further controls. A popup of the host's own
// may carry its caption in every language; it then follows its culture.
class ToolControlPopup : public cppu::WeakImplHelper1<tools::XToolControlPopup>
{
public:
    ToolControlPopup(UiState& ui, const rtl::OUString& strCaption, const Reference<glob::XCulture>& xCulture,
                     LocalizedText localizedCaption = {});

    // XCultureSensitive
    Reference<glob::XCulture> SAL_CALL getCulture() override { return m_culture.get(); }
    void SAL_CALL setCulture(const Reference<glob::XCulture>& xCulture) override;
    Reference<ocs::XEvent> SAL_CALL getCultureChanged() override { return m_culture.changed(); }
    // XToolControlPopup
    rtl::OUString SAL_CALL getCaption() override { return m_strCaption; }
    void SAL_CALL setCaption(const rtl::OUString& s) override { m_strCaption = s; }
    rtl::OUString SAL_CALL getTooltip() override { return m_strTooltip; }
    void SAL_CALL setTooltip(const rtl::OUString& s) override { m_strTooltip = s; }
    rtl::OUString SAL_CALL getDescription() override { return m_strDescription; }
    void SAL_CALL setDescription(const rtl::OUString& s) override { m_strDescription = s; }
    Reference<ocs::XEvent> SAL_CALL getEnabled() override { return m_xEnabled.get(); }
    Reference<XInterface> SAL_CALL addControl(tools::ControlType nType, const rtl::OUString& strCaption,
                                              sal_Int32 nIndex) override;

    // Host side.
    const ToolChildren& children() const { return m_children; }
    bool askEnabled(bool bInitial = true);
    Event& enabledEvent() { return *m_xEnabled; }
    Event& cultureChangedEvent() { return m_culture.changedEvent(); }
    void releaseHandlers();

private:
    UiState& m_ui;
    CultureState m_culture;
    LocalizedText m_localizedCaption;
    rtl::OUString m_strCaption;
    rtl::OUString m_strTooltip;
    rtl::OUString m_strDescription;
    rtl::Reference<Event> m_xEnabled;
    ToolChildren m_children;
};

class ToolBar : public cppu::WeakImplHelper1<tools::XToolBar>
{
public:
    ToolBar(UiState& ui, const rtl::OUString& strCaption, const Reference<glob::XCulture>& xCulture);

    // XCultureSensitive
    Reference<glob::XCulture> SAL_CALL getCulture() override { return m_culture.get(); }
    void SAL_CALL setCulture(const Reference<glob::XCulture>& xCulture) override { m_culture.set(xCulture); }
    Reference<ocs::XEvent> SAL_CALL getCultureChanged() override { return m_culture.changed(); }
    // XToolBar
    rtl::OUString SAL_CALL getCaption() override { return m_strCaption; }
    void SAL_CALL setCaption(const rtl::OUString& s) override { m_strCaption = s; }
    Reference<Orvik::Korvanta::Com::System::Resource::XResource> SAL_CALL getCaptionResource() override
    {
        return m_xCaptionResource;
    }
    void SAL_CALL setCaptionResource(const Reference<Orvik::Korvanta::Com::System::Resource::XResource>& x) override
    {
        m_xCaptionResource = x;
    }
    sal_Bool SAL_CALL getVisible() override { return m_bVisible; }
    void SAL_CALL setVisible(sal_Bool bVisible) override { m_bVisible = bVisible; }
    Reference<XInterface> SAL_CALL addControl(tools::ControlType nType, const rtl::OUString& strCaption,
                                              sal_Int32 nIndex) override;

    // Host side.
    const ToolChildren& children() const { return m_children; }
    Event& cultureChangedEvent() { return m_culture.changedEvent(); }
    void releaseHandlers() { m_culture.changedEvent().clear(); }

private:
    UiState& m_ui;
    CultureState m_culture;
    rtl::OUString m_strCaption;
    Reference<Orvik::Korvanta::Com::System::Resource::XResource> m_xCaptionResource;
    bool m_bVisible = true;
    ToolChildren m_children;
};

// The main window's menu bar: top-level popups and buttons.
class MenuBar : public cppu::WeakImplHelper1<tools::XMenuBar>
{
public:
    explicit MenuBar(UiState& ui) : m_ui(ui) {}

    // XMenuBar: the first top-level control whose caption is strCaption.
    Reference<XInterface> SAL_CALL getControlByCaption(const rtl::OUString& strCaption) override;

    // Host side: what the host shows before any module loads.
    rtl::Reference<ToolControlPopup> addPopup(const rtl::OUString& strCaption, LocalizedText localizedCaption = {});
    rtl::Reference<ToolControl> addButton(const rtl::OUString& strCaption);
    void clear() { m_children = ToolChildren(); }
    const ToolChildren& children() const { return m_children; }

private:
    UiState& m_ui;
    ToolChildren m_children;
};

// The menu bar and the tool bars of a host.
MenuBar& TheMenuBar(Host& host);
const std::vector<rtl::Reference<ToolBar>>& ToolBars(Host& host);

// The top-level popup that receives the plug-in's entry: the host's Tools
// menu, captioned in the main thread's culture. Null once a test took it
// off the menu bar.
rtl::Reference<ToolControlPopup> PluginHostMenu(Host& host);

// The plug-in's menu entry: the first button of a popup under the host
// menu that receives it; null before the plug-in made one.
rtl::Reference<ToolControl> PluginMenuButton(Host& host);

enum class MenuChoice
{
    Chosen,   // the entry was clicked
    Missing,  // the host's menu holds no entry of the plug-in
    Disabled, // the entry, or a menu on the way to it, is greyed out
};

// A user's click on the plug-in's menu entry. As a menu greys out what is
// disabled, the host asks Enabled of each menu on the way and of the
// entry, and raises Click only when all of them are enabled.
MenuChoice ChoosePluginMenuEntry(Host& host);

// The host's user-interface language: the main thread's culture, then
// every menu control and tool bar, each raising its CultureChanged.
void SetCulture(Host& host, const rtl::OUString& cultureName);

} // namespace host
