#!/usr/bin/env bash
# Fails, naming file and line, when an include points up or across the floors:
# records and platform on the ground, core and di above them, the features above
# those, the start-up wiring on top.
#   records  include only the standard library, nlohmann, the compiler's
#            intrinsics and each other;
#   platform includes only Qt, the OS and each other (nothing of core, di, a
#            feature, the settings or the start-up wiring);
#   core, di include no feature and nothing of the start-up wiring.
set -euo pipefail
cd "$(dirname "$0")/../app"

# The start-up wiring.
wiring_folder=startup

# The C++ standard library's headers, the only angle includes of the records
# besides nlohmann.
standard_headers=" algorithm any array atomic bit bitset cassert cctype cerrno cfloat charconv chrono cinttypes
climits clocale cmath compare concepts cstddef cstdint cstdio cstdlib cstring ctime cwchar deque exception
filesystem format functional initializer_list iomanip ios iosfwd iostream istream iterator limits list locale map
memory memory_resource new numbers numeric optional ostream queue random ranges ratio regex set source_location
span sstream stack stdexcept streambuf string string_view system_error tuple type_traits typeindex typeinfo
unordered_map unordered_set utility variant vector version "
# The compiler's own SIMD intrinsics (part of GCC on every x86-64 target, no
# library behind them), for the JSON tape's block scan.
compiler_headers=" emmintrin.h "

# layer_of PATH: the floor of a file below app/.
layer_of() {
  local path=$1
  case $path in
    records/*) echo records ;;
    platform/*) echo platform ;;
    core/*) echo core ;;
    di/*) echo di ;;
    features/*) echo features ;;
    "$wiring_folder"/*) echo wiring ;;
    */*) echo "${path%%/*}" ;;
    *) echo top ;;
  esac
}

# resolve FOLDER INCLUDED: the file below app/ that a quoted include names, the
# way the compiler finds it (the includer's folder, app/, then the folders on
# the include path by bare name); empty when it is generated or outside app/.
resolve() {
  local folder=$1 included=$2
  if [[ -e $folder/$included ]]; then
    realpath --relative-to=. "$folder/$included"
  elif [[ -e $included ]]; then
    echo "$included"
  elif [[ $included != */* ]]; then
    find . -name "$included" -not -path './assets/*' -print -quit | sed 's|^\./||'
  fi
}

status=0
complain() {
  echo "check-layers: $1:$2 includes $3 ($4)" >&2
  status=1
}

while IFS= read -r -d '' file; do
  folder=$(dirname "$file")
  floor=$(layer_of "$file")
  while IFS=: read -r line kind included; do
    if [[ $kind == angle ]]; then
      if [[ $floor == records && $included != nlohmann/* && $standard_headers != *" $included "*
        && $compiler_headers != *" $included "* ]]; then
        complain "$file" "$line" "<$included>" "records use only the standard library and nlohmann"
      fi
      continue
    fi
    target=$(resolve "$folder" "$included")
    if [[ -z $target ]]; then
      # A moc file of the includer itself is part of it.
      [[ $included == *.moc || $included == moc_* ]] && continue
      target_floor=outside
    else
      target_floor=$(layer_of "$target")
    fi
    case $floor in
      records)
        [[ $target_floor == records ]] \
          || complain "$file" "$line" "\"$included\"" "records use only the standard library and nlohmann" ;;
      platform)
        [[ $target_floor == platform ]] \
          || complain "$file" "$line" "\"$included\"" "platform uses only Qt, the OS and platform" ;;
      core | di)
        [[ $target_floor != features && $target_floor != wiring ]] \
          || complain "$file" "$line" "\"$included\"" "$floor uses no feature and no start-up wiring" ;;
    esac
  done < <(grep -no '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"][^>"]*[>"]' "$file" \
    | sed -e 's/^\([0-9]*\):.*"\(.*\)"$/\1:quoted:\2/' -e 's/^\([0-9]*\):.*<\(.*\)>$/\1:angle:\2/')
done < <(find records platform core di -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)

if ((status == 0)); then
  echo "check-layers: records and platform stand alone; core and di include no feature and no start-up wiring"
fi
exit $status
