#!/usr/bin/env bash
# The door check, on small trees of its own: each case is a file and its include; the
# check must pass or fail as the case says and name the file it refused.
set -uo pipefail
check=$1
failed=0
run_case() {  # expect(pass|fail) path include
  local expect=$1 path=$2 include=$3 tree out status
  tree=$(mktemp -d)
  mkdir -p "$tree/pc/include/pc" "$(dirname "$tree/$path")"
  printf '#pragma once\n' >"$tree/pc/include/pc/pc.h"
  printf '%s\nint x;\n' "$include" >>"$tree/$path"
  out=$("$check" "$tree" 2>&1)
  status=$?
  if [[ $expect == pass && $status -ne 0 ]] || [[ $expect == fail && ( $status -eq 0 || $out != *"$path"* ) ]]; then
    echo "FAILED: $path with '$include': expected $expect, got status $status: $out"
    failed=1
  fi
  rm -rf "$tree"
}
run_case pass textmenu/textmenu.cpp '#include "pc/pc.h"'
run_case pass wavetext/graphics.h '#include "pc/types.h"'
run_case pass snowfall/snowfall.h '#include "pc/program.h"'
run_case pass runtime/exit.cpp '#include "runtime/exit.h"'
run_case pass textmenu/main.cpp '#include "host/core/run.h"'
run_case pass tests/pc/any_test.cpp '#include "pc/machine.h"'
run_case pass host/core/session.cpp '#include "pc/vga.h"'
run_case pass host/window/window.cpp '#include "pc/host_contract.h"'
run_case fail runtime/delay.cpp '#include "pc/machine.h"'
run_case fail players/midi/midi_song.cpp '#include "pc/machine.h"'
run_case fail wavetext/graphics.cpp '#include "pc/vga.h"'
run_case fail snowfall/snow.cpp '  #  include <pc/keyboard.h>'
run_case fail players/rad/rad.cpp '#include "pc/opl2.h"  // the chip'
run_case fail textmenu/textmenu.cpp '#include "../pc/machine.h"'
run_case fail snowfall/snow.cpp '#include /* the keyboard */ "pc/keyboard.h"'
run_case fail wavetext/peek.hpp '#include "pc/vga.h"'
run_case fail textmenu/textmenu.cpp '#include "host/core/session.h"'
run_case fail runtime/console.cpp '#include "host/core/run.h"'
run_case fail snowfall/snowfall.cpp '#include "text/cp866.h"'
run_case fail host/core/session.cpp '#include "pc/vga_dac.h"'
run_case fail host/window/window.cpp '#include "../../pc/cpu.h"'
run_case fail host/core/session.cpp '#include "textmenu/textmenu.h"'
run_case fail pc/machine.cpp '#include "host/core/session.h"'
run_case fail pc/dos.cpp '#include "runtime/console.h"'
run_case fail pc/include/pc/pc.h '#include "pc/machine.h"'
run_case fail pc/include/pc/types.h '#include "pc/memory.h"'
if ((failed == 0)); then echo "door check: every case as expected"; fi
exit $failed
