#!/usr/bin/env bash
# Writes a development config beside the program and starts the client.
set -euo pipefail
build_dir=${1:-build}
config="$build_dir/data/config.json"
mkdir -p "$build_dir/data"
cat > "$config" <<JSON
{
  "serviceOrigin": "http://127.0.0.1:8080",
  "apiKey": "merdiva-demo-key-1",
  "webOrigin": "http://127.0.0.1:8080"
}
JSON
exec "$build_dir/merdiva_edu_app"
