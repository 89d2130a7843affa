#pragma once
// A cache file's bytes (or a JSON description of them) that cannot be taken as a valid
// object graph of the expected shape. The message says what and where, without the file
// name; FileManager adds that.
#include <stdexcept>
#include <string>

namespace nrbf {

class NrbfError : public std::runtime_error {
public:
    explicit NrbfError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace nrbf
