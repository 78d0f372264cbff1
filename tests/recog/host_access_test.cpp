/*
 * Tests the host-access helpers, which walk from the host's main window through its active frame
 * to the document, the view and the current page, along with the helpers built on that walk:
 * focusing the view, logging an action and the menu caption. Each link of the chain is broken in
 * turn to show that the helpers return a null reference or page -1, focus nothing and log nothing.
 * PlainWindow and PlainFrame each implement a single interface, so the walk meets the wrong type
 * where it expects a multi-frame window or a document frame. MenuCaption runs a multi-language
 * host whose configured culture differs from the current thread's.
 */
#include <regex>

#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/Presentation/Windows/XFrame.hpp>
#include <Orvik/Korvanta/Com/Presentation/Windows/XTopWindow.hpp>

#include "framework/module_functions.h"
#include "host/log.h"
#include "host/resources.h"
#include "plugin/app.h"
#include "plugin/host_access.h"
#include "recog/recog_fixture.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using recog_testing::FakeDocFrame;
using recog_testing::RecogTest;
using rtl::OUString;

// A top window that is not a multi-frame, so the walk must stop at the main window.
class PlainWindow : public cppu::WeakImplHelper1<Presentation::Windows::XTopWindow>
{
public:
    System::UnderlyingHandle SAL_CALL getUnderlyingHandle() override { return System::UnderlyingHandle(); }
};

// A frame that is not a document frame, so the walk must stop at the active frame.
class PlainFrame : public cppu::WeakImplHelper1<Presentation::Windows::XFrame>
{
public:
    Reference<System::XBubbleEvent> SAL_CALL getFrameActivated() override { return nullptr; }
};

using HostAccess = RecogTest;

TEST_F(HostAccess, EveryMissingLinkGivesNothing)
{
    auto frame = open();
    frame->view().setCurrentPage(1);
    auto& state = host().part<host::ApplicationState>();
    const struct
    {
        const char* name;
        std::function<void()> breakChain;
        bool hasDocFrame;
    } cases[] = {
        {"no main window", [&] { state.mainWindowOverride = Reference<Presentation::Windows::XTopWindow>(); }, false},
        {"main window not a multi-frame",
         [&] { state.mainWindowOverride = Reference<Presentation::Windows::XTopWindow>(new PlainWindow); }, false},
        {"no active frame", [&] { window().activateFrame(nullptr); }, false},
        {"active frame not a document frame", [&] { window().activateFrame(new PlainFrame); }, false},
        {"document frame without document or view",
         [&] { window().activateFrame(new FakeDocFrame(nullptr, nullptr)); }, true},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        // Before each case, clearing the override brings the host's own main window back and the
        // real frame is reactivated. The page check then shows the chain works before it is
        // broken.
        state.mainWindowOverride.reset();
        window().activateFrame(frame.get());
        // Page numbers are one-based: current page index 1 reads as 2.
        ASSERT_EQ(2, GetCurrentPageNumber());
        c.breakChain();

        EXPECT_FALSE(GetActiveDocument().is());
        // Only the last case reaches a document frame, and its missing document and view still
        // give nothing.
        EXPECT_EQ(c.hasDocFrame, GetActiveDocFrame().is());
        EXPECT_FALSE(GetActiveDocView().is());
        EXPECT_EQ(-1, GetCurrentPageNumber());
        const int focusCount = frame->view().focusCount();
        FocusActiveDocView();
        EXPECT_EQ(focusCount, frame->view().focusCount());
        // With the chain broken, LogAction writes no record.
        LogAction(&m_module.app(), "QuilletRecog");
        EXPECT_TRUE(host().part<host::ActionLog>().records.empty());
    }
}

TEST_F(HostAccess, WalksToTheActiveFramesDocumentViewAndPage)
{
    open();
    auto frame = open(); // the later frame is active
    EXPECT_EQ(Reference<css::uno::XInterface>(frame->getDocument()),
              Reference<css::uno::XInterface>(GetActiveDocument()));
    EXPECT_EQ(Reference<css::uno::XInterface>(static_cast<cppu::OWeakObject*>(frame.get())),
              Reference<css::uno::XInterface>(GetActiveDocFrame()));
    EXPECT_EQ(Reference<css::uno::XInterface>(frame->getDocView()), Reference<css::uno::XInterface>(GetActiveDocView()));

    // The first page, index 0, reads as 1.
    EXPECT_EQ(1, GetCurrentPageNumber());
    frame->view().setCurrentPage(2);
    EXPECT_EQ(3, GetCurrentPageNumber());

    FocusActiveDocView();
    EXPECT_EQ(1, frame->view().focusCount());
}

TEST_F(HostAccess, LogActionRecordsTheDocumentTimeOperationAndPage)
{
    auto frame = open();
    frame->view().setCurrentPage(1);
    LogAction(&m_module.app(), "QuilletRecog");
    frame->view().setCurrentPage(-1);
    LogAction(&m_module.app(), "Other");

    const auto& records = host().part<host::ActionLog>().records;
    ASSERT_EQ(2u, records.size());
    EXPECT_EQ(frame->getDocument()->getUrl(), records[0].filePath);
    // The operation time must have the form yyyy-mm-dd hh:mm:ss.
    EXPECT_TRUE(std::regex_match(rtl::OUStringToOString(records[0].info.strOperTime, RTL_TEXTENCODING_UTF8).getStr(),
                                 std::regex(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)")));
    EXPECT_EQ(OUString("QuilletRecog"), records[0].info.strOperType);
    // Page index 1 is logged as 2.
    EXPECT_EQ(2u, records[0].info.nPage);
    // Without a current page the page number -1 arrives with all bits set.
    EXPECT_EQ(4294967295u, records[1].info.nPage);
    EXPECT_EQ(OUString("Other"), records[1].info.strOperType);
}

class MenuCaption : public RecogTest
{
protected:
    static host::HostOptions MultiLanguage()
    {
        host::HostOptions options;
        options.applicationName = "Orvik Reader ML";
        options.culture = "ENU";
        return options;
    }
    // Passes the multi-language options to the base fixture's constructor.
    MenuCaption() : RecogTest(MultiLanguage()) {}
};

TEST_F(MenuCaption, IsString109InTheMainThreadsCulture)
{
    auto& state = host().part<host::ApplicationState>();
    state.currentThread = new host::Thread("JPN");
    const auto& files = dynamic_cast<host::ResourceBundle&>(*m_module.app().GetAppBundle()).files();
    // The two cultures' strings must differ, or the next two checks could not tell which culture
    // each call used.
    ASSERT_NE(host::BundleString(files, 109, "ENU"), host::BundleString(files, 109, "JPN"));

    EXPECT_EQ(host::BundleString(files, 109, "ENU"), GetMenuCaption());
    EXPECT_EQ(host::BundleString(files, 109, "JPN"), LoadResourceString(109));
}

} // namespace
