#!/usr/bin/env bash
# The layer check passes on the tree as it is and fails, naming file, line and
# include, on includes the layer table does not allow, on files of one folder
# that include each other in a loop, on QSaveFile however it came in, on
# folders made as the umask allows, and on every way to D-Bus but
# platform::ServiceCall, however it is spaced or split over lines.
set -uo pipefail
here="$(cd "$(dirname "$0")/../.." && pwd)"
check="$here/scripts/check-layers"
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
failures=0

expect() {  # expect <want exit> <want text or empty> <source root>
  local want="$1" text="$2" root="$3" out rc
  out="$("$check" "$root" 2>&1)"; rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL: $root: exit $rc, wanted $want"; echo "$out"; failures=$((failures + 1)); return
  fi
  if [ -n "$text" ] && ! grep -qF -- "$text" <<<"$out"; then
    echo "FAIL: $root: output lacks: $text"; echo "$out"; failures=$((failures + 1))
  fi
}

expect 0 "" "$here/src"

# One wrong-way include planted in each kind of place: upward (quoted, angled
# or by a relative path), between siblings, and into a folder the table does
# not know.
plant() {  # plant <name> <folder/file> <include line>
  local root="$tmp/$1"
  mkdir -p "$root/platform" "$root/$(dirname "$2")" "$root/shell"
  printf '#pragma once\n' >"$root/platform/queue.h"
  printf '#pragma once\n' >"$root/shell/app_delegate.h"
  printf '#include "platform/queue.h"\n\n%s\n' "$3" >"$root/$2"
  echo "$root"
}
expect 1 'upward/platform/reader.cpp:3: includes "shell/app_delegate.h": platform may not include shell' \
  "$(plant upward platform/reader.cpp '#include "shell/app_delegate.h"')"
expect 1 'sibling/lab/meeting.cpp:3: includes "advisor/model.h": lab may not include advisor' \
  "$(plant sibling lab/meeting.cpp '#include "advisor/model.h"')"
expect 1 'angled/platform/reader.cpp:3: includes "shell/app_delegate.h": platform may not include shell' \
  "$(plant angled platform/reader.cpp '#include <shell/app_delegate.h>')"
expect 1 'relative/platform/reader.cpp:3: includes "../shell/app_delegate.h": a path through .. escapes' \
  "$(plant relative platform/reader.cpp '#include "../shell/app_delegate.h"')"
expect 1 'folder stray is not in the layer table' \
  "$(plant stray stray/thing.cpp '#include "platform/queue.h"')"
expect 1 'saver/settings/store.cpp:3: includes <QSaveFile>: replace a file with platform::OwnFile::write' \
  "$(plant saver settings/store.cpp '#include <QSaveFile>')"
umask_folder='makes a folder as the umask allows: make it with platform::OwnFile::makeFolder'
expect 1 "mkpath/lab/status.cpp:4: $umask_folder" \
  "$(plant mkpath lab/status.cpp '
QDir().mkpath(folder);')"
expect 1 "mkdir/lab/status.cpp:4: $umask_folder" \
  "$(plant mkdir lab/status.cpp '
if (!QDir(home).mkdir("Vantle")) return;')"
expect 0 "" "$(plant commented lab/status.cpp '// not QDir().mkpath(folder): it follows the umask
::mkdir(name, 0700);')"
expect 1 'framework/settings/store.cpp:3: includes <QtCore/QSaveFile>: replace a file with platform::OwnFile::write' \
  "$(plant framework settings/store.cpp '#include <QtCore/QSaveFile>')"
expect 1 'module/settings/store.cpp:4: uses QSaveFile: replace a file with platform::OwnFile::write' \
  "$(plant module settings/store.cpp '#include <QtCore>
QSaveFile file(path);')"
# Inside a folder: two files that include each other, a source and its header
# counting as one, are a loop however far round it goes.
loop="$(plant loop shell/card.cpp '#include "shell/backdrop.h"')"
printf '#pragma once\n' >"$loop/shell/card.h"
printf '#include "shell/backdrop.h"\n\n#include "shell/shadow.h"\n' >"$loop/shell/backdrop.cpp"
printf '#pragma once\n' >"$loop/shell/backdrop.h"
printf '#pragma once\n#include "shell/card.h"\n' >"$loop/shell/shadow.h"
expect 1 'loop/shell/card.cpp:3: includes "shell/backdrop.h", which leads back to shell/card: files of shell include each other in a loop' \
  "$loop"
rm "$loop/shell/shadow.h" && sed -i '/shadow/d' "$loop/shell/backdrop.cpp"
expect 0 "" "$loop"

# Allowed: downward, through the closure, and system headers.
expect 0 "" "$(plant downward shell/view.cpp '#include "platform/queue.h"
#include "sampling/cpu_monitor.h"
#include <QString>')"

# D-Bus only through ServiceCall: a bus connected on the caller's thread, a
# call on Qt's 25 s default or waited for, the bus's own blocking interface.
dbus_file() {  # dbus_file <name> <file> <lines>
  local root="$tmp/$1"
  mkdir -p "$root/$(dirname "$2")"
  printf '#include <QDBusMessage>\n%s\n' "$3" >"$root/$2"
  echo "$root"
}
reach='reach D-Bus through platform::ServiceCall'
expect 1 "system/platform/reader.cpp:2: connects to the bus on this thread: $reach" \
  "$(dbus_file system platform/reader.cpp 'auto bus = QDBusConnection::systemBus();')"
expect 1 "session/shell/view.cpp:2: connects to the bus on this thread: $reach" \
  "$(dbus_file session shell/view.cpp 'QDBusConnection::sessionBus().send(message);')"
expect 1 "blocking/platform/reader.cpp:2: calls a service on Qt's default timeout or waits for it here: $reach" \
  "$(dbus_file blocking platform/reader.cpp 'const QDBusMessage reply = bus.call(message, QDBus::Block, 1000);')"
expect 1 "pointer/platform/reader.cpp:2: calls a service" \
  "$(dbus_file pointer platform/reader.cpp 'const QDBusMessage reply = m_bus->call(message);')"
expect 1 "async/platform/reader.cpp:2: calls a service" \
  "$(dbus_file async platform/reader.cpp 'auto* w = new QDBusPendingCallWatcher(m_bus.asyncCall(call));')"
expect 1 "callback/platform/reader.cpp:2: calls a service" \
  "$(dbus_file callback platform/reader.cpp 'm_bus.callWithCallback(call, this, SLOT(done()));')"
expect 1 "spaced/platform/reader.cpp:2: connects to the bus on this thread: $reach" \
  "$(dbus_file spaced platform/reader.cpp 'auto bus = QDBusConnection::systemBus ();')"
expect 1 "split/shell/view.cpp:3: connects to the bus on this thread: $reach" \
  "$(dbus_file split shell/view.cpp 'auto bus = QDBusConnection::
    sessionBus();')"
expect 1 "named/platform/reader.cpp:2: connects to the bus on this thread: $reach" \
  "$(dbus_file named platform/reader.cpp 'auto bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, name);')"
expect 1 "spacedcall/platform/reader.cpp:2: calls a service on Qt's default timeout or waits for it here: $reach" \
  "$(dbus_file spacedcall platform/reader.cpp 'const QDBusMessage reply = c.call (m);')"
expect 1 "waited/platform/reader.cpp:3: waits for a service here: $reach" \
  "$(dbus_file waited platform/reader.cpp 'QDBusPendingCall pending = ServiceCall::pending(m);
pending.waitForFinished();')"
expect 1 "registered/platform/item.cpp:2: calls the bus on Qt's default timeout and waits for it here: $reach" \
  "$(dbus_file registered platform/item.cpp 'if (!bus.interface()->isServiceRegistered(name).value()) return;')"
expect 1 "proxy/platform/item.cpp:2: calls the bus" \
  "$(dbus_file proxy platform/item.cpp 'QDBusInterface portal(service, path);')"
# Allowed: ServiceCall itself, a mention in a comment, and a call that is no
# D-Bus one in a file that does not use it.
root="$tmp/allowed"
mkdir -p "$root/platform" "$root/sampling"
printf '#include <QDBusConnection>\nauto bus = QDBusConnection::systemBus();\nbus.asyncCall(message, 2000);\ncall.waitForFinished();\n' \
  >"$root/platform/service_call.cpp"
printf '#include <QDBusMessage>\n// Never QDBusConnection::systemBus() here, nor bus.call(message).\n' >"$root/platform/reader.cpp"
printf 'const auto read = reader.call(info);\nprocess.waitForFinished(1000);\n' >"$root/sampling/sensors.cpp"
expect 0 "" "$root"

[ "$failures" -eq 0 ] && echo "check-layers: all cases pass"
exit $((failures > 0))
