#!/bin/sh
# Kills a process that stores into a quote history file with SIGKILL, again
# and again at random moments, and checks the file after every kill with
# SQLite's own integrity check. Run by hand (it takes minutes):
#   bench/history_kill_check.sh [KILLS] [BUILD]     (defaults: 1000, build)
set -u
kills=${1:-1000}
build=${2:-build}
writer=$build/bench/history_writer
[ -x "$writer" ] || { echo "build $writer first (cmake --build $build --target history_writer)" >&2; exit 2; }
command -v sqlite3 >/dev/null || { echo "sqlite3 (the command-line shell) is needed" >&2; exit 2; }
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
file=$dir/history.sqlite
bad=0
i=1
while [ "$i" -le "$kills" ]; do
    "$writer" "$file" "$i" >/dev/null &
    pid=$!
    # 5 to 200 ms: before the first store, during a checkpoint, anywhere.
    sleep "0.$(printf '%03d' $(( $(od -An -N2 -tu2 /dev/urandom) % 196 + 5 )))"
    kill -9 "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    result=$(sqlite3 "$file" 'PRAGMA integrity_check' 2>&1)
    if [ "$result" != "ok" ]; then
        echo "kill $i: integrity_check says: $result" >&2
        bad=$((bad + 1))
        cp "$file" "$dir/../history-kill-$i.sqlite" 2>/dev/null
    fi
    i=$((i + 1))
done
rows=$(sqlite3 "$file" 'SELECT count(*) FROM bars')
echo "$kills kills, $bad damaged, $rows rows in the file at the end"
[ "$bad" -eq 0 ]
