#pragma once
#include <string>
#include <vector>

namespace lumetra::cli {

// The program's arguments in UTF-8, as every name inside the client is. On
// Windows they come from the wide command line: main's argv is in the ANSI
// code page, which loses what it cannot show (umlauts in a folder's name, say).
class Utf8Arguments {
public:
    Utf8Arguments(int argc, char** argv);
    Utf8Arguments(const Utf8Arguments&) = delete;
    Utf8Arguments& operator=(const Utf8Arguments&) = delete;

    int& argc() { return argc_; }
    char** argv() { return pointers_.data(); }

private:
    std::vector<std::string> texts_;
    std::vector<char*> pointers_;
    int argc_ = 0;
};

}  // namespace lumetra::cli
