#pragma once
// Little-endian fields of the resource formats, read with bounds checks
// by the caller.

#include <cstddef>
#include <cstdint>

namespace platform::detail {

inline uint16_t le16(const uint8_t* p)
{
    return uint16_t(p[0] | (p[1] << 8));
}
inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(le16(p)) | (uint32_t(le16(p + 2)) << 16);
}
inline int32_t le32s(const uint8_t* p)
{
    return int32_t(le32(p));
}

inline size_t alignUp4(size_t n)
{
    return (n + 3) & ~size_t(3);
}

}  // namespace platform::detail
