#!/usr/bin/env bash
# Walks the running install wizard through the test helper (accessible objects), saving a picture
# of each page as <build>/demo-wizard-<n>-<page>.png. Run by demo.sh inside the demo's prefix.
set -uo pipefail
build=$1
helper="$build/Tests/Helper/OvTestHelper.exe"
title="Aurora Hall - Install Wizard"
n=0

acc() { wine "$helper" "$@" --title "$title" </dev/null 2>/dev/null; }
wait_for() {   # a named object of the wizard
  acc acc-wait --name "$1" --timeout 30000 >/dev/null || { echo "  (no \"$1\" appeared)"; return 1; }
}
press() { acc acc-do --name "$1" --role "${2:-push button}" >/dev/null || { echo "  (cannot press \"$1\")"; return 1; }; }
shot() {
  sleep 0.5
  n=$((n + 1))
  local file="$build/demo-wizard-$n-$1.png" id
  id=$(xdotool search --name "^$title\$" 2>/dev/null | head -1)
  [ -n "$id" ] && import -window "$id" "$file" 2>/dev/null && echo "  page $n ($1): $file"
}

echo "Walking the wizard (pictures of each page):"
wait_for "Accept" && shot welcome && press "Accept" || exit 1
wait_for "Express" && press "Custom" "radio button" && shot setup-type && press "Next >" || exit 1
wait_for "Normal install to a computer" && shot custom-setup-type && press "Next >" || exit 1
wait_for "Destination Folder" && shot destination && echo "  destination: the proposed folder" && press "Next >" || exit 1
# The copy page runs by itself and changes its header as it goes: its picture when it is caught.
wait_for "Installing Dependencies" && shot copy
for page in "File Associations:Next >" "Create Shortcuts:Next >" "Install Complete:Finish"; do
  wait_for "${page%%:*}" || exit 1
  slug=$(echo "${page%%:*}" | tr 'A-Z ' 'a-z-')
  shot "$slug"
  press "${page#*:}" || exit 1
done
echo "  the wizard was walked to its end"
