#pragma once
// orbel-cache: looks into MS-NRBF cache files and prepares them, for integrators and QA.
//
//   orbel-cache dump FILE [--brief]   the generic tree as JSON (see ads/storage/nrbf/NrbfJson.h)
//   orbel-cache check FILE            exit 0 when FILE is one of the four cache root kinds
//   orbel-cache write FILE            JSON from `dump` on standard input -> the cache file
#include <iosfwd>
#include <string>
#include <vector>

// Exit status: 0 done (or --help, --version), 1 the file (or the JSON) is not what was asked
// for, 2 a command line that cannot be run.
int runCacheTool(const std::vector<std::string>& args, std::istream& in, std::ostream& out, std::ostream& err);
