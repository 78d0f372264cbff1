#!/usr/bin/env bash
# The build's service address is held to the rule of the command line's
# --service-url when the build is configured.
#   service_url_setting_test.sh SOURCE_DIR
set -uo pipefail
check="$(mktemp)"
trap 'rm -f "$check"' EXIT
printf 'include(%s/platform/service_url.cmake)\norvik_check_service_url(SETTING "${URL}")\n' "$1" >"$check"
failures=0
while IFS='|' read -r url taken; do
  out="$(cmake -DURL="$url" -P "$check" 2>&1)"
  code=$?
  if [ "$taken" = yes ] && [ $code != 0 ]; then
    echo "FAIL: $url refused: $out"; failures=$((failures + 1))
  elif [ "$taken" = no ] && { [ $code = 0 ] || ! grep -q 'SETTING must be an https URL' <<<"$out" || { [ -n "$url" ] && grep -qF -- "$url" <<<"$out"; }; }; then
    echo "FAIL: $url: exit $code: $out"; failures=$((failures + 1))
  fi
done <<'CASES'
https://127.0.0.1:8443|yes
HTTPS://formulas.example.org/api/v1|yes
https://[::1]:8443|yes
https://formulas.example.org/|no
https://user:secret@formulas.example.org|no
https://formulas.example.org/?key=1|no
https://formulas.example.org#top|no
http://formulas.example.org|no
https://a b|no
formulas.example.org|no
|no
CASES
echo "$failures failed"
[ $failures = 0 ]
