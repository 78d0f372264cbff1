#pragma once
// The error text that a failed upload leaves for the user's log, by
// libcurl's result code.

#include <rtl/ustring.hxx>

rtl::OUString TransferErrorText(int nCurlCode);
