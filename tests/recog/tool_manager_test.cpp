/*
 * Drives CQuilletMgr's tool tracking, document watching and Escape handling, mostly by setting its
 * public fields and raising host events directly. ToolManager is the plain fixture. Escape opens a
 * document and counts the handlers on the host keyboard's PreviewKeyDown: RegisterKeyHandler adds
 * one there, and UnregisterKeyHandler, or Escape under the recognition tool, takes it away.
 * KeyboardOfATest and WithoutKeyboard remove the PreviewKeyDown event or the whole keyboard
 * singleton, to show what registering and releasing do then.
 */
#include <com/sun/star/uno/DeploymentException.hpp>
#include <cppuhelper/implbase1.hxx>

#include <Orvik/Korvanta/Com/Document/DocFrameCreatedEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/AttributeChangedEventArgs.hpp>
#include <Orvik/Korvanta/Com/System/Input/XKeyboard.hpp>

#include "host/doc_templates.h"
#include "host/keyboard.h"
#include "host/mouse.h"
#include "recog/recog_fixture.h"

namespace {

using namespace Orvik::Korvanta::Com;
using css::uno::Reference;
using host::ViewCall;
using recog_testing::RecogTest;
using rtl::OUString;

using ToolManager = RecogTest;

TEST_F(ToolManager, StartsIdle)
{
    // This is the idle state a cancelled selection returns to, except that a cancel leaves
    // m_nSelectionPage as it was.
    EXPECT_FALSE(mgr().m_bClickedOnce);
    EXPECT_TRUE(mgr().m_strCurrentUserTool.isEmpty());
    EXPECT_EQ(0, mgr().m_nClickCount);
    EXPECT_FALSE(mgr().m_bSelecting);
    EXPECT_EQ(-1, mgr().m_nSelectionPage);
    EXPECT_EQ(0, mgr().m_rcSelection.Width);
    EXPECT_FALSE(mgr().m_xEscapeHandler.is());
    EXPECT_FALSE(Reference<Presentation::Widgets::XCustomWidget>(mgr().m_xOverlay).is());
}

TEST_F(ToolManager, FollowsTheCurrentUserToolExactly)
{
    // Only the exact, case-sensitive name counts as the recognition tool: a changed case, a
    // trailing space or a missing last letter all count as another tool, and so does the empty
    // name.
    const struct
    {
        const char* tool;
        bool recog;
    } cases[] = {
        {"Plugins.Tarvenix.RecogTool", true},
        {"plugins.tarvenix.recogtool", false},
        {"Plugins.Tarvenix.RecogTool ", false},
        {"Plugins.Tarvenix.RecogToo", false},
        {"", false},
    };
    for (const auto& c : cases)
    {
        selectTool(c.tool);
        EXPECT_EQ(OUString::createFromAscii(c.tool), mgr().m_strCurrentUserTool);
        // Quoting the name in the failure message makes the trailing space visible.
        EXPECT_EQ(!c.recog, IsOtherToolActive(mgr().m_strCurrentUserTool)) << '"' << c.tool << '"';
    }
}

TEST_F(ToolManager, IgnoresAToolChangeWithoutAName)
{
    selectRecogTool();
    System::AttributeChangedEventArgs args;
    // A NewValue holding a number instead of a string must leave the stored tool name unchanged.
    args.NewValue <<= sal_Int32(5);
    window().currentUserToolChanged().raise(args);
    EXPECT_EQ(OUString::createFromAscii(kRecogToolName), mgr().m_strCurrentUserTool);
}

TEST_F(ToolManager, AToolChangeLeavesAnOpenSelectionAlone)
{
    selectRecogTool();
    mgr().m_nClickCount = 1;
    mgr().m_bSelecting = true;
    mgr().m_rcSelection = System::Geometry::Rect(1, 2, 3, 4);
    // Switching away and back resets neither the click count nor the flag nor the rectangle.
    selectTool("Hand");
    selectRecogTool();
    EXPECT_EQ(1, mgr().m_nClickCount);
    EXPECT_TRUE(mgr().m_bSelecting);
    EXPECT_EQ(3, mgr().m_rcSelection.Width);
}

TEST_F(ToolManager, WatchesTheClosingOfEveryNewDocument)
{
    auto frame = open();
    // The module's own manager may watch it already.
    const std::size_t before = frame->document().willClose().handlerCount();
    Document::DocFrameCreatedEventArgs args;
    args.Document = frame->getDocument();
    mgr().OnDocFrameCreated(args);
    // The manager adds exactly one WillClose handler for the document it is told about.
    EXPECT_EQ(before + 1, frame->document().willClose().handlerCount());

    args.Document.clear();
    mgr().OnDocFrameCreated(args); // nothing to watch

    host::CloseDocument(host(), frame); // the handler does nothing
}

// A document of a host that offers no WillClose event.
class DocumentWithoutWillClose : public cppu::WeakImplHelper1<Document::XDocument>
{
public:
    OUString SAL_CALL getUrl() override { return "file:///elsewhere.pdf"; }
    Reference<System::XEvent> SAL_CALL getWillClose() override { return nullptr; }
    sal_Bool SAL_CALL renderPage(const Document::DocPageRenderRequest&) override { return false; }
};

TEST_F(ToolManager, PassesOverANewDocumentWithoutWillClose)
{
    Document::DocFrameCreatedEventArgs args;
    args.Document = new DocumentWithoutWillClose;
    // Raised by the host's template, to the module's own manager.
    host().part<host::DocTemplates>().find("PDF")->docFrameCreatedEvent().raise(args);

    // Only the module's manager watches this document, so one handler shows that the earlier
    // document without WillClose did not stop it.
    EXPECT_EQ(1u, open()->document().willClose().handlerCount()) << "the next document is still watched";
}

class Escape : public RecogTest
{
protected:
    // Opened at construction so that the key handler has an active frame to be added with.
    Escape() : m_frame(open()) {}

    // As after a press that placed the first corner.
    void openSelection()
    {
        mgr().m_nClickCount = 1;
        mgr().m_bSelecting = true;
        mgr().m_nSelectionPage = 1;
        mgr().m_rcSelection = System::Geometry::Rect(10, 20, 30, 40);
    }
    // Counts every handler on the host keyboard's PreviewKeyDown, whoever added it.
    std::size_t escapeHandlers() { return host().part<host::KeyboardState>().previewKeyDown->handlerCount(); }
    bool deselectedAll()
    {
        // Reads the view's record of calls; a DeselectAll among them shows the selection was
        // cancelled through the view.
        const auto& calls = m_frame->view().calls();
        return std::any_of(calls.begin(), calls.end(),
                           [](const ViewCall& c) { return c.kind == ViewCall::Kind::DeselectAll; });
    }

    rtl::Reference<host::DocFrame> m_frame;
};

TEST_F(Escape, WhileSelectingCancelsTheSelection)
{
    selectRecogTool();
    openSelection();
    mgr().RegisterKeyHandler();
    ASSERT_EQ(1u, escapeHandlers());

    // Escape under the recognition tool is handled, deselects in the view and resets the click
    // count, flag and rectangle, but keeps m_nSelectionPage at 1.
    EXPECT_TRUE(host::PressKey(host(), System::Input::Key_ESCAPE).IsHandled);
    EXPECT_TRUE(deselectedAll());
    EXPECT_EQ(0, mgr().m_nClickCount);
    EXPECT_FALSE(mgr().m_bSelecting);
    EXPECT_EQ(0, mgr().m_rcSelection.Width);
    EXPECT_EQ(1, mgr().m_nSelectionPage);
    EXPECT_FALSE(mgr().m_xEscapeHandler.is());
    EXPECT_EQ(0u, escapeHandlers());

    // The release that follows finds nothing to finish.
    System::Input::MouseButtonEventArgs release;
    release.Source = m_frame->getDocView();
    release.Position = System::Geometry::Point(300, 300);
    mgr().FinishSelection(release);
    // With the selection already cancelled, the release is left unhandled.
    EXPECT_FALSE(release.IsHandled);
}

TEST_F(Escape, AfterAPressThatStartedNothingStillCancels)
{
    selectRecogTool();
    mgr().RegisterKeyHandler();
    // With nothing selected, Escape still deselects and removes the handler, but the key stays
    // unhandled.
    EXPECT_FALSE(host::PressKey(host(), System::Input::Key_ESCAPE).IsHandled);
    EXPECT_TRUE(deselectedAll());
    EXPECT_EQ(0u, escapeHandlers());
}

TEST_F(Escape, WithAnotherToolIsMarkedHandledAndCancelsNothing)
{
    selectTool("Hand");
    openSelection();
    mgr().RegisterKeyHandler();
    // Under another tool, Escape is marked handled, yet the selection and the handler both stay.
    EXPECT_TRUE(host::PressKey(host(), System::Input::Key_ESCAPE).IsHandled);
    EXPECT_FALSE(deselectedAll());
    EXPECT_EQ(1, mgr().m_nClickCount);
    EXPECT_TRUE(mgr().m_bSelecting);
    EXPECT_EQ(1u, escapeHandlers());
}

TEST_F(Escape, OtherKeysAreLeftAlone)
{
    selectRecogTool();
    openSelection();
    mgr().RegisterKeyHandler();
    // Only Escape is acted on: Return stays unhandled and changes nothing.
    EXPECT_FALSE(host::PressKey(host(), System::Input::Key_RETURN).IsHandled);
    EXPECT_EQ(1, mgr().m_nClickCount);
    EXPECT_FALSE(deselectedAll());
}

TEST_F(Escape, HandlerIsRegisteredOnceAndOnlyBetweenPressAndRelease)
{
    mgr().RegisterKeyHandler();
    const Reference<System::XDelegate> xFirst = mgr().m_xEscapeHandler;
    mgr().RegisterKeyHandler();
    // A second registration keeps the first delegate and adds no handler.
    EXPECT_EQ(xFirst, mgr().m_xEscapeHandler);
    EXPECT_EQ(1u, escapeHandlers());
    // The one handler is counted against the test's frame, which was active when it was added.
    EXPECT_EQ(1u, host().part<host::KeyboardState>().previewKeyDown->handlerCount(
                      Reference<css::uno::XInterface>(static_cast<cppu::OWeakObject*>(m_frame.get()))));

    mgr().UnregisterKeyHandler();
    // A second unregistration does nothing more, and afterwards Escape goes unhandled.
    mgr().UnregisterKeyHandler();
    EXPECT_EQ(0u, escapeHandlers());
    EXPECT_FALSE(host::PressKey(host(), System::Input::Key_ESCAPE).IsHandled);
}

TEST_F(Escape, HandlerGoesFromTheFrameItWasAddedWithWhenAnotherIsActiveNow)
{
    mgr().RegisterKeyHandler();
    open(); // another frame becomes active before the release
    // The handler still comes off even though another frame is now active.
    mgr().UnregisterKeyHandler();
    EXPECT_EQ(0u, escapeHandlers());
}

TEST_F(Escape, HandlerCallsNothingOnceTheManagerIsGone)
{
    selectRecogTool();
    openSelection();
    mgr().RegisterKeyHandler();
    m_pMgr.reset(); // the host still holds the handler
    ASSERT_EQ(1u, escapeHandlers());
    // Escape reaches a handler whose manager is gone: the key stays unhandled and nothing is
    // deselected.
    EXPECT_FALSE(host::PressKey(host(), System::Input::Key_ESCAPE).IsHandled);
    EXPECT_FALSE(deselectedAll());
}

// A keyboard whose PreviewKeyDown a test can take away.
class KeyboardOfATest : public cppu::WeakImplHelper1<System::Input::XKeyboard>
{
public:
    // Returns whatever m_xPreviewKeyDown holds, so clearing that field makes the keyboard offer no
    // PreviewKeyDown from then on.
    explicit KeyboardOfATest(const Reference<System::XTunnelEvent>& xEvent) : m_xPreviewKeyDown(xEvent) {}
    Reference<System::XTunnelEvent> SAL_CALL getPreviewKeyDown() override { return m_xPreviewKeyDown; }

    Reference<System::XTunnelEvent> m_xPreviewKeyDown;
};

TEST_F(Escape, KeyboardWithoutPreviewKeyDownLeavesPressesAndReleasesAlone)
{
    rtl::Reference<KeyboardOfATest> keyboard(
        new KeyboardOfATest(host().part<host::KeyboardState>().previewKeyDown.get()));
    host().addSingleton("Orvik.Korvanta.Com.System.Input.Keyboard", [keyboard](host::Host&) {
        return Reference<css::uno::XInterface>(static_cast<cppu::OWeakObject*>(keyboard.get()));
    });
    // The module's own manager is the one the host's mouse presses reach, so it is checked rather
    // than the test's manager.
    const CQuilletMgr& manager = *m_module.app().m_pQuilletMgr;
    const System::Geometry::Point point = m_frame->view().screenPointOfPage(0, System::Geometry::Point(50, 60));

    host::PressLeftButton(host(), point);
    ASSERT_TRUE(manager.m_xEscapeHandler.is());
    keyboard->m_xPreviewKeyDown.clear(); // gone before the release
    host::ReleaseLeftButton(host(), point);
    // The release still clears m_xEscapeHandler even though the event it was added to is gone.
    EXPECT_FALSE(manager.m_xEscapeHandler.is());

    host::PressLeftButton(host(), point); // nothing to add the handler to
    EXPECT_FALSE(manager.m_xEscapeHandler.is());
    host::ReleaseLeftButton(host(), point);
}

} // namespace

namespace {

class WithoutKeyboard : public RecogTest
{
protected:
    static host::HostOptions NoKeyboard()
    {
        host::HostOptions options;
        // The host is built without the Keyboard singleton.
        options.missing = {"Orvik.Korvanta.Com.System.Input.Keyboard"};
        return options;
    }
    WithoutKeyboard() : RecogTest(NoKeyboard()) {}
};

TEST_F(WithoutKeyboard, RegisteringRaisesAndLeavesTheHandlerUnset)
{
    open();
    EXPECT_THROW(mgr().RegisterKeyHandler(), css::uno::DeploymentException);
    EXPECT_FALSE(mgr().m_xEscapeHandler.is());
}

} // namespace
