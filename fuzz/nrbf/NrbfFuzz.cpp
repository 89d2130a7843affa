// libFuzzer target for the cache-file decoder: any bytes must give a tree or an NrbfError,
// never a crash, a hang or an unbounded allocation. What decodes must print as JSON that
// reads back into a tree printing the same JSON (orbel-cache's dump and write), and what binds
// to a cache root kind must survive a round trip: its encoding decodes and encodes again to
// the same bytes. Comparing bytes compares every float by its bit pattern, so a NaN (which
// never equals itself) is checked like any other value.
#include <cstdint>
#include <cstdlib>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/NrbfJson.h"

using namespace orbel;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    nrbf::NrbfTree tree;
    try {
        tree = nrbf::NrbfReader::decode(bytes);
    } catch (const nrbf::NrbfError&) {
        return 0;
    }
    nrbf::treeToJson(tree, {true});
    const nlohmann::ordered_json json = nrbf::treeToJson(tree);
    if (nrbf::treeToJson(nrbf::treeFromJson(json)) != json) std::abort();
    CacheObject object;
    try {
        object = nrbf::CacheBinder::bind(tree);
    } catch (const nrbf::NrbfError&) {
        return 0;
    }
    const std::vector<std::uint8_t> encoded = nrbf::encodeCache(object);
    if (nrbf::encodeCache(nrbf::decodeCache(encoded)) != encoded) std::abort();
    return 0;
}
