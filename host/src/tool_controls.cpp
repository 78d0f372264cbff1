/*
 * Builds the host's menu bar, tool bars, pop-up menus and buttons, and records every one of them
 * in the shared UiState part. UiState owns the menu bar and the lists of created controls. Each
 * ToolChildren orders the controls of one bar or pop-up and creates new ones through UiState,
 * which hands out control ids and the current culture. SetCulture pushes a culture change to every
 * recorded control, and a shutdown hook releases every handler. The lookups at the end find the
 * plug-in's entry under the Tools menu and choose it the way a user would: by asking each level
 * whether it is enabled, then clicking.
 */
#include "host/tool_controls.h"

#include <algorithm>
#include <utility>

#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlEnabledEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlEventArgs.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/Tools/ControlMarkedEventArgs.hpp>

#include "host/application.h"
#include "host/main_window.h"

namespace host {

using rtl::OUString;

namespace {

// The caption of the host's Tools menu, which receives the plug-in's
// entry, in each of the host's languages: the host's own texts.
LocalizedText ToolsMenuCaptions()
{
    // The keys are culture names as CultureName gives them; TextIn falls back to the "CHS" entry.
    return LocalizedText{
        {"CHS", OUString::fromUtf8("工具")},
        {"CHT", OUString::fromUtf8("工具")},
        {"ENU", OUString("Tools")},
        {"JPN", OUString::fromUtf8("ツール")},
    };
}

// Picks the text for the culture. A culture with no entry gets the CHS text, and an empty string
// comes back when CHS is missing too.
OUString TextIn(const LocalizedText& text, const Reference<glob::XCulture>& xCulture)
{
    auto it = text.find(CultureName(xCulture));
    if (it == text.end())
        it = text.find("CHS");
    return it == text.end() ? OUString() : it->second;
}

// Fills the two fields that the click, enabled and marked records share: the sending control and
// its id.
template <class Record> Record ControlRecord(const Reference<XInterface>& xSender, sal_Int32 nId)
{
    Record record;
    record.Sender = xSender;
    record.ControlID = nId;
    return record;
}

// Hands the menu bar to the main window and gives it a tool-bar maker. The maker records each new
// ToolBar in ui.toolBars, so SetCulture and the shutdown hook reach it as well.
void Install(Host& host)
{
    // The host's menus exist before any module loads.
    UiState& ui = host.part<UiState>();
    MainWindow& mainWindow = TheMainWindow(host);
    mainWindow.setMenuBar(ui.menuBar.get());
    mainWindow.setToolBarMaker([&ui](const OUString& strCaption) -> Reference<tools::XToolBar> {
        rtl::Reference<ToolBar> xToolBar(new ToolBar(ui, strCaption, ui.currentCulture()));
        ui.toolBars.push_back(xToolBar);
        return xToolBar.get();
    });
    // At shutdown this clears the event handlers of every control the UI recorded. That includes
    // the culture-change listeners, since each releaseHandlers clears those too.
    host.addShutdownHook([&ui] {
        for (auto& xButton : ui.buttons)
            xButton->releaseHandlers();
        for (auto& xPopup : ui.popups)
            xPopup->releaseHandlers();
        for (auto& xToolBar : ui.toolBars)
            xToolBar->releaseHandlers();
    });
}

HostComponent component(&Install);

} // namespace

// The Tools pop-up is given its localized captions, so its caption follows later culture changes.
// pluginHostMenu remembers it so that PluginHostMenu can find it again.
UiState::UiState(Host& h) : host(h), menuBar(new MenuBar(*this))
{
    const LocalizedText captions = ToolsMenuCaptions();
    pluginHostMenu = menuBar->addPopup(TextIn(captions, currentCulture()), captions);
}

// The culture is read from the main thread on each call, so a control created after SetCulture
// starts out in the new culture.
Reference<glob::XCulture> UiState::currentCulture()
{
    return host.part<ApplicationState>().mainThread->getCulture();
}

// Only BUTTON and POPUP create anything. Any other type returns a null reference and leaves the
// list unchanged.
Reference<XInterface> ToolChildren::add(UiState& ui, tools::ControlType nType, const OUString& strCaption,
                                        sal_Int32 nIndex)
{
    if (nType == tools::ControlType_BUTTON)
        return static_cast<cppu::OWeakObject*>(addButton(ui, strCaption, nIndex).get());
    if (nType == tools::ControlType_POPUP)
        return static_cast<cppu::OWeakObject*>(addPopup(ui, strCaption, nIndex).get());
    return Reference<XInterface>();
}

// Each button gets a fresh id from UiState, and it is recorded in ui.buttons before it is placed
// in this list.
rtl::Reference<ToolControl> ToolChildren::addButton(UiState& ui, const OUString& strCaption, sal_Int32 nIndex)
{
    ToolChild child;
    child.button = new ToolControl(strCaption, ui.nextControlId(), ui.currentCulture());
    ui.buttons.push_back(child.button);
    place(child, nIndex);
    return child.button;
}

// Pop-ups take no control id; their enabled records carry 0.
rtl::Reference<ToolControlPopup> ToolChildren::addPopup(UiState& ui, const OUString& strCaption, sal_Int32 nIndex,
                                                        LocalizedText localizedCaption)
{
    ToolChild child;
    child.popup = new ToolControlPopup(ui, strCaption, ui.currentCulture(), std::move(localizedCaption));
    ui.popups.push_back(child.popup);
    place(child, nIndex);
    return child.popup;
}

// A negative index appends, and an index past the end is clamped to the end. With 3 items, nIndex
// 7 inserts at position 3, while nIndex 1 inserts before the current second item. The requested
// index is stored unchanged.
void ToolChildren::place(ToolChild child, sal_Int32 nIndex)
{
    child.nRequestedIndex = nIndex;
    const std::size_t position =
        nIndex < 0 ? m_items.size() : std::min<std::size_t>(static_cast<std::size_t>(nIndex), m_items.size());
    m_items.insert(m_items.begin() + position, std::move(child));
}

// Returns the first button with that exact caption, in list order, or null when there is none.
rtl::Reference<ToolControl> ToolChildren::button(const OUString& caption) const
{
    for (const auto& item : m_items)
        if (item.button.is() && item.button->getCaption() == caption)
            return item.button;
    return rtl::Reference<ToolControl>();
}

// Returns the first pop-up with that exact caption, in list order, or null when there is none.
rtl::Reference<ToolControlPopup> ToolChildren::popup(const OUString& caption) const
{
    for (const auto& item : m_items)
        if (item.popup.is() && item.popup->getCaption() == caption)
            return item.popup;
    return rtl::Reference<ToolControlPopup>();
}

// All three events exist from construction on, so click and the ask methods always have an event
// to raise.
ToolControl::ToolControl(const OUString& strCaption, sal_Int32 nId, const Reference<glob::XCulture>& xCulture)
    : m_strCaption(strCaption), m_nId(nId), m_xEnabled(new Event), m_xClick(new Event), m_xMarked(new Event)
{
    m_culture.set(xCulture);
}

void ToolControl::click()
{
    m_xClick->raise(ControlRecord<tools::ControlEventArgs>(static_cast<cppu::OWeakObject*>(this), m_nId));
}

// Handlers may overwrite IsEnabled, and the value in the record that raise returns wins. bInitial
// stands when no handler changes it.
bool ToolControl::askEnabled(bool bInitial)
{
    auto record = ControlRecord<tools::ControlEnabledEventArgs>(static_cast<cppu::OWeakObject*>(this), m_nId);
    record.IsEnabled = bInitial;
    return m_xEnabled->raise(record).IsEnabled;
}

bool ToolControl::askMarked(bool bInitial)
{
    auto record = ControlRecord<tools::ControlMarkedEventArgs>(static_cast<cppu::OWeakObject*>(this), m_nId);
    record.IsMarked = bInitial;
    return m_xMarked->raise(record).IsMarked;
}

// Clears the click, enabled and marked handlers and the culture-change listeners together.
void ToolControl::releaseHandlers()
{
    m_xEnabled->clear();
    m_xClick->clear();
    m_xMarked->clear();
    m_culture.changedEvent().clear();
}

ToolControlPopup::ToolControlPopup(UiState& ui, const OUString& strCaption, const Reference<glob::XCulture>& xCulture,
                                   LocalizedText localizedCaption)
    : m_ui(ui), m_localizedCaption(std::move(localizedCaption)), m_strCaption(strCaption), m_xEnabled(new Event)
{
    m_culture.set(xCulture);
}

// Pop-ups created without localized captions keep the caption they were given; only the culture is
// passed on.
void SAL_CALL ToolControlPopup::setCulture(const Reference<glob::XCulture>& xCulture)
{
    // The host's own texts change before anyone hears of the change.
    if (!m_localizedCaption.empty())
        m_strCaption = TextIn(m_localizedCaption, xCulture);
    m_culture.set(xCulture);
}

// Controls added through a pop-up are recorded in the same UiState as top-level ones, so culture
// changes and shutdown reach them.
Reference<XInterface> SAL_CALL ToolControlPopup::addControl(tools::ControlType nType, const OUString& strCaption,
                                                            sal_Int32 nIndex)
{
    return m_children.add(m_ui, nType, strCaption, nIndex);
}

bool ToolControlPopup::askEnabled(bool bInitial)
{
    // Pop-ups have no control id, so their enabled record always reports 0.
    auto record = ControlRecord<tools::ControlEnabledEventArgs>(static_cast<cppu::OWeakObject*>(this), 0);
    record.IsEnabled = bInitial;
    return m_xEnabled->raise(record).IsEnabled;
}

void ToolControlPopup::releaseHandlers()
{
    m_xEnabled->clear();
    m_culture.changedEvent().clear();
}

ToolBar::ToolBar(UiState& ui, const OUString& strCaption, const Reference<glob::XCulture>& xCulture)
    : m_ui(ui), m_strCaption(strCaption)
{
    m_culture.set(xCulture);
}

Reference<XInterface> SAL_CALL ToolBar::addControl(tools::ControlType nType, const OUString& strCaption,
                                                   sal_Int32 nIndex)
{
    return m_children.add(m_ui, nType, strCaption, nIndex);
}

// Searches only the menu bar's top-level items, in order. Within one item a pop-up match is
// checked before a button match; the result is null when nothing matches.
Reference<XInterface> SAL_CALL MenuBar::getControlByCaption(const OUString& strCaption)
{
    for (const auto& item : m_children.items())
    {
        if (item.popup.is() && item.popup->getCaption() == strCaption)
            return static_cast<cppu::OWeakObject*>(item.popup.get());
        if (item.button.is() && item.button->getCaption() == strCaption)
            return static_cast<cppu::OWeakObject*>(item.button.get());
    }
    return Reference<XInterface>();
}

// Index -1 always appends to the end of the menu bar.
rtl::Reference<ToolControlPopup> MenuBar::addPopup(const OUString& strCaption, LocalizedText localizedCaption)
{
    return m_children.addPopup(m_ui, strCaption, -1, std::move(localizedCaption));
}

rtl::Reference<ToolControl> MenuBar::addButton(const OUString& strCaption)
{
    return m_children.addButton(m_ui, strCaption, -1);
}

MenuBar& TheMenuBar(Host& host) { return *host.part<UiState>().menuBar; }

const std::vector<rtl::Reference<ToolBar>>& ToolBars(Host& host) { return host.part<UiState>().toolBars; }

// Returns the Tools pop-up only while it is still one of the menu bar's top-level items; otherwise
// it returns null.
rtl::Reference<ToolControlPopup> PluginHostMenu(Host& host)
{
    UiState& ui = host.part<UiState>();
    for (const auto& item : ui.menuBar->children().items())
        if (item.popup == ui.pluginHostMenu)
            return ui.pluginHostMenu;
    return rtl::Reference<ToolControlPopup>();
}

// The main thread's culture is set first, so a control that a handler creates during the walk
// already starts in the new culture through currentCulture. Popups are updated first, then
// buttons, then tool bars.
void SetCulture(Host& host, const OUString& cultureName)
{
    const Reference<glob::XCulture> xCulture = CultureNamed(cultureName);
    host.part<ApplicationState>().mainThread->setCulture(xCulture);
    UiState& ui = host.part<UiState>();
    // Handlers may add controls while the change runs: walk copies.
    const auto popups = ui.popups;
    for (const auto& xPopup : popups)
        xPopup->setCulture(xCulture);
    const auto buttons = ui.buttons;
    for (const auto& xButton : buttons)
        xButton->setCulture(xCulture);
    const auto toolBars = ui.toolBars;
    for (const auto& xToolBar : toolBars)
        xToolBar->setCulture(xCulture);
}

namespace {

// The plug-in's menu entry and the sub-menu that holds it; nulls before
// the plug-in made them.
std::pair<rtl::Reference<ToolControlPopup>, rtl::Reference<ToolControl>> FindPluginMenuEntry(Host& host)
{
    // Returns the first pop-up under the Tools menu that holds a button, paired with its first
    // button. Items that are not pop-ups, and pop-ups without any button, are skipped.
    auto hostMenu = PluginHostMenu(host);
    if (hostMenu.is())
        for (const auto& child : hostMenu->children().items())
            if (child.popup.is())
                for (const auto& grandChild : child.popup->children().items())
                    if (grandChild.button.is())
                        return {child.popup, grandChild.button};
    return {};
}

} // namespace

rtl::Reference<ToolControl> PluginMenuButton(Host& host) { return FindPluginMenuEntry(host).second; }

// Returns Missing when there is no entry. Enabled is asked from the Tools menu down to the entry,
// and the asking stops at the first level that refuses, which gives Disabled. Only when all three
// levels agree is the entry's click event raised.
MenuChoice ChoosePluginMenuEntry(Host& host)
{
    const auto [subMenu, entry] = FindPluginMenuEntry(host);
    if (!entry.is())
        return MenuChoice::Missing;
    // PluginHostMenu cannot be null here, because the entry was found through it.
    if (!PluginHostMenu(host)->askEnabled() || !subMenu->askEnabled() || !entry->askEnabled())
        return MenuChoice::Disabled;
    entry->click();
    return MenuChoice::Chosen;
}

} // namespace host
