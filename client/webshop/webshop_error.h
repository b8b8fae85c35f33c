#pragma once
#include <stdexcept>

namespace lumetra::webshop {

// A failed exchange with a service: no connection, an invalid document, a
// SOAP fault or an HTTP error. The text says which and is shown to the user.
class WebshopError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

}  // namespace lumetra::webshop
