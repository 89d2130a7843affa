// What parseJson says about a text that is no JSON: the line and column where it stops
// being JSON, and what was expected there.
#include <gtest/gtest.h>

#include <string>

#include "platform/files/JsonParse.h"

namespace {

TEST(JsonParse, TextThatIsNoJsonIsRefusedNamingTheLineAndColumn) {
    struct Case {
        const char* text;
        const char* says;
    };
    const Case cases[] = {
        {"{\"a\": 1,\n \"b\": }", "not valid JSON: line 2, column 7: syntax error while parsing value"},
        {"[1,\n2,\n\n  x]", "not valid JSON: line 4, column 3: syntax error"},
        {"{\"unclosed\": [1, 2]", "not valid JSON: line 1, column 20: syntax error while parsing object"},
        {"", "not valid JSON: line 1, column 1"},
        {"[1, 1e999]", "not valid JSON: number overflow parsing '1e999'"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(platform::parseJson(c.text, error)) << c.text;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.text << " gave: " << error;
    }
    std::string error;
    EXPECT_TRUE(platform::parseJson("{\"a\": [1, {\"b\": null}]}", error)) << error;
    EXPECT_FALSE(platform::parseJson(std::string(100, '[') + std::string(100, ']'), error));
    EXPECT_EQ(error, "nested deeper than 64 levels");
}

}  // namespace
