#include "webshop/webshop_context.h"

namespace lumetra::webshop {

WebshopContext::WebshopContext(KeyValueStore& settings) : accounts_(settings, secrets_) {
    secrets_.Probe();
    accounts_.MigrateClearPasswords();
    migration_ = accounts_.lastError();
}

std::string WebshopContext::notice() const {
    std::string text = secrets_.notice();
    if (!migration_.empty()) text += (text.empty() ? "" : "\n") + migration_;
    return text;
}

}  // namespace lumetra::webshop
