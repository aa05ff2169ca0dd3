#!/usr/bin/env bash
# Lists every include in the game's sources that runs against the layering: a folder may
# include the engine and the game folders below it, never one above it; the engine
# includes no game folder, and rider/ and world/ never include each other.
# Usage: scripts/check-includes.sh [SOURCE_ROOT]   (default: the project's src/)
# Exits 1 when it found a wrong include.
set -euo pipefail
root="${1:-$(cd "$(dirname "$0")/.." && pwd)/src}"
[ -d "$root" ] || { echo "check-includes: no folder $root" >&2; exit 2; }

# Folders lowest first; main/ sits above them all.
order="engine base config assets scripting entity rider world presentation net app main"

cd "$root"
grep -rnoE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+"' . \
  | awk -v order="$order" '
    BEGIN { n = split(order, names, " "); for (i = 1; i <= n; i++) rank[names[i]] = i; bad = 0 }
    {
      # ./<from>/...:<line>:#include "<to>/..."
      file = $0; sub(/:[0-9]+:.*/, "", file); sub(/^\.\//, "", file)
      line = $0; sub(/^[^:]*:/, "", line); sub(/:.*/, "", line)
      target = $0; sub(/^[^"]*"/, "", target); sub(/".*$/, "", target)
      from = file; sub(/\/.*/, "", from)
      to = target; sub(/\/.*/, "", to)
      if (!(from in rank) || !(to in rank) || index(target, "/") == 0) next
      wrong = rank[to] > rank[from]
      if ((from == "rider" && to == "world") || (from == "world" && to == "rider")) wrong = 1
      if (wrong) { printf "%s:%s: %s/ includes %s\n", file, line, from, target; bad = 1 }
    }
    END { exit bad }' \
  && { echo "check-includes: every include runs downward"; exit 0; }
echo "check-includes: includes run the wrong way (see above)"
exit 1
