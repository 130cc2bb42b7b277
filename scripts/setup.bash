# Shared by ./run and ./test: installs the Debian packages a step needs when
# they are missing, as root or through sudo, with apt's output kept in
# build/packages.log and one line on the terminal. Where they cannot be
# installed (no sudo, or sudo refuses), names them and the command an
# administrator can give, and ends the script.
#
# The lists below are the places to add a package: append to the list of
# the step that needs it (or add a list and pass it to ensure_packages).

ensure_packages() {
    local missing=()
    local p
    for p in "$@"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local log="${here:?}/build/packages.log"
    mkdir -p "$here/build"
    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        if ! command -v sudo >/dev/null 2>&1; then
            cannot_install "there is no sudo here" "${missing[@]}"
        elif sudo -n true 2>/dev/null; then
            sudo=(sudo -n)
        elif [ -t 0 ] && [ -t 2 ]; then
            # One question for the password; a user without sudo rights is
            # told so by sudo, and then what to ask an administrator.
            echo "To install ${missing[*]}, sudo asks for your password." >&2
            sudo -v || cannot_install "sudo refused" "${missing[@]}"
            sudo=(sudo -n)
        else
            cannot_install "sudo needs a password and there is no terminal to ask on" "${missing[@]}"
        fi
    fi
    local apt=(apt-get -o DPkg::Lock::Timeout=600)
    if "${sudo[@]}" "${apt[@]}" update >>"$log" 2>&1; then
        local count
        count=$("${apt[@]}" -s install "${missing[@]}" 2>/dev/null | grep -c '^Inst ')
        echo "Installing ${count:-${#missing[@]}} Debian packages for ${missing[*]} (log: build/packages.log)" >&2
        # Through env: sudo does not pass the caller's environment on, and a
        # question of debconf would wait unseen behind the log.
        "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive "${apt[@]}" install -y "${missing[@]}" >>"$log" 2>&1 &&
            return 0
    fi
    tail -n 20 "$log" >&2
    echo "Installing the packages failed (the whole log: $log)." >&2
    exit 1
}

# Says which packages are missing and the one command that installs them, then ends.
cannot_install() {
    local why=$1
    shift
    {
        echo "These Debian packages are missing and cannot be installed here ($why): $*"
        echo "An administrator can install them with:"
        if command -v sudo >/dev/null 2>&1; then
            echo "  sudo apt-get install $*"
        else
            echo "  apt-get install $*        (as root)"
        fi
        echo "then run ./${0##*/} again."
    } >&2
    exit 1
}

# Build tools every configuration needs.
BUILD_PACKAGES=(cmake g++ ninja-build make libncurses-dev pkg-config libcairo2-dev zlib1g-dev fonts-dejavu-core
    libcups2-dev libpaper-dev libarchive-dev nettle-dev nlohmann-json3-dev)

# What the checks of the manual pages, the package and the shell completion
# run: the man page linters, dpkg-dev and lintian, bash-completion and
# libpaper's list of paper names (paperconf).
PACKAGING_PACKAGES=(groff-base mandoc man-db dpkg-dev file lintian bash-completion libpaper-utils)

# What ./run deb needs besides: dpkg-buildflags and dpkg-shlibdeps
# (dpkg-dev), and file, with which cpack finds the programs' libraries.
DEB_PACKAGES=(dpkg-dev file)
