#include "webshop/webshop_context.h"

#include "core/translated_reason.h"

#include <QCoreApplication>

namespace lumetra::webshop {

WebshopContext::WebshopContext(KeyValueStore& settings) : accounts_(settings, secrets_) {
    secrets_.Probe();
    accounts_.MigrateClearPasswords();
    migration_ = accounts_.lastError();
}

std::string WebshopContext::notice() const {
    // In the user's language; the secret store's reason in its own words.
    std::string text;
    if (!secrets_.notice().empty()) {
        text = QCoreApplication::translate("lumetra::webshop::WebshopContext",
                                           "No desktop secret store (Secret Service) is available: %1. Webshop passwords "
                                           "are kept for this session only and are not saved.")
                   .arg(QString::fromStdString(secrets_.fallbackReason()))
                   .toStdString();
    }
    if (!migration_.empty()) text += (text.empty() ? "" : "\n") + TranslatedReason(migration_).toStdString();
    return text;
}

}  // namespace lumetra::webshop
