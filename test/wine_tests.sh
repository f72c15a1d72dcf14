#!/usr/bin/env bash
# Tests the Windows program (build-windows/tarvenik2trk.exe) under wine, as
# its users run it: the end-to-end tests on a Japanese system (code page
# 932), the tests of path rules and names on an English one (code page
# 1252) and the plain cases on one whose code page is UTF-8 (65001), a
# window of its own on a virtual display (Xvfb), then the console tests at
# a real terminal. Needs the native build (build/) for
# the test programs; makes its own wine prefix and locales in
# build-windows/.
#   bash test/wine_tests.sh
set -euo pipefail
cd "$(dirname "$0")/.."
# What a fresh machine lacks, said before anything runs.
missing=() packages=()
command -v tmux >/dev/null || { missing+=(tmux); packages+=(tmux); }
command -v wine >/dev/null || command -v wine64 >/dev/null ||
  { missing+=(wine); packages+=(wine64 wine); }
[ -f /usr/share/i18n/locales/ja_JP ] ||
  { missing+=("the locale sources for localedef (/usr/share/i18n/locales/ja_JP)"); packages+=(locales); }
command -v localedef >/dev/null || { missing+=(localedef); packages+=(libc-bin); }
command -v xvfb-run >/dev/null || { missing+=(xvfb-run); packages+=(xvfb); }
command -v xauth >/dev/null || { missing+=(xauth); packages+=(xauth); }
if [ ${#missing[@]} -gt 0 ]; then
  printf 'missing: %s\n' "${missing[@]}"
  echo "install with: apt-get install ${packages[*]}"
  exit 1
fi
exe=$PWD/build-windows/tarvenik2trk.exe
[ -f "$exe" ] || { echo "build the Windows program first (see README)"; exit 1; }
cmake --build build --target tarvenik2trk_end_to_end_tests tarvenik2trk >/dev/null

# Wine keeps the prefix and the generated locales beside the build.
locales=$PWD/build-windows/locales
mkdir -p "$locales"
for locale in ja_JP en_US hi_IN; do
  [ -d "$locales/$locale.UTF-8" ] || localedef -i "$locale" -f UTF-8 "$locales/$locale.UTF-8"
done
wine=$(command -v wine || command -v wine64)
export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all
env LOCPATH="$locales" LC_ALL=ja_JP.UTF-8 "$wine" wineboot --init >/dev/null 2>&1 || true
# One wineserver for the runs below, until the window tests end it, and
# another for the terminal tests after them: each run would otherwise
# start one that ends three seconds after it, and a run that starts while
# one is ending may not start at all (status 1, nothing written). It holds
# none of this script's output, and ends with the script whatever happens.
stop_wineserver() { wineserver -k 2>/dev/null || true; wineserver -w; }
persistent_wineserver() { wineserver -p >/dev/null 2>&1 </dev/null; }
stop_wineserver
persistent_wineserver
trap 'wineserver -k 2>/dev/null || true' EXIT

# The Windows build's own unit tests, on a Japanese system, on a Western one
# and on one whose code page is UTF-8 (hi_IN, which has no code page of its
# own).
for tests in tarvenik2trk_tests tarvenik2trk_allocation_tests visible_console \
  refuse_deletion_mark; do
  [ -f "build-windows/$tests.exe" ] || {
    echo "build-windows/$tests.exe is missing: the Windows build left its tests out (apt-get install googletest, then build it again)"
    exit 1
  }
done
for run in ja_JP.UTF-8:932 en_US.UTF-8:1252 hi_IN.UTF-8:65001; do
  echo "== unit tests under wine, code page ${run#*:}"
  for tests in tarvenik2trk_tests tarvenik2trk_allocation_tests; do
    env LOCPATH="$locales" LC_ALL="${run%:*}" TARVENIK2TRK_TEST_CODE_PAGE="${run#*:}" \
      "$wine" "build-windows/$tests.exe" --gtest_brief=1
  done
done

# wine keeps the code page's names on this side in UTF-8. The starter
# gives the program the command line that Explorer gives it for a drop; the
# holder holds a block file open as a viewer may; the program whose marks
# for deletion are refused is the program but for its import of
# SetFileInformationByHandle.
export TARVENIK2TRK_TEST_PROGRAM=$exe TARVENIK2TRK_TEST_DISK_NAMES=utf-8
export TARVENIK2TRK_TEST_STARTER=$PWD/build-windows/start_with_command_line.exe
export TARVENIK2TRK_TEST_HOLDER=$PWD/build-windows/hold_open.exe
export TARVENIK2TRK_TEST_REFUSED_MARK=$PWD/build-windows/refuse_deletion_mark.exe
echo "== end-to-end tests under wine, code page 932"
TARVENIK2TRK_TEST_CODE_PAGE=932 \
TARVENIK2TRK_TEST_LAUNCHER="env LOCPATH=$locales LC_ALL=ja_JP.UTF-8 $wine" \
  ./build/tarvenik2trk_end_to_end_tests --gtest_brief=1
echo "== path rules and names under wine, code page 1252"
TARVENIK2TRK_TEST_CODE_PAGE=1252 \
TARVENIK2TRK_TEST_LAUNCHER="env LOCPATH=$locales LC_ALL=en_US.UTF-8 $wine" \
  ./build/tarvenik2trk_end_to_end_tests --gtest_brief=1 \
  --gtest_filter='*PathRules*:*Another*:*Twice*:*0xFF*:*ConvertsTheBundledSample*:*CannotBeOpened*:*CommandLine*:*Folder*:*Failure*:*LookAlike*:*Patterns*:*Conventions*:*Dropped*:*BeyondTheCodePage*:*LongPath*:*EncodedLength*'
# hi_IN has no code page of its own: wine gives it UTF-8 (65001).
echo "== plain cases under wine, code page 65001"
TARVENIK2TRK_TEST_CODE_PAGE=65001 \
TARVENIK2TRK_TEST_LAUNCHER="env LOCPATH=$locales LC_ALL=hi_IN.UTF-8 $wine" \
  ./build/tarvenik2trk_end_to_end_tests --gtest_brief=1 \
  --gtest_filter='*ConvertsTheBundledSample*:*CannotBeOpened*:*ByteForByte*:*Nobody*:*EncodedLength*'
# A console window that a person sees: wine gives a console one only on an
# X display, here a virtual one (Xvfb). A wineserver started without a
# display (by the runs above) would give it no window, and one started
# with it would outlive the display: it is ended before and after.
echo "== a window of its own, on a virtual display"
stop_wineserver
xvfb-run -a -s "-screen 0 1024x768x24" \
  bash test/visible_window_test.sh "$exe" build-windows/visible_console.exe "$locales"
stop_wineserver
echo "== at a terminal"
persistent_wineserver
bash test/console_test.sh "$PWD/build/tarvenik2trk" "$exe" "$locales"
bash test/wine_interruption_test.sh "$exe" "$locales"
