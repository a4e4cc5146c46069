#!/usr/bin/env bash
# Download throughput of the file loader (under Wine) against curl, both fetching the same
# generated file from the loopback test server in the same run. Prints the best of RUNS each.
# Usage: scripts/bench-download.sh [megabytes] [runs]   (build first: ninja -C build OvDownloadBenchmark)
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"
megabytes=${1:-50}
runs=${2:-3}
size=$((megabytes * 1024 * 1024))
work=$OV_BUILD/bench-download
server=$OV_ROOT/Tests/Support/http_server.py
mkdir -p "$work/libs"
cp "$OV_BUILD/Product/OvReader.dll" "$OV_BUILD/Product/OvTools.dll" "$work/libs/"

python3 "$server" start --state "$work/server" >/dev/null
trap 'python3 "$server" stop --state "$work/server"; rm -f "$work/curl.bin" "$work/loader.bin"' EXIT
url="http://127.0.0.1:$(cat "$work/server/port")/files/$size.bin"
curl -s -o /dev/null "$url"   # the server makes and keeps the body once

best_curl=
for _ in $(seq "$runs"); do
  t=$(curl -s -o "$work/curl.bin" -w '%{time_total}' "$url")
  best_curl=$(python3 -c "a='$best_curl'; print(min(float(a), $t) if a else $t)")
done
[ "$(stat -c %s "$work/curl.bin")" = "$size" ] || { echo "curl got a wrong size" >&2; exit 1; }

winpath() { echo "Z:${1//\//\\}"; }
read -r got best_loader < <("$OV_ROOT/scripts/wine-run" "$OV_BUILD/Tests/Bench/OvDownloadBenchmark.exe" \
  "$(winpath "$work/libs")\\" "$url" "$(winpath "$work/loader.bin")" "$runs" | tr -d '\r')
[ "$got" = "$size" ] || { echo "the loader got $got bytes, not $size" >&2; exit 1; }
cmp -s "$work/curl.bin" "$work/loader.bin" || { echo "the two downloads differ" >&2; exit 1; }

python3 - "$size" "$best_curl" "$best_loader" <<'PY'
import sys
size, curl, loader = int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3])
mb = size / 1048576
print(f"{mb:.0f} MB from 127.0.0.1, best of the runs:")
print(f"  curl         {curl:7.3f} s  {mb / curl:8.1f} MB/s")
print(f"  CFileLoader  {loader:7.3f} s  {mb / loader:8.1f} MB/s")
print(f"  loader / curl throughput: {curl / loader:.2f}")
PY
