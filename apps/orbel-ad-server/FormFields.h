#pragma once
// The fields of one request's URL-encoded form, checked at the door: a missing field or a
// number that is not one ends the request with a 400 and a short text.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "apps/orbel-ad-server/AdCatalog.h"
#include "apps/orbel-ad-server/HttpMessage.h"

namespace adserver {

class BadRequest : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A 32-bit decimal integer: optional sign, digits, surrounding white space allowed.
std::optional<int> parseDecimal(std::string_view text);

class FormFields {
public:
    explicit FormFields(const HttpRequest& request) : fields_(decodeForm(request.body)) {}

    // The field's text (may be empty); BadRequest when the field is missing.
    std::string text(const char* name) const;
    int integer(const char* name) const;
    // "Ad_Type"/"AD_TYPE" values; house ads come only as banners and interstitials.
    AdType adType(const char* name) const;
    AdType houseAdType(const char* name) const;

private:
    Fields fields_;
};

}  // namespace adserver
