#include "apps/orbel-cache/CacheTool.h"

#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>

#include <nlohmann/json.hpp>

#include "ads/facade/CacheFiles.h"
#include "platform/files/JsonParse.h"

namespace {

constexpr const char* kUsage =
    "usage: orbel-cache dump FILE [--brief]\n"
    "       orbel-cache check FILE\n"
    "       orbel-cache write FILE   (reads the JSON that dump prints on standard input)\n"
    "       orbel-cache --version\n";

int dump(const std::filesystem::path& file, bool brief, std::ostream& out) {
    const auto bytes = CacheFile::read(file, nrbf::kMaxFileBytes);
    if (!bytes) throw StorageError(file, "no such file");
    try {
        const nrbf::NrbfTree tree = nrbf::NrbfReader::decode(*bytes);
        nrbf::writeTreeJson(tree, {brief}, out);
    } catch (const nrbf::NrbfError& error) {
        throw StorageError(file, error.what());
    }
    return 0;
}

// The same checks as FileManager::LoadObjectAt, but a graph of another kind is named here
// instead of loading as nothing.
int check(const std::filesystem::path& file, std::ostream& out) {
    const auto bytes = CacheFile::read(file, nrbf::kMaxFileBytes);
    if (!bytes) throw StorageError(file, "no such file");
    try {
        out << file.string() << ": " << nrbf::CacheBinder::describe(nrbf::decodeCache(*bytes)) << "\n";
    } catch (const nrbf::ForeignGraphError& error) {
        throw StorageError(file, std::string("not a cache file, a graph of another kind: ") + error.what());
    } catch (const nrbf::NrbfError& error) {
        throw StorageError(file, error.what());
    }
    return 0;
}

int write(const std::filesystem::path& file, std::istream& in, std::ostream& out) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    const std::optional<nlohmann::ordered_json> parsed = platform::parseJson<nlohmann::ordered_json>(text, why);
    if (!parsed) throw StorageError("standard input", why);
    const nlohmann::ordered_json& json = *parsed;
    CacheObject object;
    try {
        object = nrbf::CacheBinder::bind(nrbf::treeFromJson(json));
    } catch (const nrbf::NrbfError& error) {
        throw StorageError("standard input", error.what());
    }
    FileManager::SaveObjectAt(object, file);
    out << file.string() << ": wrote " << nrbf::CacheBinder::describe(object) << "\n";
    return 0;
}

}  // namespace

int runCacheTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && args[0] == "--version") {
        out << "orbel-cache " << SKX_VERSION << "\n";
        return 0;
    }
    std::vector<std::string> words;
    bool brief = false;
    for (const std::string& arg : args) {
        if (arg == "--brief") {
            brief = true;
        } else {
            words.push_back(arg);
        }
    }
    if (words.size() != 2 || (brief && words[0] != "dump")) {
        err << kUsage;
        return 2;
    }
    const std::string& command = words[0];
    const std::filesystem::path file = words[1];
    try {
        if (command == "dump") return dump(file, brief, out);
        if (command == "check") return check(file, out);
        if (command == "write") return write(file, in, out);
    } catch (const StorageError& error) {
        err << error.what() << "\n";
        return 1;
    }
    err << kUsage;
    return 2;
}
