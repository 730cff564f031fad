#!/bin/bash
# The commit-msg hook: a subject of 72 characters passes and one of 73 is
# refused, counted in characters (not bytes), the subject being the first
# line that is neither empty nor a comment.
#
#   commit_msg_test.sh HOOK SCRATCH_DIR
set -u
hook=$1
dir=$2
mkdir -p "$dir"
repeat() { printf "%$2s" '' | sed "s/ /$1/g"; }

failed=0
check() {  # expected-exit message-text what
  printf '%b' "$2" >"$dir/message"
  "$hook" "$dir/message" 2>/dev/null
  local code=$?
  if [ "$code" -ne "$1" ]; then
    echo "FAIL: $3: exit $code, not $1"
    failed=1
  fi
}
check 0 "$(repeat a 72)\n\nThe body may be as long as it likes, $(repeat b 100).\n" "72 characters"
check 1 "$(repeat a 73)\n" "73 characters"
check 0 "$(repeat é 72)\n" "72 two-byte characters"
check 1 "# Please enter the commit message\n\n$(repeat a 73)\n" "after a comment and a blank line"
check 0 "# $(repeat a 100)\nShort subject\n" "a long comment line"
[ "$failed" -eq 0 ] && echo "commit-msg hook: all cases pass"
exit "$failed"
