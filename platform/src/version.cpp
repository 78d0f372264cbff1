/*
 * Implements the Win32 version-info calls over a file's RT_VERSION resource, in any language. The
 * size call and the copy call each read the resource from the file again. The query answers only
 * the root block. Before pointing into the block it checks the block's length, its VS_VERSION_INFO
 * key and the fixed-info signature. Every multi-byte field is read little-endian.
 */
#include "platform/version.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "le_bytes.h"
#include "platform/resource_file.h"
#include "platform/wide_file.h"

namespace {

using platform::detail::le16;
using platform::detail::le32;

constexpr WORD kVersionInfoId = 1;  // VS_VERSION_INFO
constexpr char16_t kRootKey[] = u"VS_VERSION_INFO";
// wLength, wValueLength, wType, then the key.
constexpr size_t kBlockHeaderSize = 6;
constexpr size_t kRootKeyOffset = kBlockHeaderSize;
// The value follows the key and its null, rounded up to 4 bytes: 6 + 16 units × 2 = 38, and 38
// rounded up gives 40.
constexpr size_t kRootValueOffset = (kRootKeyOffset + sizeof(kRootKey) + 3) & ~size_t(3);

std::optional<std::vector<uint8_t>> versionResource(LPCWSTR path)
{
    const auto systemPath = platform::FileSystemPath(path);
    if (!systemPath) return std::nullopt;
    const auto file = platform::ResourceFile::open(*systemPath);
    if (!file) return std::nullopt;
    const platform::Resource* version = file->findAnyLanguage(platform::RT_VERSION, kVersionInfoId);
    if (!version || version->data.empty()) return std::nullopt;
    return version->data;
}

}  // namespace

DWORD GetFileVersionInfoSizeW(LPCWSTR path, DWORD* handle)
{
    // The handle is always 0, and GetFileVersionInfoW ignores it.
    if (handle) *handle = 0;
    const auto resource = versionResource(path);
    return resource ? DWORD(resource->size()) : 0;
}

BOOL GetFileVersionInfoW(LPCWSTR path, DWORD /*handle*/, DWORD len, LPVOID data)
{
    if (!data || len < kBlockHeaderSize) return FALSE;
    const auto resource = versionResource(path);
    if (!resource || resource->size() < kBlockHeaderSize) return FALSE;
    // A buffer smaller than the resource gets a truncated copy.
    const size_t copied = std::min<size_t>(len, resource->size());
    auto* out = static_cast<uint8_t*>(data);
    std::memcpy(out, resource->data(), copied);
    // The block's own length bounds every later query; keep it inside
    // what the caller holds.
    if (le16(out) > copied)
    {
        // Writes wLength little-endian. It only gets here when copied is below a 16-bit length, so
        // the two bytes hold all of it.
        out[0] = uint8_t(copied & 0xFF);
        out[1] = uint8_t(copied >> 8);
    }
    return TRUE;
}

BOOL VerQueryValueW(LPCVOID block, LPCWSTR subBlock, LPVOID* buffer, UINT* len)
{
    if (buffer) *buffer = nullptr;
    if (len) *len = 0;
    if (!block || !subBlock || !buffer || !len) return FALSE;
    if (std::u16string_view(subBlock) != u"\\") return FALSE;

    const auto* bytes = static_cast<const uint8_t*>(block);
    const size_t length = le16(bytes);
    const size_t valueLength = le16(bytes + 2);
    // The block must reach past the root value's offset, 40, by a whole VS_FIXEDFILEINFO.
    if (length < kRootValueOffset + sizeof(VS_FIXEDFILEINFO)) return FALSE;
    // std::size counts the key's terminating null, so the terminator is compared too.
    for (size_t i = 0; i < std::size(kRootKey); ++i)
        if (le16(bytes + kRootKeyOffset + 2 * i) != kRootKey[i]) return FALSE;
    if (valueLength < sizeof(VS_FIXEDFILEINFO)) return FALSE;
    if (le32(bytes + kRootValueOffset) != VS_FFI_SIGNATURE) return FALSE;

    *buffer = const_cast<uint8_t*>(bytes + kRootValueOffset);
    *len = sizeof(VS_FIXEDFILEINFO);
    return TRUE;
}
