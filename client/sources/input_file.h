#pragma once
#include <cstddef>
#include <string>

namespace lumetra {

// A file opened for reading by its UTF-8 name, closed when the import ends.
// Never inherited by a program the client starts.
class InputFile {
public:
    explicit InputFile(const std::string& path);
    ~InputFile();
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    bool ok() const { return fd_ >= 0; }
    // Appends up to want bytes in all; false on a read error.
    bool ReadUpTo(std::string& bytes, std::size_t want, bool& atEnd) const;

private:
    int fd_;
};

}  // namespace lumetra
