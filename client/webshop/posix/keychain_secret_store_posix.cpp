#include "webshop/keychain_secret_store.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>

namespace lumetra::webshop {
namespace {

SecretStore::Result Finish(QKeychain::Job& job) {
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.setAutoDelete(false);
    job.start();
    loop.exec();
    SecretStore::Result r;
    const std::string text = job.errorString().toStdString();
    switch (job.error()) {
        case QKeychain::NoError:
            break;
        case QKeychain::EntryNotFound:
            r = {SecretStore::Status::NotFound, {}, text};
            break;
        // What QtKeychain reports without a session bus or a secret service.
        case QKeychain::NoBackendAvailable:
        case QKeychain::NotImplemented:
        case QKeychain::OtherError:
            r = {SecretStore::Status::Unavailable, {}, text.empty() ? "no secret service" : text};
            break;
        default:
            r = {SecretStore::Status::Failed, {}, text};
            break;
    }
    return r;
}

}  // namespace

SecretStore::Result KeychainSecretStore::Read(const std::string& key) {
    QKeychain::ReadPasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    Result r = Finish(job);
    if (r.status == Status::Ok) r.value = job.textData().toStdString();
    return r;
}

SecretStore::Result KeychainSecretStore::Write(const std::string& key, const std::string& secret) {
    QKeychain::WritePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    job.setTextData(QString::fromStdString(secret));
    return Finish(job);
}

SecretStore::Result KeychainSecretStore::Remove(const std::string& key) {
    QKeychain::DeletePasswordJob job(service_);
    job.setKey(QString::fromStdString(key));
    Result r = Finish(job);
    if (r.status == Status::NotFound) r = {};
    return r;
}

}  // namespace lumetra::webshop
