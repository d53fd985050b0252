# Installs the Debian packages the build needs, when any is missing.
# Sourced by scripts/test and scripts/run.
ORVANE_PACKAGES="cmake ninja-build g++ lld pkg-config libgtest-dev libgmock-dev libbenchmark-dev libplist-dev libplist++-dev nlohmann-json3-dev libplist-utils libcairo2-dev"

orvane_install_deps() {
  local missing=""
  for p in $ORVANE_PACKAGES; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing="$missing $p"
  done
  if [ -n "$missing" ]; then
    echo "Installing:$missing"
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    $sudo apt-get update
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y $missing
  fi
}
