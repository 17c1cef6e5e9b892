/*
 * Reads and writes the SOCKS proxy settings between the settings file's "dlgPatch" section and a
 * ProxySettings value, sending the password to a ProxyPasswords store instead of the file. The
 * memory-only store here keeps passwords in a hash for the life of the object. Reading moves a
 * password still held in clear into the store and blanks it in the file. Writing stores the
 * password only when a login applies and a password was given.
 */
#include "admin/proxy_settings.h"
#include "base/ini_file.h"
#include "base/ini_out.h"
#include <QHash>

namespace quenda {

namespace {

constexpr char kSection[] = "dlgPatch";

class SessionPasswords final : public ProxyPasswords {
public:
  std::optional<QString> lookup(const QString &address, const QString &userCode) override {
    const auto it = passwords_.constFind(key(address, userCode));
    if (it == passwords_.cend()) return std::nullopt;
    return *it;
  }
  void store(const QString &address, const QString &userCode, const QString &password) override {
    passwords_.insert(key(address, userCode), password);
  }

private:
  // Address and user code joined by a newline form one hash key, so the same user code on two
  // proxy addresses gets two separate entries.
  static QString key(const QString &address, const QString &userCode) { return address + '\n' + userCode; }
  QHash<QString, QString> passwords_;
};

} // namespace

std::unique_ptr<ProxyPasswords> makeSessionProxyPasswords() { return std::make_unique<SessionPasswords>(); }

ProxySettings ReadProxySettings(TIniOut &ini, ProxyPasswords &passwords) {
  ProxySettings s;
  s.address = ini.ReadString(kSection, "PSAddress", QString()).trimmed();
  s.port = ini.ReadInteger(kSection, "PSPort", 1080);
  // Any stored version other than 5 becomes 4, so a value of 6 or garbage reads as SOCKS 4.
  s.version = ini.ReadInteger(kSection, "PSVersion", 4) == 5 ? 5 : 4;
  s.userCode = ini.ReadString(kSection, "PSUserCode", QString());
  // A password left in clear by an older settings file moves to the keyring.
  const QString clear = ini.ReadString(kSection, "PSPassword", QString());
  // The clear password is filed under the address and user code just read, then blanked so later
  // reads skip this branch.
  if (!clear.isEmpty()) {
    passwords.store(s.address, s.userCode, clear);
    ini.WriteString(kSection, "PSPassword", QString());
  }
  // Without a login the password stays empty even when the store holds one.
  if (s.withLogin()) s.password = passwords.lookup(s.address, s.userCode).value_or(QString());
  return s;
}

void WriteProxySettings(TIniOut &ini, ProxyPasswords &passwords, const ProxySettings &settings) {
  ini.WriteString(kSection, "PSAddress", settings.address);
  ini.WriteInteger(kSection, "PSVersion", settings.version);
  ini.WriteInteger(kSection, "PSPort", settings.port);
  ini.WriteString(kSection, "PSUserCode", settings.userCode);
  // An empty password never overwrites a stored one, and the file never receives the password.
  if (settings.withLogin() && !settings.password.isEmpty())
    passwords.store(settings.address, settings.userCode, settings.password);
}

} // namespace quenda
