#include "platform/credential_store.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <wincred.h>

#include <string>

namespace {

// What another Credential Manager client sees: a generic credential named
// "{account}.{service}" for the account's user name, holding the secret as
// UTF-16 and kept with enterprise persistence.
TEST(CredentialStore, WritesOneGenericCredentialWithAUtf16Secret) {
    const std::string service = "KorvaneClientTest";
    const std::string account = "credential-check";
    ASSERT_TRUE(write_credential(service, account, "tökén ✓"));

    PCREDENTIALW credential = nullptr;
    ASSERT_TRUE(CredReadW(L"credential-check.KorvaneClientTest", CRED_TYPE_GENERIC, 0, &credential));
    EXPECT_STREQ(credential->UserName, L"credential-check");
    EXPECT_EQ(credential->Persist, static_cast<DWORD>(CRED_PERSIST_ENTERPRISE));
    const std::wstring secret(reinterpret_cast<const wchar_t*>(credential->CredentialBlob),
                              credential->CredentialBlobSize / sizeof(wchar_t));
    EXPECT_EQ(secret, L"t\u00f6k\u00e9n \u2713");
    CredFree(credential);

    EXPECT_EQ(read_credential(service, account), "tökén ✓");
    EXPECT_TRUE(delete_credential(service, account));
    EXPECT_EQ(read_credential(service, account), std::nullopt);
    EXPECT_FALSE(CredReadW(L"credential-check.KorvaneClientTest", CRED_TYPE_GENERIC, 0, &credential));
}

}  // namespace
