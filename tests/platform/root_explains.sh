#!/bin/sh
# Run as root without the web engine's switch, tavoro says on standard error why it shows no web
# page, and keeps running; with the switch set it says nothing of the kind. Skipped (77) unless
# run as root.
#     root_explains.sh path/to/tavoro
app=$1
[ "$(id -u)" = 0 ] || exit 77
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
env -u QTWEBENGINE_DISABLE_SANDBOX -u QTWEBENGINE_CHROMIUM_FLAGS \
  timeout 4 "$app" --data-dir "$dir/data" --documents-dir "$dir/documents" \
  --base-url http://127.0.0.1:9/ >/dev/null 2>"$dir/err"
status=$?
if [ "$status" != 124 ]; then
  echo "tavoro ended with $status instead of running on" >&2; cat "$dir/err" >&2; exit 1
fi
if ! grep -q "cannot start its sandbox" "$dir/err"; then
  echo "no explanation on standard error:" >&2; cat "$dir/err" >&2; exit 1
fi
QTWEBENGINE_DISABLE_SANDBOX=1 timeout 3 "$app" --data-dir "$dir/data" --documents-dir "$dir/documents" \
  --base-url http://127.0.0.1:9/ >/dev/null 2>"$dir/err"
if grep -q "cannot start its sandbox" "$dir/err"; then
  echo "explained although the switch is set" >&2; exit 1
fi
exit 0
