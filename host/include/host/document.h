#pragma once
// The host's documents: real PDF files rendered with poppler (their pages
// have no page elements) and synthetic documents for tests, whose pages
// have chosen sizes, page elements and black "ink" areas where a test puts
// them. A document renders any block of a page into a drawing context.

#include <memory>
#include <string>
#include <vector>

#include <cairo.h>
#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Document/DocPageRenderRequest.hpp>
#include <Orvik/Korvanta/Com/Document/XDocument.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Point.hpp>
#include <Orvik/Korvanta/Com/System/Geometry/Rect.hpp>
#include <Orvik/QAVXWrapper/QAVXOutputType.hpp>

#include "host/events.h"
#include "host/host.h"

typedef struct _PopplerDocument PopplerDocument;

namespace host {

namespace doc = Orvik::Korvanta::Com::Document;
namespace geo = Orvik::Korvanta::Com::System::Geometry;

// Page sizes and positions are in page units of 1/96 inch.
struct PageSetup
{
    double width = 816;  // US Letter
    double height = 1056;
    std::vector<geo::Rect> elements; // page elements (annotations, fields)
    std::vector<geo::Rect> ink;      // areas the renderer paints black
};

// What a document is opened from, and how its view shows it.
struct DocumentSetup
{
    // The file-extension key of the template that opens it: "PDF", "QAV",
    // "TXT", "EPUB" or "QAVX".
    rtl::OUString templateName = "PDF";
    // A PDF file to open; when empty the document is synthetic.
    std::string pdfPath;
    std::vector<PageSetup> pages; // synthetic pages
    // The document's Url; made from pdfPath or a synthetic name when empty.
    rtl::OUString url;
    // How a "QAVX" document lays out its pages (other kinds have none).
    Orvik::QAVXWrapper::QAVXOutputType outputType = Orvik::QAVXWrapper::QAVXOutputType_FIXED;

    // The view that shows it.
    double pageScale = 1.25;
    double pageRotation = 0;
    sal_Int32 currentPage = 0; // -1: no current page
    bool allowsUserSelectPageElement = true;
    // The view's top left corner on the screen and its size, in 1/96 inch.
    geo::Point viewOrigin{37, 81};
    double viewWidth = 1280;
    double viewHeight = 960;
};

struct PopplerDocumentDeleter
{
    void operator()(PopplerDocument* p) const;
};

// The content of a document; what its views and renderPage draw from.
class DocumentModel
{
public:
    // Opens the PDF or takes the synthetic pages; throws std::runtime_error
    // for a PDF that cannot be opened.
    explicit DocumentModel(const DocumentSetup& setup);

    const rtl::OUString& url() const { return m_url; }
    int pageCount() const { return static_cast<int>(m_pages.size()); }
    // Size and elements of a page (no elements for a PDF page).
    const PageSetup& page(int index) const { return m_pages.at(index); }
    // Draws page index in page units onto cr: white paper, then content.
    void drawPage(cairo_t* cr, int index) const;

private:
    rtl::OUString m_url;
    std::vector<PageSetup> m_pages;
    std::unique_ptr<PopplerDocument, PopplerDocumentDeleter> m_pdf;
};

bool RenderDocumentPage(const DocumentModel& model, const doc::DocPageRenderRequest& request);

// What the host side needs of every kind of document object.
class DocumentBase
{
public:
    virtual const DocumentModel& model() const = 0;
    virtual std::shared_ptr<const DocumentModel> sharedModel() const = 0;
    virtual Event& willClose() = 0;

protected:
    ~DocumentBase() = default;
};

DocumentBase* AsDocumentBase(const Reference<XInterface>& xDocument);

// XDocument over a model; I is XDocument or an interface derived from it.
template <class I> class DocumentObject : public cppu::WeakImplHelper1<I>, public DocumentBase
{
public:
    explicit DocumentObject(std::shared_ptr<const DocumentModel> model)
        : m_model(std::move(model)), m_xWillClose(new Event)
    {
    }

    rtl::OUString SAL_CALL getUrl() override { return m_model->url(); }
    Reference<ocs::XEvent> SAL_CALL getWillClose() override { return m_xWillClose.get(); }
    // Renders RenderInfo's PageBlock, scaled by PageScale and turned
    // clockwise by PageRotation, its turned box from the context's origin
    // (as the view shows a page at that rotation); false for a context of
    // no host or a page it does not have.
    sal_Bool SAL_CALL renderPage(const doc::DocPageRenderRequest& aRequest) override
    {
        return RenderDocumentPage(*m_model, aRequest);
    }

    const DocumentModel& model() const override { return *m_model; }
    std::shared_ptr<const DocumentModel> sharedModel() const override { return m_model; }
    Event& willClose() override { return *m_xWillClose; }

private:
    std::shared_ptr<const DocumentModel> m_model;
    rtl::Reference<Event> m_xWillClose;
};

using Document = DocumentObject<doc::XDocument>;

} // namespace host
