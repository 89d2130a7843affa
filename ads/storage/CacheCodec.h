#pragma once
// Cache objects to and from MS-NRBF bytes, without any file I/O: the writer, and the
// two-step decode (records into the generic tree, then the tree bound to a root kind).
// Failures throw nrbf::NrbfError.
#include <cstdint>
#include <span>
#include <vector>

#include "ads/storage/CacheObject.h"
#include "ads/storage/nrbf/CacheBinder.h"
#include "ads/storage/nrbf/NrbfReader.h"
#include "ads/storage/nrbf/NrbfWriter.h"

namespace orbel {

namespace nrbf {

inline std::vector<std::uint8_t> encodeCache(const CacheObject& data) { return NrbfWriter::encode(data); }

inline CacheObject decodeCache(std::span<const std::uint8_t> bytes) {
    return CacheBinder::bind(NrbfReader::decode(bytes));
}

}  // namespace nrbf

}  // namespace orbel
