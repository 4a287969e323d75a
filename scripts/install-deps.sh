#!/usr/bin/env bash
# Debian packages needed to build and test the project.
set -euo pipefail
export DEBIAN_FRONTEND=noninteractive
apt-get update
apt-get install -y --no-install-recommends \
  cmake ninja-build g++ pkg-config \
  libgtest-dev libgmock-dev libbenchmark-dev \
  libssl-dev libxml2-dev libxmlsec1-dev libcurl4-openssl-dev zlib1g-dev openssl xmlsec1 \
  qt6-base-dev qt6-translations-l10n libqt6sql6-sqlite libqt6sql6-psql libqt6sql6-odbc tdsodbc \
  postgresql python3-aiosmtpd libgmime-3.0-dev \
  libzint-dev libqrencode-dev fonts-dejavu-core poppler-utils zbar-tools \
  libp11-dev p11-kit-modules softhsm2 opensc \
  help2man dpkg-dev file lintian desktop-file-utils xvfb xauth clang-format
