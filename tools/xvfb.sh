# Sourced by the tools: start_xvfb starts an Xvfb on a display it picks itself (several started
# at the same moment never share one) and sets xvfb_pid and DISPLAY; returns 1 when none starts.
start_xvfb() {
  local number_file number
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.1; done
  number=$(tr -dc 0-9 <"$number_file")
  rm -f "$number_file"
  if [ -z "$number" ] || ! kill -0 "$xvfb_pid" 2>/dev/null; then
    xvfb_pid=
    return 1
  fi
  export DISPLAY=":$number"
}
