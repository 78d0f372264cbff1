/*
 * Keeps the host's list of open document frames in DocumentState and moves the main window's
 * active frame as documents open and close. OpenDocument builds one shared model, a document
 * object and a view, registers the frame, runs the frame-created hooks and activates the frame.
 * CloseDocument raises WillClose, removes the frame and hands activation to the last remaining
 * frame. A shutdown hook releases the handlers of frames still open.
 */
#include "host/documents.h"

#include <algorithm>

#include <Orvik/Korvanta/Com/Document/WillCloseEventArgs.hpp>

#include "host/main_window.h"
#include "host/qavx_document.h"

namespace host {

namespace {

void Install(Host& host)
{
    // At shutdown, frames never closed still hold handlers; this releases them.
    host.addShutdownHook([&host] {
        for (const auto& frame : host.part<DocumentState>().frames)
            frame->releaseHandlers();
    });
}

HostComponent component(&Install);

} // namespace

DocFrame::DocFrame(const Reference<doc::XDocument>& xDocument, const rtl::Reference<DocView>& xView)
    : m_xDocument(xDocument), m_xView(xView), m_xFrameActivated(new BubbleEvent)
{
}

// Clears the frame's activation handlers, the document's WillClose handlers and every visual
// node's handlers in the view.
void DocFrame::releaseHandlers()
{
    m_xFrameActivated->clear();
    document().willClose().clear();
    m_xView->forEach([](VisualNode& node) { node.releaseHandlers(); });
}

rtl::Reference<DocFrame> OpenDocument(Host& host, const DocumentSetup& setup)
{
    // The model is const and shared by the document object and the view.
    auto model = std::make_shared<const DocumentModel>(setup);
    Reference<doc::XDocument> xDocument = MakeDocumentObject(model, setup);
    rtl::Reference<DocFrame> frame(new DocFrame(xDocument, new DocView(model, setup)));
    auto& state = host.part<DocumentState>();
    state.frames.push_back(frame);
    // Copying the hooks lets a hook add or remove hooks without disturbing this loop.
    const auto hooks(state.frameCreatedHooks);
    for (const auto& hook : hooks)
        hook(*frame, setup);
    TheMainWindow(host).activateFrame(frame.get());
    return frame;
}

void CloseDocument(Host& host, const rtl::Reference<DocFrame>& frame)
{
    auto& state = host.part<DocumentState>();
    auto it = std::find(state.frames.begin(), state.frames.end(), frame);
    // A frame not in the list is ignored and no WillClose is raised.
    if (it == state.frames.end())
        return;
    doc::WillCloseEventArgs args;
    args.Sender = frame->getDocument();
    args.Document = frame->getDocument();
    frame->document().willClose().raise(args);
    // A WillClose handler may have closed it already.
    state.frames.erase(std::remove(state.frames.begin(), state.frames.end(), frame), state.frames.end());
    MainWindow& window = TheMainWindow(host);
    // Activation moves only if the closing frame was active; it goes to the most recently opened
    // remaining frame, or to none.
    if (SameObject(window.getActiveFrame(), Reference<XInterface>(static_cast<cppu::OWeakObject*>(frame.get()))))
        window.activateFrame(state.frames.empty() ? Reference<win::XFrame>() : state.frames.back().get());
    // Handlers are released last, after WillClose has run and activation has moved.
    frame->releaseHandlers();
}

rtl::Reference<DocFrame> ActiveDocFrame(Host& host)
{
    Reference<win::XFrame> xActive = TheMainWindow(host).getActiveFrame();
    for (const auto& frame : host.part<DocumentState>().frames)
        if (SameObject(xActive, Reference<XInterface>(static_cast<cppu::OWeakObject*>(frame.get()))))
            return frame;
    // An empty reference means the active frame is not a document frame in the list.
    return rtl::Reference<DocFrame>();
}

} // namespace host
