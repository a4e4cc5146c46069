#!/usr/bin/env bash
# Creates the template Wine prefix that every test run copies (once; later calls return at once).
set -euo pipefail
source "$(dirname "$0")/wine-env.sh"

# Title-bar buttons draw their glyphs with the Marlett font, which a new prefix lacks (they show
# as letters without it); Wine's own copy is put into the prefix's Fonts folder.
install_fonts() {
  local fonts=$OV_TEMPLATE/drive_c/windows/Fonts
  if [ -d "$fonts" ] && [ ! -f "$fonts/marlett.ttf" ] && [ -f /usr/share/wine/fonts/marlett.ttf ]; then
    cp /usr/share/wine/fonts/marlett.ttf "$fonts/"
  fi
  return 0
}

if [ -f "$OV_TEMPLATE/.ready" ]; then
  install_fonts
  exit 0
fi
rm -rf "$OV_TEMPLATE"
mkdir -p "$OV_WINE"
export WINEPREFIX=$OV_TEMPLATE
echo "Creating the Wine prefix $OV_TEMPLATE"
wineboot -i </dev/null >/dev/null 2>&1
# Without a window manager every hide/destroy waits about 2 s unless windows are unmanaged.
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /t REG_SZ /d N /f </dev/null >/dev/null 2>&1
wineserver -w
install_fonts
touch "$OV_TEMPLATE/.ready"
