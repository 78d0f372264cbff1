// What the stand-in host records for inspection keeps its last 1,000
// entries, so that a host that runs for long keeps a flat memory.

#include <gtest/gtest.h>

#include <com/sun/star/uno/Reference.hxx>

#include <Orvik/Korvanta/Com/System/Diagnostics/Log.hpp>
#include <Orvik/Reader/XReader.hpp>

#include "host/application.h"
#include "host/log.h"

namespace {

using namespace Orvik::Korvanta::Com;

// Each pass writes one entry to each of two records: the action log through the Log singleton and
// the reader log through XReader::log. Both records must therefore end up one entry over the limit
// of 1,000.
TEST(Records, KeepTheLastThousandEntries)
{
    host::Host host{host::HostOptions{}};
    auto xLog = System::Diagnostics::Log::get(host.context());
    css::uno::Reference<Orvik::Reader::XReader> xReader(host.part<host::ApplicationState>().application,
                                                       css::uno::UNO_QUERY_THROW);
    // With i running from 1 to 1001, exactly one entry must be dropped from each record. That
    // leaves the oldest kept entry at 2 and the newest at 1001.
    for (sal_uInt32 i = 1; i <= 1001; ++i)
    {
        System::Diagnostics::ActInfo info;
        info.nPage = i;
        xLog->recordActInfo("file:///a.pdf", info);
        xReader->log(2, 0, "Quillet", rtl::OUString::number(i));
    }

    const auto& actions = host.part<host::ActionLog>().records;
    ASSERT_EQ(1000u, actions.size());
    // Page 2 rather than page 1 at the front shows that the oldest entry is the one dropped, not
    // the newest.
    EXPECT_EQ(2u, actions.front().info.nPage);
    EXPECT_EQ(1001u, actions.back().info.nPage);
    const auto& readerLog = host.part<host::ApplicationState>().readerLog;
    ASSERT_EQ(1000u, readerLog.size());
    EXPECT_EQ("2", readerLog.front().strContent);
    EXPECT_EQ("1001", readerLog.back().strContent);
}

} // namespace
