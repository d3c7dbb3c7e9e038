#include "app/program_options.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace talwnd {
namespace {

// A row that sets nothing is given in vain, one whose name another row has
// already is never reached, and one that takes a value may be given once.
TEST(ProgramOptions, EachRowSetsOneThingUnderNamesOfItsOwn) {
    std::set<std::string_view> names;
    for (const ProgramOption& option : programOptions) {
        const std::string name(option.name);
        EXPECT_EQ((option.flag != nullptr) + (option.value != nullptr) + (option.output != nullptr), 1) << name;
        EXPECT_TRUE(names.insert(option.name).second) << name;
        EXPECT_TRUE(option.shortName.empty() || names.insert(option.shortName).second) << option.shortName;
        EXPECT_EQ(option.value != nullptr, !option.valueName.empty()) << name;
        EXPECT_TRUE(!option.value || option.once) << name;
        EXPECT_FALSE(option.withoutRun && option.output) << name;
    }
}

}  // namespace
}  // namespace talwnd
