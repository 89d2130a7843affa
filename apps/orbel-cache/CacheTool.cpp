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
    const auto bytes = orbel::CacheFile::read(file, orbel::nrbf::kMaxFileBytes);
    if (!bytes) throw orbel::StorageError(file, "no such file");
    try {
        const orbel::nrbf::NrbfTree tree = orbel::nrbf::NrbfReader::decode(*bytes);
        orbel::nrbf::writeTreeJson(tree, {brief}, out);
    } catch (const orbel::nrbf::NrbfError& error) {
        throw orbel::StorageError(file, error.what());
    }
    return 0;
}

// The same checks as FileManager::LoadObjectAt, but a graph of another kind is named here
// instead of loading as nothing.
int check(const std::filesystem::path& file, std::ostream& out) {
    const auto bytes = orbel::CacheFile::read(file, orbel::nrbf::kMaxFileBytes);
    if (!bytes) throw orbel::StorageError(file, "no such file");
    try {
        out << file.string() << ": " << orbel::nrbf::CacheBinder::describe(orbel::nrbf::decodeCache(*bytes)) << "\n";
    } catch (const orbel::nrbf::ForeignGraphError& error) {
        throw orbel::StorageError(file, std::string("not a cache file, a graph of another kind: ") + error.what());
    } catch (const orbel::nrbf::NrbfError& error) {
        throw orbel::StorageError(file, error.what());
    }
    return 0;
}

int write(const std::filesystem::path& file, std::istream& in, std::ostream& out) {
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    const std::optional<nlohmann::ordered_json> parsed = platform::parseJson<nlohmann::ordered_json>(text, why);
    if (!parsed) throw orbel::StorageError("standard input", why);
    const nlohmann::ordered_json& json = *parsed;
    orbel::CacheObject object;
    try {
        object = orbel::nrbf::CacheBinder::bind(orbel::nrbf::treeFromJson(json));
    } catch (const orbel::nrbf::NrbfError& error) {
        throw orbel::StorageError("standard input", error.what());
    }
    orbel::FileManager::SaveObjectAt(object, file);
    out << file.string() << ": wrote " << orbel::nrbf::CacheBinder::describe(object) << "\n";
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
    } catch (const orbel::StorageError& error) {
        err << error.what() << "\n";
        return 1;
    }
    err << kUsage;
    return 2;
}
