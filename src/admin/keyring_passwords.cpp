// The keyring side of the proxy passwords. libsecret comes first: GLib's headers use the
// name "signals", which Qt's headers define as a macro.
#include <libsecret/secret.h>
#include "admin/proxy_settings.h"

namespace quenda {

namespace {

// Passwords are filed under two string attributes, address and user; the null entry ends the
// attribute list. The schema is static, so the returned pointer stays valid.
const SecretSchema *proxySchema() {
  static const SecretSchema schema = {
      "com.tarnwick.quenda.ProxyPassword",
      SECRET_SCHEMA_NONE,
      {{"address", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"user", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

class KeyringPasswords : public ProxyPasswords {
public:
  // Session memory is asked first, so the keyring is read at most once per address and user it
  // answers. A lookup error counts as no password. A found password is copied, freed with
  // secret_password_free, then remembered.
  std::optional<QString> lookup(const QString &address, const QString &userCode) override {
    if (auto known = memory_->lookup(address, userCode)) return known;
    GError *error = nullptr;
    gchar *found = secret_password_lookup_sync(proxySchema(), nullptr, &error, "address", address.toUtf8().constData(),
                                               "user", userCode.toUtf8().constData(), nullptr);
    if (error) g_error_free(error);
    if (!found) return std::nullopt;
    const QString password = QString::fromUtf8(found);
    secret_password_free(found);
    memory_->store(address, userCode, password);
    return password;
  }

  // Memory is written first, so the password serves this run even when the keyring store fails.
  void store(const QString &address, const QString &userCode, const QString &password) override {
    memory_->store(address, userCode, password);
    GError *error = nullptr;
    const QByteArray label = QString("Quenda proxy %1 (%2)").arg(address, userCode).toUtf8();
    secret_password_store_sync(proxySchema(), SECRET_COLLECTION_DEFAULT, label.constData(),
                               password.toUtf8().constData(), nullptr, &error, "address",
                               address.toUtf8().constData(), "user", userCode.toUtf8().constData(), nullptr);
    // Without a keyring the password lives in this run's memory only, as intended.
    if (error) g_error_free(error);
  }

private:
  std::unique_ptr<ProxyPasswords> memory_ = makeSessionProxyPasswords();
};

} // namespace

// One process-wide instance, built on first call and shared by every caller.
ProxyPasswords &desktopProxyPasswords() {
  static KeyringPasswords passwords;
  return passwords;
}

} // namespace quenda
