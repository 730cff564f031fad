# What the install tests share, sourced by them: the skip for a missing
# tool, the count of failures, and the install into a scratch stage.

# require_tools TOOL...: exit 77 (skipped) when one is not installed.
require_tools() {
  local tool
  for tool in "$@"; do
    if ! command -v "$tool" >/dev/null; then
      echo "SKIP: $tool is not installed (make test installs it)"
      exit 77
    fi
  done
}

# require_bash_completion: exit 77 without the bash-completion package.
readonly bash_completion=/usr/share/bash-completion/bash_completion
require_bash_completion() {
  if [ ! -f "$bash_completion" ]; then
    echo "SKIP: bash-completion is not installed (make test installs it)"
    exit 77
  fi
}

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# stage_install BUILD WORK: the program's component installed for /usr
# under WORK/stage (made anew); exits on failure. Sets stage.
stage_install() {
  rm -rf "$2"
  stage=$2/stage
  if ! DESTDIR=$stage cmake --install "$1" --prefix /usr --component kartolin-notes \
    >"$2.install.log" 2>&1; then
    cat "$2.install.log"
    echo "FAIL: cmake --install failed"
    exit 1
  fi
}
