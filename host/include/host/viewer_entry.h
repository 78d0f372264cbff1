#pragma once
// The book viewer's ViewerEntry singleton: it records each initComponent
// call, which prepares the viewer for the reader's reading mode.

#include <vector>

#include <rtl/ustring.hxx>

#include "host/host.h"

namespace host {

struct ViewerEntryCall
{
    bool bRunEmbedded;
    bool bPrintFile;
    std::vector<rtl::OUString> resNames;
};

struct ViewerEntryLog
{
    explicit ViewerEntryLog(Host&) {}
    std::vector<ViewerEntryCall> calls;
};

} // namespace host
