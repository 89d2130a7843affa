// libFuzzer target for the preference store's file reader: any text must give values or a
// refusal, never a crash, whatever it nests. What is read writes and reads back to the same
// values (floats compared by their bits), and the document of dropped entries parses.
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/storage/Preferences.h"
#include "platform/Log.h"

namespace {

bool same(const engine::Preferences::Value& a, const engine::Preferences::Value& b) {
    if (a.index() != b.index()) return false;
    if (const float* f = std::get_if<float>(&a)) {
        return std::bit_cast<std::uint32_t>(*f) == std::bit_cast<std::uint32_t>(std::get<float>(b));
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const platform::Log::Sink quiet = platform::Log::setSink([](platform::LogLevel, std::string_view) {});
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<engine::Preferences::Parsed> parsed = engine::Preferences::parse(text, error);
    if (!parsed) return 0;
    if (!parsed->dropped.empty() && !engine::Preferences::parse(parsed->dropped, error)) std::abort();

    engine::Preferences store;
    for (const auto& [key, value] : parsed->values) {
        if (const int* i = std::get_if<int>(&value)) store.setInt(key, *i);
        if (const float* f = std::get_if<float>(&value)) store.setFloat(key, *f);
        if (const std::string* s = std::get_if<std::string>(&value)) store.setString(key, *s);
    }
    std::optional<engine::Preferences::Parsed> again = engine::Preferences::parse(store.serialize(), error);
    if (!again || again->values.size() != parsed->values.size() || !again->dropped.empty()) std::abort();
    for (const auto& [key, value] : parsed->values) {
        auto it = again->values.find(key);
        if (it == again->values.end() || !same(it->second, value)) std::abort();
    }
    return 0;
}
