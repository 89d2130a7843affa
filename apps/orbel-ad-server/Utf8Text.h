#pragma once
// Form fields arrive as bytes; the report table's columns are SQLite TEXT, which standard
// clients read as UTF-8 and which must hold no NUL. Reports are kept whatever their bytes:
// what is not valid text is replaced, not refused.
#include <string>
#include <string_view>

namespace adserver {

// `text` with every byte sequence that is not well-formed UTF-8, and every NUL, replaced by
// U+FFFD (one per maximal ill-formed subpart, as Unicode recommends). Valid text is
// returned unchanged.
std::string toStorableText(std::string_view text);

}  // namespace adserver
