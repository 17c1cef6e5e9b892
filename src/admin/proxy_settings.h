#pragma once
#include <QString>
#include <memory>
#include <optional>

namespace quenda {

class TIniOut;

// The SOCKS proxy the update transfers go through, kept per workstation in the settings file
// "Quenda" (section "dlgPatch"): "PSAddress" (empty: no proxy), "PSPort" (default 1080),
// "PSVersion" (4 or 5, default 4) and "PSUserCode". The password is not kept there: it goes to
// the desktop keyring (see ProxyPasswords).
struct ProxySettings {
  QString address;
  int port = 1080;
  int version = 4;
  QString userCode;
  QString password;

  bool used() const { return !address.isEmpty(); }
  // SOCKS 5 takes a user code and password; SOCKS 4 neither.
  bool withLogin() const { return used() && version == 5 && !userCode.isEmpty(); }
};

// Where proxy passwords are kept: the desktop keyring when one runs, else this program run's
// memory (the user is then asked once per run).
class ProxyPasswords {
public:
  virtual ~ProxyPasswords() = default;
  virtual std::optional<QString> lookup(const QString &address, const QString &userCode) = 0;
  virtual void store(const QString &address, const QString &userCode, const QString &password) = 0;
};

// The keyring through libsecret, falling back to memory for this run where it cannot be
// reached.
ProxyPasswords &desktopProxyPasswords();
// Memory only: for the batch tool's tests and for runs without a desktop session.
std::unique_ptr<ProxyPasswords> makeSessionProxyPasswords();

// Reads the settings (the password from passwords, empty when unknown). Also removes a
// password an older settings file kept in clear.
ProxySettings ReadProxySettings(TIniOut &ini, ProxyPasswords &passwords);
void WriteProxySettings(TIniOut &ini, ProxyPasswords &passwords, const ProxySettings &settings);

} // namespace quenda
