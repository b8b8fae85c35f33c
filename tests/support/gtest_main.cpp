#include <cstdlib>

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    // Qt-based tests run headless; harmless for the others.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
