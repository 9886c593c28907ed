#!/usr/bin/env bash
# A stray include above the door fails the build: each probe (tests/door/stray/) is
# built on its own and must fail with the reason given, the one that keeps to the door
# must build.
set -uo pipefail
build=$1
failed=0
probe() {  # name expected-output (empty: the build succeeds)
  local name=$1 expect=$2 out status
  # compiled afresh, as a change to a source would be
  find "$build" -path "*/door_probe_$name.dir/*" -name '*.o' -delete
  out=$(cmake --build "$build" --target "door_probe_$name" 2>&1)
  status=$?
  if [[ -z $expect ]]; then
    ((status == 0)) || { echo "FAILED: $name should build: $out"; failed=1; }
  elif ((status == 0)) || [[ $out != *"$expect"* ]]; then
    echo "FAILED: $name: expected the build to fail with '$expect', got status $status: $out"
    failed=1
  fi
}
probe fine ""
probe relative_path "stray/relative_path.cpp: includes pc/scheduler.h, past the programs' door"
probe macro "stray/macro.cpp: includes pc/scheduler.h, past the programs' door"
probe header_chain "stray/header_chain.cpp: includes pc/scheduler.h, past the programs' door"
probe comment "pc/keyboard.h: No such file or directory"
probe host "host/core/session.h: No such file or directory"
probe other_program "stray/other_program.cpp: includes textmenu/textmenu.h, past the programs' door"
probe clock_write "is private within this context"
if ((failed == 0)); then echo "stray includes: every probe as expected"; fi
exit $failed
