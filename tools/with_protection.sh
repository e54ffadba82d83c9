#!/bin/sh
# with_protection.sh <setting> <value> <command> [args...]: runs the command
# while /proc/sys/fs/<setting> (protected_symlinks, protected_regular, ...)
# holds <value>, then puts the earlier value back, also when this script is
# interrupted or terminated. It takes the lock the tests take, so that no
# two runs on this machine change the settings at once.
set -u
setting=/proc/sys/fs/$1
value=$2
shift 2
exec 9>> /tmp/suite-test-protected-symlinks.lock
flock 9
earlier=$(cat "$setting")
trap 'echo "$earlier" > "$setting"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
echo "$value" > "$setting"
rc=0
"$@" 9>&- || rc=$?
exit "$rc"
