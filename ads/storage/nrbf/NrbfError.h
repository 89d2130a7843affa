#pragma once
// A cache file's bytes (or a JSON description of them) that cannot be taken as a valid
// object graph of the expected shape. The message says what and where, without the file
// name; FileManager adds that.
#include <stdexcept>
#include <string>

namespace orbel {

namespace nrbf {

class NrbfError : public std::runtime_error {
public:
    explicit NrbfError(const std::string& what) : std::runtime_error(what) {}
};

// A well-formed object graph that is none of the four cache root kinds: a list of texts, one
// record, a boxed number, a list with a null entry or of another version of a record, as other
// writers make them. Loading such a file gives nothing, as loading a file of another program's
// objects would; only bytes that are not a well-formed graph are a storage error.
class ForeignGraphError : public NrbfError {
public:
    explicit ForeignGraphError(const std::string& what) : NrbfError(what) {}
};

}  // namespace nrbf

}  // namespace orbel
