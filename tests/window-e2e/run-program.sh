#!/bin/sh
# What the WebDriver server starts as its browser: the test build of the program, with the
# arguments the server passes on. The program's exit status is written to the file named by
# ORNIFEN_E2E_EXIT_STATUS once it has ended, and its process id to ORNIFEN_E2E_PROGRAM_PID
# while it runs, so that the suite can tell how the program ended and never leaves it behind.
"$ORNIFEN_AUTOMATION_PROGRAM" "$@" &
program=$!
echo "$program" >"$ORNIFEN_E2E_PROGRAM_PID"
trap 'kill -TERM "$program" 2>/dev/null' TERM INT HUP
wait "$program"
status=$?
# A signal to this script interrupts the wait; wait again for the program's own status.
while kill -0 "$program" 2>/dev/null; do
  wait "$program"
  status=$?
done
echo "$status" >"$ORNIFEN_E2E_EXIT_STATUS.part" && mv "$ORNIFEN_E2E_EXIT_STATUS.part" "$ORNIFEN_E2E_EXIT_STATUS"
exit "$status"
