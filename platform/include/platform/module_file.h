#pragma once
// What the dynamic loader is not handed: a module file that would make it
// wait or crash. It opens what it is given as it is (a FIFO waits for a
// writer), and maps a cut-short file's segments past the file's end, so
// that touching them raises SIGBUS.

#include <string>

namespace platform {

// Whether the module file at path is safe to hand to dlopen: a regular
// file, read without waiting, an ELF file of this machine's byte order,
// whose program headers and loadable segments lie within it. Else false,
// with error set to "PATH: why".
bool IsLoadableModuleFile(const std::string& path, std::string* error = nullptr);

} // namespace platform
