#!/usr/bin/env bash
# The Debian package as a user meets it: built by CPack from this build tree, its contents and
# control fields listed, the package, its desktop entry and AppStream data validated, then
# extracted into a temporary root whose program is run through the bin/ link.
#   check-package.sh BUILD_FOLDER VERSION
set -euo pipefail
build=${1:?build folder}
version=${2:?version}

work=$(mktemp -d "${TMPDIR:-/tmp}/ferrowind-package.XXXXXX")
tracer=""
cleanup() {
    if [ -n "$tracer" ]; then
        kill $(pgrep -P "$tracer") "$tracer" 2>/dev/null || true
        wait "$tracer" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

echo "== building the package"
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 \
    || { cat "$work/cpack.log"; fail "cpack did not build the package"; }
deb=$(echo "$work/out/ferrowind_${version}_"*.deb)
[ -f "$deb" ] || fail "no ferrowind_${version}_*.deb in $work/out"

echo "== its contents"
dpkg-deb --info "$deb" control
dpkg-deb --contents "$deb" | tee "$work/contents"
awk '{ $1 = $2 = $3 = $4 = $5 = ""; sub(/^ +/, ""); print }' "$work/contents" >"$work/paths"
expected=(
    "./usr/bin/ferrowind -> ../lib/ferrowind/ferrowind"
    ./usr/lib/ferrowind/ferrowind
    ./usr/lib/ferrowind/x/o.cjs
    ./usr/lib/ferrowind/HAND-M.CUR
    ./usr/lib/ferrowind/Splash/ferrowind.png
    ./usr/share/applications/app.ferrowind.Ferrowind.desktop
    ./usr/share/metainfo/app.ferrowind.Ferrowind.metainfo.xml
    ./usr/share/icons/hicolor/scalable/apps/ferrowind.svg
    ./usr/share/man/man1/ferrowind.1.gz
    "./usr/bin/ferrowind-cli -> ../lib/ferrowind/ferrowind-cli"
    ./usr/lib/ferrowind/ferrowind-cli
    ./usr/share/man/man1/ferrowind-cli.1.gz
    ./usr/share/bash-completion/completions/ferrowind-cli
    ./usr/share/zsh/vendor-completions/_ferrowind-cli
    ./usr/share/doc/ferrowind/copyright
)
for size in 16 32 48 64 128 256; do expected+=("./usr/share/icons/hicolor/${size}x${size}/apps/ferrowind.png"); done
for path in "${expected[@]}"; do
    grep -qxF -- "$path" "$work/paths" || fail "the package lacks $path"
done
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
depends=$(dpkg-deb --field "$deb" Depends)
for library in libqt6widgets6 libmariadb3; do
    [[ $depends == *"$library "* ]] || fail "Depends does not name $library: $depends"
done

echo "== validators"
dpkg-deb --extract "$deb" "$work/root"
desktop-file-validate "$work"/root/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$work"/root/usr/share/metainfo/*.xml || fail "appstreamcli validate"
# lintian leaves a database file in its temporary folder: give it ours, which goes at the end.
TMPDIR=$work lintian --fail-on error,warning "$deb" || fail "lintian"

echo "== --version and --help through the link, with no display to open"
program=$work/root/usr/bin/ferrowind
withoutDisplay() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@"; }
answer=$(withoutDisplay --version) || fail "--version failed"
[ "$answer" = "Ferrowind $version" ] || fail "--version said \"$answer\""
help=$(withoutDisplay --help) || fail "--help failed"
[[ $help == "Usage: ferrowind "* ]] || fail "--help gave no usage: $help"
cliHelp=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/ferrowind-cli" --help) || fail "ferrowind-cli --help failed"
[[ $cliHelp == "Usage: ferrowind-cli "* ]] || fail "ferrowind-cli --help gave no usage: $cliHelp"
! ldd "$work/root/usr/lib/ferrowind/ferrowind-cli" | grep -E 'libQt6(Gui|Widgets)' || fail "ferrowind-cli links a display library"
man -l "$work/root/usr/share/man/man1/ferrowind-cli.1.gz" >/dev/null 2>"$work/man-warnings" || fail "ferrowind-cli.1 does not format"
completion=$work/root/usr/share/bash-completion/completions/ferrowind-cli
offered=$(bash -c 'source "$1"; COMP_WORDS=(ferrowind-cli upload --rec); COMP_CWORD=2; _ferrowind_cli; echo "${COMPREPLY[*]}"' \
    - "$completion") || fail "the bash completion does not load"
[ "$offered" = "--recursive" ] || fail "the bash completion offered \"$offered\" for --rec"
if command -v zsh >/dev/null; then
    zshFunction=$(zsh -f -c 'fpath=("$1" $fpath); autoload -Uz compinit; compinit -u -D; print -r -- $_comps[ferrowind-cli]' \
        - "$work/root/usr/share/zsh/vendor-completions") || fail "the zsh completion does not load"
    [ "$zshFunction" = "_ferrowind-cli" ] || fail "zsh completes ferrowind-cli with \"$zshFunction\""
fi

# Started through bin/ferrowind, the program must read its skin, cursor and start-up picture from
# the real program folder. strace shows which files it opens and how much of the skin it reads.
echo "== the extracted program under the offscreen platform"
folder=$(realpath "$work/root/usr/lib/ferrowind")
skinSize=$(stat -c %s "$folder/x/o.cjs")
mkdir -p "$work/home"
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config QT_QPA_PLATFORM=offscreen FERROWIND_DEVELOPMENT_RUN=1 \
    strace -f -qq -y -e trace=openat,read -e signal=none -o "$work/trace" "$program" &
tracer=$!
seen() { grep -qE "$1" "$work/trace" 2>/dev/null; }
opened() { seen "openat\(AT_FDCWD[^,]*, \"$folder/$1\", O_RDONLY[^)]*\) = [0-9]+<"; }
for _ in $(seq 1 150); do
    if seen "read\([0-9]+<$folder/x/o\.cjs>, .*\) = $skinSize\$" && opened HAND-M.CUR && opened Splash/ferrowind.png
    then
        echo "skin ($skinSize bytes read), hand cursor and start-up picture found in $folder"
        exit 0
    fi
    kill -0 "$tracer" 2>/dev/null || break
    sleep 0.2
done
grep -F "$work/root" "$work/trace" | head -40 >&2 || true
fail "the program did not read its skin, cursor and start-up picture from $folder"
