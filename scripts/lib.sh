# Shared by the scripts: building, and a display of our own when there is none.
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
top=$(cd "$here/.." && pwd)
build="${TAVORO_BUILD_DIR:-$top/build}"

# As many compile jobs as there are cores, but never more than the free memory carries (a Qt
# translation unit takes up to about 1 GB).
build_jobs() {
  if [ -n "${TAVORO_JOBS:-}" ]; then echo "$TAVORO_JOBS"; return; fi
  local cores mem
  cores=$(nproc)
  mem=$(awk '/MemAvailable/ {print int($2 / 1048576)}' /proc/meminfo 2>/dev/null || echo "$cores")
  [ "$mem" -lt 1 ] && mem=1
  echo $(( cores < mem ? cores : mem ))
}

# TAVORO_CMAKE_ARGS: further configure arguments (an array), e.g. the sanitizer build's.
configure_and_build() {
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${TAVORO_BUILD_TYPE:-RelWithDebInfo}" \
    ${TAVORO_CMAKE_ARGS[@]+"${TAVORO_CMAKE_ARGS[@]}"} >/dev/null
  cmake --build "$build" --parallel "$(build_jobs)" "$@"
}

xvfb_pid=""
# Starts an Xvfb of our own when no display is set; stop_display stops it again.
ensure_display() {
  if [ -n "${DISPLAY:-}" ]; then return 0; fi
  local fdfile; fdfile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fdfile" 2>/dev/null &
  xvfb_pid=$!
  for _ in $(seq 1 100); do
    [ -s "$fdfile" ] && break
    sleep 0.05
  done
  local n; n=$(head -n1 "$fdfile"); rm -f "$fdfile"
  [ -n "$n" ] || { echo "could not start Xvfb" >&2; return 1; }
  export DISPLAY=":$n"
}
stop_display() {
  if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; wait "$xvfb_pid" 2>/dev/null || true; fi
}

# The web engine refuses to start as root with its sandbox on; only then is it turned off.
web_engine_as_root() {
  if [ "$(id -u)" = 0 ]; then
    export QTWEBENGINE_DISABLE_SANDBOX=1
    export QTWEBENGINE_CHROMIUM_FLAGS="${QTWEBENGINE_CHROMIUM_FLAGS:---disable-gpu}"
  fi
}

# The sanitizers' options for every process of a sanitizer build: halt on the first report, and
# the third-party reports named in tests/sanitize/ suppressed.
sanitizer_environment() {
  local s="$top/tests/sanitize"
  export ASAN_OPTIONS="include=$s/asan.options${ASAN_OPTIONS:+:$ASAN_OPTIONS}"
  export LSAN_OPTIONS="suppressions=$s/lsan.supp:print_suppressions=0${LSAN_OPTIONS:+:$LSAN_OPTIONS}"
  export UBSAN_OPTIONS="suppressions=$s/ubsan.supp:print_stacktrace=1:halt_on_error=1${UBSAN_OPTIONS:+:$UBSAN_OPTIONS}"
}
