# Shared by ./run and ./test: installs the Debian packages a step needs when
# they are missing (through sudo when not root).

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}" >&2
    local sudo=()
    [ "$(id -u)" -eq 0 ] || sudo=(sudo)
    "${sudo[@]}" apt-get update -qq >&2
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >&2
}

# Build tools every configuration needs.
BUILD_PACKAGES=(cmake g++ ninja-build make libncurses-dev pkg-config libcairo2-dev fonts-dejavu-core
    libcups2-dev libpaper-dev libarchive-dev nettle-dev nlohmann-json3-dev)

# What the checks of the manual pages, the package and the shell completion
# run: the man page linters, dpkg-dev and lintian, bash-completion.
PACKAGING_PACKAGES=(groff-base mandoc man-db dpkg-dev lintian bash-completion)
