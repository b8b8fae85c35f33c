#pragma once
#include "sources/shape_list.h"

#include <atomic>
#include <span>
#include <string>

namespace lumetra {

// One kind of shape file the import takes: the import window's file types,
// `lumetra import` and its help all read this table.
struct SourceKindInfo {
    SourceKind kind;
    const char* extension;  // upper case, with the dot
    const char* label;  // the file dialog's name of the type (English; the window translates it)
    const char* description;  // one line of the command line's help
    // Null: one shape, no list (OMA). A set cancel flag ends a slow read.
    ShapeList (*readList)(const std::string& path, const std::atomic<bool>* cancel);
};

// In the order the file dialog offers them.
std::span<const SourceKindInfo> SourceKinds();
// The entry of a path's extension (any case); null for other files.
const SourceKindInfo* SourceKindInfoOf(const std::string& path);
// "*.oma, *.dat, *.dbf, *.db3"
std::string SourceExtensionList();

}  // namespace lumetra
