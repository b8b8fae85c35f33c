// Arbitrary bytes as the answers of the webshop services and the update
// server: SOAP responses, WSDL documents, the first line of the
// update file, and settings text in the shops' code page.
#include "webshop/cp1252.h"
#include "webshop/release_date.h"
#include "webshop/soap_envelope.h"
#include "webshop/webshop_error.h"
#include "webshop/wsdl.h"

#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumetra::webshop;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        ReadRpcResult(text);
    } catch (const WebshopError&) {
    }
    try {
        FindServiceAddress(text, "IBreloCalcServiceservice", "IBreloCalcServicePort");
    } catch (const WebshopError&) {
    }
    if (auto date = ParseReleaseDate(text)) DayNumber(*date);
    const std::string wide = Cp1252ToUtf8(text);
    if (Utf8ToCp1252(wide) != text) __builtin_trap();
    Utf8ToCp1252(text);
    return 0;
}
