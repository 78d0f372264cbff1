/*
 * Tests the plug-in's menu entry and hidden tool bar: where they go under the host's menu, which
 * texts, icons and IDs they carry in each culture, when the recognition button is enabled or
 * marked, and what a click changes and logs. Each test loads the module through ModuleInHost, or
 * through LoadedModule from a copied module file. It finds the controls with FindPluginControls,
 * then drives them through the host's ask, click and choose calls. Further tests take away the
 * host menu, the document, the manager, a singleton or the module itself, and check what the entry
 * still does.
 */
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include <com/sun/star/uno/DeploymentException.hpp>
#include <cppuhelper/implbase1.hxx>

#include <Orvik/DocViewer/XDocFrameEx.hpp>
#include <Orvik/Korvanta/Com/System/XStringable.hpp>

#include "framework/delegate.h"
#include "host/application.h"
#include "host/documents.h"
#include "host/log.h"
#include "host/main_window.h"
#include "host/module_loader.h"
#include "menu/host_stand_ins.h"
#include "menu/plugin_controls.h"
#include "plugin/menu_and_tool_bar.h"
#include "plugin/recog_tool.h"
#include "support/module_file_copy.h"

namespace {

using namespace menu_test;
using css::uno::Reference;
using css::uno::UNO_QUERY;
using rtl::OUString;
using testing_support::ModuleInHost;
namespace ocs = Orvik::Korvanta::Com::System;
namespace tools = Orvik::Korvanta::Com::Presentation::Windows::Tools;
namespace win = Orvik::Korvanta::Com::Presentation::Windows;
namespace doc = Orvik::Korvanta::Com::Document;

// The tool a click makes current. Marking compares against it exactly, with case and spacing.
const char kTool[] = "Plugins.Tarvenix.RecogTool";

// Checks every text the plug-in bound, in one culture.
void ExpectTextsIn(CTarvenixApp& app, const PluginControls& c, const char* culture)
{
    SCOPED_TRACE(culture);
    // Resource IDs: 107 and 108 are the sub-menu's caption and help text, 104 and 105 the menu
    // button's, and 106 the tool bar caption. The tool bar button uses 105 for all three texts.
    EXPECT_EQ(Text(app, 107, culture), c.subMenu->getCaption());
    EXPECT_EQ(Text(app, 108, culture), c.subMenu->getTooltip());
    EXPECT_EQ(Text(app, 108, culture), c.subMenu->getDescription());
    EXPECT_EQ(Text(app, 104, culture), c.menuButton->getCaption());
    EXPECT_EQ(Text(app, 105, culture), c.menuButton->getTooltip());
    EXPECT_EQ(Text(app, 105, culture), c.menuButton->getDescription());
    EXPECT_EQ(Text(app, 106, culture), c.toolBar->getCaption());
    EXPECT_EQ(Text(app, 105, culture), c.toolBarButton->getCaption());
    EXPECT_EQ(Text(app, 105, culture), c.toolBarButton->getTooltip());
    EXPECT_EQ(Text(app, 105, culture), c.toolBarButton->getDescription());
}

class MenuInCulture : public testing::TestWithParam<const char*>
{
};

TEST_P(MenuInCulture, IsBuiltUnderTheHostMenuWithItsHiddenToolBar)
{
    ModuleInHost module(MultiLanguageHost(GetParam()));
    module.load();
    CTarvenixApp& app = module.app();
    const PluginControls c = FindPluginControls(module.host());

    ASSERT_TRUE(c.subMenu.is()) << "no sub-menu under the host menu";
    ASSERT_TRUE(c.menuButton.is());
    ASSERT_TRUE(c.toolBar.is());
    ASSERT_TRUE(c.toolBarButton.is());
    // The host menu the entry goes under is found by string 109 in the same culture.
    EXPECT_EQ(Text(app, 109, GetParam()), host::PluginHostMenu(module.host())->getCaption());
    // The sub-menu sits at index 3 under the host menu, and the menu button first within it. The
    // tool bar button's index is expected as -1.
    EXPECT_EQ(3, c.nSubMenuIndex);
    EXPECT_EQ(0, c.nMenuButtonIndex);
    EXPECT_EQ(-1, c.nToolBarButtonIndex);
    ExpectTextsIn(app, c, GetParam());

    // The menu button takes a 16-pixel icon and the tool bar button a 24-pixel one, shown as an
    // icon only.
    EXPECT_EQ(16, IconSize(c.menuButton->getIcon()));
    EXPECT_EQ(24, IconSize(c.toolBarButton->getIcon()));
    EXPECT_FALSE(c.menuButton->style().has_value());
    EXPECT_EQ(tools::ButtonStyle_ICON, c.toolBarButton->style());

    // Both buttons share one nonzero ID, and the plug-in keeps that ID in m_nButtonID.
    EXPECT_NE(0, c.menuButton->getID());
    EXPECT_EQ(c.menuButton->getID(), app.m_pMenuAndToolBar->m_nButtonID);
    EXPECT_EQ(c.menuButton->getID(), c.toolBarButton->getID());

    // The tool bar is added hidden, with exactly one placement: a new row at the top.
    EXPECT_FALSE(c.toolBar->getVisible());
    const auto& placements = host::TheMainWindow(module.host()).toolBarPlacements();
    ASSERT_EQ(1u, placements.size());
    EXPECT_EQ(tools::ToolBarLeftTag_NEWROW, placements[0].leftTag);
    EXPECT_EQ(tools::ToolBarStyle_TOP, placements[0].style);
    Reference<ocs::XStringable> xCaptionResource(c.toolBar->getCaptionResource(), UNO_QUERY);
    ASSERT_TRUE(xCaptionResource.is());
    // The caption resource must give the ENU text when asked for ENU, whatever culture the host
    // runs in.
    EXPECT_EQ(Text(app, 106, "ENU"), xCaptionResource->toStringWithCulture(host::CultureNamed("ENU")));

    // Only the menu button answers the host's questions.
    EXPECT_EQ(1u, c.menuButton->clickEvent().handlerCount());
    EXPECT_EQ(1u, c.menuButton->enabledEvent().handlerCount());
    EXPECT_EQ(1u, c.menuButton->markedEvent().handlerCount());
    EXPECT_EQ(1u, c.subMenu->enabledEvent().handlerCount());
    // The tool bar button carries no handlers, so the host's clicks and questions reach the
    // plug-in only through the menu button.
    EXPECT_EQ(0u, c.toolBarButton->clickEvent().handlerCount());
    EXPECT_EQ(0u, c.toolBarButton->enabledEvent().handlerCount());
    EXPECT_EQ(0u, c.toolBarButton->markedEvent().handlerCount());
}

INSTANTIATE_TEST_SUITE_P(Cultures, MenuInCulture, testing::Values("CHS", "CHT", "ENU", "JPN"));

TEST(Menu, CultureChangeReReadsEveryTextAndKeepsTheIcons)
{
    ModuleInHost module(MultiLanguageHost("CHS"));
    module.load();
    const PluginControls c = FindPluginControls(module.host());
    ASSERT_TRUE(c.subMenu.is() && c.menuButton.is() && c.toolBarButton.is());
    const auto xMenuIcon = c.menuButton->getIcon();
    const auto xToolBarIcon = c.toolBarButton->getIcon();
    // The texts must differ between cultures, or the loop below could pass without any re-reading.
    ASSERT_NE(Text(module.app(), 104, "ENU"), Text(module.app(), 104, "CHS"));

    // The loop ends back on CHS, so a switch back to the starting culture is checked too.
    for (const char* culture : {"ENU", "JPN", "CHT", "CHS"})
    {
        host::SetCulture(module.host(), OUString::createFromAscii(culture));
        ExpectTextsIn(module.app(), c, culture);
    }
    // The icons must be the same objects as before: a culture change does not rebuild them.
    EXPECT_EQ(xMenuIcon, c.menuButton->getIcon());
    EXPECT_EQ(xToolBarIcon, c.toolBarButton->getIcon());
}

// The module file copy and the loaded module live only inside the block, so everything the host
// holds after the block shows what unloading left.
TEST(Menu, ModuleFileBuildsTheEntriesAndGoesCleanly)
{
    host::Host h(MultiLanguageHost("CHS"));
    {
        testing_support::ModuleFileCopy file(h);
        host::LoadedModule module(h, file.path());
        module.load();
        const PluginControls c = FindPluginControls(h);
        ASSERT_TRUE(c.menuButton.is());
        ASSERT_TRUE(c.toolBarButton.is());

        host::SetCulture(h, "ENU");
        // After the culture switch, the caption must equal the plug-in's own string 104 in ENU.
        EXPECT_EQ(module.plugin()->getResourceBundle()->getStringResourceById(104)->toStringWithCulture(
                      host::CultureNamed("ENU")),
                  c.menuButton->getCaption());
        c.menuButton->click();
        EXPECT_EQ(kTool, host::TheMainWindow(h).getCurrentUserTool());
    }
    // The module file is closed: the host holds none of its handlers.
    const PluginControls c = FindPluginControls(h);
    // After unloading, the host's controls remain but hold no click or culture handlers.
    EXPECT_EQ(0u, c.menuButton->clickEvent().handlerCount());
    EXPECT_EQ(0u, c.menuButton->cultureChangedEvent().handlerCount());
    // A culture change after unloading must reach no handler of the closed module.
    host::SetCulture(h, "JPN");
}

// Ways a host can lack the menu that receives the entry.
struct MissingHostMenu
{
    const char* name;
    std::function<void(host::Host&)> arrange;
};

void PrintTo(const MissingHostMenu& c, std::ostream* os) { *os << c.name; }

class WithoutHostMenu : public testing::TestWithParam<MissingHostMenu>
{
};

TEST_P(WithoutHostMenu, MakesNoSubMenuButStillTheHiddenToolBar)
{
    ModuleInHost module;
    GetParam().arrange(module.host());
    module.load();
    const PluginControls c = FindPluginControls(module.host());

    EXPECT_FALSE(c.subMenu.is());
    // At most one popup is allowed, so the plug-in must add no sub-menu of its own anywhere.
    EXPECT_TRUE(module.host().part<host::UiState>().popups.size() <= 1) << "a popup was added somewhere";
    // With no sub-menu the ID stays 0, although the tool bar button still gets an ID of its own.
    EXPECT_EQ(0, module.app().m_pMenuAndToolBar->m_nButtonID);
    ASSERT_TRUE(c.toolBar.is());
    ASSERT_TRUE(c.toolBarButton.is());
    EXPECT_FALSE(c.toolBar->getVisible());
    // The button keeps the ID the host gave it.
    std::set<sal_Int32> otherIds;
    // Collects the IDs of every other button, to show that the tool bar button's ID is nonzero and
    // unique.
    for (const auto& xButton : module.host().part<host::UiState>().buttons)
        if (xButton != c.toolBarButton)
            otherIds.insert(xButton->getID());
    EXPECT_NE(0, c.toolBarButton->getID());
    EXPECT_EQ(0u, otherIds.count(c.toolBarButton->getID()));
}

INSTANTIATE_TEST_SUITE_P(
    Hosts, WithoutHostMenu,
    testing::Values(MissingHostMenu{"NoMenuBar", [](host::Host& h) { host::TheMainWindow(h).setMenuBar(nullptr); }},
                    MissingHostMenu{"NoTopLevelMenuOfThatCaption", [](host::Host& h) { host::TheMenuBar(h).clear(); }},
                    MissingHostMenu{"PlainButtonOfThatCaption", [](host::Host& h) {
                                        // A plain button carrying the host menu's caption must not
                                        // be taken for the menu.
                                        const OUString caption = host::PluginHostMenu(h)->getCaption();
                                        host::TheMenuBar(h).clear();
                                        host::TheMenuBar(h).addButton(caption);
                                    }}),
    [](const testing::TestParamInfo<MissingHostMenu>& info) { return std::string(info.param.name); });

// Frames the stand-in host never makes: one that shows no document, and
// one that is no document frame at all.
class FrameWithoutDocument : public cppu::WeakImplHelper1<Orvik::DocViewer::XDocFrameEx>
{
public:
    Reference<ocs::XBubbleEvent> SAL_CALL getFrameActivated() override { return m_xEvent.get(); }
    // A frame that shows no document must leave the recognition button disabled.
    Reference<doc::XDocument> SAL_CALL getDocument() override { return nullptr; }
    Reference<doc::XDocView> SAL_CALL getDocView() override { return nullptr; }

private:
    rtl::Reference<host::BubbleEvent> m_xEvent{new host::BubbleEvent};
};

class PlainFrame : public cppu::WeakImplHelper1<win::XFrame>
{
public:
    Reference<ocs::XBubbleEvent> SAL_CALL getFrameActivated() override { return m_xEvent.get(); }

private:
    rtl::Reference<host::BubbleEvent> m_xEvent{new host::BubbleEvent};
};

// Opens a two-page document from the named template. The QAVX output type defaults to fixed
// layout.
void Open(host::Host& h, const char* templateName,
          Orvik::QAVXWrapper::QAVXOutputType type = Orvik::QAVXWrapper::QAVXOutputType_FIXED)
{
    host::DocumentSetup setup;
    setup.templateName = OUString::createFromAscii(templateName);
    setup.pages.resize(2);
    setup.outputType = type;
    host::OpenDocument(h, setup);
}

struct EnabledCase
{
    const char* name;
    std::function<void(ModuleInHost&)> arrange;
    bool enabled;
};

// Enabled for PDF, EPUB and fixed-layout QAVX only. Reflowed or repaginated QAVX, and frames
// without a document, leave it disabled.
TEST(Menu, RecognitionButtonIsEnabledForSuitableDocumentsOnly)
{
    using namespace Orvik::QAVXWrapper;
    const EnabledCase cases[] = {
        {"no active frame", [](ModuleInHost&) {}, false},
        {"frame that is no document frame",
         [](ModuleInHost& m) { host::TheMainWindow(m.host()).activateFrame(new PlainFrame); }, false},
        {"document frame without a document",
         [](ModuleInHost& m) { host::TheMainWindow(m.host()).activateFrame(new FrameWithoutDocument); }, false},
        {"QAVX document, fixed layout", [](ModuleInHost& m) { Open(m.host(), "QAVX", QAVXOutputType_FIXED); }, true},
        {"QAVX document, reflowed", [](ModuleInHost& m) { Open(m.host(), "QAVX", QAVXOutputType_REFLOW); }, false},
        {"QAVX document, repaginated", [](ModuleInHost& m) { Open(m.host(), "QAVX", QAVXOutputType_REPAGING); },
         false},
        {"PDF document", [](ModuleInHost& m) { Open(m.host(), "PDF"); }, true},
        {"EPUB document", [](ModuleInHost& m) { Open(m.host(), "EPUB"); }, true},
    };
    for (const EnabledCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleInHost module;
        module.load();
        c.arrange(module);
        const PluginControls controls = FindPluginControls(module.host());
        ASSERT_TRUE(controls.menuButton.is());

        // The opposite of the expected answer goes in, so a handler that left the value untouched
        // would fail.
        EXPECT_EQ(c.enabled, controls.menuButton->askEnabled(!c.enabled));
        EXPECT_TRUE(controls.subMenu->askEnabled(false)) << "the sub-menu is always enabled";
    }
}

// Greys out whatever it is asked about.
struct GreyedOut
{
    // Sets IsEnabled to false whatever it is asked about, whatever earlier handlers decided.
    void onEnabled(tools::ControlEnabledEventArgs& args) { args.IsEnabled = false; }
};

// Only a Chosen outcome makes the tool current and adds one record to the action log. Disabled and
// Missing change neither.
TEST(Menu, AUsersClickReachesTheEntryOnlyWhenItIsEnabled)
{
    using namespace Orvik::QAVXWrapper;
    GreyedOut greyedOut;
    struct Case
    {
        const char* name;
        std::function<void(ModuleInHost&)> arrange;
        host::MenuChoice choice;
    };
    const Case cases[] = {
        {"PDF document", [](ModuleInHost& m) { Open(m.host(), "PDF"); }, host::MenuChoice::Chosen},
        {"QAVX document, fixed layout", [](ModuleInHost& m) { Open(m.host(), "QAVX", QAVXOutputType_FIXED); },
         host::MenuChoice::Chosen},
        {"QAVX document, reflowed", [](ModuleInHost& m) { Open(m.host(), "QAVX", QAVXOutputType_REFLOW); },
         host::MenuChoice::Disabled},
        {"no document", [](ModuleInHost&) {}, host::MenuChoice::Disabled},
        {"sub-menu greyed out by another handler",
         [&greyedOut](ModuleInHost& m) {
             Open(m.host(), "PDF");
             // Added after the plug-in's own handler, so it greys out the sub-menu even though a
             // PDF is open.
             FindPluginControls(m.host()).subMenu->enabledEvent().addHandler(
                 ocs::MakeDelegate(&greyedOut, &GreyedOut::onEnabled));
         },
         host::MenuChoice::Disabled},
        {"no host menu",
         [](ModuleInHost& m) {
             Open(m.host(), "PDF");
             // The menu bar is cleared after load, so choosing the entry finds no host menu at
             // all.
             host::TheMenuBar(m.host()).clear();
         },
         host::MenuChoice::Missing},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        ModuleInHost module;
        module.load();
        c.arrange(module);

        EXPECT_EQ(c.choice, host::ChoosePluginMenuEntry(module.host()));
        const bool chosen = c.choice == host::MenuChoice::Chosen;
        EXPECT_EQ(chosen ? OUString(kTool) : OUString(), host::TheMainWindow(module.host()).getCurrentUserTool());
        EXPECT_EQ(chosen ? 1u : 0u, module.host().part<host::ActionLog>().records.size());
    }
}

TEST(Menu, OtherDocumentsNeedTheToolManager)
{
    ModuleInHost module;
    module.load();
    Open(module.host(), "PDF");
    const PluginControls c = FindPluginControls(module.host());
    CQuilletMgr* pManager = module.app().m_pQuilletMgr;

    // A PDF needs the manager to enable the button. It is put back right after asking, so later
    // use of the app finds it again.
    module.app().m_pQuilletMgr = nullptr;
    const bool enabledWithoutManager = c.menuButton->askEnabled(true);
    module.app().m_pQuilletMgr = pManager;

    EXPECT_FALSE(enabledWithoutManager);
}

TEST(Menu, RecognitionButtonIsMarkedExactlyWhileTheToolIsCurrent)
{
    struct Case
    {
        const char* tool;
        bool marked;
    };
    // Only the exact name marks the button: other cases, a trailing space or an empty tool do not.
    const Case cases[] = {
        {kTool, true},
        {"plugins.tarvenix.recogtool", false},
        {"PLUGINS.TARVENIX.RECOGTOOL", false},
        {"Plugins.Tarvenix.RecogTool ", false},
        {"", false},
    };
    ModuleInHost module;
    module.load();
    const PluginControls c = FindPluginControls(module.host());
    ASSERT_TRUE(c.menuButton.is());
    for (const Case& tc : cases)
    {
        SCOPED_TRACE(tc.tool);
        host::TheMainWindow(module.host()).setCurrentUserTool(OUString::createFromAscii(tc.tool));
        EXPECT_EQ(tc.marked, c.menuButton->askMarked(!tc.marked));
    }
}

TEST(Menu, ClickMakesTheToolCurrentAndLogsOnlyWithADocument)
{
    ModuleInHost module;
    module.load();
    const PluginControls c = FindPluginControls(module.host());
    ASSERT_TRUE(c.menuButton.is());
    auto& log = module.host().part<host::ActionLog>();
    host::MainWindow& window = host::TheMainWindow(module.host());

    // Without a document, a click still sets the tool but logs nothing.
    c.menuButton->click();
    EXPECT_EQ(kTool, window.getCurrentUserTool());
    EXPECT_TRUE(log.records.empty()) << "logged without a document";

    window.setCurrentUserTool("Other");
    host::DocumentSetup setup;
    setup.pages.resize(3);
    // The current page is 1, and the record must hold page 2, one more than the current page.
    setup.currentPage = 1;
    setup.url = "file:///books/sample.pdf";
    host::OpenDocument(module.host(), setup);

    c.menuButton->click();
    EXPECT_EQ(kTool, window.getCurrentUserTool());
    ASSERT_EQ(1u, log.records.size());
    EXPECT_EQ("file:///books/sample.pdf", log.records[0].filePath);
    EXPECT_EQ("QuilletRecog", log.records[0].info.strOperType);
    EXPECT_EQ(2u, log.records[0].info.nPage);
}

// With the Log or the DocTemplateManager missing, load() throws DeploymentException after the menu
// entry exists. The entry then stays enabled with a document open, and a click still sets the tool
// but logs nothing.
TEST(Menu, EntryLeftByAFailedLoadWorksWithoutLogging)
{
    // Each singleton fails the load after the menu entry is made.
    for (const char* singleton : {"Orvik.Korvanta.Com.System.Diagnostics.Log",
                                  "Orvik.Korvanta.Com.Document.DocTemplateManager"})
    {
        SCOPED_TRACE(singleton);
        host::HostOptions options;
        options.missing.insert(OUString::createFromAscii(singleton));
        ModuleInHost module(options);
        EXPECT_THROW(module.load(), css::uno::DeploymentException);
        const PluginControls c = FindPluginControls(module.host());
        ASSERT_TRUE(c.menuButton.is());
        host::DocumentSetup setup;
        setup.pages.resize(1);
        host::OpenDocument(module.host(), setup);

        ASSERT_TRUE(c.menuButton->askEnabled(false));
        c.menuButton->click();
        EXPECT_EQ(kTool, host::TheMainWindow(module.host()).getCurrentUserTool());
        EXPECT_TRUE(module.host().part<host::ActionLog>().records.empty());
    }
}

// With a main window that is no XDocMultiFrame, the button is disabled and Marked is left
// untouched. A click then leaves the current tool as it was but still writes one record.
TEST(Menu, MainWindowOfNoDocumentViewerKeepsTheToolButTheClickIsStillLogged)
{
    ModuleInHost module;
    host::MainWindow& window = host::TheMainWindow(module.host());
    module.host().part<host::ApplicationState>().mainWindowOverride =
        Reference<win::XTopWindow>(new MultiFrameOnly(window));
    module.load();
    const PluginControls c = FindPluginControls(module.host());
    ASSERT_TRUE(c.menuButton.is());
    host::DocumentSetup setup;
    setup.pages.resize(1);
    host::OpenDocument(module.host(), setup);
    window.setCurrentUserTool(kTool);

    EXPECT_FALSE(c.menuButton->askEnabled(true));
    EXPECT_FALSE(c.menuButton->askMarked(false)) << "Marked is left as the host passed it";
    EXPECT_TRUE(c.menuButton->askMarked(true)) << "Marked is left as the host passed it";

    window.setCurrentUserTool("Other");
    c.menuButton->click();
    EXPECT_EQ("Other", window.getCurrentUserTool());
    ASSERT_EQ(1u, module.host().part<host::ActionLog>().records.size());
    EXPECT_EQ("QuilletRecog", module.host().part<host::ActionLog>().records[0].info.strOperType);
}

// After the module is released, the host still holds one handler on each event. Every one of them
// must be empty.
TEST(Menu, DelegatesOverTheMenuObjectAreDisarmedWithTheModule)
{
    ModuleInHost module;
    module.load();
    const PluginControls c = FindPluginControls(module.host());
    ASSERT_TRUE(c.menuButton.is());

    // The host keeps the handlers; the module goes.
    module.host().part<host::ApplicationState>().registeredModules.clear();
    module.releaseModule();

    for (host::Event* pEvent : {&c.menuButton->clickEvent(), &c.menuButton->enabledEvent(),
                                &c.menuButton->markedEvent(), &c.subMenu->enabledEvent()})
    {
        ASSERT_EQ(1u, pEvent->handlerCount());
        EXPECT_TRUE(pEvent->handlers()[0]->isEmpty());
    }
    // An empty handler does nothing: the click sets no tool, and both questions return the value
    // passed in.
    c.menuButton->click();
    EXPECT_EQ("", host::TheMainWindow(module.host()).getCurrentUserTool());
    EXPECT_FALSE(c.menuButton->askEnabled(false));
    EXPECT_TRUE(c.menuButton->askMarked(true));
}

} // namespace
