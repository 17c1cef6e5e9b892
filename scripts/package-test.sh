#!/usr/bin/env bash
# Installs the built package on this machine and uses it as a new unprivileged user would:
# the sample plant, a report to PDF, a backup restored into a fresh folder (every export
# identical), the program reaching its login under a virtual display. Then removes the package
# and checks that nothing of it is left outside users' homes. Needs root (or sudo).
set -euo pipefail
build=${1:-build}
deb=$(ls -1 "$build"/quenda_*.deb | tail -1)

sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
tools=(lintian desktop-file-utils appstream xvfb xauth x11-utils poppler-utils)
missing=()
for p in "${tools[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

step() { echo "== $*"; }
fail() { echo "package test FAILED: $*" >&2; exit 1; }

step "lintian, desktop entry, AppStream data"
lintian --fail-on error --tag-display-limit 0 "$deb"
desktop-file-validate packaging/com.tarnwick.quenda.desktop
appstreamcli validate --no-net packaging/com.tarnwick.quenda.metainfo.xml

step "installing $deb"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$deb" >/dev/null
installed=$(dpkg-query -L quenda)

user=quendaci$$
"${sudo_cmd[@]}" useradd -m -s /bin/bash "$user"
cleanup() { "${sudo_cmd[@]}" userdel -r "$user" >/dev/null 2>&1 || true; }
trap cleanup EXIT
as_user() { "${sudo_cmd[@]}" runuser -u "$user" -- env -i HOME="/home/$user" PATH=/usr/bin:/bin \
              LANG=C.UTF-8 QUENDA_PASSWORD=68D69E QUENDA_ADMIN_PASSWORD=SYSADMIN bash -c "cd ~ && $1"; }

step "sample plant, report, backup and restore as $user"
as_user 'command -v quenda-cli | grep -qx /usr/bin/quenda-cli'
as_user 'quenda-cli demo --data ~/plant >/dev/null'
as_user 'quenda-cli report "Exam Status" --data ~/plant --user DEMO --plant DEM -o ~/status.pdf'
as_user 'pdftotext ~/status.pdf - | grep -q "P-101A"' || fail "the report PDF does not list P-101A"
as_user 'quenda-cli backup --data ~/plant -o ~/nightly.qbk'
as_user 'quenda-cli restore ~/nightly.qbk --data ~/restored'
for kind in examdefs components exams surveillances steps history sheets; do
  as_user "quenda-cli export $kind --data ~/plant --user DEMO --plant DEM -o ~/a.csv &&
           quenda-cli export $kind --data ~/restored --user DEMO --plant DEM -o ~/b.csv && cmp -s ~/a.csv ~/b.csv" ||
    fail "export $kind differs after backup and restore"
done

step "the program from /usr/bin reaches its login"
as_user 'mkdir -p ~/.config/Tarnwick/Quenda10 &&
         printf "[Databases]\nQUENDA=%s;A\n" "$HOME/plant/" > ~/.config/Tarnwick/Quenda10/ads.ini'
as_user 'timeout 60 xvfb-run -a bash -c "quenda >/dev/null 2>&1 & for i in \$(seq 30); do
           xwininfo -root -tree | grep -q \"Quenda Login\" && exit 0; sleep 1; done; exit 1"' ||
  fail "quenda did not show its login"

step "removing the package"
"${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quenda >/dev/null
left=()
while IFS= read -r path; do
  [ -e "$path" ] && [ ! -d "$path" ] && left+=("$path")
done <<< "$installed"
for dir in /usr/share/quenda /etc/quenda /usr/libexec/quenda; do [ -e "$dir" ] && left+=("$dir"); done
[ ${#left[@]} -eq 0 ] || fail "left behind: ${left[*]}"
echo "package test passed"
