/*
 * Test helpers: paths into the build's plug-in folder, whole-file byte reads and writes that
 * record failures as non-fatal expectations, a temporary folder removed on destruction, and a
 * builder that lays out a .res file byte by byte. ResBuilder writes the empty opening entry in its
 * constructor. Each add or addNamed then appends one entry through entry(), which writes the data
 * size, the header size, the header and the data. It pads each entry to four bytes so the next
 * entry's size fields start aligned.
 */
#include "fixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace fixtures {

std::string pluginFile(const std::string& name)
{
    return std::string(ORVIK_TEST_PLUGIN_DIR) + "/" + name;
}

std::vector<uint8_t> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    // If the open failed, the stream yields no bytes, so the caller gets an empty vector after the
    // expectation fails.
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const std::string& path, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    // Checked after close, so a failed flush also counts as a failed write.
    EXPECT_TRUE(out) << "cannot write " << path;
}

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "orvik-platform-XXXXXX").string();
    // mkdtemp fills in the XXXXXX in place; if it fails, path_ stays empty and the destructor
    // removes nothing.
    if (mkdtemp(pattern.data())) path_ = pattern;
    EXPECT_FALSE(path_.empty()) << "cannot make a temporary folder";
}

TempDir::~TempDir()
{
    std::error_code ignored;
    // The error_code overload keeps remove_all from throwing out of the destructor.
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

// Little-endian: 0x1234 becomes the bytes 34 12; any bits above the low 16 are dropped.
void put16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(value & 0xFF);
    out.push_back((value >> 8) & 0xFF);
}

void put32(std::vector<uint8_t>& out, uint32_t value)
{
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

namespace {

// The type and the name are both ordinals, each written as a 0xFFFF marker followed by its number.
std::vector<uint8_t> ordinals(WORD type, WORD id)
{
    std::vector<uint8_t> out;
    put16(out, 0xFFFF);
    put16(out, type);
    put16(out, 0xFFFF);
    put16(out, id);
    return out;
}

}  // namespace

ResBuilder::ResBuilder()
{
    entry(ordinals(0, 0), 0, {});
}

ResBuilder& ResBuilder::add(WORD type, WORD id, WORD language, const std::vector<uint8_t>& data)
{
    entry(ordinals(type, id), language, data);
    return *this;
}

ResBuilder& ResBuilder::addNamed(WORD type, const std::u16string& name, WORD language,
                                 const std::vector<uint8_t>& data)
{
    auto typeAndName = ordinals(type, 0);
    // Keeps only the type's marker and number, dropping the name ordinal, and puts the name in its
    // place as UTF-16 units ending in a zero unit.
    typeAndName.resize(4);
    for (char16_t c : name) put16(typeAndName, c);
    put16(typeAndName, 0);
    entry(typeAndName, language, data);
    return *this;
}

void ResBuilder::entry(const std::vector<uint8_t>& typeAndName, WORD language,
                       const std::vector<uint8_t>& data)
{
    std::vector<uint8_t> header;
    header.insert(header.end(), typeAndName.begin(), typeAndName.end());
    while (header.size() % 4 != 0) header.push_back(0);
    put32(header, 0);       // DataVersion
    put16(header, 0x1030);  // MemoryFlags
    put16(header, language);
    put32(header, 0);  // Version
    put32(header, 0);  // Characteristics
    put32(bytes_, uint32_t(data.size()));
    // The header size includes the two size fields themselves: for two ordinals it is 8+16+8=32.
    put32(bytes_, uint32_t(header.size() + 8));
    bytes_.insert(bytes_.end(), header.begin(), header.end());
    bytes_.insert(bytes_.end(), data.begin(), data.end());
    while (bytes_.size() % 4 != 0) bytes_.push_back(0);
}

}  // namespace fixtures
