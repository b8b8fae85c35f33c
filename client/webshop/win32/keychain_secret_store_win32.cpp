#include "webshop/keychain_secret_store.h"

#include "shape/win32/wide_text.h"

#include <windows.h>
#include <wincred.h>

namespace lumetra::webshop {
namespace {

std::wstring TargetName(const QString& service, const std::string& key) {
    return service.toStdWString() + L"/" + WideFromUtf8(key);
}

SecretStore::Result Failure(const char* what) {
    const DWORD code = GetLastError();
    const std::string text = std::string(what) + ": " + SystemMessage(code);
    if (code == ERROR_NOT_FOUND) return {SecretStore::Status::NotFound, {}, text};
    // A session without a credential store (a service's, for instance).
    if (code == ERROR_NO_SUCH_LOGON_SESSION) return {SecretStore::Status::Unavailable, {}, text};
    return {SecretStore::Status::Failed, {}, text};
}

}  // namespace

SecretStore::Result KeychainSecretStore::Read(const std::string& key) {
    CREDENTIALW* credential = nullptr;
    if (!CredReadW(TargetName(service_, key).c_str(), CRED_TYPE_GENERIC, 0, &credential)) return Failure("CredRead");
    Result r;
    r.value.assign(reinterpret_cast<const char*>(credential->CredentialBlob), credential->CredentialBlobSize);
    CredFree(credential);
    return r;
}

// The secret is kept as its UTF-8 bytes, on this PC for this user.
SecretStore::Result KeychainSecretStore::Write(const std::string& key, const std::string& secret) {
    std::wstring target = TargetName(service_, key);
    std::wstring user = WideFromUtf8(key);
    std::string blob = secret;
    CREDENTIALW credential{};
    credential.Type = CRED_TYPE_GENERIC;
    credential.TargetName = target.data();
    credential.UserName = user.data();
    credential.CredentialBlobSize = static_cast<DWORD>(blob.size());
    credential.CredentialBlob = reinterpret_cast<BYTE*>(blob.data());
    credential.Persist = CRED_PERSIST_LOCAL_MACHINE;
    if (!CredWriteW(&credential, 0)) return Failure("CredWrite");
    return {};
}

SecretStore::Result KeychainSecretStore::Remove(const std::string& key) {
    if (!CredDeleteW(TargetName(service_, key).c_str(), CRED_TYPE_GENERIC, 0)) {
        Result r = Failure("CredDelete");
        return r.status == Status::NotFound ? Result{} : r;
    }
    return {};
}

}  // namespace lumetra::webshop
