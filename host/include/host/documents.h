#pragma once
// Document frames and the host's way to open and close documents: each
// document opens in a new frame with a view, which becomes the main
// window's active frame.

#include <functional>
#include <vector>

#include <rtl/ref.hxx>

#include <Orvik/DocViewer/XDocFrameEx.hpp>

#include "host/doc_view.h"
#include "host/document.h"
#include "host/events.h"
#include "host/host.h"

namespace host {

class DocFrame : public cppu::WeakImplHelper1<Orvik::DocViewer::XDocFrameEx>
{
public:
    DocFrame(const Reference<doc::XDocument>& xDocument, const rtl::Reference<DocView>& xView);

    // XFrame
    Reference<ocs::XBubbleEvent> SAL_CALL getFrameActivated() override { return m_xFrameActivated.get(); }
    // XDocFrame
    Reference<doc::XDocument> SAL_CALL getDocument() override { return m_xDocument; }
    Reference<doc::XDocView> SAL_CALL getDocView() override { return m_xView.get(); }

    DocumentBase& document() const { return *AsDocumentBase(m_xDocument); }
    DocView& view() const { return *m_xView; }
    void releaseHandlers();

private:
    Reference<doc::XDocument> m_xDocument;
    rtl::Reference<DocView> m_xView;
    rtl::Reference<BubbleEvent> m_xFrameActivated;
};

// The open documents of a host.
struct DocumentState
{
    explicit DocumentState(Host&) {}

    std::vector<rtl::Reference<DocFrame>> frames;
    // Called for each new frame before it is activated (the document
    // templates raise their DocFrameCreated from here).
    std::vector<std::function<void(DocFrame&, const DocumentSetup&)>> frameCreatedHooks;
};

// Opens a document in a new frame with a view and makes that frame the
// active one (FrameActivated is raised). Throws std::runtime_error for a
// PDF that cannot be opened.
rtl::Reference<DocFrame> OpenDocument(Host& host, const DocumentSetup& setup);

// Raises the document's WillClose and drops the frame; when it was active,
// the last frame opened before it becomes active (or none).
void CloseDocument(Host& host, const rtl::Reference<DocFrame>& frame);

// The frame active now, when it is a document frame of this host.
rtl::Reference<DocFrame> ActiveDocFrame(Host& host);

} // namespace host
