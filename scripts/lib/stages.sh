# Stage timing for the build and test scripts (bash library).
#   stage NAME COMMAND...   runs COMMAND, remembers how long it took and whether it passed
#   stage_report            prints every stage run so far with its time
# The report is also printed on exit, so a failing run still says where its time went.

stage_names=()
stage_times=()
stage_results=()

stage() {
  local name=$1 start status=0
  shift
  start=$SECONDS
  echo "== $name"
  "$@" || status=$?
  stage_names+=("$name")
  stage_times+=($((SECONDS - start)))
  stage_results+=("$([ "$status" -eq 0 ] && echo ok || echo "FAILED ($status)")")
  return "$status"
}

stage_report() {
  [ ${#stage_names[@]} -gt 0 ] || return 0
  local i total=0
  echo "== Stage times"
  for i in "${!stage_names[@]}"; do
    printf '  %-40s %4d min %02d s  %s\n' "${stage_names[$i]}" $((stage_times[i] / 60)) $((stage_times[i] % 60)) \
      "${stage_results[$i]}"
    total=$((total + stage_times[i]))
  done
  printf '  %-40s %4d min %02d s\n' "total" $((total / 60)) $((total % 60))
  stage_names=()
}
trap stage_report EXIT
