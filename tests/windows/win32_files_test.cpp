#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "core/files.h"
#include "support/platform.h"

namespace ondex {
namespace {

// Drive C is the real drive unless the variable moves it; either way the
// file name follows one backslash.
TEST(Win32Files, DriveCIsTheRealDriveUnlessMoved) {
    const char* saved = std::getenv("BRELOONDEX_DRIVE_C");
    const std::string previous = saved ? saved : "";
    struct Case {
        const char* variable;  // null: not set
        const char* expected;
    } cases[] = {
        {nullptr, "C:\\BreloOndex.cfg"},
        {"D:\\shop", "D:\\shop\\BreloOndex.cfg"},
        {"D:\\shop\\\\", "D:\\shop\\BreloOndex.cfg"},
        {"Z:/tmp/drive/", "Z:/tmp/drive\\BreloOndex.cfg"},  // Windows takes either separator
        {"E:\\", "E:\\BreloOndex.cfg"},
    };
    for (const Case& k : cases) {
        if (k.variable) {
            test::SetEnv("BRELOONDEX_DRIVE_C", k.variable);
        } else {
            test::UnsetEnv("BRELOONDEX_DRIVE_C");
        }
        EXPECT_EQ(DriveCPath("BreloOndex.cfg"), k.expected) << (k.variable ? k.variable : "(unset)");
    }
    if (saved) {
        test::SetEnv("BRELOONDEX_DRIVE_C", previous);
    } else {
        test::UnsetEnv("BRELOONDEX_DRIVE_C");
    }
}

}  // namespace
}  // namespace ondex
