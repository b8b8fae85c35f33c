/*
 * Dispatches by file extension through the source kind table. It gives either the kind of a path
 * or the list read by that kind's reader. Unknown extensions and OMA files, which have no reader,
 * get an empty list with a reason.
 */
#include "sources/shape_list.h"

#include "sources/source_kinds.h"

namespace lumetra {

SourceKind SourceKindOf(const std::string& path) {
    const SourceKindInfo* info = SourceKindInfoOf(path);
    return info ? info->kind : SourceKind::Unknown;
}

ShapeList ReadShapeList(const std::string& path, const std::atomic<bool>* cancel) {
    const SourceKindInfo* info = SourceKindInfoOf(path);
    if (!info) {
        return {{},
                false,
                {LUMETRA_REASON("lumetra::SourceReason", "not a file type the import takes (%1)"), {SourceExtensionList()}}};
    }
    if (!info->readList) return {{}, false, LUMETRA_REASON("lumetra::SourceReason", "an OMA file holds one shape and no list")};
    return info->readList(path, cancel);
}

}  // namespace lumetra
