// A condition's line of the run set record, on the one-buffer path that
// takes the usual conditions and on the general path that takes the rest:
// both give the object below, derived by hand from the (7f10.5) fields,
// indented, with or without the comma that follows it.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "runset/condition_json.hpp"

namespace casegen {
namespace {

struct Row {
    const char* what;
    PlannedCondition condition;
    bool follow_up;
    const char* json;
};

const Row rows[] = {
    {"usual base condition", {"r00a00v012", 1.2f, 0.6173334f, 0.0f, 2.0f, -0.5f, 0.125f}, false,
     R"({"name": "r00a00v012", "continues": null, "knots": 1.2, "speed": 0.61733, "heel": 0.00000, )"
     R"("yaw": 2.00000, "dkeel": -0.50000, "drudr": 0.12500})"},
    {"follow-up with the name it continues from",
     {"r10a01v050 r10a01v040", 5.0f, 2.5722222f, 10.0f, -1.0f, 0.0f, 3.0f}, true,
     R"({"name": "r10a01v050", "continues": "r10a01v040", "knots": 5, "speed": 2.57222, "heel": 10.00000, )"
     R"("yaw": -1.00000, "dkeel": 0.00000, "drudr": 3.00000})"},
    {"follow-up without one", {"r10a01v050", 5.0f, 2.5722222f, 10.0f, 0.0f, 0.0f, 0.0f}, true,
     R"({"name": "r10a01v050", "continues": "", "knots": 5, "speed": 2.57222, "heel": 10.00000, )"
     R"("yaw": 0.00000, "dkeel": 0.00000, "drudr": 0.00000})"},
    // A value the field cannot hold goes as the field's text.
    {"field of asterisks", {"big", 1.0f, 123456.0f, -0.000001f, 0.0f, 0.0f, 0.0f}, false,
     R"({"name": "big", "continues": null, "knots": 1, "speed": "**********", "heel": 0.00000, )"
     R"("yaw": 0.00000, "dkeel": 0.00000, "drudr": 0.00000})"},
    {"name that JSON escapes", {"a\"b\\c\td", 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f}, false,
     R"({"name": "a\"b\\c\td", "continues": null, "knots": 0.5, "speed": 0.25000, "heel": 0.00000, )"
     R"("yaw": 0.00000, "dkeel": 0.00000, "drudr": 0.00000})"},
    {"name that is no UTF-8", {"r\xff", 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f}, false,
     R"({"name": {"base64": "cv8="}, "continues": null, "knots": 0.5, "speed": 0.25000, "heel": 0.00000, )"
     R"("yaw": 0.00000, "dkeel": 0.00000, "drudr": 0.00000})"},
    {"name longer than the buffer takes", {std::string(300, 'n'), 0.5f, 0.25f, 0.0f, 0.0f, 0.0f, 0.0f}, false,
     nullptr},
};

TEST(ConditionJson, WritesTheFieldsAsTheCaseInputFileHoldsThem) {
    ConditionJson conditions;
    const std::string indent = "      ";
    for (const bool comma : {false, true}) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            const std::string line(conditions.line(row.condition, row.follow_up, comma));
            const std::string end = comma ? "}," : "}";
            ASSERT_GT(line.size(), indent.size() + end.size());
            EXPECT_EQ(line.substr(0, indent.size()), indent);
            EXPECT_EQ(line.substr(line.size() - end.size()), end);
            const std::string object = line.substr(indent.size(), line.size() - indent.size() - (comma ? 1 : 0));
            if (row.json != nullptr) {
                EXPECT_EQ(object, row.json);
            } else {
                const nlohmann::json parsed = nlohmann::json::parse(object);
                EXPECT_EQ(parsed["name"], row.condition.name);
                EXPECT_EQ(parsed["speed"].dump(), "0.25");
            }
            EXPECT_TRUE(nlohmann::json::accept(object)) << object;
        }
    }
}

// The writer keeps the speed's number beside its knots and the end of the
// line (heel and angles) whole: whatever came before, a condition comes out
// as a fresh writer makes it.
TEST(ConditionJson, KeptNumbersComeOutAsWhenFirstMade) {
    // A run's conditions: one speed after another, the same heel and angles.
    std::vector<PlannedCondition> run;
    for (int j = 0; j < 6; ++j)
        run.push_back({"r10a01v0" + std::to_string(j), 0.5f * static_cast<float>(j % 3),
                       0.25f * static_cast<float>(j % 3), 10.0f, -1.0f, 0.0f, 3.0f});
    // Knots seen before with another speed; one angle changed; then the
    // heel's field of asterisks after a kept end, and the end again.
    run.push_back({"r10a01v09", 0.5f, 0.3f, 10.0f, -1.0f, 0.0f, 3.0f});
    run.push_back({"r10a01v10", 0.5f, 0.25f, 10.0f, -1.0f, 0.0f, 3.5f});
    run.push_back({"r10a01v11", 0.5f, 0.25f, 123456.0f, -1.0f, 0.0f, 3.5f});
    run.push_back({"r10a01v12", 0.5f, 0.25f, 10.0f, -1.0f, 0.0f, 3.5f});
    // The speed's field of asterisks, then the same knots with a speed that fits.
    run.push_back({"r10a01v13", 1.0f, 123456.0f, 10.0f, -1.0f, 0.0f, 3.5f});
    run.push_back({"r10a01v14", 1.0f, 0.5f, 10.0f, -1.0f, 0.0f, 3.5f});
    for (const Row& row : rows) run.push_back(row.condition);
    for (const Row& row : rows) run.push_back(row.condition);
    ConditionJson kept;
    int k = 0;
    for (const PlannedCondition& c : run) {
        for (const bool follow_up : {false, true}) {
            const bool comma = ++k % 3 != 0;
            const std::string line(kept.line(c, follow_up, comma));
            EXPECT_EQ(line, ConditionJson().line(c, follow_up, comma)) << c.name;
        }
    }
}

}  // namespace
}  // namespace casegen
