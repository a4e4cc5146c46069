# Sourced by the scripts: the Wine environment every run uses.
# OV_ROOT is the repository, OV_BUILD the build folder, OV_WINE the folder of the prefixes.
OV_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
OV_BUILD=${OV_BUILD:-$OV_ROOT/build}
OV_WINE=${OV_WINE:-$OV_BUILD/wine}
OV_TEMPLATE=$OV_WINE/template

# The Wine variables themselves are in wine.env, which the end-to-end harness reads too.
while IFS= read -r ov_line || [ -n "$ov_line" ]; do
  case $ov_line in ''|'#'*) continue ;; esac
  export "${ov_line%%=*}=${ov_line#*=}"
done < "$OV_ROOT/scripts/wine.env"
unset ov_line
# The prefix's Desktop and Documents folders link to $HOME: keep that inside the sandbox.
export HOME=$OV_WINE/home
mkdir -p "$HOME"
