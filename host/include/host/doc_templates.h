#pragma once
// The DocTemplateManager singleton: one document template for each kind of
// document the host opens, keyed by its file extension ("QAV", "PDF",
// "TXT", "EPUB", "QAVX"). A template raises DocFrameCreated for each
// document frame it makes. Tests may take templates away before a module
// asks for them.

#include <map>
#include <vector>

#include <cppuhelper/implbase1.hxx>
#include <rtl/ref.hxx>

#include <Orvik/Korvanta/Com/Document/XDocTemplate.hpp>
#include <Orvik/Korvanta/Com/Document/XDocument.hpp>

#include "host/events.h"
#include "host/host.h"

namespace host {

namespace doc = Orvik::Korvanta::Com::Document;

class DocTemplate : public cppu::WeakImplHelper1<doc::XDocTemplate>
{
public:
    explicit DocTemplate(const rtl::OUString& key) : m_key(key), m_xDocFrameCreated(new Event) {}

    Reference<ocs::XEvent> SAL_CALL getDocFrameCreated() override { return m_xDocFrameCreated.get(); }

    // Host side.
    const rtl::OUString& key() const { return m_key; }
    // Raises DocFrameCreated for a new frame of xDocument.
    void frameCreated(const Reference<doc::XDocument>& xDocument);
    Event& docFrameCreatedEvent() { return *m_xDocFrameCreated; }

private:
    rtl::OUString m_key;
    rtl::Reference<Event> m_xDocFrameCreated;
};

struct DocTemplates
{
    explicit DocTemplates(Host& host);

    // The template of that key, or null when the host has none.
    rtl::Reference<DocTemplate> find(const rtl::OUString& key) const;
    // Leaves only the templates of these keys.
    void keepOnly(const std::vector<rtl::OUString>& keys);

    std::map<rtl::OUString, rtl::Reference<DocTemplate>> templates;
};

// What the host does when it has made a frame for a document, before the
// frame becomes active: the template of that key, if the host has one,
// raises DocFrameCreated.
void NotifyDocFrameCreated(Host& host, const rtl::OUString& templateKey, const Reference<doc::XDocument>& xDocument);

} // namespace host
