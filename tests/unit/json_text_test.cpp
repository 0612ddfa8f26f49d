/*
 * Pins the exact text written by format_real and to_settings_text. A real must print in its
 * shortest form that parses back to the same double, yet still read as a real: a whole value gains
 * ".0", and exponent forms keep a sign and at least two exponent digits. A document prints with
 * two-space indent and keys in insertion order. Empty containers stay on one line, non-ASCII text
 * is kept as written, and quotes and newlines are escaped.
 */
#include "config/config_manager.h"
#include "config/json_text.h"

#include <gtest/gtest.h>

namespace korvane {
namespace {

TEST(JsonText, RealsUseShortestRoundTripFormThatStaysReal) {
    struct Case {
        double value;
        const char* text;
    };
    // The form switches between rows: 1e15 stays positional as 1000000000000000.0 while 1e16
    // becomes 1e+16, and 1e-4 stays 0.0001 while 1e-5 becomes 1e-05. Negative zero keeps its sign.
    const Case cases[] = {
        {0.1 + 0.2, "0.30000000000000004"}, {30.0, "30.0"}, {1e16, "1e+16"}, {1e15, "1000000000000000.0"},
        {1e-7, "1e-07"}, {1e-4, "0.0001"}, {1e-5, "1e-05"}, {75.9, "75.9"}, {-2.5, "-2.5"}, {0.0, "0.0"},
        {123456.789, "123456.789"}, {1.5e300, "1.5e+300"}, {5e-324, "5e-324"}, {-0.0, "-0.0"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(format_real(c.value), c.text) << c.text;
        // Parsing the text back proves no digits were lost; 0.1 + 0.2 needs 17 significant digits
        // to return exactly.
        EXPECT_EQ(Json::parse(format_real(c.value)).get<double>(), c.value) << c.text;
    }
}

TEST(JsonText, WritesTheDocumentInTheSettingsFileForm) {
    Json doc = Json::object();
    doc["名字"] = "屏幕 \"保护\"\n";
    doc["empty_object"] = Json::object();
    doc["empty_list"] = Json::array();
    // 2.0 must come out as 2.0 and 1 as 1, so integers and reals stay apart after a save.
    doc["list"] = Json::array({1, 2.0, nullptr, true});
    doc["nested"] = Json{{"z", 1}, {"a", Json{{"b", 0.1 + 0.2}}}};
    EXPECT_EQ(to_settings_text(doc), "{\n"
                                     "  \"名字\": \"屏幕 \\\"保护\\\"\\n\",\n"
                                     "  \"empty_object\": {},\n"
                                     "  \"empty_list\": [],\n"
                                     "  \"list\": [\n"
                                     "    1,\n"
                                     "    2.0,\n"
                                     "    null,\n"
                                     "    true\n"
                                     "  ],\n"
                                     "  \"nested\": {\n"
                                     "    \"z\": 1,\n"
                                     "    \"a\": {\n"
                                     "      \"b\": 0.30000000000000004\n"
                                     "    }\n"
                                     "  }\n"
                                     "}");
}

} // namespace
} // namespace korvane
