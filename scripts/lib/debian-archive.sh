# shellcheck shell=bash
# Sourced by the set-up and check scripts: Debian's archive read through private apt configurations,
# from the mirror the machine's own apt sources already use. Each configuration lives in a folder of
# its own under the cache, so the system's sources, package lists and preferences are never touched,
# and it can read another release or another architecture than the machine's.
# The sourcing script defines fail (scripts/lib/packages.sh has one) and sets cache.

# The releases the package is made for, with their version numbers: the one list every check reads.
debian_releases=(bookworm:12 trixie:13)

# The mirror of the machine's own Debian sources, from deb822 files first, then the one-line format.
debian_mirror() {
    local uri=""
    local file
    for file in /etc/apt/sources.list.d/*.sources; do
        [ -f "$file" ] || continue
        uri=$(awk '
            /^[[:space:]]*$/ { if (isDebian && candidate != "") { print candidate; exit } candidate=""; isDebian=0; next }
            /^URIs:/ { candidate=$2 }
            /^Suites:/ { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+$/) isDebian=1 }
            END { if (isDebian && candidate != "") print candidate }' "$file" | grep -v -- '-security' | head -n 1)
        [ -n "$uri" ] && break
    done
    if [ -z "$uri" ] && [ -f /etc/apt/sources.list ]; then
        uri=$(awk '$1 == "deb" && $3 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^https?:/) { print $i; exit } }' /etc/apt/sources.list)
    fi
    [ -n "$uri" ] || fail "no Debian mirror found in /etc/apt/sources.list.d/*.sources or /etc/apt/sources.list"
    printf '%s\n' "$uri"
}

# Runs an apt command (apt-get, apt-cache) on a private configuration in FOLDER whose only source is
# SOURCE_LINE, for the architecture ARCH and none other, as on a machine where nothing is installed
# yet: what it resolves is what the archive offers, not what this machine has.
#   private_apt FOLDER ARCH SOURCE_LINE COMMAND ARGUMENTS...
private_apt() {
    local folder="$1" arch="$2" source_line="$3"; shift 3
    local command="$1"; shift
    mkdir -p "$folder/lists/partial" "$folder/cache/archives/partial" "$folder/none"
    printf '%s\n' "$source_line" > "$folder/sources.list"
    : > "$folder/status"
    local options=(
        -o "Dir::Etc::sourcelist=$folder/sources.list"
        -o "Dir::Etc::sourceparts=$folder/none"
        -o "Dir::Etc::preferences=$folder/none/preferences"
        -o "Dir::Etc::preferencesparts=$folder/none"
        -o "Dir::State::Lists=$folder/lists"
        -o "Dir::State::status=$folder/status"
        -o "Dir::Cache=$folder/cache"
        -o "APT::Architecture=$arch"
        -o "APT::Architectures=$arch"
    )
    [ "$(id -u)" -eq 0 ] && options+=(-o "APT::Sandbox::User=root")
    "$command" "${options[@]}" "$@"
}

# The binary package index of RELEASE for ARCH: runs an apt command on it, after reading the index
# from the mirror at most once a day.
#   release_apt RELEASE ARCH COMMAND ARGUMENTS...
release_apt() {
    local release="$1" arch="$2"; shift 2
    local folder="$cache/apt/$release-$arch"
    local line="deb [arch=$arch] $(debian_mirror) $release main"
    if [ -z "$(find "$folder/lists" -maxdepth 1 -name '*_Packages*' -mtime -1 2>/dev/null)" ] \
        || [ "$(cat "$folder/sources.list" 2>/dev/null)" != "$line" ]; then
        private_apt "$folder" "$arch" "$line" apt-get update -qq >&2 \
            || fail "could not read the $release package index for $arch from $(debian_mirror)"
    fi
    private_apt "$folder" "$arch" "$line" "$@"
}
