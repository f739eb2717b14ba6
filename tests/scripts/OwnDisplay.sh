#!/usr/bin/env bash
# Runs a command on an Xvfb screen of its own, for tests that need the keyboard focus to stay put: on ctest's
# shared screen any other test's window that opens takes the focus.
#
#   OwnDisplay.sh COMMAND [ARG...]
set -uo pipefail

source "$(dirname "${BASH_SOURCE[0]}")/../support/Session.sh"
require Xvfb
begin_session own-display
start_screen 2800x1700 -noreset || fail "no Xvfb display"

"$@"
status=$?
exit "$status"
