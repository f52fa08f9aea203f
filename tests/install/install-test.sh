#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what the desktop needs of it: the
# desktop entry and the file type pass the freedesktop tools, a .lgd file is of that type and
# opens in the program, and the installed program keeps data and settings in the user's folders.
# Argument: the build folder.
set -euo pipefail
build=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
fail() { echo "FAILED: $*" >&2; exit 1; }

cmake --install "$build" --prefix "$prefix" >/dev/null
share=$prefix/share

for file in bin/verodavo lib/verodavo/verodavo lib/verodavo/mode.dat lib/verodavo/Lang/English.txt \
            lib/verodavo/Demo/demo_english.lgd lib/verodavo/Demo/template_en.lgd \
            lib/verodavo/CategoryIcons/0.png lib/verodavo/help_en.html \
            share/applications/verodavo.desktop share/icons/hicolor/scalable/apps/verodavo.svg \
            share/mime/packages/verodavo.xml; do
  [ -e "$prefix/$file" ] || fail "$file is not installed"
done
[ "$(od -An -tu1 "$prefix/lib/verodavo/mode.dat" | tr -d ' ')" = 0 ] || fail "mode.dat is not the installed mode 0"
[ "$(readlink -f "$prefix/bin/verodavo")" = "$(readlink -f "$prefix/lib/verodavo/verodavo")" ] ||
  fail "bin/verodavo does not lead to the program"

desktop-file-validate "$share/applications/verodavo.desktop" || fail "desktop entry"
grep -q '^MimeType=application/x-verodavo-database;$' "$share/applications/verodavo.desktop" ||
  fail "the desktop entry does not open data-base files"

# The install itself updated the caches of a prefix outside a package build; do it again to see
# the tool accept the file type.
update-mime-database "$share/mime" || fail "update-mime-database refused the file type"
[ -f "$share/mime/application/x-verodavo-database.xml" ] || fail "the file type is not in the database"
update-desktop-database "$share/applications" || fail "update-desktop-database"

export XDG_DATA_HOME=$share XDG_DATA_DIRS=$share
sample=$work/Home.lgd
cp "$build/app/Demo/demo_english.lgd" "$sample"
cp "$sample" "$work/no-extension"
for file in "$sample" "$work/no-extension"; do
  type=$(xdg-mime query filetype "$file")
  [ "$type" = application/x-verodavo-database ] || fail "xdg-mime sees $file as $type"
done
default=$(xdg-mime query default application/x-verodavo-database)
[ "$default" = verodavo.desktop ] || fail "a data-base file opens in '$default'"

# A double-clicked file: the desktop runs "verodavo <file>". The installed program finds its own
# files through the link, its settings below XDG_CONFIG_HOME and its data in the documents folder.
home=$work/home
config=$home/.config/Tavix/Verodavo
mkdir -p "$config"
today=$(( $(date +%s) / 86400 + 25569 ))
printf '[Main]\nFirstLaunch=0\nOpenBaseWizard=0\nLastUpdatesCheck=%s\n' "$today" >"$config/verodavo.ini"
status=0
HOME=$home XDG_CONFIG_HOME= XDG_DOCUMENTS_DIR= QT_QPA_PLATFORM=offscreen \
  timeout 10 "$prefix/bin/verodavo" "$sample" >/dev/null 2>&1 || status=$?
[ "$status" = 124 ] || fail "the installed program ended by itself ($status) instead of running"
grep -q "^LastOpened=$sample\$" "$config/verodavo.ini" || fail "the file given was not opened"
[ -d "$home/Documents/Verodavo/Backup" ] || fail "the data folder is not in the user's documents"
echo "installed program, desktop entry and file type are in order"
