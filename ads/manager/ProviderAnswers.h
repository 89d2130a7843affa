#pragma once
// Parsers of the ad server's two provider answers. Both take the answer text as received
// (already known not to be empty and not to contain "ERROR") and check everything before
// anything is used; a bad answer gives nothing.
#include <optional>
#include <string>
#include <vector>

#include "ads/vocabulary/ServedAd.h"

namespace orbel {

namespace manager {

// Whether an answer is the server's failure rather than an answer to parse: empty (no
// answer at all) or carrying "ERROR".
bool failedAnswer(const std::string& text);

// A GetAds answer: every "Ad" element at any depth, in document order, with the first
// "Priority" (a 32-bit decimal integer, optional sign, white space around it allowed) and
// the first "Type" child (entries below priority 1 included). Nothing when the text is not
// well-formed XML, or an "Ad" lacks either child, or a priority is not such an integer.
std::optional<std::vector<ServedAd>> parseAdList(const std::string& text);

// A ServeAds answer: the text content of the root element "Served_Ad". Nothing when the
// text is not well-formed XML or its root is named otherwise.
std::optional<std::string> parseServedProvider(const std::string& text);

}  // namespace manager

}  // namespace orbel
