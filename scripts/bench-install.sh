#!/usr/bin/env bash
# bench-install.sh [MB] [FILES] [RUNS]: times a silent install (`Setup.exe /Silent`) of a generated
# distribution (the sample product grown by FILES program files of MB MiB in total, made by
# scripts/make-distribution.py with seed 1; default 300 MiB in 3,000 files) against two baselines
# on the same program files, in one fresh prefix and one run, best of RUNS (default 3) each:
#   wine xcopy /E of "Kestrel Deck\", and a silent NSIS 3 installer of it built without compression.
# Every timed run starts a Wine process, copies into a fresh destination and ends when the process
# does. Prints MiB/s and the ratios, and where the installer's time went (from its log).
# Needs the build (ninja -C build sample-dist) and Debian's nsis (scripts/install-deps.sh --bench).
set -uo pipefail
source "$(dirname "$0")/wine-env.sh"
MB=${1:-300}; FILES=${2:-3000}; RUNS=${3:-3}
BENCH=$OV_BUILD/bench
DIST=$BENCH/install-$MB-$FILES
SAMPLE=$OV_BUILD/sample-dist
for t in makensis bc wine; do command -v $t >/dev/null || { echo "missing $t (scripts/install-deps.sh --bench)" >&2; exit 2; }; done
[ -f "$SAMPLE/Setup.exe" ] || { echo "build the sample distribution first (ninja -C build sample-dist)" >&2; exit 2; }
mkdir -p "$BENCH"
if [ ! -d "$DIST" ]; then
  # One picture shown for the minimum of 1 s: the page's wait overlaps the copy.
  python3 "$OV_ROOT/scripts/make-distribution.py" "$DIST" --mb "$MB" --files "$FILES" --seed 1 \
    --base "$SAMPLE" --promo 1 --promo-ms 1000 || exit 1
fi
# The installer as built now (the generated files stay).
cp "$SAMPLE/Setup.exe" "$SAMPLE/SetupWizard.dll" "$DIST/"
for f in OvTools.dll OvImage.dll OvReader.dll; do cp "$SAMPLE/Kestrel Deck/$f" "$DIST/Kestrel Deck/"; done
"$OV_ROOT/scripts/make-prefix.sh" >/dev/null || exit 1

source "$OV_ROOT/scripts/with-display.sh"
export WINEPREFIX=$OV_WINE/bench-install
wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"; cp -a "$OV_TEMPLATE" "$WINEPREFIX"
trap 'wineserver -k 2>/dev/null; rm -rf "$WINEPREFIX"; ov_stop_display' EXIT
ln -s "$BENCH" "$WINEPREFIX/dosdevices/p:"
wineserver -p </dev/null >/dev/null 2>&1
wine cmd /c exit </dev/null >/dev/null 2>&1
find "$DIST" -type f -exec cat {} + >/dev/null   # warm cache

now() { date +%s.%N; }
min() { echo "if ($1 < $2) $1 else $2" | bc; }
PROGRAM="$DIST/Kestrel Deck"
NFILES=$(find "$PROGRAM" -type f | wc -l)
BYTES=$(find "$PROGRAM" -type f -printf '%s\n' | awk '{s+=$1} END{print s}')
MIB=$(echo "scale=3; $BYTES / 1048576" | bc)
SRC="P:\\$(basename "$DIST")\\Kestrel Deck"
echo "distribution: $NFILES program files, $MIB MiB (generated: $FILES files, $MB MiB); load $(cut -d' ' -f1-3 /proc/loadavg)"

xcopy=999
for i in $(seq "$RUNS"); do
  t0=$(now)
  wine xcopy "$SRC" "C:\\xcopy$i" /E /I /Y /Q </dev/null >/dev/null 2>&1
  xcopy=$(min "$(echo "$(now) - $t0" | bc)" "$xcopy")
  n=$(find "$WINEPREFIX/drive_c/xcopy$i" -type f | wc -l)
  [ "$n" = "$NFILES" ] || { echo "xcopy copied $n files of $NFILES"; exit 1; }
  rm -rf "$WINEPREFIX/drive_c/xcopy$i"
done

NSI=$BENCH/install-$MB-$FILES.nsi
NSIS_EXE=$BENCH/install-nsis-$MB-$FILES.exe
cat >"$NSI" <<NSI
Unicode true
SetCompress off
Name "Install Bench"
OutFile "$NSIS_EXE"
InstallDir "C:\\nsis"
RequestExecutionLevel user
Section
  SetOutPath \$INSTDIR
  File /r "$PROGRAM/*"
SectionEnd
NSI
makensis -V1 "$NSI" >/dev/null || exit 1
nsis=999
for i in $(seq "$RUNS"); do
  t0=$(now)
  wine "P:\\$(basename "$NSIS_EXE")" /S "/D=C:\\nsis$i" </dev/null >/dev/null 2>&1
  nsis=$(min "$(echo "$(now) - $t0" | bc)" "$nsis")
  n=$(find "$WINEPREFIX/drive_c/nsis$i" -type f | wc -l)
  [ "$n" = "$NFILES" ] || { echo "NSIS installed $n files of $NFILES"; exit 1; }
  rm -rf "$WINEPREFIX/drive_c/nsis$i"
done

# The installer: each run into a fresh machine state (no installed product, no previous log).
TARGET="$WINEPREFIX/drive_c/Program Files/Orvane/Aurora Hall"
LOG=$(ls -d "$WINEPREFIX"/drive_c/users/*/Temp 2>/dev/null | head -1)/"Orvane Install Wizard.log"
setup=999; best_log=""
for i in $(seq "$RUNS"); do
  rm -rf "$WINEPREFIX/drive_c/Program Files/Orvane" "$LOG"
  wine reg delete 'HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\Uninstall\Aurora Hall' /f </dev/null >/dev/null 2>&1
  wine reg delete 'HKLM\Software\Orvane' /f </dev/null >/dev/null 2>&1
  t0=$(now)
  wine "P:\\$(basename "$DIST")\\Setup.exe" /Silent </dev/null >/dev/null 2>&1
  rc=$?
  d=$(echo "$(now) - $t0" | bc)
  [ $rc = 0 ] || { echo "Setup.exe /Silent: exit status $rc"; grep -a "ExitCode" "$LOG" | tail -2; exit 1; }
  n=$(find "$TARGET" -type f -not -path "*/Setup/*" | wc -l)
  [ "$n" -ge "$NFILES" ] || { echo "the installer installed $n files of $NFILES"; exit 1; }
  if [ "$(echo "$d < $setup" | bc)" = 1 ]; then setup=$d; best_log=$(cat "$LOG"); fi
done

printf '\n%-34s %8s %9s\n' method best_s MiB/s
printf '%-34s %8.3f %9.1f\n' "wine xcopy /E" "$xcopy" "$(echo "$MIB / $xcopy" | bc -l)"
printf '%-34s %8.3f %9.1f\n' "NSIS 3 uncompressed, silent" "$nsis" "$(echo "$MIB / $nsis" | bc -l)"
printf '%-34s %8.3f %9.1f\n' "Setup.exe /Silent" "$setup" "$(echo "$MIB / $setup" | bc -l)"
printf 'installer speed / xcopy: %.3f   installer speed / NSIS: %.3f\n' \
  "$(echo "$xcopy / $setup" | bc -l)" "$(echo "$nsis / $setup" | bc -l)"

# Where the installer's time went (best run): its timed scopes from the log.
echo "installer's timed steps (best run):"
echo "$best_log" | grep -a -E "(CInstallRun::Run|CFileCopier::CopyFolderTree|CFileCopier::CopyRuntimeLibraries|CInstallApp::Startup|CCopyAndInstallPpg::[A-Za-z]+): (Finish|\"|Status)" |
  sed -E 's/^[^ ]+ [^ ]+ \[[0-9]+\] //' | grep -a -E "Finish|mode [0-9]" | head -40
echo "$best_log" | grep -a -c "CFileCopier::CopyInstallFile" | xargs printf 'decision lines in the log: %s\n'
echo "load average at end: $(cut -d' ' -f1-3 /proc/loadavg)"
exit 0
