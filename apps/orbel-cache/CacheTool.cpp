/*
 * Implements three subcommands over cache files: print the decoded tree as JSON, name the kind of
 * the root, and build a file from JSON. runCacheTool parses the arguments, runs the chosen helper
 * and turns a StorageError into a message and exit code 1. The helpers therefore rethrow decoding
 * errors as StorageError, with the file or standard input named as the source. What dump prints is
 * what write reads, except that a brief dump no longer carries the bytes of its arrays.
 */
#include "apps/orbel-cache/CacheTool.h"

#include <filesystem>
#include <istream>
#include <iterator>
#include <ostream>

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "ads/facade/CacheFiles.h"
#include "platform/files/JsonParse.h"

namespace {

// Stops at the generic tree and never binds it to a cache kind, so it also prints graphs that
// check turns down.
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
        // Tells a readable graph of some other kind apart from data that does not decode, which
        // the next handler reports.
        throw orbel::StorageError(file, std::string("not a cache file, a graph of another kind: ") + error.what());
    } catch (const orbel::nrbf::NrbfError& error) {
        throw orbel::StorageError(file, error.what());
    }
    return 0;
}

// Parsing and binding both finish before anything is saved, so bad input leaves an existing FILE
// as it was.
int write(const std::filesystem::path& file, std::istream& in, std::ostream& out) {
    // The extra parentheses around the first iterator keep this from being read as a function
    // declaration.
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string why;
    // ordered_json keeps object members in the order they were read, where plain nlohmann::json
    // would sort them by key.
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
    CLI::App cli{"Looks into MS-NRBF cache files and prepares them", "orbel-cache"};
    cli.option_defaults()->always_capture_default();
    cli.set_version_flag("--version", std::string("orbel-cache ") + SKX_VERSION);
    // Exactly one subcommand must be given, so the three can share the file variable, and write
    // can be the fallthrough once dump and check are ruled out.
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
        // CLI11 also throws for --help and --version; exit prints their text and returns 0. Its
        // various nonzero codes for real errors are all folded into 2.
        return cli.exit(e, out, err) == 0 ? 0 : 2;
    }
    try {
        if (dumpCommand->parsed()) return dump(file, brief, out);
        if (checkCommand->parsed()) return check(file, out);
        return write(file, in, out);
    } catch (const orbel::StorageError& error) {
        err << error.what() << "\n";
        return 1;
    }
}
