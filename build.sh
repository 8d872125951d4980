#!/usr/bin/env bash
# ./build.sh run [args...]  install what is missing, build, start Ombrel
# ./build.sh test [ctest args]      install what is missing, build, run every test
# ./build.sh build          install what is missing and build only
# ./build.sh package        build the Debian package (build/ombrel_<version>_<arch>.deb)
# ./build.sh sanitize [ctest args]  every test under AddressSanitizer+UBSan (build-sanitize/)
# ./build.sh tsan [ctest args]      channel, session and main-window tests under ThreadSanitizer (build-tsan/)
# Environment: BUILD_DIR (default ./build, ./build-sanitize, ./build-tsan), OMBREL_CMAKE_ARGS
# (extra arguments for cmake), JOBS (parallel build and test jobs, default: all cores).
set -euo pipefail
cd "$(dirname "$0")"
ROOT=$(pwd)
cmd=${1:-run}
[ $# -gt 0 ] && shift
case "$cmd" in
  sanitize) BUILD_DIR=${BUILD_DIR:-$ROOT/build-sanitize} ;;
  tsan) BUILD_DIR=${BUILD_DIR:-$ROOT/build-tsan} ;;
  *) BUILD_DIR=${BUILD_DIR:-$ROOT/build} ;;
esac

# What each command needs on a fresh Debian 12, and nothing more.
BUILD_PACKAGES=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-declarative-dev qt6-tools-dev qt6-l10n-tools qt6-tools-dev-tools libgl-dev
  qt6-svg-dev # the plot's SVG export (QSvgGenerator)
  libcurl4-openssl-dev
)
# dpkg-shlibdeps computes the package's dependencies and needs `file`.
PACKAGE_PACKAGES=(dpkg-dev file)
TEST_PACKAGES=(
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev # the fuzz targets (libFuzzer) and LeakSanitizer
  socat python3 fonts-dejavu-core xvfb ser2net lrzsz
  libxtst6 # real mouse clicks on Xvfb (XTEST) for the double-click test
  clang-format
  "${PACKAGE_PACKAGES[@]}" desktop-file-utils appstream lintian man-db
)

install_deps() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  ((${#missing[@]} == 0)) && return 0
  local sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  echo "Installing: ${missing[*]}" >&2
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq "${missing[@]}" >/dev/null
}

# The tests are built when their libraries are present: always after `test`, and on a machine that
# only ran `run` or `package` they are left out rather than installed.
tests_wanted() {
  dpkg-query -W -f='${Status}' libgtest-dev 2>/dev/null | grep -q "install ok installed" \
    && echo ON || echo OFF
}

build() {
  # shellcheck disable=SC2086
  cmake -S "$ROOT" -B "$BUILD_DIR" -G Ninja -DOMBREL_BUILD_TESTS="$(tests_wanted)" "$@" \
    ${OMBREL_CMAKE_ARGS:-} >/dev/null
  cmake --build "$BUILD_DIR" -j "${JOBS:-$(nproc)}"
}

run_tests() {
  ctest --test-dir "$BUILD_DIR" --output-on-failure -j "${JOBS:-$(nproc)}" --timeout 600 "$@"
}

case "$cmd" in
  build)
    install_deps "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build
    ;;
  run)
    install_deps "${BUILD_PACKAGES[@]}"
    build
    exec "$BUILD_DIR/src/ui/ombrel" "$@"
    ;;
  test)
    install_deps "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build
    run_tests "$@"
    ;;
  package)
    install_deps "${BUILD_PACKAGES[@]}" "${PACKAGE_PACKAGES[@]}"
    build
    (cd "$BUILD_DIR" && cpack -G DEB)
    ls "$BUILD_DIR"/*.deb
    ;;
  sanitize)
    # The benchmarks are left out: their figures mean nothing with the sanitizers on.
    install_deps "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_SANITIZE=ON -DOMBREL_BUILD_BENCH=OFF
    export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:detect_stack_use_after_return=1}
    export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$ROOT/tests/sanitizer/lsan.supp:print_suppressions=0}
    export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
    run_tests "$@"
    ;;
  tsan)
    # The threads live in the channels and the file reader and meet the UI thread in the session,
    # the file send and the main window.
    install_deps "${BUILD_PACKAGES[@]}" "${TEST_PACKAGES[@]}"
    build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DOMBREL_TSAN=ON -DOMBREL_BUILD_BENCH=OFF
    export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$ROOT/tests/sanitizer/tsan.supp}
    run_tests -R '^Channels|^ui_|^TerminalSession|^ConnectionLossTest|^SendPathTest|^BusyScheduler|^PlotFeed|^WorkGang|^Links/|^FileReader|^TransferFixture|^XmodemSender|^DisplayLogFile' "$@"
    ;;
  *) echo "usage: $0 run|test|build|package|sanitize|tsan" >&2; exit 2 ;;
esac
