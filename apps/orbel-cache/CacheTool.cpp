#include "apps/orbel-cache/CacheTool.h"

#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "ads/storage/CacheCodec.h"
#include "ads/storage/CacheFile.h"
#include "ads/storage/FileManager.h"
#include "ads/storage/nrbf/CacheBinder.h"
#include "ads/storage/nrbf/CacheSchema.h"
#include "ads/storage/nrbf/NrbfError.h"
#include "ads/storage/nrbf/NrbfJson.h"
#include "ads/storage/nrbf/NrbfReader.h"
#include "platform/files/JsonParse.h"

namespace {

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
    CLI::App cli{"Looks into MS-NRBF cache files and prepares them", "orbel-cache"};
    cli.option_defaults()->always_capture_default();
    cli.set_version_flag("--version", std::string("orbel-cache ") + SKX_VERSION);
    cli.require_subcommand(1);
    std::string file;
    bool brief = false;
    CLI::App* dumpCommand = cli.add_subcommand("dump", "the generic tree of any MS-NRBF file as JSON");
    dumpCommand->add_option("FILE", file, "the cache file")->required();
    dumpCommand->add_flag("--brief", brief, "byte arrays as their length and SHA-256 instead of their bytes");
    CLI::App* checkCommand = cli.add_subcommand("check", "which cache root kind FILE holds; exit 1 when none");
    checkCommand->add_option("FILE", file, "the cache file")->required();
    CLI::App* writeCommand =
        cli.add_subcommand("write", "the JSON that dump prints, read from standard input, back to the cache file FILE");
    writeCommand->add_option("FILE", file, "the cache file to write")->required();
    try {
        // CLI11 takes a vector of arguments last first.
        std::vector<std::string> reversed(args.rbegin(), args.rend());
        cli.parse(reversed);
    } catch (const CLI::ParseError& e) {
        return cli.exit(e, out, err) == 0 ? 0 : 2;
    }
    try {
        if (dumpCommand->parsed()) return dump(file, brief, out);
        if (checkCommand->parsed()) return check(file, out);
        return write(file, in, out);
    } catch (const StorageError& error) {
        err << error.what() << "\n";
        return 1;
    }
}
