#!/usr/bin/env bash
# bench-file-copy.sh [MB] [FILES] [RUNS]: times the installer's file copy (FileCopyBenchmark.exe)
# against `wine xcopy /E` of the same program files and, when makensis is there (Debian's nsis),
# a silent NSIS 3 installer of them built without compression, in one fresh prefix and one run,
# best of RUNS each. The distribution comes from scripts/make-distribution.py (seed 1) and is kept in
# build/bench/ for the next run with the same size. Prints MiB/s and the ratios.
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
MB=${1:-300}; FILES=${2:-3000}; RUNS=${3:-3}
BENCH=$OV_BUILD/bench
DIST=$BENCH/dist-$MB-$FILES
EXE=$OV_BUILD/Tests/Bench/FileCopyBenchmark.exe
[ -f "$EXE" ] || { echo "build FileCopyBenchmark first (ninja -C build FileCopyBenchmark)" >&2; exit 2; }
mkdir -p "$BENCH"
[ -d "$DIST" ] || python3 "$OV_ROOT/scripts/make-distribution.py" "$DIST" --mb "$MB" --files "$FILES" --seed 1 || exit 1
"$OV_ROOT/scripts/make-prefix.sh" >/dev/null || exit 1

source "$OV_ROOT/scripts/with-display.sh"
export WINEPREFIX=$OV_WINE/bench
wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"; cp -a "$OV_TEMPLATE" "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"; ov_stop_display' EXIT
ln -s "$BENCH" "$WINEPREFIX/dosdevices/p:"
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
cat "$DIST"/"Kestrel Deck"/*/* >/dev/null 2>&1; find "$DIST" -type f -exec cat {} + >/dev/null   # warm cache

now() { date +%s.%N; }
SRC="P:\\$(basename "$DIST")\\Kestrel Deck"
best=999
for i in $(seq "$RUNS"); do
  t0=$(now)
  wine xcopy "$SRC" "C:\\xcopy$i" /E /I /Y /Q </dev/null >/dev/null 2>&1
  d=$(echo "$(now) - $t0" | bc)
  n=$(find "$WINEPREFIX/drive_c/xcopy$i" -type f | wc -l)
  [ "$n" = "$FILES" ] || { echo "xcopy copied $n files of $FILES"; exit 1; }
  rm -rf "$WINEPREFIX/drive_c/xcopy$i"
  best=$(echo "if ($d < $best) $d else $best" | bc)
done
nsis=""
if command -v makensis >/dev/null; then
  cat >"$BENCH/copy-$MB-$FILES.nsi" <<NSI
Unicode true
SetCompress off
Name "Copy Bench"
OutFile "$BENCH/setup-nsis-$MB-$FILES.exe"
InstallDir "C:\\nsis"
RequestExecutionLevel user
Section
  SetOutPath \$INSTDIR
  File /r "$DIST/Kestrel Deck/*"
SectionEnd
NSI
  [ "$BENCH/setup-nsis-$MB-$FILES.exe" -nt "$DIST" ] || makensis -V1 "$BENCH/copy-$MB-$FILES.nsi" >/dev/null || exit 1
  nsis=999
  for i in $(seq "$RUNS"); do
    t0=$(now)
    wine "P:\\setup-nsis-$MB-$FILES.exe" /S "/D=C:\\nsis$i" </dev/null >/dev/null 2>&1
    d=$(echo "$(now) - $t0" | bc)
    n=$(find "$WINEPREFIX/drive_c/nsis$i" -type f | wc -l)
    [ "$n" = "$FILES" ] || { echo "NSIS installed $n files of $FILES"; exit 1; }
    rm -rf "$WINEPREFIX/drive_c/nsis$i"
    nsis=$(echo "if ($d < $nsis) $d else $nsis" | bc)
  done
fi
# The process start of a Wine program, to compare like with like.
t0=$(now); wine cmd /c exit </dev/null >/dev/null 2>&1; start=$(echo "$(now) - $t0" | bc)
MIB=$(echo "scale=3; $(find "$DIST/Kestrel Deck" -type f -printf '%s\n' | awk '{s+=$1} END{print s}') / 1048576" | bc)
printf 'wine xcopy /E: best %.3f s (with process start %.3f s): %.1f MiB/s\n' "$best" "$start" "$(echo "$MIB / $best" | bc -l)"
[ -n "$nsis" ] && printf 'NSIS uncompressed, silent: best %.3f s (with process start): %.1f MiB/s\n' "$nsis" "$(echo "$MIB / $nsis" | bc -l)"

tools=$(winepath -w "$OV_BUILD/sample-dist/Kestrel Deck" 2>/dev/null)
wine "$EXE" "$SRC" 'C:\copybench' "$RUNS" "$tools" </dev/null 2>&1 | tee "$BENCH/last.txt"
copier=$(grep -m1 '^CFileCopier, log kept' "$BENCH/last.txt" | awk '{print $(NF-5)}')
logged=$(grep -m1 '^CFileCopier, log file' "$BENCH/last.txt" | awk '{print $(NF-5)}')
[ -n "$copier" ] && printf 'CFileCopier (log in memory) / xcopy speed: %.3f\n' "$(echo "$best / $copier" | bc -l)"
[ -n "$logged" ] && printf 'CFileCopier (log file) / xcopy speed: %.3f\n' "$(echo "$best / $logged" | bc -l)"
if [ -n "$nsis" ]; then
  [ -n "$copier" ] && printf 'CFileCopier (log in memory) / NSIS speed: %.3f\n' "$(echo "$nsis / $copier" | bc -l)"
  [ -n "$logged" ] && printf 'CFileCopier (log file) / NSIS speed: %.3f\n' "$(echo "$nsis / $logged" | bc -l)"
fi
exit 0
