/*
 * Finds places in a JSON text by scanning its characters, without building a document.
 */
#include "apps/common/JsonPlace.h"

#include <algorithm>

namespace app {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

}  // namespace

// For `[1, {"a": 2}]` this gives 1 and 4. Only brackets, commas and strings are followed;
// malformed text is not detected.
std::vector<std::size_t> arrayElementOffsets(std::string_view text) {
    std::vector<std::size_t> offsets;
    int depth = 0;
    bool inString = false;
    bool expecting = false;  // at depth 1, the next value starts an element
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\') {
                // Skips the escaped character, so that \" doesn't end the string.
                ++i;
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (isSpace(c)) continue;
        if (depth == 0 && c != '[') return {};
        // Tested before the depth changes, so that an element's own opening bracket is recorded.
        if (depth == 1 && expecting && c != ']') {
            offsets.push_back(i);
            expecting = false;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            expecting = ++depth == 1;
        } else if (c == ']' || c == '}') {
            if (--depth == 0) break;
        } else if (c == ',' && depth == 1) {
            expecting = true;
        }
    }
    return offsets;
}

std::string textPlace(std::string_view text, std::size_t offset) {
    offset = std::min(offset, text.size());
    const std::string_view before = text.substr(0, offset);
    const auto line = 1 + std::count(before.begin(), before.end(), '\n');
    const std::size_t lineStart = before.rfind('\n') == std::string_view::npos ? 0 : before.rfind('\n') + 1;
    return "line " + std::to_string(line) + ", column " + std::to_string(offset - lineStart + 1);
}

}  // namespace app
