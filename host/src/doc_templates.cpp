/*
 * Keeps one document template per known file kind and exposes them through the DocTemplateManager
 * singleton. When the document part creates a frame, the hook finds the template named in the
 * setup and has it raise its DocFrameCreated event with the new document; a key with no template
 * is ignored. At shutdown the event handlers of every template are cleared.
 */
#include "host/doc_templates.h"

#include <Orvik/Korvanta/Com/Document/DocFrameCreatedEventArgs.hpp>
#include <Orvik/Korvanta/Com/Document/XDocTemplateManager.hpp>

#include "host/documents.h"

namespace host {

using rtl::OUString;

namespace {

// DocTemplates starts with these keys, and keepOnly can narrow them.
const char* const kTemplateKeys[] = {"QAV", "PDF", "TXT", "EPUB", "QAVX"};

class DocTemplateManager : public cppu::WeakImplHelper1<doc::XDocTemplateManager>
{
public:
    explicit DocTemplateManager(DocTemplates& templates) : m_templates(templates) {}
    Reference<doc::XDocTemplate> SAL_CALL getTemplate(const OUString& strFileExtension) override
    {
        // Lookup is by exact key, so an extension that differs from a key only in case finds
        // nothing and returns an empty reference.
        return m_templates.find(strFileExtension).get();
    }

private:
    DocTemplates& m_templates;
};

void Install(Host& host)
{
    host.addSingletonOverPart<DocTemplateManager, DocTemplates>("Orvik.Korvanta.Com.Document.DocTemplateManager");
    // Each document the host opens comes from the template of its kind.
    host.part<DocumentState>().frameCreatedHooks.push_back([&host](DocFrame& frame, const DocumentSetup& setup) {
        NotifyDocFrameCreated(host, setup.templateName, frame.getDocument());
    });
    host.addShutdownHook([&host] {
        for (auto& entry : host.part<DocTemplates>().templates)
            entry.second->docFrameCreatedEvent().clear();
    });
}

HostComponent component(&Install);

} // namespace

void DocTemplate::frameCreated(const Reference<doc::XDocument>& xDocument)
{
    doc::DocFrameCreatedEventArgs args;
    args.Sender = static_cast<cppu::OWeakObject*>(this);
    args.Document = xDocument;
    m_xDocFrameCreated->raise(args);
}

DocTemplates::DocTemplates(Host&)
{
    for (const char* pKey : kTemplateKeys)
    {
        const OUString key = OUString::createFromAscii(pKey);
        templates[key] = new DocTemplate(key);
    }
}

rtl::Reference<DocTemplate> DocTemplates::find(const OUString& key) const
{
    auto it = templates.find(key);
    return it == templates.end() ? rtl::Reference<DocTemplate>() : it->second;
}

void DocTemplates::keepOnly(const std::vector<OUString>& keys)
{
    // Keys without a template are dropped and duplicates collapse; for example, {PDF, PDF, DOC}
    // keeps only PDF.
    std::map<OUString, rtl::Reference<DocTemplate>> kept;
    for (const auto& key : keys)
        if (auto xTemplate = find(key); xTemplate.is())
            kept[key] = xTemplate;
    templates = std::move(kept);
}

void NotifyDocFrameCreated(Host& host, const OUString& templateKey, const Reference<doc::XDocument>& xDocument)
{
    if (auto xTemplate = host.part<DocTemplates>().find(templateKey); xTemplate.is())
        xTemplate->frameCreated(xDocument);
}

} // namespace host
