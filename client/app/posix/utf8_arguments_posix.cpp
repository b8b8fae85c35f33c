#include "app/utf8_arguments.h"

namespace lumetra::cli {

// The arguments are bytes, UTF-8 in the user's locale: taken as they are.
Utf8Arguments::Utf8Arguments(int argc, char** argv) : texts_(argv, argv + argc), argc_(argc) {
    for (std::string& text : texts_) pointers_.push_back(text.data());
    pointers_.push_back(nullptr);
}

}  // namespace lumetra::cli
