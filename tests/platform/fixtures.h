#pragma once
// Files and byte builders shared by the platform tests.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/win_types.h"

namespace fixtures {

std::string pluginFile(const std::string& name);  // in the build's plug-in folder
std::vector<uint8_t> readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes);

// A fresh folder under the temporary folder, removed with its contents.
class TempDir
{
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Builds a .res file: the empty opening entry, then one entry per add.
class ResBuilder
{
public:
    ResBuilder();
    ResBuilder& add(WORD type, WORD id, WORD language, const std::vector<uint8_t>& data);
    // An entry whose name is the string `name` instead of a number.
    ResBuilder& addNamed(WORD type, const std::u16string& name, WORD language,
                         const std::vector<uint8_t>& data);
    const std::vector<uint8_t>& bytes() const { return bytes_; }

private:
    void entry(const std::vector<uint8_t>& typeAndName, WORD language, const std::vector<uint8_t>& data);
    std::vector<uint8_t> bytes_;
};

void put16(std::vector<uint8_t>& out, uint32_t value);
void put32(std::vector<uint8_t>& out, uint32_t value);

}  // namespace fixtures
