#!/usr/bin/env bash
# Installs every Debian package the project needs to build, test and run.
# Idempotent: does nothing (and says nothing) when everything is present.
set -euo pipefail

PACKAGES=(
  build-essential cmake ninja-build pkg-config
  nlohmann-json3-dev
  # Sealed banks and results: Argon2id, secret streams and sealed boxes.
  libsodium-dev
  # SHA-1 of the outbox's name-based statement ids
  libssl-dev
  # the desktop's secret store for the LRS secret
  qtkeychain-qt6-dev
  qt6-base-dev qt6-base-dev-tools qt6-multimedia-dev libqt6svg6
  qt6-qpa-plugins qt6-image-formats-plugins
  # the tests switch on accessibility events on the offscreen platform
  qt6-base-private-dev
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good gstreamer1.0-libav gstreamer1.0-tools
  # Speech for messages without a recording (the speech headers need the QML
  # integration headers of qt6-declarative-dev); gst-launch-1.0 makes the demo media.
  qt6-speech-dev qt6-speech-flite-plugin qt6-declarative-dev
  libjpeg62-turbo-dev
  # MP3 sounds of imported questions that the player would refuse are decoded to WAV
  libmpg123-dev
  qt6-translations-l10n
  clang libclang-rt-14-dev clang-format
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core fonts-liberation2
  shared-mime-info xdg-utils
  libxcb1-dev xvfb
  # the screen reader test: the accessibility bus, its Python client, a window
  # manager and key presses on a real X server
  dbus at-spi2-core python3-pyatspi openbox xdotool
  dpkg-dev file lintian cmark
  # the LRS that the outbox tests send to runs on Node.js (npm packages, installed by the tests)
  nodejs
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
