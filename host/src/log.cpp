/*
 * Provides the diagnostics log singleton over the host's ActionLog part: each recorded action is
 * appended to the part's records and then, when a callback is set, passed to it.
 */
#include "host/log.h"

#include <cppuhelper/implbase1.hxx>

#include "host/records.h"

#include <Orvik/Korvanta/Com/System/Diagnostics/XLog.hpp>

namespace host {

namespace diag = Orvik::Korvanta::Com::System::Diagnostics;

namespace {

class Log : public cppu::WeakImplHelper1<diag::XLog>
{
public:
    explicit Log(ActionLog& log) : m_log(log) {}
    void SAL_CALL recordActInfo(const rtl::OUString& strFilePath, const diag::ActInfo& actInfo) override
    {
        const ActionRecord& record = AppendRecord(m_log.records, ActionRecord{strFilePath, actInfo});
        // The callback gets the record as stored in the list.
        if (m_log.onRecord)
            m_log.onRecord(record);
    }

private:
    ActionLog& m_log;
};

void Install(Host& host)
{
    host.addSingletonOverPart<Log, ActionLog>("Orvik.Korvanta.Com.System.Diagnostics.Log");
}

HostComponent component(&Install);

} // namespace

} // namespace host
