#pragma once
// osl turns paths into bytes, and bytes into paths, in the calling
// thread's text encoding, which follows the locale unless the host sets
// it; the file system's names are UTF-8 whatever the locale says. While a
// Utf8Paths lives, the thread's osl path calls read and write UTF-8.

#include <osl/thread.h>
#include <rtl/textenc.h>

class Utf8Paths
{
public:
    Utf8Paths() : m_eOld(osl_setThreadTextEncoding(RTL_TEXTENCODING_UTF8)) {}
    ~Utf8Paths() { osl_setThreadTextEncoding(m_eOld); }
    Utf8Paths(const Utf8Paths&) = delete;
    Utf8Paths& operator=(const Utf8Paths&) = delete;

private:
    rtl_TextEncoding m_eOld;
};
