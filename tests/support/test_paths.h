#pragma once
// Where a test program finds the tree's test data and the programs it runs.
// Each program defines the ones it uses in a source file CMake writes for it
// (ondex_test_paths), so that no test source depends on where the tree is.
namespace test_paths {
extern const char kData[];                // tests/data
extern const char kOndexProgram[];        // the ondex command
extern const char kLumetraProgram[];      // the lumetra program
extern const char kGt3Fake[];             // stand-in for the GT3000 maker's library
extern const char kGt3Incomplete[];       // the same, without one entry point
extern const char kGermanTranslation[];   // client/translations/lumetra_de.ts
}  // namespace test_paths
