// The decimal separator of the service window's number texts under a region that writes ",":
// the current build keeps ".", the older build takes the region's. Built into both builds' tests.
#include <clocale>
#include <cstdlib>
#include <optional>
#include <string>

#include "Globalvariables.h"
#include "sdk_exports.h"
#include "sdk_fixture.h"

namespace {

// Sets an environment variable for the scope and restores it.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_)
            setenv(name_.c_str(), old_->c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

  private:
    std::string name_;
    std::optional<std::string> old_;
};

class RegionalSeparator : public SdkWindowsBoards {};

TEST_F(RegionalSeparator, CommaRegionLeavesTheProcessLocaleAlone) {
    // A locale with "," as radix, built into the test's own folder.
    const std::string cmd =
        "localedef -f UTF-8 -i de_DE \"" + dir_ + "/de_DE.UTF-8\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    {
        ScopedEnv path("LOCPATH", dir_);
        ScopedEnv all("LC_ALL", "de_DE.UTF-8");
        EXPECT_EQ(Globalvariables::RegionalDecimalSeparator(), ',');
        Globalvariables::QuietFlag = true;
        ASSERT_EQ(DSK_Init(), 0);
        EXPECT_EQ(Globalvariables::DecimalSeparator.load(), sdktraits::kOlderBuild ? ',' : '.');
        EXPECT_STREQ(std::localeconv()->decimal_point, ".");  // the process stays in "C"
    }
    EXPECT_EQ(Globalvariables::RegionalDecimalSeparator(), '.');
}

}  // namespace
