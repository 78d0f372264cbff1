/*
 * Tests how the loaded module wires itself into the host during load(). It covers which reader
 * flags it reads, whether it builds its menu and tool bar and manager, and which host events it
 * subscribes to: frame creation on each template, frame activation, user tool changes and full
 * screen. Each test builds a ModuleInHost and may rearrange the host's ApplicationState, main
 * window or templates before load(). It then counts handlers on host events or inspects
 * CTarvenixApp's fields. Some tests go on to raise events and check the book viewer's entry log,
 * or release the module and check that the handlers left behind are empty.
 */
#include <gtest/gtest.h>

#include <functional>

#include <Orvik/Korvanta/Com/Document/DocTemplateManager.hpp>

#include "host/application.h"
#include "host/doc_templates.h"
#include "host/documents.h"
#include "host/main_window.h"
#include "host/viewer_entry.h"
#include "menu/host_stand_ins.h"
#include "menu/plugin_controls.h"
#include "plugin/recog_tool.h"

namespace {

using namespace menu_test;
using css::uno::Reference;
using rtl::OUString;
using testing_support::ModuleInHost;
using Orvik::DocViewer::WindowMode;

// The five template names the wiring touches: each must carry exactly one frame-created handler
// when the module wires itself, and none when it does not.
const char* const kAllTemplates[] = {"QAV", "PDF", "TXT", "EPUB", "QAVX"};

// Passes the main window through OWeakObject to get a single XInterface for it, the form the
// per-object handlerCount below takes.
Reference<css::uno::XInterface> MainWindowObject(host::Host& h)
{
    return static_cast<cppu::OWeakObject*>(&host::TheMainWindow(h));
}

// One host setup with what it should yield. The embedding and filePrinting fields set the host
// options. The menu field says whether the menu, tool bar and sub-menu are built. The fullScreen
// field says whether both full-screen events get a handler.
struct ReaderCase
{
    const char* name;
    bool embedding;
    bool filePrinting;
    bool menu;
    bool fullScreen;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

class Wiring : public testing::TestWithParam<ReaderCase>
{
};

TEST_P(Wiring, FollowsTheReadersFlags)
{
    const ReaderCase& c = GetParam();
    host::HostOptions options;
    options.embedding = c.embedding;
    options.filePrinting = c.filePrinting;
    ModuleInHost module(options);
    module.load();
    host::Host& h = module.host();
    host::MainWindow& window = host::TheMainWindow(h);

    EXPECT_EQ(c.embedding, module.app().m_bEmbedding);
    EXPECT_EQ(c.filePrinting, module.app().m_bFilePrinting);
    // Per the cases, the menu and tool bar are built exactly when the host is not printing a file,
    // whether embedded or not.
    EXPECT_EQ(c.menu, module.app().m_pMenuAndToolBar != nullptr);
    const PluginControls controls = FindPluginControls(h);
    EXPECT_EQ(c.menu, controls.subMenu.is());
    EXPECT_EQ(c.menu, controls.toolBar.is());

    // The manager and the template handlers come in every case, printing or not.
    ASSERT_NE(nullptr, module.app().m_pQuilletMgr);
    for (const char* name : kAllTemplates)
        EXPECT_EQ(1u, h.part<host::DocTemplates>().find(OUString::createFromAscii(name))->docFrameCreatedEvent().handlerCount())
            << name;
    // The single frame-activated handler must be the one registered against the main window
    // object.
    EXPECT_EQ(1u, window.frameActivated().handlerCount(MainWindowObject(h)));
    EXPECT_EQ(1u, window.frameActivated().handlerCount());
    EXPECT_EQ(1u, window.currentUserToolChanged().handlerCount());
    // Only the ordinary reader, neither embedded nor printing, subscribes to full screen.
    EXPECT_EQ(c.fullScreen ? 1u : 0u, window.enterFullScreenEvent().handlerCount());
    EXPECT_EQ(c.fullScreen ? 1u : 0u, window.quitFullScreenEvent().handlerCount());
}

// The name lambda turns each case's name into its test suffix.
INSTANTIATE_TEST_SUITE_P(Readers, Wiring,
                         testing::Values(ReaderCase{"Ordinary", false, false, true, true},
                                         ReaderCase{"Embedded", true, false, true, false},
                                         ReaderCase{"PrintingAFile", false, true, false, false},
                                         ReaderCase{"EmbeddedAndPrinting", true, true, false, false}),
                         [](const testing::TestParamInfo<ReaderCase>& info) { return std::string(info.param.name); });

// Hosts that offer no reader or no multi-frame main window.
struct UnwiredCase
{
    const char* name;
    // Changes the host's application state; it must run before load(), because the wiring happens
    // during load.
    std::function<void(host::ApplicationState&)> arrange;
};

// Each case removes either the reader (no application, or one that offers XApplication only) or
// the multi-frame main window (none, or a plain top window). The module must then skip every piece
// of wiring yet still finish loading.
TEST(MainFrame, WithoutReaderOrMultiFrameNothingIsReadMadeOrSubscribed)
{
    const UnwiredCase cases[] = {
        {"no application", [](host::ApplicationState& s) { s.application.clear(); }},
        {"application that is no reader",
         [](host::ApplicationState& s) { s.application = new ApplicationOnly(s.application); }},
        {"no main window", [](host::ApplicationState& s) { s.mainWindowOverride = Reference<win::XTopWindow>(); }},
        {"main window that is no multi-frame",
         [](host::ApplicationState& s) { s.mainWindowOverride = Reference<win::XTopWindow>(new PlainWindow); }},
    };
    for (const UnwiredCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        host::HostOptions options;
        // Set to true so that m_bEmbedding staying false shows the flag was never read.
        options.embedding = true; // must not be read
        ModuleInHost module(options);
        host::Host& h = module.host();
        host::MainWindow& window = host::TheMainWindow(h);
        c.arrange(h.part<host::ApplicationState>());

        module.load();

        EXPECT_FALSE(module.app().m_bEmbedding);
        EXPECT_EQ(nullptr, module.app().m_pMenuAndToolBar);
        EXPECT_EQ(nullptr, module.app().m_pQuilletMgr);
        // A log being held shows that load went past the skipped wiring.
        EXPECT_TRUE(module.app().m_xLog.is()) << "start-up goes on after the wiring";
        EXPECT_TRUE(host::ToolBars(h).empty());
        EXPECT_FALSE(FindPluginControls(h).subMenu.is());
        for (const char* name : kAllTemplates)
            EXPECT_EQ(0u, h.part<host::DocTemplates>().find(OUString::createFromAscii(name))->docFrameCreatedEvent().handlerCount())
                << name;
        EXPECT_EQ(0u, window.frameActivated().handlerCount());
        EXPECT_EQ(0u, window.currentUserToolChanged().handlerCount());
        EXPECT_EQ(0u, window.enterFullScreenEvent().handlerCount());
        EXPECT_EQ(0u, window.quitFullScreenEvent().handlerCount());
    }
}

TEST(MainFrame, MainWindowOfNoDocumentViewerGetsNoToolHandlerAndNoBookViewer)
{
    // MultiFrameOnly forwards to the real main window but offers no XDocMultiFrame, so there is no
    // current user tool and no window mode.
    ModuleInHost module(MultiLanguageHost());
    host::Host& h = module.host();
    host::MainWindow& window = host::TheMainWindow(h);
    h.part<host::ApplicationState>().mainWindowOverride = Reference<win::XTopWindow>(new MultiFrameOnly(window));
    module.load();

    ASSERT_NE(nullptr, module.app().m_pQuilletMgr);
    EXPECT_TRUE(FindPluginControls(h).menuButton.is());
    EXPECT_EQ(1u, h.part<host::DocTemplates>().find("PDF")->docFrameCreatedEvent().handlerCount());
    EXPECT_EQ(1u, window.frameActivated().handlerCount());
    // No user-tool handler is added, because the window is no document viewer's. The frame and
    // full-screen handlers are still added.
    EXPECT_EQ(0u, window.currentUserToolChanged().handlerCount());
    EXPECT_EQ(1u, window.enterFullScreenEvent().handlerCount());
    EXPECT_EQ(1u, window.quitFullScreenEvent().handlerCount());

    // Entering reading mode must still not initialise the book viewer through this window.
    window.enterFullScreen(Orvik::DocViewer::WindowMode_READINGMODE);
    EXPECT_TRUE(h.part<host::ViewerEntryLog>().calls.empty());
}

TEST(MainFrame, EveryTemplateThereGetsTheSameDelegateAndMissingOnesAreSkipped)
{
    ModuleInHost module;
    host::DocTemplates& templates = module.host().part<host::DocTemplates>();
    // Only PDF and EPUB remain. Loading must skip the three missing templates without failing.
    templates.keepOnly({"PDF", "EPUB"});
    module.load();

    auto xPdf = templates.find("PDF");
    auto xEpub = templates.find("EPUB");
    ASSERT_EQ(1u, xPdf->docFrameCreatedEvent().handlerCount());
    ASSERT_EQ(1u, xEpub->docFrameCreatedEvent().handlerCount());
    // Both templates must hold one and the same delegate object.
    EXPECT_EQ(xPdf->docFrameCreatedEvent().handlers()[0], xEpub->docFrameCreatedEvent().handlers()[0]);
    auto xManager = Orvik::Korvanta::Com::Document::DocTemplateManager::get(module.host().context());
    for (const char* name : {"QAV", "TXT", "QAVX"})
        EXPECT_FALSE(xManager->getTemplate(OUString::createFromAscii(name)).is()) << name;
}

TEST(MainFrame, OpeningADocumentReachesTheManagerThroughItsTemplate)
{
    ModuleInHost module;
    module.load();
    host::DocumentSetup setup;
    // Opening the document goes through the TXT template's frame-created event, which is how the
    // manager learns of the document.
    setup.templateName = "TXT";
    setup.pages.resize(1);

    auto frame = host::OpenDocument(module.host(), setup);

    // The manager watches each new document for its closing.
    EXPECT_EQ(1u, frame->document().willClose().handlerCount());
}

struct FullScreenCase
{
    const char* name;
    WindowMode mode;
    // The number of book-viewer initialisations expected after entering, quitting and entering
    // full screen again.
    std::size_t initCalls;
};

void PrintTo(const FullScreenCase& c, std::ostream* os) { *os << c.name; }

class FullScreen : public testing::TestWithParam<FullScreenCase>
{
};

TEST_P(FullScreen, InitialisesTheBookViewerInReadingModeOnly)
{
    ModuleInHost module(MultiLanguageHost());
    module.load();
    host::MainWindow& window = host::TheMainWindow(module.host());
    const auto& calls = module.host().part<host::ViewerEntryLog>().calls;

    window.enterFullScreen(GetParam().mode);
    window.quitFullScreen();
    // The second entry checks that reading mode initialises again on each entry: reading expects 2
    // calls, and the other modes 0.
    window.enterFullScreen(GetParam().mode);

    ASSERT_EQ(GetParam().initCalls, calls.size());
    for (const auto& call : calls)
    {
        EXPECT_FALSE(call.bRunEmbedded);
        EXPECT_FALSE(call.bPrintFile);
        // Each call gets both flags false, matching the default host options, and the four
        // cultures of the multi-language host.
        EXPECT_EQ((std::vector<OUString>{"CHS", "CHT", "ENU", "JPN"}), call.resNames);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, FullScreen,
    testing::Values(FullScreenCase{"Normal", Orvik::DocViewer::WindowMode_NORMALMODE, 0},
                    FullScreenCase{"Reading", Orvik::DocViewer::WindowMode_READINGMODE, 2},
                    FullScreenCase{"Slide", Orvik::DocViewer::WindowMode_SLIDEMODE, 0}),
    [](const testing::TestParamInfo<FullScreenCase>& info) { return std::string(info.param.name); });

TEST(MainFrame, ManagerStartsIdle)
{
    ModuleInHost module;
    module.load();
    const CQuilletMgr& manager = *module.app().m_pQuilletMgr;

    // A freshly loaded manager has no clicks, no selection in progress, no selection page (-1),
    // and a zero selection rectangle and press point.
    EXPECT_EQ(0, manager.m_nClickCount);
    EXPECT_FALSE(manager.m_bSelecting);
    EXPECT_EQ(-1, manager.m_nSelectionPage);
    EXPECT_EQ(0.0, manager.m_rcSelection.X);
    EXPECT_EQ(0.0, manager.m_rcSelection.Y);
    EXPECT_EQ(0.0, manager.m_rcSelection.Width);
    EXPECT_EQ(0.0, manager.m_rcSelection.Height);
    EXPECT_EQ(0.0, manager.m_ptPress.X);
    EXPECT_EQ(0.0, manager.m_ptPress.Y);
}

TEST(MainFrame, EventsRaisedAfterTheModuleWentCallNothing)
{
    ModuleInHost module;
    module.load();
    host::Host& h = module.host();
    host::MainWindow& window = host::TheMainWindow(h);

    // The host's module list is cleared first so that nothing there keeps the module alive past
    // releaseModule().
    h.part<host::ApplicationState>().registeredModules.clear();
    module.releaseModule();

    for (host::Event* pEvent : {&window.enterFullScreenEvent(), &window.quitFullScreenEvent(),
                                &window.currentUserToolChanged(),
                                &h.part<host::DocTemplates>().find("PDF")->docFrameCreatedEvent()})
    {
        ASSERT_EQ(1u, pEvent->handlerCount());
        // The handler stays registered with the host but must be empty. Raising each event below
        // must then reach nothing.
        EXPECT_TRUE(pEvent->handlers()[0]->isEmpty());
    }
    window.enterFullScreen(Orvik::DocViewer::WindowMode_READINGMODE);
    window.setCurrentUserTool("Plugins.Tarvenix.RecogTool");
    host::DocumentSetup setup;
    setup.pages.resize(1);
    host::OpenDocument(h, setup);
    // Only the full-screen entry could have written here; the other raises are checked by reaching
    // this line without a call into the released module.
    EXPECT_TRUE(h.part<host::ViewerEntryLog>().calls.empty());
}

} // namespace
