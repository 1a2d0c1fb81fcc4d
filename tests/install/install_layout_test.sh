#!/usr/bin/env bash
# Installs the build into a temporary DESTDIR as the Debian package would (prefix /usr) and
# checks the layout: programs, libraries, the program folder, the desktop entry (validated),
# the icons and the file type; then runs the installed programs.
# Usage: install_layout_test.sh CMAKE BUILD_FOLDER VERSION
set -euo pipefail
cmake=$1 build=$2 version=$3
dest=$(mktemp -d "${TMPDIR:-/tmp}/pelvano-install-XXXXXX")
trap 'rm -rf "$dest"' EXIT

DESTDIR=$dest "$cmake" --install "$build" --prefix /usr >/dev/null
usr=$dest/usr

failed=0
expect_file() {
    if [ ! -f "$usr/$1" ]; then
        echo "missing: /usr/$1" >&2
        failed=1
    fi
}
for f in bin/pelvano bin/pelvano-cli bin/pelvano-vboard lib/pelvano/libpelvano_strings_en.so \
    share/pelvano/tavo_resource.ini share/pelvano/defrobots.dat \
    share/pelvano/models/humanoid/humanoid.rpj share/pelvano/temp/temp.rpj \
    share/pelvano/skins/motion_knob.bmp share/applications/pelvano.desktop \
    share/mime/packages/pelvano.xml share/icons/hicolor/scalable/apps/pelvano.svg; do
    expect_file "$f"
done
for size in 16 24 32 48 64 128 256; do
    expect_file "share/icons/hicolor/${size}x${size}/apps/pelvano.png"
done
for program in pelvano pelvano-cli pelvano-vboard; do
    [ -x "$usr/bin/$program" ] || { echo "not executable: /usr/bin/$program" >&2; failed=1; }
done
# Nothing of the build or the tests comes along.
extra=$(find "$usr" -type f \( -name '*_test*' -o -name '*_tests' -o -name 'bench_*' \
    -o -name '*.a' \) | head -5)
[ -z "$extra" ] || { echo "not for installing: $extra" >&2; failed=1; }

desktop-file-validate "$usr/share/applications/pelvano.desktop" || failed=1
grep -q '^Exec=pelvano %f$' "$usr/share/applications/pelvano.desktop" || failed=1
grep -q '^MimeType=application/x-pelvano-project;$' "$usr/share/applications/pelvano.desktop" ||
    failed=1
grep -q 'glob pattern="\*.rpj"' "$usr/share/mime/packages/pelvano.xml" || failed=1

# The installed programs run from their own folder.
[ "$("$usr/bin/pelvano" --version)" = "pelvano $version" ] || { echo "pelvano --version" >&2; failed=1; }
[ "$("$usr/bin/pelvano-cli" --version)" = "pelvano-cli $version" ] ||
    { echo "pelvano-cli --version" >&2; failed=1; }
"$usr/bin/pelvano" --help | grep -q '^Usage: pelvano \[PROJECT.rpj\]' || failed=1
# The installed command-line tool loads the shipped humanoid (copied, for it writes nothing
# but must not be asked to) with the skins of its program folder share/pelvano.
cp -r "$usr/share/pelvano/models/humanoid" "$dest/robot"
if ! PELVANO_BOARD_FLASH=none "$usr/bin/pelvano-cli" project check "$dest/robot/humanoid.rpj" \
    >/dev/null; then
    echo "the installed pelvano-cli cannot load the humanoid" >&2
    failed=1
fi
exit $failed
