/*
 * Writes bytes already in memory as an output through WriteOutputFile, the fill copying them into
 * the temporary file.
 */
#include "convert/output_file.h"

namespace lumetra {

OutputResult WriteOutputBytes(const std::string& path, bool replace, std::string_view bytes, std::string& error) {
    return WriteOutputFile(
        path, replace, [bytes](TemporaryFile& file, std::string& why) { return file.Write(bytes, why); }, error);
}

}  // namespace lumetra
