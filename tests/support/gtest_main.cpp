#include <cstdlib>

#include <gtest/gtest.h>

#include "support/platform.h"

int main(int argc, char** argv) {
    // Qt-based tests run headless; harmless for the others.
    if (!std::getenv("QT_QPA_PLATFORM")) ondex::test::SetEnv("QT_QPA_PLATFORM", "offscreen");
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
