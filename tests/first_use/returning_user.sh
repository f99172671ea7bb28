# Sourced by the scripts that start the real program on a score. `returning_user_settings FOLDER`
# writes the settings file a returning user starts with into FOLDER (made when missing): the
# default settings with the first run's question of what the user plays answered before, so that
# its screen does not come up over the score the script works on.
returning_user_settings() {
  local defaults
  defaults="$(dirname "${BASH_SOURCE[0]}")/../../client/tests/fixtures/history/default.json"
  mkdir -p "$1"
  sed 's/"instrument_onboarding_seen": false/"instrument_onboarding_seen": true/' "$defaults" > "$1/history.json"
  grep -q '"instrument_onboarding_seen": true' "$1/history.json" || {
    echo "the returning user's settings could not be made from $defaults"
    exit 1
  }
}
