#!/usr/bin/env bash
# Installs the test tools of the outbox into DEST (a build or cache folder,
# never the source tree): an xAPI statements service to send to and the xAPI
# validator, from the npm registry, at fixed versions. Does nothing when they
# are there already.
set -euo pipefail
dest="${1:?usage: lrs-tools.sh DEST}"
here="$(cd "$(dirname "$0")" && pwd)"
if [ -f "$dest/node_modules/xapi-statements/dist/server.js" ] && [ -f "$dest/node_modules/xapi-validation/dist/index.js" ]; then
  exit 0
fi
command -v npm >/dev/null || { echo "lrs-tools: npm is missing (Node.js 20 with npm is needed)" >&2; exit 1; }
mkdir -p "$(dirname "$dest")"
work="$(mktemp -d "$(dirname "$dest")/.lrs-tools.XXXXXX")"
trap 'rm -rf "$work"' EXIT
echo '{"name":"kxx-lrs-test-tools","private":true}' > "$work/package.json"
# The service was written for older Node.js; it runs on 20 (checked by the tests that start it).
(cd "$work" && npm install --no-audit --no-fund --ignore-scripts --loglevel=error \
   xapi-statements@5.0.1 xapi-validation@2.1.4 >/dev/null)
rm -rf "$dest"
mv "$work" "$dest"
trap - EXIT
