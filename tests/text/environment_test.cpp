/*
 * Looks names up in hand-made arrays of "NAME=value" entries that end in a null pointer, so the
 * real environment of the process plays no part. One lookup yields an optional and tells an empty
 * value from a missing one; the other yields the empty text for both. Names that could not stand
 * before an equals sign must raise a Failure.
 */
#include "text/environment.h"

#include <gtest/gtest.h>

#include "base/failure.h"

namespace talwnd {
namespace {

TEST(Environment, ExactNameFirstEntryValueAfterTheEquals) {
    // The longer and the lower-case name stand before "CMDLINE", so a lookup that matched a prefix
    // or ignored case would stop at the wrong entry.
    const char* const environment[] = {
        "CMDLINE_X=longer name", "cmdline=lower case", "CMDLINE=TALWND /H=x", "CMDLINE=second",
        "EMPTY=",                "NOEQUALS",           "PATH=/bin",           nullptr,
    };
    const struct {
        const char* name;
        const char* value;
    } cases[] = {
        {"CMDLINE", "TALWND /H=x"}, {"CMDLINE_X", "longer name"}, {"CMDLIN", ""}, {"cmdline", "lower case"},
        {"Cmdline", ""},            {"EMPTY", ""},                {"NOEQUALS", ""}, {"PATH", "/bin"},
        {"MISSING", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(environmentValue(environment, c.name), c.value) << c.name;
}

// Set to the empty text is set; the two read alike only as a value.
TEST(Environment, SetEmptyIsFoundUnsetIsNot) {
    const char* const environment[] = {"EMPTY=", "NOEQUALS", "cmdline=x", nullptr};
    EXPECT_EQ(findEnvironmentValue(environment, "EMPTY"), std::optional<std::string_view>(""));
    for (const char* name : {"NOEQUALS", "CMDLINE", "MISSING"})
        EXPECT_EQ(findEnvironmentValue(environment, name), std::nullopt) << name;
    EXPECT_EQ(findEnvironmentValue(nullptr, "CMDLINE"), std::nullopt);
}

TEST(Environment, NoEnvironmentAtAll) {
    const char* const empty[] = {nullptr};
    EXPECT_EQ(environmentValue(empty, "CMDLINE"), "");
    EXPECT_EQ(environmentValue(nullptr, "CMDLINE"), "");
}

TEST(Environment, EmptyNamesAndNamesWithSpaceOrEqualsAreRejected) {
    // The entries begin with the rejected names: "A=B=2" would give "2" for "A=B" in a plain
    // comparison, so the name itself has to be checked.
    const char* const environment[] = {"A B=1", "A=B=2", "=3", nullptr};
    for (const char* name : {"", "A B", "A=B", " ", "="}) {
        try {
            // Reached only when the lookup returned instead of throwing.
            environmentValue(environment, name);
            ADD_FAILURE() << '"' << name << "\" was accepted";
        } catch (const Failure& failure) {
            EXPECT_EQ(failure.text, FailureText::illegalFunctionCall) << name;
            EXPECT_EQ(failure.step, Step::environment) << name;
        }
    }
}

}  // namespace
}  // namespace talwnd
