/*
 * Registers a singleton viewer-entry service over the host's ViewerEntryLog part. Each
 * initComponent call is appended to that log with its two flags and resource names, in call order.
 */
#include "host/viewer_entry.h"

#include <cppuhelper/implbase1.hxx>

#include <Orvik/BookViewer/XViewerEntry.hpp>

namespace host {

namespace {

class ViewerEntry : public cppu::WeakImplHelper1<Orvik::BookViewer::XViewerEntry>
{
public:
    explicit ViewerEntry(ViewerEntryLog& log) : m_log(log) {}
    void SAL_CALL initComponent(sal_Bool bRunEmbedded, sal_Bool bPrintFile,
                                const Sequence<rtl::OUString>& seqResName) override
    {
        // The sal_Bool flags become plain bools, and the resource names are copied from the
        // sequence into the logged call.
        m_log.calls.push_back(ViewerEntryCall{static_cast<bool>(bRunEmbedded), static_cast<bool>(bPrintFile),
                                              {seqResName.begin(), seqResName.end()}});
    }

private:
    ViewerEntryLog& m_log;
};

void Install(Host& host)
{
    host.addSingletonOverPart<ViewerEntry, ViewerEntryLog>("Orvik.BookViewer.ViewerEntry");
}

HostComponent component(&Install);

} // namespace

} // namespace host
