#pragma once
#include "shape/reason.h"
#include "sources/shape_list.h"

#include <string>
#include <vector>

namespace lumetra {

// One input file of a batch conversion.
struct ConvertInput {
    std::string path;
    SourceKind kind = SourceKind::Unknown;
    // The folder below the named folder that held the file ("" for a file
    // named directly): the output keeps the same place below --out.
    std::string relativeDir;
};

// Something of a batch that was not converted, and why.
struct ConvertProblem {
    std::string what;  // input path, with the shape's key for a listed shape
    Reason reason;
};

// The files that paths name: files of a kind the import takes, and in folders
// (recursively, in name order) every such file; of DBF order tables only
// "order_header.dbf" stands for its folder's tables. A path that is neither
// an existing folder nor a file of a known kind gives a problem.
void CollectInputs(const std::vector<std::string>& paths, std::vector<ConvertInput>& inputs,
                   std::vector<ConvertProblem>& problems);

// The name of an output without its extension: an OMA file's own name, and
// for a listed shape the source's name and the shape's key ("orders" for DBF
// tables), characters that do not belong in a file name replaced by "_".
std::string OutputStem(const ConvertInput& input, const std::string& key);

}  // namespace lumetra
