/*
 * Looks up request and answer headers by name in any case, builds plain-text answers, and decodes
 * URL-encoded forms. Both header methods and hasHeader go through one linear search, so the first
 * of several equal names wins. decodeForm splits the raw text first and decodes each part
 * afterwards, so an encoded "&" or "=" stays inside its field.
 */
#include "apps/orbel-ad-server/HttpMessage.h"

#include <algorithm>
#include <cctype>

namespace adserver {
namespace {

// The sizes are compared first because std::equal reads as many characters of b as a has. The
// characters are taken as unsigned because std::tolower is undefined for negative values.
bool sameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](unsigned char x, unsigned char y) {
               return std::tolower(x) == std::tolower(y);
           });
}

// The pointer leads into `fields` and holds only while that list is unchanged; null tells an
// absent field from an empty one.
const std::string* findField(const Fields& fields, std::string_view name) {
    for (const auto& [key, value] : fields) {
        if (sameName(key, name)) return &value;
    }
    return nullptr;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

std::string HttpRequest::header(std::string_view name) const {
    const std::string* value = findField(headers, name);
    return value != nullptr ? *value : std::string();
}

bool HttpRequest::hasHeader(std::string_view name) const { return findField(headers, name) != nullptr; }

HttpResponse HttpResponse::text(int status, std::string body) {
    HttpResponse response;
    response.status = status;
    response.body = std::move(body);
    return response;
}

HttpResponse HttpResponse::refused(int status, std::string kind, std::string reason) {
    HttpResponse response = text(status, std::move(reason));
    response.refusal = std::move(kind);
    return response;
}

std::string HttpResponse::header(std::string_view name) const {
    const std::string* value = findField(headers, name);
    return value != nullptr ? *value : std::string();
}

// "a%2Bb+c" gives "a+b c": decoded bytes are not looked at again. The result is never longer than
// the input, so one reserve is enough.
std::string decodeFormText(std::string_view text) {
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            decoded += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 &&
                   hexValue(text[i + 2]) >= 0) {
            decoded += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            decoded += c;  // a stray "%" stays as it is
        }
    }
    return decoded;
}

Fields decodeForm(std::string_view form) {
    Fields fields;
    while (!form.empty()) {
        const std::size_t amp = std::min(form.find('&'), form.size());
        const std::string_view pair = form.substr(0, amp);
        // The last pair has no "&" after it, so amp + 1 would lie one past the end.
        form.remove_prefix(std::min(amp + 1, form.size()));
        if (pair.empty()) continue;
        const std::size_t equals = pair.find('=');
        const std::string_view key = pair.substr(0, equals);
        // "a" and "a=" both give an empty value, and "a=b=c" gives "b=c", as only the first "="
        // splits.
        const std::string_view value = equals == std::string_view::npos ? std::string_view() : pair.substr(equals + 1);
        fields.emplace_back(decodeFormText(key), decodeFormText(value));
    }
    return fields;
}

}  // namespace adserver
