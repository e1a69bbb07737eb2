#!/usr/bin/env bash
# The memory case of scripts/bench: the memory of the window program's whole process tree (the
# program, its web process and its network process), idle, showing every note of a data
# folder, beside WebKitGTK's MiniBrowser's whole tree showing the same page with the same
# notes through a stand-in bridge. Both run under Xvfb. A tree's figure is the sum of its
# processes' proportional sets (a page shared by several processes counts once in all), taken
# once the sum has held still for three seconds.
#   idle_memory.sh PROGRAM HEADLESS_HOST DATA_FOLDER PAGE_DIR WORK_DIR SETTLE_SECONDS
set -euo pipefail
program_path=$1 headless_host=$2 notes_folder=$3 page_dir=$4 work=$5 settle_limit=$6
note_count="${notes_folder##*-}"
pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; }
# The process $1 and all its descendants.
tree_pids() {
  local child
  echo "$1"
  for child in $(pgrep -P "$1"); do tree_pids "$child"; done
}
# Ends the process tree of $1, children first.
end_tree() {
  local tree
  tree=$(tree_pids "$1" | tac)
  for pid in $tree; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT
if ! command -v Xvfb >/dev/null; then
  echo "memory case skipped: no Xvfb"
  exit 0
fi
mkdir -p "$work"

# The sum in kB of the proportional sets of the process tree of $1, and its process count.
tree_pss() {
  local total=0 count=0 kb pid
  for pid in $(tree_pids "$1"); do
    kb=$(awk '/^Pss:/ {print $2}' "/proc/$pid/smaps_rollup" 2>/dev/null) || continue
    [[ -n "$kb" ]] || continue
    total=$((total + kb))
    count=$((count + 1))
  done
  echo "$total $count"
}

# Prints the memory in bytes of the process tree of $1 and its process count, once the sum
# has held still for three seconds.
settled_tree() {
  local pid=$1 last=0 still=0 rss count=0 sample
  for ((i = 0; i < settle_limit * 2; i++)); do
    sleep 0.5
    [[ -d "/proc/$pid" ]] || break
    sample=$(tree_pss "$pid")
    rss=${sample% *}
    count=${sample#* }
    if ((rss > 0 && (rss > last ? rss - last : last - rss) * 200 < rss)); then
      still=$((still + 1))
    else
      still=0
    fi
    last=$rss
    ((still >= 6)) && break
  done
  echo "$((last * 1024)) $count"
}

display=""
for n in $(seq 91 140); do
  [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
  display=":$n"
  break
done
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
sleep 1

home="$work/program-home"
mkdir -p "$home/.local/share"
cp -r "$notes_folder/com.ornifen.dev" "$home/.local/share/"
env -u XDG_DATA_HOME -u XDG_CONFIG_HOME -u XDG_CACHE_HOME HOME="$home" DISPLAY="$display" \
  "$program_path" >/dev/null 2>&1 &
program=$!
pids+=("$program")
program_tree=$(settled_tree "$program")
end_tree "$program"

minibrowser=""
for candidate in /usr/lib/*/webkit2gtk-4.1/MiniBrowser /usr/libexec/webkit2gtk-4.1/MiniBrowser; do
  [[ -x "$candidate" ]] && minibrowser="$candidate" && break
done
browser_tree="0 0"
if [[ -n "$minibrowser" ]]; then
  # The same page over HTTP, with a stand-in bridge that answers the note list with the
  # headless host's reply for the same data folder.
  page="$work/page"
  rm -rf "$page"
  cp -r "$page_dir" "$page"
  echo '{"id":1,"cmd":"note_select","args":{}}' |
    XDG_DATA_HOME="$notes_folder" "$headless_host" 2>/dev/null |
    python3 -c 'import json, sys
for line in sys.stdin:
    if line.startswith("{\"id\":1,"):
        sys.stdout.write(json.loads(line)["ok"])' >"$page/bench-notes.json"
  cat >"$page/bench-bridge.js" <<'JS'
window.__ornifen__ = Object.freeze({
  invoke: async (cmd) => {
    if (cmd === "note_select") return await (await fetch("/bench-notes.json")).text();
    if (cmd === "session_select") return "[]";
    return null;
  },
});
JS
  sed -i 's|<script|<script src="/bench-bridge.js"></script><script|' "$page/index.html"
  port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  python3 -m http.server --bind 127.0.0.1 --directory "$page" "$port" >/dev/null 2>&1 &
  pids+=($!)
  sleep 0.5
  env HOME="$work/minibrowser-home" DISPLAY="$display" "$minibrowser" "http://127.0.0.1:$port/" \
    >/dev/null 2>&1 &
  browser=$!
  pids+=("$browser")
  browser_tree=$(settled_tree "$browser")
  end_tree "$browser"
fi
python3 - "$note_count" $program_tree $browser_tree <<'PY'
import sys
count, ours, ours_count, ref, ref_count = sys.argv[1], *map(int, sys.argv[2:6])
label = (f"idle program, {int(count):,} notes shown: process tree ({ours_count}), "
         f"vs MiniBrowser's ({ref_count})")
if ref:
    print(f"{label:<76} {ours / 1e6:9.1f} MB {ref / 1e6:9.1f} MB {ours / ref:7.2f}")
else:
    print(f"{label:<76} {ours / 1e6:9.1f} MB   (no MiniBrowser)")
PY
