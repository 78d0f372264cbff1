/*
 * Gives tests folders that delete themselves, environment variables put back on scope exit,
 * whole-file byte reads and writes, and conversions between UTF-8 std::string, rtl::OUString and
 * std::u16string. Every conversion goes through OUString with RTL_TEXTENCODING_UTF8, so both
 * directions use the same codec. U16 and the u16string overload of U8 reinterpret the 16-bit code
 * units in place and do not transcode them. TempFolder and ScopedEnv cannot be copied, so exactly
 * one object removes or restores each resource.
 */
#pragma once
// Helpers for tests that touch files: private folders with awkward names
// (spaces, non-ASCII letters, a dot), scoped environment variables, a
// small PNG image, and UTF-8/UTF-16 conversions.

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <rtl/ustring.hxx>

namespace search_testing {

inline rtl::OUString OU(const std::string& utf8)
{
    // The byte count is passed explicitly, so an embedded NUL byte is converted like any other and
    // does not end the text.
    return rtl::OUString(utf8.data(), static_cast<sal_Int32>(utf8.size()), RTL_TEXTENCODING_UTF8);
}

inline std::u16string U16(const std::string& utf8)
{
    const rtl::OUString text = OU(utf8);
    // sal_Unicode and char16_t are both 16-bit code units, so the buffer is copied unit for unit
    // and surrogate pairs stay pairs.
    return std::u16string(reinterpret_cast<const char16_t*>(text.getStr()), text.getLength());
}

inline std::string U8(const rtl::OUString& text)
{
    const rtl::OString bytes = rtl::OUStringToOString(text, RTL_TEXTENCODING_UTF8);
    return std::string(bytes.getStr(), bytes.getLength());
}

inline std::string U8(const std::u16string& text)
{
    // The reverse reinterpretation: the u16string's units become an OUString, then the OUString
    // overload above encodes them as UTF-8.
    return U8(rtl::OUString(reinterpret_cast<const sal_Unicode*>(text.data()), static_cast<sal_Int32>(text.size())));
}

// A new folder `leaf` inside a new private folder under the real
// temporary folder; both are removed with the object.
class TempFolder
{
public:
    explicit TempFolder(const std::string& leaf = "tmp \xC3\xA4 b.d")
    {
        // mkdtemp replaces the trailing XXXXXX in place and creates the folder readable only by
        // its owner, so it needs the writable buffer that std::string::data() gives.
        std::string pattern = std::filesystem::temp_directory_path().string() + "/orvik-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        m_root = pattern;
        m_path = m_root + "/" + leaf;
        // Only the leaf is created here; because it lies inside m_root, removing the root in the
        // destructor takes both folders.
        std::filesystem::create_directory(m_path);
    }
    ~TempFolder()
    {
        std::error_code error;
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::filesystem::remove_all(m_root, error);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return m_path; }

    // The names in the folder, links included.
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        // directory_iterator does not recurse and skips . and .., and the names come in no set
        // order.
        for (const auto& entry : std::filesystem::directory_iterator(m_path))
            names.push_back(entry.path().filename().string());
        return names;
    }

private:
    std::string m_root;
    std::string m_path;
};

class ScopedEnv
{
public:
    ScopedEnv(std::string name, const std::string& value) : m_name(std::move(name))
    {
        // An absent variable leaves m_old empty, which keeps it distinct from one set to the empty
        // string, so the destructor can unset it instead of setting it to "".
        if (const char* old = getenv(m_name.c_str()))
            m_old = old;
        setenv(m_name.c_str(), value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (m_old)
            setenv(m_name.c_str(), m_old->c_str(), 1);
        else
            unsetenv(m_name.c_str());
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string m_name;
    // The value before construction, or nothing if the variable was unset.
    std::optional<std::string> m_old;
};

inline void WriteFile(const std::string& path, const std::string& bytes)
{
    // trunc drops any earlier contents; binary writes the bytes unchanged.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // The check comes after the write, so both a failed open and a failed write throw.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

inline std::string ReadFile(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an exception, because inserting the
    // stream's buffer then inserts nothing.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// A 1 by 1 white PNG image.
inline std::string PngBytes()
{
    static const unsigned char kPng[] = {
        0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
        0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x02, 0x00, 0x00, 0x00, 0x90, 0x77, 0x53, 0xde, 0x00, 0x00, 0x00,
        0x0c, 0x49, 0x44, 0x41, 0x54, 0x78, 0x9c, 0x63, 0xf8, 0xff, 0xff, 0x3f, 0x00, 0x05, 0xfe, 0x02, 0xfe, 0x0d,
        0xef, 0x46, 0xb8, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
    // The length comes from sizeof, so zero bytes in the table are kept; a constructor reading up
    // to a terminator would stop at the first one.
    return std::string(reinterpret_cast<const char*>(kPng), sizeof kPng);
}

} // namespace search_testing
