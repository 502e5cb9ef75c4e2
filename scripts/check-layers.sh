#!/usr/bin/env bash
# Fails, naming file and line, when something under app/core or app/di
# includes a feature's header or the start-up wiring: dependencies point from
# the features down to core and di, never back.
set -euo pipefail
cd "$(dirname "$0")/../app"
wiring=(app.h app_state.h startup.h desktop_router.h dependency_injection.h)
status=0
while IFS= read -r -d '' file; do
  folder=$(dirname "$file")
  while IFS=: read -r line included; do
    name=$(basename "$included")
    if [[ $included == features/* ]] \
      || { [[ $included != */* ]] && [[ ! -e $folder/$name ]] && [[ -n $(find features -name "$name" -print -quit) ]]; } \
      || { [[ " ${wiring[*]} " == *" $included "* ]] && [[ ! -e $folder/$included ]]; }; then
      echo "check-layers: $file:$line includes \"$included\"" >&2
      status=1
    fi
  done < <(grep -no '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]*"' "$file" | sed 's/:.*"\(.*\)"/:\1/')
done < <(find core di -type f \( -name '*.h' -o -name '*.cpp' \) -print0)
if ((status == 0)); then
  echo "check-layers: core and di include no feature"
fi
exit $status
