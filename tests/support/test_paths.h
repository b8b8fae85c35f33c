#pragma once
// Where a test program finds the tree's test data and the programs it runs.
// Each program defines the ones it uses in a source file CMake writes for it
// (ondex_test_paths), so that no test source depends on where the tree is.
namespace test_paths {
// tests/data
extern const char kData[];
// The ondex command and the lumetra program of this build.
extern const char kOndexProgram[];
extern const char kLumetraProgram[];
// Stand-ins for the GT3000 maker's library: a whole one, one without an entry point.
extern const char kGt3Fake[];
extern const char kGt3Incomplete[];
// client/translations/lumetra_de.ts
extern const char kGermanTranslation[];
}  // namespace test_paths
